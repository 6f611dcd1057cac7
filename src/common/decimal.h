#pragma once
// A number held as its decimal digits. Every rounding and formatting step of the system works on these
// digits instead of on the binary value: 2.675 is stored as 2.67499999..., yet an operator who typed
// 2.675 expects 2.68. Taking a double at 15 significant digits (the precision of the number texts)
// gives back the decimal the value stands for, and rounding is then exact decimal arithmetic on those
// digits.

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace common {

class Decimal {
public:
    // How many digits of a double are taken.
    enum class Digits {
        Fifteen, // what a number text shows, at every magnitude
        Working, // 15 digits, or the exact shortest text from 1e15 on, where 15 digits no longer reach
                 // the units and rounding would lose them
    };

    enum class Rounding {
        HalfEven,
        HalfAwayFromZero,
        Truncate, // toward zero
    };

    Decimal() = default; // zero

    // Infinities and NaN have no digits and come out as zero; callers deal with them first.
    static Decimal fromDouble(double value, Digits digits = Digits::Working);
    // Exact, all 19 digits included.
    static Decimal fromInteger(std::int64_t value);

    bool isZero() const { return m_digits.empty(); }
    // Never true for zero: a value rounded to nothing has lost its sign.
    bool isNegative() const { return m_negative; }
    // Power of ten of the first significant digit: 3 for 1234.5, -2 for 0.05, 0 for zero.
    int exponent() const { return isZero() ? 0 : m_pointPos - 1; }

    // Kept to `decimals` places; negative places round to tens, hundreds...
    Decimal rounded(int decimals, Rounding rule) const;

    // The digits before the point (empty below one), and those after it: all of them, with no trailing
    // zeros, or exactly `count`, padded with zeros or cut.
    QString integerDigits() const;
    QString fractionDigits() const;
    QString fractionDigits(int count) const;

    // The significant digits as "d.ddd" with the given decimal character, no sign: the mantissa of a
    // text with an exponent, which each writer ends in its own way.
    QString mantissa(QChar decimal) const;
    // Sign, integer digits ("0" below one), then the decimal character and the fraction digits if any;
    // never an exponent.
    QString plainText(QChar decimal) const;

    // The nearest double; beyond the range of doubles, an infinity of the number's sign.
    double toDouble() const;
    // The value when it is whole and fits in 64 bits.
    std::optional<std::int64_t> toInteger() const;

private:
    void normalise();

    bool m_negative = false;
    std::string m_digits; // significant digits without leading or trailing zeros; empty for zero
    int m_pointPos = 0;   // value = 0.<digits> x 10^pointPos, i.e. digits before the decimal point
};

} // namespace common
