#include "db/sqlite_engine.h"

#include "common/conventions.h"
#include "db/errors.h"
#include "db/sqlite_connection_state.h"

#include <QDateTime>
#include <QHash>
#include <sqlite3.h>

#include <cmath>
#include <map>
#include <mutex>

namespace db {

namespace {

// How long a statement waits for another connection's lock before it gives up:
// STATION_DB_BUSY_TIMEOUT_MS, else 30 s.
constexpr int kBusyTimeoutMs = 30000;

// A value that is unset, not a number or negative falls back to the default. Zero is accepted and
// means no waiting at all.
int busyTimeoutMs() {
    bool ok = false;
    const int fromSetting = qEnvironmentVariableIntValue("STATION_DB_BUSY_TIMEOUT_MS", &ok);
    return ok && fromSetting >= 0 ? fromSetting : kBusyTimeoutMs;
}
// Once this many statements are held, prepare() empties the whole cache instead of evicting single
// entries.
constexpr int kStatementCacheLimit = 512;

// SQLite has no date type, so a date argument reaches a registered function as a plain number, its
// day count.
Value fromSqlite(sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return Value(static_cast<std::int64_t>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return Value(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                       sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return Value(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return Value();
    }
}

void resultFromValue(sqlite3_context* context, const Value& value) {
    switch (value.kind()) {
    case ValueKind::Null:
        sqlite3_result_null(context);
        break;
    case ValueKind::Integer:
        sqlite3_result_int64(context, value.integer());
        break;
    case ValueKind::Float:
        sqlite3_result_double(context, value.floating());
        break;
    case ValueKind::DateTime:
        // A date leaves as its day count, the same form in which bindValue() stores it and
        // columnValue() reads it back.
        sqlite3_result_double(context, value.dateTime().days);
        break;
    case ValueKind::Text: {
        const QByteArray utf8 = value.text().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone at
        // the end of this block.
        sqlite3_result_text(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
        break;
    }
    case ValueKind::Blob:
        sqlite3_result_blob(context, value.blob().constData(), value.blob().size(), SQLITE_TRANSIENT);
        break;
    }
}

// Positions count from 1. The SQLite result code is returned, not thrown.
int bindValue(sqlite3_stmt* statement, int index, const Value& value) {
    switch (value.kind()) {
    case ValueKind::Null:
        return sqlite3_bind_null(statement, index);
    case ValueKind::Integer:
        return sqlite3_bind_int64(statement, index, value.integer());
    case ValueKind::Float:
        return sqlite3_bind_double(statement, index, value.floating());
    case ValueKind::DateTime:
        return sqlite3_bind_double(statement, index, value.dateTime().days);
    case ValueKind::Text: {
        const QByteArray utf8 = value.text().toUtf8();
        return sqlite3_bind_text(statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    case ValueKind::Blob:
        return sqlite3_bind_blob(statement, index, value.blob().constData(), value.blob().size(),
                                 SQLITE_TRANSIENT);
    }
    return SQLITE_MISUSE;
}

std::optional<FieldKind> kindFromDeclaredType(const char* declared) {
    // SQLite reports no declared type for an expression such as a sum or a function call; the kind
    // is then found from the values.
    if (!declared)
        return std::nullopt;
    return dialect::declaredKind(QString::fromLatin1(declared));
}

// The default also covers a column with nothing but nulls, which is presented as text.
FieldKind kindFromStorage(int storage) {
    switch (storage) {
    case SQLITE_INTEGER:
        return FieldKind::Integer;
    case SQLITE_FLOAT:
        return FieldKind::Float;
    case SQLITE_BLOB:
        return FieldKind::Blob;
    default:
        return FieldKind::Text;
    }
}

// A column value as its declared kind presents it.
Value columnValue(sqlite3_stmt* statement, int column, std::optional<FieldKind> declared) {
    const int storage = sqlite3_column_type(statement, column);
    switch (storage) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        // A whole day may be stored as an integer and a day with a time as a float; in a date
        // column both become a DateTime.
        if (declared == FieldKind::DateTime)
            return Value(DateTime{sqlite3_column_double(statement, column)});
        // In a float column a stored integer 3 is given as 3.0, so the column's values keep one
        // kind.
        if (declared == FieldKind::Float || storage == SQLITE_FLOAT)
            return Value(sqlite3_column_double(statement, column));
        return Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
    }
    case SQLITE_TEXT:
        return Value(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                       sqlite3_column_bytes(statement, column)));
    default:
        return Value(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                sqlite3_column_bytes(statement, column)));
    }
}

// A check added to typed columns fails with "CHECK constraint failed: <column>_kind"; say it plainly.
QString plainMessage(const QString& message) {
    static const QString prefix = QStringLiteral("CHECK constraint failed: ");
    if (message.startsWith(prefix) && message.endsWith(QLatin1String("_kind"))) {
        // The 5 is the length of "_kind": "CHECK constraint failed: peso_kind" yields "peso",
        // shown as PESO with the original message in brackets.
        const QString column = message.mid(prefix.size(), message.size() - prefix.size() - 5);
        return QStringLiteral("Valor de tipo inválido para a coluna %1 (%2)").arg(column.toUpper(), message);
    }
    return message;
}

// A lock that was not had in time is an unavailable database, worth trying again; anything else is
// an error of the statement or of the database.
[[noreturn]] void throwSqliteError(int code, const QString& message) {
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DatabaseUnavailableError(message);
    throw DatabaseError(message);
}

// Puts a std::function behind the single pointer that SQLite carries for a registered function.
struct FunctionHolder {
    SqlFunction function;
};

void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* holder = static_cast<FunctionHolder*>(sqlite3_user_data(context));
    std::vector<Value> arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments.push_back(fromSqlite(argv[i]));
    // The caller is SQLite's C code, which an exception must not unwind through; it becomes the
    // statement's error instead.
    try {
        resultFromValue(context, holder->function(arguments));
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// The states of open connections. A state is freed by SQLite (through the destructor of the
// anchor function) when its connection closes, which also removes it from here.
std::mutex g_statesMutex;
std::map<sqlite3*, SqliteConnectionState*> g_states;

// What destroyAnchor() needs to find the map entry and free the state.
struct StateAnchor {
    sqlite3* handle;
    SqliteConnectionState* state;
};

void destroyAnchor(void* pointer) {
    auto* anchor = static_cast<StateAnchor*>(pointer);
    {
        // The entry goes before the state is freed. SQLite may later give a new connection the
        // same address, and a stale entry would hand it a deleted state.
        std::lock_guard lock(g_statesMutex);
        auto it = g_states.find(anchor->handle);
        if (it != g_states.end() && it->second == anchor->state)
            g_states.erase(it);
    }
    delete anchor->state;
    delete anchor;
}

// The server built-ins, under the names the rewrite gives them (ora_nvl, ora_to_char, ...).
void registerBuiltins(sqlite3* handle, SqliteConnectionState* state) {
    using Args = const std::vector<Value>&;
    auto at = [](Args a, size_t i) { return i < a.size() ? a[i] : Value(); };
    registerSqliteFunction(handle, "ora_nvl", 2, true, [](Args a) { return oracle::nvl(a[0], a[1]); });
    registerSqliteFunction(handle, "ora_nvl2", 3, true,
                           [](Args a) { return oracle::nvl2(a[0], a[1], a[2]); });
    registerSqliteFunction(handle, "ora_decode", -1, true, [](Args a) { return oracle::decode(a); });
    registerSqliteFunction(handle, "ora_greatest", -1, true, [](Args a) { return oracle::greatest(a); });
    registerSqliteFunction(handle, "ora_least", -1, true, [](Args a) { return oracle::least(a); });
    for (int n : {1, 2}) {
        registerSqliteFunction(handle, "ora_trunc", n, true,
                               [at](Args a) { return oracle::trunc(a[0], at(a, 1)); });
        registerSqliteFunction(handle, "ora_round", n, true,
                               [at](Args a) { return oracle::round(a[0], at(a, 1)); });
    }
    // trunc with one argument is rewritten as SQLite's own trunc (the math functions of the library),
    // so that an index on trunc(col) names a function every SQLite tool has. A library built
    // without its math functions lacks it: ours then stands in under that name, with the same
    // result (a whole number stays whole, a fraction goes toward zero), so that the station still
    // works; a file made there is again plain to a tool with the math functions.
    sqlite3_stmt* probe = nullptr;
    const bool hasTrunc = sqlite3_prepare_v2(handle, "SELECT trunc(1.5)", -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!hasTrunc)
        registerSqliteFunction(handle, "trunc", 1, true, [](Args a) { return oracle::trunc(a[0]); });
    // to_char, to_number and to_date with one argument differ from the same call with a null format
    // (whose result is null).
    registerSqliteFunction(handle, "ora_to_char", 1, true,
                           [state](Args a) { return oracle::toChar(a[0], state->numericCharacters); });
    registerSqliteFunction(handle, "ora_to_number", 1, true,
                           [state](Args a) { return oracle::toNumber(a[0], state->numericCharacters); });
    for (int n : {2, 3}) {
        registerSqliteFunction(handle, "ora_to_char", n, true, [state, at](Args a) {
            return oracle::toChar(a[0], a[1], at(a, 2), state->numericCharacters);
        });
        registerSqliteFunction(handle, "ora_to_number", n, true, [state, at](Args a) {
            return oracle::toNumber(a[0], a[1], at(a, 2), state->numericCharacters);
        });
    }
    registerSqliteFunction(handle, "ora_to_date", 1, true, [](Args a) { return oracle::toDate(a[0]); });
    registerSqliteFunction(handle, "ora_to_date", 2, true, [](Args a) { return oracle::toDate(a[0], a[1]); });
    for (int n : {2, 3}) {
        registerSqliteFunction(handle, "ora_rpad", n, true,
                               [at](Args a) { return oracle::rpad(a[0], a[1], at(a, 2)); });
        registerSqliteFunction(handle, "ora_lpad", n, true,
                               [at](Args a) { return oracle::lpad(a[0], a[1], at(a, 2)); });
        registerSqliteFunction(handle, "ora_substr", n, true,
                               [at](Args a) { return oracle::substr(a[0], a[1], at(a, 2)); });
    }
    for (int n : {2, 3, 4})
        registerSqliteFunction(handle, "ora_instr", n, true,
                               [at](Args a) { return oracle::instr(a[0], a[1], at(a, 2), at(a, 3)); });
    registerSqliteFunction(handle, "ora_trim", 1, true, [](Args a) { return oracle::trim(a[0]); });
    for (int n : {1, 2}) {
        registerSqliteFunction(handle, "ora_ltrim", n, true,
                               [at](Args a) { return oracle::ltrim(a[0], at(a, 1)); });
        registerSqliteFunction(handle, "ora_rtrim", n, true,
                               [at](Args a) { return oracle::rtrim(a[0], at(a, 1)); });
    }
    registerSqliteFunction(handle, "ora_upper", 1, true, [](Args a) { return oracle::upper(a[0]); });
    registerSqliteFunction(handle, "ora_lower", 1, true, [](Args a) { return oracle::lower(a[0]); });
    registerSqliteFunction(handle, "ora_length", 1, true, [](Args a) { return oracle::length(a[0]); });
    registerSqliteFunction(handle, "ora_chr", 1, true, [](Args a) { return oracle::chr(a[0]); });
    registerSqliteFunction(handle, "ora_ascii", 1, true, [](Args a) { return oracle::ascii(a[0]); });
    registerSqliteFunction(handle, "ora_concat", 2, true, [](Args a) { return oracle::concat(a[0], a[1]); });
    registerSqliteFunction(handle, "ora_initcap", 1, true, [](Args a) { return oracle::initcap(a[0]); });
    registerSqliteFunction(handle, "ora_add_months", 2, true,
                           [](Args a) { return oracle::addMonths(a[0], a[1]); });
    registerSqliteFunction(handle, "ora_months_between", 2, true,
                           [](Args a) { return oracle::monthsBetween(a[0], a[1]); });
    registerSqliteFunction(handle, "ora_last_day", 1, true, [](Args a) { return oracle::lastDay(a[0]); });
    registerSqliteFunction(handle, "ora_translate", 3, true,
                           [](Args a) { return oracle::translate(a[0], a[1], a[2]); });
    for (int n = 2; n <= 6; ++n)
        registerSqliteFunction(handle, "ora_regexp_replace", n, true,
                               [](Args a) { return oracle::regexpReplace(a); });

    // The server's clock and session user.
    registerSqliteFunction(handle, "ora_sysdate", 0, false, [state](Args) {
        std::lock_guard lock(state->mutex);
        // Whole seconds, as the plant's server gives them.
        constexpr double kSecondsPerDay = 86400.0;
        const double days = common::nowDayCount() + state->clockOffsetDays;
        return Value(DateTime{std::floor(days * kSecondsPerDay) / kSecondsPerDay});
    });
    registerSqliteFunction(handle, "ora_user", 0, false, [state](Args) {
        std::lock_guard lock(state->mutex);
        return Value(state->userName);
    });
    // Test and maintenance seam: moves the clock the connection reports (days, may be negative).
    registerSqliteFunction(handle, "db_set_clock_offset", 1, false, [state](Args a) {
        std::lock_guard lock(state->mutex);
        state->clockOffsetDays = a[0].asFloat();
        return Value(state->clockOffsetDays);
    });
}

} // namespace

void registerSqliteFunction(sqlite3* handle, const char* name, int argumentCount, bool deterministic,
                            SqlFunction function) {
    // SQLite owns the holder from the call below on and deletes it through the last argument, also
    // when the registration fails; hence no delete on the error path.
    auto* holder = new FunctionHolder{std::move(function)};
    // The deterministic flag lets SQLite reuse the result of a call with constant arguments within
    // a statement, so a function that reads the clock or the session must not carry it.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc =
        sqlite3_create_function_v2(handle, name, argumentCount, flags, holder, callFunction, nullptr, nullptr,
                                   [](void* p) { delete static_cast<FunctionHolder*>(p); });
    if (rc != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
}

namespace {

// Takes SQL that is already in SQLite's form, without rewriting or caching. arguments[0] goes to
// ?1, and the caller must finalize the statement.
sqlite3_stmt* prepareRaw(sqlite3* handle, const char* sql, const std::vector<Value>& arguments) {
    sqlite3_stmt* statement = nullptr;
    if (const int rc = sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr); rc != SQLITE_OK)
        throwSqliteError(rc, QString::fromUtf8(sqlite3_errmsg(handle)));
    for (size_t i = 0; i < arguments.size(); ++i)
        bindValue(statement, static_cast<int>(i + 1), arguments[i]);
    return statement;
}

} // namespace

Value sqliteScalar(sqlite3* handle, const char* sql, const std::vector<Value>& arguments) {
    sqlite3_stmt* statement = prepareRaw(handle, sql, arguments);
    Value result;
    const int rc = sqlite3_step(statement);
    // The value is copied out here, because the column's memory is no longer valid once the
    // statement is finalized.
    if (rc == SQLITE_ROW)
        result = columnValue(statement, 0, kindFromDeclaredType(sqlite3_column_decltype(statement, 0)));
    // SQLITE_DONE without a row is not a failure; the result then stays null, which drawSequence()
    // uses to recognise an unknown sequence.
    const bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    // Taken before the finalize, which may replace the connection's message. Throwing waits until
    // afterwards so that the statement is not leaked.
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    if (failed)
        throwSqliteError(rc, plainMessage(message));
    return result;
}

long long sqliteExecute(sqlite3* handle, const char* sql, const std::vector<Value>& arguments) {
    sqlite3_stmt* statement = prepareRaw(handle, sql, arguments);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throwSqliteError(rc, plainMessage(message));
    // SQLite keeps this count from the last INSERT, UPDATE or DELETE, so it means something only
    // after one of those.
    return sqlite3_changes64(handle);
}

namespace {

// Plant files made before trunc with one argument ran as SQLite's own keep their day indexes on
// ora_trunc(...), a function only this layer registers: SQLite's own tool then fails their integrity
// check and cannot write their table. On a writable open each such index is made again on SQLite's
// trunc (the same order of keys, so the file needs nothing else), all in one transaction; the file
// is then plain for good. A file busy with another station's write is left for the next open.
void replaceIndexesOnTheLayersTrunc(sqlite3* handle) {
    static const char* const kFind = "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' "
                                     "AND sql IS NOT NULL AND instr(lower(sql), 'ora_trunc') > 0";
    if (!sqlite3_get_autocommit(handle)) // inside a transaction of the host's: not now
        return;
    if (sqliteScalar(handle, "SELECT count(*) FROM main.sqlite_master WHERE type = 'index' "
                             "AND sql IS NOT NULL AND instr(lower(sql), 'ora_trunc') > 0")
            .asInteger() == 0)
        return;
    try {
        sqliteExecute(handle, "BEGIN IMMEDIATE");
        // Read again under the write lock: another station may have done it meanwhile.
        std::vector<std::pair<QString, QString>> indexes;
        sqlite3_stmt* statement = prepareRaw(handle, kFind, {});
        while (sqlite3_step(statement) == SQLITE_ROW)
            indexes.emplace_back(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))));
        sqlite3_finalize(statement);
        for (const auto& [name, sql] : indexes) {
            const QString plain = dialect::withSqliteTrunc(sql);
            if (plain == sql) // only ora_trunc with a date format: it stays the layer's
                continue;
            const QString quoted = QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""));
            sqliteExecute(
                handle,
                (QStringLiteral("DROP INDEX main.\"") + quoted + QLatin1Char('"')).toUtf8().constData());
            sqliteExecute(handle, plain.toUtf8().constData());
        }
        sqliteExecute(handle, "COMMIT");
    } catch (const DatabaseUnavailableError&) {
        if (!sqlite3_get_autocommit(handle))
            sqliteExecute(handle, "ROLLBACK");
    } catch (...) {
        if (!sqlite3_get_autocommit(handle))
            sqliteExecute(handle, "ROLLBACK");
        throw;
    }
}

} // namespace

SqliteConnectionState* sqliteConnectionState(sqlite3* handle) {
    {
        std::lock_guard lock(g_statesMutex);
        auto it = g_states.find(handle);
        if (it != g_states.end())
            return it->second;
    }
    auto* state = new SqliteConnectionState;
    // An unset or empty variable leaves the state's default user name.
    if (const QByteArray user = qgetenv("STATION_DB_USER"); !user.isEmpty())
        state->userName = QString::fromUtf8(user);
    auto* anchor = new StateAnchor{handle, state};
    // The anchor function is never called for a result; it exists so that SQLite frees the state
    // when the connection closes.
    if (sqlite3_create_function_v2(
            handle, "db_connection_state", 0, SQLITE_UTF8, anchor,
            [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr, nullptr,
            destroyAnchor) != SQLITE_OK) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
        delete state;
        delete anchor;
        throw DatabaseError(message);
    }
    {
        std::lock_guard lock(g_statesMutex);
        g_states[handle] = state;
    }
    // The functions hold the state as a bare pointer. That works because the state is freed only
    // with the connection on which they are registered.
    registerBuiltins(handle, state);
    registerSqliteHostRoutines(handle, state);
    return state;
}

std::int64_t drawSequence(sqlite3* handle, SqliteConnectionState* state, const QString& sequence) {
    // Raising and reading the number in one statement keeps two connections from drawing the same
    // one: with last_value 41 and increment 1 it stores and returns 42. The update belongs to the
    // open transaction, if there is one, and is undone with it.
    const Value next = sqliteScalar(handle,
                                    "UPDATE db_sequence SET last_value = last_value + increment_by "
                                    "WHERE name = ?1 RETURNING last_value",
                                    {Value(sequence)});
    if (next.isNull())
        throw DatabaseError(QStringLiteral("ORA-02289: sequence does not exist (%1)").arg(sequence));
    // Only the map needs the lock; it is taken after the SQL has run, so a wait for the database
    // does not hold up other users of the state.
    std::lock_guard lock(state->mutex);
    state->currentValues.insert(sequence, next.asInteger());
    return next.asInteger();
}

// The caller owns the returned handle. A read-only open does not create a missing file, while the
// other mode does.
sqlite3* SqliteEngine::openFile(const QString& path, OpenMode mode) {
    sqlite3* handle = nullptr;
    const int flags =
        (mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr) != SQLITE_OK) {
        const QString message =
            handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("sem memória");
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed. With no memory for one it is null, which sqlite3_close accepts.
        sqlite3_close(handle);
        throw DatabaseError(
            QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, message));
    }
    return handle;
}

void SqliteEngine::configure(sqlite3* handle) {
    // Set first, so that the statements below already wait for a lock held by another connection.
    sqlite3_busy_timeout(handle, busyTimeoutMs());
    // LIKE tells case apart on the server; statements written for it rely on that. Set only when
    // needed: the setting expires every statement prepared on the connection.
    if (sqliteScalar(handle, "SELECT 'a' LIKE 'A'").asInteger() != 0) {
        sqliteExecute(handle, "PRAGMA case_sensitive_like=ON");
        if (sqliteScalar(handle, "SELECT 'a' LIKE 'A'").asInteger() != 0)
            throw DatabaseError(
                QStringLiteral("O banco de dados não aceitou LIKE com distinção de maiúsculas"));
    }
    // A read-only connection commits nothing, so the journal settings do not matter to it.
    if (sqlite3_db_readonly(handle, "main") == 1)
        return;
    // A rollback journal, not WAL, and a full sync at every commit: once a box's statement has
    // returned, the box survives a crash of the process or of the machine. The journal is truncated
    // rather than deleted at commit: as safe, and it spares the folder update that made every
    // commit an order of magnitude slower.
    const Value journal = sqliteScalar(handle, "PRAGMA journal_mode=TRUNCATE");
    sqliteExecute(handle, "PRAGMA synchronous=FULL");
    const QString mode = journal.asString().toLower();
    // A database without a file name has nothing that could survive a crash, so a journal in
    // memory is accepted for it alone.
    const bool inMemory = QString::fromUtf8(sqlite3_db_filename(handle, "main")).isEmpty();
    const bool durable = mode == QLatin1String("truncate") || mode == QLatin1String("delete") ||
                         mode == QLatin1String("persist") || (inMemory && mode == QLatin1String("memory"));
    // Synchronous level 2 is FULL and 3 is EXTRA; lower levels do not sync fully at each commit.
    if (!durable || sqliteScalar(handle, "PRAGMA synchronous").asInteger() < 2)
        throw DatabaseError(
            QStringLiteral("O banco de dados não aceitou o modo de gravação segura (diário '%1'); "
                           "feche os outros programas que o usam e tente novamente")
                .arg(mode));
}

SqliteEngine::SqliteEngine(sqlite3* handle, bool owned) : m_handle(handle), m_owned(owned) {
    configure(handle);
    m_state = sqliteConnectionState(handle);
    if (sqlite3_db_readonly(handle, "main") == 1)
        return;
    run("CREATE TABLE IF NOT EXISTS db_sequence (name TEXT PRIMARY KEY, last_value INTEGER NOT NULL, "
        "increment_by INTEGER NOT NULL DEFAULT 1)");
    run("CREATE TABLE IF NOT EXISTS dual (dummy VARCHAR(1))");
    run("INSERT INTO dual (dummy) SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM dual)");
    // The IN-clause list holds the rows of one session: on the server they are private to it.
    // Several stations may share one database file, so each connection gets a private table of the
    // list's definition, which SQLite finds before the shared one (kept for tools).
    run("CREATE TEMP TABLE IF NOT EXISTS zolta__clausula_in (chave INTEGER NOT NULL, numero NUMERIC, data "
        "DATE, "
        "caracter VARCHAR(4000))");
    run("CREATE INDEX IF NOT EXISTS temp.ix_sessao_clausula_in ON zolta__clausula_in (chave, numero)");
    replaceIndexesOnTheLayersTrunc(handle);
}

SqliteEngine::~SqliteEngine() {
    // Needed for an adopted connection as well: its statements belong to this engine, and the
    // connection stays open after it.
    finalizeAll();
    if (m_owned)
        sqlite3_close_v2(m_handle);
}

// Every pointer that prepare() returned from the cache is invalid after this.
void SqliteEngine::finalizeAll() {
    for (Prepared* prepared : std::as_const(m_cache)) {
        sqlite3_finalize(prepared->statement);
        delete prepared;
    }
    m_cache.clear();
}

// Reads the connection's last error, so it must be called before another SQLite call on the handle
// replaces that error.
void SqliteEngine::fail(const QString& context) const {
    QString message = plainMessage(QString::fromUtf8(sqlite3_errmsg(m_handle)));
    if (!context.isEmpty())
        message += QStringLiteral(" [") + context + QLatin1Char(']');
    throwSqliteError(sqlite3_extended_errcode(m_handle), message);
}

// For fixed SQL without parameters; it bypasses the rewrite and the cache.
void SqliteEngine::run(const char* sql) {
    char* error = nullptr;
    if (const int rc = sqlite3_exec(m_handle, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        // Copied first, because the text belongs to SQLite and is freed on the next line.
        const QString message = QString::fromUtf8(error ? error : "erro desconhecido");
        sqlite3_free(error);
        throwSqliteError(rc, message);
    }
}

// The cache owns what it holds. A CREATE SEQUENCE or another definition is returned uncached and
// belongs to the caller; execute() tells the two apart by looking in the cache.
SqliteEngine::Prepared* SqliteEngine::prepare(const QString& statement) {
    if (Prepared* cached = m_cache.value(statement))
        return cached;
    auto prepared = std::make_unique<Prepared>();
    // SQLite has no sequences: the definition is only parsed here, and execute() turns it into a
    // row of db_sequence. The statement pointer stays null.
    if (dialect::parseCreateSequence(statement, &prepared->sequenceDefinition)) {
        prepared->createsSequence = true;
        return prepared.release();
    }
    prepared->rewritten = dialect::rewriteForSqlite(statement);
    QString text = dialect::addColumnKindChecks(prepared->rewritten.text);
    const QString keyword = text.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    const bool isDefinition = keyword == QLatin1String("CREATE") || keyword == QLatin1String("DROP") ||
                              keyword == QLatin1String("ALTER");
    // SQLite's change count outlives the statement that set it. Without this mark a plain SELECT
    // would report the rows changed by an earlier statement.
    prepared->changesRows = keyword == QLatin1String("INSERT") || keyword == QLatin1String("UPDATE") ||
                            keyword == QLatin1String("DELETE") || keyword == QLatin1String("REPLACE") ||
                            keyword == QLatin1String("WITH");
    prepared->callsWritingRoutine = callsWritingHostRoutine(text);
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, which holds for
    // the cached ones but not for definitions.
    if (sqlite3_prepare_v3(m_handle, utf8.constData(), utf8.size(),
                           isDefinition ? 0 : SQLITE_PREPARE_PERSISTENT, &prepared->statement,
                           &tail) != SQLITE_OK)
        fail(statement.simplified().left(200));
    // Text with only blanks or comments prepares without an error but gives no statement.
    if (!prepared->statement)
        throw DatabaseError(QStringLiteral("Comando SQL vazio"));
    // SQLite prepares only the first statement and points tail at the rest. Blanks and semicolons
    // there are harmless; other text would be dropped silently, so it is refused.
    if (tail && QString::fromUtf8(tail).trimmed().remove(QLatin1Char(';')).trimmed().size() > 0) {
        sqlite3_finalize(prepared->statement);
        throw DatabaseError(
            QStringLiteral("Apenas um comando por vez: %1").arg(statement.simplified().left(200)));
    }
    // Names and declared kinds of the result columns are known once the statement is prepared.
    const int columnCount = sqlite3_column_count(prepared->statement);
    for (int c = 0; c < columnCount; ++c) {
        prepared->columnNames.push_back(QString::fromUtf8(sqlite3_column_name(prepared->statement, c)));
        prepared->declaredKinds.push_back(
            kindFromDeclaredType(sqlite3_column_decltype(prepared->statement, c)));
    }
    if (isDefinition) // not worth keeping: definitions run once
        return prepared.release();
    // Emptied before the insertion, so the statement just prepared is not among those finalized.
    if (m_cache.size() >= kStatementCacheLimit)
        finalizeAll();
    Prepared* raw = prepared.release();
    m_cache.insert(statement, raw);
    return raw;
}

ResultSet SqliteEngine::execute(const QString& statement, const std::vector<BoundParameter>& parameters) {
    Prepared* prepared = prepare(statement);
    // Decides who frees the object: a cached one is kept for the next call, any other is deleted
    // on the way out.
    const bool cached = m_cache.value(statement) == prepared;
    struct Release {
        Prepared* prepared;
        bool cached;
        ~Release() {
            if (cached) {
                // Runs on every exit, exceptions included. A statement left part-way would keep
                // its lock and refuse new bindings, and the bindings are cleared so that no value
                // carries over to the next call.
                sqlite3_reset(prepared->statement);
                sqlite3_clear_bindings(prepared->statement);
                return;
            }
            sqlite3_finalize(prepared->statement); // no-op for null
            delete prepared;
        }
    } release{prepared, cached};

    if (prepared->createsSequence) {
        const dialect::SequenceDefinition& sequence = prepared->sequenceDefinition;
        // Stores the start less one increment, because a draw adds before it returns: start 100
        // with increment 10 stores 90, and the first draw gives 100. A sequence that already
        // exists keeps its position.
        sqliteExecute(m_handle,
                      "INSERT INTO db_sequence (name, last_value, increment_by) VALUES (?1, ?2 - ?3, ?3) "
                      "ON CONFLICT (name) DO NOTHING",
                      {Value(sequence.name), Value(static_cast<std::int64_t>(sequence.start)),
                       Value(static_cast<std::int64_t>(sequence.increment))});
        return ResultSet();
    }

    // A statement that calls a routine which writes takes the write lock first, so that it waits
    // for another station's transaction instead of failing at once while it holds a read lock.
    const bool ownTransaction = prepared->callsWritingRoutine && sqlite3_get_autocommit(m_handle);
    // Autocommit is on only when no transaction is open. Inside the caller's transaction a second
    // BEGIN would fail, and the commit is the caller's to make.
    if (ownTransaction)
        begin();
    try {
        ResultSet result = run(*prepared, parameters);
        if (ownTransaction)
            commit();
        return result;
    } catch (...) {
        // A failed COMMIT comes here too and may leave the transaction open.
        if (ownTransaction)
            rollback();
        throw;
    }
}

ResultSet SqliteEngine::run(Prepared& prepared, const std::vector<BoundParameter>& parameters) {
    sqlite3_stmt* stmt = prepared.statement;

    // Sequences first: each one named by the statement is drawn once, like the server does for
    // every reference to NEXTVAL in one row (the rewrite allows NEXTVAL only in one-row statements).
    QHash<QString, std::int64_t> drawn;
    // All draws come before the loop below, so a CURRVAL in the same statement sees the new number
    // wherever it stands. With the last value at 41, two NEXTVALs and a CURRVAL of one sequence
    // all bind 42.
    for (const dialect::SequenceUse& use : prepared.rewritten.sequences)
        if (!use.current && !drawn.contains(use.sequence))
            drawn.insert(use.sequence, drawSequence(m_handle, m_state, use.sequence));
    for (const dialect::SequenceUse& use : prepared.rewritten.sequences) {
        std::int64_t value;
        if (drawn.contains(use.sequence)) {
            value = drawn.value(use.sequence);
        } else {
            // A CURRVAL without a draw in this statement needs an earlier one on the same
            // connection, as on the server.
            std::lock_guard lock(m_state->mutex);
            if (!m_state->currentValues.contains(use.sequence))
                throw DatabaseError(
                    QStringLiteral("ORA-08002: sequence %1.CURRVAL is not yet defined in this session")
                        .arg(use.sequence));
            value = m_state->currentValues.value(use.sequence);
        }
        bindValue(stmt, use.parameterIndex, Value(value));
    }

    const QStringList& names = prepared.rewritten.parameters;
    // The name at position i belongs to SQLite parameter i + 1. Empty names are passed over, as
    // they have no caller's value to look up.
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        const BoundParameter* found = nullptr;
        for (const BoundParameter& parameter : parameters)
            if (parameter.name.compare(names[i], Qt::CaseInsensitive) == 0) {
                found = &parameter;
                break;
            }
        // SQLite would read an unbound parameter as null, so a missing one is reported here.
        // Values the statement does not name are ignored.
        if (!found)
            throw DatabaseError(QStringLiteral("Parâmetro '%1' sem valor").arg(names[i]));
        if (bindValue(stmt, i + 1, found->value) != SQLITE_OK)
            fail();
    }

    ResultSet result;
    const int columnCount = static_cast<int>(prepared.columnNames.size());
    const std::vector<std::optional<FieldKind>>& declared = prepared.declaredKinds;
    result.columns.resize(columnCount);
    for (int c = 0; c < columnCount; ++c)
        result.columns[c].name = prepared.columnNames[c];
    // An expression has no declared type: its kind comes from what it holds over all rows (a
    // NUMERIC column gives whole values as integers, so one float makes the whole column float).
    std::vector<int> storage(columnCount, SQLITE_NULL);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<Value> row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            const int type = sqlite3_column_type(stmt, c);
            // The first value that is not null sets the column's storage, and afterwards only
            // integer to float may change it: null, 3, 2.5 goes from null to integer to float.
            if (storage[c] == SQLITE_NULL || (storage[c] == SQLITE_INTEGER && type == SQLITE_FLOAT))
                storage[c] = type == SQLITE_NULL ? storage[c] : type;
            row.push_back(columnValue(stmt, c, declared[c]));
        }
        result.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        fail(statement(prepared));
    // The kinds can be settled only now that all rows are read. In an expression column that ended
    // as float, an earlier 3 is turned into 3.0 so that the values agree with the column's kind.
    for (int c = 0; c < columnCount; ++c) {
        result.columns[c].kind = declared[c] ? *declared[c] : kindFromStorage(storage[c]);
        if (!declared[c] && storage[c] == SQLITE_FLOAT)
            for (auto& row : result.rows)
                if (row[c].kind() == ValueKind::Integer)
                    row[c] = Value(static_cast<double>(row[c].integer()));
    }
    if (prepared.changesRows)
        result.rowsAffected = sqlite3_changes64(m_handle);
    return result;
}

// Gives the text as SQLite received it, on one line and cut to 200 characters, for error messages.
QString SqliteEngine::statement(const Prepared& prepared) {
    return prepared.rewritten.text.simplified().left(200);
}

void SqliteEngine::begin() {
    // IMMEDIATE takes the write lock at the start, so the wait for another connection happens here
    // and not at the first write, where a transaction that has already read could fail at once.
    run("BEGIN IMMEDIATE");
}
void SqliteEngine::commit() {
    run("COMMIT");
}
void SqliteEngine::rollback() {
    // SQLite ends a transaction by itself after some errors, and ROLLBACK without one would be a
    // new error.
    if (!sqlite3_get_autocommit(m_handle))
        run("ROLLBACK");
}

void SqliteEngine::setUserName(const QString& userName) {
    // The state belongs to the connection, so the name changes for every engine on this handle,
    // and ora_user returns it from the next call on.
    std::lock_guard lock(m_state->mutex);
    m_state->userName = userName;
}

} // namespace db
