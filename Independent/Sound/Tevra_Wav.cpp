#include "Independent/Sound/Tevra_Wav.h"

#include "Independent/Core/Memory/Tevra_New.h"

#include <cstring>

namespace
{
constexpr u32 MakeId(const char (&acText)[5])
{
    return static_cast<u32>(static_cast<u8>(acText[0])) | static_cast<u32>(static_cast<u8>(acText[1])) << 8 |
           static_cast<u32>(static_cast<u8>(acText[2])) << 16 | static_cast<u32>(static_cast<u8>(acText[3])) << 24;
}

constexpr u32 ID_RIFF = MakeId("RIFF");
constexpr u32 ID_WAVE = MakeId("WAVE");
constexpr u32 ID_FMT = MakeId("fmt ");
constexpr u32 ID_DATA = MakeId("data");

u16 Read16(const u8* pucBytes)
{
    return static_cast<u16>(pucBytes[0] | pucBytes[1] << 8);
}

u32 Read32(const u8* pucBytes)
{
    return static_cast<u32>(pucBytes[0]) | static_cast<u32>(pucBytes[1]) << 8 | static_cast<u32>(pucBytes[2]) << 16 |
           static_cast<u32>(pucBytes[3]) << 24;
}
} // namespace

Tevra_WavReader::~Tevra_WavReader()
{
    Close();
}

bool Tevra_WavReader::OpenFromMemory(const u8* pucBytes, u32 uSize)
{
    Close();
    if (!pucBytes)
        return false;
    m_pucImage = pucBytes;
    m_uImageSize = uSize;
    u32 uDataOffset = 0;
    u32 uDataSize = 0;
    if (!ReadHeader() || !FindChunk(ID_DATA, uDataOffset, uDataSize))
    {
        Close();
        return false;
    }
    m_uDataOffset = uDataOffset;
    m_uDataSize = uDataSize;
    m_uDataLeft = uDataSize;
    return true;
}

// The RIFF chunk, then the format from the "fmt " chunk. Every read stays inside the chunk it belongs to.
bool Tevra_WavReader::ReadHeader()
{
    if (m_uImageSize < TEVRA_WAVE_RIFF_HEADER_BYTES || Read32(m_pucImage) != ID_RIFF ||
        Read32(m_pucImage + 8) != ID_WAVE)
        return false;
    const u32 uRiffSize = Read32(m_pucImage + 4);
    if (uRiffSize < 4 || uRiffSize > m_uImageSize - TEVRA_WAVE_CHUNK_HEADER_BYTES)
        return false;
    m_uRiffEnd = TEVRA_WAVE_CHUNK_HEADER_BYTES + uRiffSize;

    u32 uFormatOffset = 0;
    u32 uFormatSize = 0;
    if (!FindChunk(ID_FMT, uFormatOffset, uFormatSize) || uFormatSize < Tevra_WaveFormat::BASE_BYTES)
        return false;
    const u8* pucFormat = m_pucImage + uFormatOffset;
    Tevra_WaveFormat xFormat = {};
    xFormat.wFormatTag = Read16(pucFormat);
    xFormat.nChannels = Read16(pucFormat + 2);
    xFormat.nSamplesPerSec = Read32(pucFormat + 4);
    xFormat.nAvgBytesPerSec = Read32(pucFormat + 8);
    xFormat.nBlockAlign = Read16(pucFormat + 12);
    xFormat.wBitsPerSample = Read16(pucFormat + 14);
    xFormat.cbSize = 0;
    if (xFormat.wFormatTag != TEVRA_WAVE_FORMAT_PCM)
    {
        // Other formats carry their extra size and extra bytes inside the same chunk.
        if (uFormatSize < Tevra_WaveFormat::BYTES)
            return false;
        xFormat.cbSize = Read16(pucFormat + Tevra_WaveFormat::BASE_BYTES);
        if (xFormat.cbSize > uFormatSize - Tevra_WaveFormat::BYTES)
            return false;
        if (xFormat.cbSize > 0)
        {
            m_pucExtra = TEVRA_NEW_ARRAY(u8, xFormat.cbSize);
            if (!m_pucExtra)
                return false;
            std::memcpy(m_pucExtra, pucFormat + Tevra_WaveFormat::BYTES, xFormat.cbSize);
        }
    }
    m_xFormat = xFormat;
    m_bHasFormat = true;
    return true;
}

// Walks the chunks inside the RIFF chunk from its first one. False when the id is not there before the end, or
// when a chunk on the way claims more bytes than the RIFF chunk has left.
bool Tevra_WavReader::FindChunk(u32 uId, u32& ruOffset, u32& ruSize) const
{
    u32 uOffset = TEVRA_WAVE_RIFF_HEADER_BYTES;
    while (m_uRiffEnd - uOffset >= TEVRA_WAVE_CHUNK_HEADER_BYTES)
    {
        const u32 uChunkId = Read32(m_pucImage + uOffset);
        const u32 uChunkSize = Read32(m_pucImage + uOffset + 4);
        const u32 uBody = uOffset + TEVRA_WAVE_CHUNK_HEADER_BYTES;
        if (uChunkSize > m_uRiffEnd - uBody)
            return false;
        if (uChunkId == uId)
        {
            ruOffset = uBody;
            ruSize = uChunkSize;
            return true;
        }
        const u64 uNext = static_cast<u64>(uBody) + uChunkSize + (uChunkSize & 1);
        if (uNext >= m_uRiffEnd)
            return false;
        uOffset = static_cast<u32>(uNext);
    }
    return false;
}

bool Tevra_WavReader::Read(u32 uCount, u8* pucDestination, u32& ruRead)
{
    ruRead = 0;
    if (!m_bHasFormat || !m_pucImage || (uCount > 0 && !pucDestination))
        return false;
    const u32 uCopy = uCount < m_uDataLeft ? uCount : m_uDataLeft;
    if (uCopy > 0)
        std::memcpy(pucDestination, m_pucImage + m_uDataOffset, uCopy);
    m_uDataOffset += uCopy;
    m_uDataLeft -= uCopy;
    ruRead = uCopy;
    return true;
}

void Tevra_WavReader::FreeFormat()
{
    TEVRA_DELETE_ARRAY(m_pucExtra);
    m_xFormat = {};
    m_bHasFormat = false;
}

void Tevra_WavReader::Close()
{
    FreeFormat();
    m_pucImage = nullptr;
    m_uImageSize = 0;
    m_uRiffEnd = 0;
    m_uDataOffset = 0;
    m_uDataSize = 0;
    m_uDataLeft = 0;
}
