#include "common/conventions.h"

#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>
#include <system_error>

namespace common {

namespace {

// ---------------------------------------------------------------------------------------------------
// Settings

class SettingsStore {
public:
    SettingsStore() : m_settings(installationFormatSettings()) {}

    FormatSettings get() {
        std::lock_guard lock(m_mutex);
        return m_settings;
    }
    void set(const FormatSettings& settings) {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
    }

private:
    std::mutex m_mutex;
    FormatSettings m_settings;
};

SettingsStore& settingsStore() {
    static SettingsStore store;
    return store;
}

// ---------------------------------------------------------------------------------------------------
// Decimal text of a double
//
// Every rounding and formatting step works on the decimal digits of the number instead of on the binary
// value: 2.675 is stored as 2.67499999..., yet an operator who typed 2.675 expects 2.68. Taking the
// number at 15 significant digits first (the precision of the number texts) gives back the decimal the
// value stands for, and the rounding is then exact decimal arithmetic on those digits.

struct DecimalText {
    bool negative = false;
    std::string digits; // significant digits without leading or trailing zeros; empty for zero
    int pointPos = 0;   // value = 0.<digits> x 10^pointPos, i.e. digits before the decimal point

    bool isZero() const { return digits.empty(); }
};

constexpr int kSignificantDigits = 15;
// From here on 15 digits no longer reach the units, and the doubles are spaced widely enough that their
// shortest exact text is what the value means.
constexpr double kExactTextFrom = 1e15;

enum class Digits {
    Fifteen, // what a number text shows
    Working, // 15 digits, or the exact shortest text from kExactTextFrom on (rounding must not lose units)
};

DecimalText decimalText(double value, Digits mode) {
    char buffer[64];
    const std::to_chars_result written =
        mode == Digits::Working && std::fabs(value) >= kExactTextFrom
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                            kSignificantDigits - 1);
    const char* p = buffer;
    const char* end = written.ptr;
    DecimalText result;
    if (p < end && *p == '-') {
        result.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            result.digits.push_back(*p);
    }
    int exponent = 0;
    if (p < end) {
        ++p; // 'e'
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    result.pointPos = exponent + 1;
    while (!result.digits.empty() && result.digits.back() == '0')
        result.digits.pop_back();
    if (result.digits.empty())
        result.negative = false;
    return result;
}

double toDouble(const DecimalText& text) {
    if (text.isZero())
        return 0.0;
    std::string literal = text.digits;
    literal += 'e';
    literal += std::to_string(text.pointPos - static_cast<int>(text.digits.size()));
    double value = 0.0;
    std::from_chars(literal.data(), literal.data() + literal.size(), value);
    return text.negative ? -value : value;
}

enum class HalfRule { ToEven, AwayFromZero };

// Rounds to `decimals` places (negative: tens, hundreds...) on the decimal digits.
DecimalText roundDecimal(DecimalText text, int decimals, HalfRule rule) {
    const long long keepWide = static_cast<long long>(text.pointPos) + decimals;
    if (keepWide >= static_cast<long long>(text.digits.size()))
        return text;
    if (keepWide < 0)
        return {}; // below half a unit of the last place kept
    const auto keep = static_cast<std::size_t>(keepWide);
    const char next = text.digits[keep];
    const bool beyondHalf = text.digits.size() > keep + 1; // trailing zeros are stripped
    const bool lastKeptOdd = keep > 0 && (text.digits[keep - 1] - '0') % 2 == 1;
    bool up = next > '5';
    if (next == '5')
        up = beyondHalf || rule == HalfRule::AwayFromZero || lastKeptOdd;
    text.digits.resize(keep);
    if (up) {
        std::size_t i = text.digits.size();
        while (i > 0 && text.digits[i - 1] == '9') {
            text.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            text.digits.insert(text.digits.begin(), '1');
            ++text.pointPos;
        } else {
            ++text.digits[i - 1];
        }
    }
    while (!text.digits.empty() && text.digits.back() == '0')
        text.digits.pop_back();
    if (text.digits.empty())
        text.negative = false;
    return text;
}

// The integer digits (empty below one) and the fraction digits (no trailing zeros) of a decimal text.
void splitDigits(const DecimalText& text, QString& integerDigits, QString& fractionDigits) {
    integerDigits.clear();
    fractionDigits.clear();
    if (text.isZero())
        return;
    const QString digits =
        QString::fromLatin1(text.digits.data(), static_cast<qsizetype>(text.digits.size()));
    const qsizetype count = digits.size();
    if (text.pointPos <= 0) {
        fractionDigits = QString(-text.pointPos, QLatin1Char('0')) + digits;
    } else if (text.pointPos >= count) {
        integerDigits = digits + QString(text.pointPos - count, QLatin1Char('0'));
    } else {
        integerDigits = digits.left(text.pointPos);
        fractionDigits = digits.mid(text.pointPos);
    }
}

// Magnitudes written with an exponent. The small end follows the usual general format (0.0001 still
// plain, 0.00001 as 1E-5); the large end is pushed past the 15 digits so that sequence values and gram
// totals up to 10^18 still read as plain integers.
constexpr int kSmallestPlainExponent = -4; // 0.0001
constexpr int kLargestPlainExponent = 17;  // 999999999999999000

QString nonFiniteText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---------------------------------------------------------------------------------------------------
// Number patterns

// Splits a pattern at the ';' outside quotes; only the first three sections mean anything.
QStringList patternSections(const QString& pattern) {
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

struct SectionShape {
    int integerPlaceholders = 0;
    int integerRequired = 0; // digits from the first '0' of the integer part onwards
    int fractionPlaceholders = 0;
    int fractionRequired = 0; // digits up to the last '0' of the fraction part
    bool thousands = false;
};

SectionShape sectionShape(const QString& section) {
    SectionShape shape;
    int firstIntegerZero = -1;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                ++shape.fractionPlaceholders;
                if (c == QLatin1Char('0'))
                    shape.fractionRequired = shape.fractionPlaceholders;
            } else {
                if (c == QLatin1Char('0') && firstIntegerZero < 0)
                    firstIntegerZero = shape.integerPlaceholders;
                ++shape.integerPlaceholders;
            }
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            shape.thousands = true;
        }
    }
    if (firstIntegerZero >= 0)
        shape.integerRequired = shape.integerPlaceholders - firstIntegerZero;
    return shape;
}

// Writes an already rounded, non-negative value into one section of a pattern. Integer digits fill the
// integer placeholders from the right; digits beyond them all come out at the first placeholder. Fraction
// digits fill the fraction placeholders from the left, '#' places giving nothing past the last digit.
QString applySection(const QString& section, const SectionShape& shape, const DecimalText& rounded,
                     const FormatSettings& settings) {
    QString integerDigits;
    QString fractionDigits;
    splitDigits(rounded, integerDigits, fractionDigits);
    if (integerDigits.size() < shape.integerRequired)
        integerDigits.prepend(QString(shape.integerRequired - integerDigits.size(), QLatin1Char('0')));
    const qsizetype integerCount = integerDigits.size();
    const qsizetype silentPlaceholders = std::max<qsizetype>(0, shape.integerPlaceholders - integerCount);
    const qsizetype overflowDigits = std::max<qsizetype>(0, integerCount - shape.integerPlaceholders);
    const qsizetype fractionCount =
        std::max<qsizetype>(fractionDigits.size(), static_cast<qsizetype>(shape.fractionRequired));

    QString out;
    qsizetype nextInteger = 0;
    auto emitInteger = [&](qsizetype count) {
        for (; count > 0 && nextInteger < integerCount; --count) {
            out.append(integerDigits.at(nextInteger++));
            const qsizetype remaining = integerCount - nextInteger;
            if (shape.thousands && remaining > 0 && remaining % 3 == 0)
                out.append(settings.thousandSeparator);
        }
    };

    int integerPlace = 0;
    int fractionPlace = 0;
    bool afterPoint = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out.append(c);
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (afterPoint) {
                if (fractionPlace < fractionCount)
                    out.append(fractionPlace < fractionDigits.size() ? fractionDigits.at(fractionPlace)
                                                                     : QLatin1Char('0'));
                ++fractionPlace;
            } else {
                if (integerPlace == 0)
                    emitInteger(overflowDigits);
                if (integerPlace >= silentPlaceholders)
                    emitInteger(1);
                ++integerPlace;
            }
        } else if (c == QLatin1Char('.')) {
            if (afterPoint)
                continue; // only the first point places the separator
            afterPoint = true;
            if (shape.integerPlaceholders == 0)
                emitInteger(integerCount); // ".00" still shows the integer part
            if (fractionCount > 0)
                out.append(settings.decimalSeparator);
        } else if (c == QLatin1Char(',')) {
            // Only asks for grouping; never written where it stands.
        } else {
            out.append(c);
        }
    }
    return out;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

[[noreturn]] void throwNotANumber(const QString& text) {
    throw ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(text).toStdString());
}

// Reads [sign] digits [separator digits] [e [sign] digits] with at least one mantissa digit. Builds the
// C-locale literal as it goes, so that the conversion itself never depends on a process locale.
bool parseNumber(const QString& text, QChar decimalSeparator, double& value) {
    const QString trimmed = text.trimmed();
    std::string literal;
    qsizetype i = 0;
    const qsizetype n = trimmed.size();
    if (i < n && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-'))) {
        if (trimmed[i] == QLatin1Char('-'))
            literal += '-';
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < n && isAsciiDigit(trimmed[i]); ++i, ++mantissaDigits)
        literal += trimmed[i].toLatin1();
    if (i < n && trimmed[i] == decimalSeparator) {
        literal += '.';
        for (++i; i < n && isAsciiDigit(trimmed[i]); ++i, ++mantissaDigits)
            literal += trimmed[i].toLatin1();
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (trimmed[i] == QLatin1Char('e') || trimmed[i] == QLatin1Char('E'))) {
        literal += 'e';
        ++i;
        if (i < n && (trimmed[i] == QLatin1Char('+') || trimmed[i] == QLatin1Char('-')))
            literal += trimmed[i++].toLatin1();
        int exponentDigits = 0;
        for (; i < n && isAsciiDigit(trimmed[i]); ++i, ++exponentDigits)
            literal += trimmed[i].toLatin1();
        if (exponentDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    const std::from_chars_result read =
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
    return read.ec == std::errc() && read.ptr == literal.data() + literal.size();
}

constexpr qint64 kMsecsPerDay = 86400000;

QDate dayCountOrigin() {
    return QDate(1899, 12, 30);
}

} // namespace

// -------------------------------------------------------------------------------------------------------
// Settings

// The decimal separator is the one setting that differs between the plants' workstations, so the
// installation gives it through STATION_DECIMAL_SEPARATOR (for instance "." on a workstation set up in
// English). Anything other than one character that could not be part of a number is ignored and the
// Brazilian defaults stay.
FormatSettings installationFormatSettings() {
    FormatSettings settings;
    const QString wanted = qEnvironmentVariable("STATION_DECIMAL_SEPARATOR");
    if (wanted.size() != 1)
        return settings;
    const QChar separator = wanted.front();
    if (isAsciiDigit(separator) || separator.isSpace() || separator == QLatin1Char('+') ||
        separator == QLatin1Char('-'))
        return settings;
    settings.decimalSeparator = separator;
    if (separator == settings.thousandSeparator)
        settings.thousandSeparator = QLatin1Char(',');
    return settings;
}

FormatSettings formatSettings() {
    return settingsStore().get();
}

void setFormatSettings(const FormatSettings& settings) {
    settingsStore().set(settings);
}

// -------------------------------------------------------------------------------------------------------
// Numbers

QString numberToText(double value) {
    return numberToText(value, formatSettings());
}

QString numberToText(double value, const FormatSettings& settings) {
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // Always 15 digits here, also above 10^15: the text promises no more than that.
    const DecimalText text = decimalText(value, Digits::Fifteen);
    if (text.isZero())
        return QStringLiteral("0");

    const QString sign = text.negative ? QStringLiteral("-") : QString();
    const int exponent = text.pointPos - 1;
    if (exponent < kSmallestPlainExponent || exponent > kLargestPlainExponent) {
        QString mantissa =
            QString::fromLatin1(text.digits.data(), static_cast<qsizetype>(text.digits.size()));
        if (mantissa.size() > 1)
            mantissa.insert(1, settings.decimalSeparator);
        return sign + mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    QString integerDigits;
    QString fractionDigits;
    splitDigits(text, integerDigits, fractionDigits);
    if (integerDigits.isEmpty())
        integerDigits = QStringLiteral("0");
    if (fractionDigits.isEmpty())
        return sign + integerDigits;
    return sign + integerDigits + settings.decimalSeparator + fractionDigits;
}

QString formatNumber(const QString& pattern, double value) {
    return formatNumber(pattern, value, formatSettings());
}

// Sections are positive;negative;zero. A negative value in its own section is written without a sign
// (the section carries whatever it wants, often a literal '-' or parentheses); in the positive section
// it gets a leading '-'. A value that rounds to nothing is written by the zero section if there is one,
// else by the positive section, and never with a minus. No pattern of the station uses an exponent, so
// "E+00" has no meaning here and an 'E' is copied like any other character.
QString formatNumber(const QString& pattern, double value, const FormatSettings& settings) {
    // Magnitudes that the number text itself writes with an exponent have no sensible digits to put in
    // the placeholders; they come out as that text.
    if (!std::isfinite(value) || std::fabs(value) >= 1e18)
        return numberToText(value, settings);

    const QStringList sections = patternSections(pattern);
    auto sectionAt = [&](int index) -> QString {
        return index < sections.size() ? sections.at(index) : QString();
    };
    int chosen = 0;
    if (value < 0 && !sectionAt(1).isEmpty())
        chosen = 1;
    else if (value == 0 && !sectionAt(2).isEmpty())
        chosen = 2;

    SectionShape shape = sectionShape(sectionAt(chosen));
    const DecimalText rounded = roundDecimal(decimalText(std::fabs(value), Digits::Working),
                                             shape.fractionPlaceholders, HalfRule::AwayFromZero);
    if (rounded.isZero() && chosen != 2) {
        chosen = sectionAt(2).isEmpty() ? 0 : 2;
        shape = sectionShape(sectionAt(chosen));
    }
    const bool minus = value < 0 && chosen == 0 && !rounded.isZero();
    const QString body = applySection(sectionAt(chosen), shape, rounded, settings);
    return minus ? QLatin1Char('-') + body : body;
}

double textToNumber(const QString& text) {
    return textToNumber(text, formatSettings());
}

double textToNumber(const QString& text, const FormatSettings& settings) {
    double value = 0.0;
    if (!parseNumber(text, settings.decimalSeparator, value))
        throwNotANumber(text);
    return value;
}

double textToNumber(const QString& text, double fallback, const FormatSettings& settings) {
    double value = 0.0;
    return parseNumber(text, settings.decimalSeparator, value) ? value : fallback;
}

// -------------------------------------------------------------------------------------------------------
// Day counts

// Day counts hold the wall-clock time of the workstation, with no zone, so a date-time given in another
// zone is first brought to local time. Before the origin the whole days count backwards while the
// fraction still moves forwards through the day: -1.25 is 1899-12-29 06:00, not 18:00. Between -1 and 0
// this makes -0.5 and 0.5 the same moment; converting back always gives the positive form.
DayCount toDayCount(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        throw ConversionError("data/hora inválida");
    const QDateTime local = dateTime.toLocalTime();
    const double days = static_cast<double>(dayCountOrigin().daysTo(local.date()));
    const double fraction = static_cast<double>(local.time().msecsSinceStartOfDay()) / kMsecsPerDay;
    return days < 0 ? days - fraction : days + fraction;
}

DayCount toDayCount(const QDate& date) {
    if (!date.isValid())
        throw ConversionError("data inválida");
    return static_cast<double>(dayCountOrigin().daysTo(date));
}

// Rounded to the millisecond: a day count carries a little less than that precision in its last bits,
// and a time read back as 11:59:59.999 instead of 12:00 would show as the wrong second.
QDateTime fromDayCount(DayCount days) {
    if (!std::isfinite(days) || std::fabs(days) > 1e8)
        return {};
    double whole = std::trunc(days);
    qint64 msecs = std::llround(std::fabs(days - whole) * kMsecsPerDay);
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = dayCountOrigin().addDays(static_cast<qint64>(whole));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)), Qt::LocalTime);
}

DayCount nowDayCount() {
    return toDayCount(QDateTime::currentDateTime());
}

QString shortDateText(DayCount days) {
    const QDateTime dateTime = fromDayCount(days);
    if (!dateTime.isValid())
        return {};
    return dateTime.date().toString(formatSettings().shortDateFormat);
}

QString dateTimeText(DayCount days) {
    const QDateTime dateTime = fromDayCount(days);
    if (!dateTime.isValid())
        return {};
    const QString date = dateTime.date().toString(formatSettings().shortDateFormat);
    if (dateTime.time().msecsSinceStartOfDay() == 0)
        return date;
    return date + QLatin1Char(' ') + dateTime.time().toString(QStringLiteral("hh:mm:ss"));
}

QString logStampText(const QDateTime& dateTime) {
    return dateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz"));
}

// -------------------------------------------------------------------------------------------------------
// Rounding

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    return toDouble(roundDecimal(decimalText(value, Digits::Working), decimals, HalfRule::ToEven));
}

double roundHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    return toDouble(roundDecimal(decimalText(value, Digits::Working), decimals, HalfRule::AwayFromZero));
}

// -------------------------------------------------------------------------------------------------------
// Upper case

QString upperAscii(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

QString upperFull(const QString& text) {
    return text.toUpper();
}

} // namespace common
