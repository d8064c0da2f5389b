/*
 * Decodes DDS, BMP and TGA files held in memory into 32-bit ARGB texels, top row first for BMP and
 * TGA. Decode drops the previous image, picks the format from the first four bytes and hands over
 * to one decoder, which checks the header and the data size before Allocate makes the storage.
 * Pixels then pass through shared helpers for masks, packed bytes and compressed blocks. Mip
 * levels lie back to back in one array, found again by LevelSide and GetLevelTexels. Any refusal
 * goes through Fail, which frees the image, so no half-decoded picture is left behind.
 */
#include "PC/Rendering/Tevra_ImageDecoder.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

namespace
{
// The 4 magic bytes and the 124-byte header; the texels of the largest level start here.
constexpr u32 DDS_HEADER_BYTES = 128;
constexpr u32 DDS_FLAG_MIPMAPCOUNT = 0x20000;
constexpr u32 DDS_PF_ALPHAPIXELS = 0x1;
constexpr u32 DDS_PF_FOURCC = 0x4;
constexpr u32 DDS_PF_RGB = 0x40;
constexpr u32 BMP_FILE_HEADER_BYTES = 14;
constexpr u32 BMP_INFO_HEADER_BYTES = 40;

// The first character lands in the lowest byte, matching a little-endian read of the file: "DDS "
// gives 0x20534444. Going through u8 keeps a negative char from spreading its sign over the higher
// bytes.
constexpr u32 FourCC(char a, char b, char c, char d)
{
    return static_cast<u32>(static_cast<u8>(a)) | static_cast<u32>(static_cast<u8>(b)) << 8 |
           static_cast<u32>(static_cast<u8>(c)) << 16 | static_cast<u32>(static_cast<u8>(d)) << 24;
}

// Texels have alpha in the top byte, then red, green and blue. Masking to 8 bits keeps an
// oversized channel out of its neighbour.
u32 DecodedARGB(u32 uA, u32 uR, u32 uG, u32 uB)
{
    return (uA & 0xFF) << 24 | (uR & 0xFF) << 16 | (uG & 0xFF) << 8 | (uB & 0xFF);
}

// One channel of a packed pixel by its mask: colours are widened by shifting, so 5 bits of 31 read 248 and 6
// bits of 63 read 252; wider channels keep their top 8 bits.
u32 ColourChannel(u32 uPixel, u32 uMask)
{
    // A missing colour channel reads as 0. The early return also avoids a shift by 32, which is
    // what countr_zero gives for an empty mask.
    if (uMask == 0)
        return 0;
    const u32 uShift = static_cast<u32>(std::countr_zero(uMask));
    // The bit count serves as the channel's width, which holds for masks whose bits are adjacent.
    // A 10-bit value of 1023 becomes 1023 >> 2 = 255.
    const u32 uBits = static_cast<u32>(std::popcount(uMask));
    const u32 uValue = (uPixel & uMask) >> uShift;
    return uBits >= 8 ? uValue >> (uBits - 8) : uValue << (8 - uBits);
}

// Alpha is scaled exactly, so that a fully opaque value of any width stays 255.
u32 AlphaChannel(u32 uPixel, u32 uMask)
{
    // No alpha mask means an opaque pixel, so callers pass 0 for formats without alpha.
    if (uMask == 0)
        return 255;
    const u32 uShift = static_cast<u32>(std::countr_zero(uMask));
    const u32 uBits = static_cast<u32>(std::popcount(uMask));
    const u32 uValue = (uPixel & uMask) >> uShift;
    if (uBits >= 8)
        return uValue >> (uBits - 8);
    // One bit gives 0 or 255; a 4-bit 8 gives 8 * 255 / 15 = 136. Fewer than 8 bits reach this
    // line, so the product stays small.
    return uValue * 255 / ((1u << uBits) - 1);
}

// A little-endian pixel of 1 to 4 bytes.
u32 ReadPacked(Tevra_RecordReader& rxReader, u32 uBytes)
{
    // Blue, green, red in file order therefore become 0x00RRGGBB, already in texel order.
    u32 uValue = 0;
    for (u32 u = 0; u < uBytes; ++u)
        uValue |= static_cast<u32>(rxReader.ReadU8()) << (8 * u);
    return uValue;
}

// 565 colour words of the compressed blocks, widened by shifting like every other format.
void Expand565(u16 uColour, u32& ruR, u32& ruG, u32& ruB)
{
    ruR = (uColour >> 11 & 0x1F) << 3;
    ruG = (uColour >> 5 & 0x3F) << 2;
    ruB = (uColour & 0x1F) << 3;
}

// The four colours of a block's colour part (its first 4 of 8 bytes). With bThreeColour (DXT1 with c0 <= c1) the
// third is the average and the fourth transparent black.
void BlockColours(Tevra_RecordReader& rxBlock, bool bAllowThreeColour, u32 auColours[4])
{
    // Takes 4 bytes from the reader and leaves it at the block's index word, which DecodeBlocks
    // reads next.
    const u16 uC0 = rxBlock.ReadU16();
    const u16 uC1 = rxBlock.ReadU16();
    u32 uR0, uG0, uB0, uR1, uG1, uB1;
    Expand565(uC0, uR0, uG0, uB0);
    Expand565(uC1, uR1, uG1, uB1);
    auColours[0] = DecodedARGB(255, uR0, uG0, uB0);
    auColours[1] = DecodedARGB(255, uR1, uG1, uB1);
    // The raw 565 words are compared, not the widened colours. DXT3 and DXT5 pass false and get
    // four opaque colours whatever the order of the two.
    if (!bAllowThreeColour || uC0 > uC1)
    {
        // Two thirds of one end and one third of the other: reds 248 and 0 give 165 here and 82 in
        // the next entry.
        auColours[2] = DecodedARGB(255, (2 * uR0 + uR1) / 3, (2 * uG0 + uG1) / 3, (2 * uB0 + uB1) / 3);
        auColours[3] = DecodedARGB(255, (uR0 + 2 * uR1) / 3, (uG0 + 2 * uG1) / 3, (uB0 + 2 * uB1) / 3);
    }
    else
    {
        auColours[2] = DecodedARGB(255, (uR0 + uR1) / 2, (uG0 + uG1) / 2, (uB0 + uB1) / 2);
        auColours[3] = 0;
    }
}

// The 16 alpha values of a DXT5 alpha part (8 bytes), in texel order.
void BlockAlpha5(Tevra_RecordReader& rxBlock, u32 auAlpha[16])
{
    const u32 uA0 = rxBlock.ReadU8();
    const u32 uA1 = rxBlock.ReadU8();
    // The last two entries are preset to 0 and 255 for the six-value form, whose loop stops at
    // entry 5. The eight-value form overwrites both.
    u32 auTable[8] = {uA0, uA1, 0, 0, 0, 0, 0, 255};
    // The order of the two end values selects the form. 255 then 0 gives 6 * 255 / 7 = 218 as
    // entry 2; 0 then 255 gives 255 / 5 = 51 there.
    if (uA0 > uA1)
        for (u32 u = 1; u < 7; ++u)
            auTable[u + 1] = ((7 - u) * uA0 + u * uA1) / 7;
    else
        for (u32 u = 1; u < 5; ++u)
            auTable[u + 1] = ((5 - u) * uA0 + u * uA1) / 5;
    // Sixteen 3-bit indices fill 48 bits and some cross a byte border (texel 5 uses bits 15 to
    // 17), so the six bytes are gathered into one number first.
    u64 uBits = 0;
    for (u32 u = 0; u < 6; ++u)
        uBits |= static_cast<u64>(rxBlock.ReadU8()) << (8 * u);
    for (u32 u = 0; u < 16; ++u)
        auAlpha[u] = auTable[(uBits >> (3 * u)) & 7];
}

// Blocks cover 4 x 4 texels and partial ones count whole: a 5 x 5 DXT1 level takes 2 * 2 * 8 = 32
// bytes, a 1 x 1 level still 8. A block size of 0 selects unpacked pixels, whose rows are taken
// without padding.
u32 LevelBytes(u32 uWidth, u32 uHeight, u32 uBlockBytes, u32 uBitsPerPixel)
{
    if (uBlockBytes)
        return ((uWidth + 3) / 4) * ((uHeight + 3) / 4) * uBlockBytes;
    return uWidth * uHeight * (uBitsPerPixel / 8);
}

// One level of DXT1, DXT3 or DXT5 blocks, stored row by row, into width x height texels.
void DecodeBlocks(Tevra_RecordReader& rxLevel, u32 uWidth, u32 uHeight, bool bDXT1, bool bDXT5, u32* puTexels)
{
    // The caller has checked that the level's bytes are present; the reader ends at the start of
    // the next level.
    const u32 uBlocksAcross = (uWidth + 3) / 4;
    const u32 uBlocksDown = (uHeight + 3) / 4;
    for (u32 uBlockY = 0; uBlockY < uBlocksDown; ++uBlockY)
        for (u32 uBlockX = 0; uBlockX < uBlocksAcross; ++uBlockX)
        {
            // DXT3 and DXT5 blocks start with 8 bytes of alpha, then the 8 colour bytes every block has.
            u32 auAlpha[16];
            // DXT1 leaves auAlpha unset, which is fine because it is read below just for the other
            // two formats.
            if (bDXT5)
                BlockAlpha5(rxLevel, auAlpha);
            else if (!bDXT1)
                for (u32 u = 0; u < 16; u += 2)
                {
                    // Two texels share a byte, the low half first. Multiplying by 17 spreads 0..15
                    // over 0..255 exactly.
                    const u32 uPair = rxLevel.ReadU8();
                    auAlpha[u] = (uPair & 0xF) * 17;
                    auAlpha[u + 1] = (uPair >> 4) * 17;
                }
            u32 auColours[4];
            BlockColours(rxLevel, bDXT1, auColours);
            const u32 uIndices = rxLevel.ReadU32();
            for (u32 u = 0; u < 16; ++u)
            {
                const u32 uX = uBlockX * 4 + u % 4;
                const u32 uY = uBlockY * 4 + u / 4;
                // Edge blocks hold texels beyond the level: at width 5, the second block keeps one
                // column. They are dropped after the whole block has been read, so the reader
                // stays in step.
                if (uX >= uWidth || uY >= uHeight)
                    continue;
                u32 uTexel = auColours[(uIndices >> (2 * u)) & 3];
                // DXT1 keeps the alpha from its colour table, including the transparent entry; the
                // others replace it with the block's own alpha.
                if (!bDXT1)
                    uTexel = (uTexel & 0x00FFFFFF) | auAlpha[u] << 24;
                puTexels[uY * uWidth + uX] = uTexel;
            }
        }
}

// One channel of four texels blended by the fractions across and down.
u32 BlendChannel(u32 uTopLeft, u32 uTopRight, u32 uBottomLeft, u32 uBottomRight, u32 uShift, f32 fX, f32 fY)
{
    const auto Channel = [uShift](u32 uTexel) { return static_cast<f32>((uTexel >> uShift) & 0xFF); };
    // Blends across the upper and lower pairs, then between the two results. The fractions lie in
    // 0..1, so the value stays within a byte, and the added 0.5 rounds to nearest.
    const f32 fTop = Channel(uTopLeft) + (Channel(uTopRight) - Channel(uTopLeft)) * fX;
    const f32 fBottom = Channel(uBottomLeft) + (Channel(uBottomRight) - Channel(uBottomLeft)) * fX;
    return static_cast<u32>(fTop + (fBottom - fTop) * fY + 0.5f) << uShift;
}
} // namespace

// Resamples one image to another size, handling alpha like the colours. Both source sides must be
// at least 1, because the last index is taken as side - 1, and the target must hold uWidth *
// uHeight texels and not overlap the source.
void Tevra_ImageDecoder::StretchLinear(const u32* puSource, u32 uSourceWidth, u32 uSourceHeight, u32* puTarget,
                                       u32 uWidth, u32 uHeight)
{
    const f32 fScaleX = static_cast<f32>(uSourceWidth) / static_cast<f32>(uWidth);
    const f32 fScaleY = static_cast<f32>(uSourceHeight) / static_cast<f32>(uHeight);
    for (u32 uY = 0; uY < uHeight; ++uY)
    {
        // Texel centres are lined up rather than corners. Stretching 2 rows to 4 gives -0.25,
        // 0.25, 0.75 and 1.25, clamped to 0 and 1 at the ends so that the borders repeat the edge
        // rows.
        const f32 fSourceY = std::clamp((static_cast<f32>(uY) + 0.5f) * fScaleY - 0.5f, 0.0f,
                                        static_cast<f32>(uSourceHeight - 1));
        const u32 uY0 = static_cast<u32>(fSourceY);
        // On the last row both neighbours are the same row, which keeps the reads inside the
        // source.
        const u32 uY1 = std::min(uY0 + 1, uSourceHeight - 1);
        for (u32 uX = 0; uX < uWidth; ++uX)
        {
            const f32 fSourceX = std::clamp((static_cast<f32>(uX) + 0.5f) * fScaleX - 0.5f, 0.0f,
                                            static_cast<f32>(uSourceWidth - 1));
            const u32 uX0 = static_cast<u32>(fSourceX);
            const u32 uX1 = std::min(uX0 + 1, uSourceWidth - 1);
            const u32 auCorners[4] = {puSource[uY0 * uSourceWidth + uX0], puSource[uY0 * uSourceWidth + uX1],
                                      puSource[uY1 * uSourceWidth + uX0], puSource[uY1 * uSourceWidth + uX1]};
            u32 uTexel = 0;
            for (u32 uShift : {0u, 8u, 16u, 24u})
                uTexel |= BlendChannel(auCorners[0], auCorners[1], auCorners[2], auCorners[3], uShift,
                                       fSourceX - static_cast<f32>(uX0), fSourceY - static_cast<f32>(uY0));
            puTarget[uY * uWidth + uX] = uTexel;
        }
    }
}

u32 Tevra_ImageDecoder::LevelSide(u32 uSide, u32 uLevel)
{
    // Halves the side per level, rounding down and stopping at 1: 5 gives 5, 2, 1, 1. Shifting a
    // 32-bit value by 32 or more is undefined, hence the test.
    const u32 uSideAtLevel = uLevel < 32 ? uSide >> uLevel : 0;
    return uSideAtLevel ? uSideAtLevel : 1;
}

u32* Tevra_ImageDecoder::GetLevelTexels(u32 uLevel) const
{
    // Returns null without an image or for a level it does not have. The pointer leads into the
    // decoder's own storage and is valid until the next Free or Decode.
    if (!m_puTexels || uLevel >= m_uMipLevels)
        return nullptr;
    u32* puTexels = m_puTexels;
    // Skips the larger levels: for an 8 x 4 image level 2 starts at 32 + 8 = 40.
    for (u32 u = 0; u < uLevel; ++u)
        puTexels += static_cast<std::size_t>(LevelSide(m_uWidth, u)) * LevelSide(m_uHeight, u);
    return puTexels;
}

u64 Tevra_ImageDecoder::GetTotalTexels() const
{
    // An 8 x 4 image with four levels counts 32 + 8 + 2 + 1 = 43. With no image the level count is
    // 0, and so is the sum.
    u64 uTexels = 0;
    for (u32 u = 0; u < m_uMipLevels; ++u)
        uTexels += static_cast<u64>(LevelSide(m_uWidth, u)) * LevelSide(m_uHeight, u);
    return uTexels;
}

Tevra_ImageDecoder::~Tevra_ImageDecoder()
{
    Free();
}

void Tevra_ImageDecoder::Free()
{
    // Clears the sizes and level count together with the texels, so the accessors see an empty
    // image. The error text and file type are left alone.
    TEVRA_DELETE_ARRAY(m_puTexels);
    m_puTexels = nullptr;
    m_uWidth = m_uHeight = m_uMipLevels = 0;
}

bool Tevra_ImageDecoder::Fail(const char* pcReason)
{
    // The false result lets decoders write "return Fail(...)". The file type found by Decode
    // survives, so a caller can still tell which format was refused.
    Free();
    m_pcError = pcReason;
    return false;
}

bool Tevra_ImageDecoder::Allocate(u32 uWidth, u32 uHeight, u64 uTexels)
{
    // Checked before the multiplication below, and the one upper size limit that TGA images meet.
    if (uWidth == 0 || uHeight == 0 || uWidth > MAX_DIMENSION || uHeight > MAX_DIMENSION)
        return Fail("image size out of range");
    // TGA and BMP pass no count and get one level; DDS passes the sum over its levels.
    if (uTexels == 0)
        uTexels = static_cast<u64>(uWidth) * uHeight;
    // Overwrites the pointer without freeing it, so the old image must be gone already, as Decode
    // sees to at its start.
    m_puTexels = TEVRA_NEW_ARRAY(u32, static_cast<std::size_t>(uTexels));
    if (!m_puTexels)
        return Fail("out of memory for the image");
    m_uWidth = uWidth;
    m_uHeight = uHeight;
    // A DDS with more levels raises this after the call.
    m_uMipLevels = 1;
    return true;
}

bool Tevra_ImageDecoder::Decode(const u8* pucBytes, u32 uSize)
{
    Free();
    m_eFileType = FILE_UNKNOWN;
    m_pcError = "";
    Tevra_RecordReader xMagic(pucBytes, uSize);
    const u32 uMagic = xMagic.ReadU32();
    if (xMagic.Failed())
        return Fail("not an image file");
    if (uMagic == FourCC('D', 'D', 'S', ' '))
    {
        m_eFileType = FILE_DDS;
        return DecodeDDS(pucBytes, uSize);
    }
    // BMP has just two identifying bytes; the other two belong to the file size and are masked
    // off.
    if ((uMagic & 0xFFFF) == (FourCC('B', 'M', 0, 0)))
    {
        m_eFileType = FILE_BMP;
        return DecodeBMP(pucBytes, uSize);
    }
    // TGA has no magic number at its start, so whatever is left is tried as one and DecodeTGA's
    // header checks decide.
    m_eFileType = FILE_TGA;
    return DecodeTGA(pucBytes, uSize);
}

bool Tevra_ImageDecoder::DecodeDDS(const u8* pucBytes, u32 uSize)
{
    // The header, offsets from the file's start:
    //   0 magic | 4 header size (124) | 8 flags | 12 height | 16 width | 20 pitch | 24 depth | 28 mip count
    //   32 reserved (44) | 76 pixel format size | 80 format flags | 84 FourCC | 88 bits per pixel
    //   92 red, 96 green, 100 blue, 104 alpha masks | 108 caps and reserved, to 128
    Tevra_RecordReader xReader(pucBytes, uSize);
    // The header is read strictly in order, so these reads and skips must keep adding up to the
    // offsets listed above.
    xReader.Skip(4);
    const u32 uHeaderSize = xReader.ReadU32();
    const u32 uFlags = xReader.ReadU32();
    const u32 uHeight = xReader.ReadU32();
    const u32 uWidth = xReader.ReadU32();
    xReader.Skip(8);
    const u32 uMipCount = xReader.ReadU32();
    xReader.Skip(48);
    const u32 uFormatFlags = xReader.ReadU32();
    const u32 uFourCC = xReader.ReadU32();
    const u32 uBitsPerPixel = xReader.ReadU32();
    u32 auMasks[4];
    for (u32& ruMask : auMasks)
        ruMask = xReader.ReadU32();
    // The masks end at 108, so this skips 20 bytes and leaves the reader at the first level.
    xReader.Skip(DDS_HEADER_BYTES - xReader.GetPosition());
    if (xReader.Failed() || uHeaderSize != 124)
        return Fail("DDS header cut short or of the wrong size");
    if (uWidth == 0 || uHeight == 0 || uWidth > MAX_DIMENSION || uHeight > MAX_DIMENSION)
        return Fail("DDS size out of range");

    // Stays 0 for unpacked pixels; LevelBytes and the level loop below both choose their path by
    // it.
    u32 uBlockBytes = 0;
    bool bDXT1 = false;
    bool bDXT5 = false;
    if (uFormatFlags & DDS_PF_FOURCC)
    {
        if (uFourCC == FourCC('D', 'X', 'T', '1'))
        {
            uBlockBytes = 8;
            bDXT1 = true;
        }
        else if (uFourCC == FourCC('D', 'X', 'T', '3'))
            uBlockBytes = 16;
        else if (uFourCC == FourCC('D', 'X', 'T', '5'))
        {
            uBlockBytes = 16;
            bDXT5 = true;
        }
        else
            return Fail("DDS compression not supported");
    }
    else if (!(uFormatFlags & DDS_PF_RGB) || (uBitsPerPixel != 16 && uBitsPerPixel != 24 && uBitsPerPixel != 32))
        return Fail("DDS pixel format not supported");

    // Every level must lie inside the file.
    u32 uLevels = (uFlags & DDS_FLAG_MIPMAPCOUNT) && uMipCount > 0 ? uMipCount : 1;
    // A full chain halves the longer side down to 1: 256 has a bit width of 9, for levels 256 to
    // 1.
    const u32 uMaxLevels = static_cast<u32>(std::bit_width(uWidth > uHeight ? uWidth : uHeight));
    if (uLevels > uMaxLevels)
        return Fail("DDS mip count larger than its size allows");
    // Adds up file bytes, with blocks rounded up at each level. A 16 x 16 DXT1 chain of five
    // levels needs 128 + 32 + 8 + 8 + 8 = 184.
    u64 uTotal = 0;
    for (u32 u = 0, uW = uWidth, uH = uHeight; u < uLevels; ++u)
    {
        uTotal += LevelBytes(uW, uH, uBlockBytes, uBitsPerPixel);
        uW = uW > 1 ? uW / 2 : 1;
        uH = uH > 1 ? uH / 2 : 1;
    }
    if (uTotal > xReader.GetRemaining())
        return Fail("DDS levels run past the end of the file");
    // Counts decoded texels, which differ from the file's bytes: the same 16 x 16 chain needs 256
    // + 64 + 16 + 4 + 1 = 341.
    u64 uTexels = 0;
    for (u32 u = 0; u < uLevels; ++u)
        uTexels += static_cast<u64>(LevelSide(uWidth, u)) * LevelSide(uHeight, u);
    if (!Allocate(uWidth, uHeight, uTexels))
        return false;
    // Must come before the loop: Allocate set one level, and GetLevelTexels returns null for
    // levels beyond the count.
    m_uMipLevels = uLevels;

    // The levels follow the header, largest first.
    for (u32 u = 0; u < uLevels; ++u)
    {
        const u32 uW = LevelSide(uWidth, u);
        const u32 uH = LevelSide(uHeight, u);
        u32* puTexels = GetLevelTexels(u);
        if (uBlockBytes)
            DecodeBlocks(xReader, uW, uH, bDXT1, bDXT5, puTexels);
        else
        {
            const u32 uPixelBytes = uBitsPerPixel / 8;
            // Without the alpha flag the header's fourth mask is ignored and the pixels come out
            // opaque.
            const u32 uAlphaMask = (uFormatFlags & DDS_PF_ALPHAPIXELS) ? auMasks[3] : 0;
            for (u32 uTexel = 0; uTexel < uW * uH; ++uTexel)
            {
                const u32 uPixel = ReadPacked(xReader, uPixelBytes);
                puTexels[uTexel] = DecodedARGB(AlphaChannel(uPixel, uAlphaMask), ColourChannel(uPixel, auMasks[0]),
                                        ColourChannel(uPixel, auMasks[1]), ColourChannel(uPixel, auMasks[2]));
            }
        }
    }
    if (xReader.Failed())
        return Fail("DDS levels run past the end of the file");
    return true;
}

bool Tevra_ImageDecoder::DecodeTGA(const u8* pucBytes, u32 uSize)
{
    // The header: 0 id length | 1 colour map type | 2 image type | 3 colour map and origin (9) | 12 width
    // | 14 height | 16 bits per pixel | 17 descriptor; the id follows it, then the pixels.
    Tevra_RecordReader xReader(pucBytes, uSize);
    const u32 uIdBytes = xReader.ReadU8();
    const u32 uColourMapType = xReader.ReadU8();
    const u32 uImageType = xReader.ReadU8();
    xReader.Skip(9);
    const u32 uWidth = xReader.ReadU16();
    const u32 uHeight = xReader.ReadU16();
    const u32 uBitsPerPixel = xReader.ReadU8();
    const u32 uDescriptor = xReader.ReadU8();
    if (xReader.Failed())
        return Fail("not an image file");
    // Types 10 and 11 are the run-length coded forms of 2 (colour) and 3 (grey).
    const bool bGrey = uImageType == 3 || uImageType == 11;
    const bool bCoded = uImageType == 10 || uImageType == 11;
    if (uColourMapType != 0 || (uImageType != 2 && uImageType != 3 && uImageType != 10 && uImageType != 11))
        return Fail("not an image file");
    // Grey is held to 8 bits and colour to 16 or more, so a one-byte pixel is grey in Convert
    // below.
    if (bGrey ? uBitsPerPixel != 8 : (uBitsPerPixel != 16 && uBitsPerPixel != 24 && uBitsPerPixel != 32))
        return Fail("TGA pixel depth not supported");
    if (uWidth == 0 || uHeight == 0)
        return Fail("TGA size out of range");
    const u32 uPixelBytes = uBitsPerPixel / 8;
    // The descriptor's low four bits give the number of alpha bits. Convert asks for this with
    // 16-bit pixels, whose top bit is ignored when the number is 0.
    const bool bAlphaBits = (uDescriptor & 0xF) != 0;
    xReader.Skip(uIdBytes);
    if (xReader.Failed())
        return Fail("TGA header cut short");
    // What remains after the id bounds both size checks. With 24-bit coded pixels a packet takes
    // at least 4 bytes, so 4000 bytes allow up to 1000 * 128 = 128000 pixels.
    const u32 uPixelData = xReader.GetRemaining();
    if (!bCoded && static_cast<u64>(uWidth) * uHeight * uPixelBytes > uPixelData)
        return Fail("TGA pixels run past the end of the file");
    // A coded packet of 1 + pixel bytes gives at most 128 pixels: an image the file cannot hold is refused before
    // storage is made for it.
    if (bCoded && static_cast<u64>(uWidth) * uHeight > static_cast<u64>(uPixelData) / (1 + uPixelBytes) * 128)
        return Fail("TGA pixels run past the end of the file");
    if (!Allocate(uWidth, uHeight))
        return false;

    // One pixel: grey, 1-5-5-5 or blue, green, red (and alpha).
    auto Convert = [&]() -> u32 {
        // Reads from the shared reader, so each call moves on by one pixel and the order of calls
        // matters.
        const u32 uPixel = ReadPacked(xReader, uPixelBytes);
        switch (uPixelBytes)
        {
        case 1:
            return DecodedARGB(255, uPixel, uPixel, uPixel);
        case 2:
            return DecodedARGB(bAlphaBits ? AlphaChannel(uPixel, 0x8000) : 255, ColourChannel(uPixel, 0x7C00),
                        ColourChannel(uPixel, 0x03E0), ColourChannel(uPixel, 0x001F));
        case 3:
            return 0xFF000000u | uPixel;
        default:
            return uPixel;
        }
    };

    const u32 uCount = uWidth * uHeight;
    const bool bTopFirst = (uDescriptor & 0x20) != 0;
    // Maps a pixel's place in the file to its texel, turning the image over unless the top row
    // comes first. In a bottom-first image 10 wide and 4 high, pixel 12 is row 1, column 2, stored
    // at y = 2. As the index runs on over row ends, a packet may too.
    auto Store = [&](u32 uIndex, u32 uTexel) {
        const u32 uRow = uIndex / uWidth;
        const u32 uY = bTopFirst ? uRow : uHeight - 1 - uRow;
        m_puTexels[uY * uWidth + uIndex % uWidth] = uTexel;
    };
    if (!bCoded)
    {
        for (u32 u = 0; u < uCount; ++u)
            Store(u, Convert());
        return true;
    }
    // Packets: a count byte (top bit set: one pixel repeated; clear: that many pixels) and its pixels.
    for (u32 uDone = 0; uDone < uCount;)
    {
        const u32 uPacket = xReader.ReadU8();
        if (xReader.Failed())
            return Fail("TGA pixels run past the end of the file");
        // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, 0x03 is
        // followed by 4 separate pixels.
        const u32 uRun = (uPacket & 0x7F) + 1;
        // Keeps Store inside the image. The subtraction cannot wrap, since uDone grows by runs
        // that passed this test.
        if (uRun > uCount - uDone)
            return Fail("TGA run runs past the end of the image");
        const u32 uNeeded = (uPacket & 0x80) ? uPixelBytes : uRun * uPixelBytes;
        if (uNeeded > xReader.GetRemaining())
            return Fail("TGA pixels run past the end of the file");
        // A repeated pixel is converted once, ahead of the loop, because converting it again would
        // read into the next packet.
        const u32 uRepeated = (uPacket & 0x80) ? Convert() : 0;
        for (u32 u = 0; u < uRun; ++u)
            Store(uDone + u, (uPacket & 0x80) ? uRepeated : Convert());
        uDone += uRun;
    }
    return true;
}

bool Tevra_ImageDecoder::DecodeBMP(const u8* pucBytes, u32 uSize)
{
    // The file header: 0 "BM" | 2 file size | 6 reserved | 10 pixel data offset; the info header: 14 its size
    // | 18 width | 22 height (negative: top row first) | 26 planes | 28 bits per pixel | 30 compression
    // | 34 image size | 38, 42 resolution | 46 colours used | 50 colours important; bit fields may follow at 54.
    Tevra_RecordReader xReader(pucBytes, uSize);
    // These reads end at offset 54, where the bit-field masks are read from further down.
    xReader.Skip(10);
    const u32 uDataOffset = xReader.ReadU32();
    const u32 uInfoBytes = xReader.ReadU32();
    const s32 iWidth = xReader.ReadS32();
    const s32 iHeight = xReader.ReadS32();
    const u32 uPlanes = xReader.ReadU16();
    const u32 uBitsPerPixel = xReader.ReadU16();
    const u32 uCompression = xReader.ReadU32();
    xReader.Skip(12);
    const u32 uColoursUsed = xReader.ReadU32();
    xReader.Skip(4);
    if (xReader.Failed())
        return Fail("BMP header cut short");
    // At least 54 bytes have been read by now, so the subtraction cannot wrap.
    if (uInfoBytes < BMP_INFO_HEADER_BYTES || uInfoBytes > uSize - BMP_FILE_HEADER_BYTES || uPlanes != 1)
        return Fail("BMP header not understood");
    if (uBitsPerPixel != 8 && uBitsPerPixel != 16 && uBitsPerPixel != 24 && uBitsPerPixel != 32)
        return Fail("BMP pixel depth not supported");
    // Compression 3 means that the file brings its own channel masks, accepted for 16 and 32 bits.
    if (uCompression != 0 && !(uCompression == 3 && (uBitsPerPixel == 16 || uBitsPerPixel == 32)))
        return Fail("BMP compression not supported");
    // The lower bound on the height also makes the negation below free of overflow.
    if (iWidth <= 0 || iHeight == 0 || iWidth > static_cast<s32>(MAX_DIMENSION) ||
        iHeight < -static_cast<s32>(MAX_DIMENSION) || iHeight > static_cast<s32>(MAX_DIMENSION))
        return Fail("BMP size out of range");
    const u32 uWidth = static_cast<u32>(iWidth);
    const u32 uHeight = static_cast<u32>(iHeight < 0 ? -iHeight : iHeight);
    // Rounds the row up to whole 4-byte words: 5 pixels of 24 bits are 15 bytes and take (120 +
    // 31) / 32 * 4 = 16.
    const u32 uRowBytes = ((uWidth * uBitsPerPixel + 31) / 32) * 4;
    if (uDataOffset > uSize || static_cast<u64>(uRowBytes) * uHeight > uSize - uDataOffset)
        return Fail("BMP pixels run past the end of the file");

    // Defaults for files without masks. The alpha mask stays 0, so the spare bits of such pixels
    // are ignored and they come out opaque.
    u32 auMasks[4] = {0, 0, 0, 0};
    if (uBitsPerPixel == 16)
    {
        auMasks[0] = 0x7C00;
        auMasks[1] = 0x03E0;
        auMasks[2] = 0x001F;
    }
    else if (uBitsPerPixel == 32)
    {
        auMasks[0] = 0x00FF0000;
        auMasks[1] = 0x0000FF00;
        auMasks[2] = 0x000000FF;
    }
    if (uCompression == 3)
    {
        // An alpha mask is read when the info header is at least 56 bytes long; with a shorter one
        // the fourth mask stays 0.
        for (u32 u = 0; u < (uInfoBytes >= 56 ? 4u : 3u); ++u)
            auMasks[u] = xReader.ReadU32();
        if (xReader.Failed())
            return Fail("BMP bit fields cut short");
    }

    // The palette follows the info header: blue, green, red and a spare byte per colour.
    u32 auPalette[256];
    // A stored count of 0 stands for the full 256. Entries past the count are left unset, and the
    // index test in the pixel loop keeps them from being read.
    u32 uPaletteCount = 0;
    if (uBitsPerPixel == 8)
    {
        uPaletteCount = uColoursUsed ? uColoursUsed : 256;
        // Counted from the header's stated size, since it may be longer than 40 bytes; with 40 the
        // palette starts at 54.
        const u32 uPaletteStart = BMP_FILE_HEADER_BYTES + uInfoBytes;
        if (uPaletteCount > 256)
            return Fail("BMP palette cut short");
        Tevra_RecordReader xPalette(pucBytes, uSize);
        xPalette.Skip(uPaletteStart);
        for (u32 u = 0; u < uPaletteCount; ++u)
            auPalette[u] = 0xFF000000u | (ReadPacked(xPalette, 4) & 0x00FFFFFF);
        if (xPalette.Failed())
            return Fail("BMP palette cut short");
    }

    if (!Allocate(uWidth, uHeight))
        return false;
    const u32 uPixelBytes = uBitsPerPixel / 8;
    // A fresh reader goes straight to the stated data offset, as there may be a gap after the
    // header or palette.
    Tevra_RecordReader xPixels(pucBytes, uSize);
    xPixels.Skip(uDataOffset);
    for (u32 uRow = 0; uRow < uHeight; ++uRow)
    {
        // Each row is padded to a multiple of 4 bytes.
        Tevra_RecordReader xRow(xPixels.ReadSpan(uRowBytes), uRowBytes);
        // Rows are stored bottom first unless the height is negative. The row's bytes were taken
        // from xPixels as a whole, so unread padding does not shift the next row.
        const u32 uY = iHeight < 0 ? uRow : uHeight - 1 - uRow;
        for (u32 uX = 0; uX < uWidth; ++uX)
        {
            u32 uTexel = 0;
            if (uBitsPerPixel == 8)
            {
                const u32 uIndex = xRow.ReadU8();
                // The image is already allocated here; Fail frees it along with the rows decoded
                // so far.
                if (uIndex >= uPaletteCount)
                    return Fail("BMP colour index outside its palette");
                uTexel = auPalette[uIndex];
            }
            else if (uBitsPerPixel == 24)
                uTexel = 0xFF000000u | ReadPacked(xRow, 3);
            else
            {
                // 16-bit and 32-bit pixels share this path, the masks alone telling them apart.
                const u32 uPixel = ReadPacked(xRow, uPixelBytes);
                uTexel = DecodedARGB(AlphaChannel(uPixel, auMasks[3]), ColourChannel(uPixel, auMasks[0]),
                              ColourChannel(uPixel, auMasks[1]), ColourChannel(uPixel, auMasks[2]));
            }
            m_puTexels[uY * uWidth + uX] = uTexel;
        }
        if (xRow.Failed())
            return Fail("BMP pixels run past the end of the file");
    }
    return true;
}
