/*
 * Builds a chunk image by appending to one byte vector, through WriteBytes, WriteFill or a push.
 * BeginChunk remembers where the chunk starts and leaves its size at zero; EndChunk goes back and
 * patches it. Saving and compressing take the vector as it stands, so the last chunk must be
 * closed and any end marker written first.
 */
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include "Independent/Compression/Tevra_HuffmanCompressor.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"

#include <cstdio>
#include <cstring>

Tevra_ChunkWriter::Tevra_ChunkWriter(bool bWriteMagic)
{
    if (bWriteMagic)
        WriteBytes(TEVRA_CHUNK_MAGIC, TEVRA_CHUNK_MAGIC_BYTES);
}

void Tevra_ChunkWriter::WriteBytes(const void* pData, std::size_t uSize)
{
    // An empty source may have a null pointer, which memcpy must not be given.
    if (uSize == 0)
        return;
    // The resize can move the vector's storage, so pData must not point into this writer's own
    // data.
    const std::size_t uOld = m_xData.size();
    m_xData.resize(uOld + uSize);
    std::memcpy(m_xData.data() + uOld, pData, uSize);
}

void Tevra_ChunkWriter::WriteU8(u8 uValue)
{
    m_xData.push_back(uValue);
}

void Tevra_ChunkWriter::WriteU16(u16 uValue)
{
    u8 aucBytes[2];
    Tevra_WriteLE16(aucBytes, uValue);
    WriteBytes(aucBytes, 2);
}

void Tevra_ChunkWriter::WriteU32(u32 uValue)
{
    u8 aucBytes[4];
    Tevra_WriteLE32(aucBytes, uValue);
    WriteBytes(aucBytes, 4);
}

void Tevra_ChunkWriter::WriteS32(s32 iValue)
{
    WriteU32(static_cast<u32>(iValue));
}

void Tevra_ChunkWriter::WriteF32(f32 fValue)
{
    u32 uBits;
    // Copies the bit pattern, where a cast would convert the value to an integer.
    std::memcpy(&uBits, &fValue, 4);
    WriteU32(uBits);
}

void Tevra_ChunkWriter::WriteFill(std::size_t uCount, u8 uValue)
{
    m_xData.insert(m_xData.end(), uCount, uValue);
}

bool Tevra_ChunkWriter::WriteString(const char* pcText, bool bAllowOversized)
{
    if (!pcText)
    {
        WriteU32(TEVRA_STREAM_NULL_STRING);
        return true;
    }
    const std::size_t uLength = std::strlen(pcText);
    // The test comes before the first byte is written, so a refused string leaves the image
    // unchanged.
    if (uLength + 1 > TEVRA_STREAM_MAX_STRING_BYTES && !bAllowOversized)
        return false;
    WriteBytes(pcText, uLength + 1);
    // For "bush" the text and NUL take 5 bytes, and (4 - 1) % 4 adds 3 to reach 8. The outer % 4
    // turns 4 into 0 when the length already fits, as with 7 characters and the NUL.
    WriteFill((4 - (uLength + 1) % 4) % 4);
    return true;
}

void Tevra_ChunkWriter::WriteTextEntry(const std::u16string& xText)
{
    // Text entries get no padding: two characters give the count 3 and 6 bytes of text, 10 bytes
    // in all, so the next entry may start off a four-byte boundary.
    WriteU32(static_cast<u32>(xText.size() + 1));
    for (char16_t cCharacter : xText)
        WriteU16(static_cast<u16>(cCharacter));
    WriteU16(0);
}

void Tevra_ChunkWriter::BeginChunk(u32 uType, s32 iVersion, s32 iFlags, std::initializer_list<u32> xHeaderExtension)
{
    // Building the vector explicitly selects the other overload; passing the list on would call
    // this one again.
    BeginChunk(uType, iVersion, iFlags, std::vector<u32>(xHeaderExtension));
}

void Tevra_ChunkWriter::BeginChunk(u32 uType, s32 iVersion, s32 iFlags, const std::vector<u32>& xHeaderExtension)
{
    // There is only one m_uChunkStart, so an open chunk must get its size before the start is
    // overwritten.
    if (m_bInChunk)
        EndChunk();
    m_uChunkStart = m_xData.size();
    m_bInChunk = true;
    WriteU32(uType);
    WriteU32(0);
    WriteS32(iVersion);
    WriteS32(iFlags);
    for (u32 uWord : xHeaderExtension)
        WriteU32(uWord);
}

void Tevra_ChunkWriter::EndChunk()
{
    if (!m_bInChunk)
        return;
    // The size word lies 4 bytes after the chunk's start, behind the type, and counts from that
    // start, header included.
    PatchU32(m_uChunkStart + 4, static_cast<u32>(m_xData.size() - m_uChunkStart));
    m_bInChunk = false;
}

void Tevra_ChunkWriter::WriteEndMarker()
{
    // Closing first keeps the marker's bytes out of the last chunk's size.
    if (m_bInChunk)
        EndChunk();
    WriteFill(TEVRA_CHUNK_END_MARKER_BYTES);
}

void Tevra_ChunkWriter::PatchU32(std::size_t uOffset, u32 uValue)
{
    // An offset whose four bytes do not all lie inside the image is ignored.
    if (uOffset + 4 <= m_xData.size())
        Tevra_WriteLE32(m_xData.data() + uOffset, uValue);
}

std::vector<u8> Tevra_CompressChunkImage(const std::vector<u8>& xPlain)
{
    u8* pucCompressed = nullptr;
    u32 uSize = 0;
    std::vector<u8> xResult;
    // The compressor takes a 32-bit size, so a larger image is refused before the cast could cut
    // it short.
    if (xPlain.size() > 0xFFFFFFFFu ||
        !Tevra_HuffmanCompressor::Compress(xPlain.data(), static_cast<u32>(xPlain.size()), false, &pucCompressed,
                                           &uSize))
        return xResult;
    xResult.assign(pucCompressed, pucCompressed + uSize);
    // The compressor hands over a buffer from the engine's memory, so it is copied and then freed
    // there, not with delete.
    Tevra_MemoryManagement::Free(pucCompressed, Tevra_MemoryManagement::KIND_DEALLOCATE);
    return xResult;
}

std::vector<u8> Tevra_ChunkWriter::GetCompressed() const
{
    return Tevra_CompressChunkImage(m_xData);
}

bool Tevra_ChunkWriter::SaveToFile(const std::string& xPath, bool bCompressed) const
{
    const std::vector<u8> xCompressed = bCompressed ? GetCompressed() : std::vector<u8>();
    const std::vector<u8>& rxImage = bCompressed ? xCompressed : m_xData;
    // Only for the compressed form does empty mean failure; an empty plain image still makes an
    // empty file.
    if (bCompressed && rxImage.empty())
        return false;
    FILE* pxFile = std::fopen(xPath.c_str(), "wb");
    if (!pxFile)
        return false;
    bool bWritten = std::fwrite(rxImage.data(), 1, rxImage.size(), pxFile) == rxImage.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may only fail to be written then.
    bWritten = std::fclose(pxFile) == 0 && bWritten;
    return bWritten;
}
