#pragma once
// The adapter every database engine implements. The rest of the layer (TDatabase, TQuery) speaks
// only to this interface; statements arrive in the plant dialect and each engine makes them run.

#include "db/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace db {

enum class FieldKind { Integer, Float, DateTime, Text, Blob };

struct Column {
    QString name;
    FieldKind kind = FieldKind::Text;
};

// A statement's whole result: a query's rows (fetched completely, so no cursor outlives the
// connection lock) and, for data statements, the number of rows changed.
struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    long long rowsAffected = 0;
};

// A named parameter with its value, as the query object hands it to the engine.
struct BoundParameter {
    QString name;
    Value value;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual QString name() const = 0;
    // Runs one statement of the plant dialect. Parameters are matched by name without regard to
    // case. Throws DatabaseError with the engine's message.
    virtual ResultSet execute(const QString& statement, const std::vector<BoundParameter>& parameters) = 0;
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Takes the exclusive lock named `key` for the rest of the current transaction: another session
    // asking for the same key waits until this transaction ends (within the engine's wait, past which
    // the database is unavailable). Values several stations decide at once are decided under it.
    virtual void lockUntilCommit(const QString& key) = 0;
    // The user the session runs as (the `user` pseudo-column).
    virtual void setUserName(const QString& userName) = 0;
    // Enables a database role for the session. The password never appears in a message.
    virtual void enableRole(const QString& role, const QString& password) = 0;

    // Told when the engine had to open its connection again (a new server session, whose session
    // state is gone): the owner sets the session up as on its first attach.
    void setReopenedHandler(std::function<void()> handler) { m_reopened = std::move(handler); }

protected:
    void reopened() {
        if (m_reopened)
            m_reopened();
    }

private:
    std::function<void()> m_reopened;
};

} // namespace db
