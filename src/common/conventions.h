#pragma once
// Text, number and date conventions of the workstation. Every piece of the system that turns a
// number or a date into text (or back) goes through here, so that all of them agree with the
// workstation's format settings.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace common {

// Raised when a text cannot be read as a number or a date.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The workstation's format settings. They default to Brazilian Portuguese and are a setting of the
// installation (see formatSettings()/setFormatSettings()).
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt date pattern
};

// Process-wide settings; reading is thread-safe, changing them is done at start-up.
FormatSettings formatSettings();
void setFormatSettings(const FormatSettings& settings);

// What the installation asks for: the defaults, with the decimal separator taken from the environment
// variable STATION_DECIMAL_SEPARATOR when it holds one usable character ('.' also turns the thousands
// separator into ','). Read afresh on each call; formatSettings() starts from it at its first use.
FormatSettings installationFormatSettings();

// A number "written as a decimal number": up to 15 significant digits, the workstation's decimal
// separator, no thousands separator, no exponent for ordinary magnitudes.
QString numberToText(double value);
QString numberToText(double value, const FormatSettings& settings);

// A number formatted by a pattern: '0' digit, '#' optional digit, ',' thousands, '.' decimal point,
// ';' sections (positive;negative;zero), quoted literals and any other character copied.
// The output uses the workstation's separators. Halves are rounded away from zero.
QString formatNumber(const QString& pattern, double value);
QString formatNumber(const QString& pattern, double value, const FormatSettings& settings);

// Text to number with the workstation's decimal separator; leading/trailing blanks allowed.
// Throws ConversionError ("'abc' não é um valor numérico válido") when the text is not a number.
double textToNumber(const QString& text);
double textToNumber(const QString& text, const FormatSettings& settings);
// Same, giving `fallback` instead of throwing.
double textToNumber(const QString& text, double fallback, const FormatSettings& settings);

// Date-times are day counts since 1899-12-30 with the time of day as the fraction.
using DayCount = double;
DayCount toDayCount(const QDateTime& dateTime);
DayCount toDayCount(const QDate& date);
QDateTime fromDayCount(DayCount days);
// The calendar date of a whole day count, the inverse of toDayCount(QDate): no time of day, no zone.
// Invalid beyond the calendar's range.
QDate dateOfDayCount(qint64 wholeDays);
DayCount nowDayCount(); // local wall clock

// Short date "dd/mm/yyyy" (the workstation's short date format) and log stamps
// "dd/mm/yyyy hh:mm:ss:zzz".
QString shortDateText(DayCount days);
QString dateTimeText(DayCount days); // short date, then " hh:mm:ss" (time omitted when midnight)
QString logStampText(const QDateTime& dateTime);

// Rounding to a number of decimals.
double roundHalfEven(double value, int decimals = 0);
double roundHalfAwayFromZero(double value, int decimals = 0);

// Upper case: ASCII letters only, or the locale's full upper-casing (accented letters included).
// Drops every character up to the blank (control characters included) at both ends.
QString trimBlanksAndControls(const QString& text);
QString upperAscii(const QString& text);
QString upperFull(const QString& text);

} // namespace common
