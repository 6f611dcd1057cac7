#include "common/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace common {

namespace {

constexpr int kSignificantDigits = 15;
// From here on 15 digits no longer reach the units, and the doubles are spaced widely enough that their
// shortest exact text is what the value means.
constexpr double kExactTextFrom = 1e15;
// 2^63 has 19 digits: no more fit in a 64-bit integer.
constexpr int kIntegerDigitsMax = 19;

} // namespace

// std::to_chars: it never looks at a locale, and its digits are those of the exact binary value,
// correctly rounded, which is what the 15-digit rule is defined on. A double that is exactly a 16-digit
// decimal ending in 5 (123456789012345.5, 12345678901234.25) is an exact half at the 15th digit; it
// goes to the even digit, as a number text shows it.
Decimal Decimal::fromDouble(double value, Digits digits) {
    Decimal result;
    if (value == 0 || !std::isfinite(value))
        return result;
    const double magnitude = std::fabs(value);
    char buffer[64];
    const std::to_chars_result written =
        digits == Digits::Working && magnitude >= kExactTextFrom
            ? std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific)
            : std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                            kSignificantDigits - 1);
    const char* p = buffer;
    const char* const end = written.ptr;
    for (; p < end && *p != 'e'; ++p) {
        if (*p != '.')
            result.m_digits.push_back(*p);
    }
    int exponent = 0;
    if (p < end) {
        ++p; // 'e'
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    result.m_pointPos = exponent + 1;
    result.m_negative = value < 0;
    result.normalise();
    return result;
}

Decimal Decimal::fromInteger(std::int64_t value) {
    Decimal result;
    char buffer[24];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const char* p = buffer;
    const char* const end = written.ptr;
    if (*p == '-') {
        result.m_negative = true;
        ++p;
    }
    result.m_digits.assign(p, end);
    result.m_pointPos = static_cast<int>(result.m_digits.size());
    result.normalise();
    return result;
}

void Decimal::normalise() {
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
    if (m_digits.empty()) {
        m_negative = false;
        m_pointPos = 0;
    }
}

Decimal Decimal::rounded(int decimals, Rounding rule) const {
    const long long keepWide = static_cast<long long>(m_pointPos) + decimals;
    if (keepWide >= static_cast<long long>(m_digits.size()))
        return *this;
    if (keepWide < 0)
        return {}; // under a tenth of the last place kept: nothing to round up, whatever the rule
    const auto keep = static_cast<std::size_t>(keepWide);
    const char next = m_digits[keep];
    bool up = false;
    switch (rule) {
    case Rounding::Truncate:
        break;
    case Rounding::HalfAwayFromZero:
        up = next >= '5';
        break;
    case Rounding::HalfEven: {
        // Trailing zeros are stripped, so any digit after a 5 puts the value beyond the half.
        const bool beyondHalf = m_digits.size() > keep + 1;
        const bool lastKeptOdd = keep > 0 && (m_digits[keep - 1] - '0') % 2 == 1;
        up = next > '5' || (next == '5' && (beyondHalf || lastKeptOdd));
        break;
    }
    }
    Decimal result = *this;
    result.m_digits.resize(keep);
    if (up) {
        std::size_t i = result.m_digits.size();
        while (i > 0 && result.m_digits[i - 1] == '9') {
            result.m_digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            result.m_digits.insert(result.m_digits.begin(), '1');
            ++result.m_pointPos;
        } else {
            ++result.m_digits[i - 1];
        }
    }
    result.normalise();
    return result;
}

QString Decimal::integerDigits() const {
    if (m_pointPos <= 0)
        return {};
    const auto significant = std::min(m_digits.size(), static_cast<std::size_t>(m_pointPos));
    QString digits = QString::fromLatin1(m_digits.data(), static_cast<qsizetype>(significant));
    digits.resize(m_pointPos, QLatin1Char('0'));
    return digits;
}

QString Decimal::fractionDigits() const {
    return fractionDigits(std::max(0, static_cast<int>(m_digits.size()) - m_pointPos));
}

QString Decimal::fractionDigits(int count) const {
    QString digits;
    digits.reserve(std::max(0, count));
    const auto size = static_cast<long long>(m_digits.size());
    for (int i = 0; i < count; ++i) {
        const long long index = static_cast<long long>(m_pointPos) + i;
        digits += index >= 0 && index < size ? QLatin1Char(m_digits[static_cast<std::size_t>(index)])
                                             : QLatin1Char('0');
    }
    return digits;
}

QString Decimal::mantissa(QChar decimal) const {
    if (isZero())
        return QStringLiteral("0");
    QString text = QString::fromLatin1(m_digits.data(), static_cast<qsizetype>(m_digits.size()));
    if (text.size() > 1)
        text.insert(1, decimal);
    return text;
}

QString Decimal::plainText(QChar decimal) const {
    QString text = integerDigits();
    if (text.isEmpty())
        text = QStringLiteral("0");
    const QString fraction = fractionDigits();
    if (!fraction.isEmpty())
        text += decimal + fraction;
    return m_negative ? QLatin1Char('-') + text : text;
}

double Decimal::toDouble() const {
    if (isZero())
        return 0.0;
    std::string literal = m_digits;
    literal += 'e';
    literal += std::to_string(m_pointPos - static_cast<int>(m_digits.size()));
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // Out of range leaves `value` untouched; a carry past the largest double must not come out as 0.
    if (read.ec == std::errc::result_out_of_range)
        value = m_pointPos > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return m_negative ? -value : value;
}

std::optional<std::int64_t> Decimal::toInteger() const {
    if (isZero())
        return std::int64_t{0};
    if (m_pointPos < static_cast<int>(m_digits.size()) || m_pointPos > kIntegerDigitsMax)
        return std::nullopt;
    std::string literal = m_negative ? "-" : "";
    literal += m_digits;
    literal.append(static_cast<std::size_t>(m_pointPos) - m_digits.size(), '0');
    std::int64_t value = 0;
    const std::from_chars_result read =
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (read.ec != std::errc() || read.ptr != literal.data() + literal.size())
        return std::nullopt;
    return value;
}

} // namespace common
