/*
 * Holds an owning narrow string and a set of text functions for narrow and wide text. Most public
 * overloads hand straight over to one template in the unnamed namespace, so both widths follow the
 * same rules. The string's text changes hands through Assign, which copies before it frees,
 * through Clear, and through the moves, which take the other string's array. Trim and StripQuotes
 * answer with a pointer into the text they were given, while Duplicate, Replace and ReplaceFirst
 * return a new array that belongs to the caller. Conversions to and from UTF-8 work one code point
 * at a time and put U+FFFD in place of what is malformed.
 */
#include "Independent/Core/Tevra_String.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Printf.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cctype>
#include <cstring>

namespace
{
// A fixed ASCII set, the same for both widths and in every locale. Zero is not in it, which is
// what stops SkipWhite at the terminator.
template <class CharT> bool IsWhite(CharT c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

using Tevra_Text::IsDigit;

// The value of a hexadecimal digit, or -1.
template <class CharT> s32 HexValue(CharT c)
{
    if (c >= '0' && c <= '9')
        return static_cast<s32>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<s32>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<s32>(c - 'A' + 10);
    return -1;
}

template <class CharT> CharT LowerAscii(CharT c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<CharT>(c - 'A' + 'a') : c;
}

// The run-time library's lower-casing of one narrow character.
char LowerRuntime(char c)
{
    // The cast comes first because std::tolower is undefined for negative values other than EOF,
    // and a plain char above 0x7F may be negative.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameChar(char a, char b, bool bIgnoreCase)
{
    return a == b || (bIgnoreCase && LowerRuntime(a) == LowerRuntime(b));
}

template <class CharT> const CharT* SkipWhite(const CharT* pxText)
{
    while (IsWhite(*pxText))
        ++pxText;
    return pxText;
}

template <class CharT> u32 TextLength(const CharT* pxText)
{
    u32 uLength = 0;
    while (pxText[uLength])
        ++uLength;
    return uLength;
}

// Skips leading white space and an optional sign; true for '-'.
template <class CharT> bool SkipWhiteAndSign(const CharT*& rpxCursor)
{
    rpxCursor = SkipWhite(rpxCursor);
    if (*rpxCursor != '-' && *rpxCursor != '+')
        return false;
    // At most one sign is taken. In "+-5" the cursor stops at the '-', which the callers then
    // refuse because it is no digit.
    return *rpxCursor++ == '-';
}

// Reads white space, a sign, digits, a fraction and an optional 'f', then white space up to the
// end; an exponent such as "1e3" is refused. The result is written only on success, so a caller's
// default survives a bad text.
template <class CharT> bool ConvertToFloatT(const CharT* szToConvert, f32& rfResult)
{
    if (!TEVRA_VERIFY(szToConvert, "NULL string passed to ConvertToFloat"))
        return false;
    const CharT* pxCursor = szToConvert;
    const bool bNegative = SkipWhiteAndSign(pxCursor);
    if (!IsDigit(*pxCursor) && *pxCursor != '.')
        return false;

    // Accumulated in single precision, digit by digit, as the data files' values have always been read.
    f32 fValue = 0.0f;
    while (IsDigit(*pxCursor))
    {
        fValue = fValue * 10.0f + static_cast<f32>(*pxCursor - '0');
        ++pxCursor;
    }
    if (*pxCursor == '.')
    {
        ++pxCursor;
        // The place value of the next digit: "12.25" adds 2 x 0.1, then 5 x 0.01, to the 12
        // already read.
        f32 fScale = 0.1f;
        while (IsDigit(*pxCursor))
        {
            fValue += static_cast<f32>(*pxCursor - '0') * fScale;
            fScale *= 0.1f;
            ++pxCursor;
        }
    }
    if (*pxCursor == 'f')
        ++pxCursor;
    if (*SkipWhite(pxCursor))
        return false;
    rfResult = bNegative ? -fValue : fValue;
    return true;
}

// As with floats, riResult changes only on success. The value is built unsigned and turned into a
// signed one at the end, which lets hexadecimal patterns fill all 32 bits: "0xFFFFFFFF" gives -1.
template <class CharT> bool ConvertToIntT(const CharT* szToConvert, s32& riResult)
{
    if (!TEVRA_VERIFY(szToConvert, "NULL string passed to ConvertToInt"))
        return false;
    const CharT* pxCursor = szToConvert;
    const bool bNegative = SkipWhiteAndSign(pxCursor);

    u32 uValue = 0;
    if (pxCursor[0] == '0' && (pxCursor[1] == 'x' || pxCursor[1] == 'X'))
    {
        // Hexadecimal values are bit patterns (masks, colours): they wrap at 32 bits.
        pxCursor += 2;
        // At least one digit must follow the prefix, so a bare "0x" is refused instead of reading
        // as 0.
        if (HexValue(*pxCursor) < 0)
            return false;
        for (s32 iDigit; (iDigit = HexValue(*pxCursor)) >= 0; ++pxCursor)
            uValue = uValue * 16u + static_cast<u32>(iDigit);
    }
    else
    {
        // A decimal number never starts with 0 (that would read as octal elsewhere): a 0 is the whole text.
        if (pxCursor[0] == '0' && pxCursor[1])
            return false;
        if (!IsDigit(*pxCursor))
            return false;
        // Decimal values must fit: a value that wrapped would pass a range check it should fail.
        const u64 uLimit = bNegative ? 0x80000000ull : 0x7FFFFFFFull;
        u64 uWide = 0;
        for (; IsDigit(*pxCursor); ++pxCursor)
        {
            uWide = uWide * 10u + static_cast<u64>(*pxCursor - '0');
            // Tested after every digit, so the 64-bit sum stays within ten times the limit plus 9
            // and cannot itself wrap, however long the text is.
            if (uWide > uLimit)
                return false;
        }
        uValue = static_cast<u32>(uWide);
    }
    if (*SkipWhite(pxCursor))
        return false;
    // Negated while still unsigned: "-2147483648" arrives as 0x80000000, and 0 minus that is
    // 0x80000000 again, the lowest s32. A signed negation would overflow there.
    if (bNegative)
        uValue = 0u - uValue;
    riResult = static_cast<s32>(uValue);
    return true;
}

// Compares the text with a lower-case word, without case.
template <class CharT> bool EqualsWordNoCase(const CharT* pxText, const char* pcWord)
{
    // A text shorter than the word stops here, since its terminator matches no letter of the word;
    // nothing after the terminator is read.
    for (; *pcWord; ++pxText, ++pcWord)
        if (LowerAscii(*pxText) != static_cast<CharT>(*pcWord))
            return false;
    // The text must end where the word does, so "10" does not pass for "1".
    return *pxText == 0;
}

template <class CharT> bool ConvertToBoolT(const CharT* szToConvert, bool& rbResult)
{
    if (!TEVRA_VERIFY(szToConvert, "NULL string passed to ConvertToBool"))
        return false;
    const CharT* pxCursor = SkipWhite(szToConvert);
    if (EqualsWordNoCase(pxCursor, "1") || EqualsWordNoCase(pxCursor, "true"))
    {
        rbResult = true;
        return true;
    }
    if (EqualsWordNoCase(pxCursor, "0") || EqualsWordNoCase(pxCursor, "false"))
    {
        rbResult = false;
        return true;
    }
    return false;
}

// Nothing is copied or changed: the answer is a pointer into the given text and a length. After a
// trailing trim the characters cut off still follow, so callers must go by the length and not look
// for a terminator.
template <class CharT> const CharT* TrimT(const CharT* pxText, u32 uFlags, u32& ruLength)
{
    ruLength = 0;
    if (!TEVRA_VERIFY(pxText, "NULL string passed to Trim"))
        return nullptr;
    // The start moves first, so the length below is counted from the new start. A text of white
    // space alone ends at its terminator with length 0.
    if (uFlags & Tevra_String::TRIM_LEADING)
        pxText = SkipWhite(pxText);
    u32 uLength = TextLength(pxText);
    if (uFlags & Tevra_String::TRIM_TRAILING)
        while (uLength > 0 && IsWhite(pxText[uLength - 1]))
            --uLength;
    ruLength = uLength;
    return pxText;
}

// Ends the text with a zero where TrimT says it stops, so the buffer must be writable. With a
// leading trim the pointer returned may lie beyond the one passed in; an allocated buffer has to
// be freed through its original pointer.
template <class CharT> CharT* TrimInPlaceT(CharT* pxText, u32 uFlags)
{
    u32 uLength = 0;
    CharT* pxStart = const_cast<CharT*>(TrimT<CharT>(pxText, uFlags, uLength));
    if (pxStart)
        pxStart[uLength] = 0;
    return pxStart;
}

// The copy belongs to the caller. Null gives null, and so does a failed allocation, while an empty
// text gives an array holding just the terminator.
template <class CharT> CharT* DuplicateT(const CharT* pxText)
{
    if (!pxText)
        return nullptr;
    const u32 uLength = TextLength(pxText);
    CharT* pxCopy = TEVRA_NEW_ARRAY(CharT, static_cast<std::size_t>(uLength) + 1);
    if (!pxCopy)
        return nullptr;
    for (u32 u = 0; u <= uLength; ++u)
        pxCopy[u] = pxText[u];
    return pxCopy;
}

template <class CharT> const CharT* StripQuotesT(const CharT* pxText, u32& ruLength)
{
    ruLength = 0;
    if (!TEVRA_VERIFY(pxText, "NULL string passed to StripQuotes"))
        return nullptr;
    const u32 uLength = TextLength(pxText);
    // One pair of quotes is removed only when it encloses the whole text. A lone '"' is too short
    // to be a pair and is returned unchanged.
    if (uLength > 1 && pxText[0] == '"')
    {
        u32 uClose = 1;
        while (pxText[uClose] && pxText[uClose] != '"')
            ++uClose;
        // The first quote after the opening one must be the last character. In "a" "b", quotes
        // included, it is found at 2 while the last index is 6, so the text stays whole; an empty
        // pair closes at 1 and gives length 0.
        if (uClose == uLength - 1)
        {
            ruLength = uLength - 2;
            return pxText + 1;
        }
    }
    ruLength = uLength;
    return pxText;
}

// The closing quote is overwritten by the terminator and the pointer returned is one past the
// opening quote. A text without an enclosing pair gets its own terminator written again and comes
// back as it was.
template <class CharT> CharT* StripQuotesInPlaceT(CharT* pxText)
{
    u32 uLength = 0;
    CharT* pxStart = const_cast<CharT*>(StripQuotesT<CharT>(pxText, uLength));
    if (pxStart)
        pxStart[uLength] = 0;
    return pxStart;
}

// ---- UTF-8 ---------------------------------------------------------------------------------------------------

constexpr u32 REPLACEMENT_CHARACTER = 0xFFFD;

// Encodes one code point (at most 0x10FFFF, no surrogate); returns the bytes used.
u32 EncodeUTF8(u32 uCode, char* acBytes)
{
    // Each branch takes the shortest form that holds the code, and acBytes needs room for 4 bytes;
    // no terminator is added. U+20AC falls in the three-byte branch: 0xE0 | 0x2, 0x80 | 0x02 and
    // 0x80 | 0x2C, which is E2 82 AC.
    if (uCode < 0x80)
    {
        acBytes[0] = static_cast<char>(uCode);
        return 1;
    }
    if (uCode < 0x800)
    {
        acBytes[0] = static_cast<char>(0xC0 | (uCode >> 6));
        acBytes[1] = static_cast<char>(0x80 | (uCode & 0x3F));
        return 2;
    }
    if (uCode < 0x10000)
    {
        acBytes[0] = static_cast<char>(0xE0 | (uCode >> 12));
        acBytes[1] = static_cast<char>(0x80 | ((uCode >> 6) & 0x3F));
        acBytes[2] = static_cast<char>(0x80 | (uCode & 0x3F));
        return 3;
    }
    acBytes[0] = static_cast<char>(0xF0 | (uCode >> 18));
    acBytes[1] = static_cast<char>(0x80 | ((uCode >> 12) & 0x3F));
    acBytes[2] = static_cast<char>(0x80 | ((uCode >> 6) & 0x3F));
    acBytes[3] = static_cast<char>(0x80 | (uCode & 0x3F));
    return 4;
}

// Decodes one sequence starting at a byte other than the terminator. Returns the bytes consumed; on a malformed
// sequence rbValid is false, the code is U+FFFD and the bytes consumed are the lead and the continuation bytes
// that were valid so far (so the next sequence starts at the first byte that did not fit, never past a
// terminator). Overlong forms, encoded surrogates and values above 0x10FFFF are malformed.
u32 DecodeUTF8(const u8* puBytes, u32& ruCode, bool& rbValid)
{
    const u8 uLead = puBytes[0];
    rbValid = false;
    // Set up front, so that each early return below reports a malformed sequence without further
    // work.
    ruCode = REPLACEMENT_CHARACTER;
    if (uLead < 0x80)
    {
        ruCode = uLead;
        rbValid = true;
        return 1;
    }

    u32 uFollowing = 0;
    u32 uCode = 0;
    u8 uLow = 0x80; // the range of the first continuation byte
    u8 uHigh = 0xBF;
    // Leads 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which
    // belong in one byte.
    if (uLead >= 0xC2 && uLead <= 0xDF)
    {
        uFollowing = 1;
        uCode = uLead & 0x1Fu;
    }
    else if (uLead >= 0xE0 && uLead <= 0xEF)
    {
        uFollowing = 2;
        uCode = uLead & 0x0Fu;
        // After 0xE0 a byte below 0xA0 would give a value under 0x800, an overlong form. After
        // 0xED a byte above 0x9F would give 0xD800 or more, a surrogate.
        if (uLead == 0xE0)
            uLow = 0xA0;
        else if (uLead == 0xED)
            uHigh = 0x9F;
    }
    else if (uLead >= 0xF0 && uLead <= 0xF4)
    {
        uFollowing = 3;
        uCode = uLead & 0x07u;
        // The same narrowing for four bytes: after 0xF0 a byte below 0x90 would stay under
        // 0x10000, and after 0xF4 one above 0x8F would exceed 0x10FFFF.
        if (uLead == 0xF0)
            uLow = 0x90;
        else if (uLead == 0xF4)
            uHigh = 0x8F;
    }
    else
    {
        // A stray continuation byte or a lead that can start nothing is consumed alone.
        return 1;
    }

    for (u32 u = 1; u <= uFollowing; ++u)
    {
        const u8 uByte = puBytes[u];
        // In E2 82 41 the third byte fails, so 2 is returned and the next call starts at the 'A',
        // which is not lost.
        if (uByte < uLow || uByte > uHigh) // the terminator fails here too
            return u;
        uCode = (uCode << 6) | (uByte & 0x3Fu);
        // Only the first continuation byte has a narrowed range; those after it may be anything
        // from 0x80 to 0xBF.
        uLow = 0x80;
        uHigh = 0xBF;
    }
    ruCode = uCode;
    rbValid = true;
    return uFollowing + 1;
}

// Copies up to uCount characters through the conversion, stopping after the terminator.
template <class DestT, class SourceT>
u32 CopyConverted(u32 uCount, DestT* pxDestination, const SourceT* pxSource, DestT (*pfnConvert)(SourceT))
{
    // The count returned includes the terminator when it was reached: "ab" with room for 8 gives
    // 3. With room for 2 it gives 2 and the destination is left without a terminator, so callers
    // must compare or add one.
    u32 uCopied = 0;
    while (uCopied < uCount)
    {
        const SourceT c = pxSource[uCopied];
        pxDestination[uCopied++] = pfnConvert(c);
        if (!c)
            break;
    }
    return uCopied;
}

void ReportBadUTF8(const char* pcSource)
{
    // The condition is false for every malformed sequence: DecodeUTF8 accepts all leads below
    // 0x80, so a refused one has the top bit set.
    TEVRA_ASSERT(!(*pcSource & 0x80), "UTF8 decoding gone wrong somewhere");
}
} // namespace

// ---- Tevra_String ----------------------------------------------------------------------------------------------

Tevra_String::Tevra_String() : m_pcText(nullptr), m_uLength(0), m_uCapacity(0)
{
}

// The default constructor runs first so that Assign, which clears the old text, finds a null
// pointer and not an indeterminate one. The copy constructor relies on the same order.
Tevra_String::Tevra_String(const char* pcText) : Tevra_String()
{
    Assign(pcText);
}

Tevra_String::Tevra_String(const Tevra_String& xOther) : Tevra_String()
{
    Assign(xOther.m_pcText);
}

Tevra_String::Tevra_String(Tevra_String&& xOther) noexcept
    : m_pcText(xOther.m_pcText), m_uLength(xOther.m_uLength), m_uCapacity(xOther.m_uCapacity)
{
    // The array now has a new owner. The source becomes an empty string, so its destructor does
    // not free the text a second time.
    xOther.m_pcText = nullptr;
    xOther.m_uLength = 0;
    xOther.m_uCapacity = 0;
}

Tevra_String::~Tevra_String()
{
    Clear();
}

Tevra_String& Tevra_String::operator=(const Tevra_String& xOther)
{
    // Assign would cope with a string given to itself; the test saves an allocation and a copy.
    if (this != &xOther)
        Assign(xOther.m_pcText);
    return *this;
}

Tevra_String& Tevra_String::operator=(Tevra_String&& xOther) noexcept
{
    // Needed here, unlike in the copy: moving a string onto itself would free the very text it
    // should keep.
    if (this != &xOther)
    {
        Clear();
        m_pcText = xOther.m_pcText;
        m_uLength = xOther.m_uLength;
        m_uCapacity = xOther.m_uCapacity;
        xOther.m_pcText = nullptr;
        xOther.m_uLength = 0;
        xOther.m_uCapacity = 0;
    }
    return *this;
}

Tevra_String& Tevra_String::operator=(const char* pcText)
{
    // Handing the string its own pointer changes nothing. A pointer further inside the text
    // differs from m_pcText and goes on to Assign, which allows for it.
    if (pcText != m_pcText)
        Assign(pcText);
    return *this;
}

void Tevra_String::Assign(const char* pcText)
{
    // The new text is copied before the old one is freed: the source may lie inside the old text.
    char* pcNew = nullptr;
    u32 uLength = 0;
    if (pcText)
    {
        const std::size_t uFullLength = std::strlen(pcText);
        // The limit leaves room for the terminator in 32 bits: the longest length, 0xFFFFFFFE,
        // gives a capacity of 0xFFFFFFFF. On this failure, as on a failed allocation, the string
        // keeps its old text.
        if (!TEVRA_VERIFY(uFullLength < 0xFFFFFFFFu, "Text too long for a string"))
            return;
        uLength = static_cast<u32>(uFullLength);
        pcNew = TEVRA_NEW_ARRAY(char, static_cast<std::size_t>(uLength) + 1);
        if (!pcNew)
            return;
        std::memcpy(pcNew, pcText, static_cast<std::size_t>(uLength) + 1);
    }
    // Reached only once the new array is ready. For a null source pcNew is still null, which
    // leaves the string without an array, whereas an empty source gives one byte and capacity 1.
    Clear();
    m_pcText = pcNew;
    m_uLength = uLength;
    m_uCapacity = pcNew ? uLength + 1 : 0;
}

void Tevra_String::Clear()
{
    TEVRA_DELETE_ARRAY(m_pcText);
    m_uLength = 0;
    m_uCapacity = 0;
}

// ---- Formatting ----------------------------------------------------------------------------------------------

u32 Tevra_String::VPrintf(char* pcBuffer, const char* pcFormat, va_list xArgs, u32 uSize, bool bTerminate)
{
    // The arguments are consumed by the formatter, so a caller that needs them twice has to make a
    // va_copy first; va_end stays with the caller.
    return InternalPrintfToBfr(xArgs, pcBuffer, pcFormat, uSize, bTerminate);
}

u32 Tevra_String::VPrintfWide(char16_t* pwcBuffer, const char16_t* pwcFormat, va_list xArgs, u32 uSize,
                              bool bTerminate)
{
    return InternalPrintfToBfr(xArgs, pwcBuffer, pwcFormat, uSize, bTerminate);
}

u32 Tevra_String::PrintfArgs(char* pcBuffer, u32 uSize, bool bTerminate, const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    // Kept in a variable so that va_end runs before the function returns, as the language demands
    // of each va_start.
    const u32 uWritten = InternalPrintfToBfr(xArgs, pcBuffer, pcFormat, uSize, bTerminate);
    va_end(xArgs);
    return uWritten;
}

u32 Tevra_String::PrintfWideArgs(char16_t* pwcBuffer, u32 uSize, bool bTerminate, const char16_t* pwcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pwcFormat);
    const u32 uWritten = InternalPrintfToBfr(xArgs, pwcBuffer, pwcFormat, uSize, bTerminate);
    va_end(xArgs);
    return uWritten;
}

// ---- Conversions ---------------------------------------------------------------------------------------------

bool Tevra_String::ConvertToFloat(const char* szToConvert, f32& rfResult)
{
    return ConvertToFloatT(szToConvert, rfResult);
}

bool Tevra_String::ConvertToFloat(const char16_t* szToConvert, f32& rfResult)
{
    return ConvertToFloatT(szToConvert, rfResult);
}

bool Tevra_String::ConvertToInt(const char* szToConvert, s32& riResult)
{
    return ConvertToIntT(szToConvert, riResult);
}

bool Tevra_String::ConvertToInt(const char16_t* szToConvert, s32& riResult)
{
    return ConvertToIntT(szToConvert, riResult);
}

bool Tevra_String::ConvertToBool(const char* szToConvert, bool& rbResult)
{
    return ConvertToBoolT(szToConvert, rbResult);
}

bool Tevra_String::ConvertToBool(const char16_t* szToConvert, bool& rbResult)
{
    return ConvertToBoolT(szToConvert, rbResult);
}

// ---- Text helpers --------------------------------------------------------------------------------------------

const char* Tevra_String::Trim(const char* pcText, u32 uFlags, u32& ruLength)
{
    return TrimT(pcText, uFlags, ruLength);
}

const char16_t* Tevra_String::Trim(const char16_t* pwcText, u32 uFlags, u32& ruLength)
{
    return TrimT(pwcText, uFlags, ruLength);
}

char* Tevra_String::TrimInPlace(char* pcText, u32 uFlags)
{
    return TrimInPlaceT(pcText, uFlags);
}

char16_t* Tevra_String::TrimInPlace(char16_t* pwcText, u32 uFlags)
{
    return TrimInPlaceT(pwcText, uFlags);
}

char* Tevra_String::Duplicate(const char* pcText)
{
    return DuplicateT(pcText);
}

char16_t* Tevra_String::Duplicate(const char16_t* pwcText)
{
    return DuplicateT(pwcText);
}

const char* Tevra_String::StripQuotes(const char* pcText, u32& ruLength)
{
    return StripQuotesT(pcText, ruLength);
}

const char16_t* Tevra_String::StripQuotes(const char16_t* pwcText, u32& ruLength)
{
    return StripQuotesT(pwcText, ruLength);
}

char* Tevra_String::StripQuotesInPlace(char* pcText)
{
    return StripQuotesInPlaceT(pcText);
}

char16_t* Tevra_String::StripQuotesInPlace(char16_t* pwcText)
{
    return StripQuotesInPlaceT(pwcText);
}

char* Tevra_String::Replace(const char* pcText, u32 uStart, u32 uCount, const char* pcReplacement)
{
    if (!pcText)
        return nullptr;
    // Held in 64 bits so that the range test cannot wrap.
    const u64 uOriginalLen = TextLength(pcText);
    const u64 uToReplaceStart = uStart;
    const u64 uToReplaceLen = uCount;
    // A start equal to the length is allowed with a count of 0 and appends. A range outside the
    // text gives a plain copy, so the result is still a new array for the caller to free.
    if (!TEVRA_VERIFY(uToReplaceStart + uToReplaceLen <= uOriginalLen, "Replace range lies outside the text"))
        return Duplicate(pcText);

    const u64 uReplacementLen = pcReplacement ? TextLength(pcReplacement) : 0;
    // Taking 3 characters at 2 out of "abcdef" and putting in "XY" gives 6 - 3 + 2 = 5, the text
    // "abXYf".
    const u64 uNewLen = uOriginalLen - uToReplaceLen + uReplacementLen;
    if (!TEVRA_VERIFY(uNewLen < 0xFFFFFFFFu, "Replaced text too long"))
        return Duplicate(pcText);
    char* pcNew = TEVRA_NEW_ARRAY(char, static_cast<std::size_t>(uNewLen) + 1);
    if (!pcNew)
        return nullptr;
    char* pcOut = pcNew;
    std::memcpy(pcOut, pcText, uToReplaceStart);
    pcOut += uToReplaceStart;
    // A null replacement counts as empty and simply removes the range; the test keeps the null
    // pointer from reaching memcpy, which forbids it even for a length of 0.
    if (uReplacementLen)
        std::memcpy(pcOut, pcReplacement, uReplacementLen);
    pcOut += uReplacementLen;
    const u64 uRestStart = uToReplaceStart + uToReplaceLen;
    // The extra byte is the terminator, copied along with the rest. When the range reaches the end
    // of the text it is all that remains to copy.
    std::memcpy(pcOut, pcText + uRestStart, uOriginalLen - uRestStart + 1);
    return pcNew;
}

char* Tevra_String::ReplaceFirst(const char* pcText, const char* pcPattern, const char* pcReplacement)
{
    if (!pcText)
        return nullptr;
    // An empty pattern is kept from strstr, which would find it at the very start and so put the
    // replacement in front of the text.
    const char* pcFound = (pcPattern && *pcPattern) ? std::strstr(pcText, pcPattern) : nullptr;
    if (!pcFound)
        return Duplicate(pcText);
    return Replace(pcText, static_cast<u32>(pcFound - pcText), TextLength(pcPattern), pcReplacement);
}

void Tevra_String::ReplaceChar(char* pcText, char cFrom, char cTo)
{
    if (!pcText)
        return;
    for (; *pcText; ++pcText)
        if (*pcText == cFrom)
            *pcText = cTo;
}

bool Tevra_String::Equals(const char* pcText, const char* pcOther, bool bIgnoreCase)
{
    // Null equals nothing, not even another null.
    if (!pcText || !pcOther)
        return false;
    // Runs until both texts have ended. If one is shorter, its terminator is compared with a
    // character of the other and fails, so neither pointer passes its end.
    for (; *pcText || *pcOther; ++pcText, ++pcOther)
        if (!SameChar(*pcText, *pcOther, bIgnoreCase))
            return false;
    return true;
}

bool Tevra_String::StartsWith(const char* pcText, const char* pcPrefix, bool bIgnoreCase)
{
    if (!pcText || !pcPrefix)
        return false;
    // An empty prefix skips the loop and matches any text that is not null.
    for (; *pcPrefix; ++pcText, ++pcPrefix)
        if (!*pcText || !SameChar(*pcText, *pcPrefix, bIgnoreCase))
            return false;
    return true;
}

bool Tevra_String::EndsWith(const char* pcText, const char* pcSuffix, bool bIgnoreCase)
{
    if (!pcText || !pcSuffix)
        return false;
    const u32 uTextLen = TextLength(pcText);
    const u32 uSuffixLen = TextLength(pcSuffix);
    // Without this test the tail computed below would start before the text.
    if (uSuffixLen > uTextLen)
        return false;
    const char* pcTail = pcText + (uTextLen - uSuffixLen);
    for (u32 u = 0; u < uSuffixLen; ++u)
        if (!SameChar(pcTail[u], pcSuffix[u], bIgnoreCase))
            return false;
    return true;
}

bool Tevra_String::MatchWildcard(const char* pcText, const char* pcPattern, bool bIgnoreCase)
{
    if (!pcText || !pcPattern)
        return false;
    // Literal runs and '?' advance together; on a mismatch the last '*' takes one more text character and
    // the pattern after it is tried again. This finds a match whenever one exists, without trying every split.
    const char* pcStarPattern = nullptr;
    const char* pcStarText = nullptr;
    while (*pcText)
    {
        // Looked at before the literal comparison, so a '*' in the pattern is a wildcard even
        // where the text itself holds a '*'.
        if (*pcPattern == '*')
        {
            while (*pcPattern == '*')
                ++pcPattern;
            // Only the latest '*' is remembered, and it starts by matching nothing. Earlier ones
            // need no second try, since the part between them was matched as early as possible and
            // that leaves the most text for the remainder.
            pcStarPattern = pcPattern;
            pcStarText = pcText;
        }
        else if (*pcPattern && (*pcPattern == '?' || SameChar(*pcText, *pcPattern, bIgnoreCase)))
        {
            ++pcPattern;
            ++pcText;
        }
        else if (pcStarPattern)
        {
            // For "abcbd" against "a*bd", "bd" is first tried at index 1 and fails at the 'c'. It
            // is tried again at 2 and then at 3, where it matches to the end. The start moves on
            // each time, so the loop must finish.
            pcPattern = pcStarPattern;
            pcText = ++pcStarText;
        }
        else
        {
            return false;
        }
    }
    // The text is used up, and stars left at the end may match nothing; any other character left
    // in the pattern means no match.
    while (*pcPattern == '*')
        ++pcPattern;
    return *pcPattern == '\0';
}

// ---- UTF-8 -----------------------------------------------------------------------------------------------------

u32 Tevra_String::WideToUTF8(const char16_t* pwcSource, char* pcBuffer, u32 uBufferSize)
{
    if (!TEVRA_VERIFY(pwcSource && pcBuffer, "Null pointer passed to WideToUTF8"))
        return 0;
    if (!TEVRA_VERIFY(uBufferSize >= 1, "Zero-sized buffer passed to WideToUTF8"))
        return 0;

    u32 uWritten = 0;
    while (*pwcSource)
    {
        u32 uCode = *pwcSource++;
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Looking at the second
        // unit is allowed even at the end of the text, where it is the terminator and fails the
        // range. A half without its partner falls to the next branch.
        if (uCode >= 0xD800 && uCode <= 0xDBFF && *pwcSource >= 0xDC00 && *pwcSource <= 0xDFFF)
            uCode = 0x10000 + ((uCode - 0xD800) << 10) + (*pwcSource++ - 0xDC00u);
        else if (uCode >= 0xD800 && uCode <= 0xDFFF)
            uCode = REPLACEMENT_CHARACTER;

        char acBytes[4];
        const u32 uBytes = EncodeUTF8(uCode, acBytes);
        // One byte is held back for the terminator, and a character that does not fit whole is
        // dropped with all that follows, so the output never ends inside a sequence. uWritten
        // stays at or below uBufferSize - 1, so the subtraction cannot wrap.
        if (uBytes > uBufferSize - 1 - uWritten)
            break;
        for (u32 u = 0; u < uBytes; ++u)
            pcBuffer[uWritten++] = acBytes[u];
    }
    pcBuffer[uWritten] = '\0';
    return uWritten;
}

u32 Tevra_String::UTF8ToWide(const char* pcSource, char16_t* pwcBuffer, u32 uBufferSize)
{
    if (!TEVRA_VERIFY(pcSource && pwcBuffer, "Null pointer passed to UTF8ToWide"))
        return 0;
    if (!TEVRA_VERIFY(uBufferSize >= 1, "Zero-sized buffer passed to UTF8ToWide"))
        return 0;

    u32 uWritten = 0;
    bool bReported = false;
    while (*pcSource)
    {
        u32 uCode = 0;
        bool bValid = false;
        const u32 uBytes = DecodeUTF8(reinterpret_cast<const u8*>(pcSource), uCode, bValid);
        if (!bValid && !bReported)
        {
            // One report per text: a text in another encoding would otherwise raise one per character.
            bReported = true;
            ReportBadUTF8(pcSource);
        }

        // Codes from 0x10000 need a surrogate pair, and the fit test below takes both units or
        // neither.
        const u32 uUnits = uCode >= 0x10000 ? 2 : 1;
        if (uUnits > uBufferSize - 1 - uWritten)
            break;
        if (uUnits == 2)
        {
            // The reverse of the pairing in WideToUTF8: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten, 0x200, give DE00.
            pwcBuffer[uWritten++] = static_cast<char16_t>(0xD800 + ((uCode - 0x10000) >> 10));
            pwcBuffer[uWritten++] = static_cast<char16_t>(0xDC00 + ((uCode - 0x10000) & 0x3FF));
        }
        else
        {
            pwcBuffer[uWritten++] = static_cast<char16_t>(uCode);
        }
        // At least 1 even for a malformed sequence, so the loop always moves on.
        pcSource += uBytes;
    }
    pwcBuffer[uWritten] = 0;
    return uWritten;
}

// ---- Copies between the widths ---------------------------------------------------------------------------------

u32 Tevra_String::CopyNarrowToWide(u32 uCount, char16_t* pwcDestination, const char* pcSource)
{
    if (!TEVRA_VERIFY(pwcDestination && pcSource, "Null pointer passed to CopyNarrowToWide"))
        return 0;
    // One character in gives one character out: a UTF-8 sequence of several bytes is not joined
    // here, as it is in UTF8ToWide.
    return CopyConverted(uCount, pwcDestination, pcSource, &WidenChar);
}

u32 Tevra_String::CopyNarrow(u32 uCount, char* pcDestination, const char16_t* pwcSource)
{
    if (!TEVRA_VERIFY(pcDestination && pwcSource, "Null pointer passed to CopyNarrow"))
        return 0;
    // Works unit by unit, so the two halves of a surrogate pair are converted separately. As in
    // the other direction, the count returned includes the terminator if uCount left room for it.
    return CopyConverted(uCount, pcDestination, pwcSource, &NarrowChar);
}
