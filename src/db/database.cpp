#include "db/database.h"

#include "db/dialect.h"
#include "db/errors.h"
#include "db/sqlite_engine.h"

#include <sqlite3.h>

namespace db {

TDatabase::TDatabase(const QString& databaseName) : m_databaseName(databaseName) {}

TDatabase::~TDatabase() { close(); }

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
        if (equals >= 0 && line.left(equals).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    return QString();
}

void TDatabase::setAfterConnect(std::function<void(TDatabase&)> hook) {
    std::lock_guard lock(m_mutex);
    m_afterConnect = std::move(hook);
}

void TDatabase::attachEngine(std::unique_ptr<Engine> engine, const StationHostConnection& connection, bool owned) {
    std::lock_guard lock(m_mutex);
    close();
    m_engine = std::move(engine);
    m_connection = connection;
    m_ownsHandle = owned;
    const QString user = paramValue(QStringLiteral("USER NAME"));
    if (!user.isEmpty())
        m_engine->setUserName(user);
    if (m_afterConnect)
        m_afterConnect(*this);
}

void TDatabase::attachHandle(const StationHostConnection& connection) {
    if (!connection.handle)
        throw DatabaseError(QStringLiteral("Conexão do aplicativo inválida"));
    switch (connection.engine) {
    case STATION_ENGINE_SQLITE:
        attachEngine(std::make_unique<SqliteEngine>(static_cast<sqlite3*>(connection.handle), false), connection,
                     false);
        return;
    default:
        throw DatabaseError(QStringLiteral("Banco de dados não suportado (%1)").arg(connection.engine));
    }
}

void TDatabase::openSqliteFile(const QString& path) {
    sqlite3* handle = SqliteEngine::openFile(path);
    std::unique_ptr<Engine> engine;
    try {
        engine = std::make_unique<SqliteEngine>(handle, true);
    } catch (...) {
        sqlite3_close_v2(handle);
        throw;
    }
    attachEngine(std::move(engine), {STATION_ENGINE_SQLITE, handle}, true);
}

void TDatabase::close() {
    std::lock_guard lock(m_mutex);
    m_engine.reset();
    m_connection = {0, nullptr};
    m_ownsHandle = false;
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

Engine& TDatabase::engine() {
    if (!m_engine)
        throw DatabaseError(QStringLiteral("Banco de dados %1 não conectado").arg(m_databaseName));
    return *m_engine;
}

ResultSet TDatabase::execute(const QString& statement, const std::vector<BoundParameter>& parameters) {
    std::lock_guard lock(m_mutex);
    return engine().execute(statement, parameters);
}

void TDatabase::executeScript(const QString& script, const std::vector<BoundParameter>& parameters) {
    std::lock_guard lock(m_mutex);
    for (const QString& statement : dialect::splitStatements(script)) {
        std::vector<BoundParameter> wanted;
        for (const QString& name : dialect::parameterNames(statement)) {
            auto it = std::find_if(parameters.begin(), parameters.end(), [&](const BoundParameter& p) {
                return p.name.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (it == parameters.end())
                throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor").arg(name));
            wanted.push_back(*it);
        }
        engine().execute(statement, wanted);
    }
}

void TDatabase::runBlock(const std::function<void()>& work) {
    std::lock_guard lock(m_mutex);
    Engine& current = engine();
    if (m_blockDepth > 0) { // joins the block already open
        ++m_blockDepth;
        try {
            work();
        } catch (...) {
            --m_blockDepth;
            throw;
        }
        --m_blockDepth;
        return;
    }
    current.begin();
    m_blockDepth = 1;
    try {
        work();
        current.commit();
    } catch (...) {
        m_blockDepth = 0;
        try {
            current.rollback();
        } catch (...) {
            // the original failure is the one worth reporting
        }
        throw;
    }
    m_blockDepth = 0;
}

} // namespace db
