/*
 * Converts text to and from single bytes, one UTF-16 unit per byte, through one table that
 * decoding indexes and encoding searches.
 */
#include "common/code_page.h"

#include <array>

namespace common {

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControlRange{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString fromCodePage1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative without this cast and miss
        // the range test.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = (byte >= 0x80 && byte <= 0x9F) ? QChar(kHighControlRange[byte - 0x80]) : QChar(byte);
    }
    return text;
}

QByteArray toCodePage1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // A character beyond U+FFFF is two surrogate units here, so it yields two "?".
    for (const QChar character : text) {
        const char16_t unicode = character.unicode();
        char byte = '?';
        // U+0080 to U+009F are left to the table search: U+0081 sits at index 1 and gives 0x81,
        // while U+0080 is absent and stays "?".
        if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF)) {
            byte = static_cast<char>(unicode);
        } else {
            for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
                if (kHighControlRange[i] == unicode) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        bytes.append(byte);
    }
    return bytes;
}

} // namespace common
