/*
 * Pins down the text, return value and memory use of the engine's formatter. Fixed cases run
 * through CheckNarrow, which formats into a guarded buffer and compares with a literal. The broad
 * number sweeps instead give the same format and value to the engine and to snprintf, and gather
 * the differences in a list that is checked at the end. Text conversions have rules of their own,
 * so they are compared with literals, while numbers must agree with the run-time library. The
 * later tests cover the 16-bit form, reuse of an argument list, and texts longer than the buffers.
 */
#include "Independent/Core/Tevra_Printf.h"
#include "Independent/Core/Tevra_String.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// Fits in char whether that type is signed or unsigned, so the comparison in GuardsIntact works
// either way. A test whose text contained this character could not tell it from an untouched byte.
constexpr char GUARD = 0x7F;
constexpr u32 BUFFER_CHARS = 64;

// A narrow buffer with guard bytes behind the size handed to the formatter.
struct Buffer
{
    // The 16 extra bytes leave something to check even when a case passes the full 64 as its size.
    char acData[BUFFER_CHARS + 16];
    Buffer() { std::memset(acData, GUARD, sizeof(acData)); }
    // Looks at the bytes from uSize to the end of the array. A size of 0 therefore asks whether
    // the whole buffer is untouched, and a size equal to the array checks nothing and returns
    // true.
    bool GuardsIntact(u32 uSize) const
    {
        for (u32 u = uSize; u < sizeof(acData); ++u)
            if (acData[u] != GUARD)
                return false;
        return true;
    }
};

struct NarrowCase
{
    const char* pcName;
    std::function<u32(char*, u32)> fnFormat; // formats into the buffer with the size given
    u32 uSize;
    const char* pcExpected;
};

// The result must equal the length without the terminator. The buffer starts out full of guard
// bytes, so the text comparison also proves that a terminator was written. A case that passes
// false for the termination flag must therefore leave room for one, as "abc" in a size of 4 does.
void CheckNarrow(const NarrowCase& xCase)
{
    SCOPED_TRACE(xCase.pcName);
    Buffer xBuffer;
    const u32 uResult = xCase.fnFormat(xBuffer.acData, xCase.uSize);
    EXPECT_EQ(uResult, std::strlen(xCase.pcExpected));
    EXPECT_STREQ(xBuffer.acData, xCase.pcExpected);
    EXPECT_TRUE(xBuffer.GuardsIntact(xCase.uSize));
}

using Text = std::function<u32(char*, u32)>;
} // namespace

TEST(Tevra_Printf, TerminationAndBufferSize)
{
    // Twelve characters are more than the size of 10 used below, so both settings of the flag have
    // to cut the text.
    const char* pcTwelve = "abcdefghijkl";
    {
        // Terminated: the last character gives way to the terminator.
        Buffer xBuffer;
        EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, "%s", 10, true, pcTwelve), 9u);
        EXPECT_STREQ(xBuffer.acData, "abcdefghi");
        EXPECT_TRUE(xBuffer.GuardsIntact(10));
    }
    {
        // Not terminated: the buffer holds exactly its size and no terminator.
        Buffer xBuffer;
        EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, "%s", 10, false, pcTwelve), 10u);
        // Built from a pointer and a length because there is no terminator to stop at.
        EXPECT_EQ(std::string(xBuffer.acData, 10), "abcdefghij");
        EXPECT_TRUE(xBuffer.GuardsIntact(10));
    }

    // The size counts the terminator: "%20s" in a size of 6 leaves five spaces and the x is lost,
    // and a size of 1 holds the terminator alone. The width of 2000000000 must stop at the seventh
    // space instead of running on past the buffer. After "ab%sef" fills a size of 5 with "abcd",
    // the remaining literal text is dropped.
    const NarrowCase axCases[] = {
        {"fits with room", [](char* p, u32 n) { return Tevra_String::Printf(p, "abc", n, false); }, 4, "abc"},
        {"literal cut", [](char* p, u32 n) { return Tevra_String::Printf(p, "abcdef", n, true); }, 4, "abc"},
        {"size one", [](char* p, u32 n) { return Tevra_String::Printf(p, "abc", n, true); }, 1, ""},
        {"number cut", [](char* p, u32 n) { return Tevra_String::Printf(p, "%d", n, true, 123456); }, 4, "123"},
        {"padding cut", [](char* p, u32 n) { return Tevra_String::Printf(p, "%20s", n, true, "x"); }, 6, "     "},
        {"huge width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%*s|", n, true, 2000000000, "x"); },
         8, "       "},
        {"empty format", [](char* p, u32 n) { return Tevra_String::Printf(p, "", n, true); }, 8, ""},
        {"text after full", [](char* p, u32 n) { return Tevra_String::Printf(p, "ab%sef", n, true, "cd"); }, 5,
         "abcd"},
    };
    for (const NarrowCase& xCase : axCases)
        CheckNarrow(xCase);

    {
        // Without the flag a full buffer is returned whole, a size-1 buffer included.
        Buffer xBuffer;
        EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, "abc", 1, false), 1u);
        EXPECT_EQ(xBuffer.acData[0], 'a');
        EXPECT_TRUE(xBuffer.GuardsIntact(1));
    }
}

TEST(Tevra_Printf, NullOrEmptyBufferAssertsAndWritesNothing)
{
    AssertCapture xCapture;
    Buffer xBuffer;
    EXPECT_EQ(Tevra_String::Printf(nullptr, "abc", 10, true), 0u);
    EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, nullptr, 10, true), 0u);
    EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, "abc", 0, true), 0u);
    // None of the calls may touch the buffer, not even to write a terminator, so the check starts
    // at byte 0.
    EXPECT_TRUE(xBuffer.GuardsIntact(0));
    ASSERT_EQ(xCapture.Count(), 3u);
    // The captured expression and message are compared word for word, so rewording that assertion
    // in the formatter means changing these strings as well. Entry 0 comes from the call with the
    // null buffer.
    EXPECT_EQ(xCapture.Entries()[0].xExpression, "pxBfr && pxFormat");
    EXPECT_EQ(xCapture.Entries()[0].xMessage, "Null pointer passed to InternalPrintfToBfr");
}

TEST(Tevra_Printf, TextConversionsFollowTheEngineWriter)
{
    const char* pcNull = nullptr;
    const char16_t* pwcNull = nullptr;
    // These rules differ from the C library's in places. The 0 flag pads text on the right with
    // zeros, so "%05s" of "ab" gives "ab000", and it does so with or without a minus. A dot
    // without digits means no precision, not zero. A %c of 0 adds no character, which keeps it
    // from ending the text early. Wide characters are narrowed to one byte: 0xE9 is kept, while
    // 0x20AC does not fit and becomes a question mark.
    const NarrowCase axCases[] = {
        {"[NULL]", [=](char* p, u32 n) { return Tevra_String::Printf(p, "%s", n, true, pcNull); }, 64, "[NULL]"},
        {"[NULL] ignores precision", [=](char* p, u32 n) { return Tevra_String::Printf(p, "%.2s", n, true, pcNull); },
         64, "[NULL]"},
        {"[NULL] pads", [=](char* p, u32 n) { return Tevra_String::Printf(p, "%8s", n, true, pcNull); }, 64,
         "  [NULL]"},
        {"width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%5s", n, true, "ab"); }, 64, "   ab"},
        {"minus", [](char* p, u32 n) { return Tevra_String::Printf(p, "%-5s|", n, true, "ab"); }, 64, "ab   |"},
        {"zero pads after", [](char* p, u32 n) { return Tevra_String::Printf(p, "%05s", n, true, "ab"); }, 64,
         "ab000"},
        {"minus and zero", [](char* p, u32 n) { return Tevra_String::Printf(p, "%-05s", n, true, "ab"); }, 64,
         "ab000"},
        {"width below length", [](char* p, u32 n) { return Tevra_String::Printf(p, "%2s", n, true, "abcd"); }, 64,
         "abcd"},
        {"precision", [](char* p, u32 n) { return Tevra_String::Printf(p, "%.2s", n, true, "abcd"); }, 64, "ab"},
        {"dot alone", [](char* p, u32 n) { return Tevra_String::Printf(p, "%.s", n, true, "abcd"); }, 64, "abcd"},
        {"star width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%*s", n, true, 4, "ab"); }, 64,
         "  ab"},
        {"star precision", [](char* p, u32 n) { return Tevra_String::Printf(p, "%.*s", n, true, 3, "abcdef"); },
         64, "abc"},
        {"char", [](char* p, u32 n) { return Tevra_String::Printf(p, "%c%c", n, true, 'h', 'i'); }, 64, "hi"},
        {"char width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%3c", n, true, 'x'); }, 64, "  x"},
        {"char zero writes nothing", [](char* p, u32 n) { return Tevra_String::Printf(p, "a%cb", n, true, 0); },
         64, "ab"},
        {"wide char", [](char* p, u32 n) { return Tevra_String::Printf(p, "%C%C", n, true, u'A', u'\u20AC'); },
         64, "A?"},
        {"wide char low byte", [](char* p, u32 n) { return Tevra_String::Printf(p, "%C", n, true, u'\u00E9'); },
         64, "\xE9"},
        {"wide text", [](char* p, u32 n) { return Tevra_String::Printf(p, "%S", n, true, u"k\u20ACy"); }, 64,
         "k?y"},
        {"wide text width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%4S", n, true, u"ab"); }, 64,
         "  ab"},
        {"wide [NULL]", [=](char* p, u32 n) { return Tevra_String::Printf(p, "%S", n, true, pwcNull); }, 64,
         "[NULL]"},
    };
    for (const NarrowCase& xCase : axCases)
        CheckNarrow(xCase);
}

TEST(Tevra_Printf, NegativeStarWidthOrPrecisionForTextAsserts)
{
    AssertCapture xCapture;
    Buffer xBuffer;
    // For text a negative width is reported and then ignored, giving "ab|" without padding.
    // Numbers treat it differently: there a width of -4 means left-aligned in four columns.
    EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, "%*s|", 64, true, -4, "ab"), 3u);
    EXPECT_STREQ(xBuffer.acData, "ab|");
    EXPECT_EQ(Tevra_String::Printf(xBuffer.acData, "%.*s|", 64, true, -3, "ab"), 3u);
    EXPECT_STREQ(xBuffer.acData, "ab|");
    ASSERT_EQ(xCapture.Count(), 2u);
    EXPECT_EQ(xCapture.Entries()[0].xExpression, "iWidth >= 0");
    EXPECT_EQ(xCapture.Entries()[1].xExpression, "iPrecision >= 0");

    // -1 is "absent" and reports nothing.
    xCapture.Clear();
    Tevra_String::Printf(xBuffer.acData, "%*.*s", 64, true, -1, -1, "ab");
    EXPECT_STREQ(xBuffer.acData, "ab");
    EXPECT_EQ(xCapture.Count(), 0u);
}

TEST(Tevra_Printf, NumbersMatchTheRuntimeLibrary)
{
    // Every number directive is the run-time library's; the engine must read each argument at its real type.
    const void* pAddress = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x7ffd12345678ull));
    char acPointer[64];
    // The text of %p is left to the library by the C standard, and the precision of long double
    // differs between platforms. Both expectations are therefore made at run time instead of being
    // written as literals.
    std::snprintf(acPointer, sizeof(acPointer), "%p|%d", pAddress, 9);
    char acLongDouble[64];
    std::snprintf(acLongDouble, sizeof(acLongDouble), "%.3Lf", 1.0L / 3.0L);

    // Directives that follow a 64-bit or floating argument show whether the list moved on by the
    // right amount, as in "%lld %d". The short forms keep the low bits: 70000 - 65536 = 4464 for
    // %hd and 300 - 256 = 44 for %hhu. The literals for %lx and %zu expect long and size_t to be
    // 64 bits wide.
    const NarrowCase axCases[] = {
        {"int", [](char* p, u32 n) { return Tevra_String::Printf(p, "%d %i", n, true, -42, 7); }, 64, "-42 7"},
        {"flags", [](char* p, u32 n) { return Tevra_String::Printf(p, "[%5d][%-5d][%05d][%+d][% d]", n, true, 42, 42, 42, 42, 42); },
         64, "[   42][42   ][00042][+42][ 42]"},
        {"hex octal", [](char* p, u32 n) { return Tevra_String::Printf(p, "%x %X %#x %o", n, true, 255, 255, 255, 8); },
         64, "ff FF 0xff 10"},
        {"unsigned", [](char* p, u32 n) { return Tevra_String::Printf(p, "%u", n, true, -1); }, 64, "4294967295"},
        {"star width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%*d|", n, true, 6, 42); }, 64,
         "    42|"},
        {"negative star width", [](char* p, u32 n) { return Tevra_String::Printf(p, "%*d|", n, true, -4, 7); }, 64,
         "7   |"},
        {"star precision", [](char* p, u32 n) { return Tevra_String::Printf(p, "%.*f", n, true, 2, 3.14159); }, 64,
         "3.14"},
        {"short", [](char* p, u32 n) { return Tevra_String::Printf(p, "%hd %hhu", n, true, 70000, 300); }, 64,
         "4464 44"},
        {"long long then int", [](char* p, u32 n) { return Tevra_String::Printf(p, "%lld %d", n, true, LLONG_MIN, 5); },
         64, "-9223372036854775808 5"},
        {"long then int", [](char* p, u32 n) { return Tevra_String::Printf(p, "%lx %d", n, true, 0x123456789abcdefL, 5); },
         64, "123456789abcdef 5"},
        {"size_t then int", [](char* p, u32 n) { return Tevra_String::Printf(p, "%zu %d", n, true, SIZE_MAX, 5); },
         64, "18446744073709551615 5"},
        {"pointer then int", [=](char* p, u32 n) { return Tevra_String::Printf(p, "%p|%d", n, true, pAddress, 9); },
         64, acPointer},
        {"double", [](char* p, u32 n) { return Tevra_String::Printf(p, "%f %.2f %8.3f", n, true, 1.5, 2.0, -1.25); },
         64, "1.500000 2.00   -1.250"},
        {"float promotes", [](char* p, u32 n) { return Tevra_String::Printf(p, "%.1f %d", n, true, 2.5f, 3); }, 64,
         "2.5 3"},
        {"exponent forms", [](char* p, u32 n) { return Tevra_String::Printf(p, "%e %E %g %G", n, true, 1500.0, 1500.0, 0.0001, 1e20); },
         64, "1.500000e+03 1.500000E+03 0.0001 1E+20"},
        {"long double then int", [](char* p, u32 n) { return Tevra_String::Printf(p, "%.3Lf", n, true, 1.0L / 3.0L); },
         64, acLongDouble},
        {"mixed", [](char* p, u32 n) { return Tevra_String::Printf(p, "%s=%d (%.1f%%) %c", n, true, "hp", 75, 75.0, 'k'); },
         64, "hp=75 (75.0%) k"},
    };
    for (const NarrowCase& xCase : axCases)
        CheckNarrow(xCase);
}

namespace
{
// One integer directive with one value, through the engine and through snprintf; a difference is noted.
template <class T> void CompareWithLibrary(const std::string& xFormat, T xValue, std::vector<std::string>& rxDiffers)
{
    char acEngine[160];
    char acLibrary[160];
    Tevra_String::Printf(acEngine, xFormat.c_str(), sizeof(acEngine), true, xValue);
    std::snprintf(acLibrary, sizeof(acLibrary), xFormat.c_str(), xValue);
    if (std::strcmp(acEngine, acLibrary) != 0)
        rxDiffers.push_back(xFormat + " with " + std::to_string(xValue) + ": \"" + acEngine + "\", not \"" +
                            acLibrary + "\"");
}

// Picks the signed type for d and i and the unsigned one for the other conversions, then hands
// single values to the three-argument overload. The brackets make leading and trailing padding
// visible in a reported difference.
template <class SignedT, class UnsignedT>
void CompareWithLibrary(const std::string& xDirective, const char* pcSize, char cConversion,
                        std::vector<std::string>& rxDiffers)
{
    const std::string xFormat = "[" + xDirective + pcSize + cConversion + "]";
    if (cConversion == 'd' || cConversion == 'i')
    {
        // The minimum matters because its magnitude does not fit the signed type, so simply
        // negating it would overflow. -70000 lies outside the range of short and char and has to
        // be cut for h and hh.
        for (SignedT xValue : {SignedT(0), SignedT(1), SignedT(-1), SignedT(42), SignedT(-42), SignedT(300),
                               SignedT(-70000), std::numeric_limits<SignedT>::max(),
                               std::numeric_limits<SignedT>::min()})
            CompareWithLibrary(xFormat, xValue, rxDiffers);
    }
    else
    {
        // -1 sets all the bits, and a third of the maximum gives the alternating pattern
        // 0x55555555 at 32 bits. 8 is the first value that takes two octal digits.
        for (UnsignedT xValue : {UnsignedT(0), UnsignedT(1), UnsignedT(8), UnsignedT(255), UnsignedT(70000),
                                 UnsignedT(-1), std::numeric_limits<UnsignedT>::max() / 3})
            CompareWithLibrary(xFormat, xValue, rxDiffers);
    }
}
} // namespace

// Integers are written by the engine itself: every mix of flags, width, precision, size and conversion gives the
// run-time library's text, values cut to the size letters' type as the library cuts them.
TEST(Tevra_Printf, IntegersMatchTheRuntimeLibraryInEveryForm)
{
    const char* const apcFlags[] = {"", "-", "+", " ", "#", "0", "-0", "+0", " 0", "#0", "-#", "+ ", "-+ #0"};
    const char* const apcWidths[] = {"", "1", "6", "24"};
    const char* const apcPrecisions[] = {"", ".0", ".1", ".4", ".30"};
    // 13 flag sets, 4 widths, 5 precisions and 6 conversions make 1560 directives, and 8 size
    // forms bring that to 12480 formats. Differences are collected so that a fault gives one
    // message with a count and a sample, not thousands of failures.
    std::vector<std::string> xDiffers;
    for (const char* pcFlags : apcFlags)
        for (const char* pcWidth : apcWidths)
            for (const char* pcPrecision : apcPrecisions)
                for (char cConversion : {'d', 'i', 'o', 'u', 'x', 'X'})
                {
                    const std::string xDirective = std::string("%") + pcFlags + pcWidth + pcPrecision;
                    // Values smaller than int arrive promoted; the size letters cut them back.
                    CompareWithLibrary<int, unsigned>(xDirective, "", cConversion, xDiffers);
                    // With hh the value 70000 must print as 112, its lowest byte, although the
                    // argument itself is passed as a full int.
                    CompareWithLibrary<int, unsigned>(xDirective, "hh", cConversion, xDiffers);
                    CompareWithLibrary<int, unsigned>(xDirective, "h", cConversion, xDiffers);
                    CompareWithLibrary<long, unsigned long>(xDirective, "l", cConversion, xDiffers);
                    CompareWithLibrary<long long, unsigned long long>(xDirective, "ll", cConversion, xDiffers);
                    CompareWithLibrary<std::make_signed_t<std::size_t>, std::size_t>(xDirective, "z", cConversion,
                                                                                     xDiffers);
                    CompareWithLibrary<std::intmax_t, std::uintmax_t>(xDirective, "j", cConversion, xDiffers);
                    CompareWithLibrary<std::ptrdiff_t, std::make_unsigned_t<std::ptrdiff_t>>(
                        xDirective, "t", cConversion, xDiffers);
                }
    EXPECT_TRUE(xDiffers.empty()) << xDiffers.size() << " texts differ, the first: "
                                  << (xDiffers.empty() ? "" : xDiffers.front());

    // Widths and precisions from the argument list, a negative width meaning '-'.
    for (int iWidth : {-8, 0, 3, 8})
        for (int iPrecision : {-3, 0, 5})
            for (int iValue : {0, 7, -7})
            {
                // A negative precision counts as absent, and precision 0 with value 0 gives no
                // digits, so width 3 leaves just three spaces in each field. With width -8,
                // precision 5 and value 7 the first field is "00007" followed by three spaces. The
                // second field carries its own minus and is left-aligned for positive widths too.
                char acEngine[64];
                char acLibrary[64];
                Tevra_String::Printf(acEngine, "[%*.*d|%-*.*x]", sizeof(acEngine), true, iWidth, iPrecision, iValue,
                                     iWidth, iPrecision, iValue);
                std::snprintf(acLibrary, sizeof(acLibrary), "[%*.*d|%-*.*x]", iWidth, iPrecision, iValue, iWidth,
                              iPrecision, iValue);
                EXPECT_STREQ(acEngine, acLibrary) << iWidth << " " << iPrecision << " " << iValue;
            }
}

TEST(Tevra_Printf, PercentUnknownAndUnfinishedDirectives)
{
    // A directive that is not recognised, or that the format ends in the middle of, is copied out
    // as it was written, with its flags, width and size letters.
    const NarrowCase axCases[] = {
        {"percent", [](char* p, u32 n) { return Tevra_String::Printf(p, "100%%", n, true); }, 64, "100%"},
        {"unknown", [](char* p, u32 n) { return Tevra_String::Printf(p, "%q", n, true); }, 64, "%q"},
        {"unknown keeps its text", [](char* p, u32 n) { return Tevra_String::Printf(p, "a%-5qb", n, true); }, 64,
         "a%-5qb"},
        // An unknown conversion takes no argument: the next directive gets it.
        {"unknown takes nothing", [](char* p, u32 n) { return Tevra_String::Printf(p, "%q%d", n, true, 5); }, 64,
         "%q5"},
        {"lone percent at the end", [](char* p, u32 n) { return Tevra_String::Printf(p, "abc%", n, true); }, 64,
         "abc%"},
        {"flags at the end", [](char* p, u32 n) { return Tevra_String::Printf(p, "abc%-0", n, true); }, 64,
         "abc%-0"},
        {"size letters at the end", [](char* p, u32 n) { return Tevra_String::Printf(p, "x%5l", n, true); }, 64,
         "x%5l"},
    };
    for (const NarrowCase& xCase : axCases)
        CheckNarrow(xCase);
}

TEST(Tevra_Printf, CountStoresCharactersWrittenSoFar)
{
    Buffer xBuffer;
    // The counters start at -1 so that a store that did not happen cannot pass for a count.
    int iCount = -1;
    short sCount = -1;
    long long llCount = -1;
    // Three characters precede the first %n, "de" raises the count to 5 and "123" to 8; the "!"
    // comes after the last store. The pointers have different types, so each size letter must
    // select a store of the matching width, or neighbouring memory would be overwritten.
    Tevra_String::Printf(xBuffer.acData, "abc%n%s%hn%d%lln!", 64, true, &iCount, "de", &sCount, 123, &llCount);
    EXPECT_STREQ(xBuffer.acData, "abcde123!");
    EXPECT_EQ(iCount, 3);
    EXPECT_EQ(sCount, 5);
    EXPECT_EQ(llCount, 8);

    // A null pointer stores nothing and the following argument is still read in place.
    int* piNull = nullptr;
    Tevra_String::Printf(xBuffer.acData, "ab%n%d", 64, true, piNull, 7);
    EXPECT_STREQ(xBuffer.acData, "ab7");
}

TEST(Tevra_Printf, WideFormsUseTheirOwnWriter)
{
    char16_t awcBuffer[32];
    const char16_t* pwcNull = nullptr;

    // In the wide form %s takes 16-bit text and %S takes narrow text, the reverse of the narrow
    // form. The euro sign survives here because nothing is narrowed. The result counts characters,
    // not bytes: 2 + 1 + 4 + 1 + 4 = 12.
    EXPECT_EQ(Tevra_String::PrintfWide(awcBuffer, u"%s|%-4s|%04s", 32, true, u"w\u20AC", u"ab", u"cd"), 12u);
    EXPECT_EQ(std::u16string(awcBuffer), u"w\u20AC|ab  |cd00");

    // Narrow text is widened byte by byte as an unsigned value, so the byte 0xE9 becomes the
    // character 0x00E9. Sign extension of a negative char would give 0xFFE9 instead.
    EXPECT_EQ(Tevra_String::PrintfWide(awcBuffer, u"%S %s %c%C", 32, true, "n\xE9", pwcNull, u'\u20AC', 'Z'), 12u);
    EXPECT_EQ(std::u16string(awcBuffer), u"n\u00E9 [NULL] \u20ACZ");

    // 2.25 is an exact tie at one decimal and goes to the even digit, which gives 2.2 and not 2.3.
    EXPECT_EQ(Tevra_String::PrintfWide(awcBuffer, u"%5.1f|%lld|%x", 32, true, 2.25, -5LL, 255u), 11u);
    EXPECT_EQ(std::u16string(awcBuffer), u"  2.2|-5|ff");

    EXPECT_EQ(Tevra_String::PrintfWide(awcBuffer, u"%q %%", 32, true), 4u);
    EXPECT_EQ(std::u16string(awcBuffer), u"%q %");

    // The same termination rules over 16-bit characters.
    char16_t awcSmall[8];
    // The filler shows where writing stopped. It is set once, so the second call below works on
    // what the first one left: element 4 must still be '#' after both.
    std::fill(std::begin(awcSmall), std::end(awcSmall), u'#');
    EXPECT_EQ(Tevra_String::PrintfWide(awcSmall, u"%s", 4, true, u"abcdef"), 3u);
    EXPECT_EQ(std::u16string(awcSmall), u"abc");
    EXPECT_EQ(awcSmall[4], u'#');
    EXPECT_EQ(Tevra_String::PrintfWide(awcSmall, u"%s", 4, false, u"wxyz12"), 4u);
    // Five characters are read by length, because the call without termination leaves the four
    // letters followed directly by the filler.
    EXPECT_EQ(std::u16string(awcSmall, 5), u"wxyz#");
}

namespace
{
// Formats twice from one argument list: the engine works on a copy of the caller's list.
u32 FormatTwice(char* pcFirst, char* pcSecond, const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    Tevra_String::VPrintf(pcFirst, pcFormat, xArgs, 32, true);
    const u32 uResult = Tevra_String::VPrintf(pcSecond, pcFormat, xArgs, 32, true);
    va_end(xArgs);
    return uResult;
}
} // namespace

TEST(Tevra_Printf, VPrintfLeavesTheCallersListInPlace)
{
    char acFirst[32];
    char acSecond[32];
    EXPECT_EQ(FormatTwice(acFirst, acSecond, "%d-%s", 12, "ab"), 5u);
    EXPECT_STREQ(acFirst, "12-ab");
    EXPECT_STREQ(acSecond, "12-ab");
}

TEST(Tevra_Printf, VeryLongNumbersStayInsideTheBuffer)
{
    // A number text longer than the engine's scratch area is cut, never written past either buffer.
    char acLarge[2048];
    // The closing "|%d" proves that formatting goes on after the number has been cut and that the
    // long double was taken from the list at its full size.
    const u32 uWritten = Tevra_String::Printf(acLarge, "%Lf|%d", sizeof(acLarge), true, LDBL_MAX, 1);
    EXPECT_EQ(uWritten, std::strlen(acLarge));
    // Where long double is the same as double, its largest value still has 309 digits before the
    // point, so this bound does not depend on the platform.
    EXPECT_GT(uWritten, 300u);
    EXPECT_EQ(std::string(acLarge).substr(uWritten - 2), "|1");

    char acPadded[2048];
    // The width asks for 100000 characters, far more than the buffer. Finding the bar as the last
    // character shows that the field itself was shortened, not merely cut off by the end of the
    // buffer.
    const u32 uPadded = Tevra_String::Printf(acPadded, "%*d|", sizeof(acPadded), true, 100000, 5);
    EXPECT_EQ(uPadded, std::strlen(acPadded));
    EXPECT_EQ(acPadded[uPadded - 1], '|');
}

namespace
{
// One double directive with one value, through the engine and through snprintf; a difference is noted.
void CompareDoubleWithLibrary(const std::string& xFormat, double fValue, std::vector<std::string>& rxDiffers)
{
    // The longest text of the sweeps is the largest double with 40 decimals, about 350 characters,
    // so 640 leaves both sides uncut.
    char acEngine[640];
    char acLibrary[640];
    const u32 uWritten = Tevra_String::Printf(acEngine, xFormat.c_str(), sizeof(acEngine), true, fValue);
    std::snprintf(acLibrary, sizeof(acLibrary), xFormat.c_str(), fValue);
    // The returned length is compared as well, so a right text with a wrong count is noted too.
    if (std::strcmp(acEngine, acLibrary) != 0 || uWritten != std::strlen(acLibrary))
    {
        char acValue[40];
        // Hexadecimal floating form gives a finite value exactly, so a reported case can be
        // reproduced. A decimal text might have been rounded.
        std::snprintf(acValue, sizeof(acValue), "%a", fValue);
        rxDiffers.push_back(xFormat + " with " + acValue + ": \"" + acEngine + "\", not \"" + acLibrary + "\"");
    }
}

void ExpectNoDifference(const std::vector<std::string>& xDiffers)
{
    // The message shows at most five differences, while the count in front of them covers the
    // whole list.
    std::string xFirst;
    for (size_t u = 0; u < xDiffers.size() && u < 5; ++u)
        xFirst += "\n" + xDiffers[u];
    EXPECT_TRUE(xDiffers.empty()) << xDiffers.size() << " texts differ, the first:" << xFirst;
}

// Values where the digits are hard to get right: ties that must go to even, near-ties that must not, carries into
// a new digit (and into a new exponent for e and g), the edges of g's choice between its forms, the edges of 64
// bits, subnormals, the extremes, signed zeros and the non-finite values.
std::vector<double> DifficultDoubles()
{
    // 0.125 is an exact tie at two decimals and goes to 0.12, while 2.675 is stored slightly below
    // its decimal form and must give 2.67. 9.96 at one decimal carries into a new digit and
    // becomes 10.0. 18446744073709551616 is 2 to the power 64, and 18446744073709549568 is the
    // largest double below it.
    std::vector<double> xValues = {
        0.0, 1.0, 0.5, 1.5, 2.5, 3.5, 0.125, 0.375, 0.625, 2.675, 1.005, 0.05, 0.15, 0.25, 0.35, 0.45, 9.5, 99.5,
        999999.5, 0.0005, 0.00015, 1e-5, 0.0001, 0.00009999995, 0.000099999, 9.9999995, 9.96, 99999.95, 999999.4,
        9999995.0, 123456.0, 1234567.0, 3.14159, 2.0 / 3.0, 1.0 / 3.0, 87.5, 75.0, 1500.0, 1e15 + 0.5, 1e16, 1e17,
        1e18, 1e19, 1e20, 1e22, 1e23, 1e100, 1e-300, 9007199254740993.0, 18446744073709551616.0,
        18446744073709549568.0, 9223372036854775808.0, 0.1, 0.2, 0.3, 0.7, 1e-7, 5e-7, 4.9999999e-7, 1e-20, 1e-22,
        DBL_MIN, DBL_TRUE_MIN, DBL_MAX, DBL_EPSILON, 1.7976931348623157e300, 65535.99999, 0.999999, 0.9999995,
        0.99999949999, static_cast<double>(3.3f), static_cast<double>(0.1f), static_cast<double>(16777217.0f),
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // The count is taken before the loop because the loop appends to the same vector; testing
    // against size() would never end. Negation also supplies -0.0 and the negative infinity.
    const size_t uPositive = xValues.size();
    for (size_t u = 0; u < uPositive; ++u)
        xValues.push_back(-xValues[u]);
    return xValues;
}

// A fixed-seed generator, the same values on every run and every machine.
struct SplitMix
{
    u64 uState;
    // Adds a fixed step to the state and then mixes a copy of it with shifts and multiplications.
    // The sums and products wrap modulo 2 to the power 64, which is well defined for unsigned
    // types, so the state must stay unsigned.
    u64 Next()
    {
        u64 u = (uState += 0x9E3779B97F4A7C15ull);
        u = (u ^ (u >> 30)) * 0xBF58476D1CE4E5B9ull;
        u = (u ^ (u >> 27)) * 0x94D049BB133111EBull;
        return u ^ (u >> 31);
    }
};
} // namespace

// Doubles are written by the engine where its integer arithmetic reaches and by the run-time library elsewhere:
// every mix of flags, width, precision and conversion gives the library's text, for the hard values and for
// thousands of random ones.
TEST(Tevra_Printf, DoublesMatchTheRuntimeLibraryInEveryForm)
{
    const char* const apcFlags[] = {"", "-", "+", " ", "#", "0", "+0", "-#", " #0", "-+0"};
    const char* const apcWidths[] = {"", "1", "12", "30"};
    const char* const apcPrecisions[] = {"", ".0", ".1", ".2", ".3", ".6", ".10", ".16", ".17", ".19", ".40"};
    const std::vector<double> xDifficult = DifficultDoubles();
    std::vector<std::string> xDiffers;
    // The loops build 10 x 4 x 11 x 5 = 2200 formats and try each one with the whole list of
    // difficult values.
    for (const char* pcFlags : apcFlags)
        for (const char* pcWidth : apcWidths)
            for (const char* pcPrecision : apcPrecisions)
                for (char cConversion : {'e', 'E', 'f', 'g', 'G'})
                {
                    const std::string xFormat = std::string("[%") + pcFlags + pcWidth + pcPrecision + cConversion + "]";
                    for (double fValue : xDifficult)
                        CompareDoubleWithLibrary(xFormat, fValue, xDiffers);
                }
    ExpectNoDifference(xDiffers);
    // Emptied so that the second report does not repeat differences from the fixed values.
    xDiffers.clear();

    // Random values: any bit pattern, decimals of every magnitude a game shows, and floats promoted to double.
    const char* const apcCommon[] = {"%f",  "%.1f", "%.2f", "%.3f", "%8.4f", "%e",   "%.3e",
                                     "%g",  "%.3g", "%.10g", "%.17g", "%+G",  "%#.0f", "%-12.5E"};
    const double afScales[] = {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
    SplitMix xRandom{20261216};
    for (u32 u = 0; u < 5000; ++u)
    {
        // One draw feeds all five kinds of value, so the sequence does not depend on which case
        // runs. 5000 passes give 1000 values of each kind, and each value is tried with 14
        // formats.
        const u64 uBits = xRandom.Next();
        double fValue = 0.0;
        switch (u % 5)
        {
        case 0:
            // Copies the raw bits, so infinities, NaNs and subnormals can turn up as well as
            // ordinary numbers.
            std::memcpy(&fValue, &uBits, sizeof(fValue));
            break;
        case 1:
            // The shift leaves 44 bits, and subtracting 2 to the power 43 centres the range on
            // zero. The divisor is a power of ten from 1 to 1e11, and the remainder by 12 must
            // match the length of afScales.
            fValue = static_cast<double>(static_cast<s64>(uBits >> 20) - (s64(1) << 43)) /
                     afScales[uBits % 12];
            break;
        case 2:
            // 53 bits fit a double exactly, and the exponent runs from -140 to 19. The values thus
            // reach from tiny fractions to just under 2 to the power 72, beyond what a 64-bit
            // integer holds.
            fValue = std::ldexp(static_cast<double>(uBits >> 11), static_cast<int>(uBits % 160) - 140);
            break;
        case 3:
            // Keeps the low 32 bits as a signed number, giving magnitudes up to about 214748.
            // Going through float leaves the rounding error that a promoted float argument
            // carries.
            fValue = static_cast<double>(static_cast<float>(static_cast<s32>(uBits) * 1e-4f));
            break;
        default:
            // Short binary fractions: exact ties at the positions the precisions round to.
            fValue = std::ldexp(static_cast<double>(uBits % 200000), -static_cast<int>((uBits >> 32) % 14));
            break;
        }
        for (const char* pcFormat : apcCommon)
            CompareDoubleWithLibrary(pcFormat, fValue, xDiffers);
    }
    ExpectNoDifference(xDiffers);
}

// Widths and precisions from the argument list (a negative width meaning '-', a negative precision none), very
// large ones held to the engine's number field and cut to its scratch area, and doubles among other arguments,
// narrow and wide.
TEST(Tevra_Printf, DoubleFieldsFromArgumentsAndLongTexts)
{
    for (int iWidth : {-14, -1, 0, 9})
        for (int iPrecision : {-2, 0, 4})
            for (double fValue : {0.0, -2.5, 1234.56789})
            {
                // The three fields take at most 14 characters each and the brackets and bars four
                // more, 46 in total, so 64 is enough for both texts.
                char acEngine[64];
                char acLibrary[64];
                Tevra_String::Printf(acEngine, "[%*.*f|%-*.*e|%*.*g]", sizeof(acEngine), true, iWidth, iPrecision,
                                     fValue, iWidth, iPrecision, fValue, iWidth, iPrecision, fValue);
                std::snprintf(acLibrary, sizeof(acLibrary), "[%*.*f|%-*.*e|%*.*g]", iWidth, iPrecision, fValue,
                              iWidth, iPrecision, fValue, iWidth, iPrecision, fValue);
                EXPECT_STREQ(acEngine, acLibrary) << iWidth << " " << iPrecision << " " << fValue;
            }

    // Past the number field the text is the library's at the field's limit, cut to the scratch area.
    char acLibrary[1024];
    // The requested width of 900 is held to 512, which is why the library is asked for 512. The
    // scratch area then keeps 511 characters, so the last zero of "1.500" is lost before the bar.
    std::snprintf(acLibrary, sizeof(acLibrary), "%0512.3f", -1.5);
    std::string xExpected = std::string(acLibrary).substr(0, 511) + "|";
    char acEngine[1024];
    Tevra_String::Printf(acEngine, "%0900.3f|", sizeof(acEngine), true, -1.5);
    EXPECT_EQ(std::string(acEngine), xExpected);
    // The same limits cost an integer its last digit: the field for -15 ends in 1 and the bar
    // follows.
    std::snprintf(acLibrary, sizeof(acLibrary), "%0512d", -15);
    xExpected = std::string(acLibrary).substr(0, 511) + "|";
    Tevra_String::Printf(acEngine, "%0900d|", sizeof(acEngine), true, -15);
    EXPECT_EQ(std::string(acEngine), xExpected);
    // Here the precision is held to 512. "0." and 512 decimals make 514 characters, of which 511
    // remain, so the last three decimals are missing.
    std::snprintf(acLibrary, sizeof(acLibrary), "%.512f", 0.1);
    xExpected = std::string(acLibrary).substr(0, 511) + "|";
    Tevra_String::Printf(acEngine, "%.*f|", sizeof(acEngine), true, 100000, 0.1);
    EXPECT_EQ(std::string(acEngine), xExpected);

    char16_t awcBuffer[48];
    // Doubles and a text share one wide argument list. The 0 flag puts its zeros between the sign
    // and the digits, so -0.000123 fills twelve columns as "-001.230e-04".
    EXPECT_EQ(Tevra_String::PrintfWide(awcBuffer, u"%s %.2f%% %012.3e %G", 48, true, u"hp", 87.5, -0.000123, 1e-10),
              28u);
    EXPECT_EQ(std::u16string(awcBuffer), u"hp 87.50% -001.230e-04 1E-10");
}

// Numbers are written straight into a buffer with room for them and through the scratch area otherwise: at every
// buffer size the text is the library's, cut where the buffer ends.
TEST(Tevra_Printf, NumbersCutAtEveryBufferSize)
{
    // The full text has 68 characters, so sizes up to 68 cut it at some point and those from 69 on
    // hold it with its terminator. Stepping through the sizes moves the cut across each field, its
    // padding and the bars between them.
    const char* const pcFormat = "#%d|%-8.3x|%.3f|%+.2e|%g|%#o|%12.4G|%lld#";
    // The last size is the whole array of 80 characters, where no guard bytes remain to be
    // checked. Starting at 1 avoids the size of 0, which asserts.
    for (u32 uSize = 1; uSize <= BUFFER_CHARS + 16; ++uSize)
    {
        Buffer xBuffer;
        char acLibrary[BUFFER_CHARS + 16];
        const u32 uWritten = Tevra_String::Printf(xBuffer.acData, pcFormat, uSize, true, -12345, 0xBEEFu, 2.0 / 3.0,
                                                  -1234.5678, 1e-5, 8u, 6.02e23, -9000000000LL);
        std::snprintf(acLibrary, uSize, pcFormat, -12345, 0xBEEFu, 2.0 / 3.0, -1234.5678, 1e-5, 8u, 6.02e23,
                      -9000000000LL);
        EXPECT_STREQ(xBuffer.acData, acLibrary) << uSize;
        // snprintf returns the length it would have needed, whereas the engine returns what it
        // wrote, so the expected count comes from the cut text and not from snprintf's result.
        EXPECT_EQ(uWritten, std::strlen(acLibrary)) << uSize;
        EXPECT_TRUE(xBuffer.GuardsIntact(uSize)) << uSize;
    }
}
