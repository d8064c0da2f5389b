#pragma once
// A chunk's body read whole into tracked storage, for readers that parse it through a bounded memory stream: every
// read then stays inside the chunk whatever its contents claim.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Body
{
public:
    // Reads uBytes from the open file; IsRead() says whether all of them came.
    Tevra_Chunk_Body(s32 iFileHandle, u32 uBytes);
    ~Tevra_Chunk_Body();
    Tevra_Chunk_Body(const Tevra_Chunk_Body&) = delete;
    Tevra_Chunk_Body& operator=(const Tevra_Chunk_Body&) = delete;

    bool IsRead() const { return m_bRead; }
    const u8* GetBytes() const { return m_pucBytes; }
    u32 GetSize() const { return m_uBytes; }

private:
    u8* m_pucBytes = nullptr;
    u32 m_uBytes;
    bool m_bRead = false;
};
