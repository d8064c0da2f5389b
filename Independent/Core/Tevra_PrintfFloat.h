#pragma once
// The formatter's writer for doubles in the e, E, f, g and G conversions. It gives the C library's text byte for
// byte (correct rounding of the value's exact binary expansion, ties to even, the library's flags, widths and
// exponent form) with exact 64- and 128-bit integer arithmetic, for the values and precisions where that arithmetic
// suffices: what games print (coordinates, times, percentages, ratios). Anything else - infinities and NaNs,
// precisions past what 64 bits of digits hold, values whose scaled form would not fit, a rounding mode other than
// to nearest - is declined, and the caller hands the directive to the C library as before. Beside it, the decimal
// digit writer both of the formatter's number writers share.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_PrintfFloatSpec
{
    // The longest text written without sign and padding.
    static constexpr u32 MAX_BODY_CHARS = 80;

    bool bPlus = false;  // '+': a sign on positive values
    bool bSpace = false; // ' ': a space on positive values (without '+')
    bool bHash = false;  // '#': always a decimal point; g and G keep their trailing zeros
    bool bZero = false;  // '0': pad with zeros after the sign (without '-')
    bool bLeft = false;  // '-' or a negative width: pad behind the text
    u32 uWidth = 0;
    s32 iPrecision = -1; // -1: the conversion's default
    char cConversion = 'f';
};

namespace Tevra_PrintfDigits
{
// A u64 has at most 20 decimal digits.
constexpr u32 MAX_DECIMAL_DIGITS = 20;

// "00" "01" ... "99": the decimal writers take two digits per division.
struct Pairs
{
    char a[200];
    constexpr Pairs() : a()
    {
        for (u32 u = 0; u < 100; ++u)
        {
            a[2 * u] = static_cast<char>('0' + u / 10);
            a[2 * u + 1] = static_cast<char>('0' + u % 10);
        }
    }
};
inline constexpr Pairs PAIRS;

// Writes the decimal digits of the value ("0" for 0) so that they end just before pcEnd; returns the first one.
inline char* WriteDecimal(u64 uValue, char* pcEnd)
{
    while (uValue >= 100)
    {
        const u32 uPair = static_cast<u32>(uValue % 100) * 2;
        uValue /= 100;
        pcEnd -= 2;
        pcEnd[0] = PAIRS.a[uPair];
        pcEnd[1] = PAIRS.a[uPair + 1];
    }
    if (uValue >= 10)
    {
        pcEnd -= 2;
        pcEnd[0] = PAIRS.a[uValue * 2];
        pcEnd[1] = PAIRS.a[uValue * 2 + 1];
        return pcEnd;
    }
    *--pcEnd = static_cast<char>('0' + uValue);
    return pcEnd;
}
} // namespace Tevra_PrintfDigits

// Writes the value into pcOut, cut to uCapacity - 1 characters and terminated; true with the characters stored in
// ruWritten, or false (nothing meaningful written) when the value is declined.
bool Tevra_PrintfFloat(double fValue, const Tevra_PrintfFloatSpec& xSpec, char* pcOut, u32 uCapacity,
                       u32& ruWritten);
