#pragma once
// Shared by the hierarchy chunk readers: a chunk's body read whole into temporary storage, and a bounded stream
// over it that tells how many bytes are left, so that every count is checked against the chunk before storage
// is made for it and no read can leave the body.

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

// The body of the chunk whose header the loader has just read, from the open file.
class Tevra_Chunk_HierarchyFileBody
{
public:
    Tevra_Chunk_HierarchyFileBody(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    ~Tevra_Chunk_HierarchyFileBody();
    Tevra_Chunk_HierarchyFileBody(const Tevra_Chunk_HierarchyFileBody&) = delete;
    Tevra_Chunk_HierarchyFileBody& operator=(const Tevra_Chunk_HierarchyFileBody&) = delete;

    // False (reported) when the body could not be had or read.
    bool IsRead() const { return m_bRead; }
    const u8* GetBytes() const { return m_pucBytes; }
    u32 GetSize() const { return m_uBytes; }

private:
    u8* m_pucBytes = nullptr;
    u32 m_uBytes;
    bool m_bRead = false;
};

// The loader's form of a reader of bodies in memory: the body of the chunk just met is read from the file and
// handed over.
template <bool (*Reader)(const Tevra_Chunk_Header&, const u8*, u32)>
bool Tevra_Chunk_ProcessBodyFromFile(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_HierarchyFileBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    return Reader(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

class Tevra_Chunk_HierarchyReader : public Tevra_Chunk_MemoryStream
{
public:
    Tevra_Chunk_HierarchyReader(u32 uType, const u8* pucBody, u32 uBodyBytes);

    u32 Left() { return m_uBodyBytes - static_cast<u32>(Tell()); }
    // True when uCount records of uRecordBytes bytes each fit in what is left.
    bool Fits(u32 uCount, u32 uRecordBytes) { return uRecordBytes == 0 || uCount <= Left() / uRecordBytes; }
    // A count read from the chunk: true when it is not negative and that many records of at least uRecordBytes
    // bytes fit; otherwise reported (with the chunk's type) and false.
    bool CheckCount(s32 iCount, u32 uRecordBytes, const char* pcWhat);
    // The end of a reader that understood its chunk: a body cut short is reported and refused (false); bytes left
    // unread are reported, as the loader reports them.
    bool Finish();
    // Reports that the body ended before what its counts promise.
    void ReportCutShort();

    u32 GetType() const { return m_uType; }

private:
    u32 m_uType;
    u32 m_uBodyBytes;
};
