#include "common/conventions.h"

#include "common/decimal.h"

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
        // Own copy of the text: a literal of a library that is later unloaded must not stay behind.
        m_settings.shortDateFormat =
            QString(settings.shortDateFormat.constData(), settings.shortDateFormat.size());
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
// Number texts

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
QString applySection(const QString& section, const SectionShape& shape, const Decimal& rounded,
                     const FormatSettings& settings) {
    QString integerDigits = rounded.integerDigits();
    const QString fractionDigits = rounded.fractionDigits();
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
    const Decimal text = Decimal::fromDouble(value, Decimal::Digits::Fifteen);
    const int exponent = text.exponent();
    if (exponent < kSmallestPlainExponent || exponent > kLargestPlainExponent) {
        const QString sign = text.isNegative() ? QStringLiteral("-") : QString();
        return sign + text.mantissa(settings.decimalSeparator) + QLatin1Char('E') + QString::number(exponent);
    }
    return text.plainText(settings.decimalSeparator);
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
    const Decimal rounded = Decimal::fromDouble(std::fabs(value))
                                .rounded(shape.fractionPlaceholders, Decimal::Rounding::HalfAwayFromZero);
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

QDate dateOfDayCount(qint64 wholeDays) {
    return dayCountOrigin().addDays(wholeDays);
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
    const QDate date = dateOfDayCount(static_cast<qint64>(whole));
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
    return Decimal::fromDouble(value).rounded(decimals, Decimal::Rounding::HalfEven).toDouble();
}

double roundHalfAwayFromZero(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    return Decimal::fromDouble(value).rounded(decimals, Decimal::Rounding::HalfAwayFromZero).toDouble();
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

QString trimBlanksAndControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

} // namespace common
