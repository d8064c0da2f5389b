/*
 * Builds small wave images in memory, damages or extends them byte by byte, and checks what
 * Tevra_WavReader makes of them. The images come from the content writer, so offsets into them
 * follow the RIFF layout: form type at 8, format chunk size at 16, format at 20. One test wants
 * refusal with the reader left empty, one the format and its extra bytes, and one the data read in
 * pieces up to its end.
 */
#include "Independent/Sound/Tevra_Wav.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Tevra_SoundContent::ExtraChunk;

const Tevra_WaveFormat PCM = Tevra_SoundContent::MakePcmFormat(1, 22050, 16);

// Byte u holds u + 1, so a value read back tells its position and differs from a zeroed buffer.
// The values wrap to 0 at the 256th byte.
std::vector<u8> Data(u32 uSize)
{
    std::vector<u8> xData(uSize);
    for (u32 u = 0; u < uSize; ++u)
        xData[u] = static_cast<u8>(u + 1);
    return xData;
}

// Writes four bytes, lowest first as RIFF stores its sizes; the image must already reach uOffset +
// 4.
void Put32(std::vector<u8>& rxImage, std::size_t uOffset, u32 uValue)
{
    for (u32 u = 0; u < 4; ++u)
        rxImage[uOffset + u] = static_cast<u8>(uValue >> (8 * u));
}

// Where the four characters start in the image.
std::size_t Find(const std::vector<u8>& xImage, const char* pcId)
{
    return std::string(xImage.begin(), xImage.end()).find(pcId);
}
} // namespace

TEST(Tevra_WavReader, RefusesWhatIsNotAWholeWaveImage)
{
    struct Case
    {
        const char* pcName;
        std::vector<u8> xImage;
    };
    std::vector<Case> xCases;

    std::vector<u8> xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(8));
    std::copy_n("AVI ", 4, xImage.begin() + 8);
    xCases.push_back({"a RIFF form other than WAVE", xImage});

    // A 14-byte format chunk (the old form without the bits per sample).
    xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(8));
    // The bits per sample are the last two of the 16 format bytes, at 20 + 14 = 34. Both sizes are
    // then rewritten to match, so the short format is the one thing wrong.
    xImage.erase(xImage.begin() + 34, xImage.begin() + 36);
    Put32(xImage, 16, 14);
    Put32(xImage, 4, static_cast<u32>(xImage.size() - 8));
    xCases.push_back({"a 14-byte format", xImage});

    xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(8));
    // Eight data bytes follow the size, so 9 oversteps by a single byte.
    Put32(xImage, Find(xImage, "data") + 4, 9);
    xCases.push_back({"a data chunk past the image's end", xImage});

    xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(8));
    // The RIFF size leaves out its own 8-byte header, so the full image size claims 8 bytes too
    // many.
    Put32(xImage, 4, static_cast<u32>(xImage.size()));
    xCases.push_back({"a RIFF chunk past the image's end", xImage});

    xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(8), {}, {{"LIST", std::vector<u8>(6)}});
    Put32(xImage, Find(xImage, "LIST") + 4, 0x7FFFFFF0);
    xCases.push_back({"a chunk before the data past the end", xImage});

    xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(8));
    std::copy_n("datb", 4, xImage.begin() + static_cast<std::ptrdiff_t>(Find(xImage, "data")));
    xCases.push_back({"no data chunk", xImage});

    // A format of tag 3 whose extra size claims bytes the chunk does not hold, and one without an extra size.
    Tevra_WaveFormat xFloat = PCM;
    xFloat.wFormatTag = 3;
    xImage = Tevra_SoundContent::MakeWaveImage(xFloat, Data(8), {1, 2});
    // Past the id and the size, the extra size is at byte 16 of the format. It is 16 bits wide, so
    // the four bytes written also zero the two extra bytes; the chunk still holds 2 where 5 are
    // claimed.
    Put32(xImage, Find(xImage, "fmt ") + 4 + 4 + 16, 5);
    xCases.push_back({"extra format bytes past the format chunk", xImage});
    xImage = Tevra_SoundContent::MakeWaveImage(xFloat, Data(8), {});
    xImage.erase(xImage.begin() + 36, xImage.begin() + 38);
    Put32(xImage, 16, 16);
    Put32(xImage, 4, static_cast<u32>(xImage.size() - 8));
    xCases.push_back({"a non-PCM format without its extra size", xImage});

    xCases.push_back({"fewer bytes than a RIFF header", {'R', 'I', 'F', 'F', 4, 0, 0, 0}});

    for (const Case& rxCase : xCases)
    {
        Tevra_WavReader xReader;
        EXPECT_FALSE(xReader.OpenFromMemory(rxCase.xImage.data(), static_cast<u32>(rxCase.xImage.size())))
            << rxCase.pcName;
        EXPECT_EQ(xReader.GetFormat(), nullptr) << rxCase.pcName;
        // Starts at 1 so that the 0 expected below has to come from Read itself.
        u32 uRead = 1;
        u8 ucByte = 0;
        EXPECT_FALSE(xReader.Read(1, &ucByte, uRead)) << rxCase.pcName;
        EXPECT_EQ(uRead, 0u) << rxCase.pcName;
    }
}

TEST(Tevra_WavReader, ReadsTheFormatAndItsExtraBytes)
{
    // PCM: the 16 bytes give an 18-byte format with no extra bytes.
    const std::vector<u8> xPcm = Tevra_SoundContent::MakeWaveImage(PCM, Data(4));
    Tevra_WavReader xReader;
    ASSERT_TRUE(xReader.OpenFromMemory(xPcm.data(), static_cast<u32>(xPcm.size())));
    ASSERT_NE(xReader.GetFormat(), nullptr);
    EXPECT_EQ(xReader.GetFormatSize(), 18u);
    EXPECT_EQ(xReader.GetFormat()->cbSize, 0u);
    EXPECT_EQ(xReader.GetFormat()->nSamplesPerSec, 22050u);
    EXPECT_EQ(xReader.GetFormat()->nBlockAlign, 2u);

    // Another tag with 2 extra bytes: a 20-byte format that keeps them.
    Tevra_WaveFormat xOther = PCM;
    xOther.wFormatTag = 2;
    const std::vector<u8> xImage = Tevra_SoundContent::MakeWaveImage(xOther, Data(4), {0xAB, 0xCD});
    // The same reader opens a second image without a Close between, and must show nothing of the
    // first format.
    ASSERT_TRUE(xReader.OpenFromMemory(xImage.data(), static_cast<u32>(xImage.size())));
    EXPECT_EQ(xReader.GetFormatSize(), 20u);
    EXPECT_EQ(xReader.GetFormat()->wFormatTag, 2u);
    ASSERT_NE(xReader.GetExtraFormatBytes(), nullptr);
    EXPECT_EQ(xReader.GetExtraFormatBytes()[0], 0xAB);
    EXPECT_EQ(xReader.GetExtraFormatBytes()[1], 0xCD);
    xReader.Close();
    EXPECT_EQ(xReader.GetFormat(), nullptr);
}

TEST(Tevra_WavReader, SkipsChunksBeforeTheDataAndStopsReadingAtItsEnd)
{
    // An odd-sized chunk (with its pad byte) and a fact chunk lie between the format and the data.
    const std::vector<ExtraChunk> xChunks = {{"LIST", std::vector<u8>(5, 0xEE)}, {"fact", {1, 0, 0, 0}}};
    const std::vector<u8> xImage = Tevra_SoundContent::MakeWaveImage(PCM, Data(10), {}, xChunks);
    Tevra_WavReader xReader;
    ASSERT_TRUE(xReader.OpenFromMemory(xImage.data(), static_cast<u32>(xImage.size())));
    EXPECT_EQ(xReader.GetDataSize(), 10u);

    std::vector<u8> xRead(1000, 0);
    u32 uRead = 0;
    ASSERT_TRUE(xReader.Read(4, xRead.data(), uRead));
    EXPECT_EQ(uRead, 4u);
    EXPECT_EQ(xRead[0], 1u);
    // Six of the ten bytes are left, so the request is cut to 6 and starts at value 5. Index 6
    // must keep its zero, as nothing may be written past the count.
    ASSERT_TRUE(xReader.Read(1000, xRead.data(), uRead));
    EXPECT_EQ(uRead, 6u);
    EXPECT_EQ(xRead[0], 5u);
    EXPECT_EQ(xRead[5], 10u);
    EXPECT_EQ(xRead[6], 0u);
    // At the end of the data a read still succeeds with 0 bytes, unlike a read on a reader that
    // has nothing open.
    ASSERT_TRUE(xReader.Read(1000, xRead.data(), uRead));
    EXPECT_EQ(uRead, 0u);
}
