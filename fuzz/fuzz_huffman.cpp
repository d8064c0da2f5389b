// The Huffman decoder: any bytes taken as a compressed image (after its magic), decoded whole and in small pieces;
// the same bytes compressed and decoded again, which must give them back; and, long enough for the decoder's two
// lanes, the bytes stretched out and round-tripped, and taken as coded bits behind a valid package, where a whole
// read must give the bytes that small pieces give. Bad coded data are the file's fault: any assertion is a finding.

#include "FuzzSupport.h"

#include "Independent/Compression/Tevra_HuffmanCompressor.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_LittleEndian.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::AbortOnAssert();
    return 0;
}

namespace
{
// Decodes a compressed image (after its magic) in one read, or in pieces of 1 to 13 bytes.
std::vector<u8> Decode(const u8* pucImage, u32 uImageBytes, bool bInPieces)
{
    std::vector<u8> xResult;
    Tevra_HuffmanReader xReader;
    if (!xReader.StartOnMemory(pucImage, uImageBytes))
        return xResult;
    if (!bInPieces)
    {
        xResult.resize(xReader.GetPackage().m_uUncompressedSize + 64u, 0xA5);
        const u32 uRead = xReader.Read(xResult.data(), static_cast<u32>(xResult.size()));
        FuzzSupport::Check(uRead <= xReader.GetPackage().m_uUncompressedSize);
        for (std::size_t u = xReader.GetPackage().m_uUncompressedSize; u < xResult.size(); ++u)
            FuzzSupport::Check(xResult[u] == 0xA5);
        xResult.resize(uRead);
        return xResult;
    }
    u8 aucPiece[13];
    u32 uPiece = 1;
    for (;;)
    {
        const u32 uRead = xReader.Read(aucPiece, uPiece);
        xResult.insert(xResult.end(), aucPiece, aucPiece + uRead);
        if (uRead < uPiece)
            return xResult;
        uPiece = uPiece % 13 + 1;
    }
}

// The compressed image of some bytes (magic included), freed by the caller.
u8* Compress(const u8* pucData, u32 uBytes, u32* puPacked)
{
    u8* pucPacked = nullptr;
    if (!Tevra_HuffmanCompressor::Compress(pucData, uBytes, false, &pucPacked, puPacked))
        __builtin_trap();
    return pucPacked;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x1000000)
        return 0;
    const u32 uBytes = static_cast<u32>(uSize);

    u32 uDecoded = 0;
    if (void* pDecoded = Tevra_HuffmanReader::DecompressAlloc(pucData, uBytes, &uDecoded))
        Tevra_MemoryManagement::Free(pDecoded, Tevra_MemoryManagement::KIND_DEALLOCATE);

    {
        Tevra_HuffmanReader xReader;
        if (xReader.StartOnMemory(pucData, uBytes))
        {
            u8 aucPiece[13];
            u32 uPiece = 1;
            // Every coded bit gives at most one byte, so this ends.
            while (xReader.Read(aucPiece, uPiece) == uPiece)
                uPiece = uPiece % 13 + 1;
        }
    }

    u32 uPacked = 0;
    u8* pucPacked = Compress(pucData, uBytes, &uPacked);
    u8* pucBack = static_cast<u8*>(Tevra_HuffmanReader::DecompressAlloc(pucPacked + 8, uPacked - 8, &uDecoded));
    if (!pucBack || uDecoded != uBytes || (uBytes && std::memcmp(pucBack, pucData, uBytes) != 0))
        __builtin_trap();
    Tevra_MemoryManagement::Free(pucBack, Tevra_MemoryManagement::KIND_DEALLOCATE);

    if (uBytes > 0 && uBytes <= 4096)
    {
        // The bytes stretched to 40 kB, each copy changed a little, so that two lanes run on the fuzzer's choice
        // of byte frequencies.
        std::vector<u8> xLong;
        for (u32 uCopy = 0; xLong.size() < 40000; ++uCopy)
            for (u32 u = 0; u < uBytes; ++u)
                xLong.push_back(static_cast<u8>(pucData[u] + (uCopy & pucData[(u + uCopy) % uBytes] & 3)));
        u32 uLongPacked = 0;
        u8* pucLongPacked = Compress(xLong.data(), static_cast<u32>(xLong.size()), &uLongPacked);
        if (Decode(pucLongPacked + 8, uLongPacked - 8, false) != xLong)
            __builtin_trap();

        // The same package in front of the fuzzer's bytes, repeated, as coded bits: whatever they decode to, one
        // read gives what small pieces give.
        std::vector<u8> xImage(pucLongPacked + 8, pucLongPacked + Tevra_HuffmanReader::FILE_HEADER_BYTES);
        while (xImage.size() < Tevra_HuffmanReader::PACKAGE_BYTES + 20000)
            xImage.insert(xImage.end(), pucData, pucData + uBytes);
        const u32 uCoded = static_cast<u32>(xImage.size() - Tevra_HuffmanReader::PACKAGE_BYTES) / 4 * 4;
        xImage.resize(Tevra_HuffmanReader::PACKAGE_BYTES + uCoded);
        Tevra_WriteLE32(xImage.data(), uCoded);
        Tevra_WriteLE32(xImage.data() + 4, uCoded * 2);
        if (Decode(xImage.data(), static_cast<u32>(xImage.size()), false) !=
            Decode(xImage.data(), static_cast<u32>(xImage.size()), true))
            __builtin_trap();
        Tevra_MemoryManagement::Free(pucLongPacked, Tevra_MemoryManagement::KIND_DEALLOCATE);
    }
    Tevra_MemoryManagement::Free(pucPacked, Tevra_MemoryManagement::KIND_DEALLOCATE);
    return 0;
}
