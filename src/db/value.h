#pragma once
// The nullable value every query parameter and field holds: null, a whole number, a float, a
// date-time (day count since 1899-12-30), a text or a blob. Null stays distinct from 0 and from "".

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <type_traits>
#include <variant>

namespace db {

enum class ValueKind { Null, Integer, Float, DateTime, Text, Blob };

// A date-time as the plant database stores it: days since 1899-12-30, time of day as the fraction.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime a, DateTime b) { return a.days == b.days; }
};

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : m_data(std::int64_t{v}) {}
    Value(std::int64_t v) : m_data(v) {}
    // qint64 is long long, a different type from std::int64_t on this platform.
    template <typename T>
    requires(std::is_same_v<T, long long> && !std::is_same_v<long long, std::int64_t>) Value(T v)
        : m_data(static_cast<std::int64_t>(v)) {}
    Value(double v) : m_data(v) {}
    Value(DateTime v) : m_data(v) {}
    Value(const QString& v) : m_data(v) {}
    Value(const char* v) : m_data(QString::fromUtf8(v)) {}
    Value(const QByteArray& v) : m_data(v) {}

    static Value fromDateTime(const QDateTime& dateTime);

    ValueKind kind() const { return static_cast<ValueKind>(m_data.index()); }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isNumber() const { return kind() == ValueKind::Integer || kind() == ValueKind::Float; }

    // Conversions in the platform's manner: null reads as 0 / "" / day 0; a text that is not a
    // number (or a date) raises common::ConversionError. Numbers are written as decimal numbers
    // with the workstation's separator; date-times as "dd/mm/yyyy[ hh:mm:ss]".
    QString asString() const;
    double asFloat() const;
    std::int64_t asInteger() const; // floats are rounded half away from zero
    DateTime asDateTime() const;
    QDateTime asQDateTime() const;
    QByteArray asBlob() const;
    bool asBoolean() const; // nonzero number, or text "1"/"true"

    // Raw access for engines and built-ins.
    std::int64_t integer() const { return std::get<std::int64_t>(m_data); }
    double floating() const { return std::get<double>(m_data); }
    DateTime dateTime() const { return std::get<DateTime>(m_data); }
    const QString& text() const { return std::get<QString>(m_data); }
    const QByteArray& blob() const { return std::get<QByteArray>(m_data); }

    // Exact equality of kind and content (null equals null here; SQL comparison is the engine's).
    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

    // A readable form for logs and test failures: NULL, 12, 1.5, D46371.5, 'text', X'..'.
    QString debugText() const;

private:
    std::variant<std::monostate, std::int64_t, double, DateTime, QString, QByteArray> m_data;
};

} // namespace db
