#pragma once
// Single-byte text in the Western code page 1252, the code page of the line equipment's sockets.

#include <QByteArray>
#include <QString>

namespace common {

// Every byte becomes one character; the five bytes the code page leaves undefined stand for the
// control characters of the same value, as the platform's conversion does.
QString fromCodePage1252(const QByteArray& bytes);
// Characters the code page cannot hold become "?".
QByteArray toCodePage1252(const QString& text);

} // namespace common
