/*
 * Routes each chunk type that belongs to the game to its reader. GLYNT_Chunk_ProcessProjectChunk
 * switches on the type, has the stream fetch the header again at the size this type uses, and
 * calls the reader only if that succeeds. Compiled UI layouts are the one type handled here, by
 * ProcessLayout, which buffers the body for the UI system.
 */
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_AnimTemplates.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_MissionData.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_RequiredTannoySounds.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_WeaponDamageTable.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/UI/Tevra_UI_System.h"

namespace
{
// A compiled layout: the whole body goes to the UI system, which checks it before it builds anything.
void ProcessLayout(Tevra_Chunk_FileReader& rxStream, const Tevra_Chunk_Header& rxHeader)
{
    const u32 uBytes = rxHeader.GetBodyBytes();
    // The size comes from the file, so it is limited before it decides an allocation. A refused
    // layout returns with its body unread.
    if (!Tevra_InputRefusal::Verify(uBytes <= GLYNT_CHUNK_UIXL_MAX_BODY_BYTES, "UIXL: a layout of %u bytes is refused",
                                    uBytes))
        return;
    // At least one byte is requested, so an empty layout still gets a real buffer and takes the
    // same path as the others.
    u8* pucBody = TEVRA_NEW_ARRAY(u8, uBytes > 0 ? uBytes : 1);
    if (!pucBody)
        return;
    // Only a body read in full reaches the UI system. The buffer is deleted straight afterwards,
    // so nothing may keep a pointer into it.
    if (rxStream.Read(uBytes, pucBody) == uBytes && !rxStream.HasFailed())
        Tevra_UI_System::LoadFromChunk(pucBody, uBytes);
    TEVRA_DELETE_ARRAY(pucBody);
}
} // namespace

// True means that the type belongs to the game, not that the chunk was read: a failed header and
// the readers' own results are both dropped here. The header parameter is not const because
// GetNewChunkHeader is given it to work on, and the readers then see its state after that call.
bool GLYNT_Chunk_ProcessProjectChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream)
{
    switch (rxHeader.m_uType)
    {
    case GLYNT_CHUNK_MISD:
        // Each case follows this pattern with its own header size. A new type must also return
        // true when its header fails, as false would tell the caller that the type is unknown.
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_MISD_HEADER_BYTES))
            GLYNT_Chunk_MissionData::Process(rxStream, rxHeader);
        return true;
    case GLYNT_CHUNK_GLOB:
        // This reader is handed just the version, where the others get the whole header.
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_GLOB_HEADER_BYTES))
            GLYNT_GlobalParameters::ReadChunk(rxStream, rxHeader.m_iVersion);
        return true;
    case GLYNT_CHUNK_ANTM:
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_ANTM_HEADER_BYTES))
            GLYNT_Chunk_AnimTemplates::Process(rxStream, rxHeader);
        return true;
    case GLYNT_CHUNK_WEAP:
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_WEAP_HEADER_BYTES))
            GLYNT_Chunk_WeaponDamageTable::Process(rxStream, rxHeader);
        return true;
    case GLYNT_CHUNK_RQTS:
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_RQTS_HEADER_BYTES))
            GLYNT_Chunk_RequiredTannoySounds::Process(rxStream, rxHeader);
        return true;
    case GLYNT_CHUNK_NAVD:
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_NAVD_HEADER_BYTES))
            GLYNT_Chunk_NavigationData::Process(rxStream, rxHeader);
        return true;
    case GLYNT_CHUNK_UIXL:
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_UIXL_HEADER_BYTES))
            ProcessLayout(rxStream, rxHeader);
        return true;
    default:
        return false;
    }
}
