#pragma once
// Failures of the database layer. Every one carries the engine's own message (or, for the
// built-in functions, a message worded the way the plant's users know from the server).

#include <QString>
#include <stdexcept>

namespace db {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The database could not be had for now: another connection held it locked past the busy timeout.
// Nothing of the failed statement (or of the block it ran in, once rolled back) was kept, so the
// same work can be tried again later.
class DatabaseUnavailableError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

} // namespace db
