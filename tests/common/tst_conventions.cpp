/*
 * Table-driven checks of the shared conventions for numbers, dates, rounding, letter case and code
 * page text. A slot ending in _data fills a table, and the slot named without that ending then
 * runs once per row, fetching the columns by name. Doubles under an equality check are compared as
 * 17-digit text, so a result one step off fails. The number slots pass their separators in, while
 * two slots change the process-wide settings or an environment variable; cleanup() resets both so
 * that later rows start from the defaults.
 */
#include "common/code_page.h"
#include "common/conventions.h"

#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace common;

namespace {

// The thousands separator is whichever of comma and dot the decimal one is not, so the two can't
// coincide: '.' gives ',' and ',' gives '.'. The short date format keeps its default.
FormatSettings settingsWith(QChar decimalSeparator) {
    FormatSettings settings;
    settings.decimalSeparator = decimalSeparator;
    settings.thousandSeparator = decimalSeparator == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    return settings;
}

// Doubles compared bit for bit (through their round-trip text, which also reads well in a failure):
// a rounding that lands one step away from the intended decimal is exactly the fault looked for here.
QString exact(double value) {
    // Seventeen significant digits tell any two finite doubles apart, while QCOMPARE on plain
    // doubles tolerates a small relative difference. 0.1 + 0.2 reads 0.30000000000000004 here and
    // 0.3 reads 0.29999999999999999.
    return QString::number(value, 'g', 17);
}

// The fields are wall-clock time in the machine's own zone, the same clock that the day counts are
// measured on.
QDateTime localAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

// One millisecond as a fraction of a day, which has 86,400,000 of them; about 1.16e-8.
constexpr double kMsec = 1.0 / 86400000.0;

} // namespace

// Qt Test runs the private slots in the order they are declared, all on one object. A _data slot
// is not a test itself; it is tied to its test by name alone, so the two must be renamed together.
class TestConventions : public QObject {
    Q_OBJECT

private slots:
    void codePage1252_data();
    void codePage1252();
    void trimBlanksAndControls_data();
    void trimBlanksAndControls();
    void cleanup();

    void numberToText_data();
    void numberToText();
    void formatNumber_data();
    void formatNumber();
    void textToNumber_data();
    void textToNumber();

    void dayCount_data();
    void dayCount();
    void dayCountRoundsToMillisecond_data();
    void dayCountRoundsToMillisecond();
    void dayCountRoundTrip_data();
    void dayCountRoundTrip();
    void nowDayCountIsLocalClock();
    void dateTexts_data();
    void dateTexts();
    void logStamp_data();
    void logStamp();

    void rounding_data();
    void rounding();
    void upperCase_data();
    void upperCase();

    void installationSettings_data();
    void installationSettings();
    void settingsAreProcessWide();
};

// Runs after each row, also after a failed one. Without it the dot separator or the environment
// value left by one test would change the results of tests that rely on the defaults.
void TestConventions::cleanup() {
    setFormatSettings(FormatSettings{});
    qunsetenv("STATION_DECIMAL_SEPARATOR");
}

// ---------------------------------------------------------------------------------------------------------

void TestConventions::numberToText_data() {
    // Rows must stream their values in this column order and with these exact types; a plain
    // string literal is stored as a QString.
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("expected");

    // Has to be a QChar object, because a QLatin1Char streamed into the row would not match the
    // column type.
    const QChar comma(QLatin1Char(','));
    QTest::newRow("integer") << 12340.0 << comma << "12340";
    QTest::newRow("fraction") << 12.5 << comma << "12,5";
    // The sum is stored as 0.30000000000000004; limiting the text to 15 significant digits removes
    // the tail.
    QTest::newRow("binary noise dropped") << 0.1 + 0.2 << comma << "0,3";
    QTest::newRow("negative") << -0.5 << comma << "-0,5";
    QTest::newRow("zero") << 0.0 << comma << "0";
    QTest::newRow("negative zero") << -0.0 << comma << "0";
    // Sixteen digits long and still written plainly, whereas 1e20 below takes an exponent.
    QTest::newRow("1e15 plain") << 1e15 << comma << "1000000000000000";
    // Nine digits before the separator leave six of the 15 for decimals, so .123456789 rounds to
    // .123457.
    QTest::newRow("15 significant digits") << 123456789.123456789 << comma << "123456789,123457";
    QTest::newRow("one third") << 1.0 / 3.0 << comma << "0,333333333333333";
    // Rounding at the 15th digit carries through all the nines, and the zeros it leaves are
    // dropped along with the separator.
    QTest::newRow("carry at 15th digit") << 9.9999999999999982 << comma << "10";
    QTest::newRow("smallest plain") << 0.0001 << comma << "0,0001";
    // The exponent is written without zero padding or a plus sign: E-5 rather than E-05, and E20
    // in the next row.
    QTest::newRow("small with exponent") << 0.000015 << comma << "1,5E-5";
    QTest::newRow("large with exponent") << 1e20 << comma << "1E20";
    QTest::newRow("negative large") << -1.5e20 << comma << "-1,5E20";
    QTest::newRow("dot decimal") << -1234.5 << QChar(QLatin1Char('.')) << "-1234.5";
    QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << comma << "-INF";
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << comma << "NAN";
}

void TestConventions::numberToText() {
    QFETCH(double, value);
    QFETCH(QChar, decimal);
    QFETCH(QString, expected);
    const FormatSettings settings = settingsWith(decimal);

    // The namespace must be spelled out: inside the class the bare name finds this slot, which
    // takes no arguments. The read-back below leaves out zero because minus zero loses its sign in
    // the text.
    const QString text = common::numberToText(value, settings);
    QCOMPARE(text, expected);
    // Whatever is written must read back as the same 15-digit value, exponent forms included.
    if (std::isfinite(value) && value != 0)
        QCOMPARE(exact(common::textToNumber(text, settings)),
                 exact(QString::number(value, 'g', 15).toDouble()));
}

void TestConventions::formatNumber_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QString>("expected");

    const QChar comma(QLatin1Char(','));
    const QChar dot(QLatin1Char('.'));
    // Patterns the station writes weights, amounts and numbers with.
    QTest::newRow("weight with unit") << "0.000 Kg" << 12.3456 << comma << "12,346 Kg";
    // With a single section, a negative value is formatted by its magnitude and gets a minus in
    // front.
    QTest::newRow("negative weight with unit") << "0.000 Kg" << -12.3456 << comma << "-12,346 Kg";
    QTest::newRow("grouped") << "#,##0.00" << 1234.5 << comma << "1.234,50";
    QTest::newRow("grouped zero") << "#,##0.00" << 0.0 << comma << "0,00";
    QTest::newRow("grouped negative") << "#,##0.00" << -1234.5 << comma << "-1.234,50";
    QTest::newRow("grouped millions") << "#,##0.00" << 1234567.891 << comma << "1.234.567,89";
    QTest::newRow("grouped 1e15") << "#,##0" << 1e15 << comma << "1.000.000.000.000.000";
    // 9.995 is stored slightly below that decimal, yet it must round up to 10,00: the half is
    // judged on the decimal digits, not on the binary value.
    QTest::newRow("carry to integer") << "#,##0.00" << 9.995 << comma << "10,00";
    QTest::newRow("carry into new group") << "#,##0.00" << 999.995 << comma << "1.000,00";
    QTest::newRow("grouped, dot decimal") << "#,##0.00" << 1234.5 << dot << "1,234.50";
    // A semicolon separates the section for positive values from the one for negative values. The
    // comma before the first digit place asks for grouping, and it is always a comma in the
    // pattern, whatever separator the settings write.
    QTest::newRow("sections positive") << ",0.000;-,0.000" << 1234.5678 << comma << "1.234,568";
    // The minus comes from the section's own literal, so the value must go in by magnitude, or
    // there would be two signs.
    QTest::newRow("sections negative") << ",0.000;-,0.000" << -2.5 << comma << "-2,500";
    QTest::newRow("sections negative grouped") << ",0.000;-,0.000" << -1234.5 << comma << "-1.234,500";
    QTest::newRow("zero padded") << "00000000" << 123.0 << comma << "00000123";
    QTest::newRow("three digits") << "000" << 7.0 << comma << "007";
    // Digit places set a minimum width, not a maximum; extra integer digits are written in full
    // rather than cut.
    QTest::newRow("more digits than places") << "000" << 12345.0 << comma << "12345";
    QTest::newRow("decimal half stored below") << "#####0.00" << 12.345 << comma << "12,35";
    // Another half stored just below (2.67499999999999982), which still rounds up because its
    // decimal text ends in 5.
    QTest::newRow("decimal half 2.675") << "0.00" << 2.675 << comma << "2,68";
    QTest::newRow("rounds to zero") << "#####0.00" << 0.004 << comma << "0,00";
    // Halves move away from zero, so 2.5 gives 3 and -2.5 gives -3; rounding half to even would
    // give 2 and -2.
    QTest::newRow("integer half away") << "0" << 2.5 << comma << "3";
    QTest::newRow("negative integer half away") << "0" << -2.5 << comma << "-3";
    // A negative that rounds to nothing is shown without a minus, in whichever section writes it.
    QTest::newRow("negative rounds to zero") << "#,##0.00" << -0.001 << comma << "0,00";
    QTest::newRow("negative section rounds to zero") << ",0.000;-,0.000" << -0.0001 << comma << "0,000";
    // The parentheses replace the minus: a negative section of its own decides how the sign is
    // shown.
    QTest::newRow("own negative section") << "0.00;(0.00);'zero'" << -1.5 << comma << "(1,50)";
    QTest::newRow("zero section") << "0.00;(0.00);'zero'" << 0.0 << comma << "zero";
    // The section is chosen again after rounding: -0.001 has no digits left at two decimals, so
    // the zero section writes it, not the negative one.
    QTest::newRow("rounded to zero section") << "0.00;(0.00);'zero'" << -0.001 << comma << "zero";
    // An empty negative section falls back to the first one with a minus added. 1.25 is an exact
    // half at one decimal and goes away from zero to 1,3.
    QTest::newRow("empty negative section") << "0.0;;'nada'" << -1.25 << comma << "-1,3";
    // Inside either kind of quote, the characters ; and # are plain text, so this pattern has one
    // section only.
    QTest::newRow("quoted literals") << "'Peso: '0.0\" kg;#\"" << 3.25 << comma << "Peso: 3,3 kg;#";
    // Digits fill the places from the right and the literal keeps its position between them: 34
    // goes after the dash and 12 before it.
    QTest::newRow("literal between digits") << "00-00" << 1234.0 << comma << "12-34";
    QTest::newRow("optional decimals used") << "0.0#" << 1.256 << comma << "1,26";
    // A # place shows its digit only when needed, so 1.5 has no trailing zero, while 1.256 above
    // uses both places.
    QTest::newRow("optional decimals dropped") << "0.0#" << 1.5 << comma << "1,5";
    // Without a 0 before the separator, a value below one has no leading zero.
    QTest::newRow("no required integer digit") << "#.##" << 0.5 << comma << ",5";
    // When rounding leaves no decimals, the separator goes too: 1.001 becomes "1", not "1,".
    QTest::newRow("no decimals left") << "0.##" << 1.001 << comma << "1";
    QTest::newRow("no integer places") << ".00" << 12.5 << comma << "12,50";
}

void TestConventions::formatNumber() {
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QChar, decimal);
    QFETCH(QString, expected);

    QCOMPARE(common::formatNumber(pattern, value, settingsWith(decimal)), expected);
}

// For rows marked invalid, the expected number is only a filler; the test reads it just when valid
// is true.
void TestConventions::textToNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("expected");

    const QChar comma(QLatin1Char(','));
    const QChar dot(QLatin1Char('.'));
    QTest::newRow("decimal comma") << "12,5" << comma << true << 12.5;
    QTest::newRow("blanks and sign") << "  -0,5\t" << comma << true << -0.5;
    QTest::newRow("plus sign") << "+3" << comma << true << 3.0;
    QTest::newRow("leading separator") << ",25" << comma << true << 0.25;
    QTest::newRow("exponent") << "1,5E3" << comma << true << 1500.0;
    QTest::newRow("negative exponent") << "15e-1" << comma << true << 1.5;
    // Leading zeros are ignored and do not switch the base to octal.
    QTest::newRow("pre-label digits") << "0000004567" << comma << true << 4567.0;
    QTest::newRow("dot decimal") << "12.5" << dot << true << 12.5;

    QTest::newRow("empty") << "" << comma << false << 0.0;
    QTest::newRow("blanks") << "   " << comma << false << 0.0;
    QTest::newRow("letters") << "abc" << comma << false << 0.0;
    QTest::newRow("trailing letters") << "12g" << comma << false << 0.0;
    // Grouped text is refused, so what formatNumber writes with a grouping pattern can't always be
    // read back: 1234.5 comes out as "1.234,50".
    QTest::newRow("thousands separator") << "1.234,5" << comma << false << 0.0;
    QTest::newRow("other separator") << "12.5" << comma << false << 0.0;
    QTest::newRow("comma when dot decimal") << "12,5" << dot << false << 0.0;
    QTest::newRow("two separators") << "1,2,3" << comma << false << 0.0;
    QTest::newRow("separator alone") << "," << comma << false << 0.0;
    QTest::newRow("sign alone") << "-" << comma << false << 0.0;
    QTest::newRow("blank after sign") << "- 5" << comma << false << 0.0;
    QTest::newRow("trailing sign") << "5-" << comma << false << 0.0;
    QTest::newRow("exponent without digits") << "1e" << comma << false << 0.0;
    // A number too large for a double counts as invalid input rather than coming back as infinity.
    QTest::newRow("overflow") << "1e999" << comma << false << 0.0;
    QTest::newRow("infinity word") << "inf" << comma << false << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << comma << false << 0.0;
}

void TestConventions::textToNumber() {
    QFETCH(QString, text);
    QFETCH(QChar, decimal);
    QFETCH(bool, valid);
    QFETCH(double, expected);
    const FormatSettings settings = settingsWith(decimal);

    // No valid row expects -7.25, so getting the fallback can't be mistaken for a successful
    // conversion.
    const double fallback = -7.25;
    QCOMPARE(exact(common::textToNumber(text, fallback, settings)), exact(valid ? expected : fallback));
    if (valid) {
        QCOMPARE(exact(common::textToNumber(text, settings)), exact(expected));
        return;
    }
    // The overload without a fallback must throw for the same texts. QFAIL covers a call that
    // returns normally.
    try {
        common::textToNumber(text, settings);
        QFAIL("no conversion error");
    } catch (const ConversionError& error) {
        // The message quotes the input as it was given, blanks included, and what() holds UTF-8
        // bytes.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("'%1' não é um valor numérico válido").arg(text));
    }
}

// ---------------------------------------------------------------------------------------------------------

void TestConventions::dayCount_data() {
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("days");

    // Day zero is 30 December 1899, which makes 1 January 1900 day 2. The fraction is the share of
    // the day gone by, so noon adds .5.
    QTest::newRow("origin") << localAt(1899, 12, 30) << 0.0;
    QTest::newRow("1900-01-01") << localAt(1900, 1, 1) << 2.0;
    QTest::newRow("2000-01-01") << localAt(2000, 1, 1) << 36526.0;
    QTest::newRow("noon") << localAt(2026, 12, 15, 12) << 46371.5;
    QTest::newRow("evening") << localAt(2026, 12, 15, 18) << 46371.75;
    // Before the origin the day counts backwards and the time of day still forwards.
    QTest::newRow("day before origin, morning") << localAt(1899, 12, 29, 6) << -1.25;
    // The whole part -2 names 28 December and .75 is 18:00 on that day. Within a day before the
    // origin, a later time therefore has a smaller number, and such counts can't be ordered by
    // plain comparison.
    QTest::newRow("two days before, evening") << localAt(1899, 12, 28, 18) << -2.75;
}

void TestConventions::dayCount() {
    QFETCH(QDateTime, dateTime);
    QFETCH(double, days);

    QCOMPARE(exact(toDayCount(dateTime)), exact(days));
    // The date-only overload gives the whole part, cut towards zero: -1.25 belongs to day -1,
    // where std::floor would give -2.
    QCOMPARE(exact(toDayCount(dateTime.date())), exact(std::trunc(days)));
    QCOMPARE(fromDayCount(days), dateTime);
}

void TestConventions::dayCountRoundsToMillisecond_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("expected");

    // Doubles of this size are about 0.0006 ms apart, so a 0.4 ms offset survives in the input and
    // must be rounded off.
    QTest::newRow("just above noon") << 46371.5 + 0.4 * kMsec << localAt(2026, 12, 15, 12);
    QTest::newRow("just below noon") << 46371.5 - 0.4 * kMsec << localAt(2026, 12, 15, 12);
    // The offset is 0.6 ms, past the half, so it rounds up to a whole millisecond.
    QTest::newRow("half a millisecond") << 46371.5 + 0.6 * kMsec << localAt(2026, 12, 15, 12, 0, 0, 1);
    // 1e-10 of a day is under 0.01 ms, so the time rounds to 24:00 and the date has to move on
    // with it.
    QTest::newRow("carry into next day") << 46372.0 - 1e-10 << localAt(2026, 12, 16);
    // Read unrounded, this is day -1 shortly before midnight, yet the answer is 28 December, not
    // the 30th. That is what rounding the number to -2.0 gives before it is split into day and
    // time.
    QTest::newRow("carry before origin") << -2.0 + 1e-10 << localAt(1899, 12, 28);
}

void TestConventions::dayCountRoundsToMillisecond() {
    QFETCH(double, days);
    QFETCH(QDateTime, expected);

    QCOMPARE(fromDayCount(days), expected);
}

void TestConventions::dayCountRoundTrip_data() {
    QTest::addColumn<QDateTime>("dateTime");

    // The last and first milliseconds of a day are where a rounding slip would also change the
    // date.
    QTest::newRow("last millisecond of a day") << localAt(2026, 12, 15, 23, 59, 59, 999);
    QTest::newRow("first millisecond of a day") << localAt(2026, 12, 15, 0, 0, 0, 1);
    QTest::newRow("odd milliseconds") << localAt(1970, 1, 1, 12, 34, 56, 789);
    // At almost three million days, neighbouring doubles are about 0.04 ms apart, still fine
    // enough to recover each millisecond.
    QTest::newRow("far future") << localAt(9999, 12, 31, 23, 59, 59, 999);
    QTest::newRow("before origin") << localAt(1899, 12, 29, 23, 59, 59, 999);
    QTest::newRow("long before origin") << localAt(1800, 3, 1, 0, 0, 0, 7);
}

void TestConventions::dayCountRoundTrip() {
    QFETCH(QDateTime, dateTime);

    QCOMPARE(fromDayCount(toDayCount(dateTime)), dateTime);
}

// Reading the clock on both sides avoids guessing how long the calls take. The bounds are
// inclusive because all three readings may fall in the same millisecond; the order holds as long
// as the local clock isn't set back in between.
void TestConventions::nowDayCountIsLocalClock() {
    const double before = toDayCount(QDateTime::currentDateTime());
    const double now = nowDayCount();
    const double after = toDayCount(QDateTime::currentDateTime());
    QVERIFY2(before <= now && now <= after,
             qPrintable(QStringLiteral("%1 <= %2 <= %3").arg(exact(before), exact(now), exact(after))));
}

void TestConventions::dateTexts_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("dateTime");

    QTest::newRow("noon") << 46371.5 << "15/12/2026"
                          << "15/12/2026 12:00:00";
    // A time of exactly midnight leaves only the date; one second later, in the next row, the time
    // part appears.
    QTest::newRow("midnight omits time") << 46371.0 << "15/12/2026"
                                         << "15/12/2026";
    QTest::newRow("one second past midnight") << 46371.0 + 1.0 / 86400 << "15/12/2026"
                                              << "15/12/2026 00:00:01";
    // The value is about a microsecond short of midnight. Both texts must round before taking the
    // date, or they would show the 15th.
    QTest::newRow("rounds up to midnight") << 46371.99999999999 << "16/12/2026"
                                           << "16/12/2026";
    QTest::newRow("early date") << 2.75 << "01/01/1900"
                                << "01/01/1900 18:00:00";
}

void TestConventions::dateTexts() {
    QFETCH(double, days);
    QFETCH(QString, shortDate);
    QFETCH(QString, dateTime);

    // Neither call takes settings, so both use the process-wide ones, which cleanup() returned to
    // their defaults after the previous row.
    QCOMPARE(shortDateText(days), shortDate);
    QCOMPARE(dateTimeText(days), dateTime);
}

void TestConventions::logStamp_data() {
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");

    // Fields are padded to fixed widths, with three digits for milliseconds, set off by a colon
    // like the other time fields.
    QTest::newRow("padded fields") << localAt(2026, 2, 5, 8, 5, 3, 7) << "05/02/2026 08:05:03:007";
    QTest::newRow("end of day") << localAt(2026, 12, 15, 23, 59, 59, 999) << "15/12/2026 23:59:59:999";
    // Unlike dateTimeText, the log stamp writes the time at midnight too.
    QTest::newRow("midnight kept") << localAt(2026, 12, 15) << "15/12/2026 00:00:00:000";
}

void TestConventions::logStamp() {
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);

    QCOMPARE(logStampText(dateTime), expected);
}

// ---------------------------------------------------------------------------------------------------------

void TestConventions::rounding_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("halfEven");
    QTest::addColumn<double>("awayFromZero");

    // The two functions part only on ties: 2.5 goes to the even 2 or away from zero to 3, while
    // 3.5 goes to 4 either way.
    QTest::newRow("2.5") << 2.5 << 0 << 2.0 << 3.0;
    QTest::newRow("3.5") << 3.5 << 0 << 4.0 << 4.0;
    QTest::newRow("-2.5") << -2.5 << 0 << -2.0 << -3.0;
    QTest::newRow("below half") << 2.4999 << 0 << 2.0 << 2.0;
    QTest::newRow("above half") << 2.5001 << 0 << 3.0 << 3.0;
    QTest::newRow("0.125 exact half") << 0.125 << 2 << 0.12 << 0.13;
    QTest::newRow("-0.125") << -0.125 << 2 << -0.12 << -0.13;
    // Treated as a decimal tie although the stored value is lower. The digit before the 5 is 7,
    // which is odd, so half-even also goes up to 2.68.
    QTest::newRow("2.675 stored below half") << 2.675 << 2 << 2.68 << 2.68;
    // Here the digit before the tie is an even 0, so half-even stays at 1.0 and the other function
    // goes to 1.01.
    QTest::newRow("1.005 stored below half") << 1.005 << 2 << 1.0 << 1.01;
    QTest::newRow("0.285 stored above half") << 0.285 << 2 << 0.28 << 0.29;
    QTest::newRow("carry through nines") << 9.995 << 2 << 10.0 << 10.0;
    QTest::newRow("three decimals") << 12.3455 << 3 << 12.346 << 12.346;
    // Negative decimals round to the left of the separator: -1 means tens, and 125 lies halfway
    // between 120 and 130.
    QTest::newRow("tens") << 125.0 << -1 << 120.0 << 130.0;
    QTest::newRow("to zero") << 0.0049 << 2 << 0.0 << 0.0;
    QTest::newRow("negative to zero") << -0.4 << 0 << 0.0 << 0.0;
    QTest::newRow("binary noise") << 0.1 + 0.2 << 2 << 0.3 << 0.3;
    // Sixteen digits must come through unchanged; going through 15-digit text would turn it into
    // 1234567890123460.
    QTest::newRow("already whole, large")
        << 1234567890123457.0 << 0 << 1234567890123457.0 << 1234567890123457.0;
    // The half is held exactly at this size, so it is a real tie even though it lies beyond the
    // 15th digit.
    QTest::newRow("half, large") << 1000000000000000.5 << 0 << 1000000000000000.0 << 1000000000000001.0;
    // Carrying past the largest double overflows; it must not come out as nothing.
    QTest::newRow("carry past the largest double")
        << -std::numeric_limits<double>::max() << -308 << -std::numeric_limits<double>::infinity()
        << -std::numeric_limits<double>::infinity();
}

void TestConventions::rounding() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(double, halfEven);
    QFETCH(double, awayFromZero);

    // Going through exact() matters here, since a tolerant comparison would accept a neighbour of
    // the intended decimal.
    QCOMPARE(exact(roundHalfEven(value, decimals)), exact(halfEven));
    QCOMPARE(exact(roundHalfAwayFromZero(value, decimals)), exact(awayFromZero));
}

void TestConventions::upperCase_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ascii");
    QTest::addColumn<QString>("full");

    QTest::newRow("plain") << "com1 abc-xyz 09"
                           << "COM1 ABC-XYZ 09"
                           << "COM1 ABC-XYZ 09";
    // The ASCII version changes only a to z, so the accented first letter stays small; the full
    // version raises it as well.
    QTest::newRow("accented") << "ímpar"
                              << "íMPAR"
                              << "ÍMPAR";
    QTest::newRow("cedilla and tilde") << "balança ção"
                                       << "BALANçA çãO"
                                       << "BALANÇA ÇÃO";
    QTest::newRow("already upper") << "ÁGUA"
                                   << "ÁGUA"
                                   << "ÁGUA";
}

void TestConventions::upperCase() {
    QFETCH(QString, text);
    QFETCH(QString, ascii);
    QFETCH(QString, full);

    QCOMPARE(upperAscii(text), ascii);
    QCOMPARE(upperFull(text), full);
}

// ---------------------------------------------------------------------------------------------------------

void TestConventions::installationSettings_data() {
    QTest::addColumn<QString>("environment"); // null: variable not set
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("thousands");

    const QChar comma(QLatin1Char(','));
    const QChar dot(QLatin1Char('.'));
    // A null QString stands for an unset variable, which gives the default comma and dot.
    QTest::newRow("not set") << QString() << comma << dot;
    QTest::newRow("dot") << "." << dot << comma;
    QTest::newRow("comma") << "," << comma << dot;
    // A longer value is refused as a whole: taking just its first character would have given a dot
    // here.
    QTest::newRow("two characters") << ".," << comma << dot;
    // A digit or a blank can't serve as the separator, so the default pair applies.
    QTest::newRow("digit") << "5" << comma << dot;
    QTest::newRow("blank") << " " << comma << dot;
}

void TestConventions::installationSettings() {
    QFETCH(QString, environment);
    QFETCH(QChar, decimal);
    QFETCH(QChar, thousands);

    if (environment.isNull())
        qunsetenv("STATION_DECIMAL_SEPARATOR");
    else
        qputenv("STATION_DECIMAL_SEPARATOR", environment.toUtf8());
    // The variable must be in place before this call, which reads the environment. The thousands
    // separator has no variable of its own here and follows from the decimal one.
    const FormatSettings settings = installationFormatSettings();
    QCOMPARE(settings.decimalSeparator, decimal);
    QCOMPARE(settings.thousandSeparator, thousands);
    QCOMPARE(settings.shortDateFormat, QStringLiteral("dd/MM/yyyy"));
}

// Settings changed on one thread (start-up runs wherever the host calls in) must be the ones every other
// thread formats with, through the overloads that take no settings.
void TestConventions::settingsAreProcessWide() {
    FormatSettings english = settingsWith(QLatin1Char('.'));
    english.shortDateFormat = QStringLiteral("yyyy-MM-dd");
    // The lambda holds its own copy of the settings, and the thread doesn't run until start().
    QThread* setter = QThread::create([english] { setFormatSettings(english); });
    setter->start();
    // Waiting ensures the settings are in place before they are read below and the thread has
    // ended before its object is deleted.
    QVERIFY(setter->wait(5000));
    delete setter;

    // A per-thread copy of the settings would still show the comma here.
    QCOMPARE(formatSettings().decimalSeparator, QChar(QLatin1Char('.')));
    QCOMPARE(common::numberToText(12.5), QStringLiteral("12.5"));
    QCOMPARE(common::formatNumber(QStringLiteral("#,##0.00"), 1234.5), QStringLiteral("1,234.50"));
    QCOMPARE(exact(common::textToNumber(QStringLiteral("12.5"))), exact(12.5));
    // With a dot as decimal separator, the comma becomes the thousands separator, which input may
    // not contain.
    QVERIFY_THROWS_EXCEPTION(ConversionError, common::textToNumber(QStringLiteral("12,5")));
    // The date follows the changed format, while the time part in the next check keeps its usual
    // form.
    QCOMPARE(shortDateText(46371.5), QStringLiteral("2026-12-15"));
    QCOMPARE(dateTimeText(46371.5), QStringLiteral("2026-12-15 12:00:00"));
}

// Runs on a core application without a GUI, so the suite needs no display.
QTEST_GUILESS_MAIN(TestConventions)
// Bytes of the line equipment's sockets and the texts they stand for, both ways.
void TestConventions::codePage1252_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("200: Transa") << QStringLiteral("200: Transa");
    QTest::newRow("latin letters") << QByteArray("\xe7\xe3o \xc9") << QStringLiteral("ção É");
    // These bytes are where the code page differs from Latin-1, which has control characters
    // there.
    QTest::newRow("euro and quotes") << QByteArray("\x80 \x93x\x94") << QStringLiteral("€ “x”");
    // The code page assigns no character to these five bytes. Mapping each to the control
    // character of the same number lets them convert back unchanged.
    QTest::newRow("undefined bytes stay controls")
        << QByteArray("\x81\x8d\x8f\x90\x9d") << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestConventions::codePage1252() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(common::fromCodePage1252(bytes), text);
    QCOMPARE(common::toCodePage1252(text), bytes);
    // The arrow isn't in the code page and becomes a single question mark, without disturbing the
    // bytes before it.
    QCOMPARE(common::toCodePage1252(text + QStringLiteral("→")), bytes + '?');
}

void TestConventions::trimBlanksAndControls_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    // Controls and blanks are stripped together, in whatever order they are mixed. The blank after
    // \x02 also ends the escape, which would otherwise take in the digits that follow.
    QTest::newRow("framing characters") << QStringLiteral("\x02 12,345 \x03\r\n") << QStringLiteral("12,345");
    QTest::newRow("inner blanks kept") << QStringLiteral(" a  b ") << QStringLiteral("a  b");
    QTest::newRow("only controls") << QStringLiteral("\x01\x1f ") << QString();
    // Letters beyond ASCII must not count as controls, or the ç at the start would be lost.
    QTest::newRow("accented ends kept") << QStringLiteral("ção") << QStringLiteral("ção");
}

void TestConventions::trimBlanksAndControls() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(common::trimBlanksAndControls(text), trimmed);
}

#include "tst_conventions.moc"
