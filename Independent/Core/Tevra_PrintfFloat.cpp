#include "Independent/Core/Tevra_PrintfFloat.h"

#include <bit>
#include <cfenv>
#include <cstring>

// A finite double is m * 2^e exactly. Rounding it to a decimal position is rounding m * 2^e * 10^k to an integer:
// with k >= 0 that is a product and a shift, with k < 0 a division, all exact in 128 bits while the operands fit.
// The remainder against half the divisor decides the rounding, ties going to the even digit as the C library's
// printf does in the default rounding mode. The digits then take the library's layout.

namespace
{
using u128 = unsigned __int128;

// 10^38 is the largest power of ten below 2^128.
constexpr s32 MAX_POW10 = 38;
// Significant digits held in a u64 with room for the one extra digit a first exponent guess may produce.
constexpr u32 MAX_SIGNIFICANT = 18;
// f, e and g bodies: at most 20 integer digits, a point and MAX_POW10 fraction digits, or up to MAX_SIGNIFICANT
// digits, a point and an exponent; with room.
constexpr u32 BODY_CHARS = Tevra_PrintfFloatSpec::MAX_BODY_CHARS;
static_assert(BODY_CHARS >= 20 + 1 + MAX_POW10 && BODY_CHARS >= MAX_SIGNIFICANT + 1 + 5);

struct Pow10Table
{
    u128 a[MAX_POW10 + 1];
    constexpr Pow10Table() : a()
    {
        u128 u = 1;
        for (s32 i = 0; i <= MAX_POW10; ++i)
        {
            a[i] = u;
            u *= 10;
        }
    }
};
constexpr Pow10Table POW10;

// |value| = uMantissa * 2^iExponent, the mantissa odd (or 0) so that the operands stay as small as they can.
struct Binary
{
    u64 uMantissa;
    s32 iExponent;
};

Binary Decompose(u64 uBits)
{
    const u64 uFraction = uBits & ((u64(1) << 52) - 1);
    const u32 uBiased = static_cast<u32>((uBits >> 52) & 0x7FF);
    // Normal values carry the hidden bit; subnormals share the smallest exponent.
    Binary xBinary{uFraction, -1074};
    if (uBiased != 0)
        xBinary = {uFraction | (u64(1) << 52), static_cast<s32>(uBiased) - 1075};
    if (xBinary.uMantissa != 0)
    {
        const s32 iZeros = std::countr_zero(xBinary.uMantissa);
        xBinary.uMantissa >>= iZeros;
        xBinary.iExponent += iZeros;
    }
    return xBinary;
}

// The value times 10^iPow10, rounded to an integer with ties to even; false when an operand or the result would
// not fit.
bool RoundScaled(const Binary& xValue, s32 iPow10, u64& ruResult)
{
    if (xValue.uMantissa == 0)
    {
        ruResult = 0;
        return true;
    }
    if (iPow10 > MAX_POW10 || iPow10 < -MAX_POW10)
        return false;

    u128 uNumerator = xValue.uMantissa;
    if (iPow10 > 0)
    {
        // The mantissa has at most 53 bits and 10^22 fewer than 75: up to there the product always fits.
        const u128 uScale = POW10.a[iPow10];
        if (iPow10 > 22 && uNumerator > ~u128(0) / uScale)
            return false;
        uNumerator *= uScale;
    }
    if (xValue.iExponent > 0)
    {
        if (xValue.iExponent >= 128 || (uNumerator >> (128 - xValue.iExponent)) != 0)
            return false;
        uNumerator <<= xValue.iExponent;
    }

    const u32 uShift = xValue.iExponent < 0 ? static_cast<u32>(-xValue.iExponent) : 0;
    u128 uQuotient = 0;
    bool bUp = false;
    if (iPow10 >= 0)
    {
        // Divided by 2^uShift.
        if (uShift == 0)
        {
            uQuotient = uNumerator;
        }
        else if (uShift >= 128)
        {
            // The numerator lies below 2^128, so the quotient is 0 and the rest is above half only for 2^128.
            bUp = uShift == 128 && uNumerator > (u128(1) << 127);
        }
        else
        {
            uQuotient = uNumerator >> uShift;
            const u128 uRest = uNumerator & ((u128(1) << uShift) - 1);
            const u128 uHalf = u128(1) << (uShift - 1);
            bUp = uRest > uHalf || (uRest == uHalf && (uQuotient & 1) != 0);
        }
    }
    else
    {
        // Divided by 10^-iPow10 * 2^uShift.
        u128 uDivisor = POW10.a[-iPow10];
        if (uShift > 0)
        {
            if (uShift >= 128 || (uDivisor >> (128 - uShift)) != 0)
                return false;
            uDivisor <<= uShift;
        }
        uQuotient = uNumerator / uDivisor;
        const u128 uRest = uNumerator - uQuotient * uDivisor;
        const u128 uOver = uDivisor - uRest;
        bUp = uRest > uOver || (uRest == uOver && (uQuotient & 1) != 0);
    }
    if (bUp)
        ++uQuotient;
    if ((uQuotient >> 64) != 0)
        return false;
    ruResult = static_cast<u64>(uQuotient);
    return true;
}

// The value rounded to uDigits significant digits: ruDigits in [10^(uDigits-1), 10^uDigits) times 10^(riExponent -
// uDigits + 1), riExponent being the exponent after rounding (9.96 to two digits is 10 and exponent 1). 0 gives
// digits 0 and exponent 0.
bool RoundSignificant(const Binary& xValue, u32 uDigits, u64& ruDigits, s32& riExponent)
{
    if (xValue.uMantissa == 0)
    {
        ruDigits = 0;
        riExponent = 0;
        return true;
    }
    // floor(log2) times log10(2) in fixed point: the decimal exponent, or one off either way; the loop mends it.
    const s32 iLog2 = 63 - std::countl_zero(xValue.uMantissa) + xValue.iExponent;
    s32 iExponent = (iLog2 * 78913) >> 18;
    const u64 uLow = static_cast<u64>(POW10.a[uDigits - 1]);
    const u64 uHigh = static_cast<u64>(POW10.a[uDigits]);
    for (u32 uTry = 0; uTry < 4; ++uTry)
    {
        u64 uScaled = 0;
        if (!RoundScaled(xValue, static_cast<s32>(uDigits) - 1 - iExponent, uScaled))
            return false;
        // At or past 10^uDigits the exponent was too small, or the rounding carried into a new digit: one up
        // gives 10^(uDigits-1) in both cases.
        if (uScaled >= uHigh)
            ++iExponent;
        else if (uScaled < uLow)
            --iExponent;
        else
        {
            ruDigits = uScaled;
            riExponent = iExponent;
            return true;
        }
    }
    return false;
}

// Whether the value lies below 10^iPow10 (0 <= iPow10 <= 38); false when the comparison would not fit.
bool BelowPow10(const Binary& xValue, s32 iPow10, bool& rbBelow)
{
    u128 uValue = xValue.uMantissa;
    u128 uPower = POW10.a[iPow10];
    if (xValue.iExponent >= 0)
    {
        if (xValue.iExponent >= 64)
            return false;
        uValue <<= xValue.iExponent;
    }
    else
    {
        if (xValue.iExponent <= -64 || (uPower >> 64) != 0)
            return false;
        uPower <<= -xValue.iExponent;
    }
    rbBelow = uValue < uPower;
    return true;
}

// The decimal digits of the value, at least uMinimum of them (zeros in front), left-aligned; returns the count.
u32 WriteDigits(u64 uValue, u32 uMinimum, char* pcOut)
{
    char acDigits[Tevra_PrintfDigits::MAX_DECIMAL_DIGITS];
    const char* pcStart = Tevra_PrintfDigits::WriteDecimal(uValue, acDigits + sizeof(acDigits));
    const u32 uCount = static_cast<u32>(acDigits + sizeof(acDigits) - pcStart);
    const u32 uZeros = uMinimum > uCount ? uMinimum - uCount : 0;
    std::memset(pcOut, '0', uZeros);
    std::memcpy(pcOut + uZeros, pcStart, uCount);
    return uZeros + uCount;
}

// uScaled / 10^uFraction in positional form: the integer digits ("0" at least), then the point and uFraction
// digits. The point stands alone with bPoint when there is no fraction.
u32 WritePositional(u64 uScaled, u32 uFraction, bool bPoint, char* pcOut)
{
    const u32 uCount = WriteDigits(uScaled, uFraction + 1, pcOut);
    if (uFraction == 0)
    {
        if (!bPoint)
            return uCount;
        pcOut[uCount] = '.';
        return uCount + 1;
    }
    const u32 uInteger = uCount - uFraction;
    std::memmove(pcOut + uInteger + 1, pcOut + uInteger, uFraction);
    pcOut[uInteger] = '.';
    return uCount + 1;
}

// 'e' or 'E', the exponent's sign and at least two digits.
u32 WriteExponent(s32 iExponent, char cLetter, char* pcOut)
{
    pcOut[0] = cLetter;
    pcOut[1] = iExponent < 0 ? '-' : '+';
    const u32 uMagnitude = static_cast<u32>(iExponent < 0 ? -iExponent : iExponent);
    return 2 + WriteDigits(uMagnitude, 2, pcOut + 2);
}

// g without '#': trailing zeros of a fraction go, and the point with them when nothing follows it.
u32 StripFractionZeros(char* pcBody, u32 uLength)
{
    if (!std::memchr(pcBody, '.', uLength))
        return uLength;
    while (pcBody[uLength - 1] == '0')
        --uLength;
    if (pcBody[uLength - 1] == '.')
        --uLength;
    return uLength;
}

// The body (the text without sign and padding); false when declined.
bool WriteBody(const Binary& xValue, const Tevra_PrintfFloatSpec& xSpec, char* pcBody, u32& ruLength)
{
    const char cConversion = xSpec.cConversion;
    const bool bUpper = cConversion == 'E' || cConversion == 'G';
    const char cExponentLetter = bUpper ? 'E' : 'e';

    if (cConversion == 'f')
    {
        const u32 uPrecision = xSpec.iPrecision < 0 ? 6 : static_cast<u32>(xSpec.iPrecision);
        u64 uScaled = 0;
        if (uPrecision > static_cast<u32>(MAX_POW10) ||
            !RoundScaled(xValue, static_cast<s32>(uPrecision), uScaled))
            return false;
        ruLength = WritePositional(uScaled, uPrecision, xSpec.bHash, pcBody);
        return true;
    }

    if (cConversion == 'e' || cConversion == 'E')
    {
        const u32 uPrecision = xSpec.iPrecision < 0 ? 6 : static_cast<u32>(xSpec.iPrecision);
        u64 uDigits = 0;
        s32 iExponent = 0;
        if (uPrecision + 1 > MAX_SIGNIFICANT || !RoundSignificant(xValue, uPrecision + 1, uDigits, iExponent))
            return false;
        u32 uLength = WritePositional(uDigits, uPrecision, xSpec.bHash, pcBody);
        uLength += WriteExponent(iExponent, cExponentLetter, pcBody + uLength);
        ruLength = uLength;
        return true;
    }

    // g and G: the exponent X the e form would show decides; below -4 or at the precision and above the e form is
    // used with precision P - 1, else the f form with precision P - 1 - X. Both show the same P digits.
    u32 uPrecision = xSpec.iPrecision < 0 ? 6 : static_cast<u32>(xSpec.iPrecision);
    if (uPrecision == 0)
        uPrecision = 1;
    u64 uDigits = 0;
    s32 iExponent = 0;
    if (uPrecision > MAX_SIGNIFICANT || !RoundSignificant(xValue, uPrecision, uDigits, iExponent))
        return false;
    u32 uLength = 0;
    if (iExponent >= -4 && iExponent < static_cast<s32>(uPrecision))
    {
        uLength = WritePositional(uDigits, static_cast<u32>(static_cast<s32>(uPrecision) - 1 - iExponent),
                                  xSpec.bHash, pcBody);
        if (!xSpec.bHash)
            uLength = StripFractionZeros(pcBody, uLength);
    }
    else
    {
        // The library's g, when the rounding carried the value up to 10^P and so into the e form, keeps the
        // f form's count of fraction digits, which is 0 there: with '#' that shows as "1.e+06", not "1.00000e+06".
        u32 uFraction = uPrecision - 1;
        if (xSpec.bHash && iExponent == static_cast<s32>(uPrecision) && uDigits == POW10.a[uPrecision - 1])
        {
            bool bBelow = false;
            if (!BelowPow10(xValue, iExponent, bBelow))
                return false;
            if (bBelow)
            {
                uDigits = 1;
                uFraction = 0;
            }
        }
        uLength = WritePositional(uDigits, uFraction, xSpec.bHash, pcBody);
        if (!xSpec.bHash)
            uLength = StripFractionZeros(pcBody, uLength);
        uLength += WriteExponent(iExponent, cExponentLetter, pcBody + uLength);
    }
    ruLength = uLength;
    return true;
}

// Copies into a fixed buffer, cutting what does not fit.
struct CutWriter
{
    char* pcNext;
    char* pcEnd;

    void Write(const char* pcText, u32 uCount)
    {
        const u32 uRoom = static_cast<u32>(pcEnd - pcNext);
        if (uCount > uRoom)
            uCount = uRoom;
        std::memcpy(pcNext, pcText, uCount);
        pcNext += uCount;
    }
    void Repeat(char c, u32 uCount)
    {
        const u32 uRoom = static_cast<u32>(pcEnd - pcNext);
        if (uCount > uRoom)
            uCount = uRoom;
        std::memset(pcNext, c, uCount);
        pcNext += uCount;
    }
};
} // namespace

bool Tevra_PrintfFloat(double fValue, const Tevra_PrintfFloatSpec& xSpec, char* pcOut, u32 uCapacity,
                       u32& ruWritten)
{
    const u64 uBits = std::bit_cast<u64>(fValue);
    if (((uBits >> 52) & 0x7FF) == 0x7FF || uCapacity == 0)
        return false;
    // The library rounds in the current mode; only rounding to nearest is done here.
    if (std::fegetround() != FE_TONEAREST)
        return false;

    char acBody[BODY_CHARS];
    u32 uBody = 0;
    if (!WriteBody(Decompose(uBits), xSpec, acBody, uBody))
        return false;

    char cSign = 0;
    if ((uBits >> 63) != 0)
        cSign = '-';
    else if (xSpec.bPlus)
        cSign = '+';
    else if (xSpec.bSpace)
        cSign = ' ';
    const u32 uLength = uBody + (cSign ? 1 : 0);
    const u32 uPadding = xSpec.uWidth > uLength ? xSpec.uWidth - uLength : 0;

    CutWriter xOut{pcOut, pcOut + uCapacity - 1};
    if (!xSpec.bLeft && !xSpec.bZero)
        xOut.Repeat(' ', uPadding);
    if (cSign)
        xOut.Write(&cSign, 1);
    if (!xSpec.bLeft && xSpec.bZero)
        xOut.Repeat('0', uPadding);
    xOut.Write(acBody, uBody);
    if (xSpec.bLeft)
        xOut.Repeat(' ', uPadding);
    *xOut.pcNext = '\0';
    ruWritten = static_cast<u32>(xOut.pcNext - pcOut);
    return true;
}
