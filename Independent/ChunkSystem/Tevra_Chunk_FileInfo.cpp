#include "Independent/ChunkSystem/Tevra_Chunk_FileInfo.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

bool Tevra_Chunk_FileInfo::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 Version = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_FILEINFO_VERSION && Version >= 0, "Unknown chunk version"))
        return false;
    u8 aucTotal[4];
    if (rxHeader.GetBodyBytes() < 4 || !Tevra_FileAccess::Read(iFileHandle, aucTotal, 4))
        return false;
    const u32 uTotalSize = Tevra_ReadLE32(aucTotal);
    if (Tevra_Chunk_Loaders::GetLoadDepth() == 0 && uTotalSize != 0)
        Tevra_Chunk_Loaders::SetLoadTotalSize(uTotalSize);
    if (Version >= 1 && rxHeader.GetBodyBytes() >= 8)
        Tevra_FileAccess::Skip(iFileHandle, 4);
    return true;
}
