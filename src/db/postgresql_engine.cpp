#include "db/postgresql_engine.h"

#include "common/conventions.h"
#include "db/errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <libpq-fe.h>
#include <limits>

namespace db {

namespace {

// The server's type numbers of the columns the layer tells apart.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kDate = 1082,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700,
};

// How long a statement waits for another session's lock before the database counts as unavailable:
// STATION_DB_BUSY_TIMEOUT_MS, as for the embedded engine.
int lockTimeoutMs() {
    bool ok = false;
    const int fromSetting = qEnvironmentVariableIntValue("STATION_DB_BUSY_TIMEOUT_MS", &ok);
    return ok && fromSetting >= 0 ? fromSetting : 30000;
}

// Conditions that pass by themselves (a lock held elsewhere, a server restarting, a connection
// lost): the same work may be tried again later.
bool isUnavailable(const QString& sqlState) {
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("55P03") ||
           sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") ||
           sqlState == QLatin1String("57P03") || sqlState == QLatin1String("40001") ||
           sqlState == QLatin1String("40P01");
}

QString timestampText(const DateTime& value) {
    return common::fromDayCount(value.days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

DateTime parseTimestamp(const char* text) {
    const QString value = QString::fromLatin1(text);
    QDateTime parsed = QDateTime::fromString(value.left(23), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(value.left(19), Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(value.left(10), Qt::ISODate), QTime(0, 0));
    return DateTime{common::toDayCount(parsed)};
}

FieldKind kindOf(Oid type) {
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
        return FieldKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return FieldKind::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return FieldKind::DateTime;
    case kBytea:
        return FieldKind::Blob;
    default:
        return FieldKind::Text;
    }
}

Value fieldValue(pg_result* result, int row, int column, Oid type) {
    if (PQgetisnull(result, row, column))
        return Value();
    const char* text = PQgetvalue(result, row, column);
    switch (type) {
    case kBool:
        return Value(std::int64_t{text[0] == 't' ? 1 : 0});
    case kInt2:
    case kInt4:
    case kInt8:
        return Value(static_cast<std::int64_t>(QByteArray(text).toLongLong()));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return Value(QByteArray(text).toDouble());
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return Value(parseTimestamp(text));
    case kBytea: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray blob(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return Value(blob);
    }
    default: {
        // The plant's server holds no empty texts: an empty text is null.
        const QString value = QString::fromUtf8(text);
        return value.isEmpty() ? Value() : Value(value);
    }
    }
}

// A parameter as the server receives it: its type (0: let the statement decide) and its text.
struct ParameterText {
    Oid type = 0;
    std::optional<QByteArray> text;
};

// A whole number takes the type its place in the statement asks for (a column, a routine's
// argument), as the plant's server converts it: compared with a key column it is that column's type,
// so the column's index serves. Beyond a 32-bit integer the number says its own type: an integer
// column could not hold it.
ParameterText wholeNumberText(qlonglong number) {
    const bool wide = number > std::numeric_limits<std::int32_t>::max() ||
                      number < std::numeric_limits<std::int32_t>::min();
    return {wide ? Oid{kInt8} : Oid{0}, QByteArray::number(number)};
}

ParameterText parameterText(const Value& value) {
    switch (value.kind()) {
    case ValueKind::Null:
        return {};
    case ValueKind::Integer:
        return wholeNumberText(value.integer());
    case ValueKind::Float: {
        // Keys are often set as floating-point numbers: a whole one is a whole number. A fraction
        // is a decimal number, so that date arithmetic (sysdate + :dias) knows it counts days.
        const double number = value.floating();
        constexpr double kExact = 9007199254740992.0; // 2^53: every whole double below is exact
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < kExact)
            return wholeNumberText(static_cast<qlonglong>(number));
        return {kNumeric, QByteArray::number(number, 'g', 17)};
    }
    case ValueKind::DateTime:
        return {kTimestamp, timestampText(value.dateTime()).toLatin1()};
    case ValueKind::Text:
        // Empty text is null, as the plant's server stores it.
        if (value.text().isEmpty())
            return {};
        return {0, value.text().toUtf8()};
    case ValueKind::Blob:
        return {kBytea, QByteArray("\\x") + value.blob().toHex()};
    }
    return {};
}

} // namespace

bool PostgresqlEngine::isConnectionString(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://")) ||
           text.contains(QLatin1String("dbname=")) || text.contains(QLatin1String("host="));
}

QString PostgresqlEngine::withoutPassword(const QString& connectionString) {
    if (connectionString.startsWith(QLatin1String("postgres"))) {
        QUrl url(connectionString);
        url.setPassword(QString());
        QUrlQuery query(url);
        query.removeAllQueryItems(QStringLiteral("password"));
        url.setQuery(query);
        return url.toString();
    }
    static const QRegularExpression password(QStringLiteral("password\\s*=\\s*('[^']*'|\\S*)"));
    return QString(connectionString).replace(password, QStringLiteral("password=***"));
}

pg_conn* PostgresqlEngine::connect(const QString& connectionString) {
    const QByteArray words = connectionString.toUtf8();
    PGconn* connection = PQconnectdb(words.constData());
    if (!connection)
        throw DatabaseUnavailableError(QStringLiteral("Sem memória para a conexão"));
    if (PQstatus(connection) != CONNECTION_OK) {
        // The message names the server, never the password of the connection words.
        const QString message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        PQfinish(connection);
        throw DatabaseUnavailableError(
            QStringLiteral("Servidor de banco de dados indisponível: %1").arg(message));
    }
    return connection;
}

PostgresqlEngine::PostgresqlEngine(pg_conn* connection, bool owned)
    : m_connection(connection), m_owned(owned) {
    static std::atomic<int> engines{0};
    m_prefix = QByteArray("e") + QByteArray::number(++engines) + '_';
    configure();
}

PostgresqlEngine::~PostgresqlEngine() {
    if (m_owned)
        PQfinish(m_connection);
}

void PostgresqlEngine::command(const char* sql) {
    PGresult* result = PQexec(m_connection, sql);
    if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
        fail(result, QString::fromUtf8(sql));
    PQclear(result);
}

void PostgresqlEngine::configure() {
    // Dates travel as ISO text, the compatibility functions come before the server's own, and a
    // lock held elsewhere fails within the installation's wait.
    command("SET datestyle = 'ISO, YMD'");
    command("SET client_encoding = 'UTF8'");
    command("SET search_path = oracle, public, pg_catalog");
    command(QStringLiteral("SET lock_timeout = %1").arg(lockTimeoutMs()).toLatin1().constData());
    // The IN-clause list of this session (statements name zolta.clausula_in; see the dialect), made
    // by the first engine on the connection. Only this session sees it; the grant lets the role the
    // session takes use it too. Its numbers are keys (order numbers): held as whole numbers, a
    // "key in (select numero ...)" reaches the key column's index instead of testing every row.
    command("DO $$ BEGIN IF to_regclass('pg_temp.zolta_clausula_in') IS NULL THEN "
            "CREATE TEMP TABLE zolta_clausula_in (chave INTEGER NOT NULL, numero BIGINT, data TIMESTAMP(0), "
            "caracter VARCHAR(4000)); "
            "CREATE INDEX ix_sessao_clausula_in ON pg_temp.zolta_clausula_in (chave, numero); "
            "GRANT ALL ON pg_temp.zolta_clausula_in TO PUBLIC; END IF; END $$");
    // The session's user: the host's, else the installation's (STATION_DB_USER), else the login.
    const QString user = !m_userName.isEmpty() ? m_userName : qEnvironmentVariable("STATION_DB_USER");
    if (!user.isEmpty())
        setUserName(user);
    // A connection opened again takes the role the session had.
    if (!m_role.isEmpty())
        setRole();
    m_backendPid = PQbackendPID(m_connection);
}

void PostgresqlEngine::ensureConnected() {
    // The host and the module may share the connection: the other one may have opened it again.
    const bool openedElsewhere =
        PQstatus(m_connection) == CONNECTION_OK && PQbackendPID(m_connection) != m_backendPid;
    if (PQstatus(m_connection) == CONNECTION_OK && !openedElsewhere)
        return;
    const bool transactionLost = m_inTransaction;
    m_prepared.clear();
    m_inTransaction = false;
    if (!openedElsewhere) {
        PQreset(m_connection);
        if (PQstatus(m_connection) != CONNECTION_OK)
            throw DatabaseUnavailableError(
                QStringLiteral("Servidor de banco de dados indisponível: %1")
                    .arg(QString::fromUtf8(PQerrorMessage(m_connection)).trimmed()));
    }
    configure();
    reopened();
    // What the transaction wrote went with the old connection: its block must start again rather
    // than go on outside a transaction.
    if (transactionLost)
        throw DatabaseUnavailableError(QStringLiteral("Conexão reaberta: a transação em curso foi perdida"));
}

void PostgresqlEngine::fail(pg_result* result, const QString& context) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString sqlState = state ? QString::fromLatin1(state) : QString();
    QString message =
        primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    if (result)
        PQclear(result);
    if (!sqlState.isEmpty())
        message = QStringLiteral("%1 (SQLSTATE %2)").arg(message, sqlState);
    if (!context.isEmpty())
        message += QStringLiteral(" [") + context.simplified().left(200) + QLatin1Char(']');
    const bool lost = PQstatus(m_connection) != CONNECTION_OK;
    if (lost || isUnavailable(sqlState))
        throw DatabaseUnavailableError(message);
    throw DatabaseError(message);
}

ResultSet PostgresqlEngine::execute(const QString& statement, const std::vector<BoundParameter>& parameters) {
    ensureConnected();
    const std::vector<dialect::ServerStatement> parts = dialect::rewriteForPostgresql(statement);
    if (parts.size() == 1)
        return run(parts.front(), parameters);
    // An anonymous block's parts commit together, inside the caller's transaction if there is one.
    const bool ownTransaction = !m_inTransaction;
    if (ownTransaction)
        begin();
    try {
        ResultSet last;
        for (const dialect::ServerStatement& part : parts)
            last = run(part, parameters);
        if (ownTransaction)
            commit();
        return last;
    } catch (...) {
        if (ownTransaction)
            rollback();
        throw;
    }
}

ResultSet PostgresqlEngine::run(const dialect::ServerStatement& statement,
                                const std::vector<BoundParameter>& parameters) {
    std::vector<ParameterText> values;
    values.reserve(static_cast<size_t>(statement.parameters.size()));
    QByteArray signature;
    for (const QString& name : statement.parameters) {
        const BoundParameter* found = nullptr;
        for (const BoundParameter& parameter : parameters)
            if (parameter.name.compare(name, Qt::CaseInsensitive) == 0) {
                found = &parameter;
                break;
            }
        if (!found)
            throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor").arg(name));
        values.push_back(parameterText(found->value));
        signature += QByteArray::number(values.back().type) + ',';
    }

    // One prepared statement per text and parameter types, for the life of the connection.
    const QString key = QString::fromLatin1(signature) + QLatin1Char('|') + statement.text;
    auto it = m_prepared.find(key);
    if (it == m_prepared.end()) {
        Prepared prepared{m_prefix + QByteArray::number(++m_preparedCount), statement.parameters};
        std::vector<Oid> types;
        for (const ParameterText& value : values)
            types.push_back(value.type);
        const QByteArray text = statement.text.toUtf8();
        PGresult* result = PQprepare(m_connection, prepared.name.constData(), text.constData(),
                                     static_cast<int>(types.size()), types.data());
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (PQresultStatus(result) != PGRES_COMMAND_OK && state && qstrcmp(state, "42P18") == 0 &&
            std::find(types.begin(), types.end(), Oid{0}) != types.end()) {
            // A null parameter nothing in the statement gives a type to (compared only with null, as
            // decode(:p, null, ...) reads) is taken as text.
            PQclear(result);
            std::replace(types.begin(), types.end(), Oid{0}, Oid{kText});
            result = PQprepare(m_connection, prepared.name.constData(), text.constData(),
                               static_cast<int>(types.size()), types.data());
        }
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            fail(result, statement.text);
        PQclear(result);
        it = m_prepared.insert(key, prepared);
    }

    std::vector<const char*> pointers;
    for (const ParameterText& value : values)
        pointers.push_back(value.text ? value.text->constData() : nullptr);
    PGresult* result = PQexecPrepared(m_connection, it->name.constData(), static_cast<int>(pointers.size()),
                                      pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result, statement.text);

    ResultSet set;
    const int columns = PQnfields(result);
    std::vector<Oid> types;
    for (int c = 0; c < columns; ++c) {
        types.push_back(PQftype(result, c));
        // Unquoted names are folded to lower case by the server; the layer compares names without
        // regard to case, and shows them as the plant's server would, in upper case.
        set.columns.push_back({QString::fromUtf8(PQfname(result, c)), kindOf(types.back())});
    }
    const int rows = PQntuples(result);
    set.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<Value> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(fieldValue(result, r, c, types[static_cast<size_t>(c)]));
        set.rows.push_back(std::move(row));
    }
    if (const char* changed = PQcmdTuples(result); changed && *changed)
        set.rowsAffected = QByteArray(changed).toLongLong();
    PQclear(result);
    return set;
}

void PostgresqlEngine::begin() {
    ensureConnected();
    command("BEGIN");
    m_inTransaction = true;
}

void PostgresqlEngine::commit() {
    m_inTransaction = false;
    command("COMMIT");
}

void PostgresqlEngine::rollback() {
    m_inTransaction = false;
    if (PQstatus(m_connection) == CONNECTION_OK)
        command("ROLLBACK");
}

void PostgresqlEngine::lockUntilCommit(const QString& key) {
    ensureConnected();
    const QByteArray text = key.toUtf8();
    const char* values[] = {text.constData()};
    PGresult* result = PQexecParams(m_connection, "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", 1,
                                    nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        fail(result, QStringLiteral("bloqueio ") + key);
    PQclear(result);
}

void PostgresqlEngine::setUserName(const QString& userName) {
    m_userName = userName;
    const std::vector<BoundParameter> none;
    PGresult* result = nullptr;
    const QByteArray name = userName.toUtf8();
    const char* values[] = {name.constData()};
    result = PQexecParams(m_connection, "SELECT set_config('zolta.usuario', $1, false)", 1, nullptr, values,
                          nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        fail(result, QStringLiteral("set_config"));
    PQclear(result);
}

void PostgresqlEngine::enableRole(const QString& role, const QString& /*password*/) {
    // The server checks the role itself: the session may take it only when its login was granted
    // it. A password has no part in that, and is never sent.
    m_role = role;
    setRole();
}

void PostgresqlEngine::setRole() {
    const QByteArray name = m_role.toUtf8();
    char* escaped = PQescapeIdentifier(m_connection, name.constData(), static_cast<size_t>(name.size()));
    const QByteArray quoted(escaped ? escaped : "");
    PQfreemem(escaped);
    command((QByteArray("SET ROLE ") + quoted).constData());
}

} // namespace db
