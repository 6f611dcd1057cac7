#include "db/postgresql_engine.h"

#include "common/conventions.h"
#include "db/errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <libpq-fe.h>
#include <limits>
#include <optional>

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

// The condition of a write refused in a read-only transaction.
constexpr QLatin1String kReadOnlyTransaction("25006");

// What libpq said of a connection that could not be opened, on one line (with several servers it
// says why each one failed, a line each). libpq never repeats a password in it.
QString connectionFailure(pg_conn* connection) {
    return QStringLiteral("Servidor de banco de dados indisponível: %1")
        .arg(QString::fromUtf8(PQerrorMessage(connection)).simplified());
}

// The words of a connection string as libpq reads them (those given a value); none when libpq cannot
// read the string (connecting then says why).
QHash<QString, QString> connectionWords(const QByteArray& connectionString) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.constData(), &error);
    if (error)
        PQfreemem(error);
    QHash<QString, QString> words;
    if (!options)
        return words;
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (option->val && *option->val)
            words.insert(QString::fromLatin1(option->keyword), QString::fromUtf8(option->val));
    PQconninfoFree(options);
    return words;
}

// The connection string without its password and the other words named: from a URL's user
// information (the user and the password before the servers) and its query, or from "key=value"
// words.
QString withoutWords(const QString& connectionString, const QStringList& keywords) {
    const qsizetype schemeEnd = connectionString.indexOf(QLatin1String("://"));
    if (!connectionString.startsWith(QLatin1String("postgres")) || schemeEnd < 0) {
        const QRegularExpression word(QStringLiteral("(?:^|\\s)(?:%1)\\s*=\\s*(?:'(?:[^'\\\\]|\\\\.)*'|\\S*)")
                                          .arg(keywords.join(QLatin1Char('|'))));
        return QString(connectionString).remove(word).simplified();
    }
    QString url = connectionString;
    // The user information ends at the last "@" before the path or the query. (A URL of several
    // servers, "host1:port1,host2:port2", is no URL to QUrl.)
    const qsizetype authority = schemeEnd + 3;
    static const QRegularExpression authorityEnd(QStringLiteral("[/?]"));
    qsizetype end = url.indexOf(authorityEnd, authority);
    if (end < 0)
        end = url.size();
    const qsizetype at = end > authority ? url.lastIndexOf(QLatin1Char('@'), end - 1) : -1;
    if (at >= authority) {
        const qsizetype colon = url.indexOf(QLatin1Char(':'), authority);
        const bool passwordGiven = colon >= 0 && colon < at;
        if (keywords.contains(QLatin1String("user")))
            url.remove(authority, at + 1 - authority);
        else if (passwordGiven)
            url.remove(colon, at - colon);
    }
    const qsizetype question = url.indexOf(QLatin1Char('?'), authority);
    if (question < 0)
        return url;
    QStringList kept;
    for (const QString& item : url.mid(question + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts))
        if (!keywords.contains(item.section(QLatin1Char('='), 0, 0)))
            kept << item;
    url.truncate(question);
    return kept.isEmpty() ? url : url + QLatin1Char('?') + kept.join(QLatin1Char('&'));
}

// The read-only setting a statement gives the session ("SET default_transaction_read_only = on", as
// a read-only open does), if it is one.
std::optional<bool> sessionReadOnlySetting(const QString& statement) {
    static const QRegularExpression setting(
        QStringLiteral("^\\s*set\\s+(?:session\\s+)?default_transaction_read_only\\s*(?:=|\\s+to)\\s*'?(\\w+)"
                       "'?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = setting.match(statement);
    if (!match.hasMatch())
        return std::nullopt;
    static const QStringList on{QStringLiteral("on"), QStringLiteral("true"), QStringLiteral("yes"),
                                QStringLiteral("1")};
    return on.contains(match.captured(1).toLower());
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
    return withoutWords(connectionString, {QStringLiteral("password")});
}

QString PostgresqlEngine::withoutLogin(const QString& connectionString) {
    return withoutWords(connectionString, {QStringLiteral("user"), QStringLiteral("password")});
}

pg_conn* PostgresqlEngine::connect(const QString& connectionString) {
    const QByteArray words = connectionString.toUtf8();
    const QHash<QString, QString> given = connectionWords(words);
    // Of several servers libpq takes the first that answers, which after a failover may be the standby
    // not yet promoted (or the old primary come back as a standby). The plant's sessions write: only
    // a writable server will do. The word comes before the string, so a string that sets its own
    // target_session_attrs keeps it.
    const bool severalServers = given.value(QStringLiteral("host")).contains(QLatin1Char(',')) ||
                                given.value(QStringLiteral("hostaddr")).contains(QLatin1Char(','));
    const char* const keywords[] = {"target_session_attrs", "dbname", nullptr};
    const char* const values[] = {"read-write", words.constData(), nullptr};
    PGconn* connection =
        severalServers ? PQconnectdbParams(keywords, values, 1) : PQconnectdb(words.constData());
    if (!connection)
        throw DatabaseUnavailableError(QStringLiteral("Sem memória para a conexão"));
    if (PQstatus(connection) != CONNECTION_OK) {
        const QString message = connectionFailure(connection);
        PQfinish(connection);
        throw DatabaseUnavailableError(message);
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
    m_sessionReadOnly = false;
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
    if (m_readOnlyByChoice) {
        command("SET default_transaction_read_only = on");
        m_sessionReadOnly = true;
    }
    m_backendPid = PQbackendPID(m_connection);
}

void PostgresqlEngine::ensureConnected() {
    const bool usable = PQstatus(m_connection) == CONNECTION_OK && !m_reopenNeeded;
    // The host and the module may share the connection: the other one may have opened it again.
    const bool openedElsewhere = usable && PQbackendPID(m_connection) != m_backendPid;
    if (usable && !openedElsewhere)
        return;
    const bool transactionLost = m_inTransaction;
    m_prepared.clear();
    m_inTransaction = false;
    if (!usable) {
        // libpq tries the servers of the connection string again, from the first.
        m_reopenNeeded = false;
        PQreset(m_connection);
        if (PQstatus(m_connection) != CONNECTION_OK)
            throw DatabaseUnavailableError(connectionFailure(m_connection));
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
    // A write refused because the server takes none (a standby, a database its administrators set
    // read-only): once the session is opened again, another server of the connection string, or this
    // one later, may take it. A session that made itself read-only refuses it for itself.
    const bool serverReadOnly = sqlState == kReadOnlyTransaction && !m_sessionReadOnly;
    if (serverReadOnly) {
        m_reopenNeeded = true;
        message =
            QStringLiteral("Servidor de banco de dados %1:%2 só aceita leituras (um standby, ou um banco "
                           "somente leitura): %3")
                .arg(QString::fromUtf8(PQhost(m_connection)), QString::fromUtf8(PQport(m_connection)),
                     message);
    }
    if (lost || serverReadOnly || isUnavailable(sqlState))
        throw DatabaseUnavailableError(message, sqlState);
    throw DatabaseError(message, sqlState);
}

ResultSet PostgresqlEngine::execute(const QString& statement, const std::vector<BoundParameter>& parameters) {
    ensureConnected();
    const std::vector<dialect::ServerStatement> parts = dialect::rewriteForPostgresql(statement);
    if (parts.size() == 1) {
        ResultSet set = run(parts.front(), parameters);
        if (const std::optional<bool> readOnly = sessionReadOnlySetting(statement))
            m_readOnlyByChoice = m_sessionReadOnly = *readOnly;
        return set;
    }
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
        // A number that is a whole item of the select list is a number of the result, as on the
        // plant's server (untyped there, the server would make the column text).
        const bool number =
            found->value.kind() == ValueKind::Integer || found->value.kind() == ValueKind::Float;
        if (number && values.back().type == 0 &&
            statement.aloneInSelectList.contains(static_cast<int>(values.size()) - 1))
            values.back().type = found->value.kind() == ValueKind::Integer ? kInt8 : kNumeric;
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
