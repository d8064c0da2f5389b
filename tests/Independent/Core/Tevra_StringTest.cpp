/*
 * Checks the Tevra_String class and its static text functions: ownership of the text, conversion
 * to numbers and flags, trimming, quote stripping, replacing, comparing, wildcard matching and
 * UTF-8. Most tests walk a table of inputs and expected results, with SCOPED_TRACE naming the row
 * that failed. Many rows go through both the narrow and the wide form, the wide input being made
 * from the narrow one by Widen. Tests that provoke an assert on purpose hold an AssertCapture for
 * that time and count what it recorded. Results returned as new arrays are released by the test
 * itself.
 */
#include "Independent/Core/Tevra_String.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Goes through WidenChar, so a byte above 0x7F becomes the code unit of the same number and is not
// decoded as UTF-8.
std::u16string Widen(const char* pcText)
{
    std::u16string xWide;
    for (; *pcText; ++pcText)
        xWide.push_back(Tevra_String::WidenChar(*pcText));
    return xWide;
}

// Question and answer in one object, as the block walk passes its callback a single user pointer.
// The caller sets pAddress before the walk; bFound tells whether the other fields were filled.
struct FoundBlock
{
    const void* pAddress;
    bool bFound = false;
    u32 uKind = 0;
    std::string xFile;
};

// Callback for ForEachLiveBlock. pUser must point to a FoundBlock, since the cast is unchecked.
void FindBlock(const Tevra_MemoryManagement::BlockInfo& xBlock, void* pUser)
{
    FoundBlock& xFound = *static_cast<FoundBlock*>(pUser);
    if (xBlock.pAddress == xFound.pAddress)
    {
        xFound.bFound = true;
        xFound.uKind = xBlock.uKind;
        // A block may carry no file name, and assigning a null pointer to std::string is
        // undefined.
        xFound.xFile = xBlock.pcFile ? xBlock.pcFile : "";
    }
}
} // namespace

TEST(Tevra_String, OwnsACopyOnTheTrackedAllocator)
{
    // Other code may hold live blocks already, so the test compares with this count and not with
    // zero.
    const u32 uBlocksBefore = Tevra_MemoryManagement::GetLiveBlockCount();
    char acSource[] = "level01";
    {
        Tevra_String xName(acSource);
        // Changing the source after construction shows whether the string kept a pointer to it or
        // a copy.
        acSource[0] = 'X';
        EXPECT_STREQ(xName.GetText(), "level01");
        EXPECT_EQ(xName.GetLength(), 7u);
        // Capacity includes the terminator: 7 characters + 1 = 8.
        EXPECT_EQ(xName.GetCapacity(), 8u);
        EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocksBefore + 1);

        // An array block whose source names this file, so that memory dumps show the text.
        FoundBlock xFound;
        // The lookup works by address, so it relies on the text starting exactly where its block
        // starts.
        xFound.pAddress = xName.GetText();
        Tevra_MemoryManagement::ForEachLiveBlock(&FindBlock, &xFound);
        ASSERT_TRUE(xFound.bFound);
        EXPECT_EQ(xFound.uKind, static_cast<u32>(Tevra_MemoryManagement::KIND_NEW_ARRAY));
        // The dot matters: "Tevra_String." matches the class's own source files but not
        // Tevra_StringTest.cpp, so a block allocated under the test's name would fail here.
        EXPECT_NE(xFound.xFile.find("Tevra_String."), std::string::npos);

        Tevra_String xCopy(xName);
        EXPECT_NE(xCopy.GetText(), xName.GetText());
        Tevra_String xMoved(static_cast<Tevra_String&&>(xCopy));
        // The moved-from string is read on purpose: the move must hand over the block and leave
        // null behind, or both destructors would release the same memory.
        EXPECT_EQ(xCopy.GetText(), nullptr);
        EXPECT_STREQ(xMoved.GetText(), "level01");

        // Assigning a text that lies inside the string itself.
        xMoved = xMoved.GetText() + 5;
        // The source pointer lies in the block being replaced, so the new copy has to be made
        // before the old block goes. "level01" + 5 is "01", and the new block fits it exactly: 2 +
        // 1 = 3.
        EXPECT_STREQ(xMoved.GetText(), "01");
        EXPECT_EQ(xMoved.GetCapacity(), 3u);
        // The same hazard at offset 0, where the source is the string's own start pointer. A plain
        // release-then-copy would read freed memory.
        xMoved = xMoved.GetText();
        EXPECT_STREQ(xMoved.GetText(), "01");

        // A cleared string holds null, not an empty text. Callers that need a readable pointer use
        // GetTextOrEmpty.
        xName.Clear();
        EXPECT_EQ(xName.GetText(), nullptr);
        EXPECT_EQ(xName.GetLength(), 0u);
        EXPECT_EQ(xName.GetCapacity(), 0u);
        EXPECT_STREQ(xName.GetTextOrEmpty(), "");
    }
    // The scope above has ended, so the strings are destroyed and the count must be back at its
    // start. A leaked or doubly owned block would show here.
    EXPECT_EQ(Tevra_MemoryManagement::GetLiveBlockCount(), uBlocksBefore);

    // Null and "" stay distinct: null gives no text and capacity 0, while "" owns a block of one
    // character for its terminator.
    Tevra_String xNone(nullptr);
    EXPECT_EQ(xNone.GetText(), nullptr);
    EXPECT_EQ(xNone.GetCapacity(), 0u);
    Tevra_String xEmpty("");
    EXPECT_STREQ(xEmpty.GetText(), "");
    EXPECT_EQ(xEmpty.GetCapacity(), 1u);
    EXPECT_TRUE(xEmpty.IsEmpty());
}

namespace
{
// One input and its outcome. xValue is compared only when bOk is true, so its content in a failing
// row has no effect.
template <class T> struct ConversionCase
{
    const char* pcText;
    bool bOk;
    T xValue;
};

// Runs a table through the narrow and the wide form of a conversion: on success the result is the value, on
// failure the result keeps its start value.
template <class T, class NarrowFn, class WideFn>
void CheckConversions(const std::vector<ConversionCase<T>>& axCases, T xStart, NarrowFn fnNarrow, WideFn fnWide)
{
    for (const ConversionCase<T>& xCase : axCases)
    {
        SCOPED_TRACE(xCase.pcText);
        T xNarrow = xStart;
        EXPECT_EQ(fnNarrow(xCase.pcText, xNarrow), xCase.bOk);
        // The start value has to differ from the values in the table. Otherwise a conversion that
        // reports success without writing its result would pass.
        EXPECT_EQ(xNarrow, xCase.bOk ? xCase.xValue : xStart);
        T xWide = xStart;
        // The temporary wide string lives until the end of the full expression, so c_str() stays
        // valid for the whole call.
        EXPECT_EQ(fnWide(Widen(xCase.pcText).c_str(), xWide), xCase.bOk);
        // xNarrow was checked above, so this one comparison covers both success and failure of the
        // wide form.
        EXPECT_EQ(xWide, xNarrow);
    }
}
} // namespace

TEST(Tevra_String, ConvertToInt)
{
    // Decimal input is range-checked, while hex keeps its low 32 bits: 2147483648 fails, but
    // 0xFFFFFFFF gives -1 and 0x100000001 gives 1. Blanks may follow a number such as 42 but not a
    // lone 0. The start value 12345 appears in no row.
    CheckConversions<s32>(
        {
            {"0x1F", true, 31},
            {"0XfF", true, 255},
            {"-12", true, -12},
            {"+7", true, 7},
            {" \t42 \n", true, 42},
            {"0", true, 0},
            {"0 ", false, 0}, // a leading 0 is the whole number or the start of 0x
            {" 0", true, 0},
            {"-0 ", false, 0},
            {"-0", true, 0},
            {"0xFFFFFFFF", true, -1},
            {"0x100000001", true, 1}, // hex wraps at 32 bits
            {"-0x10", true, -16},
            {"2147483647", true, INT_MAX},
            {"-2147483648", true, INT_MIN},
            {"2147483648", false, 0},
            {"-2147483649", false, 0},
            {"99999999999", false, 0},
            {"12a", false, 0},
            {"012", false, 0},
            {"00", false, 0},
            {"0x", false, 0},
            {"0xg", false, 0},
            {"-", false, 0},
            {"", false, 0},
            {"1 2", false, 0},
            {"1.5", false, 0},
        },
        12345, [](const char* pc, s32& ri) { return Tevra_String::ConvertToInt(pc, ri); },
        [](const char16_t* pwc, s32& ri) { return Tevra_String::ConvertToInt(pwc, ri); });
}

// Results are compared with EXPECT_EQ, without tolerance, so a new row needs a value that binary
// floats hold exactly, such as .25 or 12.5. One trailing f is accepted and exponents are refused.
// A lone "." counts as 0, although a lone "-" or "f" fails.
TEST(Tevra_String, ConvertToFloat)
{
    // Values that the digit-by-digit single-precision sum reaches exactly.
    CheckConversions<f32>(
        {
            {"1.5f", true, 1.5f}, {" -2", true, -2.0f},    {"1e3", false, 0.0f},   {".", true, 0.0f},
            {".25", true, 0.25f}, {"3.", true, 3.0f},      {"+4 ", true, 4.0f},    {"", false, 0.0f},
            {"-", false, 0.0f},   {"f", false, 0.0f},      {"1.5ff", false, 0.0f}, {"1.5 x", false, 0.0f},
            {"abc", false, 0.0f}, {"-12.5", true, -12.5f},
        },
        99.0f, [](const char* pc, f32& rf) { return Tevra_String::ConvertToFloat(pc, rf); },
        [](const char16_t* pwc, f32& rf) { return Tevra_String::ConvertToFloat(pwc, rf); });
}

// Leading blanks are skipped but a trailing blank fails, unlike in ConvertToInt, where "42 \n"
// passes. Letter case does not matter.
TEST(Tevra_String, ConvertToBool)
{
    // ConvertToBool is overloaded, so its bare name could not be passed as a template argument to
    // be deduced. The lambdas fix the overload by their parameter type.
    const auto fnNarrow = [](const char* pc, bool& rb) { return Tevra_String::ConvertToBool(pc, rb); };
    const auto fnWide = [](const char16_t* pwc, bool& rb) { return Tevra_String::ConvertToBool(pwc, rb); };
    // Run from both start values, so that a failure that writes anything shows.
    for (const bool bStart : {false, true})
        CheckConversions<bool>({{" TRUE", true, true},
                                {"1", true, true},
                                {"0", true, false},
                                {"False", true, false},
                                {"yes", false, false},
                                {"true ", false, false},
                                {"", false, false},
                                {"truex", false, false},
                                {"10", false, false}},
                               bStart, fnNarrow, fnWide);
}

TEST(Tevra_String, ConversionsOfNullAssertAndFail)
{
    // Has to be constructed before the calls below, as it counts the asserts they raise.
    AssertCapture xCapture;
    s32 iValue = 3;
    f32 fValue = 3.0f;
    bool bValue = true;
    // The type picks the wide overload; a bare nullptr would not say which form is meant.
    const char16_t* pwcNull = nullptr;
    EXPECT_FALSE(Tevra_String::ConvertToInt(static_cast<const char*>(nullptr), iValue));
    EXPECT_FALSE(Tevra_String::ConvertToFloat(pwcNull, fValue));
    EXPECT_FALSE(Tevra_String::ConvertToBool(static_cast<const char*>(nullptr), bValue));
    ASSERT_EQ(xCapture.Count(), 3u);
    for (const AssertCapture::Entry& xEntry : xCapture.Entries())
        EXPECT_EQ(xEntry.xExpression, "szToConvert");
    EXPECT_EQ(iValue, 3);
}

TEST(Tevra_String, TrimAndStripQuotes)
{
    // uStart is the expected offset of the result within the original text, so the returned
    // pointer can be checked as well as the characters.
    struct TrimCase
    {
        u32 uFlags;
        u32 uStart;
        const char* pcResult;
    };
    // Three blanks lead (space, tab, space), so the text starts at offset 3. The blank between
    // "ab" and "c" is inside the text and must survive.
    const char* pcText = " \t ab c \r\n";
    const TrimCase axTrims[] = {
        {0, 0, " \t ab c \r\n"},
        {Tevra_String::TRIM_LEADING, 3, "ab c \r\n"},
        {Tevra_String::TRIM_TRAILING, 0, " \t ab c"},
        {Tevra_String::TRIM_BOTH, 3, "ab c"},
    };
    for (const TrimCase& xCase : axTrims)
    {
        SCOPED_TRACE(xCase.uFlags);
        u32 uLength = 0;
        // Trim changes nothing in the source: it returns a pointer into it and a length. The
        // result is not terminated at its trimmed end, so it must be read together with uLength.
        const char* pcStart = Tevra_String::Trim(pcText, xCase.uFlags, uLength);
        EXPECT_EQ(pcStart, pcText + xCase.uStart);
        EXPECT_EQ(std::string(pcStart, uLength), xCase.pcResult);

        const std::u16string xWide = Widen(pcText);
        const char16_t* pwcStart = Tevra_String::Trim(xWide.c_str(), xCase.uFlags, uLength);
        EXPECT_EQ(std::u16string(pwcStart, uLength), Widen(xCase.pcResult));

        // The in-place form needs writable memory, which a literal is not. The longest text here
        // takes 10 characters + 1 terminator, within the 16.
        char acCopy[16];
        std::strcpy(acCopy, pcText);
        EXPECT_STREQ(Tevra_String::TrimInPlace(acCopy, xCase.uFlags), xCase.pcResult);
    }
    // A start value other than 0 shows that Trim really writes the length for a blank text.
    u32 uLength = 99;
    const char* pcBlank = Tevra_String::Trim("   ", Tevra_String::TRIM_BOTH, uLength);
    EXPECT_EQ(uLength, 0u);
    // With nothing left after the leading blanks, the returned pointer stands on the terminator
    // and is still readable.
    EXPECT_EQ(*pcBlank, '\0');

    struct QuoteCase
    {
        const char* pcText;
        const char* pcResult;
    };
    // Quotes come off only as a pair around the text. A single quote character cannot be both
    // opening and closing, and a text with a further quote inside, such as "a"b", is left whole.
    const QuoteCase axQuotes[] = {
        {"\"abc\"", "abc"},     {"\"\"", ""},         {"\"", "\""},       {"\"abc", "\"abc"},
        {"abc\"", "abc\""},     {"\"a\"b\"", "\"a\"b\""}, {"abc", "abc"}, {"", ""},
    };
    for (const QuoteCase& xCase : axQuotes)
    {
        SCOPED_TRACE(xCase.pcText);
        const char* pcStart = Tevra_String::StripQuotes(xCase.pcText, uLength);
        EXPECT_EQ(std::string(pcStart, uLength), xCase.pcResult);

        const std::u16string xWide = Widen(xCase.pcText);
        const char16_t* pwcStart = Tevra_String::StripQuotes(xWide.c_str(), uLength);
        EXPECT_EQ(std::u16string(pwcStart, uLength), Widen(xCase.pcResult));

        char acCopy[16];
        std::strcpy(acCopy, xCase.pcText);
        EXPECT_STREQ(Tevra_String::StripQuotesInPlace(acCopy), xCase.pcResult);
        // xWide is const, so the in-place call works on a copy of it.
        std::u16string xWideCopy = xWide;
        EXPECT_EQ(std::u16string(Tevra_String::StripQuotesInPlace(xWideCopy.data())), Widen(xCase.pcResult));
    }
}

TEST(Tevra_String, DuplicateAndReplace)
{
    // Duplicate returns a new array that belongs to the caller and has to be released with
    // TEVRA_DELETE_ARRAY.
    char* pcCopy = Tevra_String::Duplicate("abc");
    EXPECT_STREQ(pcCopy, "abc");
    TEVRA_DELETE_ARRAY(pcCopy);
    char16_t* pwcCopy = Tevra_String::Duplicate(u"w\u20AC");
    EXPECT_EQ(std::u16string(pwcCopy), u"w\u20AC");
    TEVRA_DELETE_ARRAY(pwcCopy);
    EXPECT_EQ(Tevra_String::Duplicate(static_cast<const char*>(nullptr)), nullptr);

    // Each row owns the array in pcResult. The calls run while the table is being built, and the
    // loop below checks and releases the results.
    struct Case
    {
        const char* pcName;
        char* pcResult;
        const char* pcExpected;
    };
    // Replace takes a start and a length: 6 and 5 cut "world" out of "hello world", while 3 and 0
    // remove nothing and insert at the end of "abc". A pattern that is absent, empty or null still
    // yields a new array, so the release below holds for such rows too.
    Case axCases[] = {
        {"middle", Tevra_String::Replace("hello world", 6, 5, "there"), "hello there"},
        {"null replacement deletes", Tevra_String::Replace("abcdef", 1, 2, nullptr), "adef"},
        {"insert at the end", Tevra_String::Replace("abc", 3, 0, "de"), "abcde"},
        {"whole text", Tevra_String::Replace("abc", 0, 3, "x"), "x"},
        {"first only", Tevra_String::ReplaceFirst("a.b.c", ".", "::"), "a::b.c"},
        {"pattern absent", Tevra_String::ReplaceFirst("abc", "x", "y"), "abc"},
        {"empty pattern", Tevra_String::ReplaceFirst("abc", "", "y"), "abc"},
        {"null pattern", Tevra_String::ReplaceFirst("abc", nullptr, "y"), "abc"},
    };
    for (Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.pcName);
        EXPECT_STREQ(xCase.pcResult, xCase.pcExpected);
        TEVRA_DELETE_ARRAY(xCase.pcResult);
    }

    {
        // A range beyond the text (also one whose end would wrap) asserts and copies the text unchanged.
        AssertCapture xCapture;
        // 2 + 2 = 4 reaches beyond the 3 characters.
        char* pcOut = Tevra_String::Replace("abc", 2, 2, "x");
        EXPECT_STREQ(pcOut, "abc");
        TEVRA_DELETE_ARRAY(pcOut);
        // In 32 bits 1 + 0xFFFFFFFF wraps to 0, which a plain sum check against 3 would let
        // through.
        pcOut = Tevra_String::Replace("abc", 1, 0xFFFFFFFFu, "x");
        EXPECT_STREQ(pcOut, "abc");
        TEVRA_DELETE_ARRAY(pcOut);
        ASSERT_EQ(xCapture.Count(), 2u);
        // Compared as text, so a rewording of the asserted expression has to be matched here.
        EXPECT_EQ(xCapture.Entries()[0].xExpression, "uToReplaceStart + uToReplaceLen <= uOriginalLen");
    }

    // A char array, not a pointer to a literal, because ReplaceChar writes into the text it is
    // given.
    char acPath[] = "Logfiles\\Sub\\File.txt";
    Tevra_String::ReplaceChar(acPath, '\\', '/');
    EXPECT_STREQ(acPath, "Logfiles/Sub/File.txt");
}

TEST(Tevra_String, Equals)
{
    EXPECT_TRUE(Tevra_String::Equals("Arial.fnt", "ARIAL.FNT", true));
    EXPECT_FALSE(Tevra_String::Equals("Arial.fnt", "ARIAL.FNT", false));
    EXPECT_TRUE(Tevra_String::Equals("", "", false));
    // A prefix of the other text is not the same text, whichever side it is on.
    EXPECT_FALSE(Tevra_String::Equals("Arial", "Arial.fnt", true));
    EXPECT_FALSE(Tevra_String::Equals("Arial.fnt", "Arial", true));
    // Null equals no text, not even the empty one, in either position.
    EXPECT_FALSE(Tevra_String::Equals(nullptr, "", true));
    EXPECT_FALSE(Tevra_String::Equals("", nullptr, true));
}

TEST(Tevra_String, PrefixSuffixAndWildcard)
{
    EXPECT_TRUE(Tevra_String::StartsWith("FrontEnd", "Front", false));
    EXPECT_FALSE(Tevra_String::StartsWith("FrontEnd", "front", false));
    EXPECT_TRUE(Tevra_String::StartsWith("FrontEnd", "front", true));
    // The text ends before the prefix does, so the comparison has to stop at the terminator and
    // report no match.
    EXPECT_FALSE(Tevra_String::StartsWith("Fr", "Front", true));
    EXPECT_TRUE(Tevra_String::StartsWith("abc", "", false));
    EXPECT_FALSE(Tevra_String::StartsWith(nullptr, "a", false));
    EXPECT_FALSE(Tevra_String::StartsWith("a", nullptr, false));

    EXPECT_TRUE(Tevra_String::EndsWith("level.LVL", ".lvl", true));
    EXPECT_FALSE(Tevra_String::EndsWith("level.LVL", ".lvl", false));
    // The suffix is longer than the text. An unsigned 2 - 4 would wrap to a huge offset, so the
    // lengths have to be compared before one is subtracted.
    EXPECT_FALSE(Tevra_String::EndsWith("vl", ".lvl", true));
    EXPECT_FALSE(Tevra_String::EndsWith(nullptr, "a", true));

    struct Case
    {
        const char* pcText;
        const char* pcPattern;
        bool bIgnoreCase;
        bool bMatch;
    };
    // The table keeps pointers into this string, so it must be declared first and stay unchanged
    // while the table is used.
    const std::string xLong(3000, 'a');
    // The pattern has to cover the whole text. A ? takes exactly one character and a * takes none
    // or more: "ac" matches "a*c" but not "a?c", and "?*?*?*?*?" needs at least five characters
    // where "abcd" has four.
    const Case axCases[] = {
        {"abc", "a*c", false, true},
        {"abc", "a?c", false, true},
        {"ac", "a?c", false, false},
        {"ac", "a*c", false, true},
        {"abc", "*", false, true},
        {"", "*", false, true},
        {"", "?", false, false},
        {"", "", false, true},
        {"abc", "ab", false, false},
        {"ab", "abc", false, false},
        {"ABC", "a*", true, true},
        {"ABC", "a*", false, false},
        {"aaa", "a**a", false, true},
        {"mississippi", "m*iss*ppi", false, true},
        {"mississippi", "m*iss*ppx", false, false},
        {"Environments\\Demo.lvl", "environments\\*.LVL", true, true},
        {"abcd", "*?", false, true},
        {"abcd", "?*?*?*?*?", false, false},
        // Many stars over a long text must not take exponential time.
        {xLong.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a*b", false, false},
        {xLong.c_str(), "*a*a*a*a*a*a*a*a*a*a*a*a", false, true},
    };
    for (const Case& xCase : axCases)
    {
        // Cut to 24 characters, or a failure would print all 3000 of the long text.
        SCOPED_TRACE(std::string(xCase.pcText).substr(0, 24) + " / " + xCase.pcPattern);
        EXPECT_EQ(Tevra_String::MatchWildcard(xCase.pcText, xCase.pcPattern, xCase.bIgnoreCase), xCase.bMatch);
    }
    // A null text matches nothing, whereas the empty text matches "*".
    EXPECT_FALSE(Tevra_String::MatchWildcard(nullptr, "*", false));
}

TEST(Tevra_String, UTF8RoundTrips)
{
    struct Case
    {
        std::u16string xWide;
        std::string xUTF8;
    };
    // The rows sit at the edges of the encoded lengths: U+07FF is the last two-byte character,
    // U+FFFF the last of three bytes and U+10FFFF the last of all. For U+20AC the bits split as
    // 0010, 000010, 101100, which gives E2 82 AC.
    const Case axCases[] = {
        {u"", ""},
        {u"Abc", "Abc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},     // a surrogate pair is one 4-byte sequence
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"a\u20ACb\U00010000c", "a\xE2\x82\xAC" "b\xF0\x90\x80\x80" "c"},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.xUTF8);
        char acUTF8[32];
        // The returned count leaves out the terminator. It is in bytes here and in 16-bit units on
        // the way back, so U+1F600 counts as 4 and then as 2.
        EXPECT_EQ(Tevra_String::WideToUTF8(xCase.xWide.c_str(), acUTF8, sizeof(acUTF8)), xCase.xUTF8.size());
        EXPECT_EQ(std::string(acUTF8), xCase.xUTF8);
        char16_t awcWide[32];
        EXPECT_EQ(Tevra_String::UTF8ToWide(acUTF8, awcWide, 32), xCase.xWide.size());
        EXPECT_EQ(std::u16string(awcWide), xCase.xWide);
    }

    // Unpaired surrogates cannot be written as UTF-8: they become U+FFFD.
    char acUTF8[32];
    const char16_t awcLone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    // Each lone surrogate takes the three bytes of U+FFFD: 1 + 3 + 1 + 3 = 8.
    EXPECT_EQ(Tevra_String::WideToUTF8(awcLone, acUTF8, sizeof(acUTF8)), 8u);
    EXPECT_STREQ(acUTF8, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(Tevra_String, UTF8ConversionsStayInsideTheirBuffers)
{
    // A sequence that does not fit is left out whole; the buffer is always terminated; nothing behind it changes.
    struct Case
    {
        u32 uSize;
        const char* pcExpected;
    };
    // Sizes are in bytes and include the terminator. The characters take 1, 3 and 4 bytes, so "a"
    // and the euro sign need 1 + 3 + 1 = 5 and the full text needs 9; sizes 4 and 8 are each one
    // byte short of the next character.
    const Case axToUTF8[] = {{1, ""}, {2, "a"}, {4, "a"}, {5, "a\xE2\x82\xAC"}, {8, "a\xE2\x82\xAC"},
                             {9, "a\xE2\x82\xAC\xF0\x9F\x98\x80"}};
    for (const Case& xCase : axToUTF8)
    {
        SCOPED_TRACE(xCase.uSize);
        char acBuffer[16];
        // The fill value occurs in none of the expected texts, so a changed byte beyond uSize
        // reveals a write outside the stated buffer.
        std::memset(acBuffer, 0x7F, sizeof(acBuffer));
        const u32 uWritten = Tevra_String::WideToUTF8(u"a\u20AC\U0001F600", acBuffer, xCase.uSize);
        EXPECT_EQ(uWritten, std::strlen(xCase.pcExpected));
        EXPECT_STREQ(acBuffer, xCase.pcExpected);
        for (u32 u = xCase.uSize; u < sizeof(acBuffer); ++u)
            EXPECT_EQ(acBuffer[u], 0x7F);
    }

    struct WideCase
    {
        u32 uSize;
        std::u16string xExpected;
    };
    // Sizes count 16-bit units. The second character is a surrogate pair, so it needs 1 + 2 + 1 =
    // 4; at size 3 half a pair would fit, but it must not be written alone.
    const WideCase axToWide[] = {{1, u""}, {2, u"a"}, {3, u"a"}, {4, u"a\U0001F600"}, {5, u"a\U0001F600b"}};
    for (const WideCase& xCase : axToWide)
    {
        SCOPED_TRACE(xCase.uSize);
        char16_t awcBuffer[8];
        std::fill(std::begin(awcBuffer), std::end(awcBuffer), u'#');
        EXPECT_EQ(Tevra_String::UTF8ToWide("a\xF0\x9F\x98\x80" "b", awcBuffer, xCase.uSize), xCase.xExpected.size());
        EXPECT_EQ(std::u16string(awcBuffer), xCase.xExpected);
        for (u32 u = xCase.uSize; u < 8; ++u)
            EXPECT_EQ(awcBuffer[u], u'#');
    }

    // Size 0 leaves no room even for a terminator, and a null source has nothing to read. Both
    // calls assert and return 0.
    AssertCapture xCapture;
    char acOut[4];
    EXPECT_EQ(Tevra_String::WideToUTF8(u"a", acOut, 0), 0u);
    char16_t awcOut[4];
    EXPECT_EQ(Tevra_String::UTF8ToWide(nullptr, awcOut, 4), 0u);
    EXPECT_EQ(xCapture.Count(), 2u);
}

TEST(Tevra_String, MalformedUTF8IsReportedAndReplaced)
{
    struct Case
    {
        const char* pcName;
        std::vector<char> xBytes; // without a terminator: it is added at the exact end of a heap block
        std::u16string xExpected;
    };
    // A sequence cut short after valid continuation bytes becomes one U+FFFD. Where the second
    // byte cannot follow its lead, as in E0 80, ED A0 or F4 90, the lead is replaced alone and
    // decoding resumes at the next byte, so E0 80 80 gives three. For the same reason the A after
    // a lone E2 is kept.
    const Case axCases[] = {
        {"cut three-byte sequence", {'a', '\xE2', '\x82'}, u"a\uFFFD"},
        {"cut four-byte sequence", {'\xF0', '\x9F', '\x98'}, u"\uFFFD"},
        {"lead alone", {'\xE2'}, u"\uFFFD"},
        {"stray continuation", {'a', '\x80', 'b'}, u"a\uFFFDb"},
        {"lead before ASCII", {'\xE2', 'A', 'B'}, u"\uFFFDAB"},
        {"latin-1 text", {'c', 'a', 'f', '\xE9'}, u"caf\uFFFD"},
        {"overlong", {'\xC0', '\x80'}, u"\uFFFD\uFFFD"},
        {"overlong three bytes", {'\xE0', '\x80', '\x80'}, u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", {'\xED', '\xA0', '\x80'}, u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", {'\xF4', '\x90', '\x80', '\x80'}, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead", {'\xFF', 'x'}, u"\uFFFDx"},
    };
    for (const Case& xCase : axCases)
    {
        SCOPED_TRACE(xCase.pcName);
        // An exact-size heap copy lets the address sanitizer catch any read past the terminator.
        char* pcSource = new char[xCase.xBytes.size() + 1];
        std::memcpy(pcSource, xCase.xBytes.data(), xCase.xBytes.size());
        pcSource[xCase.xBytes.size()] = '\0';

        // Created anew for each row, so the count below belongs to this text alone.
        AssertCapture xCapture;
        char16_t awcBuffer[16];
        EXPECT_EQ(Tevra_String::UTF8ToWide(pcSource, awcBuffer, 16), xCase.xExpected.size());
        EXPECT_EQ(std::u16string(awcBuffer), xCase.xExpected);
        ASSERT_EQ(xCapture.Count(), 1u); // once per text, however many bad bytes
        EXPECT_EQ(xCapture.Entries()[0].xExpression, "!(*pcSource & 0x80)");
        EXPECT_EQ(xCapture.Entries()[0].xMessage, "UTF8 decoding gone wrong somewhere");
        delete[] pcSource;
    }
}

TEST(Tevra_String, CharactersBetweenTheWidths)
{
    EXPECT_EQ(Tevra_String::NarrowChar(u'A'), 'A');
    // Units up to U+00FF keep their value as one byte; anything above, such as U+0100, becomes
    // '?'.
    EXPECT_EQ(Tevra_String::NarrowChar(u'\u00E9'), '\xE9');
    EXPECT_EQ(Tevra_String::NarrowChar(u'\u0100'), '?');
    // With a signed char, plain widening would turn E9 into 0xFFE9.
    EXPECT_EQ(Tevra_String::WidenChar('\xE9'), u'\u00E9'); // zero-extended, not sign-extended

    char16_t awcWide[8];
    std::fill(std::begin(awcWide), std::end(awcWide), u'#');
    EXPECT_EQ(Tevra_String::CopyNarrowToWide(8, awcWide, "ab\xE9"), 4u); // the terminator is copied and counted
    EXPECT_EQ(std::u16string(awcWide), u"ab\u00E9");
    // Copying stops after the terminator; the rest of the buffer is not padded with zeros.
    EXPECT_EQ(awcWide[4], u'#');
    EXPECT_EQ(Tevra_String::CopyNarrowToWide(2, awcWide, "xyz"), 2u); // cut: no terminator
    // Only the first two units were overwritten, so the é and the terminator of the previous copy
    // still follow. The explicit length 4 brings that old terminator into the comparison.
    EXPECT_EQ(std::u16string(awcWide, 4), std::u16string(u"xy\u00E9\0", 4));

    char acNarrow[8];
    std::memset(acNarrow, '#', sizeof(acNarrow));
    // The euro sign lies above U+00FF and becomes '?', while é fits in one byte. The count is 3
    // characters + the terminator.
    EXPECT_EQ(Tevra_String::CopyNarrow(8, acNarrow, u"k\u20AC\u00E9"), 4u);
    EXPECT_STREQ(acNarrow, "k?\xE9");
    EXPECT_EQ(acNarrow[4], '#');
}
