/*
 * Builds a complete PNG file in memory from RGBA texels, then writes it out in one go. Write lays
 * out the filtered rows, deflates them with zlib and wraps header, pixels and end mark through
 * PutChunk, which uses PutBE32 for lengths and checksums. The disk is touched only after
 * compression has succeeded, so a failure before that leaves an existing file alone.
 */
#include "PC/Rendering/Tevra_PNGWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>
#include <zlib.h>

namespace
{
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBE32(std::vector<u8>& rxOut, u32 uValue)
{
    rxOut.push_back(static_cast<u8>(uValue >> 24));
    rxOut.push_back(static_cast<u8>(uValue >> 16));
    rxOut.push_back(static_cast<u8>(uValue >> 8));
    rxOut.push_back(static_cast<u8>(uValue));
}

void PutChunk(std::vector<u8>& rxOut, const char* pcType, const std::vector<u8>& rxData)
{
    PutBE32(rxOut, static_cast<u32>(rxData.size()));
    // An offset and not a pointer, since the inserts below may move the vector's storage. The
    // checksum starts here and so leaves out the length field.
    const std::size_t uTypeAt = rxOut.size();
    rxOut.insert(rxOut.end(), pcType, pcType + 4);
    rxOut.insert(rxOut.end(), rxData.begin(), rxData.end());
    PutBE32(rxOut, static_cast<u32>(crc32(0, rxOut.data() + uTypeAt, static_cast<uInt>(4 + rxData.size()))));
}
} // namespace

bool Tevra_PNGWriter::Write(const char* pcPath, u32 uWidth, u32 uHeight, const u8* pucRGBA)
{
    // The limit of 16384 a side keeps the largest raw image at 1,073,758,208 bytes, which fits
    // zlib's uLong even where that has 32 bits.
    if (!pcPath || !pucRGBA || uWidth == 0 || uHeight == 0 || uWidth > 0x4000 || uHeight > 0x4000)
        return false;
    const std::size_t uRowBytes = static_cast<std::size_t>(uWidth) * 4;
    std::vector<u8> xRaw;
    xRaw.reserve((uRowBytes + 1) * uHeight);
    for (u32 uRow = 0; uRow < uHeight; ++uRow)
    {
        xRaw.push_back(0);
        const u8* pucRow = pucRGBA + uRow * uRowBytes;
        xRaw.insert(xRaw.end(), pucRow, pucRow + uRowBytes);
    }
    uLongf uPackedBytes = compressBound(static_cast<uLong>(xRaw.size()));
    std::vector<u8> xPacked(uPackedBytes);
    if (compress2(xPacked.data(), &uPackedBytes, xRaw.data(), static_cast<uLong>(xRaw.size()), 6) != Z_OK)
        return false;
    // compress2 has replaced the bound with the real length, so the unused tail is cut off.
    xPacked.resize(uPackedBytes);

    std::vector<u8> xHeader;
    PutBE32(xHeader, uWidth);
    PutBE32(xHeader, uHeight);
    xHeader.insert(xHeader.end(), {8, 6, 0, 0, 0});
    std::vector<u8> xFile(PNG_SIGNATURE, PNG_SIGNATURE + 8);
    PutChunk(xFile, "IHDR", xHeader);
    PutChunk(xFile, "IDAT", xPacked);
    PutChunk(xFile, "IEND", {});

    const std::filesystem::path xPath(pcPath);
    std::error_code xIgnored;
    if (xPath.has_parent_path())
        std::filesystem::create_directories(xPath.parent_path(), xIgnored);
    bool bWritten = false;
    {
        std::ofstream xOut(xPath, std::ios::binary | std::ios::trunc);
        if (!xOut)
            return false;
        xOut.write(reinterpret_cast<const char*>(xFile.data()), static_cast<std::streamsize>(xFile.size()));
        // Closing flushes the stream, so a full disk shows in the state read next.
        xOut.close();
        bWritten = static_cast<bool>(xOut);
    }
    if (!bWritten)
        std::filesystem::remove(xPath, xIgnored);
    return bWritten;
}
