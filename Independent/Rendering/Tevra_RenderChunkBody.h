#pragma once
// Shared by the render chunk readers (TEXT, TXFL, MTRL, TTXT, FONT, FNTK): a chunk's body read whole from the
// open file into temporary storage, read through a bounded record reader, so that no count from the file can
// make a read leave the body, and every count is checked against what is left before storage is made for it.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_RenderChunkBody
{
public:
    Tevra_RenderChunkBody(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    ~Tevra_RenderChunkBody();
    Tevra_RenderChunkBody(const Tevra_RenderChunkBody&) = delete;
    Tevra_RenderChunkBody& operator=(const Tevra_RenderChunkBody&) = delete;

    // False (reported) when the body could not be had or read.
    bool IsRead() const { return m_bRead; }
    Tevra_RecordReader& Reader() { return m_xReader; }

private:
    u8* m_pucBytes = nullptr;
    u32 m_uBytes;
    bool m_bRead = false;
    Tevra_RecordReader m_xReader;
};

namespace Tevra_RenderChunk
{
// Room for any chunk string with its terminator.
constexpr u32 NAME_CHARS = 512;

// A chunk string: NUL-terminated, padded with zeros to a multiple of 4 bytes; the word 00 FF FF 00 stands for
// none (an empty text, and false from pbPresent). At most uCapacity - 1 characters are kept (the rest is read and
// dropped); a string of more than 512 bytes or one that runs past the body fails the reader.
void ReadString(Tevra_RecordReader& rxReader, char* pcText, u32 uCapacity, bool* pbPresent = nullptr);

// A fixed field of uBytes bytes holding a NUL-terminated text: the text up to its NUL, cut to uCapacity - 1
// characters; a field without a NUL is taken whole (cut the same way), never read beyond.
void ReadFixedText(Tevra_RecordReader& rxReader, u32 uBytes, char* pcText, u32 uCapacity);

// True when iCount records of uRecordBytes bytes (at least) fit in what is left; otherwise reported with the
// chunk's type and what the count counts, and the reader fails.
bool CheckCount(Tevra_RecordReader& rxReader, s32 iCount, u32 uRecordBytes, u32 uType, const char* pcWhat);
} // namespace Tevra_RenderChunk
