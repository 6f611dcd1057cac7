#pragma once
// The embedded engine: one SQLite database file holding the whole plant database. Schema-qualified
// names map to tables "<schema>__<name>", date-times are REAL day counts, sequences live in the
// table db_sequence, and the server built-ins and host routines are functions registered on the
// connection together with the connection's package state.

#include "db/dialect.h"
#include "db/engine.h"

#include <QHash>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

struct SqliteConnectionState;

class SqliteEngine : public Engine {
public:
    // Adopts an open handle; closes it at destruction only when `owned`.
    SqliteEngine(sqlite3* handle, bool owned);
    ~SqliteEngine() override;

    enum class OpenMode { ReadWrite, ReadOnly };
    // Opens (creating when absent, unless read-only) a database file. The caller owns the handle.
    static sqlite3* openFile(const QString& path, OpenMode mode = OpenMode::ReadWrite);
    // The settings a plant database needs, on any handle (the host's included): rollback journal,
    // synchronous=FULL, busy timeout. Refuses (DatabaseError) a database that cannot take them.
    static void configure(sqlite3* handle);

    QString name() const override { return QStringLiteral("sqlite"); }
    ResultSet execute(const QString& statement, const std::vector<BoundParameter>& parameters) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    // A transaction of this engine starts by taking the file's write lock (BEGIN IMMEDIATE): writers
    // already take turns, so a named lock adds nothing.
    void lockUntilCommit(const QString&) override {}
    void setUserName(const QString& userName) override;
    // An embedded database has no users and no roles: every session may do everything.
    void enableRole(const QString&, const QString&) override {}

    sqlite3* handle() const { return m_handle; }

private:
    struct Prepared {
        dialect::SqliteStatement rewritten;
        sqlite3_stmt* statement = nullptr;
        bool createsSequence = false;
        dialect::SequenceDefinition sequenceDefinition;
        bool changesRows = false;
        bool callsWritingRoutine = false;
        std::vector<QString> columnNames;
        std::vector<std::optional<FieldKind>> declaredKinds;
    };
    Prepared* prepare(const QString& statement);
    ResultSet run(Prepared& prepared, const std::vector<BoundParameter>& parameters);
    static QString statement(const Prepared& prepared);
    void finalizeAll();
    [[noreturn]] void fail(const QString& context = QString()) const;
    void run(const char* sql);
    void shadowSessionTables();

    sqlite3* m_handle;
    bool m_owned;
    SqliteConnectionState* m_state; // owned by the connection (freed when the handle closes)
    QHash<QString, Prepared*> m_cache;
};

} // namespace db
