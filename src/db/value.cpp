/*
 * Converts a stored value from one kind to another. Each conversion switches on the kind held and
 * leans on a sibling for the rest: whole numbers and booleans fall back on the float conversion,
 * Qt date-times on the day-count one, and bytes on the text form. Null converts without an
 * exception, while a blob read as a number, or a text that matches no date form, ends in
 * common::ConversionError.
 */
#include "db/value.h"

#include "common/conventions.h"

#include <cmath>

namespace db {

Value Value::fromDateTime(const QDateTime& dateTime) {
    // An invalid QDateTime becomes null, and asQDateTime turns null back into an invalid one, so a
    // missing date survives the round trip.
    if (!dateTime.isValid())
        return Value();
    return Value(DateTime{common::toDayCount(dateTime)});
}

QString Value::asString() const {
    switch (kind()) {
    case ValueKind::Null:
        return QString();
    case ValueKind::Integer:
        return QString::number(integer());
    case ValueKind::Float:
        return common::numberToText(floating());
    case ValueKind::DateTime:
        return common::dateTimeText(dateTime().days);
    case ValueKind::Text:
        return text();
    case ValueKind::Blob:
        return QString::fromUtf8(blob());
    }
    return QString();
}

double Value::asFloat() const {
    switch (kind()) {
    case ValueKind::Null:
        return 0;
    case ValueKind::Integer:
        return static_cast<double>(integer());
    case ValueKind::Float:
        return floating();
    case ValueKind::DateTime:
        return dateTime().days;
    case ValueKind::Text:
        return common::textToNumber(text());
    case ValueKind::Blob:
        break;
    }
    throw common::ConversionError("Valor binário não pode ser convertido em número");
}

std::int64_t Value::asInteger() const {
    switch (kind()) {
    case ValueKind::Integer:
        return integer();
    case ValueKind::Text: {
        bool ok = false;
        // Whole text is parsed as 64 bits first because a double holds 53: "9007199254740993" read
        // through asFloat would lose its last unit. Text that is not a plain whole number goes on
        // to asFloat and is rounded.
        const qlonglong whole = text().trimmed().toLongLong(&ok);
        if (ok)
            return whole;
        break;
    }
    default:
        break;
    }
    const double number = asFloat();
    // The limit lies just under 2^63 (about 9.223e18), so llround cannot overflow. NaN needs the
    // isfinite test, since it compares false with any limit.
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18)
        throw common::ConversionError(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(asString()).toStdString());
    return static_cast<std::int64_t>(std::llround(number));
}

DateTime Value::asDateTime() const {
    switch (kind()) {
    case ValueKind::Null:
        return DateTime{0};
    case ValueKind::DateTime:
        return dateTime();
    case ValueKind::Integer:
    case ValueKind::Float:
        return DateTime{asFloat()};
    case ValueKind::Text: {
        const QString trimmed = text().trimmed();
        // A pattern must match the whole text: "05/03/2024 14:30" fails the first, which wants
        // seconds, and matches the second.
        for (const char* pattern : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
            const QDateTime parsed = QDateTime::fromString(trimmed, QString::fromLatin1(pattern));
            if (parsed.isValid())
                return DateTime{common::toDayCount(parsed)};
        }
        const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
        if (iso.isValid())
            return DateTime{common::toDayCount(iso)};
        break;
    }
    case ValueKind::Blob:
        break;
    }
    throw common::ConversionError(QStringLiteral("'%1' não é uma data válida").arg(asString()).toStdString());
}

QDateTime Value::asQDateTime() const {
    // Tested first because asDateTime would read null as day 0, a real date.
    if (isNull())
        return QDateTime();
    return common::fromDayCount(asDateTime().days);
}

QByteArray Value::asBlob() const {
    switch (kind()) {
    case ValueKind::Null:
        return QByteArray();
    case ValueKind::Blob:
        return blob();
    default:
        return asString().toUtf8();
    }
}

bool Value::asBoolean() const {
    switch (kind()) {
    case ValueKind::Null:
        return false;
    case ValueKind::Text: {
        const QString t = text().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        // The words and blank text are settled before asFloat, which reads the text as a number.
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
        return asFloat() != 0;
    }
    default:
        return asFloat() != 0;
    }
}

QString Value::debugText() const {
    switch (kind()) {
    case ValueKind::Null:
        return QStringLiteral("NULL");
    case ValueKind::Integer:
        return QString::number(integer());
    case ValueKind::Float:
        // Seventeen significant digits identify a double exactly, so 0.1 prints as
        // 0.10000000000000001.
        return QString::number(floating(), 'g', 17);
    case ValueKind::DateTime:
        return QStringLiteral("D") + QString::number(dateTime().days, 'g', 17);
    case ValueKind::Text:
        return QLatin1Char('\'') + text() + QLatin1Char('\'');
    case ValueKind::Blob:
        return QStringLiteral("X'") + QString::fromLatin1(blob().toHex()) + QLatin1Char('\'');
    }
    return QString();
}

} // namespace db
