#pragma once
// Image files for textures: DDS (DXT1, DXT3, DXT5 and plain 16-, 24- and 32-bit pixels with their masks, mip
// levels after the first), TGA (true colour and grey, plain or run-length coded, either row order) and BMP (8-bit
// palette, 16-, 24- and 32-bit, bit fields, either row order), each decoded to 32-bit ARGB texels, rows from the
// top. Every level of a DDS file is decoded, largest first, one after another in one array; TGA and BMP files have
// one level.
//
// The file's bytes come from outside: every size, count and offset is checked against them before it is used,
// and an image that does not fit is refused with the reason. Channels of fewer than 8 bits are widened by shifting
// (a 6-bit green of 63 reads 252), the same in every format, so one picture stored three ways decodes alike.
//
// DDS layout (little-endian; offsets from the start of the file):
//   0 "DDS "   4 header size 124   8 flags   12 height   16 width   20 pitch or linear size   24 depth
//   28 mip count   32..75 reserved   76 pixel-format size 32   80 pixel-format flags (4 four-cc, 0x40 RGB,
//   0x1 alpha mask valid)   84 four-cc   88 bits per pixel   92 red mask   96 green mask   100 blue mask
//   104 alpha mask   108 caps   ...   128 the levels, largest first.
// TGA layout: 0 id length, 1 colour-map type (0), 2 image type (2 true colour, 3 grey, 10 and 11 their coded
//   forms), 3..7 colour map, 8..11 origin, 12 width (16-bit), 14 height, 16 bits per pixel (8, 16, 24, 32),
//   17 descriptor (bit 5: rows from the top), 18 id, then the pixels (blue, green, red, alpha).
// BMP layout: 0 "BM", 2 file size, 10 offset of the pixels, 14 info header size (40 or more), 18 width, 22 height
//   (negative: rows from the top), 26 planes, 28 bits per pixel, 30 compression (0 none, 3 bit fields), 46
//   colours used; bit-field masks after a 40-byte header (red, green, blue), the palette after the info header;
//   rows padded to 4 bytes.

#include "Independent/Core/Tevra_Types.h"

class Tevra_ImageDecoder
{
public:
    static constexpr u32 MAX_DIMENSION = 8192;

    enum eFileType : u8
    {
        FILE_UNKNOWN,
        FILE_DDS,
        FILE_TGA,
        FILE_BMP,
    };

    Tevra_ImageDecoder() = default;
    ~Tevra_ImageDecoder();
    Tevra_ImageDecoder(const Tevra_ImageDecoder&) = delete;
    Tevra_ImageDecoder& operator=(const Tevra_ImageDecoder&) = delete;

    // Decodes a whole file held in memory; the kind is told by its first bytes ("DDS ", "BM") or, for TGA, by
    // its header making sense. False, with the reason (GetError), for anything that is not a whole image.
    bool Decode(const u8* pucBytes, u32 uSize);

    u32 GetWidth() const { return m_uWidth; }
    u32 GetHeight() const { return m_uHeight; }
    // Width x height ARGB words, rows from the top; null before a successful decode.
    const u32* GetTexels() const { return m_puTexels; }
    u32* GetTexels() { return m_puTexels; }
    eFileType GetFileType() const { return m_eFileType; }
    // Levels decoded (at least 1 after a successful decode); each level halves the sides, down to 1.
    u32 GetMipLevels() const { return m_uMipLevels; }
    static u32 LevelSide(u32 uSide, u32 uLevel);
    // A level's texels (LevelSide(width) x LevelSide(height), rows from the top); null past the last level.
    u32* GetLevelTexels(u32 uLevel) const;
    // The texels of every level together.
    u64 GetTotalTexels() const;

    // ARGB texels stretched to another size with linear filtering: each target texel is sampled at its centre
    // between the four nearest source texels (edges clamped).
    static void StretchLinear(const u32* puSource, u32 uSourceWidth, u32 uSourceHeight, u32* puTarget, u32 uWidth,
                              u32 uHeight);
    const char* GetError() const { return m_pcError; }

private:
    bool DecodeDDS(const u8* pucBytes, u32 uSize);
    bool DecodeTGA(const u8* pucBytes, u32 uSize);
    bool DecodeBMP(const u8* pucBytes, u32 uSize);
    // Room for the texels of every level (uTexels; 0 for one level of width x height).
    bool Allocate(u32 uWidth, u32 uHeight, u64 uTexels = 0);
    bool Fail(const char* pcReason);
    void Free();

    u32* m_puTexels = nullptr;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    u32 m_uMipLevels = 0;
    eFileType m_eFileType = FILE_UNKNOWN;
    const char* m_pcError = "";
};
