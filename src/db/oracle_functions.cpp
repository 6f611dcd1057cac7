#include "db/oracle_functions.h"

#include "common/conventions.h"
#include "common/decimal.h"
#include "db/errors.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace db::oracle {

namespace {

// ---------------------------------------------------------------------------------------------------
// Errors, worded as the server words them so that operators recognise them.

[[noreturn]] void invalidNumber() {
    // Being [[noreturn]], these helpers let functions such as numericValue and dateUnit end in an
    // error without a return value after it.
    throw DatabaseError(QStringLiteral("ORA-01722: invalid number"));
}
[[noreturn]] void invalidNumberModel() {
    throw DatabaseError(QStringLiteral("ORA-01481: invalid number format model"));
}
[[noreturn]] void invalidDateModel() {
    throw DatabaseError(QStringLiteral("ORA-01821: date format not recognized"));
}
[[noreturn]] void nonNumericInDate() {
    throw DatabaseError(
        QStringLiteral("ORA-01858: a non-numeric character was found where a numeric was expected"));
}
[[noreturn]] void invalidMonth() {
    throw DatabaseError(QStringLiteral("ORA-01843: not a valid month"));
}

// ---------------------------------------------------------------------------------------------------
// Nulls and argument conversions

// The server keeps no empty texts: '' is null, on the way in as on the way out.
bool isNull(const Value& value) {
    // An empty blob counts as null too. Most functions below ask this first, because conversions
    // such as numericValue treat a null as an error and not as a null result.
    switch (value.kind()) {
    case ValueKind::Null:
        return true;
    case ValueKind::Text:
        return value.text().isEmpty();
    case ValueKind::Blob:
        return value.blob().isEmpty();
    default:
        return false;
    }
}

// Results built as text leave through here, which keeps the rule that an empty text is null:
// trimming a text down to nothing gives null.
Value textResult(const QString& text) {
    return text.isEmpty() ? Value() : Value(text);
}

// For arguments handed back as results: an empty text or blob becomes a plain null, anything else
// keeps its kind and value.
Value nullAsNull(const Value& value) {
    return isNull(value) ? Value() : value;
}

// ASCII digits only. QChar::isDigit() would also accept the digits of other scripts, which the
// number conversions further down do not expect.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The pieces of a number text, so that TO_NUMBER can check them against a format model.
struct ParsedNumber {
    // Integer when the text has no point and no exponent and fits 64 bits, otherwise Float: '12'
    // is an Integer, '12.0' a Float.
    Value value;
    // Digits as written, leading zeros included and group characters left out: '0012' counts 4.
    int integerDigits = 0;
    int fractionDigits = 0;
};

// Reads "[+-]digits[<decimal>digits][e[+-]digits]"; `group` (when not null) may follow any integer digit.
// Blanks around the number are allowed, as the server allows them.
std::optional<ParsedNumber> parseNumberText(const QString& text, QChar decimal, QChar group = QChar()) {
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    // Digits are collected apart from their punctuation, so that the number can be rebuilt with
    // '.' whatever decimal character the text used.
    QString integerPart;
    QString fractionPart;
    bool sawPoint = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (isDigit(c)) {
            (sawPoint ? fractionPart : integerPart) += c;
        } else if (c == decimal && !sawPoint) {
            sawPoint = true;
        } else if (!group.isNull() && c == group && !sawPoint && i > 0 && isDigit(s[i - 1])) {
            // The group character is dropped. It has to follow a digit directly: in '1,,000' the
            // second ',' ends the loop and the text then fails the check that everything was read.
            continue;
        } else {
            break;
        }
    }
    // One digit on either side of the point is enough: '.5' and '5.' pass, while a lone sign or
    // point is no number.
    if (integerPart.isEmpty() && fractionPart.isEmpty())
        return std::nullopt;
    QString exponent;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            exponent += s[i++];
        // An 'e' must be followed by at least one digit, so '1e' and '1e+' are refused as a whole
        // instead of being read as 1.
        const qsizetype firstDigit = i;
        while (i < s.size() && isDigit(s[i]))
            exponent += s[i++];
        if (i == firstDigit)
            return std::nullopt;
    }
    // Leftover characters make the whole text invalid; a leading number such as the 12 of '12abc'
    // is not taken on its own.
    if (i != s.size())
        return std::nullopt;

    ParsedNumber parsed;
    parsed.integerDigits = static_cast<int>(integerPart.size());
    parsed.fractionDigits = static_cast<int>(fractionPart.size());
    const QString sign = negative ? QStringLiteral("-") : QString();
    bool ok = false;
    // Whole numbers take this path to keep all their digits, which a double could not hold above
    // 2^53. The sign is attached before converting so that the lowest 64-bit value still fits. A
    // number too large for 64 bits falls through to the double below.
    if (!sawPoint && exponent.isEmpty()) {
        const qlonglong whole = (sign + integerPart).toLongLong(&ok);
        if (ok) {
            parsed.value = Value(std::int64_t{whole});
            return parsed;
        }
    }
    QString canonical = sign + (integerPart.isEmpty() ? QStringLiteral("0") : integerPart);
    if (!fractionPart.isEmpty())
        canonical += QLatin1Char('.') + fractionPart;
    if (!exponent.isEmpty())
        canonical += QLatin1Char('e') + exponent;
    // The conversion reports failure when the number is beyond a double's range, so '1e999' ends
    // as no number and not as infinity.
    const double number = canonical.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    parsed.value = Value(number);
    return parsed;
}

// A number argument: numbers as they are, date-times as their day count, numeric texts with '.'.
Value numericValue(const Value& value) {
    // Nulls and blobs end in the invalid number error, so callers that owe a null result for a
    // null argument must test for it beforehand.
    switch (value.kind()) {
    case ValueKind::Integer:
    case ValueKind::Float:
        return value;
    case ValueKind::DateTime:
        return Value(value.dateTime().days);
    case ValueKind::Text:
        if (auto parsed = parseNumberText(value.text(), QLatin1Char('.')))
            return parsed->value;
        break;
    default:
        break;
    }
    invalidNumber();
}

// Integers beyond 2^53 may lose their last digits here; where these matter, compareNumbers and
// decimalOf work on the integer itself.
double numberArgument(const Value& value) {
    const Value number = numericValue(value);
    return number.kind() == ValueKind::Integer ? static_cast<double>(number.integer()) : number.floating();
}

// Positions, lengths and digit counts: the server drops the fraction. Clamped so that absurd values
// cannot overflow the arithmetic that follows.
std::int64_t wholeArgument(const Value& value) {
    // The NaN test has to come before the cast: std::clamp hands a NaN back, and converting that
    // to an integer is undefined. Infinities are clamped to 1e15 or -1e15, which leaves ample room
    // in 64 bits for adding text sizes. -2.7 becomes -2.
    const double number = std::trunc(numberArgument(value));
    if (std::isnan(number))
        invalidNumber();
    return static_cast<std::int64_t>(std::clamp(number, -1e15, 1e15));
}

// ---------------------------------------------------------------------------------------------------
// Decimal digits of a number

using common::Decimal;

// Integers exactly, all their digits; doubles at the working precision, so that 2.675 rounds to 2.68.
Decimal decimalOf(const Value& number) {
    return number.kind() == ValueKind::Integer ? Decimal::fromInteger(number.integer())
                                               : Decimal::fromDouble(number.floating());
}

// Text of a number with no format model: plain, with a leading zero below one, unless that would be
// absurdly long (over 40 digits before the point or 40 zeros after it); then with an exponent of at
// least two digits, as the server writes it.
QString numberText(const Value& number, QChar decimal) {
    if (number.kind() == ValueKind::Integer)
        return QString::number(number.integer());
    // Takes the power of ten of the first digit to choose the form: 12.5 has exponent 1 and so two
    // digits before the point, 0.05 has exponent -2 and one zero after it. 1.5e-45 has 44 zeros
    // after the point and is written with E-45.
    const Decimal digits = Decimal::fromDouble(number.floating());
    const int exponent = digits.exponent();
    const int point = exponent + 1; // digits before the point; negative: zeros after it
    if (point <= 40 && point >= -40)
        return digits.plainText(decimal);
    return (digits.isNegative() ? QStringLiteral("-") : QString()) + digits.mantissa(decimal) +
           (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) +
           QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------------
// Calendar
//
// Date-times are day counts since 1899-12-30 with the time of day as the fraction; the date of a whole
// day count is the workstation's (common::dateOfDayCount / toDayCount). The rest is this layer's own:
// times are whole seconds, the precision of the server's dates, so a value a hair below midnight is that
// midnight; no zone is involved, the calendar work being plain QDate arithmetic; and the count is linear
// before 1899-12-30 too (-1.25 is 1899-12-28 18:00), as the engine's date arithmetic and julianday()
// take it, where common::fromDayCount counts the whole days backwards and the time forwards.

constexpr int kSecondsPerDay = 86400;

// A calendar date with its time of day. splitDays keeps seconds within 0 to 86399, which the hour,
// minute and second methods rely on.
struct Moment {
    QDate date;
    int seconds = 0; // of the day

    int hour() const { return seconds / 3600; }
    int minute() const { return seconds / 60 % 60; }
    int second() const { return seconds % 60; }
};

Moment splitDays(double days) {
    // Rounding is done on the total number of seconds, before day and time are parted, so that it
    // can carry into the next day: 0.999999 days is 86399.9 seconds, becomes 86400 and gives day 1
    // at 00:00:00.
    const auto total = static_cast<qint64>(std::llround(days * kSecondsPerDay));
    qint64 day = total / kSecondsPerDay;
    qint64 seconds = total % kSecondsPerDay;
    // Division in C++ rounds toward zero, so days before the epoch need a step back: -1.25 is
    // -108000 seconds, which splits into day -1 and -21600 seconds, and is corrected to day -2 and
    // 64800 seconds, 18:00.
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --day;
    }
    return {common::dateOfDayCount(day), static_cast<int>(seconds)};
}

// Inverse of splitDays. `seconds` may be a full 86400, as truncateDate passes when 23:30 is
// rounded up to the hour; the fraction is then 1 and the result is the next midnight.
double joinDays(QDate date, int seconds = 0) {
    return common::toDayCount(date) + static_cast<double>(seconds) / kSecondsPerDay;
}

// Day and month names in the session's date language. The server's (PostgreSQL's to_char, which
// the compatibility extension leaves as it is) writes them in English whatever its locale, as the
// plant's original database does under NLS_DATE_LANGUAGE AMERICAN; names are padded with blanks to
// the longest of their kind (9 characters) unless FM is on.
const std::array<QString, 12> kMonthNames = {
    QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
    QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
    QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
    QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

// Sunday first, as the server's D element counts.
const std::array<QString, 7> kDayNames = {QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                                          QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
                                          QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                          QStringLiteral("Saturday")};

constexpr int kNameWidth = 9; // "September", "Wednesday"

// A name's abbreviation: its first three letters.
QString abbreviation(const QString& name) {
    return name.left(3);
}

// Sunday is 7 % 7 + 1 = 1, Monday 2 and Saturday 7. Taking one off gives the index into
// kDayAbbreviations.
int dayOfWeekFromSunday(QDate date) {
    return date.dayOfWeek() % 7 + 1; // QDate: Monday = 1 ... Sunday = 7
}

// ---------------------------------------------------------------------------------------------------
// Date format models

enum class DateElement {
    Literal, // separators and quoted texts, copied
    Year4,
    Year2,
    Month,
    MonthName,
    MonthAbbreviation,
    Day,
    DayOfYear,
    DayOfWeek,
    DayName,
    DayAbbreviation,
    Hour24,
    // Written as 1 to 12, with 12 for midnight and noon. When read, it needs a Meridian beside it
    // to tell the halves of the day apart.
    Hour12,
    Minute,
    Second,
    // AM and PM in a model mean the same: the text written depends on the hour, and either word is
    // accepted when reading.
    Meridian,
    // Switches zero padding off and on again in formatDate; parseDate skips it, since it accepts
    // short numbers anyway.
    FillMode,
    // Accepted in a model but without effect, both in writing and in reading.
    Exact,
};

struct DateToken {
    DateElement element;
    QString text; // the literal text of a Literal; the element as written, for names
};

// One row of the keyword table, which parseDateModel searches from top to bottom.
struct DateKeyword {
    const char* name;
    DateElement element;
};

// Longer names first where one is the start of another.
constexpr DateKeyword kDateKeywords[] = {
    {"YYYY", DateElement::Year4},
    {"YY", DateElement::Year2},
    {"HH24", DateElement::Hour24},
    {"HH12", DateElement::Hour12},
    {"HH", DateElement::Hour12},
    {"MONTH", DateElement::MonthName},
    {"MON", DateElement::MonthAbbreviation},
    {"MM", DateElement::Month},
    {"MI", DateElement::Minute},
    {"DAY", DateElement::DayName},
    {"DDD", DateElement::DayOfYear},
    {"DD", DateElement::Day},
    {"DY", DateElement::DayAbbreviation},
    {"D", DateElement::DayOfWeek},
    {"SS", DateElement::Second},
    {"AM", DateElement::Meridian},
    {"PM", DateElement::Meridian},
    {"FM", DateElement::FillMode},
    {"FX", DateElement::Exact},
};

// A name written as its element is spelled, as the server does: "Month" gives "December", "MONTH"
// "DECEMBER", "month" "december". Past the first letter only the second counts ("MOnth" is upper
// case, "mONTH" lower case), as in the plant's original database.
QString nameAsWritten(const QString& name, const QString& written) {
    if (!written.isEmpty() && written[0].isLower())
        return name.toLower();
    if (written.size() >= 2 && written[1].isUpper())
        return name.toUpper();
    return name;
}

bool isDateSeparator(QChar c) {
    return QStringLiteral(" /-,.:;").contains(c);
}

std::optional<std::vector<DateToken>> parseDateModel(const QString& model) {
    const QString upper = model.toUpper();
    std::vector<DateToken> tokens;
    qsizetype i = 0;
    while (i < model.size()) {
        const QChar c = model[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = model.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return std::nullopt;
            tokens.push_back({DateElement::Literal, model.mid(i + 1, close - i - 1)});
            i = close + 1;
            continue;
        }
        if (isDateSeparator(c)) {
            tokens.push_back({DateElement::Literal, QString(c)});
            ++i;
            continue;
        }
        bool matched = false;
        for (const DateKeyword& keyword : kDateKeywords) {
            const QLatin1String name(keyword.name);
            if (QStringView(upper).mid(i).startsWith(name)) {
                tokens.push_back({keyword.element, model.mid(i, name.size())});
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            return std::nullopt;
    }
    return tokens;
}

// A model of separators, quoted texts or FM and FX alone parses without complaint but says nothing
// about a date. toChar and toDate use this test to refuse it.
bool hasDateElement(const std::vector<DateToken>& tokens) {
    return std::any_of(tokens.begin(), tokens.end(), [](const DateToken& token) {
        return token.element != DateElement::Literal && token.element != DateElement::FillMode &&
               token.element != DateElement::Exact;
    });
}

QString formatDate(double days, const std::vector<DateToken>& tokens) {
    const Moment moment = splitDays(days);
    const QDate date = moment.date;
    bool fill = false; // FM toggles: numbers lose their leading zeros while it is on
    const auto number = [&fill](int value, int width) {
        return fill ? QString::number(value) : QString::number(value).rightJustified(width, QLatin1Char('0'));
    };
    // FM also drops the blanks that pad a full name.
    const auto name = [&fill](const QString& text, const QString& written) {
        const QString named = nameAsWritten(text, written);
        return fill ? named : named.leftJustified(kNameWidth, QLatin1Char(' '));
    };
    QString out;
    for (const DateToken& token : tokens) {
        switch (token.element) {
        case DateElement::Literal:
            out += token.text;
            break;
        case DateElement::Year4:
            out += number(date.year(), 4);
            break;
        case DateElement::Year2:
            out += number(date.year() % 100, 2);
            break;
        case DateElement::Month:
            out += number(date.month(), 2);
            break;
        case DateElement::MonthName:
            out += name(kMonthNames[date.month() - 1], token.text);
            break;
        case DateElement::MonthAbbreviation:
            out += nameAsWritten(abbreviation(kMonthNames[date.month() - 1]), token.text);
            break;
        case DateElement::Day:
            out += number(date.day(), 2);
            break;
        case DateElement::DayOfYear:
            out += number(date.dayOfYear(), 3);
            break;
        case DateElement::DayOfWeek:
            out += QString::number(dayOfWeekFromSunday(date));
            break;
        case DateElement::DayName:
            out += name(kDayNames[dayOfWeekFromSunday(date) - 1], token.text);
            break;
        case DateElement::DayAbbreviation:
            out += nameAsWritten(abbreviation(kDayNames[dayOfWeekFromSunday(date) - 1]), token.text);
            break;
        case DateElement::Hour24:
            out += number(moment.hour(), 2);
            break;
        case DateElement::Hour12:
            out += number(moment.hour() % 12 == 0 ? 12 : moment.hour() % 12, 2);
            break;
        case DateElement::Minute:
            out += number(moment.minute(), 2);
            break;
        case DateElement::Second:
            out += number(moment.second(), 2);
            break;
        case DateElement::Meridian:
            out += moment.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case DateElement::FillMode:
            fill = !fill;
            break;
        case DateElement::Exact:
            break;
        }
    }
    return out;
}

// The time is added when it is not midnight: 45000 gives '15/03/2023' and 45000.5 gives
// '15/03/2023 12:00:00'. Both forms can be read back with defaultDateModel.
QString defaultDateText(double days) {
    const Moment moment = splitDays(days);
    QString text = QStringLiteral("%1/%2/%3")
                       .arg(moment.date.day(), 2, 10, QLatin1Char('0'))
                       .arg(moment.date.month(), 2, 10, QLatin1Char('0'))
                       .arg(moment.date.year(), 4, 10, QLatin1Char('0'));
    if (moment.seconds != 0) {
        text += QStringLiteral(" %1:%2:%3")
                    .arg(moment.hour(), 2, 10, QLatin1Char('0'))
                    .arg(moment.minute(), 2, 10, QLatin1Char('0'))
                    .arg(moment.second(), 2, 10, QLatin1Char('0'));
    }
    return text;
}

// Reads a text by a date model. The server is lenient and so is this: any separator in the model
// matches any run of separators in the text, numbers may have fewer digits than their element, and a
// text that ends early leaves the remaining elements at their defaults (first day of the current month
// of the current year, midnight).
double parseDate(const QString& input, const std::vector<DateToken>& tokens) {
    const QString text = input.trimmed();
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool twelveHour = false;
    std::optional<bool> afternoon;
    qsizetype pos = 0;

    const auto readNumber = [&](int maxDigits) {
        const qsizetype start = pos;
        while (pos < text.size() && pos - start < maxDigits && isDigit(text[pos]))
            ++pos;
        if (pos == start)
            nonNumericInDate();
        return text.mid(start, pos - start).toInt();
    };
    const auto readLetters = [&](int count) {
        const qsizetype start = pos;
        while (pos < text.size() && pos - start < count && text[pos].isLetter())
            ++pos;
        return text.mid(start, pos - start).toUpper();
    };

    for (const DateToken& token : tokens) {
        if (token.element == DateElement::Literal) {
            const QString literal = token.text.trimmed();
            if (!literal.isEmpty() && !std::all_of(literal.begin(), literal.end(), isDateSeparator)) {
                while (pos < text.size() && text[pos].isSpace())
                    ++pos;
                if (QStringView(text).mid(pos).startsWith(literal, Qt::CaseInsensitive))
                    pos += literal.size();
                else if (pos < text.size())
                    throw DatabaseError(QStringLiteral("ORA-01861: literal does not match format string"));
                continue;
            }
            while (pos < text.size() && (isDateSeparator(text[pos]) || text[pos].isSpace()))
                ++pos;
            continue;
        }
        if (token.element == DateElement::FillMode || token.element == DateElement::Exact)
            continue;
        if (pos >= text.size())
            break;
        switch (token.element) {
        case DateElement::Year4:
            year = readNumber(4);
            break;
        case DateElement::Year2:
            year = 2000 + readNumber(2);
            break;
        case DateElement::Month:
            month = readNumber(2);
            if (month < 1 || month > 12)
                invalidMonth();
            break;
        case DateElement::MonthName:
        case DateElement::MonthAbbreviation: {
            // Either element reads a month's name or its abbreviation, as the plant's original
            // database reads them (the server takes only the one its element names).
            const QString name = readLetters(kNameWidth);
            month = 0;
            for (int m = 0; m < 12 && month == 0; ++m)
                if (name.compare(kMonthNames[m], Qt::CaseInsensitive) == 0 ||
                    name.compare(abbreviation(kMonthNames[m]), Qt::CaseInsensitive) == 0)
                    month = m + 1;
            if (month == 0)
                invalidMonth();
            break;
        }
        case DateElement::Day:
            day = readNumber(2);
            break;
        case DateElement::DayName:
        case DateElement::DayAbbreviation: {
            // A weekday's name is read and checked, and says nothing the date does not say.
            const QString name = readLetters(kNameWidth);
            if (std::none_of(kDayNames.begin(), kDayNames.end(), [&name](const QString& day) {
                    return name.compare(day, Qt::CaseInsensitive) == 0 ||
                           name.compare(abbreviation(day), Qt::CaseInsensitive) == 0;
                }))
                throw DatabaseError(QStringLiteral("ORA-01846: not a valid day of the week"));
            break;
        }
        case DateElement::Hour24:
            hour = readNumber(2);
            if (hour > 23)
                throw DatabaseError(QStringLiteral("ORA-01850: hour must be between 0 and 23"));
            break;
        case DateElement::Hour12:
            hour = readNumber(2);
            twelveHour = true;
            if (hour < 1 || hour > 12)
                throw DatabaseError(QStringLiteral("ORA-01849: hour must be between 1 and 12"));
            break;
        case DateElement::Minute:
            minute = readNumber(2);
            if (minute > 59)
                throw DatabaseError(QStringLiteral("ORA-01851: minutes must be between 0 and 59"));
            break;
        case DateElement::Second:
            second = readNumber(2);
            if (second > 59)
                throw DatabaseError(QStringLiteral("ORA-01852: seconds must be between 0 and 59"));
            break;
        case DateElement::Meridian: {
            const QString meridian = readLetters(2);
            if (meridian != QLatin1String("AM") && meridian != QLatin1String("PM"))
                throw DatabaseError(QStringLiteral("ORA-01855: AM/A.M. or PM/P.M. required"));
            afternoon = meridian == QLatin1String("PM");
            break;
        }
        default:
            // Day of year and weekday number are for writing dates only.
            invalidDateModel();
        }
    }
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    if (pos < text.size()) {
        throw DatabaseError(
            QStringLiteral("ORA-01830: date format picture ends before converting entire input string"));
    }
    if (twelveHour && afternoon.has_value())
        hour = hour % 12 + (*afternoon ? 12 : 0);
    if (year == 0) {
        throw DatabaseError(
            QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
    }
    const QDate date(year, month, 1);
    if (day < 1 || day > date.daysInMonth()) {
        throw DatabaseError(
            QStringLiteral("ORA-01847: day of month must be between 1 and last day of month"));
    }
    return joinDays(QDate(year, month, day), hour * 3600 + minute * 60 + second);
}

// Parsed on the first call and shared afterwards. Dereferencing the optional needs no test because
// this fixed model consists of known elements and separators.
const std::vector<DateToken>& defaultDateModel() {
    static const std::vector<DateToken> model = *parseDateModel(QStringLiteral("DD/MM/YYYY HH24:MI:SS"));
    return model;
}

// A value where a date is expected: date-times and day counts as they are (SQLite hands dates over as
// REAL day counts), texts read as "dd/mm/yyyy[ hh24:mi:ss]".
double dateArgument(const Value& value) {
    // A text that reads as a number is tried first and taken as a day count, so '45000' is 15
    // March 2023; other texts go through the default date model. Nulls and blobs raise an error,
    // so nulls have to be handled before calling.
    switch (value.kind()) {
    case ValueKind::DateTime:
        return value.dateTime().days;
    case ValueKind::Integer:
        return static_cast<double>(value.integer());
    case ValueKind::Float:
        return value.floating();
    case ValueKind::Text:
        if (auto parsed = parseNumberText(value.text(), QLatin1Char('.')))
            return numberArgument(parsed->value);
        return parseDate(value.text(), defaultDateModel());
    default:
        nonNumericInDate();
    }
}

// ---------------------------------------------------------------------------------------------------
// trunc/round of a date-time

enum class DateUnit { Day, Month, Year, Hour, Minute };

// The format must be one of these names as a whole, apart from blanks and case. It is not a model
// for parseDateModel, so 'DD/MM' is refused here although it is a valid model there.
DateUnit dateUnit(const QString& format) {
    const QString f = format.trimmed().toUpper();
    for (const char* name : {"DD", "DDD", "J"}) {
        if (f == QLatin1String(name))
            return DateUnit::Day;
    }
    for (const char* name : {"MM", "MON", "MONTH"}) {
        if (f == QLatin1String(name))
            return DateUnit::Month;
    }
    for (const char* name : {"YYYY", "YEAR", "YY", "SYYYY", "YYY", "Y"}) {
        if (f == QLatin1String(name))
            return DateUnit::Year;
    }
    for (const char* name : {"HH", "HH24", "HH12"}) {
        if (f == QLatin1String(name))
            return DateUnit::Hour;
    }
    if (f == QLatin1String("MI"))
        return DateUnit::Minute;
    invalidDateModel();
}

// The start of the unit holding `days`, or (roundUp) the nearest start, halves going up. Months and
// years follow the server's day-level rule: from the 16th a month rounds up, from July 1st a year does.
double truncateDate(double days, DateUnit unit, bool roundUp) {
    const Moment m = splitDays(days);
    switch (unit) {
    case DateUnit::Day:
        // Noon is the half: 12:00:00 rounds to the next day, 11:59:59 to the same day.
        return joinDays(roundUp && m.seconds >= kSecondsPerDay / 2 ? m.date.addDays(1) : m.date);
    case DateUnit::Month: {
        const QDate first(m.date.year(), m.date.month(), 1);
        // Adding the month to the first day, not to the date itself, avoids month ends of
        // different lengths and carries over the year: 16/12/2024 rounds to 01/01/2025, 15/12/2024
        // to 01/12/2024.
        return joinDays(roundUp && m.date.day() >= 16 ? first.addMonths(1) : first);
    }
    case DateUnit::Year: {
        const QDate first(m.date.year(), 1, 1);
        // 30/06/2024 rounds to 01/01/2024 and 01/07/2024 to 01/01/2025; the time of day plays no
        // part.
        return joinDays(roundUp && m.date.month() >= 7 ? first.addYears(1) : first);
    }
    case DateUnit::Hour:
        // Removes the seconds past the full hour and adds an hour from 30 minutes on: 10:29:59
        // gives 10:00, 10:30:00 gives 11:00. From 23:30 the sum is 86400 seconds, which joinDays
        // turns into the next midnight.
        return joinDays(m.date,
                        m.seconds - m.seconds % 3600 + (roundUp && m.seconds % 3600 >= 1800 ? 3600 : 0));
    case DateUnit::Minute:
        return joinDays(m.date, m.seconds - m.seconds % 60 + (roundUp && m.seconds % 60 >= 30 ? 60 : 0));
    }
    return days;
}

// Shared by trunc and round, for dates as well as numbers. The optional `format` decides between
// the two: once it is set the value is treated as a date, otherwise as a number with a count of
// decimal places.
Value truncOrRound(const Value& value, const Value& formatOrDigits, bool truncate) {
    if (isNull(value))
        return Value();
    // A text second argument is a date format unless it reads as a number; a date-time value always
    // takes a format ('DD' when none is given).
    std::optional<QString> format;
    if (value.kind() == ValueKind::DateTime) {
        // A date cannot be cut to a number of decimals, so a numeric second argument is an error
        // here.
        if (!formatOrDigits.isNull() && formatOrDigits.kind() != ValueKind::Text)
            invalidDateModel();
        format = isNull(formatOrDigits) ? QStringLiteral("DD") : formatOrDigits.text();
    } else if (formatOrDigits.kind() == ValueKind::Text && !formatOrDigits.text().isEmpty() &&
               !parseNumberText(formatOrDigits.text(), QLatin1Char('.'))) {
        format = formatOrDigits.text();
    }
    if (format) {
        // The value need not be a DateTime to get here: a day count or a date text with a format
        // such as 'MM' is converted, and the result is a DateTime in either case.
        const DateUnit unit = dateUnit(*format);
        return Value(DateTime{truncateDate(dateArgument(value), unit, !truncate)});
    }
    if (formatOrDigits.kind() == ValueKind::Text && formatOrDigits.text().isEmpty())
        return Value(); // a null digits argument makes the result null

    const Value number = numericValue(value);
    // An omitted count means no decimals. The limit of 400 lies beyond the decimal range of a
    // double, whose exponents run from about -324 to 308, and lets the cast to int be made without
    // overflow.
    const int digits = static_cast<int>(
        std::clamp<std::int64_t>(formatOrDigits.isNull() ? 0 : wholeArgument(formatOrDigits), -400, 400));
    // Infinities and NaN have no decimal digits to round and are returned as they came.
    if (number.kind() == ValueKind::Float && !std::isfinite(number.floating()))
        return number;
    const Decimal decimal = decimalOf(number).rounded(digits, truncate ? Decimal::Rounding::Truncate
                                                                       : Decimal::Rounding::HalfAwayFromZero);
    // An Integer argument gives an Integer back as long as the result fits 64 bits; otherwise it
    // leaves as a double. A Float stays a Float even when the result is whole.
    if (number.kind() == ValueKind::Integer) {
        if (const auto whole = decimal.toInteger())
            return Value(*whole);
    }
    return Value(decimal.toDouble());
}

// ---------------------------------------------------------------------------------------------------
// Number format models

enum class SignPlace { Default, LeadingS, TrailingS, TrailingMI };

// A parsed number model. 'FM9G990D00' becomes fill, integer positions '9G990', fraction positions
// '00' and a decimal character, with the sign left at Default.
struct NumberModel {
    bool fill = false; // FM: no padding blanks, no trailing zeros from 9s
    SignPlace sign = SignPlace::Default;
    QString integerPositions;  // '0', '9' and 'G' (group), left to right
    QString fractionPositions; // '0' and '9'
    bool hasDecimal = false;

    // Group marks hold no digit and are not counted: '9G990' has room for 4 digits.
    int integerDigitCount() const {
        return static_cast<int>(integerPositions.size() - integerPositions.count(QLatin1Char('G')));
    }
    // Characters the model writes, not counting the default sign position.
    int width() const {
        // '9G990D00' gives 5 + 2 + 1 = 8. formatNumber adds the ninth column, which holds a minus
        // or a blank when the model names no sign.
        return static_cast<int>(integerPositions.size() + fractionPositions.size()) + (hasDecimal ? 1 : 0) +
               (sign == SignPlace::Default ? 0 : 1);
    }
};

// Returns nothing for a text that is not a number model, which toChar takes as the cue to try it
// as a date model. ',' and 'G' mean the same here, and so do '.' and 'D'; the characters actually
// written come from NumericCharacters.
std::optional<NumberModel> parseNumberModel(const QString& model) {
    const QString m = model.toUpper();
    NumberModel parsed;
    qsizetype i = 0;
    if (m.startsWith(QLatin1String("FM"))) {
        parsed.fill = true;
        i = 2;
    }
    if (i < m.size() && m[i] == QLatin1Char('S')) {
        parsed.sign = SignPlace::LeadingS;
        ++i;
    }
    bool sawDigit = false;
    for (; i < m.size(); ++i) {
        const QChar c = m[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('9')) {
            (parsed.hasDecimal ? parsed.fractionPositions : parsed.integerPositions) += c;
            sawDigit = true;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A group mark needs a digit position before it and cannot stand in the fraction.
            if (parsed.hasDecimal || !sawDigit)
                return std::nullopt;
            parsed.integerPositions += QLatin1Char('G');
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (parsed.hasDecimal)
                return std::nullopt;
            parsed.hasDecimal = true;
        } else if (parsed.sign == SignPlace::Default && i == m.size() - 1 && c == QLatin1Char('S')) {
            // An S at the end counts only when none stood in front, so a model cannot ask for two
            // signs.
            parsed.sign = SignPlace::TrailingS;
        } else if (parsed.sign == SignPlace::Default && i == m.size() - 2 &&
                   m.mid(i) == QLatin1String("MI")) {
            parsed.sign = SignPlace::TrailingMI;
            // MI is two characters; this step passes the second, the loop's own increment the
            // first.
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // At least one digit position is required. A lone 'D' thus fails as a number model, leaving
    // toChar free to read it as the weekday element.
    if (!sawDigit)
        return std::nullopt;
    return parsed;
}

QString formatNumber(const Value& number, const NumberModel& model, NumericCharacters chars) {
    // Rounding comes before the digits are counted, because it can add one: 999.5 under '999'
    // becomes 1000, no longer fits and is written as '####'.
    const Decimal decimal = decimalOf(number).rounded(static_cast<int>(model.fractionPositions.size()),
                                                      Decimal::Rounding::HalfAwayFromZero);

    const int fullWidth = model.width() + (model.sign == SignPlace::Default ? 1 : 0);
    QString integerDigits = decimal.integerDigits();
    const int positions = model.integerDigitCount();
    // A number too big for the model is shown as '#' across the full width, blank sign column
    // included, and not cut to wrong digits. This also applies under FM.
    if (integerDigits.size() > positions)
        return QString(fullWidth, QLatin1Char('#'));
    // A zero with no fraction places still shows one digit, as the server writes 0 under '999'.
    if (integerDigits.isEmpty() && model.fractionPositions.isEmpty())
        integerDigits = QStringLiteral("0");

    // Digit positions are shown from the first '0' of the model, or from where the number's own digits
    // start, whichever comes first; a group character shows only between shown digits.
    const int numberStart = positions - static_cast<int>(integerDigits.size());
    // Under '0999' the first '0' is at index 0, so 42, whose own digits start at index 2, is
    // written '0042'. Under '9999' nothing precedes its first digit. Indexes count digit
    // positions, so group marks are passed without counting.
    int firstShown = numberStart;
    int digitIndex = 0;
    for (const QChar position : model.integerPositions) {
        if (position == QLatin1Char('0')) {
            firstShown = std::min(firstShown, digitIndex);
            break;
        }
        if (position != QLatin1Char('G'))
            ++digitIndex;
    }
    QString body;
    digitIndex = 0;
    for (const QChar position : model.integerPositions) {
        if (position == QLatin1Char('G')) {
            // An empty body means no digit has been shown yet, and the group character is left
            // out: with '.' as group, 1234 under '9G999G999' gives '1.234' and not '.1.234'.
            if (!body.isEmpty())
                body += chars.group;
            continue;
        }
        // Positions left of the number's own digits are filled with zeros. Under '990D00' the
        // value 0.5 has no integer digit of its own, but the '0' at index 2 still gives the zero
        // in '0,50'.
        if (digitIndex >= firstShown)
            body += digitIndex >= numberStart ? integerDigits[digitIndex - numberStart] : QLatin1Char('0');
        ++digitIndex;
    }

    if (model.hasDecimal) {
        QString fraction = decimal.fractionDigits(static_cast<int>(model.fractionPositions.size()));
        // FM removes trailing zeros standing under a 9 and stops at a '0' position: 1.5 gives
        // '1,5' under 'FM990D99' and '1,50' under 'FM990D00'. The decimal character stays even
        // when no digit follows it.
        if (model.fill) {
            qsizetype keep = fraction.size();
            while (keep > 0 && model.fractionPositions[keep - 1] == QLatin1Char('9') &&
                   fraction[keep - 1] == QLatin1Char('0'))
                --keep;
            fraction.truncate(keep);
        }
        body += chars.decimal + fraction;
    }

    const bool negative = decimal.isNegative(); // a value rounded to zero has lost its sign
    switch (model.sign) {
    case SignPlace::Default:
        // The minus goes directly before the first character shown, ahead of the padding, so that
        // it moves with the number.
        if (negative)
            body.prepend(QLatin1Char('-'));
        break;
    case SignPlace::LeadingS:
        body.prepend(negative ? QLatin1Char('-') : QLatin1Char('+'));
        break;
    case SignPlace::TrailingS:
        body += negative ? QLatin1Char('-') : QLatin1Char('+');
        break;
    case SignPlace::TrailingMI:
        // Without FM a number that is not negative gets a blank in place of the minus, so that
        // digits line up in a column; with FM nothing is written.
        if (negative || !model.fill)
            body += negative ? QLatin1Char('-') : QLatin1Char(' ');
        break;
    }
    return model.fill ? body : body.rightJustified(fullWidth, QLatin1Char(' '));
}

// A given NLS argument replaces both session characters. One that is not text, or not in the
// expected form, ends in parseNlsArgument's error and does not fall back to the session.
NumericCharacters numericCharacters(const Value& nls, NumericCharacters session) {
    if (nls.isNull())
        return session;
    return parseNlsArgument(nls.kind() == ValueKind::Text ? nls.text() : QString());
}

// A number where TO_CHAR formats one: texts are read with the session's decimal character, as the
// server's implicit conversion does.
Value numberToFormat(const Value& value, NumericCharacters session) {
    // Texts are taken out before numericValue, which would read them with '.'. In a session with
    // ',' as decimal character, '1,5' is 1.5 here.
    if (value.kind() == ValueKind::Text) {
        if (auto parsed = parseNumberText(value.text(), session.decimal))
            return parsed->value;
        invalidNumber();
    }
    return numericValue(value);
}

// Text of any value for the text functions: numbers as TO_CHAR writes them.
QString textOf(const Value& value) {
    // Numbers get '.' whatever the session's characters are, and a date-time gets the default
    // day-first form. Blob bytes are read as UTF-8.
    switch (value.kind()) {
    case ValueKind::Null:
        return QString();
    case ValueKind::Integer:
    case ValueKind::Float:
        return numberText(value, QLatin1Char('.'));
    case ValueKind::DateTime:
        return defaultDateText(value.dateTime().days);
    case ValueKind::Text:
        return value.text();
    case ValueKind::Blob:
        return QString::fromUtf8(value.blob());
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------------
// Comparisons for decode, greatest and least

bool isNumeric(const Value& value) {
    return value.isNumber() || value.kind() == ValueKind::DateTime;
}

// Two integers are compared as such: 9007199254740993 and 9007199254740992 would be equal as
// doubles. Any other pair is compared as doubles, which raises the invalid number error for a text
// that is no number.
int compareNumbers(const Value& a, const Value& b) {
    if (a.kind() == ValueKind::Integer && b.kind() == ValueKind::Integer)
        return a.integer() < b.integer() ? -1 : (a.integer() > b.integer() ? 1 : 0);
    const double x = numberArgument(a);
    const double y = numberArgument(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Texts compare by code point, as the server's binary comparison does; UTF-16 order differs from it
// above the surrogates.
int compareTexts(const QString& a, const QString& b) {
    const std::u32string x = a.toStdU32String();
    const std::u32string y = b.toStdU32String();
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Two nulls match each other, unlike in an SQL comparison, and a null matches nothing else. This
// is what lets decode have a branch for null.
bool decodeMatches(const Value& expr, const Value& search) {
    const bool exprNull = isNull(expr);
    const bool searchNull = isNull(search);
    if (exprNull || searchNull)
        return exprNull && searchNull;
    if (isNumeric(expr) && isNumeric(search))
        return compareNumbers(expr, search) == 0;
    if (isNumeric(expr) != isNumeric(search)) {
        // A number against a text: the text counts when it reads as a number.
        const Value& text = isNumeric(expr) ? search : expr;
        const Value& number = isNumeric(expr) ? expr : search;
        if (text.kind() != ValueKind::Text)
            return false;
        // Compared by value, not by spelling, so 10 matches '10.0'. A text that is no number is
        // simply no match, where numericValue would have raised an error.
        const auto parsed = parseNumberText(text.text(), QLatin1Char('.'));
        return parsed && compareNumbers(number, parsed->value) == 0;
    }
    return textOf(expr) == textOf(search);
}

// `wanted` is the comparison result that makes a candidate replace the best so far: 1 for the
// greatest, -1 for the least. On a tie the earlier argument stays. A single null argument makes
// the result null.
Value extreme(const std::vector<Value>& arguments, int wanted) {
    if (arguments.empty())
        throw DatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"));
    if (std::any_of(arguments.begin(), arguments.end(), isNull))
        return Value();
    const Value& first = arguments.front();
    // The first argument sets the kind of comparison for the rest: greatest(2, '10') compares
    // numbers and gives 10, while greatest('2', 10) compares texts and gives '2'. In the numeric
    // case a later text that is no number raises an error.
    if (isNumeric(first)) {
        Value best = numericValue(first);
        for (std::size_t i = 1; i < arguments.size(); ++i) {
            const Value candidate = numericValue(arguments[i]);
            if (compareNumbers(candidate, best) == wanted)
                best = candidate;
        }
        // Comparison was done on day counts, so the winner is wrapped again to keep the result a
        // date.
        if (first.kind() == ValueKind::DateTime)
            return Value(DateTime{numberArgument(best)});
        return best;
    }
    QString best = textOf(first);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const QString candidate = textOf(arguments[i]);
        if (compareTexts(candidate, best) == wanted)
            best = candidate;
    }
    return textResult(best);
}

// ---------------------------------------------------------------------------------------------------
// Texts by character (code point), as the server counts them.

std::u32string codePoints(const Value& value) {
    // In UTF-32 a character outside the basic plane is one element, where QString stores two.
    // Positions and lengths based on this cannot split such a pair.
    return textOf(value).toStdU32String();
}

Value codePointResult(const std::u32string& text) {
    return textResult(QString::fromStdU32String(text));
}

// Common part of lpad and rpad; `right` tells on which side the filling goes. A null text or
// length, or a length below 1, gives null.
Value pad(const Value& text, const Value& length, const Value& padding, bool right) {
    if (isNull(text) || isNull(length))
        return Value();
    const std::int64_t wanted = wholeArgument(length);
    if (wanted <= 0)
        return Value();
    const std::u32string filler = isNull(padding) ? std::u32string(1, U' ') : codePoints(padding);
    std::u32string result = codePoints(text);
    // The length is capped at a million characters, so that a huge argument cannot exhaust memory.
    const auto size = static_cast<std::size_t>(std::min<std::int64_t>(wanted, 1'000'000));
    if (result.size() >= size) {
        // A text that is too long loses its end for both functions: lpad of 'abcdef' to 3 gives
        // 'abc', not 'def'.
        result.resize(size);
        return codePointResult(result);
    }
    // The filler is repeated past the gap and then cut to fit: '7' padded on the left to 6 with
    // 'ab' needs 5 characters, gets 'ababab' cut to 'ababa', and gives 'ababa7'. The loop depends
    // on a filler that is not empty, hence the blank used above for a null padding.
    std::u32string fill;
    while (fill.size() < size - result.size())
        fill += filler;
    fill.resize(size - result.size());
    return codePointResult(right ? result + fill : fill + result);
}

// `set` is a collection of single characters and not a word to remove: trimming 'xyxz' on the left
// with 'xy' leaves 'z'. A null set means the blank alone, so tabs and line breaks stay.
Value trimSet(const Value& text, const Value& set, bool left, bool right) {
    if (isNull(text))
        return Value();
    const std::u32string chars = isNull(set) ? std::u32string(1, U' ') : codePoints(set);
    const std::u32string s = codePoints(text);
    std::size_t begin = 0;
    std::size_t end = s.size();
    if (left) {
        while (begin < end && chars.find(s[begin]) != std::u32string::npos)
            ++begin;
    }
    // The right side stops at `begin`, so a text made up entirely of set characters ends as an
    // empty range, which becomes null.
    if (right) {
        while (end > begin && chars.find(s[end - 1]) != std::u32string::npos)
            --end;
    }
    return codePointResult(s.substr(begin, end - begin));
}

[[noreturn]] void argumentOutOfRange(const Value& argument) {
    throw DatabaseError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(textOf(argument)));
}

[[noreturn]] void yearOutOfRange() {
    throw DatabaseError(
        QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not be 0"));
}

// ---------------------------------------------------------------------------------------------------
// Regular expressions
//
// Patterns as the plant's original database reads them: POSIX extended expressions with the usual
// extensions (\d, \w, \s, lazy quantifiers, back references \1..\9), "." no line feed unless the
// match parameter says 'n'. They run here on PCRE (QRegularExpression) after a few changes where
// POSIX means something else: inside a bracket expression a backslash is itself ("[\.]" is a
// backslash or a point) and "]" first is a member; "[=a=]" and "[.a.]" name the character itself;
// "$" is the end of the text only (not before a last line feed), unless the match parameter says
// multiline. Classes and \w take letters of any script, as the server's do. (The server differs on
// two of these: its "." takes a line feed unless told 'n', its backslash escapes inside brackets.)

struct MatchParameter {
    bool caseInsensitive = false;
    bool dotMatchesNewline = false; // 'n'
    bool multiline = false;         // 'm'
    bool ignoreBlanks = false;      // 'x': blanks in the pattern are left out
};

// 'i' and 'c' (the later one counts), 'n', 'm', 'x'; null is none.
MatchParameter matchParameter(const Value& flags) {
    MatchParameter parameter;
    if (isNull(flags))
        return parameter;
    for (const QChar c : textOf(flags)) {
        switch (c.unicode()) {
        case 'i':
            parameter.caseInsensitive = true;
            break;
        case 'c':
            parameter.caseInsensitive = false;
            break;
        case 'n':
            parameter.dotMatchesNewline = true;
            break;
        case 'm':
            parameter.multiline = true;
            break;
        case 'x':
            parameter.ignoreBlanks = true;
            break;
        default:
            throw DatabaseError(QStringLiteral("ORA-01760: illegal argument for function"));
        }
    }
    return parameter;
}

[[noreturn]] void invalidRegex(const QString& detail) {
    QString code = QStringLiteral("ORA-12722: regular expression internal error");
    if (detail.contains(QLatin1String("parenthes"), Qt::CaseInsensitive))
        code = QStringLiteral("ORA-12725: unmatched parentheses in regular expression");
    else if (detail.contains(QLatin1String("terminating ]"), Qt::CaseInsensitive) ||
             detail.contains(QLatin1String("bracket"), Qt::CaseInsensitive))
        code = QStringLiteral("ORA-12726: unmatched bracket in regular expression");
    else if (detail.contains(QLatin1String("reference"), Qt::CaseInsensitive))
        code = QStringLiteral("ORA-12727: invalid back reference in regular expression");
    else if (detail.contains(QLatin1String("range out of order"), Qt::CaseInsensitive))
        code = QStringLiteral("ORA-12728: invalid range in regular expression");
    else if (detail.contains(QLatin1String("POSIX"), Qt::CaseInsensitive))
        code = QStringLiteral("ORA-12729: invalid character class in regular expression");
    throw DatabaseError(code + QStringLiteral(" (") + detail + QLatin1Char(')'));
}

// The pattern in PCRE's terms.
QString pcrePattern(const QString& posix, const MatchParameter& parameter) {
    QString out;
    const qsizetype n = posix.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = posix[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n) {
                out += c;
                out += posix[i + 1];
                i += 2;
            } else {
                out += QLatin1String("\\\\"); // a backslash at the end is itself
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('[')) {
            QString set = QStringLiteral("[");
            qsizetype j = i + 1;
            if (j < n && posix[j] == QLatin1Char('^'))
                set += posix[j++];
            if (j < n && posix[j] == QLatin1Char(']')) {
                set += QLatin1String("\\]");
                ++j;
            }
            bool closed = false;
            while (j < n) {
                const QChar d = posix[j];
                if (d == QLatin1Char(']')) {
                    set += d;
                    ++j;
                    closed = true;
                    break;
                }
                if (d == QLatin1Char('[') && j + 1 < n &&
                    (posix[j + 1] == QLatin1Char(':') || posix[j + 1] == QLatin1Char('=') ||
                     posix[j + 1] == QLatin1Char('.'))) {
                    const QChar kind = posix[j + 1];
                    const qsizetype close = posix.indexOf(QString(kind) + QLatin1Char(']'), j + 2);
                    if (close < 0)
                        invalidRegex(QStringLiteral("missing terminating ] for character class"));
                    const QString inner = posix.mid(j + 2, close - j - 2);
                    if (kind == QLatin1Char(':'))
                        set += QLatin1String("[:") + inner + QLatin1String(":]");
                    else
                        for (const QChar e : inner)
                            set += e.isLetterOrNumber() ? QString(e) : QLatin1Char('\\') + QString(e);
                    j = close + 2;
                    continue;
                }
                if (d == QLatin1Char('\\') || d == QLatin1Char('['))
                    set += QLatin1Char('\\');
                set += d;
                ++j;
            }
            if (!closed)
                invalidRegex(QStringLiteral("missing terminating ] for character class"));
            out += set;
            i = j;
            continue;
        }
        if (c == QLatin1Char('$') && !parameter.multiline) {
            out += QLatin1String("\\z");
            ++i;
            continue;
        }
        if (parameter.ignoreBlanks && c.isSpace()) {
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// Compiled once per thread for each pattern and match parameter: label statements run the same
// few patterns over every row.
QRegularExpression compiledRegex(const QString& pattern, const MatchParameter& parameter) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (parameter.caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (parameter.dotMatchesNewline)
        options |= QRegularExpression::DotMatchesEverythingOption;
    if (parameter.multiline)
        options |= QRegularExpression::MultilineOption;
    const QString key = QString::number(static_cast<int>(options)) +
                        QLatin1Char(parameter.ignoreBlanks ? 'x' : '-') + pattern;
    thread_local QHash<QString, QRegularExpression> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QRegularExpression expression(pcrePattern(pattern, parameter), options);
    if (!expression.isValid())
        invalidRegex(expression.errorString());
    if (cache.size() >= 64)
        cache.clear();
    cache.insert(key, expression);
    return expression;
}

// The replacement of one match: \1..\9 are what the groups matched (nothing for a group that
// matched nothing or does not exist), \\ is one backslash; any other character is itself.
QString expandReplacement(const QString& replacement, const QRegularExpressionMatch& match) {
    QString out;
    const qsizetype n = replacement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement[i];
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar next = replacement[i + 1];
            if (next >= QLatin1Char('1') && next <= QLatin1Char('9')) {
                out += match.captured(next.unicode() - '0');
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

// -------------------------------------------------------------------------------------------------------

NumericCharacters parseNlsArgument(const QString& nls) {
    // The first quoted character is the decimal one, the second the group one, so ',.' means
    // 1.234,5. The expression is compiled once and reused by later calls.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*NLS_NUMERIC_CHARACTERS\s*=\s*'(.)(.)'\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(nls);
    if (match.hasMatch()) {
        const QChar decimal = match.captured(1).front();
        const QChar group = match.captured(2).front();
        // Digits, signs and blanks would be confused with parts of the number itself, and two
        // equal characters would leave the decimal and group roles undecided in parseNumberText.
        const auto usable = [](QChar c) {
            return !isDigit(c) && !c.isSpace() && !QStringLiteral("+-<>").contains(c);
        };
        if (decimal != group && usable(decimal) && usable(group))
            return {decimal, group};
    }
    throw DatabaseError(QStringLiteral("ORA-12702: invalid NLS parameter string used in SQL function"));
}

Value nvl(const Value& value, const Value& fallback) {
    return isNull(value) ? nullAsNull(fallback) : value;
}

Value nvl2(const Value& value, const Value& whenNotNull, const Value& whenNull) {
    return nullAsNull(isNull(value) ? whenNull : whenNotNull);
}

Value decode(const std::vector<Value>& arguments) {
    if (arguments.size() < 3)
        throw DatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"));
    const Value& expr = arguments.front();
    std::size_t i = 1;
    // Arguments after the first go in pairs of search value and result, and the first match wins.
    // A single argument left at the end is the default: with 1, 'a', 'b' after the expression, 'b'
    // is returned when 1 does not match.
    for (; i + 1 < arguments.size(); i += 2) {
        if (decodeMatches(expr, arguments[i]))
            return nullAsNull(arguments[i + 1]);
    }
    return i < arguments.size() ? nullAsNull(arguments[i]) : Value();
}

Value greatest(const std::vector<Value>& arguments) {
    return extreme(arguments, 1);
}

Value least(const std::vector<Value>& arguments) {
    return extreme(arguments, -1);
}

Value trunc(const Value& value, const Value& formatOrDigits) {
    return truncOrRound(value, formatOrDigits, true);
}

Value round(const Value& value, const Value& formatOrDigits) {
    return truncOrRound(value, formatOrDigits, false);
}

Value toChar(const Value& value, NumericCharacters session) {
    if (isNull(value))
        return Value();
    switch (value.kind()) {
    case ValueKind::Integer:
    case ValueKind::Float:
        return textResult(numberText(value, session.decimal));
    default:
        return textResult(textOf(value));
    }
}

Value toChar(const Value& value, const Value& format, const Value& nls, NumericCharacters session) {
    // A format given as null (or empty, which is null) makes the result null, as on the server.
    if (isNull(value) || isNull(format))
        return Value();
    if (format.kind() != ValueKind::Text)
        invalidNumberModel();
    const QString& model = format.text();
    // A date-time always takes a date model; anything else is a number unless its model only reads as
    // a date model ('DD/MM/YYYY' for a day count arriving as REAL).
    if (value.kind() != ValueKind::DateTime) {
        if (const auto numberModel = parseNumberModel(model))
            return textResult(
                formatNumber(numberToFormat(value, session), *numberModel, numericCharacters(nls, session)));
    }
    const auto dateModel = parseDateModel(model);
    if (!dateModel || !hasDateElement(*dateModel)) {
        if (value.kind() == ValueKind::DateTime)
            invalidDateModel();
        invalidNumberModel();
    }
    return textResult(formatDate(dateArgument(value), *dateModel));
}

Value toNumber(const Value& text, NumericCharacters session) {
    if (isNull(text))
        return Value();
    if (text.isNumber())
        return text;
    if (text.kind() == ValueKind::DateTime)
        return Value(text.dateTime().days);
    if (text.kind() != ValueKind::Text)
        invalidNumber();
    if (auto parsed = parseNumberText(text.text(), session.decimal))
        return parsed->value;
    invalidNumber();
}

Value toNumber(const Value& text, const Value& format, const Value& nls, NumericCharacters session) {
    if (isNull(text) || isNull(format))
        return Value();
    if (text.isNumber())
        return text;
    if (text.kind() == ValueKind::DateTime)
        return Value(text.dateTime().days);
    if (text.kind() != ValueKind::Text)
        invalidNumber();
    const NumericCharacters chars = numericCharacters(nls, session);
    const auto model = format.kind() == ValueKind::Text ? parseNumberModel(format.text()) : std::nullopt;
    if (!model)
        invalidNumberModel();
    QString input = text.text().trimmed();
    // A sign written where the model puts it (S or MI at the end) moves to the front for reading.
    if (model->sign == SignPlace::TrailingS || model->sign == SignPlace::TrailingMI) {
        if (input.endsWith(QLatin1Char('-')) || input.endsWith(QLatin1Char('+'))) {
            input.prepend(input.back());
            input.chop(1);
        }
    }
    const auto parsed = parseNumberText(input, chars.decimal, chars.group);
    if (!parsed || parsed->integerDigits > model->integerDigitCount() ||
        parsed->fractionDigits > model->fractionPositions.size())
        invalidNumber();
    return parsed->value;
}

namespace {

// A date-time or day count passes as it is; anything else but a text is no date.
std::optional<Value> dateAsItIs(const Value& text) {
    switch (text.kind()) {
    case ValueKind::DateTime:
        return text;
    case ValueKind::Integer:
    case ValueKind::Float:
        return Value(DateTime{numberArgument(text)});
    case ValueKind::Text:
        return std::nullopt;
    default:
        nonNumericInDate();
    }
}

} // namespace

Value toDate(const Value& text) {
    if (isNull(text))
        return Value();
    if (const auto date = dateAsItIs(text))
        return *date;
    return Value(DateTime{parseDate(text.text(), defaultDateModel())});
}

Value toDate(const Value& text, const Value& format) {
    if (isNull(text) || isNull(format))
        return Value();
    if (const auto date = dateAsItIs(text))
        return *date;
    const auto model = format.kind() == ValueKind::Text ? parseDateModel(format.text()) : std::nullopt;
    if (!model || !hasDateElement(*model))
        invalidDateModel();
    return Value(DateTime{parseDate(text.text(), *model)});
}

Value rpad(const Value& text, const Value& length, const Value& pad) {
    // The parameter `pad` hides the function of the same name, so the call has to be qualified.
    return oracle::pad(text, length, pad, true);
}

Value lpad(const Value& text, const Value& length, const Value& pad) {
    return oracle::pad(text, length, pad, false);
}

Value trim(const Value& text) {
    return trimSet(text, Value(), true, true);
}

Value ltrim(const Value& text, const Value& set) {
    return trimSet(text, set, true, false);
}

Value rtrim(const Value& text, const Value& set) {
    return trimSet(text, set, false, true);
}

Value substr(const Value& text, const Value& position, const Value& length) {
    if (isNull(text) || isNull(position))
        return Value();
    const std::u32string s = codePoints(text);
    const auto size = static_cast<std::int64_t>(s.size());
    // Position 0 counts as 1, and negative positions count from the end: with 'ABCDE', -2 becomes
    // -2 + 5 + 1 = 4 and the result is 'DE'.
    std::int64_t start = wholeArgument(position);
    if (start == 0)
        start = 1;
    if (start < 0)
        start += size + 1;
    // A start outside the text gives null and is not moved to the nearest end: -6 on 'ABCDE'
    // becomes 0 and returns null.
    if (start < 1 || start > size)
        return Value();
    // Characters from the start to the end of the text; a given length can shorten this but not
    // exceed it.
    std::int64_t count = size - start + 1;
    if (!isNull(length)) {
        const std::int64_t wanted = wholeArgument(length);
        if (wanted < 1)
            return Value();
        count = std::min(count, wanted);
    }
    return codePointResult(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

Value instr(const Value& text, const Value& search, const Value& position, const Value& occurrence) {
    if (isNull(text) || isNull(search))
        return Value();
    const std::int64_t from = isNull(position) ? 1 : wholeArgument(position);
    const std::int64_t nth = isNull(occurrence) ? 1 : wholeArgument(occurrence);
    // The occurrence is checked before the search begins, so a value below 1 raises an error even
    // where the text could not contain the search text.
    if (nth < 1) {
        throw DatabaseError(
            QStringLiteral("ORA-01428: argument '%1' is out of range").arg(textOf(occurrence)));
    }
    const std::u32string s = codePoints(text);
    const std::u32string needle = codePoints(search);
    const auto size = static_cast<std::int64_t>(s.size());
    const auto length = static_cast<std::int64_t>(needle.size());
    // Besides giving the answer 0 at once, this keeps size - length from being negative in the
    // backward search.
    if (from == 0 || length > size)
        return Value(std::int64_t{0});
    std::int64_t found = 0;
    const auto matchesAt = [&](std::int64_t start) {
        return s.compare(static_cast<std::size_t>(start), needle.size(), needle) == 0;
    };
    if (from > 0) {
        // Occurrences may overlap, as the server counts them.
        for (std::int64_t start = from - 1; start + length <= size; ++start) {
            // `found` goes up only where the text matches, since && skips the increment otherwise.
            // In 'ABABA' the second 'ABA' overlaps the first and is reported at position 3.
            if (matchesAt(start) && ++found == nth)
                return Value(start + 1);
        }
    } else {
        // Backwards from the character `-from` places from the end, which may start a match.
        for (std::int64_t start = std::min(size + from, size - length); start >= 0; --start) {
            // The start is held back to the last place where the search text still fits: for 'BC'
            // in 'ABCABC' from -1, min(5, 4) = 4 matches and gives 5. The position returned counts
            // from the front of the text, in this direction too.
            if (matchesAt(start) && ++found == nth)
                return Value(start + 1);
        }
    }
    return Value(std::int64_t{0});
}

Value upper(const Value& text) {
    return isNull(text) ? Value() : textResult(textOf(text).toUpper());
}

Value lower(const Value& text) {
    return isNull(text) ? Value() : textResult(textOf(text).toLower());
}

Value length(const Value& text) {
    if (isNull(text))
        return Value();
    // Counts code points of the value's text form, so a number is measured as it would be written:
    // 1.5 has length 3.
    return Value(static_cast<std::int64_t>(codePoints(text).size()));
}

Value chr(const Value& code) {
    if (isNull(code))
        return Value();
    const std::int64_t n = wholeArgument(code);
    // A code point, as the server's chr gives it; the server refuses 0 (no text holds it) and
    // anything that is no character.
    if (n < 1 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        argumentOutOfRange(code);
    const char32_t character = static_cast<char32_t>(n);
    return Value(QString::fromUcs4(&character, 1));
}

Value ascii(const Value& text) {
    const std::u32string s = codePoints(text);
    if (isNull(text) || s.empty())
        return Value();
    return Value(static_cast<std::int64_t>(s.front()));
}

Value concat(const Value& first, const Value& second) {
    // Unlike most functions, a null argument is left out rather than making the result null.
    if (isNull(first) && isNull(second))
        return Value();
    return textResult(textOf(first) + textOf(second));
}

Value initcap(const Value& text) {
    if (isNull(text))
        return Value();
    // A word is a run of letters and digits; its first character goes to upper case, the others
    // to lower case.
    std::u32string s = codePoints(text);
    bool inWord = false;
    for (char32_t& c : s) {
        const bool partOfWord = QChar::isLetterOrNumber(c);
        if (partOfWord)
            c = inWord ? QChar::toLower(c) : QChar::toUpper(c);
        inWord = partOfWord;
    }
    return codePointResult(s);
}

Value addMonths(const Value& date, const Value& months) {
    if (isNull(date) || isNull(months))
        return Value();
    const Moment moment = splitDays(dateArgument(date));
    const std::int64_t count = wholeArgument(months); // a fraction is dropped
    const std::int64_t index = moment.date.year() * std::int64_t{12} + (moment.date.month() - 1) + count;
    const std::int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    if (year < 1 || year > 9999)
        yearOutOfRange();
    const int month = static_cast<int>(index - year * 12) + 1;
    const QDate first(static_cast<int>(year), month, 1);
    // The last day of a month gives the last day of the other; a day the other month lacks gives
    // its last day too. The time of day stays.
    const bool lastDay = moment.date.day() == moment.date.daysInMonth();
    const int day = lastDay ? first.daysInMonth() : std::min(moment.date.day(), first.daysInMonth());
    return Value(DateTime{joinDays(QDate(first.year(), month, day), moment.seconds)});
}

Value monthsBetween(const Value& later, const Value& earlier) {
    if (isNull(later) || isNull(earlier))
        return Value();
    const Moment a = splitDays(dateArgument(later));
    const Moment b = splitDays(dateArgument(earlier));
    const int months = (a.date.year() - b.date.year()) * 12 + (a.date.month() - b.date.month());
    const bool bothLastDays = a.date.day() == a.date.daysInMonth() && b.date.day() == b.date.daysInMonth();
    // The same day of the month, or the last day of both months: whole months, whatever the times.
    if (a.date.day() == b.date.day() || bothLastDays)
        return Value(static_cast<double>(months));
    // Otherwise the rest in months of 31 days, the times of day included.
    const double days =
        (a.date.day() - b.date.day()) + static_cast<double>(a.seconds - b.seconds) / kSecondsPerDay;
    return Value(months + days / 31.0);
}

Value lastDay(const Value& date) {
    if (isNull(date))
        return Value();
    const Moment moment = splitDays(dateArgument(date));
    const QDate last(moment.date.year(), moment.date.month(), moment.date.daysInMonth());
    return Value(DateTime{joinDays(last, moment.seconds)});
}

Value translate(const Value& text, const Value& from, const Value& to) {
    // An empty text is null: translate(x, 'a', '') is null, not x without its a's.
    if (isNull(text) || isNull(from) || isNull(to))
        return Value();
    const std::u32string source = codePoints(text);
    const std::u32string fromSet = codePoints(from);
    const std::u32string toSet = codePoints(to);
    std::u32string result;
    result.reserve(source.size());
    for (const char32_t c : source) {
        const std::size_t at = fromSet.find(c); // the first place of a character listed twice counts
        if (at == std::u32string::npos)
            result += c;
        else if (at < toSet.size())
            result += toSet[at];
        // a character of `from` past the end of `to` is removed
    }
    return codePointResult(result);
}

Value regexpReplace(const std::vector<Value>& arguments) {
    if (arguments.size() < 2 || arguments.size() > 6)
        throw DatabaseError(QStringLiteral("ORA-00909: invalid number of arguments"));
    const auto argument = [&](std::size_t i) { return i < arguments.size() ? arguments[i] : Value(); };
    const Value& source = arguments[0];
    const Value& pattern = arguments[1];
    if (isNull(source))
        return Value();
    const bool positionGiven = arguments.size() > 3;
    const bool occurrenceGiven = arguments.size() > 4;
    if ((positionGiven && isNull(arguments[3])) || (occurrenceGiven && isNull(arguments[4])))
        return Value();
    const std::int64_t position = positionGiven ? wholeArgument(arguments[3]) : 1;
    const std::int64_t occurrence = occurrenceGiven ? wholeArgument(arguments[4]) : 0;
    if (position < 1)
        argumentOutOfRange(arguments[3]);
    if (occurrence < 0)
        argumentOutOfRange(arguments[4]);
    const QString subject = textOf(source);
    if (isNull(pattern))
        return textResult(subject);
    const QRegularExpression expression = compiledRegex(textOf(pattern), matchParameter(argument(5)));
    const QString replacement = textOf(argument(2)); // null: what matches is removed

    // The position counts characters; the search starts there, the text before it stays.
    qsizetype start = 0;
    for (std::int64_t skipped = 1; skipped < position; ++skipped) {
        if (start >= subject.size())
            break;
        start += subject[start].isHighSurrogate() && start + 1 < subject.size() ? 2 : 1;
    }
    if (start >= subject.size() && position > 1)
        return textResult(subject);

    QString result;
    qsizetype copied = 0;
    std::int64_t found = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(subject, start);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        ++found;
        if (occurrence != 0 && found != occurrence)
            continue;
        result += QStringView(subject).mid(copied, match.capturedStart() - copied);
        result += expandReplacement(replacement, match);
        copied = match.capturedEnd();
        if (occurrence != 0)
            break;
    }
    result += QStringView(subject).mid(copied);
    return textResult(result);
}

} // namespace db::oracle
