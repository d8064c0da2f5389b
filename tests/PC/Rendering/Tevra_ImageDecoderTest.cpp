// The image decoders against pictures written by the content writer, compressed blocks worked out by hand, and
// files cut short or lying about their sizes.

#include "PC/Rendering/Tevra_ImageDecoder.h"

#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Tevra_RenderContent::Image;

// 5 x 3 (odd, so BMP rows carry padding): corners of distinct colours, a half-transparent texel, the rest grey.
Image MakePicture()
{
    Image xImage{5, 3, std::vector<u32>(15, 0xFF808080)};
    xImage.xTexels[0] = 0xFFFF0000;
    xImage.xTexels[4] = 0xFF00FF00;
    xImage.xTexels[10] = 0xFF0000FF;
    xImage.xTexels[14] = 0xFFFFFFFF;
    xImage.xTexels[7] = 0x80204060;
    return xImage;
}

std::vector<u32> Decode(const std::vector<u8>& xFile, Tevra_ImageDecoder::eFileType eType)
{
    Tevra_ImageDecoder xDecoder;
    EXPECT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size()))) << xDecoder.GetError();
    EXPECT_EQ(xDecoder.GetFileType(), eType);
    if (!xDecoder.GetTexels())
        return {};
    return std::vector<u32>(xDecoder.GetTexels(), xDecoder.GetTexels() + xDecoder.GetWidth() * xDecoder.GetHeight());
}

// A DXT3 or DXT5 block: its eight alpha bytes, then the colour part.
std::vector<u8> AlphaBlock(const u8 (&auAlpha)[8], const std::vector<u8>& xColour)
{
    std::vector<u8> xBlock(8 + xColour.size());
    std::copy(auAlpha, auAlpha + 8, xBlock.begin());
    std::copy(xColour.begin(), xColour.end(), xBlock.begin() + 8);
    return xBlock;
}

// What a picture stored without alpha reads back as.
std::vector<u32> Opaque(std::vector<u32> xTexels)
{
    for (u32& ruTexel : xTexels)
        ruTexel |= 0xFF000000;
    return xTexels;
}

// What a picture stored as 565 reads back as: channels cut to 5, 6, 5 bits and widened by shifting.
std::vector<u32> As565(std::vector<u32> xTexels)
{
    for (u32& ruTexel : xTexels)
        ruTexel = 0xFF000000 | (ruTexel & 0xF80000) | (ruTexel & 0xFC00) | (ruTexel & 0xF8);
    return xTexels;
}
} // namespace

TEST(ImageDecoder, OnePictureStoredEveryWayDecodesAlike)
{
    namespace RC = Tevra_RenderContent;
    const Image xImage = MakePicture();
    using D = Tevra_ImageDecoder;
    EXPECT_EQ(Decode(RC::MakeTGA(xImage, 32), D::FILE_TGA), xImage.xTexels);
    EXPECT_EQ(Decode(RC::MakeTGA(xImage, 32, true), D::FILE_TGA), xImage.xTexels);
    EXPECT_EQ(Decode(RC::MakeTGA(xImage, 32, false, true), D::FILE_TGA), xImage.xTexels);
    EXPECT_EQ(Decode(RC::MakeTGA(xImage, 24, true, true), D::FILE_TGA), Opaque(xImage.xTexels));
    EXPECT_EQ(Decode(RC::MakeBMP(xImage, 24), D::FILE_BMP), Opaque(xImage.xTexels));
    EXPECT_EQ(Decode(RC::MakeBMP(xImage, 32), D::FILE_BMP), Opaque(xImage.xTexels));
    EXPECT_EQ(Decode(RC::MakeDDS(xImage, 32), D::FILE_DDS), xImage.xTexels);
    EXPECT_EQ(Decode(RC::MakeDDS(xImage, 32, true), D::FILE_DDS), xImage.xTexels);
    // 565 in both formats that hold it: pure green reads 252.
    const std::vector<u32> xBMP565 = Decode(RC::MakeBMP(xImage, 16), D::FILE_BMP);
    EXPECT_EQ(xBMP565, As565(xImage.xTexels));
    EXPECT_EQ(Decode(RC::MakeDDS(xImage, 16), D::FILE_DDS), xBMP565);
    ASSERT_EQ(xBMP565.size(), 15u);
    EXPECT_EQ(xBMP565[4], 0xFF00FC00u);
}

TEST(ImageDecoder, CompressedBlocksGiveTheirWorkedColours)
{
    // Colour part: c0 = red (0xF800), c1 = blue (0x001F); indices by row: 0 1 2 3 in every row.
    // Widened by shifting, red is 248 and blue 248; the thirds are (165, 0, 82) and (82, 0, 165).
    const std::vector<u8> xColour = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    const u32 auRow[4] = {0xF80000, 0x0000F8, 0xA50052, 0x5200A5};
    {
        Tevra_ImageDecoder xDecoder;
        const std::vector<u8> xFile = Tevra_RenderContent::MakeDDSBlocks(4, 4, "DXT1", xColour);
        ASSERT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size())));
        for (u32 u = 0; u < 16; ++u)
            EXPECT_EQ(xDecoder.GetTexels()[u], 0xFF000000 | auRow[u % 4]) << u;
    }
    {
        // DXT1 with c0 <= c1: three colours and transparent black for index 3.
        const std::vector<u8> xThree = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};
        Tevra_ImageDecoder xDecoder;
        const std::vector<u8> xFile = Tevra_RenderContent::MakeDDSBlocks(4, 4, "DXT1", xThree);
        ASSERT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size())));
        EXPECT_EQ(xDecoder.GetTexels()[2], 0xFF7C007Cu);
        EXPECT_EQ(xDecoder.GetTexels()[3], 0u);
    }
    {
        // DXT3: explicit 4-bit alpha, texel k's nibble at byte k/2 (low nibble first): alpha = k x 17.
        const u8 auAlpha[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
        const std::vector<u8> xBlock = AlphaBlock(auAlpha, xColour);
        Tevra_ImageDecoder xDecoder;
        const std::vector<u8> xFile = Tevra_RenderContent::MakeDDSBlocks(4, 4, "DXT3", xBlock);
        ASSERT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size())));
        for (u32 u = 0; u < 16; ++u)
            EXPECT_EQ(xDecoder.GetTexels()[u], (u * 17) << 24 | auRow[u % 4]) << u;
    }
    {
        // DXT5: a0 = 200, a1 = 60 (8 steps): index 0 -> 200, 1 -> 60, 2 -> (6x200 + 60) / 7 = 180, 7 -> 80;
        // texel 0 index 0, texel 1 index 1, texel 2 index 2, texel 3 index 7, the rest 0.
        const u64 uBits = 0ull | 1ull << 3 | 2ull << 6 | 7ull << 9;
        u8 auAlphaBytes[8] = {200, 60};
        for (u32 u = 0; u < 6; ++u)
            auAlphaBytes[2 + u] = static_cast<u8>(uBits >> (8 * u));
        const std::vector<u8> xBlock = AlphaBlock(auAlphaBytes, xColour);
        Tevra_ImageDecoder xDecoder;
        const std::vector<u8> xFile = Tevra_RenderContent::MakeDDSBlocks(4, 4, "DXT5", xBlock);
        ASSERT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size())));
        const u32 auAlpha[4] = {200, 60, 180, 80};
        for (u32 u = 0; u < 4; ++u)
            EXPECT_EQ(xDecoder.GetTexels()[u] >> 24, auAlpha[u]) << u;
        EXPECT_EQ(xDecoder.GetTexels()[4] >> 24, 200u);
    }
}

// Every file cut anywhere short of its end is refused, and files whose headers promise more than they hold.
TEST(ImageDecoder, RefusesFilesThatDoNotHoldWhatTheirHeadersSay)
{
    namespace RC = Tevra_RenderContent;
    const Image xImage = MakePicture();
    const std::vector<std::vector<u8>> xFiles = {RC::MakeTGA(xImage, 32), RC::MakeTGA(xImage, 24, false, true),
                                                 RC::MakeBMP(xImage, 24), RC::MakeBMP(xImage, 16),
                                                 RC::MakeDDS(xImage, 32, true),
                                                 RC::MakeDDSBlocks(8, 8, "DXT5", std::vector<u8>(64, 0x55))};
    for (std::size_t uFile = 0; uFile < xFiles.size(); ++uFile)
        for (std::size_t uCut = 0; uCut < xFiles[uFile].size(); ++uCut)
        {
            Tevra_ImageDecoder xDecoder;
            EXPECT_FALSE(xDecoder.Decode(xFiles[uFile].data(), static_cast<u32>(uCut))) << uFile << " at " << uCut;
            EXPECT_EQ(xDecoder.GetTexels(), nullptr);
            EXPECT_STRNE(xDecoder.GetError(), "");
        }

    struct Patch
    {
        std::vector<u8> xFile;
        std::size_t uOffset;
        u32 uValue;
        const char* pcWhat;
    };
    const std::vector<Patch> xPatches = {
        {RC::MakeDDS(xImage, 32), 28, 40, "more mip levels than the size allows"},
        {RC::MakeDDS(xImage, 32), 12, 0x10000, "a height far beyond the file"},
        {RC::MakeBMP(xImage, 24), 18, 0x7FFFFFFF, "an absurd width"},
        {RC::MakeBMP(xImage, 24), 22, 0x80000000, "the most negative height"},
        {RC::MakeBMP(xImage, 24), 10, 0xFFFFFFF0, "pixels beyond the end"},
        {RC::MakeBMP(xImage, 24), 14, 0x7FFFFFFF, "an info header larger than the file"},
    };
    for (const Patch& rxPatch : xPatches)
    {
        std::vector<u8> xFile = rxPatch.xFile;
        if (rxPatch.uOffset == 28)
            xFile[10] |= 0x02; // the mip count is read only when its flag (bit 17 of the flags) is set
        for (u32 u = 0; u < 4; ++u)
            xFile[rxPatch.uOffset + u] = static_cast<u8>(rxPatch.uValue >> (8 * u));
        Tevra_ImageDecoder xDecoder;
        EXPECT_FALSE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size()))) << rxPatch.pcWhat;
    }
}

TEST(ImageDecoder, EveryLevelOfADdsFileIsDecodedAndOtherFilesHaveOne)
{
    namespace RC = Tevra_RenderContent;
    const Image xImage = MakePicture();
    Tevra_ImageDecoder xDecoder;
    const std::vector<u8> xFile = RC::MakeDDS(xImage, 32, true);
    ASSERT_TRUE(xDecoder.Decode(xFile.data(), static_cast<u32>(xFile.size()))) << xDecoder.GetError();
    ASSERT_EQ(xDecoder.GetMipLevels(), 3u); // 5 x 3, 2 x 1, 1 x 1
    const Image xHalf = RC::HalfSize(xImage);
    const Image xQuarter = RC::HalfSize(xHalf);
    EXPECT_EQ(std::vector<u32>(xDecoder.GetLevelTexels(1), xDecoder.GetLevelTexels(1) + 2), xHalf.xTexels);
    EXPECT_EQ(std::vector<u32>(xDecoder.GetLevelTexels(2), xDecoder.GetLevelTexels(2) + 1), xQuarter.xTexels);
    EXPECT_EQ(xDecoder.GetLevelTexels(3), nullptr);
    EXPECT_EQ(xDecoder.GetTotalTexels(), 15u + 2u + 1u);

    const std::vector<u8> xTGA = RC::MakeTGA(xImage, 32);
    ASSERT_TRUE(xDecoder.Decode(xTGA.data(), static_cast<u32>(xTGA.size())));
    EXPECT_EQ(xDecoder.GetMipLevels(), 1u);
    EXPECT_EQ(xDecoder.GetLevelTexels(1), nullptr);
}

TEST(ImageDecoder, StretchingBlendsBetweenTheNearestTexels)
{
    // Black and white side by side, stretched to four across: the ends keep their colours, the middle two lie a
    // quarter of the way in from each end. Each channel, alpha included, blends alike.
    const u32 auSource[2] = {0x00000000, 0xFFFFFFFF};
    u32 auWide[4] = {};
    Tevra_ImageDecoder::StretchLinear(auSource, 2, 1, auWide, 4, 1);
    EXPECT_EQ(auWide[0], 0x00000000u);
    EXPECT_EQ(auWide[1], 0x40404040u);
    EXPECT_EQ(auWide[2], 0xBFBFBFBFu);
    EXPECT_EQ(auWide[3], 0xFFFFFFFFu);
    // Shrinking by two samples between each pair.
    const u32 auRow[4] = {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    u32 auNarrow[2] = {};
    Tevra_ImageDecoder::StretchLinear(auRow, 4, 1, auNarrow, 2, 1);
    EXPECT_EQ(auNarrow[0], 0xFF000080u);
    EXPECT_EQ(auNarrow[1], 0xFF808000u);
}
