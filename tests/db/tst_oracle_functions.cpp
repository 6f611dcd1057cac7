// The server built-ins as the SQLite engine runs them. The known answers come from the server itself
// (label layouts and statements were written against it); the rest are the edges where a naive
// implementation goes wrong: binary rounding, carries, nulls and empty texts, day counts near a boundary.

#include "db/errors.h"
#include "db/oracle_functions.h"

#include <QTest>

#include <vector>

using db::DateTime;
using db::Value;
using Args = std::vector<Value>;

// Qt Test keeps table cells in QVariant, so `addColumn` and QFETCH need both types registered. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(db::Value)
Q_DECLARE_METATYPE(Args)

namespace db {
// QCOMPARE finds this overload through the namespace of Value and uses it to print both sides of a
// mismatch. Qt Test frees the returned string, so it must be a fresh heap copy, as
// `QTest::toString` makes.
char* toString(const Value& value) {
    return QTest::toString(value.debugText());
}
} // namespace db

namespace {

namespace ora = db::oracle;

// A default-constructed Value is null. In the tables it serves as a null input, as an argument
// left out and as an expected null result.
const Value Null;

// A date-time at `days` (since 1899-12-30), plus a time of day in seconds.
Value date(double days, int seconds = 0) {
    // Noon on day 46371 is 46371 + 43200 / 86400 = 46371.5. The divisor is a floating-point
    // number, since an integer division would drop the time of day.
    return Value(DateTime{days + seconds / 86400.0});
}

// Seconds since midnight: `hms(13, 5, 7)` is 46800 + 300 + 7 = 47107. The parts are not
// range-checked.
constexpr int hms(int h, int m, int s) {
    return h * 3600 + m * 60 + s;
}

// 2026-12-15 (a Tuesday, day 349 of the year) is day 46371.
constexpr double kDay = 46371;

// Turns a table cell into the characters of a session: `,.` means decimal comma and group point.
// An empty cell selects the defaults, and a non-empty one must hold at least two characters
// because both are read unchecked.
ora::NumericCharacters session(const QString& chars) {
    if (chars.isEmpty())
        return {};
    return {chars[0], chars[1]};
}

// Checks a call's result, or that it failed with the server error `error` (e.g. "ORA-01722").
template <typename Call> void checkOutcome(Call call, const Value& expected, const QString& error) {
    try {
        const Value result = call();
        // Reached when the call returned normally. If the row expected an error, the value that
        // came instead is printed.
        QVERIFY2(error.isEmpty(),
                 qPrintable(QStringLiteral("expected %1, got %2").arg(error, result.debugText())));
        QCOMPARE(result, expected);
    } catch (const db::DatabaseError& e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.message()));
        // The colon is part of the comparison, so the code must match to its last digit. The
        // wording after it is left free.
        QVERIFY2(e.message().startsWith(error + QLatin1Char(':')), qPrintable(e.message()));
    }
}

} // namespace

// Each `_data` slot fills a table and its partner runs once per row. Functions that can fail go
// through `checkOutcome`, which takes an expected value and an expected error code, exactly one of
// which decides the outcome. The others are compared directly, so an exception there fails the
// row. Several slots check two or three related functions on the same input, which keeps pairs
// such as trunc and round or lpad and rpad consistent.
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
    void toCharDate_data();
    void toCharDate();
    void toNumber_data();
    void toNumber();
    void toDate_data();
    void toDate();
    void toDateReadsWhatToCharWrites_data();
    void toDateReadsWhatToCharWrites();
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
};

void TestOracleFunctions::parseNlsArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("characters"); // decimal then group

    // An empty expectation means that the argument must be refused with ORA-12702.
    const QString rejected;
    // The first character between the quotes is the decimal one, the second the group one.
    // Swapping them would turn 1.234,50 into 1,234.50.
    QTest::newRow("label layouts' argument") << "NLS_NUMERIC_CHARACTERS=',.'" << QStringLiteral(",.");
    QTest::newRow("blanks and lower case") << "  nls_numeric_characters = '.,' " << QStringLiteral(".,");
    QTest::newRow("one character") << "NLS_NUMERIC_CHARACTERS=','" << rejected;
    QTest::newRow("three characters") << "NLS_NUMERIC_CHARACTERS=',.;'" << rejected;
    // The two characters must differ and neither may be a digit, or a written number could be read
    // in two ways.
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
        QVERIFY2(!characters.isEmpty(), "accepted a malformed argument");
        // Joining decimal and group in this order rebuilds the two characters as the argument gave
        // them, so one comparison covers both fields and their order.
        QCOMPARE(QString(parsed.decimal) + parsed.group, characters);
    } catch (const db::DatabaseError& e) {
        QVERIFY2(characters.isEmpty(), qPrintable(e.message()));
        QVERIFY(e.message().startsWith(QLatin1String("ORA-12702:")));
    }
}

void TestOracleFunctions::nvl_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("other");
    QTest::addColumn<Value>("nvlExpected");  // nvl(value, other)
    QTest::addColumn<Value>("nvl2Expected"); // nvl2(value, 'set', other)

    QTest::newRow("null") << Null << Value(0) << Value(0) << Value(0);
    // The server makes no difference between an empty text and null, a rule that returns in nearly
    // every table below.
    QTest::newRow("empty text is null") << Value("") << Value("x") << Value("x") << Value("x");
    // Only null calls for the fallback. A test for truth instead of null would wrongly replace 0
    // by 1.
    QTest::newRow("zero is a value") << Value(0) << Value(1) << Value(0) << Value("set");
    QTest::newRow("empty fallback is null") << Null << Value("") << Null << Null;
    QTest::newRow("date kept") << date(kDay) << Null << date(kDay) << Value("set");
}

void TestOracleFunctions::nvl() {
    QFETCH(Value, value);
    QFETCH(Value, other);
    QFETCH(Value, nvlExpected);
    QFETCH(Value, nvl2Expected);
    QCOMPARE(ora::nvl(value, other), nvlExpected);
    // The second argument is fixed, so the result is 'set' whenever `value` is not null and
    // `other` when it is.
    QCOMPARE(ora::nvl2(value, Value("set"), other), nvl2Expected);
}

// The arguments are the selector, then pairs of search and result, then an optional default. An
// even count therefore means that a default is present.
void TestOracleFunctions::decode_data() {
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    // Unlike an ordinary SQL comparison, null equals null here. The next row shows that null does
    // not match a value, so the default 0 is returned.
    QTest::newRow("null search matches null") << Args{Null, Null, 1, 0} << Value(1) << "";
    QTest::newRow("null search, value") << Args{date(kDay), Null, 1, 0} << Value(0) << "";
    QTest::newRow("empty text matches null") << Args{"", Null, "n", "v"} << Value("n") << "";
    QTest::newRow("integer against float") << Args{1, 1.0, "A", "B"} << Value("A") << "";
    QTest::newRow("number against numeric text") << Args{0, "0", "all", "one"} << Value("all") << "";
    // A text that is no number simply fails to match. It raises no error, whereas `greatest`
    // answers ORA-01722 to a similar mix.
    QTest::newRow("number against other text") << Args{0, "x", "x", "none"} << Value("none") << "";
    // Letter case counts, so the single pair does not match, and with no default the result is
    // null.
    QTest::newRow("texts exactly") << Args{"a", "A", 1} << Null << "";
    // 2 is compared with 1, which fails, then with 2, which gives "b". The last argument is
    // reached only when no pair matches, as the next row shows.
    QTest::newRow("second pair") << Args{2, 1, "a", 2, "b", "c"} << Value("b") << "";
    QTest::newRow("default") << Args{3, 1, "a", 2, "b", "c"} << Value("c") << "";
    QTest::newRow("no default") << Args{3, 1, "a", 2, "b"} << Null << "";
    // A null result from a matching pair is returned as it is and does not fall through to the
    // default 0.
    QTest::newRow("zero weight means none") << Args{0, 0, Null, 0} << Null << "";
    QTest::newRow("weight kept") << Args{1.5, 0, Null, 1.5} << Value(1.5) << "";
    // The selector and one complete pair are the minimum, so two arguments are too few.
    QTest::newRow("too few arguments") << Args{1, 1} << Null << "ORA-00938";
}

void TestOracleFunctions::decode() {
    QFETCH(Args, arguments);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::decode(arguments); }, expected, error);
}

void TestOracleFunctions::greatestLeast_data() {
    QTest::addColumn<Args>("arguments");
    QTest::addColumn<Value>("greatest");
    QTest::addColumn<Value>("least");
    QTest::addColumn<QString>("error");

    QTest::newRow("numbers") << Args{1, 2.5, -3} << Value(2.5) << Value(-3) << "";
    QTest::newRow("any null") << Args{1, Null, 3} << Null << Null << "";
    QTest::newRow("empty text is null") << Args{"a", ""} << Null << Null << "";
    // Two texts are compared character by character, so "9" is greater than "10" because '9'
    // follows '1'.
    QTest::newRow("texts as texts") << Args{"10", "9"} << Value("9") << Value("10") << "";
    // The first argument sets the kind of the comparison and of the result: "9" is converted, and
    // comes back as the number 9 rather than as a text.
    QTest::newRow("first a number") << Args{10, "9"} << Value(10) << Value(9) << "";
    // Order follows the code points, not the alphabet: á is 225 and b is 98, so á comes last.
    QTest::newRow("code points") << Args{"a", "á", "b"} << Value("á") << Value("a") << "";
    // With a date first, the plain day count 46000 is read as a date and returned as one.
    QTest::newRow("dates") << Args{date(kDay, hms(12, 0, 0)), 46000.0} << date(kDay, hms(12, 0, 0))
                           << date(46000) << "";
    QTest::newRow("non-numeric text") << Args{1, "x"} << Null << Null << "ORA-01722";
}

void TestOracleFunctions::greatestLeast() {
    QFETCH(Args, arguments);
    QFETCH(Value, greatest);
    QFETCH(Value, least);
    QFETCH(QString, error);
    // Both functions get the same list and the same expected error, so a conversion failure must
    // not depend on which end is sought.
    checkOutcome([&] { return ora::greatest(arguments); }, greatest, error);
    checkOutcome([&] { return ora::least(arguments); }, least, error);
}

void TestOracleFunctions::truncRoundNumber_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("digits");
    QTest::addColumn<Value>("truncated");
    QTest::addColumn<Value>("rounded");

    // 2.675 and 1.005 are held just below their decimal halves.
    QTest::newRow("decimal half 2.675") << Value(2.675) << Value(2) << Value(2.67) << Value(2.68);
    // In binary, 1.005 * 100 is 100.49999999999999, so scaling and rounding would give 1.00. The
    // expected 1.01 follows from the decimal digits of the number.
    QTest::newRow("decimal half 1.005") << Value(1.005) << Value(2) << Value(1.0) << Value(1.01);
    QTest::newRow("carry") << Value(9.995) << Value(2) << Value(9.99) << Value(10.0);
    // Halves go away from zero, so -2.5 becomes -3, while truncation goes towards zero and gives
    // -2. Null in the digits column acts as an argument left out, meaning no decimals.
    QTest::newRow("negative half") << Value(-2.5) << Null << Value(-2.0) << Value(-3.0);
    QTest::newRow("below half a unit") << Value(0.0049) << Value(2) << Value(0.0) << Value(0.0);
    // Negative digits count to the left of the point: -2 works in hundreds, and the remaining
    // 50.75 is more than half of one.
    QTest::newRow("negative digits") << Value(1250.75) << Value(-2) << Value(1200.0) << Value(1300.0);
    // Exactly half a hundred also goes up. The expected values are integers, so an integer input
    // is not turned into a floating-point number.
    QTest::newRow("integer stays integer") << Value(1250) << Value(-2) << Value(1200) << Value(1300);
    // A double holds integers exactly only up to 2^53, about 9.0e15. This 18-digit value would
    // lose its last digits if it passed through one, so the integer case needs its own arithmetic.
    QTest::newRow("integer beyond double precision")
        << Value(std::int64_t{123456789012345678}) << Value(-1) << Value(std::int64_t{123456789012345670})
        << Value(std::int64_t{123456789012345680});
    QTest::newRow("numeric texts") << Value("2.25") << Value("1") << Value(2.2) << Value(2.3);
    // Without a format, a day count is an ordinary number, and so is the result. The date tests
    // below show the same input giving a date once a format is named.
    QTest::newRow("day count") << Value(kDay + 0.75) << Null << Value(kDay) << Value(kDay + 1);
    QTest::newRow("large") << Value(1e20) << Value(2) << Value(1e20) << Value(1e20);
    QTest::newRow("null value") << Null << Value(2) << Null << Null;
    // An empty text given as digits makes the result null, unlike the Null cells above, which
    // stand for no argument at all.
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

// The second argument is a date format here, passed through the same parameter that takes the
// digits of a number. The day counts are tied to day 46371: 46357 is 1 December 2026, 46023 is 1
// January 2026 and 46388 is 1 January 2027.
void TestOracleFunctions::truncRoundDate_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("truncated");
    QTest::addColumn<Value>("rounded");
    QTest::addColumn<QString>("error");

    const Value noon = date(kDay, hms(12, 0, 0));
    // Exactly half a day rounds up, so noon gives the next day. One second earlier, as in the DD
    // row for the morning, it stays on the same day.
    QTest::newRow("date-time, default day") << noon << Null << date(kDay) << date(kDay + 1) << "";
    // The format turns a plain day count into a date, so the expected values are dates although
    // the input is a number.
    QTest::newRow("day count, DD") << Value(kDay + 0.5) << Value("DD") << date(kDay) << date(kDay + 1) << "";
    QTest::newRow("morning, DD") << date(kDay, hms(11, 59, 59)) << Value("dd") << date(kDay) << date(kDay)
                                 << "";
    QTest::newRow("15th, MM") << noon << Value("MM") << date(46357) << date(46357) << "";
    // The 16th is the first day that rounds up, whatever the length of the month. From December
    // the result has to carry into January of the next year.
    QTest::newRow("16th, MONTH rounds up over the year")
        << date(46372) << Value("MONTH") << date(46357) << date(46388) << "";
    QTest::newRow("December, YYYY") << noon << Value("YYYY") << date(46023) << date(46388) << "";
    // The year turns between 30 June and 1 July. Day 46203 is 30 June, and even at 23:00 it still
    // rounds down, while day 46204 in the next row rounds up.
    QTest::newRow("June, YEAR") << date(46203, hms(23, 0, 0)) << Value("year") << date(46023) << date(46023)
                                << "";
    QTest::newRow("July, YY") << date(46204) << Value("YY") << date(46023) << date(46388) << "";
    QTest::newRow("HH24 before half") << date(kDay, hms(13, 29, 59)) << Value("HH24")
                                      << date(kDay, hms(13, 0, 0)) << date(kDay, hms(13, 0, 0)) << "";
    // Thirty minutes exactly round up. The row before, one second short of that, rounds down.
    QTest::newRow("HH half") << date(kDay, hms(13, 30, 0)) << Value("HH") << date(kDay, hms(13, 0, 0))
                             << date(kDay, hms(14, 0, 0)) << "";
    // Rounding 23:45 gives hour 24, which has to become midnight of the following day rather than
    // an invalid time.
    QTest::newRow("HH over midnight")
        << date(kDay, hms(23, 45, 0)) << Value("HH") << date(kDay, hms(23, 0, 0)) << date(kDay + 1) << "";
    QTest::newRow("MI") << date(kDay, hms(13, 29, 30)) << Value("MI") << date(kDay, hms(13, 29, 0))
                        << date(kDay, hms(13, 30, 0)) << "";
    QTest::newRow("unknown format") << noon << Value("XX") << Null << Null << "ORA-01821";
}

void TestOracleFunctions::truncRoundDate() {
    QFETCH(Value, value);
    QFETCH(Value, format);
    QFETCH(Value, truncated);
    QFETCH(Value, rounded);
    QFETCH(QString, error);
    // Truncating and rounding share the error column, so an unknown format must be refused by
    // both.
    checkOutcome([&] { return ora::trunc(value, format); }, truncated, error);
    checkOutcome([&] { return ora::round(value, format); }, rounded, error);
}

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
    // FM removes the sign place and the padding. G and D take their characters from the NLS
    // argument, which gives 1.234,50.
    QTest::newRow("FM9G990D00 with NLS")
        << Value(1234.5) << Value("FM9G990D00") << comma << "" << Value("1.234,50") << "";
    // Each 9 ahead of the number prints a blank, and the 0 forces a digit from its place on. The
    // sign place and two 9s make the three blanks.
    QTest::newRow("leading zero from 0")
        << Value(0.5) << Value("990.00") << Null << "" << Value("   0.50") << "";
    QTest::newRow("FM negative zeros") << Value(-3) << Value("FM000") << Null << "" << Value("-003") << "";
    QTest::newRow("FM no padding") << Value(12) << Value("FM9999") << Null << "" << Value("12") << "";
    // A number that is too wide is never cut. The whole width is filled with #, here three digits
    // plus the sign place.
    QTest::newRow("does not fit") << Value(12345) << Value("999") << Null << "" << Value("####") << "";

    QTest::newRow("rounding carries")
        << Value(9.995) << Value("90.00") << Null << "" << Value(" 10.00") << "";
    QTest::newRow("numeric text") << Value("9.995") << Value("90.00") << Null << "" << Value(" 10.00") << "";
    // The fit is judged after rounding: 99.995 becomes 100.00, which needs three integer digits
    // where the model has two. The six # are the five characters of the model plus the sign.
    QTest::newRow("carry out of the model")
        << Value(99.995) << Value("90.00") << Null << "" << Value("######") << "";
    QTest::newRow("decimal half") << Value(2.675) << Value("0.00") << Null << "" << Value(" 2.68") << "";
    QTest::newRow("negative, groups")
        << Value(-1234.567) << Value("9,999.99") << Null << "" << Value("-1,234.57") << "";
    // The group character is a blank as well when no digit stands before it, so the width stays at
    // six and columns line up.
    QTest::newRow("group between blanks")
        << Value(12) << Value("9,999") << Null << "" << Value("    12") << "";
    // A model without a fraction still shows a zero in its last place. With a fraction, as in the
    // next row, 0.5 prints no integer digit at all.
    QTest::newRow("zero under 9s") << Value(0) << Value("999") << Null << "" << Value("   0") << "";
    QTest::newRow("no integer digit")
        << Value(0.5) << Value("999.99") << Null << "" << Value("    .50") << "";
    // FM drops trailing zeros that stand under a 9, yet the decimal character remains, giving
    // "1.". A 0 in the model, as in the next row, keeps the digits up to its place.
    QTest::newRow("FM drops 9s' zeros") << Value(1) << Value("FM9.99") << Null << "" << Value("1.") << "";
    QTest::newRow("FM keeps 0s' zeros") << Value(1.5) << Value("FM9.90") << Null << "" << Value("1.50") << "";
    // The sign is taken after rounding. Taking it from the input would print a minus before 0.00.
    QTest::newRow("rounded to zero has no sign")
        << Value(-0.001) << Value("990.00") << Null << "" << Value("   0.00") << "";
    QTest::newRow("session characters")
        << Value(1234.5) << Value("9G999D99") << Null << ",." << Value(" 1.234,50") << "";
    // An NLS argument overrides the characters of the session. A literal comma and point in the
    // model are translated too, so `9,999.99` prints 1.234,50.
    QTest::newRow("NLS over session")
        << Value(1234.5) << Value("9,999.99") << comma << ".," << Value(" 1.234,50") << "";
    // S prints a plus for positive numbers and puts the sign directly before the first digit,
    // after the padding.
    QTest::newRow("leading S") << Value(5) << Value("S99") << Null << "" << Value(" +5") << "";
    // MI moves the sign behind the number, so no place is kept for it in front. The leading blank
    // comes from the unused 9.
    QTest::newRow("trailing MI") << Value(-5) << Value("99MI") << Null << "" << Value(" 5-") << "";
    QTest::newRow("long integer") << Value(std::int64_t{1234567890123}) << Value("9999999999999") << Null
                                  << "" << Value(" 1234567890123") << "";

    QTest::newRow("no format, fraction") << Value(1.5) << Null << Null << "" << Value("1.5") << "";
    QTest::newRow("no format, whole float") << Value(10.0) << Null << Null << "" << Value("10") << "";
    QTest::newRow("no format, leading zero") << Value(-0.25) << Null << Null << "" << Value("-0.25") << "";
    // The sum is held as 0.30000000000000004, and printing its full digits would show that.
    QTest::newRow("no format, binary noise") << Value(0.1 + 0.2) << Null << Null << "" << Value("0.3") << "";
    QTest::newRow("no format, no exponent")
        << Value(1e20) << Null << Null << "" << Value("100000000000000000000") << "";
    QTest::newRow("no format, session comma") << Value(1.5) << Null << Null << ",." << Value("1,5") << "";
    // With no format a text is returned without being read as a number. With a number model the
    // same text gives ORA-01722.
    QTest::newRow("text unchanged") << Value("abc") << Null << Null << "" << Value("abc") << "";
    QTest::newRow("empty text") << Value("") << Value("999") << Null << "" << Null << "";
    QTest::newRow("null") << Null << Value("999") << Null << "" << Null << "";

    QTest::newRow("bad NLS") << Value(1.5) << Value("0.0") << Value("NLS_NUMERIC_CHARACTERS=','") << ""
                             << Null << "ORA-12702";
    QTest::newRow("text not a number") << Value("abc") << Value("999") << Null << "" << Null << "ORA-01722";
    QTest::newRow("bad model") << Value(1.5) << Value("9X9") << Null << "" << Null << "ORA-01481";
    // A date accepts date models only, so the model is refused as a date format rather than as a
    // number model.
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
    // The fetched variable `session` hides the helper of the same name, so the call needs the
    // leading `::` to reach the function.
    checkOutcome([&] { return ora::toChar(value, format, nls, ::session(session)); }, expected, error);
}

void TestOracleFunctions::toCharDate_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("expected");

    const Value noon = date(kDay, hms(12, 0, 0));
    const Value afternoon = date(kDay, hms(13, 5, 7));
    QTest::newRow("no format") << noon << Null << Value("15/12/2026 12:00:00");
    // With no format the time is written only when it is not midnight.
    QTest::newRow("no format, midnight") << date(kDay) << Null << Value("15/12/2026");
    // The engine may deliver a date as a plain number. A date model is what tells `toChar` to read
    // it as a day count.
    QTest::newRow("day count from the engine")
        << Value(46371.5) << Value("DD/MM/YYYY HH24:MI:SS") << Value("15/12/2026 12:00:00");
    QTest::newRow("integer day count") << Value(46371) << Value("DD/MM/YYYY") << Value("15/12/2026");
    QTest::newRow("lower case") << afternoon << Value("yyyymmddhh24miss") << Value("20261215130507");
    // On the 12-hour clock 13:05:07 becomes 01:05:07 with PM. Midnight, in the next row, is 12
    // under HH but 00 under HH24.
    QTest::newRow("12-hour") << afternoon << Value("HH:MI:SS PM") << Value("01:05:07 PM");
    QTest::newRow("midnight 12-hour") << date(kDay) << Value("HH:MI HH24") << Value("12:00 00");
    // Month and day names are Portuguese and in capitals here: DEZ for December and, in the next
    // row, TER for Tuesday. The number 3 under D counts the week from Sunday as 1.
    QTest::newRow("month abbreviation") << noon << Value("DD-MON-YY") << Value("15-DEZ-26");
    QTest::newRow("day of year and week") << noon << Value("DDD D DY") << Value("349 3 TER");
    // Text in double quotes is copied without the quotes, so its letters are not read as format
    // elements. Punctuation needs no quoting.
    QTest::newRow("quoted literal") << noon << Value("\"Data:\" DD.MM;") << Value("Data: 15.12;");
    QTest::newRow("FM drops leading zeros") << date(46027) << Value("FMDD/MM/YYYY") << Value("5/1/2026");
    // 06:50 as a day count lies a hair below the minute: it must not come out as 06:49:59.
    QTest::newRow("inexact time") << Value(kDay + (6 * 60 + 50) / 1440.0) << Value("HH24:MI:SS")
                                  << Value("06:50:00");
    QTest::newRow("leap day") << date(45351) << Value("DD/MM/YYYY") << Value("29/02/2024");
    // A text given with a date model is first read in the default layout and then written in the
    // requested one.
    QTest::newRow("date text") << Value("15/12/2026") << Value("YYYY") << Value("2026");
}

void TestOracleFunctions::toCharDate() {
    QFETCH(Value, value);
    QFETCH(Value, format);
    QFETCH(Value, expected);
    QCOMPARE(ora::toChar(value, format), expected);
}

void TestOracleFunctions::toNumber_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("nls");
    QTest::addColumn<QString>("session");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    // The argument selects a decimal comma and a group point, which swaps the meaning of both
    // characters compared with the default.
    const Value comma("NLS_NUMERIC_CHARACTERS=',.'");
    QTest::newRow("integer") << Value("5") << Null << Null << "" << Value(5) << "";
    QTest::newRow("blanks and sign") << Value(" -1.5 ") << Null << Null << "" << Value(-1.5) << "";
    QTest::newRow("no integer digit") << Value("+.5") << Null << Null << "" << Value(0.5) << "";
    // Exponents are accepted without a model, and the expected result is then a floating-point
    // value.
    QTest::newRow("exponent") << Value("1e3") << Null << Null << "" << Value(1000.0) << "";
    QTest::newRow("session comma") << Value("1,5") << Null << Null << ",." << Value(1.5) << "";
    QTest::newRow("NLS comma") << Value("1,5") << Null << comma << "" << Value(1.5) << "";
    QTest::newRow("number passes") << Value(2.5) << Null << Null << "" << Value(2.5) << "";
    // Group characters are read only under a model that places them. The same text without a model
    // is an error further down.
    QTest::newRow("groups with a model")
        << Value("1,234.5") << Value("9,999.9") << Null << "" << Value(1234.5) << "";
    QTest::newRow("NLS groups with a model")
        << Value("1.234,5") << Value("9G999D9") << comma << "" << Value(1234.5) << "";
    QTest::newRow("trailing MI") << Value("5-") << Value("9MI") << Null << "" << Value(-5) << "";
    QTest::newRow("empty") << Value("") << Null << Null << "" << Null << "";

    // The comma is the group character by default, so "1,5" is refused rather than read as 15 or
    // cut to 1.
    QTest::newRow("wrong decimal character") << Value("1,5") << Null << Null << "" << Null << "ORA-01722";
    QTest::newRow("groups without a model") << Value("1,234.5") << Null << Null << "" << Null << "ORA-01722";
    // The model limits the digits: five do not fit under three 9s.
    QTest::newRow("more digits than the model")
        << Value("12345") << Value("999") << Null << "" << Null << "ORA-01722";
    // The whole text must be a number. A valid beginning such as "12" is not enough.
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
    checkOutcome([&] { return ora::toNumber(text, format, nls, ::session(session)); }, expected, error);
}

void TestOracleFunctions::toDate_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("format");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    // With no format the layout is day, month, year, and a time may follow. Parts of the time that
    // are left out count as zero, as the row without seconds shows.
    QTest::newRow("default, date") << Value("15/12/2026") << Null << date(kDay) << "";
    QTest::newRow("default, date-time")
        << Value("15/12/2026 12:00:00") << Null << date(kDay, hms(12, 0, 0)) << "";
    QTest::newRow("default, no seconds")
        << Value("15/12/2026 13:05") << Null << date(kDay, hms(13, 5, 0)) << "";
    QTest::newRow("short numbers") << Value("5/1/2026") << Null << date(46027) << "";
    QTest::newRow("ISO order") << Value("2026-12-15") << Value("YYYY-MM-DD") << date(kDay) << "";
    // Punctuation in the text need not equal that of the model. A two-digit year of 26 is read as
    // 2026.
    QTest::newRow("any punctuation, YY") << Value("15.12.26") << Value("DD/MM/YY") << date(kDay) << "";
    // With nothing between the fields, each element takes its full width: four digits for the year
    // and two for the others.
    QTest::newRow("no separators") << Value("20261215130507") << Value("YYYYMMDDHH24MISS")
                                   << date(kDay, hms(13, 5, 7)) << "";
    QTest::newRow("month abbreviation") << Value("15-dez-2026") << Value("DD-MON-YYYY") << date(kDay) << "";
    // AM in the model accepts either marker in the text. PM moves 01:30 to 13:30.
    QTest::newRow("12-hour") << Value("15/12/2026 01:30 PM") << Value("DD/MM/YYYY HH:MI AM")
                             << date(kDay, hms(13, 30, 0)) << "";
    QTest::newRow("leap day") << Value("29/02/2024") << Null << date(45351) << "";
    QTest::newRow("empty") << Value("") << Null << Null << "";
    // A number is taken as a day count that is already a date, so no layout is applied to it.
    QTest::newRow("day count passes") << Value(46371.5) << Null << date(kDay, hms(12, 0, 0)) << "";

    QTest::newRow("unknown month name")
        << Value("15-XYZ-2026") << Value("DD-MON-YYYY") << Null << "ORA-01843";
    QTest::newRow("month 13") << Value("15/13/2026") << Null << Null << "ORA-01843";
    QTest::newRow("letters for the day") << Value("ab/12/2026") << Null << Null << "ORA-01858";
    // The day is checked against the month and year. 29 February is accepted for 2024 above and
    // refused for 2026 below.
    QTest::newRow("31 February") << Value("31/02/2026") << Null << Null << "ORA-01847";
    QTest::newRow("29 February, common year") << Value("29/02/2026") << Null << Null << "ORA-01847";
    QTest::newRow("hour 25") << Value("15/12/2026 25:00:00") << Null << Null << "ORA-01850";
    // Text beyond the end of the model is an error, so the hour is not silently dropped.
    QTest::newRow("text left over") << Value("15/12/2026 10") << Value("DD/MM/YYYY") << Null << "ORA-01830";
    QTest::newRow("bad model") << Value("15/12/2026") << Value("DD/QQ") << Null << "ORA-01821";
}

void TestOracleFunctions::toDate() {
    QFETCH(Value, text);
    QFETCH(Value, format);
    QFETCH(Value, expected);
    QFETCH(QString, error);
    checkOutcome([&] { return ora::toDate(text, format); }, expected, error);
}

// The formats name every field from year to second. A format that leaves one out could not give
// the same date-time back.
void TestOracleFunctions::toDateReadsWhatToCharWrites_data() {
    QTest::addColumn<QString>("format");

    QTest::newRow("default layout") << "DD/MM/YYYY HH24:MI:SS";
    QTest::newRow("packed") << "YYYYMMDDHH24MISS";
    QTest::newRow("month name, 12-hour") << "DD-MON-YYYY HH:MI:SS AM";
}

void TestOracleFunctions::toDateReadsWhatToCharWrites() {
    QFETCH(QString, format);
    // The values include the awkward hours of the 12-hour clock: noon, which is 12 PM, and
    // midnight, which is 12 AM. Day 36526 is 1 January 2000 and day 45351 is 29 February 2024.
    for (const Value& value :
         {date(kDay, hms(12, 0, 0)), date(kDay, hms(13, 29, 59)), date(36526), date(45351, hms(0, 0, 1))}) {
        // The text is made by `toChar` itself, so this checks that the two functions agree. Their
        // fixed layouts are covered by the tables above.
        const Value text = ora::toChar(value, Value(format));
        QCOMPARE(ora::toDate(text, Value(format)), value);
    }
}

void TestOracleFunctions::pad_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("length");
    QTest::addColumn<Value>("padding");
    QTest::addColumn<Value>("right"); // rpad
    QTest::addColumn<Value>("left");  // lpad

    QTest::newRow("blanks") << Value("abc") << Value(5) << Null << Value("abc  ") << Value("  abc");
    // Padding to less than the present length cuts the text, and both functions keep its
    // beginning: lpad also gives "ab", not "bc".
    QTest::newRow("truncates") << Value("abc") << Value(2) << Null << Value("ab") << Value("ab");
    // Five characters are missing, so the pattern is repeated and cut to "xyxyx". It starts anew
    // with x on either side.
    QTest::newRow("pattern cut") << Value("ab") << Value(7) << Value("xy") << Value("abxyxyx")
                                 << Value("xyxyxab");
    // Length counts characters. In UTF-8 "ação" takes six bytes, so counting bytes would cut it
    // instead of adding a star.
    QTest::newRow("characters, not bytes")
        << Value("ação") << Value(5) << Value("*") << Value("ação*") << Value("*ação");
    QTest::newRow("integer") << Value(12) << Value(4) << Value("0") << Value("1200") << Value("0012");
    QTest::newRow("float") << Value(1.5) << Value(5) << Null << Value("1.5  ") << Value("  1.5");
    // A fraction in the length is dropped, not rounded: 2.9 means 2.
    QTest::newRow("fractional length") << Value("abc") << Value(2.9) << Null << Value("ab") << Value("ab");
    QTest::newRow("numeric text length") << Value("a") << Value("3") << Null << Value("a  ") << Value("  a");
    // A result without characters would be an empty text, and that is null.
    QTest::newRow("zero length") << Value("abc") << Value(0) << Null << Null << Null;
    QTest::newRow("negative length") << Value("abc") << Value(-1) << Null << Null << Null;
    // An empty text is null and stays null. It does not become three blanks.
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

void TestOracleFunctions::trimming_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("set");
    QTest::addColumn<Value>("both");  // trim(text), only for rows without a set
    QTest::addColumn<Value>("left");  // ltrim(text, set)
    QTest::addColumn<Value>("right"); // rtrim(text, set)

    QTest::newRow("blanks") << Value("  a b  ") << Null << Value("a b") << Value("a b  ") << Value("  a b");
    // Nothing remains after trimming, and an empty result is returned as null.
    QTest::newRow("only blanks") << Value("   ") << Null << Null << Null << Null;
    // Without a set only blanks are removed, not every kind of white space as `QString::trimmed`
    // would do.
    QTest::newRow("tabs stay") << Value("\ta\t") << Null << Value("\ta\t") << Value("\ta\t")
                               << Value("\ta\t");
    QTest::newRow("number") << Value(12) << Null << Value("12") << Value("12") << Value("12");
    QTest::newRow("null") << Null << Null << Null << Null << Null;
    QTest::newRow("zeros") << Value("0012300") << Value("0") << Null << Value("12300") << Value("00123");
    // The set is a collection of single characters, not a prefix or suffix. Both x and y go, in
    // whatever order they stand, until the first a.
    QTest::newRow("set of several") << Value("xyaxy") << Value("yx") << Null << Value("axy") << Value("xya");
    QTest::newRow("everything removed") << Value("abc") << Value("cba") << Null << Null << Null;
}

void TestOracleFunctions::trimming() {
    QFETCH(Value, text);
    QFETCH(Value, set);
    QFETCH(Value, both);
    QFETCH(Value, left);
    QFETCH(Value, right);
    // `trim` takes no set. Rows with one hold Null in `both` as a filler, which must not be
    // compared.
    if (set.isNull())
        QCOMPARE(ora::trim(text), both);
    QCOMPARE(ora::ltrim(text, set), left);
    QCOMPARE(ora::rtrim(text, set), right);
}

void TestOracleFunctions::substr_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("position");
    QTest::addColumn<Value>("length");
    QTest::addColumn<Value>("expected");

    QTest::newRow("start") << Value("abcdef") << Value(1) << Value(3) << Value("abc");
    // Position 0 is treated as 1. `instr` below differs: there, position 0 finds nothing.
    QTest::newRow("position 0 is 1") << Value("abcdef") << Value(0) << Value(3) << Value("abc");
    QTest::newRow("to the end") << Value("abcdef") << Value(3) << Null << Value("cdef");
    // A negative position counts from the end: -2 in six characters is position 5, so the rest is
    // "ef".
    QTest::newRow("from the end") << Value("abcdef") << Value(-2) << Null << Value("ef");
    QTest::newRow("from the end, length") << Value("abcdef") << Value(-2) << Value(1) << Value("e");
    QTest::newRow("length past the end") << Value("abc") << Value(2) << Value(10) << Value("bc");
    QTest::newRow("past the end") << Value("abcdef") << Value(7) << Null << Null;
    // Seven back from the end lies before the first of six characters. The result is null and the
    // position is not moved up to the start.
    QTest::newRow("before the start") << Value("abcdef") << Value(-7) << Null << Null;
    QTest::newRow("length 0") << Value("abcdef") << Value(2) << Value(0) << Null;
    QTest::newRow("negative length") << Value("abcdef") << Value(2) << Value(-1) << Null;
    // The fraction of the position is dropped: 2.7 starts at character 2.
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

void TestOracleFunctions::instr_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("search");
    QTest::addColumn<Value>("position");
    QTest::addColumn<Value>("occurrence");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<QString>("error");

    // "bc" starts at positions 2 and 5, which explains the results of the rows that use this text.
    const Value text("abcabc");
    QTest::newRow("first") << text << Value("bc") << Null << Null << Value(2) << "";
    QTest::newRow("from position") << text << Value("bc") << Value(3) << Null << Value(5) << "";
    QTest::newRow("second occurrence") << text << Value("bc") << Value(1) << Value(2) << Value(5) << "";
    QTest::newRow("no third occurrence") << text << Value("bc") << Value(1) << Value(3) << Value(0) << "";
    // A negative position searches towards the start, beginning that many characters from the end.
    // The result is still counted from the start of the text.
    QTest::newRow("backwards from the end") << text << Value("bc") << Value(-1) << Null << Value(5) << "";
    QTest::newRow("backwards, second") << text << Value("bc") << Value(-1) << Value(2) << Value(2) << "";
    // -3 is position 4, and a match must start there or earlier. The one at 5 is therefore passed
    // over and 2 is returned.
    QTest::newRow("backwards from inside") << text << Value("bc") << Value(-3) << Null << Value(2) << "";
    // The next search begins one character after the last match, not behind it, so "aa" occurs in
    // "aaa" at 1 and at 2.
    QTest::newRow("overlapping") << Value("aaa") << Value("aa") << Value(1) << Value(2) << Value(2) << "";
    QTest::newRow("not found") << text << Value("z") << Null << Null << Value(0) << "";
    QTest::newRow("longer than the text") << Value("ab") << Value("abc") << Null << Null << Value(0) << "";
    QTest::newRow("position 0") << text << Value("a") << Value(0) << Null << Value(0) << "";
    QTest::newRow("characters") << Value("ação") << Value("o") << Null << Null << Value(4) << "";
    // An empty search text is null and gives null. The 0 for a text that was not found is a
    // different answer.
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

void TestOracleFunctions::caseAndLength_data() {
    QTest::addColumn<Value>("text");
    QTest::addColumn<Value>("upper");
    QTest::addColumn<Value>("lower");
    QTest::addColumn<Value>("length");

    // SQLite's own upper and lower change ASCII letters only, so accented ones need this
    // implementation.
    QTest::newRow("accented") << Value("ímpar") << Value("ÍMPAR") << Value("ímpar") << Value(5);
    QTest::newRow("mixed") << Value("AçÃo") << Value("AÇÃO") << Value("ação") << Value(4);
    QTest::newRow("integer") << Value(123) << Value("123") << Value("123") << Value(3);
    // A number is turned into text first, so sign and decimal point count: "-1.5" has length 4.
    QTest::newRow("float") << Value(-1.5) << Value("-1.5") << Value("-1.5") << Value(4);
    // The length of an empty text is null, not 0, because the text itself counts as null.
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

// This main function starts the tests without a graphical environment. The include after it brings
// in the moc output, which is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestOracleFunctions)
#include "tst_oracle_functions.moc"
