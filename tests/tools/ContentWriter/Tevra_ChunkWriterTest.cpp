/*
 * Checks the chunk writer against sizes and bytes worked out by hand, then uses it as the
 * yardstick for the text descriptions built on top of it. The compression test sends a finished
 * image through the Huffman reader and expects the plain image back. The description test runs one
 * text through Build and makes the same chunks by direct calls, so a mistake shared by both paths
 * shows only in the hand-written cases. The last test covers the texts that Build must refuse.
 */
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_HashName.h"

#include <gtest/gtest.h>

namespace
{
// Takes ints so that character literals and values such as 0xFF can stand in one braced list
// without narrowing errors; each is cut to its low byte.
std::vector<u8> Bytes(std::initializer_list<int> xValues)
{
    std::vector<u8> xBytes;
    for (int iValue : xValues)
        xBytes.push_back(static_cast<u8>(iValue));
    return xBytes;
}
} // namespace

TEST(Tevra_ChunkWriter, ChunkSizeCoversHeaderAndBody)
{
    Tevra_ChunkWriter xWriter;
    xWriter.BeginChunk(Tevra_MakeChunkID("TEST"), 3, 7);
    xWriter.WriteFill(20, 0xAB);
    xWriter.EndChunk();
    xWriter.WriteEndMarker();
    const std::vector<u8>& rxData = xWriter.GetData();
    // The 8-byte file tag, the chunk (a 16-byte header and the 20 filled bytes, so 36, which is
    // also the size its header must state) and the 16-byte end marker.
    ASSERT_EQ(rxData.size(), 8u + 36u + 16u);
    EXPECT_EQ(std::string(rxData.begin(), rxData.begin() + 8), "Tevra   ");
    EXPECT_EQ(std::string(rxData.begin() + 8, rxData.begin() + 12), "TEST");
    EXPECT_EQ(Tevra_ReadLE32(rxData.data() + 12), 36u);
    EXPECT_EQ(Tevra_ReadLE32(rxData.data() + 16), 3u);
    EXPECT_EQ(Tevra_ReadLE32(rxData.data() + 20), 7u);
    EXPECT_EQ(std::vector<u8>(rxData.end() - 16, rxData.end()), std::vector<u8>(16, 0));
}

TEST(Tevra_ChunkWriter, StringsArePaddedToWords)
{
    struct Case
    {
        const char* pcText;
        std::vector<u8> xExpected;
    };
    // The terminator is part of what gets padded: "abc" and its zero fill one word, while "abcd"
    // needs a fifth byte and so grows to 8. A null text has its own four-byte mark, which keeps it
    // distinct from the empty one.
    const Case axCases[] = {
        {"abc", Bytes({'a', 'b', 'c', 0})},
        {"abcd", Bytes({'a', 'b', 'c', 'd', 0, 0, 0, 0})},
        {"", Bytes({0, 0, 0, 0})},
        {nullptr, Bytes({0x00, 0xFF, 0xFF, 0x00})},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ChunkWriter xWriter(false);
        EXPECT_TRUE(xWriter.WriteString(rxCase.pcText));
        EXPECT_EQ(xWriter.GetData(), rxCase.xExpected) << (rxCase.pcText ? rxCase.pcText : "(null)");
    }
    // A text that cannot fit a reader's 512-byte buffer is refused unless asked for on purpose.
    const std::string xLong(512, 'x');
    Tevra_ChunkWriter xWriter(false);
    EXPECT_TRUE(xWriter.WriteString(std::string(511, 'x').c_str()));
    EXPECT_FALSE(xWriter.WriteString(xLong.c_str()));
    // 511 characters and the terminator make exactly 512 bytes. The refused text must leave
    // nothing behind, and the forced one adds 513 bytes rounded up to 516.
    EXPECT_EQ(xWriter.GetSize(), 512u);
    EXPECT_TRUE(xWriter.WriteString(xLong.c_str(), true));
    EXPECT_EQ(xWriter.GetSize(), 512u + 516u);
}

TEST(Tevra_ChunkWriter, TextChunksFollowTheirLayout)
{
    Tevra_ChunkWriter xWriter(false);
    Tevra_ContentChunks::WriteTextPage(xWriter, 14, 2, "Menu", {u"Hi", u""});
    // The size counts the 16-byte header with page and count (24), the language (4), the padded
    // name (8) and the two texts (10 and 6). A text's length is in UTF-16 units with its
    // terminator, so "Hi" stores 3, and the texts are not padded to words: "Hi" takes 4 + 6 bytes.
    const std::vector<u8> xExpected = Bytes({'P', 'T', 'X', 'T', 24 + 4 + 8 + 10 + 6, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0,
                                             14, 0, 0, 0, 2, 0, 0, 0,                  // page, count
                                             2, 0, 0, 0,                               // language
                                             'M', 'e', 'n', 'u', 0, 0, 0, 0,           // name
                                             3, 0, 0, 0, 'H', 0, 'i', 0, 0, 0,         // "Hi"
                                             1, 0, 0, 0, 0, 0});                       // ""
    EXPECT_EQ(xWriter.GetData(), xExpected);
}

TEST(Tevra_ChunkWriter, CompressedFormDecodesToThePlainImage)
{
    Tevra_ChunkWriter xWriter;
    Tevra_ContentChunks::WriteFileInfo(xWriter, 1234);
    Tevra_ContentChunks::WriteLocalText(xWriter, {u"One", u"Two", u"Three"});
    xWriter.WriteEndMarker();
    const std::vector<u8> xPacked = xWriter.GetCompressed();
    // Must stop the test here: a shorter result would make the iterator below run past the end and
    // the size less 8 wrap round.
    ASSERT_GT(xPacked.size(), 8u);
    EXPECT_EQ(std::string(xPacked.begin(), xPacked.begin() + 8), "TevraCmp");
    // The reader is given the exact plain size, which includes the plain image's own 8-byte tag;
    // only the packed tag stays outside the compressed data.
    std::vector<u8> xDecoded(xWriter.GetSize());
    EXPECT_TRUE(Tevra_HuffmanReader::Decompress(xPacked.data() + 8, static_cast<u32>(xPacked.size() - 8),
                                                xDecoded.data(), static_cast<u32>(xDecoded.size())));
    EXPECT_EQ(xDecoded, xWriter.GetData());
}

TEST(Tevra_ContentDescription, BuildsTheSameBytesAsTheWriter)
{
    Tevra_ContentDescription xDescription;
    // A raw string, so the backslashes reach Build as written: \xc3\xa9 has to be decoded there as
    // the UTF-8 bytes of one character, while the backslash in the resource name has to survive.
    ASSERT_TRUE(xDescription.Build(R"(# a small text file
compressed
fnfo 1234
ltxt
    "One"
    "Caf\xc3\xa9"
end
ptxt page=3 language=1 name="Menu"
    "Oui"
end
htxt
    0x1234 "hashed"
    "Menu\Title" "by name"
end
resource type=3 param=2 name="sounds\boom.wav" data="01 02 03"
soundprops first=7 last=8 inner=10 outer=150
chunk "FOG " version=2 flags=1 header=7,8
    u32 5
    f32 1.5
    string "abc"
    nullstring
    u8 9
    fill 3 255
end
padd 4
)")) << xDescription.xError;
    EXPECT_TRUE(xDescription.bCompressed);

    Tevra_ChunkWriter xExpected;
    Tevra_ContentChunks::WriteFileInfo(xExpected, 1234);
    Tevra_ContentChunks::WriteLocalText(xExpected, {u"One", u"Caf\u00e9"});
    Tevra_ContentChunks::WriteTextPage(xExpected, 3, 1, "Menu", {u"Oui"});
    // A number is used as the hash itself, a quoted name is hashed, and Menu\Title must give the
    // same hash as menu/title.
    Tevra_ContentChunks::WriteHashedText(xExpected,
                                         {{0x1234, u"hashed"}, {Tevra_HashName("menu/title"), u"by name"}});
    Tevra_ContentChunks::WriteResource(xExpected, 3, 2, "sounds\\boom.wav", Bytes({1, 2, 3}));
    // The range 7 to 8 becomes one entry for each index, and the two values the statement leaves
    // out are stored as -1.
    Tevra_ContentChunks::WriteResource(
        xExpected, TEVRA_RESOURCE_SOUND_PROPERTIES, 0, "properties",
        Tevra_ContentChunks::MakeSoundPropertiesData({{7, {-1.0f, -1.0f, 10.0f, 150.0f}}, {8, {-1.0f, -1.0f, 10.0f, 150.0f}}}));
    xExpected.BeginChunk(Tevra_MakeChunkID("FOG "), 2, 1, {7, 8});
    xExpected.WriteU32(5);
    xExpected.WriteF32(1.5f);
    xExpected.WriteString("abc");
    xExpected.WriteString(nullptr);
    xExpected.WriteU8(9);
    xExpected.WriteFill(3, 255);
    xExpected.EndChunk();
    Tevra_ContentChunks::WritePadding(xExpected, 4);
    // The text has no statement for the end marker; Build adds it by itself.
    xExpected.WriteEndMarker();
    EXPECT_EQ(xDescription.xWriter.GetData(), xExpected.GetData());
}

TEST(Tevra_ContentDescription, ErrorsNameTheirLine)
{
    struct Case
    {
        const char* pcText;
        const char* pcError;
    };
    // Line numbers start at 1 and count blank lines; a missing end is reported at the last line of
    // the text, here 3. An outer radius of -1 is refused when written out, although -1 is what
    // omitted values are stored as.
    const Case axCases[] = {
        {"fnfo\n", "line 1: fnfo"},
        {"\nltxt\n  \"a\"\n", "line 3: missing end"},
        {"ltxt\n  a\nend\n", "line 2: expected one quoted text"},
        {"bogus 1\n", "line 1: unknown statement 'bogus'"},
        {"chunk ABC\nend\n", "line 1: chunk <TYPE>"},
        {"resource type=2 name=\"x\" data=\"0g\"\n", "line 1: data must be hexadecimal bytes"},
        {"ltxt\n  \"open\n", "line 2: unclosed quote"},
        {"soundprops last=3\n", "line 1: soundprops first=N"},
        {"soundprops first=5 last=4\n", "line 1: soundprops first=N"},
        {"soundprops first=5 outer=-1\n", "line 1: soundprops first=N"},
        {"soundprops first=5 inner=30 outer=20\n", "line 1: soundprops: the outer radius"},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ContentDescription xDescription;
        EXPECT_FALSE(xDescription.Build(rxCase.pcText)) << rxCase.pcText;
        // Finding the text at position 0 makes this a prefix test, so the rest of the message may
        // change freely.
        EXPECT_EQ(xDescription.xError.rfind(rxCase.pcError, 0), 0u) << xDescription.xError;
    }
}
