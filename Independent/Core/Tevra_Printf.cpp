#include "Independent/Core/Tevra_Printf.h"

#include "Independent/Core/Tevra_PrintfFloat.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

// One engine serves both widths: the parse, the literal copy, the text writer and the termination are written
// once over the character type. Numbers are always formatted narrow, one directive at a time with the argument
// read here at its exact type: integers and doubles by the engine's own writers (doubles beyond their reach, long
// doubles and pointers by the run-time library). A number goes straight into a narrow output that has room for
// the longest text its directive can give; otherwise into a scratch buffer, cut there and copied (widened when
// the output is wide). The scratch buffers live on the stack, so the engine may run on several threads at once.

namespace
{
// Number text: longer texts (from very large widths or precisions) are cut to this, never written past it.
constexpr u32 NUMBER_SCRATCH_CHARS = 512;
// Widths and precisions handed to the run-time library are held below the scratch size: beyond it nothing more
// would be shown, and the library would only count padding it cannot store.
constexpr s32 MAX_NUMBER_FIELD = static_cast<s32>(NUMBER_SCRATCH_CHARS);
// Widths and precisions written in the format saturate here instead of overflowing.
constexpr s32 MAX_FIELD = 0x7FFFFFFF;
// Copies of up to this many characters are made in place, longer ones by the library.
constexpr u32 SHORT_RUN = 16;
// '%', five flags, a width and a precision of at most 11 characters each, '.', two size letters, the conversion.
constexpr u32 DIRECTIVE_COPY_CHARS = 48;

// The argument list is held in a struct so that helpers can take it by reference on every ABI.
struct ArgList
{
    va_list x;
};

enum class eSize
{
    None,
    Char,      // hh
    Short,     // h
    Long,      // l
    LongLong,  // ll
    SizeT,     // z
    IntMax,    // j
    PtrDiff,   // t
};

// One % directive, as parsed.
struct FormatSpec
{
    bool bSpace = false;
    bool bHash = false;
    bool bPlus = false;
    bool bMinus = false;
    bool bZero = false;
    s32 iWidth = -1;     // -1 when absent
    s32 iPrecision = -1; // -1 when absent
    eSize eIntSize = eSize::None;
    bool bLongDouble = false; // L
    u32 uConversion = 0;      // the conversion character; 0 when the format ended inside the directive
    u32 uNumChars = 0;        // the directive's length in the format
    u32 uNumStarArgs = 0;     // arguments taken by '*'
};

using Tevra_Text::IsDigit;

template <class CharT> CharT ToOutput(char c)
{
    if constexpr (sizeof(CharT) == 1)
        return c;
    else
        return Tevra_String::WidenChar(c);
}

template <class CharT> CharT ToOutput(char16_t c)
{
    if constexpr (sizeof(CharT) == 1)
        return Tevra_String::NarrowChar(c);
    else
        return c;
}

// The caller's buffer and the room left in it; what does not fit is cut.
template <class CharT> struct Output
{
    CharT* pxNext;
    u32 uLeft;

    void Put(CharT c)
    {
        if (uLeft > 0)
        {
            *pxNext++ = c;
            --uLeft;
        }
    }
    // Up to uCount characters of a text of either width. Most runs are a few characters long: those are copied
    // here rather than through a library call.
    template <class SourceT> void Append(const SourceT* pxText, u32 uCount)
    {
        if (uCount > uLeft)
            uCount = uLeft;
        if (std::is_same_v<SourceT, CharT> && uCount > SHORT_RUN)
        {
            std::memcpy(pxNext, pxText, uCount * sizeof(CharT));
        }
        else
        {
            for (u32 u = 0; u < uCount; ++u)
                pxNext[u] = ToOutput<CharT>(pxText[u]);
        }
        pxNext += uCount;
        uLeft -= uCount;
    }
    void Repeat(CharT c, u32 uCount)
    {
        if (uCount > uLeft)
            uCount = uLeft;
        for (u32 u = 0; u < uCount; ++u)
            pxNext[u] = c;
        pxNext += uCount;
        uLeft -= uCount;
    }
    // Takes uCount characters written in place (fewer than uLeft).
    void Skip(u32 uCount)
    {
        pxNext += uCount;
        uLeft -= uCount;
    }
};

template <class CharT> s32 ParseCount(const CharT*& rpxCursor)
{
    s32 iValue = 0;
    while (IsDigit(*rpxCursor))
    {
        const s32 iDigit = static_cast<s32>(*rpxCursor - '0');
        iValue = iValue > (MAX_FIELD - iDigit) / 10 ? MAX_FIELD : iValue * 10 + iDigit;
        ++rpxCursor;
    }
    return iValue;
}

// Parses the directive at pxDirective (its '%'), taking the arguments of any '*'. Stops at the format's end.
template <class CharT> void ParseDirective(const CharT* pxDirective, ArgList& xArgs, FormatSpec& xSpec)
{
    const CharT* pxCursor = pxDirective + 1;
    for (bool bFlag = true; bFlag;)
    {
        switch (*pxCursor)
        {
        case ' ':
            xSpec.bSpace = true;
            break;
        case '#':
            xSpec.bHash = true;
            break;
        case '+':
            xSpec.bPlus = true;
            break;
        case '-':
            xSpec.bMinus = true;
            break;
        case '0':
            xSpec.bZero = true;
            break;
        default:
            bFlag = false;
            continue;
        }
        ++pxCursor;
    }

    if (*pxCursor == '*')
    {
        xSpec.iWidth = va_arg(xArgs.x, int);
        ++xSpec.uNumStarArgs;
        ++pxCursor;
    }
    else if (IsDigit(*pxCursor))
    {
        xSpec.iWidth = ParseCount(pxCursor);
    }

    if (*pxCursor == '.')
    {
        // A '.' without digits leaves the precision absent.
        ++pxCursor;
        if (*pxCursor == '*')
        {
            xSpec.iPrecision = va_arg(xArgs.x, int);
            ++xSpec.uNumStarArgs;
            ++pxCursor;
        }
        else if (IsDigit(*pxCursor))
        {
            xSpec.iPrecision = ParseCount(pxCursor);
        }
    }

    u32 uH = 0;
    u32 uL = 0;
    eSize eWide = eSize::None;
    for (bool bSize = true; bSize;)
    {
        switch (*pxCursor)
        {
        case 'h':
            ++uH;
            break;
        case 'l':
            ++uL;
            break;
        case 'L':
            xSpec.bLongDouble = true;
            break;
        case 'z':
            eWide = eSize::SizeT;
            break;
        case 'j':
            eWide = eSize::IntMax;
            break;
        case 't':
            eWide = eSize::PtrDiff;
            break;
        default:
            bSize = false;
            continue;
        }
        ++pxCursor;
    }
    if (eWide != eSize::None)
        xSpec.eIntSize = eWide;
    else if (uL >= 2)
        xSpec.eIntSize = eSize::LongLong;
    else if (uL == 1)
        xSpec.eIntSize = eSize::Long;
    else if (uH >= 2)
        xSpec.eIntSize = eSize::Char;
    else if (uH == 1)
        xSpec.eIntSize = eSize::Short;

    xSpec.uConversion = static_cast<u32>(*pxCursor);
    if (*pxCursor)
        ++pxCursor;
    xSpec.uNumChars = static_cast<u32>(pxCursor - pxDirective);
}

// The string writer behind %s, %S, %c and %C: at most uCount characters of the text (1 for a character),
// limited further by the precision; "[NULL]" for a null text whatever the precision.
template <class CharT, class SourceT>
void WriteText(Output<CharT>& xOut, const SourceT* pxText, u32 uCount, const FormatSpec& xSpec)
{
    static const char s_acNull[] = "[NULL]";

    s32 iWidth = xSpec.iWidth == -1 ? 0 : xSpec.iWidth;
    TEVRA_ASSERT(iWidth >= 0, "Negative field width for a text");
    if (iWidth < 0)
        iWidth = 0;
    s32 iPrecision = xSpec.iPrecision;
    if (iPrecision != -1)
    {
        TEVRA_ASSERT(iPrecision >= 0, "Negative precision for a text");
        if (iPrecision < 0)
            iPrecision = -1;
    }

    u32 uLength = 0;
    if (!pxText)
    {
        uLength = 6;
    }
    else
    {
        u32 uLimit = uCount;
        if (iPrecision >= 0 && static_cast<u32>(iPrecision) < uLimit)
            uLimit = static_cast<u32>(iPrecision);
        while (uLength < uLimit && pxText[uLength])
            ++uLength;
    }

    const u32 uPadding = static_cast<u32>(iWidth) > uLength ? static_cast<u32>(iWidth) - uLength : 0;
    const bool bPadAfter = xSpec.bMinus || xSpec.bZero;
    if (!bPadAfter)
        xOut.Repeat(' ', uPadding);
    if (pxText)
        xOut.Append(pxText, uLength);
    else
    {
        // Six characters: put one by one, which also keeps the compiler from weighing a long copy out of them.
        for (u32 u = 0; u < uLength; ++u)
            xOut.Put(ToOutput<CharT>(s_acNull[u]));
    }
    if (bPadAfter)
        xOut.Repeat(xSpec.bZero ? '0' : ' ', uPadding);
}

void AppendChar(char* acDirective, u32& ruUsed, char c)
{
    if (ruUsed + 1 < DIRECTIVE_COPY_CHARS)
        acDirective[ruUsed++] = c;
    acDirective[ruUsed] = '\0';
}

void AppendCount(char* acDirective, u32& ruUsed, s32 iValue)
{
    char acDigits[16];
    u32 uDigits = 0;
    if (iValue < 0)
    {
        AppendChar(acDirective, ruUsed, '-');
        iValue = -iValue; // callers hold the value within +-MAX_NUMBER_FIELD
    }
    do
    {
        acDigits[uDigits++] = static_cast<char>('0' + iValue % 10);
        iValue /= 10;
    } while (iValue > 0);
    while (uDigits > 0)
        AppendChar(acDirective, ruUsed, acDigits[--uDigits]);
}

s32 ClampNumberField(s32 iValue)
{
    if (iValue > MAX_NUMBER_FIELD)
        return MAX_NUMBER_FIELD;
    if (iValue < -MAX_NUMBER_FIELD)
        return -MAX_NUMBER_FIELD;
    return iValue;
}

// The directive as the run-time library is given it: the parsed flags, width and precision (a '*' already
// replaced by its value), the size letters that match the argument read here, and the conversion.
void BuildNumberDirective(char* acDirective, const FormatSpec& xSpec, const char* pcSize)
{
    u32 uUsed = 0;
    AppendChar(acDirective, uUsed, '%');
    if (xSpec.bMinus)
        AppendChar(acDirective, uUsed, '-');
    if (xSpec.bPlus)
        AppendChar(acDirective, uUsed, '+');
    if (xSpec.bSpace)
        AppendChar(acDirective, uUsed, ' ');
    if (xSpec.bHash)
        AppendChar(acDirective, uUsed, '#');
    if (xSpec.bZero)
        AppendChar(acDirective, uUsed, '0');
    if (xSpec.iWidth != -1)
        AppendCount(acDirective, uUsed, ClampNumberField(xSpec.iWidth));
    if (xSpec.iPrecision >= 0)
    {
        AppendChar(acDirective, uUsed, '.');
        AppendCount(acDirective, uUsed, ClampNumberField(xSpec.iPrecision));
    }
    for (const char* pc = pcSize; *pc; ++pc)
        AppendChar(acDirective, uUsed, *pc);
    AppendChar(acDirective, uUsed, static_cast<char>(xSpec.uConversion));
}

// Formats one number directive into the scratch buffer; returns the characters stored (cut to the scratch).
u32 FormatNumber(char* acScratch, const char* acDirective, ...)
{
    va_list xValue;
    va_start(xValue, acDirective);
    const int iWritten = std::vsnprintf(acScratch, NUMBER_SCRATCH_CHARS, acDirective, xValue);
    va_end(xValue);
    if (iWritten < 0)
    {
        acScratch[0] = '\0';
        return 0;
    }
    return static_cast<u32>(iWritten) < NUMBER_SCRATCH_CHARS ? static_cast<u32>(iWritten) : NUMBER_SCRATCH_CHARS - 1;
}

// Integers are written here, as the run-time library writes them, without a round trip through it:
//   [padding][sign][0x or 0X][zeros][digits][padding]
// The sign ('-', or '+' / ' ' by flag) is for d and i only. The precision is the least number of digits (zeros
// in front), and a precision of 0 prints no digit for the value 0. '#' puts 0x / 0X before a non-zero hex value
// and makes an octal text start with 0. The width pads with spaces in front, or behind with '-' (or a negative
// '*' width); with '0' and no precision it pads with zeros after the sign and the prefix instead. Widths and
// precisions are held to +-MAX_NUMBER_FIELD and the text is cut to the scratch buffer, as for the library's
// numbers.
class ScratchWriter
{
public:
    ScratchWriter(char* acScratch, u32 uCapacity) : m_pcNext(acScratch), m_pcEnd(acScratch + uCapacity - 1) {}

    void Repeat(char c, u32 uCount)
    {
        const u32 uRoom = static_cast<u32>(m_pcEnd - m_pcNext);
        if (uCount > uRoom)
            uCount = uRoom;
        if (uCount > SHORT_RUN)
            std::memset(m_pcNext, c, uCount);
        else
            for (u32 u = 0; u < uCount; ++u)
                m_pcNext[u] = c;
        m_pcNext += uCount;
    }
    void Write(const char* pcText, u32 uCount)
    {
        const u32 uRoom = static_cast<u32>(m_pcEnd - m_pcNext);
        if (uCount > uRoom)
            uCount = uRoom;
        if (uCount > SHORT_RUN)
            std::memcpy(m_pcNext, pcText, uCount);
        else
            for (u32 u = 0; u < uCount; ++u)
                m_pcNext[u] = pcText[u];
        m_pcNext += uCount;
    }
    u32 Finish(const char* acScratch)
    {
        *m_pcNext = '\0';
        return static_cast<u32>(m_pcNext - acScratch);
    }

private:
    char* m_pcNext;
    char* m_pcEnd;
};

u32 WriteInteger(char* acScratch, u32 uCapacity, const FormatSpec& xSpec, u64 uMagnitude, bool bNegative)
{
    const u32 uConversion = xSpec.uConversion;
    const bool bSigned = uConversion == 'd' || uConversion == 'i';

    // The digits, from the last one back; none for 0 (the precision's zeros give it).
    char acDigits[24];
    char* pcDigits = acDigits + sizeof(acDigits);
    if (uConversion == 'x' || uConversion == 'X')
    {
        const char* pcHex = uConversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        for (u64 u = uMagnitude; u != 0; u >>= 4)
            *--pcDigits = pcHex[u & 15];
    }
    else if (uConversion == 'o')
    {
        for (u64 u = uMagnitude; u != 0; u >>= 3)
            *--pcDigits = static_cast<char>('0' + (u & 7));
    }
    else if (uMagnitude != 0)
    {
        pcDigits = Tevra_PrintfDigits::WriteDecimal(uMagnitude, pcDigits);
    }
    u32 uDigits = static_cast<u32>(acDigits + sizeof(acDigits) - pcDigits);

    const bool bPrecision = xSpec.iPrecision >= 0;
    const u32 uPrecision = bPrecision ? static_cast<u32>(ClampNumberField(xSpec.iPrecision)) : 1;
    u32 uZeros = uPrecision > uDigits ? uPrecision - uDigits : 0;
    if (uConversion == 'o' && xSpec.bHash && uZeros == 0 && (uDigits == 0 || *pcDigits != '0'))
        uZeros = 1;

    char acPrefix[3];
    u32 uPrefix = 0;
    if (bSigned)
    {
        if (bNegative)
            acPrefix[uPrefix++] = '-';
        else if (xSpec.bPlus)
            acPrefix[uPrefix++] = '+';
        else if (xSpec.bSpace)
            acPrefix[uPrefix++] = ' ';
    }
    else if ((uConversion == 'x' || uConversion == 'X') && xSpec.bHash && uMagnitude != 0)
    {
        acPrefix[uPrefix++] = '0';
        acPrefix[uPrefix++] = static_cast<char>(uConversion);
    }

    bool bLeft = xSpec.bMinus;
    u32 uWidth = 0;
    if (xSpec.iWidth != -1)
    {
        const s32 iWidth = ClampNumberField(xSpec.iWidth);
        bLeft = bLeft || iWidth < 0;
        uWidth = static_cast<u32>(iWidth < 0 ? -iWidth : iWidth);
    }
    const u32 uLength = uPrefix + uZeros + uDigits;
    u32 uPadding = uWidth > uLength ? uWidth - uLength : 0;
    if (!bLeft && xSpec.bZero && !bPrecision)
    {
        uZeros += uPadding;
        uPadding = 0;
    }

    ScratchWriter xOut(acScratch, uCapacity);
    if (!bLeft)
        xOut.Repeat(' ', uPadding);
    xOut.Write(acPrefix, uPrefix);
    xOut.Repeat('0', uZeros);
    xOut.Write(pcDigits, uDigits);
    if (bLeft)
        xOut.Repeat(' ', uPadding);
    return xOut.Finish(acScratch);
}

template <class SignedT> u32 WriteSigned(char* acScratch, u32 uCapacity, const FormatSpec& xSpec, SignedT iValue)
{
    const bool bNegative = iValue < 0;
    const u64 uValue = static_cast<u64>(static_cast<s64>(iValue));
    return WriteInteger(acScratch, uCapacity, xSpec, bNegative ? 0 - uValue : uValue, bNegative);
}

template <class UnsignedT>
u32 WriteUnsigned(char* acScratch, u32 uCapacity, const FormatSpec& xSpec, UnsignedT uValue)
{
    return WriteInteger(acScratch, uCapacity, xSpec, static_cast<u64>(uValue), false);
}

// Reads the integer argument at the type its size letters name and formats it into uCapacity characters (the
// terminator included).
u32 FormatInteger(char* acScratch, u32 uCapacity, const FormatSpec& xSpec, ArgList& xArgs)
{
    const bool bSigned = xSpec.uConversion == 'd' || xSpec.uConversion == 'i';
    switch (xSpec.eIntSize)
    {
    case eSize::Long:
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, long))
                       : WriteUnsigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, unsigned long));
    case eSize::LongLong:
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, long long))
                       : WriteUnsigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, unsigned long long));
    case eSize::SizeT:
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, std::make_signed_t<std::size_t>))
                       : WriteUnsigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, std::size_t));
    case eSize::IntMax:
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, std::intmax_t))
                       : WriteUnsigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, std::uintmax_t));
    case eSize::PtrDiff:
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, std::ptrdiff_t))
                       : WriteUnsigned(acScratch, uCapacity, xSpec,
                                       va_arg(xArgs.x, std::make_unsigned_t<std::ptrdiff_t>));
    case eSize::Char:
        // Smaller values arrive promoted to int and are cut back to their size.
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, static_cast<signed char>(va_arg(xArgs.x, int)))
                       : WriteUnsigned(acScratch, uCapacity, xSpec,
                                       static_cast<unsigned char>(va_arg(xArgs.x, unsigned int)));
    case eSize::Short:
        return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, static_cast<short>(va_arg(xArgs.x, int)))
                       : WriteUnsigned(acScratch, uCapacity, xSpec,
                                       static_cast<unsigned short>(va_arg(xArgs.x, unsigned int)));
    case eSize::None:
        break;
    }
    return bSigned ? WriteSigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, int))
                   : WriteUnsigned(acScratch, uCapacity, xSpec, va_arg(xArgs.x, unsigned int));
}

u32 FormatPointer(char* acScratch, const FormatSpec& xSpec, ArgList& xArgs)
{
    char acDirective[DIRECTIVE_COPY_CHARS];
    BuildNumberDirective(acDirective, xSpec, "");
    return FormatNumber(acScratch, acDirective, va_arg(xArgs.x, void*));
}

// Doubles are written by the engine's own digit writer where its exact integer arithmetic reaches (nearly every
// value a game prints), by the run-time library otherwise; the text is the library's either way.
// The text goes to pcDirect (uDirectCapacity characters, the terminator included) when that is given and the
// engine writes the value (rbInPlace true), else to the scratch buffer.
u32 FormatFloat(char* acScratch, char* pcDirect, u32 uDirectCapacity, const FormatSpec& xSpec, ArgList& xArgs,
                bool& rbInPlace)
{
    rbInPlace = false;
    char acDirective[DIRECTIVE_COPY_CHARS];
    if (xSpec.bLongDouble)
    {
        BuildNumberDirective(acDirective, xSpec, "L");
        return FormatNumber(acScratch, acDirective, va_arg(xArgs.x, long double));
    }
    const double fValue = va_arg(xArgs.x, double);

    Tevra_PrintfFloatSpec xFloat;
    xFloat.bPlus = xSpec.bPlus;
    xFloat.bSpace = xSpec.bSpace;
    xFloat.bHash = xSpec.bHash;
    xFloat.bZero = xSpec.bZero;
    xFloat.bLeft = xSpec.bMinus;
    if (xSpec.iWidth != -1)
    {
        const s32 iWidth = ClampNumberField(xSpec.iWidth);
        xFloat.bLeft = xFloat.bLeft || iWidth < 0;
        xFloat.uWidth = static_cast<u32>(iWidth < 0 ? -iWidth : iWidth);
    }
    xFloat.iPrecision = xSpec.iPrecision >= 0 ? ClampNumberField(xSpec.iPrecision) : -1;
    xFloat.cConversion = static_cast<char>(xSpec.uConversion);
    u32 uWritten = 0;
    if (Tevra_PrintfFloat(fValue, xFloat, pcDirect ? pcDirect : acScratch,
                          pcDirect ? uDirectCapacity : NUMBER_SCRATCH_CHARS, uWritten))
    {
        rbInPlace = pcDirect != nullptr;
        return uWritten;
    }

    BuildNumberDirective(acDirective, xSpec, "");
    return FormatNumber(acScratch, acDirective, fValue);
}

void StoreCount(const FormatSpec& xSpec, ArgList& xArgs, u32 uWritten)
{
    switch (xSpec.eIntSize)
    {
    case eSize::Char:
        if (signed char* pc = va_arg(xArgs.x, signed char*))
            *pc = static_cast<signed char>(uWritten);
        return;
    case eSize::Short:
        if (short* p = va_arg(xArgs.x, short*))
            *p = static_cast<short>(uWritten);
        return;
    case eSize::Long:
        if (long* p = va_arg(xArgs.x, long*))
            *p = static_cast<long>(uWritten);
        return;
    case eSize::LongLong:
        if (long long* p = va_arg(xArgs.x, long long*))
            *p = static_cast<long long>(uWritten);
        return;
    case eSize::SizeT:
        if (auto* p = va_arg(xArgs.x, std::make_signed_t<std::size_t>*))
            *p = static_cast<std::make_signed_t<std::size_t>>(uWritten);
        return;
    case eSize::IntMax:
        if (std::intmax_t* p = va_arg(xArgs.x, std::intmax_t*))
            *p = static_cast<std::intmax_t>(uWritten);
        return;
    case eSize::PtrDiff:
        if (std::ptrdiff_t* p = va_arg(xArgs.x, std::ptrdiff_t*))
            *p = static_cast<std::ptrdiff_t>(uWritten);
        return;
    case eSize::None:
        break;
    }
    if (int* p = va_arg(xArgs.x, int*))
        *p = static_cast<int>(uWritten);
}

// Narrow output is written in place when the buffer has more room than the number's text can take, its
// terminator included; the scratch buffer and a copy are for the rest.
u32 FieldWidth(const FormatSpec& xSpec)
{
    if (xSpec.iWidth == -1)
        return 0;
    const s32 iWidth = ClampNumberField(xSpec.iWidth);
    return static_cast<u32>(iWidth < 0 ? -iWidth : iWidth);
}

// An integer: its width, or a sign or 0x, the precision's zeros or up to 22 digits (octal), '#''s 0; a terminator.
u32 IntegerRoom(const FormatSpec& xSpec)
{
    const u32 uPrecision = xSpec.iPrecision >= 0 ? static_cast<u32>(ClampNumberField(xSpec.iPrecision)) : 0;
    const u32 uText = 3 + (uPrecision > 22 ? uPrecision : 22);
    const u32 uWidth = FieldWidth(xSpec);
    return (uWidth > uText ? uWidth : uText) + 1;
}

// Written in place, a number is cut where the scratch buffer would cut it (only a width at the field's limit
// reaches that).
u32 InPlaceCapacity(u32 uLeft)
{
    return uLeft < NUMBER_SCRATCH_CHARS ? uLeft : NUMBER_SCRATCH_CHARS;
}

// A double the engine writes: its width, or a sign and the body; a terminator.
u32 FloatRoom(const FormatSpec& xSpec)
{
    const u32 uText = 1 + Tevra_PrintfFloatSpec::MAX_BODY_CHARS;
    const u32 uWidth = FieldWidth(xSpec);
    return (uWidth > uText ? uWidth : uText) + 1;
}

// The text of the other width: wide in narrow output, narrow in wide output.
template <class CharT> using OtherChar = std::conditional_t<sizeof(CharT) == 1, char16_t, char>;

template <class CharT>
void Convert(const CharT* pxDirective, const FormatSpec& xSpec, ArgList& xArgs, Output<CharT>& xOut, u32 uSize)
{
    char acScratch[NUMBER_SCRATCH_CHARS];
    u32 uNumber = 0;
    switch (xSpec.uConversion)
    {
    case '%':
        xOut.Put('%');
        return;
    case 'c':
    {
        // Characters arrive promoted to int.
        const CharT acChar[1] = {static_cast<CharT>(va_arg(xArgs.x, int))};
        WriteText(xOut, acChar, 1, xSpec);
        return;
    }
    case 'C':
    {
        const OtherChar<CharT> acChar[1] = {static_cast<OtherChar<CharT>>(va_arg(xArgs.x, int))};
        WriteText(xOut, acChar, 1, xSpec);
        return;
    }
    case 's':
        WriteText(xOut, va_arg(xArgs.x, const CharT*), 0xFFFFFFFFu, xSpec);
        return;
    case 'S':
        WriteText(xOut, va_arg(xArgs.x, const OtherChar<CharT>*), 0xFFFFFFFFu, xSpec);
        return;
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if constexpr (sizeof(CharT) == 1)
        {
            if (xOut.uLeft > IntegerRoom(xSpec))
            {
                xOut.Skip(FormatInteger(xOut.pxNext, InPlaceCapacity(xOut.uLeft), xSpec, xArgs));
                return;
            }
        }
        uNumber = FormatInteger(acScratch, NUMBER_SCRATCH_CHARS, xSpec, xArgs);
        break;
    case 'p':
        uNumber = FormatPointer(acScratch, xSpec, xArgs);
        break;
    case 'e':
    case 'E':
    case 'f':
    case 'g':
    case 'G':
    {
        char* pcDirect = nullptr;
        if constexpr (sizeof(CharT) == 1)
            if (xOut.uLeft > FloatRoom(xSpec))
                pcDirect = xOut.pxNext;
        bool bInPlace = false;
        uNumber = FormatFloat(acScratch, pcDirect, InPlaceCapacity(xOut.uLeft), xSpec, xArgs, bInPlace);
        if (bInPlace)
        {
            xOut.Skip(uNumber);
            return;
        }
        break;
    }
    case 'n':
        StoreCount(xSpec, xArgs, uSize - xOut.uLeft);
        return;
    default:
        // Unknown conversions, and a directive cut short by the end of the format, print as written.
        xOut.Append(pxDirective, xSpec.uNumChars);
        return;
    }
    xOut.Append(acScratch, uNumber);
}

template <class CharT>
u32 PrintfToBfr(va_list xCallerArgs, CharT* pxBfr, const CharT* pxFormat, u32 uSize, bool bTerminate)
{
    if (!TEVRA_VERIFY(pxBfr && pxFormat, "Null pointer passed to InternalPrintfToBfr"))
        return 0;
    if (!TEVRA_VERIFY(uSize >= 1, "Zero-sized buffer passed to InternalPrintfToBfr"))
        return 0;

    ArgList xArgs;
    va_copy(xArgs.x, xCallerArgs);

    Output<CharT> xOut{pxBfr, uSize};
    const CharT* pxCursor = pxFormat;
    while (xOut.uLeft > 0 && *pxCursor)
    {
        const CharT* pxLiteral = pxCursor;
        while (*pxCursor && *pxCursor != '%')
            ++pxCursor;
        xOut.Append(pxLiteral, static_cast<u32>(pxCursor - pxLiteral));
        if (!*pxCursor || xOut.uLeft == 0)
            break;

        FormatSpec xSpec;
        ParseDirective(pxCursor, xArgs, xSpec);
        const CharT* pxDirective = pxCursor;
        pxCursor += xSpec.uNumChars;
        Convert(pxDirective, xSpec, xArgs, xOut, uSize);
    }
    va_end(xArgs.x);

    const u32 uWritten = uSize - xOut.uLeft;
    if (xOut.uLeft > 0)
    {
        pxBfr[uWritten] = 0;
        return uWritten;
    }
    if (!bTerminate)
        return uSize;
    pxBfr[uSize - 1] = 0;
    return uSize - 1;
}
} // namespace

u32 InternalPrintfToBfr(va_list xArgs, char* pxBfr, const char* pxFormat, u32 uSize, bool bTerminate)
{
    return PrintfToBfr(xArgs, pxBfr, pxFormat, uSize, bTerminate);
}

u32 InternalPrintfToBfr(va_list xArgs, char16_t* pxBfr, const char16_t* pxFormat, u32 uSize, bool bTerminate)
{
    return PrintfToBfr(xArgs, pxBfr, pxFormat, uSize, bTerminate);
}
