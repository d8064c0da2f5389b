#pragma once
// The formatter's writer for doubles in the e, E, f, g and G conversions. It gives the C library's text byte for
// byte (correct rounding of the value's exact binary expansion, ties to even, the library's flags, widths and
// exponent form) with exact 64- and 128-bit integer arithmetic, for the values and precisions where that arithmetic
// suffices: what games print (coordinates, times, percentages, ratios). Anything else - infinities and NaNs,
// precisions past what 64 bits of digits hold, values whose scaled form would not fit, a rounding mode other than
// to nearest - is declined, and the caller hands the directive to the C library as before.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_PrintfFloatSpec
{
    bool bPlus = false;  // '+': a sign on positive values
    bool bSpace = false; // ' ': a space on positive values (without '+')
    bool bHash = false;  // '#': always a decimal point; g and G keep their trailing zeros
    bool bZero = false;  // '0': pad with zeros after the sign (without '-')
    bool bLeft = false;  // '-' or a negative width: pad behind the text
    u32 uWidth = 0;
    s32 iPrecision = -1; // -1: the conversion's default
    char cConversion = 'f';
};

// Writes the value into pcOut, cut to uCapacity - 1 characters and terminated; true with the characters stored in
// ruWritten, or false (nothing meaningful written) when the value is declined.
bool Tevra_PrintfFloat(double fValue, const Tevra_PrintfFloatSpec& xSpec, char* pcOut, u32 uCapacity,
                       u32& ruWritten);
