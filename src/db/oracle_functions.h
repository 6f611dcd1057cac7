#pragma once
// The server built-ins the station's statements use, as plain functions over values. The engines
// that lack them natively (SQLite) register these; every result follows the server's rules, among
// them that an empty text result is null.

#include "db/value.h"

#include <QChar>
#include <vector>

namespace db::oracle {

// Number characters of a session: the decimal character and the group (thousands) character.
struct NumericCharacters {
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
};

// Reads the third argument of TO_CHAR/TO_NUMBER, e.g. "NLS_NUMERIC_CHARACTERS=',.'".
// Throws DatabaseError when it is malformed.
NumericCharacters parseNlsArgument(const QString& nls);

Value nvl(const Value& value, const Value& fallback);
Value nvl2(const Value& value, const Value& whenNotNull, const Value& whenNull);
// decode(expr, search1, result1, ..., [default]); a null search matches a null expr.
Value decode(const std::vector<Value>& arguments);
Value greatest(const std::vector<Value>& arguments);
Value least(const std::vector<Value>& arguments);

// trunc/round of a number (digits, default 0) or of a date-time by a format ('DD' default, 'MM',
// 'YYYY'/'YEAR', 'HH'/'HH24', 'MI'). A text second argument means a date-time.
Value trunc(const Value& value, const Value& formatOrDigits = Value());
Value round(const Value& value, const Value& formatOrDigits = Value());

// to_char(value): a number as plain text (with the session's decimal character), a date-time as
// "dd/mm/yyyy[ hh24:mi:ss]", a text as it is.
Value toChar(const Value& value, NumericCharacters session = {});
// to_char(value, format [, nls]) by a number or date format model. Date models name days and months
// in English (the server's date language), padded to 9 characters unless FM is on; FM toggles, as
// in the plant's original database. A null or empty format makes the result null.
Value toChar(const Value& value, const Value& format, const Value& nls = Value(),
             NumericCharacters session = {});
// to_number(text) with the session's decimal character; to_number(text, format [, nls]) by a number
// model, null when the format is null or empty.
Value toNumber(const Value& text, NumericCharacters session = {});
Value toNumber(const Value& text, const Value& format, const Value& nls = Value(),
               NumericCharacters session = {});
// to_date(text) by "dd/mm/yyyy[ hh24:mi:ss]"; to_date(text, format) by a date model, null when the
// format is null or empty. Date-times and day counts pass as they are.
Value toDate(const Value& text);
Value toDate(const Value& text, const Value& format);

Value rpad(const Value& text, const Value& length, const Value& pad = Value());
Value lpad(const Value& text, const Value& length, const Value& pad = Value());
Value trim(const Value& text);
Value ltrim(const Value& text, const Value& set = Value());
Value rtrim(const Value& text, const Value& set = Value());
Value substr(const Value& text, const Value& position, const Value& length = Value());
Value instr(const Value& text, const Value& search, const Value& position = Value(),
            const Value& occurrence = Value());
Value upper(const Value& text);
Value lower(const Value& text);
Value length(const Value& text);

// chr(n): the character of code point n (a fraction dropped); 0, negative and non-characters fail.
Value chr(const Value& code);
// ascii(text): the code point of the first character.
Value ascii(const Value& text);
// concat(a, b): a null argument counts as no text; null only when both are.
Value concat(const Value& first, const Value& second);
// initcap(text): each word (a run of letters and digits) with its first letter in upper case and
// the rest in lower case.
Value initcap(const Value& text);

// add_months(date, n): n months later (a fraction of n dropped), the time of day kept; the last day
// of a month, or a day the result's month lacks, gives the last day of the result's month.
Value addMonths(const Value& date, const Value& months);
// months_between(later, earlier): whole months when both are the same day of the month or both the
// last day of their months; otherwise the rest counts in months of 31 days, times of day included.
Value monthsBetween(const Value& later, const Value& earlier);
// last_day(date): the last day of its month, the time of day kept.
Value lastDay(const Value& date);

// translate(text, from, to): each character of `from` becomes the one at its place in `to`, or is
// removed when `to` is shorter; null when any argument is null (an empty text is null).
Value translate(const Value& text, const Value& from, const Value& to);
// regexp_replace(source, pattern [, replacement [, position [, occurrence [, match]]]]): the server's
// POSIX patterns with back references \1..\9 in the replacement; position counts characters (from 1),
// occurrence 0 replaces every match; match holds 'i', 'c', 'n', 'm', 'x'. A null pattern gives the
// source, a null replacement removes what matches.
Value regexpReplace(const std::vector<Value>& arguments);

} // namespace db::oracle
