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

} // namespace db
