#pragma once
// The server engine: the plant database on a PostgreSQL server, reached through libpq. Schemas are
// real schemas, sequences are the server's, and the plant dialect's built-ins come from the server's
// compatibility functions (first on the session's search path). Statements are prepared once per
// connection and reused; a connection the server dropped is opened again at the next statement.
// A server that takes no writes (a standby, a database set read-only) is a database unavailable for
// now: the connection is opened again, through every server the connection string names, until a
// writable one answers.

#include "db/dialect.h"
#include "db/engine.h"

#include <QHash>

struct pg_conn;
struct pg_result;

namespace db {

class PostgresqlEngine : public Engine {
public:
    // Adopts an open connection; closes it at destruction only when `owned`.
    PostgresqlEngine(pg_conn* connection, bool owned);
    ~PostgresqlEngine() override;
    PostgresqlEngine(const PostgresqlEngine&) = delete;
    PostgresqlEngine& operator=(const PostgresqlEngine&) = delete;

    // Opens a connection: a "postgresql://" URL or "key=value" words. The caller owns it. A server
    // that cannot be reached throws DatabaseUnavailableError; any other refusal DatabaseError. A
    // string that names several servers (a primary and its standbys) and no target_session_attrs
    // connects only to one that takes writes (target_session_attrs=read-write).
    static pg_conn* connect(const QString& connectionString);
    // Whether a --database argument names a server rather than a file.
    static bool isConnectionString(const QString& text);
    // The connection string as it may be shown or logged: without its password.
    static QString withoutPassword(const QString& connectionString);
    // The connection string without its user and password: the servers and the database, for another
    // login (a superuser's) to name.
    static QString withoutLogin(const QString& connectionString);

    QString name() const override { return QStringLiteral("postgresql"); }
    ResultSet execute(const QString& statement, const std::vector<BoundParameter>& parameters) override;
    void begin() override;
    void commit() override;
    void rollback() override;
    // A transaction-scoped advisory lock on the key's 64-bit hash.
    void lockUntilCommit(const QString& key) override;
    void setUserName(const QString& userName) override;
    void enableRole(const QString& role, const QString& password) override;

private:
    struct Prepared {
        QByteArray name;
        QStringList parameters;
    };
    // The session's settings, on a new connection and after every reconnection.
    void configure();
    // A connection the server dropped (or that a restart cut), or one to a server that takes no
    // writes, is opened again, once; statements prepared on the old one are forgotten.
    void ensureConnected();
    ResultSet run(const dialect::ServerStatement& statement, const std::vector<BoundParameter>& parameters);
    void command(const char* sql);
    // SET ROLE to the role the session was given.
    void setRole();
    [[noreturn]] void fail(pg_result* result, const QString& context);

    pg_conn* m_connection;
    bool m_owned;
    QHash<QString, Prepared> m_prepared;
    int m_preparedCount = 0;
    // Statement names are this engine's own: the host and the module may share one connection.
    QByteArray m_prefix;
    QString m_userName;
    QString m_role;
    // The server process of the connection as this engine set it up.
    int m_backendPid = 0;
    bool m_inTransaction = false;
    // The server of the connection took no writes: the next statement opens the connection again.
    bool m_reopenNeeded = false;
    // The session made itself read-only (a read-only open does): its set-up does so again on a
    // reopened connection, and a write refused for it is the session's own doing, not the server's.
    bool m_readOnlyByChoice = false;
    // Whether the current session has that setting yet (its set-up runs writable until its end).
    bool m_sessionReadOnly = false;
};

} // namespace db
