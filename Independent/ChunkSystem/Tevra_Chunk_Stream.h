#pragma once
// Chunk streams: the one object through which a chunk is read or written. A stream reads a chunk's type and
// header, keeps track of where the chunk ends, skips what a reader left unread, refuses to go on after a reader
// went past the end, and on the writing side fills in each chunk's size when the chunk is finished. Typed reads
// and writes run through four primitive operations that the concrete streams implement: over an open file
// (reading), over a save block (writing) and over a memory buffer (both).
//
// Chunk header (16 bytes, little-endian): type (four characters, the first in the lowest byte; 0 ends the list),
// size (the whole chunk: this header, the type's header extension and the body), version, flags. Each type has a
// fixed header length of 16 bytes or more; the words after the first 16 are the type's extension.
//
// Everything read is checked against what the stream holds: a header cut short, a size smaller than the header
// or running past the end of the stream, and a reader that went past its chunk's end put the stream in its error
// state, after which every chunk operation refuses.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_BoundingBox;
class Tevra_Matrix;
class Tevra_Quat;
class Tevra_String;
class Tevra_Vector_3;

struct Tevra_Chunk_Header
{
    static constexpr u32 MAX_EXTENSION_WORDS = (TEVRA_CHUNK_MAX_HEADER_BYTES - TEVRA_CHUNK_HEADER_BYTES) / 4;

    u32 m_uType = 0;
    s32 m_iSize = 0;
    s32 m_iVersion = 0;
    s32 m_iFlags = 0;
    u32 m_auExtension[MAX_EXTENSION_WORDS] = {}; // the type's header words after the common 16 bytes
    u32 m_uHeaderBytes = 0;                       // the header length the header was read with

    // The type's header word at byte offset uOffset of the header (16, 20, ...); 0 outside what was read.
    u32 GetWord(u32 uOffset) const;
    // The body's length: size minus the header length.
    u32 GetBodyBytes() const;
};

class Tevra_Chunk_Stream
{
public:
    enum eState : s32
    {
        STREAM_READY = 0,
        STREAM_END = 1,
        STREAM_READ_ID = 2,
        STREAM_READ_HEADER = 3,
        STREAM_WRITING_CHUNK = 4,
        STREAM_ERROR = -1,
    };

    virtual ~Tevra_Chunk_Stream();
    Tevra_Chunk_Stream(const Tevra_Chunk_Stream&) = delete;
    Tevra_Chunk_Stream& operator=(const Tevra_Chunk_Stream&) = delete;

    // ---- Primitive operations: each returns the count moved, or 0 on failure (nothing moved). ----
    virtual u32 Read(u32 uNumBytes, void* pDestination) = 0;
    // A count of 0 does nothing.
    virtual u32 Skip(u32 uNumBytes) = 0;
    // Overwrites bytes already written at an absolute position; moves neither the position nor the counter.
    virtual u32 Insert(u32 uNumBytes, const void* pSource, s32 iPosition) = 0;
    virtual u32 Write(u32 uNumBytes, const void* pSource) = 0;
    virtual s32 Tell() = 0;
    // The bytes the stream holds in all, or -1 when it cannot say; chunk sizes are checked against it.
    virtual s64 GetStreamSize() { return -1; }
    // The address of the next byte, for streams over memory; null otherwise.
    virtual const u8* GetCurrentPointer() const { return nullptr; }

    // ---- Reading chunks ----
    // Reads the next type into the header; true when a chunk follows. A zero type ends the list (STREAM_END);
    // a stream that ends without one fails (STREAM_ERROR).
    bool GetNewChunkID(Tevra_Chunk_Header& rxHeader);
    // Reads the rest of a header of uHeaderBytes bytes; true when it was read whole and fits the stream.
    bool GetNewChunkHeader(Tevra_Chunk_Header& rxHeader, u32 uHeaderBytes);
    // Moves to the chunk's end: unread bytes are skipped (reported when bWarn is set); a read past the end fails
    // the stream for good.
    bool EndChunkRead(bool bWarn);

    // Gives the stream up: it enters the error state (a loader that cannot go on calls it).
    void Abandon() { m_eState = STREAM_ERROR; }

    // ---- Writing chunks ----
    void BeginWriteChunk(u32 uType, s32 iVersion, s32 iFlags);
    // Stores the chunk's size; false when any byte of the chunk could not be stored.
    bool EndWriteChunk();
    void WritePadding(u32 uCount, u8 uValue);

    eState GetState() const { return m_eState; }
    u32 GetCurrentType() const { return m_uCurrentType; }
    s32 GetChunkEnd() const { return m_iChunkEnd; }
    s32 GetByteCount() const { return m_iByteCount; }
    // True once a primitive operation has failed on this stream.
    bool HasFailed() const { return m_bFailed; }

    // ---- Typed values: the raw little-endian bytes of each value. A failed read leaves the value zero. ----
    Tevra_Chunk_Stream& operator>>(s32& riValue);
    Tevra_Chunk_Stream& operator>>(u32& ruValue);
    Tevra_Chunk_Stream& operator>>(f32& rfValue);
    Tevra_Chunk_Stream& operator>>(s16& riValue);
    Tevra_Chunk_Stream& operator>>(u16& ruValue);
    Tevra_Chunk_Stream& operator>>(char16_t& rwcValue);
    Tevra_Chunk_Stream& operator>>(char& rcValue);
    Tevra_Chunk_Stream& operator>>(u8& ruValue);
    Tevra_Chunk_Stream& operator>>(bool& rbValue);
    Tevra_Chunk_Stream& operator>>(Tevra_Vector_3& rxValue);
    Tevra_Chunk_Stream& operator>>(Tevra_Quat& rxValue);
    Tevra_Chunk_Stream& operator>>(Tevra_Matrix& rxValue);
    Tevra_Chunk_Stream& operator>>(Tevra_BoundingBox& rxValue);
    // A chunk string; the no-string word leaves the string without text.
    Tevra_Chunk_Stream& operator>>(Tevra_String& rxValue);

    Tevra_Chunk_Stream& operator<<(s32 iValue);
    Tevra_Chunk_Stream& operator<<(u32 uValue);
    Tevra_Chunk_Stream& operator<<(f32 fValue);
    Tevra_Chunk_Stream& operator<<(s16 iValue);
    Tevra_Chunk_Stream& operator<<(u16 uValue);
    Tevra_Chunk_Stream& operator<<(char16_t wcValue);
    Tevra_Chunk_Stream& operator<<(char cValue);
    Tevra_Chunk_Stream& operator<<(u8 uValue);
    Tevra_Chunk_Stream& operator<<(bool bValue);
    Tevra_Chunk_Stream& operator<<(const Tevra_Vector_3& rxValue);
    Tevra_Chunk_Stream& operator<<(const Tevra_Quat& rxValue);
    Tevra_Chunk_Stream& operator<<(const Tevra_Matrix& rxValue);
    Tevra_Chunk_Stream& operator<<(const Tevra_BoundingBox& rxValue);
    Tevra_Chunk_Stream& operator<<(const Tevra_String& rxValue);

    // Arrays of 32-bit words, the count given by the caller.
    bool ReadWords(u32* puWords, u32 uCount);
    bool WriteWords(const u32* puWords, u32 uCount);

protected:
    Tevra_Chunk_Stream() = default;

    // Reads or writes one little-endian value of uBytes bytes (1, 2 or 4).
    u32 ReadValue(u32 uBytes);
    void WriteValue(u32 uValue, u32 uBytes);
    void ReadFloats(f32* pfValues, u32 uCount);
    void WriteFloats(const f32* pfValues, u32 uCount);
    // A failed operation is remembered (for the stream, and for the chunk being written); the error state is
    // reserved for chunk framing.
    void NoteFailure() { m_bFailed = m_bChunkFailed = true; }

    eState m_eState = STREAM_READY;
    u32 m_uCurrentType = 0;
    s32 m_iChunkEnd = -1;
    s32 m_iChunkStart = 0;
    s32 m_iByteCount = 0;
    bool m_bFailed = false;
    bool m_bChunkFailed = false;
};
