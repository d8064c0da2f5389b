/*
 * Turns a waypoint graph held in plain vectors into one NAV1 chunk. WriteNavigation regroups
 * connections and coverpoints by the waypoint that owns them, labels the connected groups and
 * builds a bounding-box tree, then writes these sections in a fixed order. Check is a separate
 * step that the caller runs first, as the writer does not call it. FindConnectionWord counts
 * places in the same order in which the connections are written, so its words match the chunk as
 * long as the graph is not reordered in between.
 */
#include "tools/ContentWriter/Tevra_NavigationChunks.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <array>


namespace Tevra_NavigationChunks
{
namespace
{
// The connections of each waypoint in its list's order.
std::vector<std::vector<const Connection*>> ListsByWaypoint(const Graph& rxGraph)
{
    // The lists point into the graph's own connection vector, so the graph must outlive them
    // unchanged. A connection with an unknown source is left out, since no list could hold it.
    std::vector<std::vector<const Connection*>> xLists(rxGraph.xWaypoints.size());
    for (const Connection& rxConnection : rxGraph.xConnections)
        if (rxConnection.usFrom < xLists.size())
            xLists[rxConnection.usFrom].push_back(&rxConnection);
    return xLists;
}

// The coverpoint ids of each waypoint, per type.
std::vector<std::array<std::vector<u16>, 2>> CoverByWaypoint(const Graph& rxGraph)
{
    // An id is the coverpoint's place in xCoverpoints, the order in which WriteNavigation writes
    // the records. Ids with an unknown waypoint or type land in no list.
    std::vector<std::array<std::vector<u16>, 2>> xLists(rxGraph.xWaypoints.size());
    for (std::size_t u = 0; u < rxGraph.xCoverpoints.size(); ++u)
    {
        const Coverpoint& rxCover = rxGraph.xCoverpoints[u];
        if (rxCover.usWaypoint < xLists.size() && rxCover.ucType < 2)
            xLists[rxCover.usWaypoint][rxCover.ucType].push_back(static_cast<u16>(u));
    }
    return xLists;
}

// Callback for Tevra_AABB_Tree::Build. pUser is the first element of the graph's waypoint array,
// so box u belongs to waypoint u and uNumObjects must not exceed the array's length.
bool WaypointBoxes(u32 uNumObjects, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3*, void* pUser)
{
    const auto* pxWaypoints = static_cast<const Waypoint*>(pUser);
    for (u32 u = 0; u < uNumObjects; ++u)
    {
        Tevra_AI_Navigation_Waypoint xWaypoint;
        xWaypoint.m_xPosition = pxWaypoints[u].xPosition;
        xWaypoint.m_fRadius = pxWaypoints[u].fRadius;
        pxBoxes[u] = Tevra_AI_Navigation_System::GetWaypointBox(xWaypoint);
    }
    return false;
}

// Measures offsets from the point where it was constructed, which lets padding be relative to the
// chunk's body and not to the whole output. It reads the size from the writer each time, so direct
// writes in between are counted too.
class BodyWriter
{
public:
    explicit BodyWriter(Tevra_ChunkWriter& rxWriter) : m_rxWriter(rxWriter), m_uStart(rxWriter.GetSize()) {}
    std::size_t Position() const { return m_rxWriter.GetSize() - m_uStart; }
    // At position 6 with alignment 4 this adds (4 - 2) % 4 = 2 bytes; the outer remainder turns a
    // full step of 4 into 0 when the position is already aligned.
    void Pad(std::size_t uAlignment) { m_rxWriter.WriteFill((uAlignment - Position() % uAlignment) % uAlignment); }

private:
    Tevra_ChunkWriter& m_rxWriter;
    std::size_t m_uStart;
};
} // namespace

bool Graph::FindConnectionWord(u16 usFrom, u16 usTo, u32& ruWord) const
{
    // Counts only the connections that leave usFrom: if the match is the third of them, the place
    // is 2, wherever it stands in the whole vector. Of duplicates the first wins, and ruWord is
    // left untouched when nothing matches.
    u16 usPlace = 0;
    for (const Connection& rxConnection : xConnections)
    {
        if (rxConnection.usFrom != usFrom)
            continue;
        if (rxConnection.usTo == usTo)
        {
            Tevra_AI_Navigation_ConnectionIndex xIndex;
            xIndex.m_usWaypointIndex = usFrom;
            xIndex.m_usConnectionIndex = usPlace;
            ruWord = xIndex.ToWord();
            return true;
        }
        ++usPlace;
    }
    return false;
}

// Returns the first problem found. The limits mirror the widths written: ids are 16-bit and a
// waypoint's connection count is one byte.
std::string Check(const Graph& rxGraph)
{
    const std::size_t uNumWaypoints = rxGraph.xWaypoints.size();
    if (uNumWaypoints > TEVRA_NAV1_MAX_WAYPOINTS)
        return "more than 65535 waypoints";
    // Written as a negated comparison so that a NaN radius is refused as well.
    for (const Waypoint& rxWaypoint : rxGraph.xWaypoints)
        if (!(rxWaypoint.fRadius > 0.0f))
            return "a waypoint's radius must be above 0";
    for (const Connection& rxConnection : rxGraph.xConnections)
        if (rxConnection.usFrom >= uNumWaypoints || rxConnection.usTo >= uNumWaypoints)
            return "a connection names a waypoint that does not exist";
    // The ends were checked just before this, so ListsByWaypoint drops nothing here and the sizes
    // are complete.
    for (const std::vector<const Connection*>& rxList : ListsByWaypoint(rxGraph))
        if (rxList.size() > 255)
            return "a waypoint has more than 255 connections";
    if (rxGraph.xCoverpoints.size() > 65535)
        return "more than 65535 coverpoints";
    for (const Coverpoint& rxCover : rxGraph.xCoverpoints)
    {
        if (rxCover.usWaypoint >= uNumWaypoints)
            return "a coverpoint belongs to a waypoint that does not exist";
        if (rxCover.ucType > 1)
            return "a coverpoint's type is 0 or 1";
        if (rxCover.xIndirect.size() > 3)
            return "a coverpoint gives indirect cover to at most three waypoints";
        for (u16 usWaypoint : rxCover.xIndirect)
            if (usWaypoint >= uNumWaypoints)
                return "a coverpoint's indirect cover names a waypoint that does not exist";
    }
    return std::string();
}

std::vector<u8> FindGroups(const Graph& rxGraph)
{
    // Union-find over the connections, either way.
    const std::size_t uNumWaypoints = rxGraph.xWaypoints.size();
    std::vector<std::size_t> xParent(uNumWaypoints);
    for (std::size_t u = 0; u < uNumWaypoints; ++u)
        xParent[u] = u;
    auto fnRoot = [&xParent](std::size_t u) {
        // Each step also hangs the entry on its grandparent, which shortens the path for later
        // searches.
        while (xParent[u] != u)
            u = xParent[u] = xParent[xParent[u]];
        return u;
    };
    for (const Connection& rxConnection : rxGraph.xConnections)
    {
        // WriteNavigation also calls this for graphs that fail Check, so an end outside the graph
        // must not index the parents.
        if (rxConnection.usFrom >= uNumWaypoints || rxConnection.usTo >= uNumWaypoints)
            continue;
        const std::size_t uA = fnRoot(rxConnection.usFrom);
        const std::size_t uB = fnRoot(rxConnection.usTo);
        // The lower root becomes the parent, so a group's root is its lowest waypoint and parents
        // never form a loop.
        if (uA != uB)
            xParent[uA > uB ? uA : uB] = uA > uB ? uB : uA;
    }
    std::vector<u8> xGroups(uNumWaypoints);
    std::vector<u32> xNumber(uNumWaypoints, 0xFFFFFFFFu);
    u32 uNext = 0;
    // Walking upwards numbers the groups by first appearance: with connections 0-2 and 3-1 among
    // five waypoints the result is 0, 1, 0, 1, 2. Only the low byte is kept, so group 256 is
    // written as 0.
    for (std::size_t u = 0; u < uNumWaypoints; ++u)
    {
        const std::size_t uRoot = fnRoot(u);
        if (xNumber[uRoot] == 0xFFFFFFFFu)
            xNumber[uRoot] = uNext++;
        xGroups[u] = static_cast<u8>(xNumber[uRoot] & 0xFF);
    }
    return xGroups;
}

void WriteNavigation(Tevra_ChunkWriter& rxWriter, const Graph& rxGraph, const Options& rxOptions)
{
    const u32 uNumWaypoints = static_cast<u32>(rxGraph.xWaypoints.size());
    const u32 uNumCoverpoints = static_cast<u32>(rxGraph.xCoverpoints.size());
    const bool bV11 = rxOptions.iVersion >= 11;
    const u32 uFlags = rxOptions.xPoints.empty() ? 0u : TEVRA_NAV1_FLAG_POINT_LIST;
    // Any override from 0 up replaces the count, so 0 itself can be forced; only a negative value
    // means the graph's own number. The records written stay the same either way.
    const u32 uHeaderWaypoints =
        rxOptions.iWaypointCount >= 0 ? static_cast<u32>(rxOptions.iWaypointCount) : uNumWaypoints;
    const u32 uHeaderCoverpoints =
        rxOptions.iCoverpointCount >= 0 ? static_cast<u32>(rxOptions.iCoverpointCount) : uNumCoverpoints;
    rxWriter.BeginChunk(TEVRA_CHUNK_NAV1, rxOptions.iVersion, static_cast<s32>(uFlags),
                        {uHeaderWaypoints, uHeaderCoverpoints});
    // Must be created after BeginChunk, so that the header does not count towards the body's
    // offsets.
    BodyWriter xBody(rxWriter);

    const std::vector<std::vector<const Connection*>> xLists = ListsByWaypoint(rxGraph);
    const std::vector<u8> xGroups = FindGroups(rxGraph);
    if (uNumWaypoints > 0)
    {
        // A record is 20 bytes in version 11 and 24 before it, where an extra zero word precedes
        // the counts.
        for (u32 u = 0; u < uNumWaypoints; ++u)
        {
            const Waypoint& rxWaypoint = rxGraph.xWaypoints[u];
            rxWriter.WriteF32(rxWaypoint.xPosition.x);
            rxWriter.WriteF32(rxWaypoint.xPosition.y);
            rxWriter.WriteF32(rxWaypoint.xPosition.z);
            rxWriter.WriteF32(rxWaypoint.fRadius);
            if (!bV11)
                rxWriter.WriteU32(0);
            rxWriter.WriteU8(static_cast<u8>(xLists[u].size()));
            rxWriter.WriteU8(xGroups[u]);
            rxWriter.WriteU16(rxWaypoint.usFlags);
        }
        // Summed from the lists and not taken from xConnections, as the lists may have left some
        // out.
        std::size_t uTotal = 0;
        for (const std::vector<const Connection*>& rxList : xLists)
            uTotal += rxList.size();
        rxWriter.WriteU32(rxOptions.iConnectionCount >= 0 ? static_cast<u32>(rxOptions.iConnectionCount)
                                                          : static_cast<u32>(uTotal));
        // The source waypoint is not written: it follows from the order and from the counts in the
        // waypoint records, so both loops must walk the same lists.
        for (u32 u = 0; u < uNumWaypoints; ++u)
            for (const Connection* pxConnection : xLists[u])
            {
                // A target outside the graph (a test's fault) has no distance.
                f32 fCost = pxConnection->fCost;
                // From (0, 0, 0) to (3, 0, 4) the derived cost is 5. A cost of 0 counts as given.
                if (fCost < 0.0f)
                    fCost = pxConnection->usTo < uNumWaypoints
                                ? (rxGraph.xWaypoints[pxConnection->usTo].xPosition - rxGraph.xWaypoints[u].xPosition)
                                      .Magnitude()
                                : 0.0f;
                rxWriter.WriteU16(pxConnection->usTo);
                rxWriter.WriteU16(pxConnection->usFlags);
                rxWriter.WriteF32(fCost);
            }
    }

    // Without coverpoints the whole section is absent, including the per-waypoint counts.
    if (uNumCoverpoints > 0)
    {
        const std::vector<std::array<std::vector<u16>, 2>> xCover = CoverByWaypoint(rxGraph);
        std::size_t uRefs = 0;
        for (u32 u = 0; u < uNumWaypoints; ++u)
        {
            if (!bV11)
                rxWriter.WriteU32(0);
            rxWriter.WriteU16(static_cast<u16>(xCover[u][0].size()));
            rxWriter.WriteU16(static_cast<u16>(xCover[u][1].size()));
            xBody.Pad(4);
            uRefs += xCover[u][0].size() + xCover[u][1].size();
        }
        rxWriter.WriteU32(rxOptions.iReferenceCount >= 0 ? static_cast<u32>(rxOptions.iReferenceCount)
                                                         : static_cast<u32>(uRefs));
        if (bV11)
            xBody.Pad(4);
        // The ids follow waypoint by waypoint, type 0 before type 1, in step with the pairs of
        // counts above.
        for (u32 u = 0; u < uNumWaypoints; ++u)
            for (const std::vector<u16>& rxIds : xCover[u])
                for (u16 usId : rxIds)
                    rxWriter.WriteU16(usId);
        // Kept in graph order, because the ids just written are places in this sequence. The owner
        // and type are not repeated in the record.
        for (const Coverpoint& rxCover : rxGraph.xCoverpoints)
        {
            rxWriter.WriteF32(rxCover.xPosition.x);
            rxWriter.WriteF32(rxCover.xPosition.y);
            rxWriter.WriteF32(rxCover.xPosition.z);
            rxWriter.WriteU16(rxCover.usFlags);
            rxWriter.WriteU8(rxCover.ucAttributeA);
            rxWriter.WriteU8(rxCover.ucAttributeB);
        }
    }

    if (uNumWaypoints > 0)
    {
        // The cast only satisfies the callback's void pointer; WaypointBoxes reads the waypoints
        // as const. The tree belongs to this function and is deleted once its nodes are written.
        Tevra_AABB_Tree* pxTree =
            Tevra_AABB_Tree::Build(uNumWaypoints, WaypointBoxes, const_cast<Waypoint*>(rxGraph.xWaypoints.data()));
        const Tevra_BoundingBox xRoot = pxTree ? pxTree->GetRootBox() : Tevra_BoundingBox(0, 0, 0, 0, 0, 0);
        for (f32 fValue : {xRoot.MinX, xRoot.MaxX, xRoot.MinY, xRoot.MaxY, xRoot.MinZ, xRoot.MaxZ})
            rxWriter.WriteF32(fValue);
        for (u32 u = 0; pxTree && u < pxTree->GetNumNodes(); ++u)
        {
            const Tevra_AABB_Tree::Node& rxNode = pxTree->GetNode(u);
            rxWriter.WriteBytes(rxNode.m_aucOffsets, sizeof(rxNode.m_aucOffsets));
            rxWriter.WriteU16(rxNode.m_uLeft);
            rxWriter.WriteU16(rxNode.m_uRight);
            rxWriter.WriteU8(rxNode.m_uFlags);
            // A node's single flags byte can leave the position odd; the filler puts the next
            // node, with its 16-bit links, on an even offset.
            if (xBody.Position() & 1u)
                rxWriter.WriteU8(0);
        }
        TEVRA_DELETE(pxTree);
    }

    // This condition has to agree with the flag set at the top, which announces the list.
    if (!rxOptions.xPoints.empty())
    {
        rxWriter.WriteU32(static_cast<u32>(rxOptions.xPoints.size()));
        for (const Tevra_Vector_3& rxPoint : rxOptions.xPoints)
        {
            rxWriter.WriteF32(rxPoint.x);
            rxWriter.WriteF32(rxPoint.y);
            rxWriter.WriteF32(rxPoint.z);
        }
    }
    rxWriter.EndChunk();
}
} // namespace Tevra_NavigationChunks
