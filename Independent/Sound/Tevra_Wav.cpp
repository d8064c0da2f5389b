#include "Independent/Sound/Tevra_Wav.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"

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

// The image's first 12 bytes: 0 u32 "RIFF", 4 u32 the size of what follows, 8 u32 the form type "WAVE".
struct RiffHeader
{
    u32 uId;
    u32 uSize;
    u32 uForm;

    void Read(Tevra_RecordReader& rxReader)
    {
        uId = rxReader.ReadU32();
        uSize = rxReader.ReadU32();
        uForm = rxReader.ReadU32();
    }
};

// A chunk's header: 0 u32 id, 4 u32 the size of its body (an odd body is followed by a pad byte).
struct ChunkHeader
{
    u32 uId;
    u32 uSize;

    void Read(Tevra_RecordReader& rxReader)
    {
        uId = rxReader.ReadU32();
        uSize = rxReader.ReadU32();
    }
};
} // namespace

void Tevra_WaveFormat::ReadBase(Tevra_RecordReader& rxReader)
{
    wFormatTag = rxReader.ReadU16();
    nChannels = rxReader.ReadU16();
    nSamplesPerSec = rxReader.ReadU32();
    nAvgBytesPerSec = rxReader.ReadU32();
    nBlockAlign = rxReader.ReadU16();
    wBitsPerSample = rxReader.ReadU16();
    cbSize = 0;
}

void Tevra_WaveFormat::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(wFormatTag);
    rxWriter.WriteU16(nChannels);
    rxWriter.WriteU32(nSamplesPerSec);
    rxWriter.WriteU32(nAvgBytesPerSec);
    rxWriter.WriteU16(nBlockAlign);
    rxWriter.WriteU16(wBitsPerSample);
    if (wFormatTag != TEVRA_WAVE_FORMAT_PCM)
        rxWriter.WriteU16(cbSize);
}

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
    Tevra_RecordReader xImage(m_pucImage, m_uImageSize);
    RiffHeader xRiff;
    xRiff.Read(xImage);
    if (xImage.Failed() || xRiff.uId != ID_RIFF || xRiff.uForm != ID_WAVE || xRiff.uSize < 4 ||
        xRiff.uSize > m_uImageSize - TEVRA_WAVE_CHUNK_HEADER_BYTES)
        return false;
    m_uRiffEnd = TEVRA_WAVE_CHUNK_HEADER_BYTES + xRiff.uSize;

    u32 uFormatOffset = 0;
    u32 uFormatSize = 0;
    if (!FindChunk(ID_FMT, uFormatOffset, uFormatSize) || uFormatSize < Tevra_WaveFormat::BASE_BYTES)
        return false;
    Tevra_RecordReader xChunk(m_pucImage + uFormatOffset, uFormatSize);
    Tevra_WaveFormat xFormat = {};
    xFormat.ReadBase(xChunk);
    const u8* pucExtra = nullptr;
    if (xFormat.wFormatTag != TEVRA_WAVE_FORMAT_PCM)
    {
        // Other formats carry their extra size and extra bytes inside the same chunk.
        xFormat.cbSize = xChunk.ReadU16();
        pucExtra = xChunk.ReadSpan(xFormat.cbSize);
    }
    if (xChunk.Failed())
        return false;
    if (xFormat.cbSize > 0)
    {
        m_pucExtra = TEVRA_NEW_ARRAY(u8, xFormat.cbSize);
        if (!m_pucExtra)
            return false;
        std::memcpy(m_pucExtra, pucExtra, xFormat.cbSize);
    }
    m_xFormat = xFormat;
    m_bHasFormat = true;
    return true;
}

// Walks the chunks inside the RIFF chunk from its first one. False when the id is not there before the end, or
// when a chunk on the way claims more bytes than the RIFF chunk has left.
bool Tevra_WavReader::FindChunk(u32 uId, u32& ruOffset, u32& ruSize) const
{
    Tevra_RecordReader xBody(m_pucImage, m_uRiffEnd);
    xBody.Skip(TEVRA_WAVE_RIFF_HEADER_BYTES);
    while (!xBody.Failed() && xBody.GetRemaining() >= TEVRA_WAVE_CHUNK_HEADER_BYTES)
    {
        ChunkHeader xChunk;
        xChunk.Read(xBody);
        if (xChunk.uSize > xBody.GetRemaining())
            return false;
        if (xChunk.uId == uId)
        {
            ruOffset = xBody.GetPosition();
            ruSize = xChunk.uSize;
            return true;
        }
        // The pad byte of an odd chunk may be missing at the very end.
        xBody.Skip(xChunk.uSize);
        if (xChunk.uSize & 1)
            xBody.Skip(xBody.GetRemaining() > 0 ? 1 : 0);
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
