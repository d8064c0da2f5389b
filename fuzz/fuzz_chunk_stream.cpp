// Chunk streams: any bytes walked as a chunk list in memory; each chunk's header length and the typed reads of its
// body are chosen by the bytes themselves, and every value read is written back through a writable stream.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Vector_3.h"

namespace
{
template <class T> void Copy(Tevra_Chunk_Stream& rxReader, Tevra_Chunk_Stream& rxWriter)
{
    T xValue{};
    rxReader >> xValue;
    rxWriter << xValue;
}

// Reads one value of a kind chosen by the selector and writes it back.
void CopyValue(u8 uSelector, Tevra_Chunk_Stream& rxReader, Tevra_Chunk_Stream& rxWriter)
{
    switch (uSelector % 12)
    {
    case 0: Copy<u32>(rxReader, rxWriter); break;
    case 1: Copy<s16>(rxReader, rxWriter); break;
    case 2: Copy<char16_t>(rxReader, rxWriter); break;
    case 3: Copy<bool>(rxReader, rxWriter); break;
    case 4: Copy<f32>(rxReader, rxWriter); break;
    case 5: Copy<Tevra_Vector_3>(rxReader, rxWriter); break;
    case 6: Copy<Tevra_Quat>(rxReader, rxWriter); break;
    case 7: Copy<Tevra_Matrix>(rxReader, rxWriter); break;
    case 8: Copy<Tevra_BoundingBox>(rxReader, rxWriter); break;
    case 9: Copy<char>(rxReader, rxWriter); break;
    default:
    {
        Tevra_String xText("left over");
        rxReader >> xText;
        rxWriter << xText;
        break;
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000)
        return 0;
    Tevra_Chunk_MemoryStream xReader(static_cast<u32>(uSize), static_cast<const void*>(pucData));
    static u8 s_aucOut[0x1000];
    Tevra_Chunk_Header xHeader;
    while (xReader.GetNewChunkID(xHeader))
    {
        // The header length, 16 to 116 bytes, from the type's last character.
        const u32 uHeaderBytes = 16 + 4 * ((xHeader.m_uType >> 24) % 26);
        if (!xReader.GetNewChunkHeader(xHeader, uHeaderBytes))
            break;
        Tevra_Chunk_MemoryStream xWriter(sizeof(s_aucOut), static_cast<void*>(s_aucOut));
        xWriter.BeginWriteChunk(xHeader.m_uType, xHeader.m_iVersion, xHeader.m_iFlags);
        for (u32 uStep = 0; uStep < 64 && xReader.Tell() < xReader.GetChunkEnd(); ++uStep)
        {
            u8 uSelector = 0;
            xReader >> uSelector;
            CopyValue(uSelector, xReader, xWriter);
        }
        xWriter.EndWriteChunk();
        // The flags decide whether bytes left unread are reported.
        if (!xReader.EndChunkRead(xHeader.m_iFlags & 1))
            break;
    }
    return 0;
}
