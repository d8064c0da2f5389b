#pragma once
// Tevra_String: an owned narrow text (pointer, length, capacity) on the tracked allocator, and the engine's text
// helpers: bounded formatted printing (narrow and wide), text-to-number conversions for the console and data
// files, trimming, quotes, replacement, prefix / suffix / wildcard tests and the UTF-8 conversions.
//
// Wide text is UTF-16: char16_t code units. Narrow text is 8-bit. Helpers that hand back new text allocate it as
// an array from the tracked allocator; the caller frees it with TEVRA_DELETE_ARRAY.

#include "Independent/Core/Tevra_Types.h"

#include <cstdarg>
#include <type_traits>

class Tevra_String
{
public:
    // Trim flags.
    static constexpr u32 TRIM_LEADING = 1;  // skip leading white space
    static constexpr u32 TRIM_TRAILING = 2; // leave trailing white space out of the length
    static constexpr u32 TRIM_BOTH = TRIM_LEADING | TRIM_TRAILING;

    // A string without text: null text, length 0, capacity 0.
    Tevra_String();
    // A copy of the text (none for null).
    explicit Tevra_String(const char* pcText);
    Tevra_String(const Tevra_String& xOther);
    Tevra_String(Tevra_String&& xOther) noexcept;
    ~Tevra_String();

    Tevra_String& operator=(const Tevra_String& xOther);
    Tevra_String& operator=(Tevra_String&& xOther) noexcept;
    // Takes a copy of the text (the text may lie inside this string's own); null leaves the string without text.
    Tevra_String& operator=(const char* pcText);

    // Frees the text; pointer, length and capacity become 0.
    void Clear();

    // The text, or null for a string without text.
    const char* GetText() const { return m_pcText; }
    // The text, or "" for a string without text.
    const char* GetTextOrEmpty() const { return m_pcText ? m_pcText : ""; }
    // Characters without the terminator.
    u32 GetLength() const { return m_uLength; }
    // Bytes allocated: length + 1, or 0 without text.
    u32 GetCapacity() const { return m_uCapacity; }
    bool IsEmpty() const { return m_uLength == 0; }

    // ---- Formatting (rules in Tevra_Printf.h) --------------------------------------------------------------
    // uSize is the buffer's size in characters. The result is the number of characters written before the
    // terminator, or uSize when the text filled the buffer and bTerminate is false (nothing is terminated then).
    template <class... Args>
    static u32 Printf(char* pcBuffer, const char* pcFormat, u32 uSize, bool bTerminate, Args... xArgs)
    {
        static_assert((IsPrintfArgument<Args> && ...), "only numbers, enums and pointers can be formatted");
        return PrintfArgs(pcBuffer, uSize, bTerminate, pcFormat, xArgs...);
    }
    template <class... Args>
    static u32 PrintfWide(char16_t* pwcBuffer, const char16_t* pwcFormat, u32 uSize, bool bTerminate, Args... xArgs)
    {
        static_assert((IsPrintfArgument<Args> && ...), "only numbers, enums and pointers can be formatted");
        return PrintfWideArgs(pwcBuffer, uSize, bTerminate, pwcFormat, xArgs...);
    }
    static u32 VPrintf(char* pcBuffer, const char* pcFormat, va_list xArgs, u32 uSize, bool bTerminate);
    static u32 VPrintfWide(char16_t* pwcBuffer, const char16_t* pwcFormat, va_list xArgs, u32 uSize, bool bTerminate);

    // ---- Conversions ----------------------------------------------------------------------------------------
    // White space around the value is allowed; anything else makes the conversion fail (false, result
    // untouched). A null text asserts and fails.
    // Float: [sign] digits [. digits] [f]; no exponent.
    static bool ConvertToFloat(const char* szToConvert, f32& rfResult);
    static bool ConvertToFloat(const char16_t* szToConvert, f32& rfResult);
    // Int: [sign] decimal digits (within the 32-bit range), or 0x / 0X and hex digits (wrapping at 32 bits);
    // a decimal number with a leading 0 fails.
    static bool ConvertToInt(const char* szToConvert, s32& riResult);
    static bool ConvertToInt(const char16_t* szToConvert, s32& riResult);
    // Bool: "1" or "true", "0" or "false", in any case, after leading white space only.
    static bool ConvertToBool(const char* szToConvert, bool& rbResult);
    static bool ConvertToBool(const char16_t* szToConvert, bool& rbResult);

    // ---- Text helpers ---------------------------------------------------------------------------------------
    // Returns the start of the text (after leading white space with TRIM_LEADING) and its length (without
    // trailing white space with TRIM_TRAILING).
    static const char* Trim(const char* pcText, u32 uFlags, u32& ruLength);
    static const char16_t* Trim(const char16_t* pwcText, u32 uFlags, u32& ruLength);
    // Trim, then a terminator at the end found; returns the trimmed start.
    static char* TrimInPlace(char* pcText, u32 uFlags);
    static char16_t* TrimInPlace(char16_t* pwcText, u32 uFlags);

    // A new copy; null gives null.
    static char* Duplicate(const char* pcText);
    static char16_t* Duplicate(const char16_t* pwcText);

    // A text longer than one character that begins with a double quote whose closing quote is its last
    // character: the text inside the quotes. Otherwise the text as it is.
    static const char* StripQuotes(const char* pcText, u32& ruLength);
    static const char16_t* StripQuotes(const char16_t* pwcText, u32& ruLength);
    static char* StripQuotesInPlace(char* pcText);
    static char16_t* StripQuotesInPlace(char16_t* pwcText);

    // New text: the first uStart characters, the replacement (nothing for null), then the rest after
    // uStart + uCount. A range outside the text asserts and gives an unchanged copy; null text gives null.
    static char* Replace(const char* pcText, u32 uStart, u32 uCount, const char* pcReplacement);
    // Replace at the first occurrence of the pattern; an unchanged copy when the pattern is null, empty or absent.
    static char* ReplaceFirst(const char* pcText, const char* pcPattern, const char* pcReplacement);
    // In place, every occurrence.
    static void ReplaceChar(char* pcText, char cFrom, char cTo);

    // False for null arguments. Case is folded by the run-time library's tolower.
    // The same text, character for character.
    static bool Equals(const char* pcText, const char* pcOther, bool bIgnoreCase);
    static bool StartsWith(const char* pcText, const char* pcPrefix, bool bIgnoreCase);
    static bool EndsWith(const char* pcText, const char* pcSuffix, bool bIgnoreCase);
    // '*' matches any run of characters (none included), '?' exactly one.
    static bool MatchWildcard(const char* pcText, const char* pcPattern, bool bIgnoreCase);

    // UTF-16 to UTF-8 into a buffer of uBufferSize bytes, always terminated (uBufferSize at least 1); a sequence
    // that does not fit is left out whole. Surrogate pairs become 4-byte sequences; an unpaired surrogate becomes
    // U+FFFD. Returns the bytes written before the terminator.
    static u32 WideToUTF8(const char16_t* pwcSource, char* pcBuffer, u32 uBufferSize);
    // UTF-8 to UTF-16 into a buffer of uBufferSize units, always terminated; a character that does not fit is
    // left out whole. 4-byte sequences become surrogate pairs. A malformed or cut sequence asserts (once per
    // call) and becomes U+FFFD; nothing past the source's terminator is read. Returns the units written.
    static u32 UTF8ToWide(const char* pcSource, char16_t* pwcBuffer, u32 uBufferSize);

    // One character between the widths: values above 255 narrow to '?', others keep their low byte; widening
    // zero-extends.
    static constexpr char NarrowChar(char16_t wc) { return wc > 255 ? '?' : static_cast<char>(wc & 0xFF); }
    static constexpr char16_t WidenChar(char c) { return static_cast<char16_t>(static_cast<u8>(c)); }

    // Copy up to uCount characters (widening, or narrowing), stopping after the terminator; return the number
    // of characters copied, the terminator included when it was reached. Without a terminator among the first
    // uCount characters the destination is not terminated.
    static u32 CopyNarrowToWide(u32 uCount, char16_t* pwcDestination, const char* pcSource);
    static u32 CopyNarrow(u32 uCount, char* pcDestination, const char16_t* pwcSource);

private:
    // What may travel through the C argument list: numbers, enums and pointers (text as a pointer).
    template <class T>
    static constexpr bool IsPrintfArgument =
        std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;

    static u32 PrintfArgs(char* pcBuffer, u32 uSize, bool bTerminate, const char* pcFormat, ...);
    static u32 PrintfWideArgs(char16_t* pwcBuffer, u32 uSize, bool bTerminate, const char16_t* pwcFormat, ...);

    void Assign(const char* pcText);

    char* m_pcText;
    u32 m_uLength;
    u32 m_uCapacity;
};

namespace Tevra_Text
{
// '0'..'9', in narrow or wide text.
template <class CharT> constexpr bool IsDigit(CharT c)
{
    return c >= '0' && c <= '9';
}
} // namespace Tevra_Text
