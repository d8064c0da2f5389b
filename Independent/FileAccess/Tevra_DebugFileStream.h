#pragma once
// A plain read-or-write stream over a file, used where the engine writes files of its own (screenshots and their
// batch files). Paths are resolved like every other engine path.

#include "Independent/Core/Tevra_String.h"
#include "Independent/FileAccess/Tevra_Stream.h"

class Tevra_DebugFileStream : public Tevra_Stream
{
public:
    enum eOpenType : u32
    {
        OPEN_READ = 0,
        OPEN_WRITE = 1, // creates or empties the file
    };

    Tevra_DebugFileStream() = default;
    ~Tevra_DebugFileStream() override;
    Tevra_DebugFileStream(const Tevra_DebugFileStream&) = delete;
    Tevra_DebugFileStream& operator=(const Tevra_DebugFileStream&) = delete;

    // Stores the name and opens; a stream with a file open refuses.
    bool Open(const char* pcPath, u32 uType);
    bool OpenForWriting(const char* pcPath) { return Open(pcPath, OPEN_WRITE); }

    bool Open(u32 uType) override;
    u32 Read(u32 uNumBytes, void* pDestination) override;
    s32 Skip(s32 iDistance) override;
    u32 Write(u32 uNumBytes, const void* pSource) override;
    u32 Tell() override;
    u32 GetSize() override;
    bool Close() override;
    bool SetCurrentPosition(u32 uPosition) override;

    bool IsOpenForReading() const { return m_bIsOpen && m_uOpenType == OPEN_READ; }
    bool IsOpenForWriting() const { return m_bIsOpen && m_uOpenType == OPEN_WRITE; }
    const char* GetFileName() const { return m_xFileName.GetTextOrEmpty(); }

private:
    u32 m_uOpenType = OPEN_READ;
    Tevra_String m_xFileName;
    int m_iDescriptor = -1; // -1 when closed
};
