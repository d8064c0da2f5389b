// The level's navigation data block, as the body of a navd chunk, read by the chunk reader and then by the free
// AI's navigation layer over a small fixed graph (eight waypoints in a row, five coverpoints). File input never
// raises an assertion; a block that is refused leaves the indirect cover as it was; what is taken only names
// waypoints of the graph, at most three per coverpoint, and a covert search over it stays within the graph.

#include "FuzzSupport.h"
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"
#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr u16 NUM_WAYPOINTS = 8;
constexpr s32 NUM_COVERPOINTS = 5;

// Waypoints 2 apart along x, each connected to the next both ways; coverpoint c belongs to waypoint c as type 0.
void InstallGraph()
{
    Tevra_AI_Navigation_System::LoadedGraph xGraph;
    xGraph.m_usNumWaypoints = NUM_WAYPOINTS;
    xGraph.m_pxWaypoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Waypoint, NUM_WAYPOINTS);
    xGraph.m_uNumConnections = 2u * (NUM_WAYPOINTS - 1);
    xGraph.m_pxConnections = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Connection, xGraph.m_uNumConnections);
    u32 uNext = 0;
    for (u16 w = 0; w < NUM_WAYPOINTS; ++w)
    {
        Tevra_AI_Navigation_Waypoint& rxWaypoint = xGraph.m_pxWaypoints[w];
        rxWaypoint.m_xPosition = Tevra_Vector_3(2.0f * w, 0.0f, 0.0f);
        rxWaypoint.m_fRadius = 1.5f;
        rxWaypoint.m_pxConnections = &xGraph.m_pxConnections[uNext];
        for (const s32 iTarget : {w - 1, w + 1})
        {
            if (iTarget < 0 || iTarget >= NUM_WAYPOINTS)
                continue;
            xGraph.m_pxConnections[uNext].m_usTargetWaypoint = static_cast<u16>(iTarget);
            xGraph.m_pxConnections[uNext].m_fCost = 2.0f;
            ++uNext;
            ++rxWaypoint.m_ucNumConnections;
        }
    }
    xGraph.m_iNumCoverpoints = NUM_COVERPOINTS;
    xGraph.m_pxCoverpoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Coverpoint, NUM_COVERPOINTS);
    xGraph.m_uNumCoverpointRefs = NUM_COVERPOINTS;
    xGraph.m_pusCoverpointRefs = TEVRA_NEW_ARRAY(u16, NUM_COVERPOINTS);
    xGraph.m_pxPerVertexCoverpointData = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_PerVertexCoverpointData, NUM_WAYPOINTS);
    for (u16 c = 0; c < NUM_COVERPOINTS; ++c)
    {
        xGraph.m_pxCoverpoints[c].m_xPosition = Tevra_Vector_3(2.0f * c, 0.0f, 1.0f);
        xGraph.m_pusCoverpointRefs[c] = c;
        xGraph.m_pxPerVertexCoverpointData[c].m_pusCoverpoints[0] = &xGraph.m_pusCoverpointRefs[c];
        xGraph.m_pxPerVertexCoverpointData[c].m_ausNumCoverpoints[0] = 1;
    }
    FuzzSupport::Check(Tevra_AI_Navigation_System::GetCurrentHandler().AdoptGraph(xGraph));
}

std::vector<GLYNT_AI_Navigation_IndirectCover> Table(const GLYNT_AI_Navigation& rxLayer)
{
    std::vector<GLYNT_AI_Navigation_IndirectCover> xTable;
    for (s32 c = 0; c < rxLayer.GetNumCoverpoints(); ++c)
        xTable.push_back(*rxLayer.GetIndirectCover(c));
    return xTable;
}

bool SameTable(const std::vector<GLYNT_AI_Navigation_IndirectCover>& rxA,
               const std::vector<GLYNT_AI_Navigation_IndirectCover>& rxB)
{
    if (rxA.size() != rxB.size())
        return false;
    for (size_t u = 0; u < rxA.size(); ++u)
    {
        if (std::memcmp(rxA[u].m_ausWaypoints, rxB[u].m_ausWaypoints, sizeof(rxA[u].m_ausWaypoints)) != 0 ||
            rxA[u].m_usNumWaypoints != rxB[u].m_usNumWaypoints)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    InstallGraph();
    // The graph goes before the memory manager's leak report at exit.
    std::atexit([] { Tevra_AI_Navigation_System::Shutdown(); });
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    // An empty chunk is the container's concern (fuzz_chunk_stream), not the block's.
    if (uSize == 0 || uSize > 0x10000)
        return 0;
    // The block as a navd chunk of the level file.
    std::vector<u8> xFile(16 + uSize, 0);
    const u32 auHeader[4] = {GLYNT_CHUNK_NAVD, static_cast<u32>(16 + uSize),
                             static_cast<u32>(GLYNT_CHUNK_NAVD_VERSION), 0};
    for (u32 u = 0; u < 16; ++u)
        xFile[u] = static_cast<u8>(auHeader[u / 4] >> (8 * (u % 4)));
    if (uSize)
        std::memcpy(xFile.data() + 16, pData, uSize);
    GLYNT_Chunk_NavigationData::Reset();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xFile.size()), static_cast<const void*>(xFile.data()));
    Tevra_Chunk_Header xHeader;
    FuzzSupport::Check(xStream.GetNewChunkID(xHeader) &&
                       xStream.GetNewChunkHeader(xHeader, GLYNT_CHUNK_NAVD_HEADER_BYTES));
    GLYNT_Chunk_NavigationData::Process(xStream, xHeader);
    xStream.EndChunkRead(false);
    FuzzSupport::Check(GLYNT_Chunk_NavigationData::GetBlockSize() == uSize);

    // A layer whose table already holds something, so that a refusal can be seen to leave it.
    GLYNT_AI_Navigation* pxLayer = GLYNT_AI_Navigation::Recreate();
    {
        std::vector<GLYNT_AI_Navigation_IndirectCover> xFirst(NUM_COVERPOINTS);
        xFirst[0].m_usNumWaypoints = 1;
        xFirst[0].m_ausWaypoints[0] = NUM_WAYPOINTS - 1;
        u8 aucBlock[GLYNT_AI_Navigation_DataSize(NUM_COVERPOINTS)];
        Tevra_RecordWriter xWriter(aucBlock, sizeof(aucBlock));
        GLYNT_AI_Navigation_WriteDataBlock(xWriter, xFirst.data(), NUM_COVERPOINTS);
        Tevra_RecordReader xFirstReader(aucBlock, sizeof(aucBlock));
        FuzzSupport::Check(pxLayer->ReadData(xFirstReader));
    }
    const std::vector<GLYNT_AI_Navigation_IndirectCover> xBefore = Table(*pxLayer);

    const u8* pucBlock = GLYNT_Chunk_NavigationData::GetBlock();
    Tevra_RecordReader xReader(pucBlock, GLYNT_Chunk_NavigationData::GetBlockSize());
    const bool bTaken = pxLayer->ReadData(xReader);
    FuzzSupport::Check(bTaken || SameTable(Table(*pxLayer), xBefore));
    for (s32 c = 0; c < pxLayer->GetNumCoverpoints(); ++c)
        FuzzSupport::Check(pxLayer->GetIndirectCover(c)->IsValidFor(NUM_WAYPOINTS));

    // The table in use: a static threat collects its cover at creation, a dynamic one at the search.
    for (const s32 eType : {GLYNT_AI_Navigation_Threat::TYPE_STATIC, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC})
        GLYNT_AI_Navigation::CreateThreat(Tevra_Vector_3(2.0f * (uSize % NUM_WAYPOINTS), 0.0f, 0.0f), 0, eType, 5, true,
                                          true, 3.0f, 0.0f, true);
    pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, 1);
    for (s32 i = 0; i < GLYNT_AI_Navigation::GetSearchListSize(); ++i)
        FuzzSupport::Check(GLYNT_AI_Navigation::GetSearchList()[i] < NUM_WAYPOINTS);
    GLYNT_AI_Navigation::Shutdown();
    return 0;
}
