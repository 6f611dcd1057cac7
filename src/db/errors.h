#pragma once
// Failures of the database layer. Every one carries the engine's own message (or, for the
// built-in functions, a message worded the way the plant's users know from the server).

#include <QString>
#include <stdexcept>
#include <utility>

namespace db {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, QString sqlState = QString())
        : std::runtime_error(message.toStdString()), m_sqlState(std::move(sqlState)) {}
    QString message() const { return QString::fromStdString(what()); }
    // The server's condition code (SQLSTATE) of a failure the server raised; empty otherwise.
    const QString& sqlState() const { return m_sqlState; }

private:
    QString m_sqlState;
};

// The database could not be had for now: another connection held it locked past the busy timeout,
// the server is restarting or unreachable, or the server that answered takes no writes (a standby
// before its promotion). Nothing of the failed statement (or of the block it ran in, once rolled
// back) was kept, so the same work can be tried again later.
class DatabaseUnavailableError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The plant database on a server lacks an extension it needs, and the session's role may not create
// it: a superuser must, once.
class MissingServerExtensionError : public DatabaseError {
public:
    MissingServerExtensionError(const QString& extension, const QString& message)
        : DatabaseError(message), m_extension(extension) {}
    const QString& extension() const { return m_extension; }

private:
    QString m_extension;
};

} // namespace db
