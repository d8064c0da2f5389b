#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

Tevra_Chunk_Body::Tevra_Chunk_Body(s32 iFileHandle, u32 uBytes) : m_uBytes(uBytes)
{
    if (uBytes == 0)
    {
        m_bRead = true;
        return;
    }
    m_pucBytes = TEVRA_NEW_ARRAY(u8, uBytes);
    m_bRead = m_pucBytes && Tevra_FileAccess::Read(iFileHandle, m_pucBytes, static_cast<s32>(uBytes));
}

Tevra_Chunk_Body::~Tevra_Chunk_Body()
{
    TEVRA_DELETE_ARRAY(m_pucBytes);
}
