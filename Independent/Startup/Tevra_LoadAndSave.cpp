#include "Independent/Startup/Tevra_LoadAndSave.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Chunk_Entity.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace
{
Tevra_LoadAndSave::ProjectHooks s_xHooks;

constexpr u32 MMUG = Tevra_MakeChunkID("MMUG");

bool HasMagic(const u8* pucBytes, u32 uSize)
{
    if (!pucBytes || uSize < TEVRA_CHUNK_MAGIC_BYTES)
        return false;
    for (u32 u = 0; u < TEVRA_CHUNK_MAGIC_COMPARED_BYTES; ++u)
        if (std::tolower(pucBytes[u]) != std::tolower(static_cast<unsigned char>(TEVRA_CHUNK_MAGIC[u])))
            return false;
    return true;
}

void CollectServerEntity(Tevra_Entity_Server* pxEntity, void* pUser)
{
    if (pxEntity && !pxEntity->IsDestroyPending())
        static_cast<std::vector<Tevra_Entity_Server*>*>(pUser)->push_back(pxEntity);
}

// One chunk of the walk, its type read. False refuses the chunk (and ends the walk).
bool LoadChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_MemoryStream& rxStream)
{
    switch (rxHeader.m_uType)
    {
    case TEVRA_CHUNK_ENTI:
    {
        if (!rxStream.GetNewChunkHeader(rxHeader, TEVRA_CHUNK_ENTI_HEADER_BYTES))
            return false;
        // A refused record is reported by the entity chunks and the walk goes on, as a level's load does.
        Tevra_Chunk_Entity::CreateEntity(rxHeader, rxStream.GetCurrentPointer(), rxHeader.GetBodyBytes());
        rxStream.Skip(rxHeader.GetBodyBytes());
        return rxStream.EndChunkRead(false);
    }
    case TEVRA_CHUNK_SMGM:
    {
        if (!rxStream.GetNewChunkHeader(rxHeader, Tevra_LoadAndSave::SMGM_HEADER_BYTES))
            return false;
        // The state is read through a stream over the body alone, so that it cannot read into the next chunk.
        Tevra_Chunk_MemoryStream xBody(rxHeader.GetBodyBytes(), static_cast<const void*>(rxStream.GetCurrentPointer()));
        const bool bRead = Tevra_Chunk_Entity::ReadStaticMessageState(rxHeader, xBody);
        if (!bRead)
            Tevra_InputRefusal::Report("Saved delayed messages refused");
        rxStream.Skip(rxHeader.GetBodyBytes());
        return rxStream.EndChunkRead(false) && bRead;
    }
    case MMUG:
    {
        if (!rxStream.GetNewChunkHeader(rxHeader, Tevra_LoadAndSave::MMUG_HEADER_BYTES))
            return false;
        const u8* pucChunk = rxStream.GetCurrentPointer() - Tevra_LoadAndSave::MMUG_HEADER_BYTES;
        // A music state that cannot be taken leaves the music as it is; the rest of the save still counts.
        Tevra_MetaMusic_System::LoadFromSaveBlock(pucChunk, static_cast<u32>(rxHeader.m_iSize));
        rxStream.Skip(rxHeader.GetBodyBytes());
        return rxStream.EndChunkRead(false);
    }
    default:
        if (s_xHooks.pfnLoadUnknownChunk && s_xHooks.pfnLoadUnknownChunk(rxHeader, rxStream))
            return rxStream.GetState() == Tevra_Chunk_Stream::STREAM_READY;
        Tevra_InputRefusal::Report("Save block chunk %c%c%c%c refused", TEVRA_CHUNK_TYPE_CHARS(rxHeader.m_uType));
        return false;
    }
}
} // namespace

void Tevra_LoadAndSave::SetProjectHooks(const ProjectHooks& rxHooks)
{
    s_xHooks = rxHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LoadAndSave::Save
//   Entities go in classification order (then GUID order), so that a load builds the engine's kinds before the
//   game's and two saves of one level are alike byte for byte.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LoadAndSave::Save(Tevra_SaveBlock& rxBlock)
{
    if (s_xHooks.pfnPreSave)
        s_xHooks.pfnPreSave();
    bool bWhole = true;
    {
        Tevra_Chunk_SaveBlockWriter xStream(&rxBlock);
        bWhole = Tevra_Chunk_Entity::WriteStaticMessageState(xStream);
    }

    std::vector<Tevra_Entity_Server*> xEntities;
    if (Tevra_Entity_System::IsInitialised())
        Tevra_Entity_System::ForEachServerEntity(&CollectServerEntity, &xEntities);
    std::sort(xEntities.begin(), xEntities.end(), [](const Tevra_Entity_Server* pxA, const Tevra_Entity_Server* pxB) {
        if (pxA->GetClassification() != pxB->GetClassification())
            return pxA->GetClassification() < pxB->GetClassification();
        return pxA->GetGuid() < pxB->GetGuid();
    });
    for (Tevra_Entity_Server* pxEntity : xEntities)
    {
        if (!bWhole)
            break;
        bWhole = Tevra_Chunk_Entity::WriteEntity(pxEntity, rxBlock);
        TEVRA_ASSERT((rxBlock.GetUsed() & 1u) == 0, "odd address");
    }

    if (bWhole)
    {
        const std::vector<u8> xMusic = Tevra_MetaMusic_System::SaveToSaveBlock();
        bWhole = rxBlock.Write(xMusic.data(), static_cast<s32>(xMusic.size()));
    }
    if (bWhole && s_xHooks.pfnSave)
        bWhole = s_xHooks.pfnSave(rxBlock);
    return bWhole && rxBlock.WriteEndMarker();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LoadAndSave::Load
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LoadAndSave::Load(const u8* pucBytes, u32 uSize, bool bClearFirst)
{
    if (!Tevra_InputRefusal::Verify(HasMagic(pucBytes, uSize), "Not a valid Tevra file."))
        return false;
    if (bClearFirst)
        ClearLevelState();

    Tevra_Chunk_MemoryStream xStream(uSize - TEVRA_CHUNK_MAGIC_BYTES,
                                     static_cast<const void*>(pucBytes + TEVRA_CHUNK_MAGIC_BYTES));
    Tevra_Chunk_Header xHeader;
    while (xStream.GetNewChunkID(xHeader))
    {
        if (!LoadChunk(xHeader, xStream))
        {
            xStream.Abandon();
            return false;
        }
    }
    return xStream.GetState() == Tevra_Chunk_Stream::STREAM_END;
}

bool Tevra_LoadAndSave::Load(const Tevra_SaveBlock& rxBlock, bool bClearFirst)
{
    return Load(rxBlock.GetStart(), rxBlock.GetUsed(), bClearFirst);
}

bool Tevra_LoadAndSave::LoadFile(const char* pcPath)
{
    ClearLevelState();
    return Tevra_Chunk_Loaders::LoadFile(pcPath);
}

void Tevra_LoadAndSave::ClearLevelState()
{
    if (Tevra_Entity_System::IsInitialised())
        Tevra_Entity_System::DestroyAllEntities();
    if (Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler())
        pxMessages->ClearDelayedMessages();
    // Every body belongs to an entity: none may be left once they have gone. One that is would be freed under
    // its owner, so the pools are then kept as they are.
    bool bInUse = false;
    for (s32 iType = 0; iType < TEVRA_NUM_DYNAMIC_BLOCK_TYPES; ++iType)
        bInUse = !TEVRA_VERIFY(!Tevra_Dynamics_System::GetNumberOfUsedBlocks(iType),
                               "!Tevra_Dynamics_System::GetNumberOfUsedBlocks(...)") ||
                 bInUse;
    if (!bInUse)
        Tevra_Dynamics_System::ResetLevel();
}
