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

Value toChar(const Value& value, const Value& format = Value(), const Value& nls = Value(),
             NumericCharacters session = {});
Value toNumber(const Value& text, const Value& format = Value(), const Value& nls = Value(),
               NumericCharacters session = {});
Value toDate(const Value& text, const Value& format = Value());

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

} // namespace db::oracle
