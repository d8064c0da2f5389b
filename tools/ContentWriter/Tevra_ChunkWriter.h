#pragma once
// The content writer: builds chunk files in memory the way the engine reads them. It writes the magic, chunks with
// their common header, header extension and body, strings padded to four bytes, wide text entries and the end
// marker, and gives the plain ("Tevra   ") or the compressed ("TevraCmp") form. A save block holds the same
// image (magic, chunks, end marker), so the writer builds save-block contents too.
//
// The format's constants come from the engine's own header (Independent/ChunkSystem/Tevra_ChunkFormat.h), so the
// writer and the readers cannot disagree. The writer is a tool: it uses the standard library's containers.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

#include <initializer_list>
#include <string>
#include <vector>

class Tevra_ChunkWriter
{
public:
    // Starts with the plain magic, or with nothing (for chunk bodies built apart from a file).
    explicit Tevra_ChunkWriter(bool bWriteMagic = true);

    // Raw little-endian values.
    void WriteBytes(const void* pData, std::size_t uSize);
    void WriteU8(u8 uValue);
    void WriteU16(u16 uValue);
    void WriteU32(u32 uValue);
    void WriteS32(s32 iValue);
    void WriteF32(f32 fValue);
    void WriteFill(std::size_t uCount, u8 uValue = 0);

    // A chunk string: the text, its NUL and zero bytes up to a multiple of four; null writes the no-string word.
    // Texts of 512 bytes or more (NUL included) do not fit a reader's buffer: they are refused (false) unless
    // bAllowOversized is set, which tests of the readers use on purpose.
    bool WriteString(const char* pcText, bool bAllowOversized = false);
    // A localised text entry: u32 length in 16-bit characters with the terminator, then the characters and the
    // terminator.
    void WriteTextEntry(const std::u16string& xText);

    // A chunk: the 16-byte common header with a placeholder size, then the header extension words. EndChunk()
    // stores the size (header and body). Chunks do not nest.
    void BeginChunk(u32 uType, s32 iVersion, s32 iFlags = 0, std::initializer_list<u32> xHeaderExtension = {});
    void BeginChunk(u32 uType, s32 iVersion, s32 iFlags, const std::vector<u32>& xHeaderExtension);
    void EndChunk();
    bool IsInChunk() const { return m_bInChunk; }

    // The 16 zero bytes that end a chunk list.
    void WriteEndMarker();

    std::size_t GetSize() const { return m_xData.size(); }
    const std::vector<u8>& GetData() const { return m_xData; }
    std::vector<u8>& GetData() { return m_xData; }

    // The compressed form of the whole image ("TevraCmp", package, coded data); empty on failure.
    std::vector<u8> GetCompressed() const;

    // Writes the image (plain or compressed) to a file; false when it cannot be written.
    bool SaveToFile(const std::string& xPath, bool bCompressed = false) const;

    // Stores a 32-bit value at an offset already written (for hand-made faults in tests).
    void PatchU32(std::size_t uOffset, u32 uValue);

private:
    std::vector<u8> m_xData;
    std::size_t m_uChunkStart = 0;
    bool m_bInChunk = false;
};

// Compresses any buffer into the "TevraCmp" form; empty on failure.
std::vector<u8> Tevra_CompressChunkImage(const std::vector<u8>& xPlain);
