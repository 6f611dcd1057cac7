#pragma once
// Package state of one SQLite connection, the embedded stand-in for the server's per-session
// package variables. It lives as long as the connection: every engine object that adopts the same
// handle finds the same state.

#include "db/oracle_functions.h"
#include "db/value.h"

#include <QHash>
#include <QString>
#include <mutex>

struct sqlite3;

namespace db {

struct SqliteConnectionState {
    std::mutex mutex;
    double clockOffsetDays = 0; // the server clock seam: sysdate = local clock + offset
    QString userName = QStringLiteral("ZOLTA");
    oracle::NumericCharacters numericCharacters;
    QHash<QString, Value> packageVariables;  // "package.variable" in lower case
    QHash<QString, long long> currentValues; // sequence -> last value drawn on this connection

    Value packageVariable(const QString& name) {
        std::lock_guard lock(mutex);
        return packageVariables.value(name.toLower());
    }
    void setPackageVariable(const QString& name, const Value& value) {
        std::lock_guard lock(mutex);
        packageVariables.insert(name.toLower(), value);
    }
};

// The state of a handle, created (with the connection's functions registered) on first use.
SqliteConnectionState* sqliteConnectionState(sqlite3* handle);

// Registers the host routines of the plant database on a connection.
void registerSqliteHostRoutines(sqlite3* handle, SqliteConnectionState* state);
// Whether a statement (as SQLite receives it) calls a host routine that writes to tables.
bool callsWritingHostRoutine(const QString& sqliteStatement);

// The next value of a sequence, recorded as the connection's current value. Throws DatabaseError
// for an unknown sequence.
std::int64_t drawSequence(sqlite3* handle, SqliteConnectionState* state, const QString& sequence);

} // namespace db

#include <functional>
#include <vector>

namespace db {

using SqlFunction = std::function<Value(const std::vector<Value>&)>;

// Registers a function on the connection; `argumentCount` -1 takes any number. An exception thrown
// by the function becomes the statement's error with the exception's message.
void registerSqliteFunction(sqlite3* handle, const char* name, int argumentCount, bool deterministic,
                            SqlFunction function);

// Runs one plain SQLite statement (physical names, ?1.. parameters) from inside a registered
// function; the first column of the first row, or null. Throws DatabaseError.
Value sqliteScalar(sqlite3* handle, const char* sql, const std::vector<Value>& arguments = {});
// Same, for a statement whose rows are not wanted; the number of rows it changed.
long long sqliteExecute(sqlite3* handle, const char* sql, const std::vector<Value>& arguments = {});

} // namespace db
