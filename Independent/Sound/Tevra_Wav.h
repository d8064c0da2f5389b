#pragma once
// Tevra_WavReader: a RIFF WAVE image held in memory (the sound data of a resource file), read in place.
//
// The image, every field little-endian:
//   offset 0   "RIFF"   u32 size of what follows   "WAVE"
//   offset 12  chunks, each: 4-character id, u32 size, that many bytes, one pad byte when the size is odd
// The reader needs a "fmt " chunk and a "data" chunk among them; any others (fact, LIST, cue ...) are skipped.
//   "fmt "     the format (Tevra_WaveFormat below): 16 bytes for PCM (tag 1); any other tag carries a u16 extra
//              size after them and that many extra bytes
//   "data"     the sound data, read with Read
// A chunk that runs past the end of the RIFF chunk, or a RIFF chunk past the end of the image, is refused, and
// so is a format that needs more bytes than its "fmt " chunk holds. A refused image leaves no format behind.

#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

constexpr u16 TEVRA_WAVE_FORMAT_PCM = 1;

// The format of the sound data (the usual 18-byte wave format record; the extra bytes follow it). The body of a
// "fmt " chunk, offsets from its start:
//   0  u16 format tag (1 PCM)     2  u16 channels           4  u32 samples per second
//   8  u32 bytes per second       12 u16 block alignment    14 u16 bits per sample
//   16 u16 extra size (tags other than PCM only)            18 the extra bytes
struct Tevra_WaveFormat
{
    static constexpr u32 BASE_BYTES = 16; // what every "fmt " chunk holds
    static constexpr u32 BYTES = 18;      // with the extra size

    u16 wFormatTag;
    u16 nChannels;
    u32 nSamplesPerSec;
    u32 nAvgBytesPerSec;
    u16 nBlockAlign;
    u16 wBitsPerSample;
    u16 cbSize; // the number of extra format bytes

    // The first 16 bytes (the extra size is left 0).
    void ReadBase(Tevra_RecordReader& rxReader);
    // The 16 bytes, then for a tag other than PCM the extra size (the extra bytes are the caller's).
    void Write(Tevra_RecordWriter& rxWriter) const;
    u32 GetWrittenSize() const { return wFormatTag == TEVRA_WAVE_FORMAT_PCM ? BASE_BYTES : BYTES; }
};

constexpr u32 TEVRA_WAVE_RIFF_HEADER_BYTES = 12; // "RIFF", size, "WAVE"
constexpr u32 TEVRA_WAVE_CHUNK_HEADER_BYTES = 8; // id, size

class Tevra_WavReader
{
public:
    Tevra_WavReader() = default;
    ~Tevra_WavReader();
    Tevra_WavReader(const Tevra_WavReader&) = delete;
    Tevra_WavReader& operator=(const Tevra_WavReader&) = delete;

    // Reads the header of the image and goes to the start of its sound data. The bytes are read in place and
    // must stay alive until Close. False when the image is refused (nothing is kept then).
    bool OpenFromMemory(const u8* pucBytes, u32 uSize);
    // Copies up to uCount bytes of sound data; the count copied (less at the data's end) goes to ruRead. False
    // when no image is open.
    bool Read(u32 uCount, u8* pucDestination, u32& ruRead);
    // Forgets the image and the format.
    void Close();

    // The format, or none before an image is open.
    const Tevra_WaveFormat* GetFormat() const { return m_bHasFormat ? &m_xFormat : nullptr; }
    // 18 plus the extra bytes.
    u32 GetFormatSize() const { return m_bHasFormat ? Tevra_WaveFormat::BYTES + m_xFormat.cbSize : 0; }
    const u8* GetExtraFormatBytes() const { return m_pucExtra; }
    // The size of the "data" chunk, and what is left of it to read.
    u32 GetDataSize() const { return m_uDataSize; }
    u32 GetDataLeft() const { return m_uDataLeft; }

private:
    bool ReadHeader();
    bool FindChunk(u32 uId, u32& ruOffset, u32& ruSize) const;
    void FreeFormat();

    const u8* m_pucImage = nullptr;
    u32 m_uImageSize = 0;
    u32 m_uRiffEnd = 0;    // one past the RIFF chunk's last byte
    u32 m_uDataOffset = 0; // where the next Read starts
    u32 m_uDataSize = 0;
    u32 m_uDataLeft = 0;
    Tevra_WaveFormat m_xFormat = {};
    u8* m_pucExtra = nullptr; // cbSize extra format bytes, owned
    bool m_bHasFormat = false;
};
