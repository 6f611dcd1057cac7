// The server built-ins as the SQLite engine runs them. The known answers come from the server itself
// (label layouts and statements were written against it); the rest are the edges where a naive
// implementation goes wrong: binary rounding, carries, nulls and empty texts, day counts near a boundary.

#include "common/conventions.h"
#include "db/errors.h"
#include "db/oracle_functions.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <cmath>
#include <vector>

using db::DateTime;
using db::Value;
using Args = std::vector<Value>;

// QTest keeps each table cell in a QVariant, so a type used with addColumn or QFETCH must be
// declared as a metatype first. The macro specialises a Qt template and therefore stands at global
// scope, before the first use. The declaration for Args is for std::vector<Value> itself, since
// Args is only an alias.
Q_DECLARE_METATYPE(db::Value)
Q_DECLARE_METATYPE(Args)

namespace db {
// QCOMPARE finds this overload by argument-dependent lookup, which is why it sits in namespace db,
// where Value is declared, and not in the unnamed namespace below. It must return an array the
// test library can release with delete[], and QTest::toString provides that. Without it a failed
// comparison could not print the two values.
char* toString(const Value& value) {
    return QTest::toString(value.debugText());
}
} // namespace db

namespace {

namespace ora = db::oracle;

// A default-constructed Value. In the tables it plays several parts: a null handed to the
// function, an expected null result, a filler in the result column of rows that expect an error
// and, in some tables, an argument the caller left out.
const Value Null;

// A date-time at `days` (since 1899-12-30), plus a time of day in seconds.
Value date(double days, int seconds = 0) {
    // The divisor is a floating-point number on purpose: an integer division would turn any time
    // within the day into 0. For noon, 43200 / 86400.0 gives 0.5, so date(46371, 43200) holds
    // 46371.5. Most times of day, unlike noon, have no exact binary fraction, so the functions
    // under test get slightly inexact inputs, as they would from real day counts.
    return Value(DateTime{days + seconds / 86400.0});
}

// Turns a clock time into the seconds that date() and on() take: 13:05:07 gives 46800 + 300 + 7 =
// 47107. Nothing is range-checked.
constexpr int hms(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}

// A date-time on a calendar day, plus a time of day in seconds.
Value on(int year, int month, int day, int seconds = 0) {
    // Goes through date(), so that a row written with a calendar day and one written with a day
    // number hold the same kind of value and can be compared: on(2026, 12, 15) is the same day as
    // date(kDay).
    return date(common::toDayCount(QDate(year, month, day)), seconds);
}

// 2026-12-15 (a Tuesday, day 349 of the year) is day 46371.
constexpr double kDay = 46371;

// The tables store the session's characters as a plain string, decimal first and group second, and
// this turns it into the type the functions take. The string must be empty or hold at least two
// characters, because both places are read without a length check. Empty gives the
// default-constructed characters.
ora::NumericCharacters session(const QString& chars) {
    if (chars.isEmpty())
        return {};
    return {chars[0], chars[1]};
}

// Checks a call's result, or that it failed with the server error `error` (e.g. "ORA-01722").
template <typename Call> void checkOutcome(Call call, const Value& expected, const QString& error) {
    // The function under test is passed as a callable so that it runs inside this try block; a
    // result computed by the caller would throw before the check began. The QVERIFY2 and QCOMPARE
    // macros leave only this template when they fail, so a caller that checks two functions in a
    // row still runs the second one.
    try {
        const Value result = call();
        // A row that names an error must not return at all. This check comes before the comparison
        // because such rows carry a null as their expected value, and a function that wrongly
        // returned null would otherwise pass.
        QVERIFY2(error.isEmpty(),
                 qPrintable(QStringLiteral("expected %1, got %2").arg(error, result.debugText())));
        QCOMPARE(result, expected);
    } catch (const db::DatabaseError& e) {
        // An error in a row that expects a value fails here with the server's message, which says
        // more than a bare mismatch. Exceptions of other types are not caught and reach the test
        // runner.
        QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
        // The colon is part of the comparison so that the whole code has to match and not merely
        // its beginning: "ORA-0172" would not be accepted for a message starting with
        // "ORA-01722:".
        QVERIFY2(e.message().startsWith(error + QLatin1Char(':')), qPrintable(e.message()));
    }
}

} // namespace

// Runs the SQL built-ins of db::oracle against tables of inputs and known results. For each slot X
// the runner looks for a slot X_data, calls it once to fill the table, then calls X once per row,
// where QFETCH reads the columns by name and type. A table with an error column is checked through
// checkOutcome; the others compare directly, so an exception there is a failure. The class has no
// fields, so no row depends on another. A new test needs its slots declared here, or the runner
// will not find it.
class TestOracleFunctions : public QObject {
    Q_OBJECT

private slots:
    void parseNlsArgument_data();
    void parseNlsArgument();
    void nvl_data();
    void nvl();
    void decode_data();
    void decode();
    void greatestLeast_data();
    void greatestLeast();
    void truncRoundNumber_data();
    void truncRoundNumber();
    void truncRoundDate_data();
    void truncRoundDate();
    void toCharNumber_data();
    void toCharNumber();
    void toCharWithoutFormat_data();
    void toCharWithoutFormat();
    void toCharDate_data();
    void toCharDate();
    // The one test without a table: it builds its inputs and expected names in loops.
    void toCharNamesEveryDayAndMonth();
    void toNumber_data();
    void toNumber();
    void toDate_data();
    void toDate();
    void toDateReadsWhatToCharWrites_data();
    void toDateReadsWhatToCharWrites();
    void anEmptyFormatMakesTheResultNull_data();
    void anEmptyFormatMakesTheResultNull();
    void pad_data();
    void pad();
    void trimming_data();
    void trimming();
    void substr_data();
    void substr();
    void instr_data();
    void instr();
    void caseAndLength_data();
    void caseAndLength();
    void chr_data();
    void chr();
    void ascii_data();
    void ascii();
    void concat_data();
    void concat();
    void initcap_data();
    void initcap();
    void addMonths_data();
    void addMonths();
    void monthsBetween_data();
    void monthsBetween();
    void lastDay_data();
    void lastDay();
    void translate_data();
    void translate();
    void regexpReplace_data();
    void regexpReplace();
};

// The second column holds the two characters joined, decimal before group. An empty string there
// marks an argument that must be refused, so the test needs no separate error column.
void TestOracleFunctions::parseNlsArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("characters"); // decimal then group

    const QString rejected;
    QTest::newRow("label layouts' argument") << "NLS_NUMERIC_CHARACTERS=',.'" << QStringLiteral(",.");
    // Blanks around the name, the equals sign and the quoted text are allowed, and the parameter
    // name may be in lower case. The quoted part is still exactly two characters.
    QTest::newRow("blanks and lower case") << "  nls_numeric_characters = '.,' " << QStringLiteral(".,");
    QTest::newRow("one character") << "NLS_NUMERIC_CHARACTERS=','" << rejected;
    QTest::newRow("three characters") << "NLS_NUMERIC_CHARACTERS=',.;'" << rejected;
    // Two equal characters are refused because a number such as 1,234,5 could then not be split
    // into groups and decimals. The digit in the next row is refused on the same ground: it could
    // not be told from the digits of the number.
    QTest::newRow("same character twice") << "NLS_NUMERIC_CHARACTERS=',,'" << rejected;
    QTest::newRow("digit") << "NLS_NUMERIC_CHARACTERS='0.'" << rejected;
    QTest::newRow("unquoted") << "NLS_NUMERIC_CHARACTERS=,." << rejected;
    QTest::newRow("other parameter") << "NLS_DATE_LANGUAGE='PORTUGUESE'" << rejected;
    QTest::newRow("empty") << "" << rejected;
}

void TestOracleFunctions::parseNlsArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, characters);
    try {
        const ora::NumericCharacters parsed = ora::parseNlsArgument(argument);
        // Reaching this line means the argument was accepted, which is right only for rows that
        // list characters. The catch block holds the opposite check, so each row passes by exactly
        // one of the two ways, and a refusal must also carry the code ORA-12702.
        QVERIFY2(!characters.isEmpty(), "accepted a malformed argument");
        QCOMPARE(QString(parsed.decimal) + parsed.group, characters);
    } catch (const db::DatabaseError& e) {
        QVERIFY2(characters.isEmpty(), qPrintable(e.message()));
        QVERIFY(e.message().startsWith(QLatin1String("ORA-12702:")));
    }
}

// One input pair serves both functions. nvl gives the first value unless it is null, and then the
// second; nvl2 is called with the fixed text 'set' for the non-null case, so its result shows
// which branch was taken even where nvl returns the input itself.
void TestOracleFunctions::nvl_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("other");
    QTest::addColumn<Value>("nvlExpected");  // nvl(value, other)
    QTest::addColumn<Value>("nvl2Expected"); // nvl2(value, 'set', other)

    QTest::newRow("null") << Null << Value(0) << Value(0) << Value(0);
    // An empty text counts as null here, as it does throughout these tables, so both functions
    // fall through to "x". Zero in the next row is an ordinary value: a test for truth instead of
    // for null would wrongly choose the fallback.
    QTest::newRow("empty text is null") << Value("") << Value("x") << Value("x") << Value("x");
    QTest::newRow("zero is a value") << Value(0) << Value(1) << Value(0) << Value("set");
    // The fallback is itself an empty text, so the expected result is null and not a text of
    // length zero.
    QTest::newRow("empty fallback is null") << Null << Value("") << Null << Null;
    QTest::newRow("date kept") << date(kDay) << Null << date(kDay) << Value("set");
}

void TestOracleFunctions::nvl() {
    QFETCH(Value, value);
    QFETCH(Value, other);
    QFETCH(Value, nvlExpected);
    QFETCH(Value, nvl2Expected);
    QCOMPARE(ora::nvl(value, other), nvlExpected);
    QCOMPARE(ora::nvl2(value, Value("set"), other), nvl2Expected);
}

// The arguments are the value, then pairs of search and result, then an optional default. In {2,
// 1, "a", 2, "b", "c"} the value 2 misses the pair (1, "a"), matches (2, "b") and gives "b"; with
// 3 as the value no pair matches and the left-over "c" is the answer.
void TestOracleFunctions::decode_data() {
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    // Unlike SQL's equality, decode treats two nulls as equal, so a null value finds a null
    // search. A date against the same null search does not match and takes the default 0.
    QTest::newRow("null search matches null") << Args{Null, Null, 1, 0} << Value(1) << "";
    QTest::newRow("null search, value") << Args{date(kDay), Null, 1, 0} << Value(0) << "";
    QTest::newRow("empty text matches null") << Args{"", Null, "n", "v"} << Value("n") << "";
    QTest::newRow("integer against float") << Args{1, 1.0, "A", "B"} << Value("A") << "";
    // A number and a text are compared as numbers when the text reads as one, so 0 matches "0". A
    // text that is no number simply does not match, as the next row shows; it must not raise a
    // conversion error.
    QTest::newRow("number against numeric text") << Args{0, "0", "all", "one"} << Value("all") << "";
    QTest::newRow("number against other text") << Args{0, "x", "x", "none"} << Value("none") << "";
    QTest::newRow("texts exactly") << Args{"a", "A", 1} << Null << "";
    QTest::newRow("second pair") << Args{2, 1, "a", 2, "b", "c"} << Value("b") << "";
    QTest::newRow("default") << Args{3, 1, "a", 2, "b", "c"} << Value("c") << "";
    // With five arguments everything after the value belongs to a pair and nothing is left for a
    // default, so a value that matches no pair gives null.
    QTest::newRow("no default") << Args{3, 1, "a", 2, "b"} << Null << "";
    // The matching pair's result is null, and that null is the answer. An implementation that used
    // a null result as the sign of "no match" would go on to the default and return 0.
    QTest::newRow("zero weight means none") << Args{0, 0, Null, 0} << Null << "";
    QTest::newRow("weight kept") << Args{1.5, 0, Null, 1.5} << Value(1.5) << "";
    // Two arguments make a value and a search without a result, which is an error of its own and
    // not a null.
    QTest::newRow("too few arguments") << Args{1, 1} << Null << "ORA-00938";
}

void TestOracleFunctions::decode() {
    QFETCH(Args, arguments);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::decode(arguments); }, expected, error);
}

// The first argument decides how all of them are compared. Texts compare as texts, so "9" is
// greater than "10"; with the number 10 in front, the text "9" is turned into a number, and the
// result comes back as the number 9. The same call is checked for both functions, so a row that
// expects an error expects it from each.
void TestOracleFunctions::greatestLeast_data() {
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<Value>("greatest");
    QTest::addColumn<Value>("least");
    QTest::addColumn<QString>("error");

    QTest::newRow("numbers") << Args{1, 2.5, -3} << Value(2.5) << Value(-3) << "";
    QTest::newRow("any null") << Args{1, Null, 3} << Null << Null << "";
    QTest::newRow("empty text is null") << Args{"a", ""} << Null << Null << "";
    QTest::newRow("texts as texts") << Args{"10", "9"} << Value("9") << Value("10") << "";
    QTest::newRow("first a number") << Args{10, "9"} << Value(10) << Value(9) << "";
    // Texts are ordered by code point and not by the alphabet of a language: a is 97, b is 98 and
    // the accented letter is 225, so the accented letter is the greatest although a dictionary
    // would put it before b.
    QTest::newRow("code points") << Args{"a", "á", "b"} << Value("á") << Value("a") << "";
    // A date-time in front makes the plain number a day count, so the least value is expected as a
    // date-time and not as 46000.0.
    QTest::newRow("dates") << Args{date(kDay, hms(12, 0, 0)), 46000.0} << date(kDay, hms(12, 0, 0))
                           << date(46000) << "";
    QTest::newRow("non-numeric text") << Args{1, "x"} << Null << Null << "ORA-01722";
}

void TestOracleFunctions::greatestLeast() {
    QFETCH(Args, arguments);
    QFETCH(Value, greatest);
    QFETCH(Value, least);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::greatest(arguments); }, greatest, error);
    checkOutcome([&] { return ora::least(arguments); }, least, error);
}

// Rounding is on the decimal digits a user sees, with halves going away from zero. Null in the
// digits column asks for whole units, while an empty text there, as in the last row, makes both
// results null.
void TestOracleFunctions::truncRoundNumber_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("digits");
    QTest::addColumn<Value>("truncated");
    QTest::addColumn<Value>("rounded");

    // 2.675 and 1.005 are held just below their decimal halves.
    QTest::newRow("decimal half 2.675") << Value(2.675) << Value(2) << Value(2.67) << Value(2.68);
    // The nearest double to 1.005 is about 1.00499999999999989. Multiplying by 100, rounding and
    // dividing back would give 1.0; the row requires 1.01, the answer for the number as written.
    QTest::newRow("decimal half 1.005") << Value(1.005) << Value(2) << Value(1.0) << Value(1.01);
    // Rounding 9.995 to two places moves every digit and adds one in front, giving 10.00, while
    // truncation leaves 9.99.
    QTest::newRow("carry") << Value(9.995) << Value(2) << Value(9.99) << Value(10.0);
    // The half moves away from zero, so -2.5 rounds to -3; truncation goes towards zero and gives
    // -2. Rounding with floor(x + 0.5) would give -2 for both.
    QTest::newRow("negative half") << Value(-2.5) << Null << Value(-2.0) << Value(-3.0);
    QTest::newRow("below half a unit") << Value(0.0049) << Value(2) << Value(0.0) << Value(0.0);
    // Negative digits count places to the left of the point, so -2 works in hundreds: 1250.75 is
    // cut to 1200 and rounded to 1300. The next row does the same with an integer, and expects
    // integers back.
    QTest::newRow("negative digits") << Value(1250.75) << Value(-2) << Value(1200.0) << Value(1300.0);
    QTest::newRow("integer stays integer") << Value(1250) << Value(-2) << Value(1200) << Value(1300);
    // At this size neighbouring doubles are 16 apart, so an integer taken through floating point
    // would come back with wrong last digits. Both expected values can be met only if integers are
    // handled with integer arithmetic.
    QTest::newRow("integer beyond double precision")
        << Value(std::int64_t{123456789012345678}) << Value(-1) << Value(std::int64_t{123456789012345670})
        << Value(std::int64_t{123456789012345680});
    QTest::newRow("numeric texts") << Value("2.25") << Value("1") << Value(2.2) << Value(2.3);
    // Without a format, a plain number is rounded as a number even if it happens to be a day
    // count. The expected values are numbers, unlike those of truncRoundDate, where a format or a
    // date-time value asks for date arithmetic.
    QTest::newRow("day count") << Value(kDay + 0.75) << Null << Value(kDay) << Value(kDay + 1);
    // 1e20 lies beyond the 64-bit integer range, whose top is about 9.2e18, and the scaling by 100
    // would carry it further. It has no fraction to drop and must come back unchanged.
    QTest::newRow("large") << Value(1e20) << Value(2) << Value(1e20) << Value(1e20);
    QTest::newRow("null value") << Null << Value(2) << Null << Null;
    QTest::newRow("null digits") << Value(2.5) << Value("") << Null << Null;
}

void TestOracleFunctions::truncRoundNumber() {
    QFETCH(Value, value);
    QFETCH(Value, digits);
    QFETCH(Value, truncated);
    QFETCH(Value, rounded);
    QCOMPARE(ora::trunc(value, digits), truncated);
    QCOMPARE(ora::round(value, digits), rounded);
}

// The same two functions as in truncRoundNumber, now taking the date path: either the value is a
// date-time or a text format is given with it. Day numbers used below: 46023 is 1 January 2026,
// 46357 is 1 December 2026 and 46388 is 1 January 2027.
void TestOracleFunctions::truncRoundDate_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("truncated");
    QTest::addColumn<Value>("rounded");
    QTest::addColumn<QString>("error");

    const Value noon = date(kDay, hms(12, 0, 0));
    // Without a format a date-time is cut to its day. Noon is exactly half a day and goes up, so
    // the result is the next midnight; one second before noon, two rows down, stays on the same
    // day.
    QTest::newRow("date-time, default day") << noon << Null << date(kDay) << date(kDay + 1) << "";
    QTest::newRow("day count, DD") << Value(kDay + 0.5) << Value("DD") << date(kDay) << date(kDay + 1) << "";
    QTest::newRow("morning, DD") << date(kDay, hms(11, 59, 59)) << Value("dd") << date(kDay) << date(kDay)
                                 << "";
    // Months round by the day number and not by the exact middle: up to the 15th the result is the
    // first of the month, whatever the time, and from the 16th it is the first of the next month.
    // For 16 December that step also crosses into January 2027.
    QTest::newRow("15th, MM") << noon << Value("MM") << date(46357) << date(46357) << "";
    QTest::newRow("16th, MONTH rounds up over the year")
        << date(46372) << Value("MONTH") << date(46357) << date(46388) << "";
    QTest::newRow("December, YYYY") << noon << Value("YYYY") << date(46023) << date(46388) << "";
    // Years turn between June and July. 30 June at 23:00 still goes back to 1 January 2026, while
    // 1 July at midnight goes on to 1 January 2027.
    QTest::newRow("June, YEAR") << date(46203, hms(23, 0, 0)) << Value("year") << date(46023) << date(46023)
                                << "";
    QTest::newRow("July, YY") << date(46204) << Value("YY") << date(46023) << date(46388) << "";
    QTest::newRow("HH24 before half") << date(kDay, hms(13, 29, 59)) << Value("HH24")
                                      << date(kDay, hms(13, 0, 0)) << date(kDay, hms(13, 0, 0)) << "";
    // Half an hour rounds up, so 13:30:00 gives 14:00 while 13:29:59 in the row before gives
    // 13:00. At 23:45 the next full hour is midnight, and the day count must move on with it.
    QTest::newRow("HH half") << date(kDay, hms(13, 30, 0)) << Value("HH") << date(kDay, hms(13, 0, 0))
                             << date(kDay, hms(14, 0, 0)) << "";
    QTest::newRow("HH over midnight")
        << date(kDay, hms(23, 45, 0)) << Value("HH") << date(kDay, hms(23, 0, 0)) << date(kDay + 1) << "";
    QTest::newRow("MI") << date(kDay, hms(13, 29, 30)) << Value("MI") << date(kDay, hms(13, 29, 0))
                        << date(kDay, hms(13, 30, 0)) << "";
    // A date-time with an unknown element must raise the date-format error. Truncation and
    // rounding are both called with it, so both have to refuse it.
    QTest::newRow("unknown format") << noon << Value("XX") << Null << Null << "ORA-01821";
}

void TestOracleFunctions::truncRoundDate() {
    QFETCH(Value, value);
    QFETCH(Value, format);
    QFETCH(Value, truncated);
    QFETCH(Value, rounded);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::trunc(value, format); }, truncated, error);
    checkOutcome([&] { return ora::round(value, format); }, rounded, error);
}

// Without FM the result has a fixed width: one column for the sign plus one for each character of
// the model, filled with blanks on the left. Labels rely on such widths, so the blanks in the
// expected texts count. With "990.00" the value 0.5 gives seven characters, three of them blanks.
void TestOracleFunctions::toCharNumber_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("nls");
    QTest::addColumn<QString>("session"); // decimal and group; empty: '.' and ','
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    const Value comma("NLS_NUMERIC_CHARACTERS=',.'");

    // The label layouts' known answers.
    QTest::newRow("00.00 with NLS") << Value(1.5) << Value("00.00") << comma << "" << Value(" 01,50") << "";
    // G and D stand for the group and decimal characters of the NLS argument, here point and
    // comma. FM takes away the blanks in front, so nothing precedes the first digit.
    QTest::newRow("FM9G990D00 with NLS")
        << Value(1234.5) << Value("FM9G990D00") << comma << "" << Value("1.234,50") << "";
    QTest::newRow("leading zero from 0")
        << Value(0.5) << Value("990.00") << Null << "" << Value("   0.50") << "";
    QTest::newRow("FM negative zeros") << Value(-3) << Value("FM000") << Null << "" << Value("-003") << "";
    QTest::newRow("FM no padding") << Value(12) << Value("FM9999") << Null << "" << Value("12") << "";
    // A number with more integer digits than the model has places is shown as number signs over
    // the full width, sign column included: three places and the sign give four. It is a result,
    // not an error.
    QTest::newRow("does not fit") << Value(12345) << Value("999") << Null << "" << Value("####") << "";

    // The value is rounded to the model's decimals before its digits are placed. 9.995 becomes
    // 10.00 and uses the blank place of the 9; 99.995, below, becomes 100.00, which needs three
    // integer places where the model has two, so the whole field overflows.
    QTest::newRow("rounding carries")
        << Value(9.995) << Value("90.00") << Null << "" << Value(" 10.00") << "";
    QTest::newRow("numeric text") << Value("9.995") << Value("90.00") << Null << "" << Value(" 10.00") << "";
    QTest::newRow("carry out of the model")
        << Value(99.995) << Value("90.00") << Null << "" << Value("######") << "";
    QTest::newRow("decimal half") << Value(2.675) << Value("0.00") << Null << "" << Value(" 2.68") << "";
    QTest::newRow("negative, groups")
        << Value(-1234.567) << Value("9,999.99") << Null << "" << Value("-1,234.57") << "";
    // The comma of the model is written only when there is a digit on its left. Here its column
    // becomes a blank, which keeps the width at six: four blanks and 12.
    QTest::newRow("group between blanks")
        << Value(12) << Value("9,999") << Null << "" << Value("    12") << "";
    // A 9 leaves leading zeros blank, but a whole zero still shows one digit. With decimals in the
    // model, as in the next row, the integer part is left out altogether and 0.5 gives ".50".
    QTest::newRow("zero under 9s") << Value(0) << Value("999") << Null << "" << Value("   0") << "";
    QTest::newRow("no integer digit")
        << Value(0.5) << Value("999.99") << Null << "" << Value("    .50") << "";
    // FM removes trailing zeros that stand under a 9 and leaves the decimal point, so 1 becomes
    // "1.". Under a 0, as in the next row, the zero stays and 1.5 becomes "1.50".
    QTest::newRow("FM drops 9s' zeros") << Value(1) << Value("FM9.99") << Null << "" << Value("1.") << "";
    QTest::newRow("FM keeps 0s' zeros") << Value(1.5) << Value("FM9.90") << Null << "" << Value("1.50") << "";
    // The sign has to be decided after rounding: -0.001 becomes 0.00 at two decimals, and taking
    // the sign from the original value would print a minus before a zero.
    QTest::newRow("rounded to zero has no sign")
        << Value(-0.001) << Value("990.00") << Null << "" << Value("   0.00") << "";
    QTest::newRow("session characters")
        << Value(1234.5) << Value("9G999D99") << Null << ",." << Value(" 1.234,50") << "";
    // The call's own NLS argument wins over the session's characters. It also applies to the plain
    // comma and point of the model, which come out as point and comma.
    QTest::newRow("NLS over session")
        << Value(1234.5) << Value("9,999.99") << comma << ".," << Value(" 1.234,50") << "";
    // S puts the sign, plus included, directly before the first digit, so the blank stands before
    // it. MI in the next row puts a minus after the number, and the usual column in front is then
    // left out: " 5-" has three characters.
    QTest::newRow("leading S") << Value(5) << Value("S99") << Null << "" << Value(" +5") << "";
    QTest::newRow("trailing MI") << Value(-5) << Value("99MI") << Null << "" << Value(" 5-") << "";
    QTest::newRow("long integer") << Value(std::int64_t{1234567890123}) << Value("9999999999999") << Null
                                  << "" << Value(" 1234567890123") << "";

    QTest::newRow("empty text") << Value("") << Value("999") << Null << "" << Null << "";
    QTest::newRow("null") << Null << Value("999") << Null << "" << Null << "";

    QTest::newRow("bad NLS") << Value(1.5) << Value("0.0") << Value("NLS_NUMERIC_CHARACTERS=','") << ""
                             << Null << "ORA-12702";
    QTest::newRow("text not a number") << Value("abc") << Value("999") << Null << "" << Null << "ORA-01722";
    QTest::newRow("bad model") << Value(1.5) << Value("9X9") << Null << "" << Null << "ORA-01481";
    // The value's type selects the kind of model: a date-time reads "999" as a date model, in
    // which 9 is no element. That is why the error is the one for date formats and not the one for
    // number models.
    QTest::newRow("number model for a date")
        << date(kDay) << Value("999") << Null << "" << Null << "ORA-01821";
}

void TestOracleFunctions::toCharNumber() {
    QFETCH(Value, value);
    QFETCH(Value, format);
    QFETCH(Value, nls);
    QFETCH(QString, session);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    // The QFETCH above creates a local variable named session, which hides the helper function of
    // the same name. The leading :: reaches the function, which is visible from global scope
    // through the unnamed namespace.
    checkOutcome([&] { return ora::toChar(value, format, nls, ::session(session)); }, expected, error);
}

// to_char with one argument: no format at all (a null format is another thing: see
// anEmptyFormatMakesTheResultNull).
void TestOracleFunctions::toCharWithoutFormat_data() {
    // Here toChar is the overload that has no format parameter. It writes the shortest usual form
    // of the value and adds no sign column or padding.
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("session");
    QTest::addColumn<Value>("expected");

    QTest::newRow("fraction") << Value(1.5) << "" << Value("1.5");
    QTest::newRow("whole float") << Value(10.0) << "" << Value("10");
    QTest::newRow("leading zero") << Value(-0.25) << "" << Value("-0.25");
    // 0.1 + 0.2 is held as 0.30000000000000004. The text must not show that binary remainder, yet
    // 1e20 in the next row still has to appear with all its digits and without an exponent.
    QTest::newRow("binary noise") << Value(0.1 + 0.2) << "" << Value("0.3");
    QTest::newRow("no exponent") << Value(1e20) << "" << Value("100000000000000000000");
    QTest::newRow("session comma") << Value(1.5) << ",." << Value("1,5");
    QTest::newRow("text unchanged") << Value("abc") << "" << Value("abc");
    QTest::newRow("date-time") << date(kDay, hms(12, 0, 0)) << "" << Value("15/12/2026 12:00:00");
    // At midnight the time is left out, while the row before, at noon, shows it. A reader of such
    // texts has to accept both forms, as toDate does without a format.
    QTest::newRow("midnight") << date(kDay) << "" << Value("15/12/2026");
    // A day count without a format stays a number: nothing in the call says that it is a date. The
    // same value with a date model, as in toCharDate, is written as a date.
    QTest::newRow("a day count is a number") << Value(kDay + 0.75) << "" << Value("46371.75");
    QTest::newRow("null") << Null << "" << Null;
    QTest::newRow("empty text") << Value("") << "" << Null;
}

void TestOracleFunctions::toCharWithoutFormat() {
    QFETCH(Value, value);
    QFETCH(QString, session);
    QFETCH(Value, expected);
    QCOMPARE(ora::toChar(value, ::session(session)), expected);
}

// For a number the model decides: with date elements it is read as a day count. The engine returns
// date arithmetic as plain numbers, so both whole and fractional counts must work here.
void TestOracleFunctions::toCharDate_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("expected");

    const Value noon = date(kDay, hms(12, 0, 0));
    const Value afternoon = date(kDay, hms(13, 5, 7));
    const Value may5 = date(46147, hms(3, 4, 5)); // 2026-05-05, a Tuesday
    QTest::newRow("day count from the engine")
        << Value(46371.5) << Value("DD/MM/YYYY HH24:MI:SS") << Value("15/12/2026 12:00:00");
    QTest::newRow("integer day count") << Value(46371) << Value("DD/MM/YYYY") << Value("15/12/2026");
    QTest::newRow("lower case") << afternoon << Value("yyyymmddhh24miss") << Value("20261215130507");
    // The 12-hour elements take 13:05:07 to 01:05:07 with PM. The row after it covers the
    // exception at midnight, where the hour is 12 and not 0, while HH24 shows 00.
    QTest::newRow("12-hour") << afternoon << Value("HH:MI:SS PM") << Value("01:05:07 PM");
    QTest::newRow("midnight 12-hour") << date(kDay) << Value("HH:MI HH24") << Value("12:00 00");
    // Text in double quotes is copied without being read as elements, and the quotes are dropped.
    // Punctuation such as the point and the semicolon needs no quotes.
    QTest::newRow("quoted literal") << noon << Value("\"Data:\" DD.MM;") << Value("Data: 15.12;");
    // 06:50 as a day count lies a hair below the minute: it must not come out as 06:49:59.
    QTest::newRow("inexact time") << Value(kDay + (6 * 60 + 50) / 1440.0) << Value("HH24:MI:SS")
                                  << Value("06:50:00");
    QTest::newRow("leap day") << date(45351) << Value("DD/MM/YYYY") << Value("29/02/2024");
    // A text is first read as a date by the default layout and then written by the model, so a
    // text date can be reformatted in one call.
    QTest::newRow("date text") << Value("15/12/2026") << Value("YYYY") << Value("2026");

    // Names are the server's: English, padded to 9 characters, in the case the element is written
    // in; FM drops the padding and the leading zeros, and (as in the plant's original database, not
    // as on the server, where it covers only the next element) toggles for the rest of the model.
    QTest::newRow("Day") << noon << Value("Day") << Value("Tuesday  ");
    QTest::newRow("DAY") << noon << Value("DAY") << Value("TUESDAY  ");
    QTest::newRow("day") << noon << Value("day") << Value("tuesday  ");
    QTest::newRow("fmDay") << noon << Value("fmDay") << Value("Tuesday");
    QTest::newRow("FMDAY") << noon << Value("FMDAY") << Value("TUESDAY");
    // Wednesday has exactly nine letters, so nothing is added before the bar. The bar makes the
    // width visible; for May, two rows down, six blanks stand before it.
    QTest::newRow("longest day fills the width") << date(46372) << Value("Day\"|\"") << Value("Wednesday|");
    QTest::newRow("Month") << noon << Value("Month") << Value("December ");
    QTest::newRow("short month padded") << may5 << Value("Month\"|\"") << Value("May      |");
    QTest::newRow("fmMonth") << may5 << Value("fmMonth") << Value("May");
    QTest::newRow("FMMONTH") << noon << Value("FMMONTH") << Value("DECEMBER");
    QTest::newRow("month abbreviation") << noon << Value("DD-MON-YY") << Value("15-DEC-26");
    QTest::newRow("Mon, Dy") << noon << Value("Dy Mon") << Value("Tue Dec");
    QTest::newRow("mon, dy") << noon << Value("dy mon") << Value("tue dec");
    // A small first letter makes the whole name small, so mONTH gives "december". After a capital
    // first letter the second one decides: DAy has a capital A and gives "TUESDAY", whereas Day
    // gives "Tuesday". Letters after the second change nothing.
    QTest::newRow("only the second letter counts")
        << noon << Value("DAy mONTH") << Value("TUESDAY   december ");
    // D counts the days of the week from Sunday as 1, so Tuesday is 3. Qt's dayOfWeek starts with
    // Monday as 1 and cannot be printed as it is.
    QTest::newRow("day of year and week") << noon << Value("DDD D DY") << Value("349 3 TUE");
    QTest::newRow("FM drops leading zeros") << date(46027) << Value("FMDD/MM/YYYY") << Value("5/1/2026");
    // One fm at the start covers everything that follows, the time included: 03:04 becomes "3:4".
    QTest::newRow("fm for the whole model") << may5 << Value("fmdd/mm/yyyy hh24:mi") << Value("5/5/2026 3:4");
    QTest::newRow("a label's long date")
        << may5 << Value("fmDay, dd \"de\" Month \"de\" yyyy") << Value("Tuesday, 5 de May de 2026");
    // The second fm switches padding on again from Month onwards. May is filled to nine
    // characters, the second Tuesday gets its two blanks, and the day has its leading zero back as
    // 05.
    QTest::newRow("FM again turns padding back on")
        << may5 << Value("fmDay fmMonth Day dd") << Value("Tuesday May       Tuesday   05");
}

void TestOracleFunctions::toCharDate() {
    QFETCH(Value, value);
    QFETCH(Value, format);
    QFETCH(Value, expected);
    QCOMPARE(ora::toChar(value, format), expected);
}

void TestOracleFunctions::toCharNamesEveryDayAndMonth() {
    // The expected names come from Qt's C locale, so the test gives the same result on a machine
    // set to another language, and no list of names has to be kept here.
    const QLocale english = QLocale::c(); // the C locale's names are the English ones
    for (int month = 1; month <= 12; ++month) {
        const Value first = date(common::toDayCount(QDate(2026, month, 1)));
        const QString name = english.monthName(month, QLocale::LongFormat);
        QCOMPARE(ora::toChar(first, Value("fmMonth")), Value(name));
        QCOMPARE(ora::toChar(first, Value("Month")), Value(name.leftJustified(9)));
        // MON must equal the first three letters of the full name in capitals. The loop checks
        // this for each month and so ties the abbreviations to the names.
        QCOMPARE(ora::toChar(first, Value("MON")), Value(name.left(3).toUpper()));
    }
    for (int offset = 0; offset < 7; ++offset) {
        // 13 December 2026 is a Sunday, so the offset runs from Sunday to Saturday and offset + 1
        // is the number D must give. dayName, in contrast, needs Qt's own numbering and gets it
        // from dayOfWeek.
        const QDate day = QDate(2026, 12, 13).addDays(offset); // a Sunday first
        const Value value = date(common::toDayCount(day));
        const QString name = english.dayName(day.dayOfWeek(), QLocale::LongFormat);
        QCOMPARE(ora::toChar(value, Value("fmDay")), Value(name));
        QCOMPARE(ora::toChar(value, Value("DAY")), Value(name.toUpper().leftJustified(9)));
        QCOMPARE(ora::toChar(value, Value("Dy")), Value(name.left(3)));
        QCOMPARE(ora::toChar(value, Value("D")), Value(QString::number(offset + 1)));
    }
}

// Without a model a text must be a plain number: blanks around it, a sign, the session's decimal
// character and an exponent are accepted. Group characters and a trailing sign are read only when
// a model allows them.
void TestOracleFunctions::toNumber_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("nls");
    QTest::addColumn<QString>("session");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    const Value comma("NLS_NUMERIC_CHARACTERS=',.'");
    QTest::newRow("integer") << Value("5") << Null << Null << "" << Value(5) << "";
    QTest::newRow("blanks and sign") << Value(" -1.5 ") << Null << Null << "" << Value(-1.5) << "";
    QTest::newRow("no integer digit") << Value("+.5") << Null << Null << "" << Value(0.5) << "";
    QTest::newRow("exponent") << Value("1e3") << Null << Null << "" << Value(1000.0) << "";
    QTest::newRow("session comma") << Value("1,5") << Null << Null << ",." << Value(1.5) << "";
    QTest::newRow("number passes") << Value(2.5) << Null << Null << "" << Value(2.5) << "";
    QTest::newRow("groups with a model")
        << Value("1,234.5") << Value("9,999.9") << Null << "" << Value(1234.5) << "";
    QTest::newRow("NLS comma with a model")
        << Value("1,5") << Value("9D9") << comma << "" << Value(1.5) << "";
    QTest::newRow("NLS groups with a model")
        << Value("1.234,5") << Value("9G999D9") << comma << "" << Value(1234.5) << "";
    // MI in the model reads the minus after the digits, so "5-" becomes -5.
    QTest::newRow("trailing MI") << Value("5-") << Value("9MI") << Null << "" << Value(-5) << "";
    QTest::newRow("empty") << Value("") << Null << Null << "" << Null << "";

    // With the default characters the comma is not a decimal sign, and the text must be refused.
    // Skipping the comma instead would turn 1,5 into 15 without a word. The row "session comma"
    // above reads the same text as 1.5.
    QTest::newRow("wrong decimal character") << Value("1,5") << Null << Null << "" << Null << "ORA-01722";
    QTest::newRow("groups without a model") << Value("1,234.5") << Null << Null << "" << Null << "ORA-01722";
    // The model limits the number of digits that may be read, so five digits under three places
    // are an error. When writing, the same mismatch gives number signs instead.
    QTest::newRow("more digits than the model")
        << Value("12345") << Value("999") << Null << "" << Null << "ORA-01722";
    QTest::newRow("not a number") << Value("12a") << Null << Null << "" << Null << "ORA-01722";
    QTest::newRow("sign alone") << Value("-") << Null << Null << "" << Null << "ORA-01722";
}

void TestOracleFunctions::toNumber() {
    QFETCH(Value, text);
    QFETCH(Value, format);
    QFETCH(Value, nls);
    QFETCH(QString, session);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    // A null format here means none given: to_number with one argument (or with the NLS argument only
    // in the rows that give one).
    if (format.isNull() && nls.isNull())
        checkOutcome([&] { return ora::toNumber(text, ::session(session)); }, expected, error);
    else
        checkOutcome([&] { return ora::toNumber(text, format, nls, ::session(session)); }, expected, error);
}

// Without a format the text is read as day, month and year with an optional time. Parts of the
// time that are not given count as zero, and a date without a time means midnight.
void TestOracleFunctions::toDate_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("default, date") << Value("15/12/2026") << Null << date(kDay) << "";
    QTest::newRow("default, date-time")
        << Value("15/12/2026 12:00:00") << Null << date(kDay, hms(12, 0, 0)) << "";
    QTest::newRow("default, no seconds")
        << Value("15/12/2026 13:05") << Null << date(kDay, hms(13, 5, 0)) << "";
    QTest::newRow("short numbers") << Value("5/1/2026") << Null << date(46027) << "";
    QTest::newRow("ISO order") << Value("2026-12-15") << Value("YYYY-MM-DD") << date(kDay) << "";
    // The separators of text and model need not be the same characters: points are read where the
    // model has slashes. The two-digit year 26 becomes 2026.
    QTest::newRow("any punctuation, YY") << Value("15.12.26") << Value("DD/MM/YY") << date(kDay) << "";
    // With nothing between the elements, each number is read by the full width of its element:
    // four digits for the year and two for each of the others.
    QTest::newRow("no separators") << Value("20261215130507") << Value("YYYYMMDDHH24MISS")
                                   << date(kDay, hms(13, 5, 7)) << "";
    // Month names are matched without regard to case, and MON and MONTH each read both the short
    // and the full name, as the following rows show.
    QTest::newRow("month abbreviation") << Value("15-dec-2026") << Value("DD-MON-YYYY") << date(kDay) << "";
    QTest::newRow("month name") << Value("15 December 2026") << Value("DD Month YYYY") << date(kDay) << "";
    QTest::newRow("MON reads a name")
        << Value("15-DECEMBER-2026") << Value("DD-MON-YYYY") << date(kDay) << "";
    QTest::newRow("MONTH reads an abbreviation")
        << Value("15-Dec-2026") << Value("DD-MONTH-YYYY") << date(kDay) << "";
    QTest::newRow("padded name, fm") << Value("5 May      2026") << Value("fmdd Month yyyy") << date(46147)
                                     << "";
    // The model says AM but the text says PM, and the text decides: either element only marks
    // where the indicator stands. 01:30 PM becomes 13:30.
    QTest::newRow("12-hour") << Value("15/12/2026 01:30 PM") << Value("DD/MM/YYYY HH:MI AM")
                             << date(kDay, hms(13, 30, 0)) << "";
    QTest::newRow("leap day") << Value("29/02/2024") << Null << date(45351) << "";
    QTest::newRow("empty") << Value("") << Null << Null << "";
    // A number is taken as a day count and becomes a date-time; it is not turned into a text and
    // parsed.
    QTest::newRow("day count passes") << Value(46371.5) << Null << date(kDay, hms(12, 0, 0)) << "";

    // Only the English month names are known, so a Portuguese abbreviation is an unknown month and
    // not a reason to try another language.
    QTest::newRow("another language's name")
        << Value("15-dez-2026") << Value("DD-MON-YYYY") << Null << "ORA-01843";
    QTest::newRow("unknown month name")
        << Value("15-XYZ-2026") << Value("DD-MON-YYYY") << Null << "ORA-01843";
    // Each kind of mistake has its own server code: a month out of range, letters where digits
    // belong, a day the month does not have, a bad hour, left-over text. Month 13 must be refused
    // even though 15/13 would be a valid date with day and month swapped.
    QTest::newRow("month 13") << Value("15/13/2026") << Null << Null << "ORA-01843";
    QTest::newRow("letters for the day") << Value("ab/12/2026") << Null << Null << "ORA-01858";
    QTest::newRow("31 February") << Value("31/02/2026") << Null << Null << "ORA-01847";
    // The number of days depends on the year: 2026 has no 29 February and the text is refused,
    // while the same day in 2024 is accepted by the row "leap day" above.
    QTest::newRow("29 February, common year") << Value("29/02/2026") << Null << Null << "ORA-01847";
    QTest::newRow("hour 25") << Value("15/12/2026 25:00:00") << Null << Null << "ORA-01850";
    QTest::newRow("text left over") << Value("15/12/2026 10") << Value("DD/MM/YYYY") << Null << "ORA-01830";
    QTest::newRow("bad model") << Value("15/12/2026") << Value("DD/QQ") << Null << "ORA-01821";
}

void TestOracleFunctions::toDate() {
    QFETCH(Value, text);
    QFETCH(Value, format);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    // A null format here means none given: to_date with one argument.
    if (format.isNull())
        checkOutcome([&] { return ora::toDate(text); }, expected, error);
    else
        checkOutcome([&] { return ora::toDate(text, format); }, expected, error);
}

// Each format here must write both the date and the whole time, because the test compares the
// date-time read back with the one it started from. A format without seconds would fail for the
// right reason and prove nothing.
void TestOracleFunctions::toDateReadsWhatToCharWrites_data() {
    QTest::addColumn<QString>("format");

    QTest::newRow("default layout") << "DD/MM/YYYY HH24:MI:SS";
    QTest::newRow("packed") << "YYYYMMDDHH24MISS";
    QTest::newRow("month name, 12-hour") << "DD-MON-YYYY HH:MI:SS AM";
    // Day writes a name padded to nine characters in front of the number, and toDate has to read
    // past both the name and its blanks.
    QTest::newRow("full names") << "Day DD Month YYYY HH24:MI:SS";
    QTest::newRow("fm, names") << "fmDD Month YYYY HH24:MI:SS";
}

void TestOracleFunctions::toDateReadsWhatToCharWrites() {
    QFETCH(QString, format);
    // The values are chosen for their edges: noon and an afternoon time for the 12-hour format,
    // midnight on 1 January 2000, where the time is all zeros or 12:00:00 AM, and one second after
    // midnight on a leap day. Times such as 13:29:59 are not exact as fractions, so a conversion
    // that cut instead of rounding could lose a second.
    for (const Value& value :
         {date(kDay, hms(12, 0, 0)), date(kDay, hms(13, 29, 59)), date(36526), date(45351, hms(0, 0, 1))}) {
        const Value text = ora::toChar(value, Value(format));
        QCOMPARE(ora::toDate(text, Value(format)), value);
    }
}

// A format given as null, or as an empty text (which is null), makes the result null, as on the
// server; only a call without the argument reads the value by the defaults.
void TestOracleFunctions::anEmptyFormatMakesTheResultNull_data() {
    // The first column is the name that the test uses to choose the function; a name other than
    // "to_char" and "to_number" is taken as to_date, so a misspelt one would go there.
    QTest::addColumn<QString>("function");
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("nls");

    const Value comma("NLS_NUMERIC_CHARACTERS=',.'");
    const Value empty("");
    const Value evening = date(kDay, hms(18, 0, 0));
    QTest::newRow("to_char date, empty") << "to_char" << evening << empty << Null;
    QTest::newRow("to_char date, null") << "to_char" << evening << Null << Null;
    QTest::newRow("to_char day count, empty") << "to_char" << Value(kDay + 0.75) << empty << Null;
    QTest::newRow("to_char number, empty") << "to_char" << Value(1.5) << empty << Null;
    QTest::newRow("to_char integer, null") << "to_char" << Value(15) << Null << Null;
    QTest::newRow("to_char number, empty, NLS") << "to_char" << Value(1.5) << empty << comma;
    QTest::newRow("to_char text, empty") << "to_char" << Value("abc") << empty << Null;
    QTest::newRow("to_number, empty") << "to_number" << Value("12") << empty << Null;
    // The value has a decimal comma, so it can be read only with the NLS argument. This keeps the
    // row honest: the null must come from the format and not from an unreadable number.
    QTest::newRow("to_number, null, NLS") << "to_number" << Value("1,5") << Null << comma;
    QTest::newRow("to_number of a number, empty") << "to_number" << Value(12) << empty << Null;
    QTest::newRow("to_date, empty") << "to_date" << Value("15/12/2026") << empty << Null;
    QTest::newRow("to_date, null") << "to_date" << Value("15/12/2026") << Null << Null;
    QTest::newRow("to_date of a day count, empty") << "to_date" << Value(kDay) << empty << Null;
}

void TestOracleFunctions::anEmptyFormatMakesTheResultNull() {
    QFETCH(QString, function);
    QFETCH(Value, value);
    QFETCH(Value, format);
    QFETCH(Value, nls);
    Value result;
    Value withoutFormat;
    if (function == QLatin1String("to_char")) {
        result = ora::toChar(value, format, nls);
        withoutFormat = ora::toChar(value);
    } else if (function == QLatin1String("to_number")) {
        result = ora::toNumber(value, format, nls);
        // The one-argument form has no NLS parameter, so the row's decimal comma is passed as the
        // session's characters instead. With the defaults "1,5" would raise an error here and the
        // comparison with the call without a format would not be possible.
        withoutFormat = ora::toNumber(value, nls.isNull() ? ora::NumericCharacters{} : session(",."));
    } else {
        result = ora::toDate(value, format);
        withoutFormat = ora::toDate(value);
    }
    QCOMPARE(result, Null);
    // The second half of the proof: the same value without a format must give something. Otherwise
    // a function that returned null for everything would pass the check above.
    QVERIFY(!withoutFormat.isNull());
}

// Lengths count characters. A text that is too long is cut at its end by both functions, so lpad
// also keeps "ab" from "abc". A length of zero or less leaves an empty text, which is null.
void TestOracleFunctions::pad_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("length");
    QTest::addColumn<Value>("padding");
    QTest::addColumn<Value>("right"); // rpad
    QTest::addColumn<Value>("left");  // lpad

    QTest::newRow("blanks") << Value("abc") << Value(5) << Null << Value("abc  ") << Value("  abc");
    QTest::newRow("truncates") << Value("abc") << Value(2) << Null << Value("ab") << Value("ab");
    // Five characters have to be filled with the pattern xy, so it is repeated and cut to xyxyx.
    // On either side it starts from its first character: lpad does not line it up with the text.
    QTest::newRow("pattern cut") << Value("ab") << Value(7) << Value("xy") << Value("abxyxyx")
                                 << Value("xyxyxab");
    QTest::newRow("characters, not bytes")
        << Value("ação") << Value(5) << Value("*") << Value("ação*") << Value("*ação");
    QTest::newRow("integer") << Value(12) << Value(4) << Value("0") << Value("1200") << Value("0012");
    QTest::newRow("float") << Value(1.5) << Value(5) << Null << Value("1.5  ") << Value("  1.5");
    QTest::newRow("fractional length") << Value("abc") << Value(2.9) << Null << Value("ab") << Value("ab");
    QTest::newRow("numeric text length") << Value("a") << Value("3") << Null << Value("a  ") << Value("  a");
    QTest::newRow("zero length") << Value("abc") << Value(0) << Null << Null << Null;
    QTest::newRow("negative length") << Value("abc") << Value(-1) << Null << Null << Null;
    QTest::newRow("empty text") << Value("") << Value(3) << Null << Null << Null;
    QTest::newRow("null length") << Value("abc") << Null << Null << Null << Null;
}

void TestOracleFunctions::pad() {
    QFETCH(Value, text);
    QFETCH(Value, length);
    QFETCH(Value, padding);
    QFETCH(Value, right);
    QFETCH(Value, left);
    QCOMPARE(ora::rpad(text, length, padding), right);
    QCOMPARE(ora::lpad(text, length, padding), left);
}

// The set is a collection of single characters in any order, not a prefix or suffix. With the set
// "yx" the text "xyaxy" loses both leading letters although they stand in the order x, y.
void TestOracleFunctions::trimming_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("set");
    QTest::addColumn<Value>("both");  // trim(text), only for rows without a set
    QTest::addColumn<Value>("left");  // ltrim(text, set)
    QTest::addColumn<Value>("right"); // rtrim(text, set)

    QTest::newRow("blanks") << Value("  a b  ") << Null << Value("a b") << Value("a b  ") << Value("  a b");
    QTest::newRow("only blanks") << Value("   ") << Null << Null << Null << Null;
    // Without a set only blanks are removed. A trim that took all white space, as QString's does,
    // would also remove the tabs and fail here.
    QTest::newRow("tabs stay") << Value("\ta\t") << Null << Value("\ta\t") << Value("\ta\t")
                               << Value("\ta\t");
    QTest::newRow("number") << Value(12) << Null << Value("12") << Value("12") << Value("12");
    QTest::newRow("null") << Null << Null << Null << Null << Null;
    QTest::newRow("zeros") << Value("0012300") << Value("0") << Null << Value("12300") << Value("00123");
    QTest::newRow("set of several") << Value("xyaxy") << Value("yx") << Null << Value("axy") << Value("xya");
    QTest::newRow("everything removed") << Value("abc") << Value("cba") << Null << Null << Null;
}

void TestOracleFunctions::trimming() {
    QFETCH(Value, text);
    QFETCH(Value, set);
    QFETCH(Value, both);
    QFETCH(Value, left);
    QFETCH(Value, right);
    // trim takes no set, so its result is checked only in rows without one. In the other rows the
    // null in the column both is a filler and is never compared.
    if (set.isNull())
        QCOMPARE(ora::trim(text), both);
    QCOMPARE(ora::ltrim(text, set), left);
    QCOMPARE(ora::rtrim(text, set), right);
}

// Positions start at 1 and count characters; a negative position counts from the end, so -2 in
// "abcdef" is e. Null as the length means up to the end of the text. A start outside the text or a
// length below 1 gives null.
void TestOracleFunctions::substr_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("position");
    QTest::addColumn<Value>("length");
    QTest::addColumn<Value>("expected");

    QTest::newRow("start") << Value("abcdef") << Value(1) << Value(3) << Value("abc");
    QTest::newRow("position 0 is 1") << Value("abcdef") << Value(0) << Value(3) << Value("abc");
    QTest::newRow("to the end") << Value("abcdef") << Value(3) << Null << Value("cdef");
    QTest::newRow("from the end") << Value("abcdef") << Value(-2) << Null << Value("ef");
    QTest::newRow("from the end, length") << Value("abcdef") << Value(-2) << Value(1) << Value("e");
    QTest::newRow("length past the end") << Value("abc") << Value(2) << Value(10) << Value("bc");
    QTest::newRow("past the end") << Value("abcdef") << Value(7) << Null << Null;
    // The text has six characters, so -7 would lie before the first. It is not moved to the start,
    // unlike position 0, which is read as 1.
    QTest::newRow("before the start") << Value("abcdef") << Value(-7) << Null << Null;
    QTest::newRow("length 0") << Value("abcdef") << Value(2) << Value(0) << Null;
    QTest::newRow("negative length") << Value("abcdef") << Value(2) << Value(-1) << Null;
    QTest::newRow("fractional position") << Value("abcdef") << Value(2.7) << Value(2) << Value("bc");
    QTest::newRow("characters") << Value("açúcar") << Value(2) << Value(3) << Value("çúc");
    QTest::newRow("number") << Value(12345) << Value(2) << Value(2) << Value("23");
    QTest::newRow("null position") << Value("abc") << Null << Null << Null;
}

void TestOracleFunctions::substr() {
    QFETCH(Value, text);
    QFETCH(Value, position);
    QFETCH(Value, length);
    QFETCH(Value, expected);
    QCOMPARE(ora::substr(text, position, length), expected);
}

// In "abcabc" the text "bc" stands at 2 and 5, and most rows choose between these two. Null for
// position or occurrence means 1. Nothing found gives 0, whereas a null or empty text or search
// gives null.
void TestOracleFunctions::instr_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("search");
    QTest::addColumn<Value>("position");
    QTest::addColumn<Value>("occurrence");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    const Value text("abcabc");
    QTest::newRow("first") << text << Value("bc") << Null << Null << Value(2) << "";
    QTest::newRow("from position") << text << Value("bc") << Value(3) << Null << Value(5) << "";
    QTest::newRow("second occurrence") << text << Value("bc") << Value(1) << Value(2) << Value(5) << "";
    QTest::newRow("no third occurrence") << text << Value("bc") << Value(1) << Value(3) << Value(0) << "";
    QTest::newRow("backwards from the end") << text << Value("bc") << Value(-1) << Null << Value(5) << "";
    QTest::newRow("backwards, second") << text << Value("bc") << Value(-1) << Value(2) << Value(2) << "";
    // Position -3 is the fourth character, and the search goes left from there. A match has to
    // start at that character or before it, so the one at 5 is passed over and 2 is found.
    QTest::newRow("backwards from inside") << text << Value("bc") << Value(-3) << Null << Value(2) << "";
    // After a match the search goes on one character further, not behind the match: "aa" is found
    // in "aaa" at 1 and again at 2.
    QTest::newRow("overlapping") << Value("aaa") << Value("aa") << Value(1) << Value(2) << Value(2) << "";
    QTest::newRow("not found") << text << Value("z") << Null << Null << Value(0) << "";
    QTest::newRow("longer than the text") << Value("ab") << Value("abc") << Null << Null << Value(0) << "";
    QTest::newRow("position 0") << text << Value("a") << Value(0) << Null << Value(0) << "";
    QTest::newRow("characters") << Value("ação") << Value("o") << Null << Null << Value(4) << "";
    QTest::newRow("empty search") << text << Value("") << Null << Null << Null << "";
    QTest::newRow("null text") << Null << Value("a") << Null << Null << Null << "";
    QTest::newRow("occurrence 0") << text << Value("a") << Value(1) << Value(0) << Null << "ORA-01428";
}

void TestOracleFunctions::instr() {
    QFETCH(Value, text);
    QFETCH(Value, search);
    QFETCH(Value, position);
    QFETCH(Value, occurrence);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::instr(text, search, position, occurrence); }, expected, error);
}

// Case changes must cover accented letters, and the length counts characters: the accented word in
// the first row has five, though it takes more bytes in UTF-8. The length of an empty text is null
// and not 0.
void TestOracleFunctions::caseAndLength_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("upper");
    QTest::addColumn<Value>("lower");
    QTest::addColumn<Value>("length");

    QTest::newRow("accented") << Value("ímpar") << Value("ÍMPAR") << Value("ímpar") << Value(5);
    QTest::newRow("mixed") << Value("AçÃo") << Value("AÇÃO") << Value("ação") << Value(4);
    QTest::newRow("integer") << Value(123) << Value("123") << Value("123") << Value(3);
    QTest::newRow("float") << Value(-1.5) << Value("-1.5") << Value("-1.5") << Value(4);
    QTest::newRow("empty") << Value("") << Null << Null << Null;
    QTest::newRow("null") << Null << Null << Null << Null;
}

void TestOracleFunctions::caseAndLength() {
    QFETCH(Value, text);
    QFETCH(Value, upper);
    QFETCH(Value, lower);
    QFETCH(Value, length);
    QCOMPARE(ora::upper(text), upper);
    QCOMPARE(ora::lower(text), lower);
    QCOMPARE(ora::length(text), length);
}

// The code is a Unicode code point and not a byte of some character set, so 233 gives the accented
// letter itself.
void TestOracleFunctions::chr_data() {
    QTest::addColumn<Value>("code");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("letter") << Value(65) << Value("A") << "";
    QTest::newRow("line feed") << Value(10) << Value("\n") << "";
    QTest::newRow("ZPL caret") << Value(94) << Value("^") << "";
    QTest::newRow("accented, a code point") << Value(233) << Value("é") << "";
    QTest::newRow("euro sign") << Value(8364) << Value("€") << "";
    // 128512 does not fit in one 16-bit QChar and needs a surrogate pair. Casting the number to a
    // single QChar would produce a different character.
    QTest::newRow("beyond 16 bits") << Value(128512) << Value("😀") << "";
    QTest::newRow("fraction dropped") << Value(65.7) << Value("A") << "";
    QTest::newRow("numeric text") << Value("66") << Value("B") << "";
    QTest::newRow("null") << Null << Null << "";
    QTest::newRow("empty text is null") << Value("") << Null << "";
    QTest::newRow("zero") << Value(0) << Null << "ORA-01428";
    QTest::newRow("negative") << Value(-1) << Null << "ORA-01428";
    // 0xD800 is half of a surrogate pair and no character on its own, and 0x110000 in the next row
    // is one past the last code point, 0x10FFFF. Both have to be refused, as zero and negative
    // codes are.
    QTest::newRow("surrogate") << Value(0xD800) << Null << "ORA-01428";
    QTest::newRow("beyond Unicode") << Value(0x110000) << Null << "ORA-01428";
    QTest::newRow("not a number") << Value("x") << Null << "ORA-01722";
}

void TestOracleFunctions::chr() {
    QFETCH(Value, code);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::chr(code); }, expected, error);
}

void TestOracleFunctions::ascii_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("expected");

    QTest::newRow("letter") << Value("A") << Value(65);
    QTest::newRow("first character only") << Value("ABC") << Value(65);
    QTest::newRow("accented, a code point") << Value("éa") << Value(233);
    QTest::newRow("beyond 16 bits") << Value("😀") << Value(128512);
    QTest::newRow("number as text") << Value(5) << Value(53);
    QTest::newRow("blank") << Value(" ") << Value(32);
    QTest::newRow("empty text is null") << Value("") << Null;
    QTest::newRow("null") << Null << Null;
}

void TestOracleFunctions::ascii() {
    QFETCH(Value, text);
    QFETCH(Value, expected);
    QCOMPARE(ora::ascii(text), expected);
    // Turning the code back into a character and reading it again must give the same number, which
    // ties the two functions together. For "ABC" only the first letter takes part: 65 gives "A",
    // and "A" gives 65. Null rows are left out because they have no code to turn back.
    if (!expected.isNull())
        QCOMPARE(ora::ascii(ora::chr(expected)), expected);
}

void TestOracleFunctions::concat_data() {
    QTest::addColumn<Value>("first");
    QTest::addColumn<Value>("second");
    QTest::addColumn<Value>("expected");

    QTest::newRow("texts") << Value("ab") << Value("cd") << Value("abcd");
    QTest::newRow("null first") << Null << Value("a") << Value("a");
    QTest::newRow("null second") << Value("a") << Null << Value("a");
    QTest::newRow("both null") << Null << Null << Null;
    QTest::newRow("empty texts are null") << Value("") << Value("") << Null;
    QTest::newRow("empty and text") << Value("") << Value("x") << Value("x");
    QTest::newRow("numbers as to_char writes them") << Value(1.5) << Value(2) << Value("1.52");
    QTest::newRow("whole float") << Value(10.0) << Value("kg") << Value("10kg");
    QTest::newRow("characters") << Value("ação") << Value("ões") << Value("açãoões");
}

void TestOracleFunctions::concat() {
    QFETCH(Value, first);
    QFETCH(Value, second);
    QFETCH(Value, expected);
    QCOMPARE(ora::concat(first, second), expected);
}

void TestOracleFunctions::initcap_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("expected");

    QTest::newRow("words") << Value("hello WORLD") << Value("Hello World");
    QTest::newRow("accented") << Value("AÇÃO são-joão") << Value("Ação São-João");
    QTest::newRow("any non-alphanumeric separates") << Value("o'neil x_y a.b") << Value("O'Neil X_Y A.B");
    // A digit does not end a word, so the letters after 123 become small, and "3rd" keeps its
    // small r. Blanks, hyphens, apostrophes, underscores and points do end one.
    QTest::newRow("digits belong to words") << Value("ABC123DEF 3rd") << Value("Abc123def 3rd");
    QTest::newRow("blanks kept") << Value("  two  blanks ") << Value("  Two  Blanks ");
    QTest::newRow("number") << Value(12) << Value("12");
    QTest::newRow("empty text is null") << Value("") << Null;
    QTest::newRow("null") << Null << Null;
}

void TestOracleFunctions::initcap() {
    QFETCH(Value, text);
    QFETCH(Value, expected);
    QCOMPARE(ora::initcap(text), expected);
}

// The result keeps the time of day. If the target month is too short, its last day is used, and a
// start on the last day of a month always leads to a last day: 28 February 2026 plus one month is
// 31 March.
void TestOracleFunctions::addMonths_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("months");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("day the month lacks, time kept")
        << on(2026, 1, 31, hms(10, 20, 30)) << Value(1) << on(2026, 2, 28, hms(10, 20, 30)) << "";
    QTest::newRow("into a leap February") << on(2024, 1, 31) << Value(1) << on(2024, 2, 29) << "";
    QTest::newRow("last day gives last day")
        << on(2026, 2, 28, hms(8, 0, 0)) << Value(1) << on(2026, 3, 31, hms(8, 0, 0)) << "";
    QTest::newRow("30th, the last day") << on(2026, 4, 30) << Value(1) << on(2026, 5, 31) << "";
    // 30 March is not the last day of its month and so keeps its number, 30. In the row before, 30
    // April is a last day and moves to 31 May.
    QTest::newRow("30th, not the last day") << on(2026, 3, 30) << Value(1) << on(2026, 4, 30) << "";
    QTest::newRow("backwards") << on(2026, 3, 31) << Value(-1) << on(2026, 2, 28) << "";
    QTest::newRow("over the year") << on(2026, 12, 15) << Value(1) << on(2027, 1, 15) << "";
    QTest::newRow("back over the year") << on(2026, 1, 15) << Value(-1) << on(2025, 12, 15) << "";
    QTest::newRow("thirteen back") << on(2026, 5, 15) << Value(-13) << on(2025, 4, 15) << "";
    QTest::newRow("zero") << on(2026, 5, 15) << Value(0) << on(2026, 5, 15) << "";
    QTest::newRow("fraction dropped") << on(2026, 5, 15) << Value(1.6) << on(2026, 6, 15) << "";
    // The fraction is cut towards zero, so -1.6 means one month back and gives 15 April. Rounding
    // down would mean two months and give 15 March.
    QTest::newRow("negative fraction dropped") << on(2026, 5, 15) << Value(-1.6) << on(2026, 4, 15) << "";
    QTest::newRow("day count from the engine")
        << Value(kDay + 0.5) << Value(12) << on(2027, 12, 15, hms(12, 0, 0)) << "";
    QTest::newRow("numeric text") << on(2026, 5, 15) << Value("2") << on(2026, 7, 15) << "";
    QTest::newRow("null date") << Null << Value(1) << Null << "";
    QTest::newRow("null months") << on(2026, 5, 15) << Null << Null << "";
    QTest::newRow("past year 9999") << on(9999, 12, 15) << Value(1) << Null << "ORA-01841";
}

void TestOracleFunctions::addMonths() {
    QFETCH(Value, value);
    QFETCH(Value, months);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::addMonths(value, months); }, expected, error);
}

// The result is the difference in months plus the difference in days divided by 31, whatever the
// real length of the months. It is a whole number, with the times ignored, when both dates have
// the same day number or both are last days of their months.
void TestOracleFunctions::monthsBetween_data() {
    QTest::addColumn<Value>("later");
    QTest::addColumn<Value>("earlier");
    QTest::addColumn<Value>("expected");

    QTest::newRow("same day of the month") << on(2026, 3, 15) << on(2026, 2, 15) << Value(1.0);
    QTest::newRow("negative") << on(2026, 2, 15) << on(2026, 3, 15) << Value(-1.0);
    QTest::newRow("both last days") << on(2026, 3, 31) << on(2026, 2, 28) << Value(1.0);
    QTest::newRow("both last days, leap") << on(2024, 2, 29) << on(2024, 1, 31) << Value(1.0);
    QTest::newRow("same day, times ignored")
        << on(2026, 3, 15, hms(12, 0, 0)) << on(2026, 2, 15) << Value(1.0);
    QTest::newRow("last days, times ignored")
        << on(2026, 7, 31) << on(2026, 6, 30, hms(18, 0, 0)) << Value(1.0);
    QTest::newRow("a day of a 31-day month") << on(2026, 3, 16) << on(2026, 2, 15) << Value(1 + 1 / 31.0);
    // One month apart by the calendar, but 30 days short: 1 + (1 - 31) / 31 = 1/31.
    QTest::newRow("over the year") << on(2026, 1, 1) << on(2025, 12, 31) << Value(1 / 31.0);
    // Both are last days, so the answer is exactly 1. The general formula would give 1 + (30 - 31)
    // / 31, about 0.97, so this case has to be tested for first.
    QTest::newRow("30 of 31 days") << on(2026, 4, 30) << on(2026, 3, 31) << Value(1.0);
    QTest::newRow("the 28th of both") << on(2026, 3, 28) << on(2026, 2, 28) << Value(1.0);
    QTest::newRow("February's last day to the 28th")
        << on(2026, 3, 28) << on(2026, 2, 27) << Value(1 + 1 / 31.0);
    // Outside the two whole-number cases the time of day joins the day difference: from the 15th
    // to noon on the 14th is -1 + 0.5 days, which is divided by 31 and added to the one month.
    QTest::newRow("times count otherwise")
        << on(2026, 3, 14, hms(12, 0, 0)) << on(2026, 2, 15) << Value(1 + (-1 + 0.5) / 31.0);
    QTest::newRow("earlier time on the later day")
        << on(2026, 3, 16) << on(2026, 2, 15, hms(18, 0, 0)) << Value(1 + (1 - 0.75) / 31.0);
    QTest::newRow("day counts from the engine")
        << Value(common::toDayCount(QDate(2026, 3, 16))) << Value(common::toDayCount(QDate(2026, 2, 15)))
        << Value(1 + 1 / 31.0);
    QTest::newRow("null") << on(2026, 3, 16) << Null << Null;
}

void TestOracleFunctions::monthsBetween() {
    QFETCH(Value, later);
    QFETCH(Value, earlier);
    QFETCH(Value, expected);
    const Value result = ora::monthsBetween(later, earlier);
    // Null has to be settled first, because the checks below read the result as a floating-point
    // number.
    if (expected.isNull()) {
        QCOMPARE(result, Null);
        return;
    }
    // A whole number of months must still come back as Float, not as an integer, and floating() in
    // the next check relies on that kind. The small tolerance is there because thirty-firsts are
    // not exact in binary and another order of the same steps may change the last bits.
    QCOMPARE(result.kind(), db::ValueKind::Float);
    QVERIFY2(std::fabs(result.floating() - expected.floating()) < 1e-12, qPrintable(result.debugText()));
}

void TestOracleFunctions::lastDay_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("expected");

    QTest::newRow("time kept") << on(2026, 2, 10, hms(13, 14, 15)) << on(2026, 2, 28, hms(13, 14, 15));
    QTest::newRow("leap February") << on(2024, 2, 10) << on(2024, 2, 29);
    QTest::newRow("already the last day")
        << on(2026, 12, 31, hms(23, 59, 59)) << on(2026, 12, 31, hms(23, 59, 59));
    QTest::newRow("30-day month") << on(2026, 4, 1) << on(2026, 4, 30);
    QTest::newRow("day count from the engine") << Value(kDay + 0.25) << on(2026, 12, 31, hms(6, 0, 0));
    QTest::newRow("null") << Null << Null;
}

void TestOracleFunctions::lastDay() {
    QFETCH(Value, value);
    QFETCH(Value, expected);
    QCOMPARE(ora::lastDay(value), expected);
}

// Each character is replaced by the one at the same place in the second list. Characters whose
// place lies beyond the end of that list are removed, and those not listed at all stay.
void TestOracleFunctions::translate_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("from");
    QTest::addColumn<Value>("to");
    QTest::addColumn<Value>("expected");

    QTest::newRow("character for character") << Value("abc") << Value("abc") << Value("xyz") << Value("xyz");
    QTest::newRow("a shorter to removes") << Value("abcdef") << Value("abc") << Value("xy") << Value("xydef");
    // All replacements are made in one pass over the original text. Two replacements one after the
    // other would first turn the point into a comma and then both commas into points, giving
    // 1.234.50.
    QTest::newRow("swap") << Value("1.234,50") << Value(".,") << Value(",.") << Value("1,234.50");
    QTest::newRow("first place of a repeated character")
        << Value("aaa") << Value("aa") << Value("xy") << Value("xxx");
    QTest::newRow("accents away") << Value("Ação São") << Value("çãÃ") << Value("caA") << Value("Acao Sao");
    // The x that maps to itself is there only so that the second list is not empty: an empty one
    // is null and would make the whole result null, as a later row shows. The digits have no
    // partner and disappear.
    QTest::newRow("remove digits, keep a blank")
        << Value("a1 b2") << Value("x0123456789") << Value("x") << Value("a b");
    // Places count characters and not 16-bit units. The first listed character takes two units,
    // yet it is place one and becomes c; b is place two, has no partner and is removed.
    QTest::newRow("beyond 16 bits") << Value("a😀b") << Value("😀b") << Value("c") << Value("ac");
    QTest::newRow("to a blank") << Value("abc") << Value("abc") << Value(" ") << Value(" ");
    QTest::newRow("all removed is null") << Value("abc") << Value("xabc") << Value("x") << Null;
    QTest::newRow("number") << Value(12345) << Value("24") << Value("x") << Value("1x35");
    QTest::newRow("empty to is null") << Value("abc") << Value("a") << Value("") << Null;
    QTest::newRow("empty from is null") << Value("abc") << Value("") << Value("x") << Null;
    QTest::newRow("null text") << Null << Value("a") << Value("b") << Null;
}

void TestOracleFunctions::translate() {
    QFETCH(Value, text);
    QFETCH(Value, from);
    QFETCH(Value, to);
    QFETCH(Value, expected);
    QCOMPARE(ora::translate(text, from, to), expected);
}

// The arguments are source, pattern, replacement, position, occurrence and match parameter, and
// those from the replacement on may be left out. Backslashes are doubled because these are C++
// literals: the text of "\\1" is a backslash and the digit 1.
void TestOracleFunctions::regexpReplace_data() {
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    const Value text("abc abc abc");
    QTest::newRow("every match") << Args{text, "b", "X"} << Value("aXc aXc aXc") << "";
    // Position 5 is the start of the second group of letters. The part before it is kept as it is,
    // not dropped from the result.
    QTest::newRow("from a position") << Args{text, "b", "X", 5} << Value("abc aXc aXc") << "";
    QTest::newRow("second match only") << Args{text, "b", "X", 1, 2} << Value("abc aXc abc") << "";
    QTest::newRow("occurrence 0 is every one") << Args{text, "b", "X", 1, 0} << Value("aXc aXc aXc") << "";
    QTest::newRow("no such occurrence") << Args{text, "b", "X", 1, 4} << text << "";
    QTest::newRow("position past the end") << Args{Value("abc"), "b", "X", 10} << Value("abc") << "";
    QTest::newRow("case-insensitive")
        << Args{Value("ABC abc"), "b", "X", 1, 0, "i"} << Value("AXC aXc") << "";
    // When i and c are both given, the last one counts. Here that is c, so a small a does not
    // match the capital A; the next row reverses them and it does.
    QTest::newRow("the later of i and c counts")
        << Args{Value("xAx"), "a", "-", 1, 0, "ic"} << Value("xAx") << "";
    QTest::newRow("c then i") << Args{Value("xAx"), "a", "-", 1, 0, "ci"} << Value("x-x") << "";
    QTest::newRow("accented case-insensitive")
        << Args{Value("AÇÃO ação"), "ç", "c", 1, 0, "i"} << Value("AcÃO acão") << "";
    QTest::newRow("blanks collapsed")
        << Args{Value("João  da   Silva"), "( ){2,}", " "} << Value("João da Silva") << "";
    QTest::newRow("back references") << Args{Value("20261215"), "([0-9]{4})([0-9]{2})([0-9]{2})",
                                             "\\3/\\2/\\1"}
                                     << Value("15/12/2026") << "";
    QTest::newRow("a group twice") << Args{Value("abc"), "(b)", "[\\1\\1]"} << Value("a[bb]c") << "";
    // The pattern has three groups, so \4 refers to nothing and adds nothing. It is not an error
    // and does not appear in the result.
    QTest::newRow("a group that does not exist")
        << Args{Value("abc"), "(a)(b)(c)", "\\3\\2\\1\\4"} << Value("cba") << "";
    QTest::newRow("escaped backslash") << Args{Value("abc"), "b", "\\\\"} << Value("a\\c") << "";
    // Only the backslash with a digit, or with another backslash, has a meaning in the
    // replacement. The signs & and $0, which other engines replace by the match, must come out
    // unchanged.
    QTest::newRow("other characters as they are")
        << Args{Value("abc"), "b", "&\\n$0"} << Value("a&\\n$0c") << "";
    QTest::newRow("no replacement removes") << Args{Value("abc"), "b"} << Value("ac") << "";
    QTest::newRow("null replacement removes") << Args{Value("abc"), "b", Null} << Value("ac") << "";
    QTest::newRow("everything removed is null") << Args{Value("aaa"), "a", ""} << Null << "";
    QTest::newRow("null source") << Args{Null, "b", "x"} << Null << "";
    // A null pattern leaves the source unchanged, and so does an empty one, since it is null too.
    // A null source or a null position, in contrast, makes the result null.
    QTest::newRow("null pattern gives the source") << Args{Value("abc"), Null, "x"} << Value("abc") << "";
    QTest::newRow("empty pattern is null") << Args{Value("abc"), "", "x"} << Value("abc") << "";
    QTest::newRow("null position") << Args{Value("abc"), "b", "x", Null} << Null << "";
    QTest::newRow("POSIX class") << Args{Value("a1b22"), "[[:digit:]]+", "#"} << Value("a#b#") << "";
    QTest::newRow("negated POSIX class") << Args{Value("a1b2"), "[^[:digit:]]", ""} << Value("12") << "";
    QTest::newRow("letters of any script")
        << Args{Value("ação1"), "[[:alpha:]]", "#"} << Value("####1") << "";
    QTest::newRow("word characters") << Args{Value("ação-1"), "\\w", "#"} << Value("####-#") << "";
    QTest::newRow("Perl classes") << Args{Value("a 1\tb"), "\\s\\d", "_"} << Value("a_\tb") << "";
    QTest::newRow("point, escaped") << Args{Value("a.b.c"), "\\.", "-"} << Value("a-b-c") << "";
    QTest::newRow("point, any character") << Args{Value("a.b"), ".", "-"} << Value("---") << "";
    QTest::newRow("point is no line feed") << Args{Value("a\nb"), "a.b", "X"} << Value("a\nb") << "";
    QTest::newRow("n: point is any character")
        << Args{Value("a\nb"), "a.b", "X", 1, 0, "n"} << Value("X") << "";
    QTest::newRow("caret, the start only")
        << Args{Value("line1\nline2"), "^l", "L"} << Value("Line1\nline2") << "";
    QTest::newRow("m: caret at every line")
        << Args{Value("line1\nline2"), "^l", "L", 1, 0, "m"} << Value("Line1\nLine2") << "";
    // The dollar matches only at the very end, behind the line feed, so b is not followed by it.
    // Perl-style engines also accept the place before a final line feed by default, and that has
    // to be switched off.
    QTest::newRow("dollar, the end only") << Args{Value("ab\n"), "b$", "X"} << Value("ab\n") << "";
    QTest::newRow("m: dollar at every line")
        << Args{Value("ab\ncb"), "b$", "X", 1, 0, "m"} << Value("aX\ncX") << "";
    // The caret belongs to the start of the whole text and not to the position where the search
    // starts. Searching in the text cut off at position 2 would wrongly find a match.
    QTest::newRow("caret from a position") << Args{Value("aa"), "^a", "X", 2} << Value("aa") << "";
    // Inside brackets a backslash is an ordinary character, so the set holds both the backslash
    // and the point. In Perl-style syntax it would only escape the point, and the backslash in the
    // source would stay.
    QTest::newRow("backslash itself in brackets")
        << Args{Value("a\\b.c"), "[\\.]", "-"} << Value("a-b-c") << "";
    // A closing bracket directly after the opening one is a member of the set and does not end it,
    // so this set consists of the two brackets.
    QTest::newRow("bracket first in brackets") << Args{Value("a]b[c"), "[][]", "-"} << Value("a-b-c") << "";
    QTest::newRow("equivalence class") << Args{Value("a.b"), "[[=.=]]", "-"} << Value("a-b") << "";
    QTest::newRow("x: blanks of the pattern left out")
        << Args{Value("abc a b"), "a b", "X", 1, 0, "x"} << Value("Xc a b") << "";
    // The pattern matches nothing at each of the four places around three letters. After an empty
    // match the search has to move on by one character, or it would never end.
    QTest::newRow("empty matches") << Args{Value("abc"), "x*", "-"} << Value("-a-b-c-") << "";
    QTest::newRow("lazy quantifier") << Args{Value("<a><b>"), "<.+?>", "()"} << Value("()()") << "";
    QTest::newRow("position counts characters")
        << Args{Value("ação ação"), "ç", "c", 4} << Value("ação acão") << "";
    // The position counts characters: the third one is the second emoji, so only the last a is
    // replaced. Counted in 16-bit units, position 3 would be the first a, and that would be
    // replaced as well.
    QTest::newRow("position past a character beyond 16 bits")
        << Args{Value("😀a😀a"), "a", "b", 3} << Value("😀a😀b") << "";
    QTest::newRow("number source") << Args{Value(12345), "3", "x"} << Value("12x45") << "";
    QTest::newRow("fractional position") << Args{text, "b", "X", 5.9} << Value("abc aXc aXc") << "";

    // From here on the rows expect errors, each with the code for its own kind: arguments out of
    // range, an unknown match parameter, faults in the pattern's syntax and too few arguments.
    QTest::newRow("position 0") << Args{Value("abc"), "b", "X", 0} << Null << "ORA-01428";
    QTest::newRow("negative occurrence") << Args{Value("abc"), "b", "X", 1, -1} << Null << "ORA-01428";
    QTest::newRow("unknown match parameter")
        << Args{Value("abc"), "b", "X", 1, 0, "g"} << Null << "ORA-01760";
    QTest::newRow("unmatched parenthesis") << Args{Value("abc"), "(b", "X"} << Null << "ORA-12725";
    QTest::newRow("unmatched bracket") << Args{Value("abc"), "[b", "X"} << Null << "ORA-12726";
    QTest::newRow("unknown class") << Args{Value("abc"), "[[:letter:]]", "X"} << Null << "ORA-12729";
    QTest::newRow("one argument") << Args{Value("abc")} << Null << "ORA-00909";
}

void TestOracleFunctions::regexpReplace() {
    QFETCH(Args, arguments);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::regexpReplace(arguments); }, expected, error);
    // The same call again (the pattern now compiled) gives the same.
    checkOutcome([&] { return ora::regexpReplace(arguments); }, expected, error);
}

// Builds a main() around a core application without a GUI, so the tests run on machines without a
// display. The class is defined in this source file and uses Q_OBJECT, so the generated moc code
// is included after it; without that the slots could not be found and the program would not link.
QTEST_GUILESS_MAIN(TestOracleFunctions)
#include "tst_oracle_functions.moc"
