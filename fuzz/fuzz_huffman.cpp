// The Huffman decoder: any bytes taken as a compressed image (after its magic), decoded whole and in small pieces;
// and the same bytes compressed and decoded again, which must give them back.

#include "FuzzSupport.h"

#include "Independent/Compression/Tevra_HuffmanCompressor.h"
#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    return 0;
}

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

    u8* pucPacked = nullptr;
    u32 uPacked = 0;
    if (!Tevra_HuffmanCompressor::Compress(pucData, uBytes, false, &pucPacked, &uPacked))
        __builtin_trap();
    u8* pucBack = static_cast<u8*>(Tevra_HuffmanReader::DecompressAlloc(pucPacked + 8, uPacked - 8, &uDecoded));
    if (!pucBack || uDecoded != uBytes || (uBytes && std::memcmp(pucBack, pucData, uBytes) != 0))
        __builtin_trap();
    Tevra_MemoryManagement::Free(pucBack, Tevra_MemoryManagement::KIND_DEALLOCATE);
    Tevra_MemoryManagement::Free(pucPacked, Tevra_MemoryManagement::KIND_DEALLOCATE);
    return 0;
}
