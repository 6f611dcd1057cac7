/*
 * Keeps one database connection behind a common interface, whichever of SQLite or PostgreSQL
 * serves it. The opening and adopting methods build an engine and hand it to attachEngine, which
 * drops the previous connection, picks the session lock and runs the set-up hook. Statements,
 * blocks and role changes then take the session lock together with the object's own mutex before
 * reaching the engine. A process-wide list finds live objects by name, and a generation counter
 * tells queries that their connection has gone.
 */
#include "db/database.h"

#include "db/dialect.h"
#include "db/errors.h"
#include "db/postgresql_engine.h"
#include "db/sqlite_engine.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace db {

namespace {
// Every connection object alive in the process, newest last, for lookups by name.
std::mutex g_databasesMutex;
std::vector<TDatabase*> g_databases;
// The lock of each session in use, by native handle (under g_databasesMutex).
std::map<void*, std::weak_ptr<std::recursive_mutex>> g_sessionLocks;

// Two objects attached to one native handle get the same mutex here. The map holds weak pointers,
// so a lock lives only as long as someone uses it. Expired entries are purged first, and an
// address reused by a later connection then gets a fresh lock.
std::shared_ptr<std::recursive_mutex> sessionLockOf(void* handle) {
    std::lock_guard lock(g_databasesMutex);
    std::erase_if(g_sessionLocks, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<std::recursive_mutex>& known = g_sessionLocks[handle];
    std::shared_ptr<std::recursive_mutex> session = known.lock();
    if (!session) {
        session = std::make_shared<std::recursive_mutex>();
        known = session;
    }
    return session;
}
} // namespace

TDatabase::TDatabase(const QString& databaseName) : m_databaseName(databaseName) {
    std::lock_guard lock(g_databasesMutex);
    g_databases.push_back(this);
}

TDatabase::~TDatabase() {
    {
        // Leaves the list before closing, so that byName cannot hand out an object that is being
        // torn down.
        std::lock_guard lock(g_databasesMutex);
        std::erase(g_databases, this);
    }
    close();
    // Must follow close(), which increments the counter: kDestroyed is the largest 64-bit value,
    // and one more would wrap it to 0. Queries can still read the counter because they share its
    // ownership.
    m_generation->store(kDestroyed); // queries that outlive this object refuse to run
}

TDatabase& TDatabase::byName(const QString& databaseName) {
    std::lock_guard lock(g_databasesMutex);
    for (auto it = g_databases.rbegin(); it != g_databases.rend(); ++it)
        if ((*it)->m_databaseName.compare(databaseName, Qt::CaseInsensitive) == 0)
            return **it;
    throw DatabaseError(QStringLiteral("Banco de dados %1 não encontrado").arg(databaseName));
}

void TDatabase::closeDatasets() {
    // The increment is atomic and takes no lock, so it does not wait for a statement running in
    // another thread.
    ++*m_generation;
}

// Returns a shared copy, so the mutex outlives a close() that replaces m_session while the caller
// is still waiting on it.
std::shared_ptr<std::recursive_mutex> TDatabase::sessionLock() const {
    std::lock_guard lock(m_mutex);
    return m_session;
}

void TDatabase::enableRole(const QString& role, const QString& password) {
    const auto session = sessionLock();
    // scoped_lock acquires both mutexes without deadlock, whatever order another thread takes them
    // in. Both are recursive, so a hook or a block's work can call back into this object on the
    // same thread.
    std::scoped_lock lock(*session, m_mutex);
    engine().enableRole(role, password);
}

QStringList TDatabase::params() const {
    std::lock_guard lock(m_mutex);
    return m_params;
}

void TDatabase::setParams(const QStringList& lines) {
    std::lock_guard lock(m_mutex);
    m_params = lines;
}

QString TDatabase::paramValue(const QString& name) const {
    std::lock_guard lock(m_mutex);
    for (const QString& line : m_params) {
        const int equals = line.indexOf(QLatin1Char('='));
        // The first matching line wins, and only the name is trimmed: "user name = ana" yields "
        // ana" with its blank. Lines without "=" are skipped.
        if (equals >= 0 && line.left(equals).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return QString();
}

void TDatabase::setAfterConnect(std::function<void(TDatabase&)> hook) {
    std::lock_guard lock(m_mutex);
    m_afterConnect = std::move(hook);
}

void TDatabase::attachEngine(std::unique_ptr<Engine> engine, const StationHostConnection& connection) {
    std::lock_guard lock(m_mutex);
    // Has to come before the assignments below, since close() clears the engine and the connection
    // and installs a new private lock.
    close();
    m_engine = std::move(engine);
    m_connection = connection;
    m_session = sessionLockOf(connection.handle);
    // A connection the engine opens again is a new session: its set-up runs again.
    m_engine->setReopenedHandler([this] {
        // The hook is read when the session reopens, so one set after attaching is the one that
        // runs.
        if (m_afterConnect)
            m_afterConnect(*this);
    });
    try {
        const QString user = paramValue(QStringLiteral("USER NAME"));
        if (!user.isEmpty())
            m_engine->setUserName(user);
        if (m_afterConnect)
            m_afterConnect(*this);
    } catch (...) {
        close(); // a connection whose set-up failed is no connection
        throw;
    }
}

// The engine is built before attachEngine runs, so a null handle or an unsupported engine number
// throws with the current connection untouched.
void TDatabase::attachHandle(const StationHostConnection& connection) {
    if (!connection.handle)
        throw DatabaseError(QStringLiteral("Conexão do aplicativo inválida"));
    switch (connection.engine) {
    case STATION_ENGINE_SQLITE:
        attachEngine(std::make_unique<SqliteEngine>(static_cast<sqlite3*>(connection.handle), false),
                     connection);
        return;
    case STATION_ENGINE_POSTGRESQL:
        attachEngine(std::make_unique<PostgresqlEngine>(static_cast<pg_conn*>(connection.handle), false),
                     connection);
        return;
    default:
        throw DatabaseError(QStringLiteral("Banco de dados não suportado (%1)").arg(connection.engine));
    }
}

void TDatabase::openSqliteFile(const QString& path, OpenMode mode) {
    sqlite3* handle =
        SqliteEngine::openFile(path, mode == OpenMode::ReadOnly ? SqliteEngine::OpenMode::ReadOnly
                                                                : SqliteEngine::OpenMode::ReadWrite);
    std::unique_ptr<Engine> engine;
    // Until the engine exists nothing owns the raw handle, so a failing constructor must close it
    // here.
    try {
        engine = std::make_unique<SqliteEngine>(handle, true);
    } catch (...) {
        sqlite3_close_v2(handle);
        throw;
    }
    attachEngine(std::move(engine), {STATION_ENGINE_SQLITE, handle});
}

void TDatabase::openServer(const QString& connectionString, OpenMode mode) {
    pg_conn* handle = PostgresqlEngine::connect(connectionString);
    std::unique_ptr<Engine> engine;
    try {
        engine = std::make_unique<PostgresqlEngine>(handle, true);
    } catch (...) {
        PQfinish(handle);
        throw;
    }
    attachEngine(std::move(engine), {STATION_ENGINE_POSTGRESQL, handle});
    // Read-only: the server refuses every change of this session.
    if (mode == OpenMode::ReadOnly)
        execute(QStringLiteral("SET default_transaction_read_only = on"));
}

void TDatabase::open(const QString& database, OpenMode mode) {
    if (PostgresqlEngine::isConnectionString(database))
        openServer(database, mode);
    else
        openSqliteFile(database, mode);
}

void TDatabase::close() {
    // Waits for a statement another object runs on the same session.
    const auto session = sessionLock();
    // The local `session` keeps the old mutex alive until this lock is released, although
    // m_session is replaced below.
    std::scoped_lock lock(*session, m_mutex);
    ++*m_generation;
    m_engine.reset();
    m_connection = {0, nullptr};
    m_session = std::make_shared<std::recursive_mutex>();
    m_blockDepth = 0;
}

bool TDatabase::connected() const {
    std::lock_guard lock(m_mutex);
    return m_engine != nullptr;
}

StationHostConnection TDatabase::hostConnection() const {
    std::lock_guard lock(m_mutex);
    return m_connection;
}

// Takes no lock itself; the methods here call it with both mutexes held.
Engine& TDatabase::engine() {
    if (!m_engine)
        throw DatabaseError(QStringLiteral("Banco de dados %1 não conectado").arg(m_databaseName));
    return *m_engine;
}

ResultSet TDatabase::execute(const QString& statement, const std::vector<BoundParameter>& parameters) {
    const auto session = sessionLock();
    std::scoped_lock lock(*session, m_mutex);
    return engine().execute(statement, parameters);
}

// Opens no transaction: a statement that throws ends the loop, and this method does not undo the
// earlier ones. Call it inside runBlock for all or nothing.
void TDatabase::executeScript(const QString& script, const std::vector<BoundParameter>& parameters) {
    const auto session = sessionLock();
    std::scoped_lock lock(*session, m_mutex);
    for (const QString& statement : dialect::splitStatements(script))
        engine().execute(statement, parameters);
}

void TDatabase::runBlock(const std::function<void()>& work) {
    const auto session = sessionLock();
    std::scoped_lock lock(*session, m_mutex);
    // This reference must stay valid throughout, so `work` must not close or re-attach the
    // connection.
    Engine& current = engine();
    // The outermost block is a transaction; a nested one is a savepoint inside it, so that a nested
    // block that fails leaves nothing of itself behind even when its caller goes on.
    const int depth = m_blockDepth;
    // The outermost block has depth 0 and uses no savepoint; the first nested one is bloco_1, the
    // next inside it bloco_2.
    const QString savepoint = QStringLiteral("bloco_%1").arg(depth);
    if (depth == 0)
        current.begin();
    else
        current.execute(QStringLiteral("SAVEPOINT ") + savepoint, {});
    m_blockDepth = depth + 1;
    try {
        work();
        // Commit and release stay inside the try, so their failure also leads to the rollback.
        m_blockDepth = depth;
        if (depth == 0)
            current.commit();
        else
            current.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint, {});
    } catch (...) {
        m_blockDepth = depth;
        try {
            if (depth == 0) {
                current.rollback();
            } else {
                // Rolling back to a savepoint leaves it defined; the release then removes it.
                current.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint, {});
                current.execute(QStringLiteral("RELEASE SAVEPOINT ") + savepoint, {});
            }
        } catch (...) {
            // the original failure is the one worth reporting
        }
        throw;
    }
}

void TDatabase::lockUntilCommit(const QString& key) {
    const auto session = sessionLock();
    std::scoped_lock lock(*session, m_mutex);
    // A block holds the session lock to its end, so another thread waits here and then sees depth
    // 0, not the block's depth.
    if (m_blockDepth == 0)
        throw DatabaseError(QStringLiteral("Bloqueio %1 pedido fora de uma transação").arg(key));
    engine().lockUntilCommit(key);
}

} // namespace db
