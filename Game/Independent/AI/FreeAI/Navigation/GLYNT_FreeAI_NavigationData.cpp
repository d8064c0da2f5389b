/*
 * Moves the table of waypoints each coverpoint covers between memory and its binary block. Both
 * directions work through the per-record Read and Write, so the two must keep the same field order
 * and widths. Loading goes in stages: the header is checked against the bytes left, the records go
 * into a temporary array and are validated one by one, and only a matching trailer lets them
 * replace the live table. Refusals are logged and answered with false.
 */
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_NavigationData.h"

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

void GLYNT_AI_Navigation_IndirectCover::Read(Tevra_RecordReader& rxReader)
{
    // Three ids of two bytes and the two-byte count make up the 8 bytes of SIZE, on which the skip
    // and size sums rely.
    for (u16& rusWaypoint : m_ausWaypoints)
        rusWaypoint = rxReader.ReadU16();
    m_usNumWaypoints = rxReader.ReadU16();
}

void GLYNT_AI_Navigation_IndirectCover::Write(Tevra_RecordWriter& rxWriter) const
{
    for (const u16 usWaypoint : m_ausWaypoints)
        rxWriter.WriteU16(usWaypoint);
    rxWriter.WriteU16(m_usNumWaypoints);
}

bool GLYNT_AI_Navigation_IndirectCover::IsValidFor(u32 uNumWaypoints) const
{
    // Must come first: the count bounds the loop below, and a larger one would index past the
    // three-element array.
    if (m_usNumWaypoints > MAX_WAYPOINTS)
        return false;
    for (u32 u = 0; u < m_usNumWaypoints; ++u)
    {
        // Slots beyond the count are ignored: in a graph of 100 waypoints, ids 5, 9, 700 pass with
        // count 2 but fail with count 3.
        if (m_ausWaypoints[u] >= uNumWaypoints)
            return false;
    }
    return true;
}

void GLYNT_AI_Navigation_WriteDataBlock(Tevra_RecordWriter& rxWriter, const GLYNT_AI_Navigation_IndirectCover* pxCover,
                                        u32 uNumCoverpoints)
{
    rxWriter.WriteS32(GLYNT_NAV_DATA_VERSION);
    rxWriter.WriteS32(static_cast<s32>(uNumCoverpoints));
    // With no coverpoints the array is never touched, so it may be null, and the block is 12
    // bytes.
    for (u32 u = 0; u < uNumCoverpoints; ++u)
        pxCover[u].Write(rxWriter);
    rxWriter.WriteU32(GLYNT_NAV_TRAILER);
}

// ---- The layer's side of the block --------------------------------------------------------------------------------

u32 GLYNT_AI_Navigation::GetDataSize() const
{
    return GLYNT_AI_Navigation_DataSize(static_cast<u32>(m_iNumCoverpoints));
}

void GLYNT_AI_Navigation::WriteData(Tevra_RecordWriter& rxWriter) const
{
    GLYNT_AI_Navigation_WriteDataBlock(rxWriter, m_pxIndirectCover, static_cast<u32>(m_iNumCoverpoints));
}

bool GLYNT_AI_Navigation::ReadData(Tevra_RecordReader& rxReader)
{
    const s32 iVersion = rxReader.ReadS32();
    const s32 iCount = rxReader.ReadS32();
    // Bounds the count before it sizes a skip or an allocation; two coverpoints need 2 x 8 + 4 =
    // 20 bytes after the header. The product is 64-bit because a count of 0x20000000 times 8 would
    // wrap to 0 in 32 bits.
    if (rxReader.Failed() || iCount < 0 ||
        static_cast<u64>(iCount) * GLYNT_AI_Navigation_IndirectCover::SIZE + GLYNT_NAV_DATA_TRAILER_BYTES >
            rxReader.GetRemaining())
    {
        rxReader.Fail();
        Tevra_NetTransport_System::LogRemote("Navigation data refused: the block is cut short (%d coverpoints)\n",
                                             iCount);
        return false;
    }

    // A block made for another graph, or in a layout this reader does not know, is passed over by its own count,
    // so that its trailer is still read where it lies.
    bool bMatches = true;
    if (iVersion != GLYNT_NAV_DATA_VERSION)
    {
        Tevra_NetTransport_System::LogRemote("Navigation data refused: Unrecognised Chunk Version %d\n", iVersion);
        bMatches = false;
    }
    else if (iCount != m_iNumCoverpoints)
    {
        Tevra_NetTransport_System::LogRemote("Navigation data refused: Unexpected number of coverpoints (%d, the "
                                             "graph has %d) - the level's navigation data may need regenerating\n",
                                             iCount, m_iNumCoverpoints);
        bMatches = false;
    }
    if (!bMatches)
    {
        rxReader.Skip(static_cast<u32>(iCount) * GLYNT_AI_Navigation_IndirectCover::SIZE);
        if (rxReader.ReadU32() != GLYNT_NAV_TRAILER)
            Tevra_NetTransport_System::LogRemote("Navigation data: Trailer Check Failed\n");
        return false;
    }

    // Read whole before anything is taken: a block that fails its trailer leaves the table as it was.
    GLYNT_AI_Navigation_IndirectCover* pxCover =
        iCount > 0 ? TEVRA_NEW_ARRAY(GLYNT_AI_Navigation_IndirectCover, iCount) : nullptr;
    if (iCount > 0 && !TEVRA_VERIFY(pxCover, "Out of memory for the navigation data"))
        return false;
    s32 iPassedOver = 0;
    for (s32 i = 0; i < iCount; ++i)
    {
        pxCover[i].Read(rxReader);
        if (!pxCover[i].IsValidFor(static_cast<u32>(m_iNumWaypoints)))
        {
            // An emptied record keeps its slot, since the index is the coverpoint id and dropping
            // it would shift all later ones.
            pxCover[i] = GLYNT_AI_Navigation_IndirectCover();
            ++iPassedOver;
        }
    }
    const u32 uTrailer = rxReader.ReadU32();
    if (rxReader.Failed() || uTrailer != GLYNT_NAV_TRAILER)
    {
        Tevra_NetTransport_System::LogRemote("Navigation data refused: Trailer Check Failed (0x%08X)\n", uTrailer);
        TEVRA_DELETE_ARRAY(pxCover);
        return false;
    }
    if (iPassedOver > 0)
        Tevra_NetTransport_System::LogRemote("Navigation data: %d coverpoint record(s) name more than three waypoints "
                                             "or waypoints outside the graph - passed over\n",
                                             iPassedOver);
    // The count equals m_iNumCoverpoints by now, so the copy replaces one entry per coverpoint of
    // the graph.
    for (s32 i = 0; i < iCount; ++i)
        m_pxIndirectCover[i] = pxCover[i];
    TEVRA_DELETE_ARRAY(pxCover);
    return true;
}
