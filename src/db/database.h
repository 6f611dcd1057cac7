#pragma once
// The module's connection object: adopts the host's open connection, holds the connection
// parameters (name=value lines), runs its after-connect hook on every attach, and is shared by every
// thread of the module. Each statement runs under the connection's lock and its result is fetched
// whole before the lock is released.

#include "db/engine.h"
#include "db/host_connection.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace db {

class TDatabase {
public:
    explicit TDatabase(const QString& databaseName = QStringLiteral("Data_Base"));
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    const QString& databaseName() const { return m_databaseName; }

    // Connection parameters as "NAME=value" lines; names compared without regard to case.
    QStringList params() const;
    void setParams(const QStringList& lines);
    QString paramValue(const QString& name) const;

    // Runs after every attach, with the connection usable.
    void setAfterConnect(std::function<void(TDatabase&)> hook);

    // Adopts the host's open connection (never closed here). Attaching again replaces the adapter
    // and runs the after-connect hook again.
    void attachHandle(const StationHostConnection& connection);
    // Opens a database file this object owns (tools, tests, benchmarks). Read-only leaves the file
    // exactly as it is.
    enum class OpenMode { ReadWrite, ReadOnly };
    void openSqliteFile(const QString& path, OpenMode mode = OpenMode::ReadWrite);
    // Connects to a plant database server this object owns: a "postgresql://" URL or "key=value"
    // words.
    void openServer(const QString& connectionString, OpenMode mode = OpenMode::ReadWrite);
    // A file, or a server when the text is a connection string (tools take either).
    void open(const QString& database, OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool connected() const;
    StationHostConnection hostConnection() const;

    ResultSet execute(const QString& statement, const std::vector<BoundParameter>& parameters = {});
    // Runs every statement of a script (split on ';'), binding the parameters each one names.
    void executeScript(const QString& script, const std::vector<BoundParameter>& parameters = {});

    // Runs `work` atomically: every statement inside commits together or not at all. A nested block
    // is atomic within the outer one. The connection stays locked for the whole block.
    void runBlock(const std::function<void()>& work);
    // Inside a block: holds the lock named `key` until the block's transaction ends, so that what
    // several stations decide at once (a lot's number and positions, a pre-label's use) is decided
    // by one at a time. Throws DatabaseError outside a block.
    void lockUntilCommit(const QString& key);

    // Enables a database role on the attached connection (the password is never logged or shown).
    void enableRole(const QString& role, const QString& password);

    // Closes every dataset opened on this connection, from any thread: a query opened before reads
    // as closed afterwards. Closing or re-attaching the connection does the same.
    void closeDatasets();
    std::shared_ptr<const std::atomic<std::uint64_t>> connectionGeneration() const { return m_generation; }
    // The generation of a connection object that no longer exists.
    static constexpr std::uint64_t kDestroyed = ~std::uint64_t{0};

    // The connection of that name among those alive in the process (names compared without regard
    // to case; the newest first). Throws DatabaseError when there is none. The caller keeps the
    // connection object alive while it uses it (the module keeps its own for its whole life).
    static TDatabase& byName(const QString& databaseName);

    Engine& engine();
    // The lock of the session this object is attached to: every connection object on the same native
    // handle (the host's and the module's) shares it, since a session runs one statement at a time.
    std::recursive_mutex& mutex() { return *sessionLock(); }

private:
    // The engine owns the handle when it opened it; an adopted handle stays the host's.
    void attachEngine(std::unique_ptr<Engine> engine, const StationHostConnection& connection);
    std::shared_ptr<std::recursive_mutex> sessionLock() const;

    QString m_databaseName;
    // Guards this object's own state (engine, parameters, hook).
    mutable std::recursive_mutex m_mutex;
    // Taken with m_mutex by every statement: shared with the other objects on the same session.
    std::shared_ptr<std::recursive_mutex> m_session = std::make_shared<std::recursive_mutex>();
    QStringList m_params;
    std::function<void(TDatabase&)> m_afterConnect;
    std::unique_ptr<Engine> m_engine;
    StationHostConnection m_connection{0, nullptr};
    int m_blockDepth = 0;
    std::shared_ptr<std::atomic<std::uint64_t>> m_generation =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace db
