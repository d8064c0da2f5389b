#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_AnimTemplates.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_MissionData.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_RequiredTannoySounds.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_WeaponDamageTable.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"

bool GLYNT_Chunk_ProcessProjectChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream)
{
    switch (rxHeader.m_uType)
    {
    case GLYNT_CHUNK_MISD:
        if (rxStream.GetNewChunkHeader(rxHeader, GLYNT_CHUNK_MISD_HEADER_BYTES))
            GLYNT_Chunk_MissionData::Process(rxStream, rxHeader);
        return true;
    case GLYNT_CHUNK_GLOB:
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
    default:
        return false;
    }
}
