#pragma once
// The suppliers of line equipment a production line names (FORNECEDOR_ESTEIRA_AUTOMAT); any other
// value means a scale and a barcode reader.

#include <QString>

namespace station {

inline const QString kAsuan = QStringLiteral("Asuan");
inline const QString kAplipack = QStringLiteral("Aplipack");
inline const QString kTorfresma = QStringLiteral("Torfresma");

} // namespace station
