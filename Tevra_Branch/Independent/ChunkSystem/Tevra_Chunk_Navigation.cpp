/*
 * Turns one navigation chunk body into a waypoint graph and hands it to the navigation system
 * whole or not at all. Process settles how many bytes may be read, then runs the section readers
 * in the order the body stores them: waypoints with connections, coverpoints, tree, point list.
 * They share one NavigationBodyReader, whose first recorded problem turns the later sections into
 * no-ops, and one LoadedGraph, which AdoptGraph receives only after the final check. ProcessFile
 * is the entry registered with the chunk loader; it fetches the body from the file and calls
 * Process through a memory stream.
 */
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_Chunk_Navigation.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_NavigationChunkFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace
{
using LoadedGraph = Tevra_AI_Navigation_System::LoadedGraph;

// ---------------------------------------------------------------------------------------------------------------
// NavigationBodyReader
//   Reads the body through the stream, counting its own position (the padding rules count from the body's start).
//   Every section is measured against what is left of the body before it is read, so no read leaves the chunk;
//   the first problem is kept for the chunk's one report.
// ---------------------------------------------------------------------------------------------------------------
class NavigationBodyReader
{
public:
    // The stream must already stand at the first body byte, since positions are counted from 0
    // here and not taken from the stream. uBodyBytes is the hard ceiling for all reads.
    NavigationBodyReader(Tevra_Chunk_Stream& rxStream, u32 uBodyBytes) : m_rxStream(rxStream), m_uBodyBytes(uBodyBytes)
    {
    }

    // The message doubles as the failure flag, so a text given to Fail must not format to an empty
    // string.
    bool Failed() const { return m_acProblem[0] != '\0'; }
    const char* GetProblem() const { return m_acProblem; }
    u32 GetPosition() const { return m_uPosition; }

    // Keeps the first problem; answers false.
    bool Fail(const char* pcFormat, ...) __attribute__((format(printf, 2, 3)))
    {
        // Later problems are usually consequences of the first, so they are dropped and the report
        // names the root cause. A message longer than 199 characters is cut to fit the buffer.
        if (!Failed())
        {
            va_list xArgs;
            va_start(xArgs, pcFormat);
            std::vsnprintf(m_acProblem, sizeof(m_acProblem), pcFormat, xArgs);
            va_end(xArgs);
        }
        // The constant false lets a caller record the problem and leave in one statement, as in
        // "return rxReader.Fail(...)".
        return false;
    }
    // True when uCount records of uBytes bytes each are left in the body.
    bool Fits(u64 uCount, u32 uBytes, const char* pcWhat)
    {
        // A recorded problem makes even a count of zero not fit. The section readers rely on this
        // to stop before they allocate anything.
        if (Failed())
            return false;
        // The product is formed in 64 bits, so a huge count from the file cannot wrap to a small
        // size. The subtraction cannot go below zero because the position only advances after a
        // successful Fits. With a body of 100 bytes and position 60, two records of 20 fit and
        // three do not.
        if (uCount * uBytes <= m_uBodyBytes - m_uPosition)
            return true;
        return Fail("%s (%llu of %u bytes) run past the end of the chunk", pcWhat,
                    static_cast<unsigned long long>(uCount), static_cast<unsigned>(uBytes));
    }

    // Values, in sections the caller has measured with Fits.
    u8 U8() { return Take<u8>(1); }
    u16 U16() { return Take<u16>(2); }
    u32 U32() { return Take<u32>(4); }
    f32 F32() { return Take<f32>(4); }
    void Skip(u32 uBytes)
    {
        // Zero is turned away first so that Pad costs nothing at an aligned position. Pad(4) at
        // position 10 asks for (4 - 2) % 4 = 2 bytes, at position 12 for (4 - 0) % 4 = 0.
        if (uBytes == 0 || !Fits(uBytes, 1, "skipped bytes"))
            return;
        m_rxStream.Skip(uBytes);
        m_uPosition += uBytes;
    }
    // Skips to the next multiple of uAlignment of the body bytes read.
    void Pad(u32 uAlignment) { Skip((uAlignment - m_uPosition % uAlignment) % uAlignment); }
    // Also fails when the stream could not deliver what it claimed to hold.
    bool Check()
    {
        // Single reads do not ask the stream whether they worked, so a section must end with Check
        // before its values are relied on.
        if (!Failed() && m_rxStream.HasFailed())
            Fail("the stream failed at body offset %u", static_cast<unsigned>(m_uPosition));
        return !Failed();
    }

private:
    // uBytes must be the size T takes in the stream, because the position moves by uBytes whatever
    // T is. After a failure the result is zero and neither the stream nor the position moves, so a
    // loop that runs on does no harm.
    template <class T> T Take(u32 uBytes)
    {
        T xValue{};
        if (!Fits(1, uBytes, "a value"))
            return xValue;
        m_rxStream >> xValue;
        m_uPosition += uBytes;
        return xValue;
    }

    Tevra_Chunk_Stream& m_rxStream;
    u32 m_uBodyBytes;
    // Invariant: at most m_uBodyBytes. Fits depends on it for its unsigned subtraction.
    u32 m_uPosition = 0;
    char m_acProblem[200] = {};
};

// Holds the navigation resource type on the allocator's stack while the graph's arrays are
// allocated. The destructor pops it on whichever path leaves the block, keeping push and pop
// paired.
class NavigationResourceScope
{
public:
    NavigationResourceScope()
    {
        Tevra_ResourceAllocator::PushResourceType(Tevra_AI_Navigation_System::RESOURCE_TYPE);
    }
    ~NavigationResourceScope() { Tevra_ResourceAllocator::PopResourceType(); }
    // A copy would pop a second time for a single push.
    NavigationResourceScope(const NavigationResourceScope&) = delete;
    NavigationResourceScope& operator=(const NavigationResourceScope&) = delete;
};

// Sections 1 and 2: the waypoints, then their connections, each waypoint linked to its own.
bool ReadWaypoints(NavigationBodyReader& rxReader, s32 iVersion, u32 uNumWaypoints, LoadedGraph& rxGraph)
{
    // Version 11 records are read as 20 bytes: four floats, two single bytes and a 16-bit flag
    // word. Earlier ones have 4 more bytes after the radius, which are skipped.
    const u32 uRecordBytes = iVersion >= 11 ? TEVRA_NAV1_WAYPOINT_BYTES : TEVRA_NAV1_WAYPOINT_BYTES_V10;
    // Measured before the allocation, so the memory asked for is backed by bytes that are present
    // in the body.
    if (!rxReader.Fits(uNumWaypoints, uRecordBytes, "waypoints"))
        return false;
    rxGraph.m_pxWaypoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Waypoint, uNumWaypoints);
    if (!rxGraph.m_pxWaypoints)
        return rxReader.Fail("no memory for %u waypoints", static_cast<unsigned>(uNumWaypoints));
    // The cast loses nothing because Process has already refused counts that do not fit 16-bit
    // ids.
    rxGraph.m_usNumWaypoints = static_cast<u16>(uNumWaypoints);
    u64 uCountedConnections = 0;
    for (u32 u = 0; u < uNumWaypoints; ++u)
    {
        Tevra_AI_Navigation_Waypoint& rxWaypoint = rxGraph.m_pxWaypoints[u];
        rxWaypoint.m_xPosition.x = rxReader.F32();
        rxWaypoint.m_xPosition.y = rxReader.F32();
        rxWaypoint.m_xPosition.z = rxReader.F32();
        rxWaypoint.m_fRadius = rxReader.F32();
        if (iVersion < 11)
            rxReader.Skip(4);
        rxWaypoint.m_ucNumConnections = rxReader.U8();
        rxWaypoint.m_ucGroup = rxReader.U8();
        rxWaypoint.m_usFlags = rxReader.U16();
        // A waypoint stores only how many connections it owns, not where they start. The sum is
        // needed to prove that the counts cover the shared array exactly.
        uCountedConnections += rxWaypoint.m_ucNumConnections;
        // A sphere that is not one would answer no position query.
        const Tevra_Vector_3& rxCentre = rxWaypoint.m_xPosition;
        if (!rxReader.Failed() && !(std::isfinite(rxCentre.x) && std::isfinite(rxCentre.y) &&
                                    std::isfinite(rxCentre.z) && std::isfinite(rxWaypoint.m_fRadius) &&
                                    rxWaypoint.m_fRadius >= 0.0f))
            return rxReader.Fail("waypoint %u's centre or radius is not a usable number", static_cast<unsigned>(u));
    }

    const u32 uNumConnections = rxReader.U32();
    if (rxReader.Failed())
        return false;
    if (uNumConnections >= TEVRA_NAV1_MAX_CONNECTIONS)
        return rxReader.Fail("num connections looks too big (%u)", static_cast<unsigned>(uNumConnections));
    // Equality is what keeps the linking pass at the end inside the array: without it, the last
    // waypoints could point beyond the connections that were read.
    if (uCountedConnections != uNumConnections)
        return rxReader.Fail("the waypoints own %llu connections but the chunk holds %u",
                             static_cast<unsigned long long>(uCountedConnections),
                             static_cast<unsigned>(uNumConnections));
    if (!rxReader.Fits(uNumConnections, TEVRA_NAV1_CONNECTION_BYTES, "connections"))
        return false;
    if (uNumConnections)
    {
        rxGraph.m_pxConnections = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Connection, uNumConnections);
        if (!rxGraph.m_pxConnections)
            return rxReader.Fail("no memory for %u connections", static_cast<unsigned>(uNumConnections));
    }
    rxGraph.m_uNumConnections = uNumConnections;
    for (u32 u = 0; u < uNumConnections; ++u)
    {
        Tevra_AI_Navigation_Connection& rxConnection = rxGraph.m_pxConnections[u];
        rxConnection.m_usTargetWaypoint = rxReader.U16();
        rxConnection.m_usFlags = rxReader.U16();
        rxConnection.m_fCost = rxReader.F32();
        if (rxConnection.m_usTargetWaypoint >= uNumWaypoints)
            return rxReader.Fail("connection %u leads to waypoint %u of %u", static_cast<unsigned>(u),
                                 static_cast<unsigned>(rxConnection.m_usTargetWaypoint),
                                 static_cast<unsigned>(uNumWaypoints));
        // A search adds costs up: one below 0 (or not a number) would let it go round a loop for ever.
        if (!(std::isfinite(rxConnection.m_fCost) && rxConnection.m_fCost >= 0.0f))
            return rxReader.Fail("connection %u's cost is not a number of 0 or more", static_cast<unsigned>(u));
    }

    // Connections lie in waypoint order, so a running sum gives each start. Counts of 2, 0 and 3
    // give starts 0, null and 2, and the sum ends at 5, the size of the array.
    u32 uNext = 0;
    for (u32 u = 0; u < uNumWaypoints; ++u)
    {
        Tevra_AI_Navigation_Waypoint& rxWaypoint = rxGraph.m_pxWaypoints[u];
        rxWaypoint.m_pxConnections = rxWaypoint.m_ucNumConnections ? rxGraph.m_pxConnections + uNext : nullptr;
        uNext += rxWaypoint.m_ucNumConnections;
    }
    return rxReader.Check();
}

// Sections 3 to 5: per waypoint its coverpoint counts, the shared reference list, then the coverpoints.
bool ReadCoverpoints(NavigationBodyReader& rxReader, s32 iVersion, u32 uNumWaypoints, u32 uNumCoverpoints,
                     LoadedGraph& rxGraph)
{
    constexpr u32 NUM_TYPES = Tevra_AI_Navigation_PerVertexCoverpointData::NUM_TYPES;
    // Before version 11 each header begins with 4 extra bytes, which the loop skips ahead of the
    // counts.
    const u32 uHeaderBytes = iVersion >= 11 ? TEVRA_NAV1_COVER_HEADER_BYTES : TEVRA_NAV1_COVER_HEADER_BYTES_V10;
    if (!rxReader.Fits(uNumWaypoints, uHeaderBytes, "coverpoint headers"))
        return false;
    // Coverpoints may come without waypoints. There are then no headers, the counted sum stays 0,
    // and the chunk passes only if its reference total is 0 too.
    if (uNumWaypoints)
    {
        rxGraph.m_pxPerVertexCoverpointData =
            TEVRA_NEW_ARRAY(Tevra_AI_Navigation_PerVertexCoverpointData, uNumWaypoints);
        if (!rxGraph.m_pxPerVertexCoverpointData)
            return rxReader.Fail("no memory for the coverpoint headers");
    }
    u64 uCountedRefs = 0;
    for (u32 u = 0; u < uNumWaypoints && !rxReader.Failed(); ++u)
    {
        if (iVersion < 11)
            rxReader.Skip(4);
        for (u32 uType = 0; uType < NUM_TYPES; ++uType)
        {
            const u16 usCount = rxReader.U16();
            rxGraph.m_pxPerVertexCoverpointData[u].m_ausNumCoverpoints[uType] = usCount;
            uCountedRefs += usCount;
        }
        rxReader.Pad(4);
    }

    const u32 uNumRefs = rxReader.U32();
    if (iVersion >= 11)
        rxReader.Pad(4);
    if (rxReader.Failed())
        return false;
    // The same guarantee as for connections: the lists handed out at the end together use exactly
    // the references that were read.
    if (uCountedRefs != uNumRefs)
        return rxReader.Fail("the waypoints list %llu coverpoint references but the chunk holds %u",
                             static_cast<unsigned long long>(uCountedRefs), static_cast<unsigned>(uNumRefs));
    if (!rxReader.Fits(uNumRefs, 2, "coverpoint references"))
        return false;
    if (uNumRefs)
    {
        rxGraph.m_pusCoverpointRefs = TEVRA_NEW_ARRAY(u16, uNumRefs);
        if (!rxGraph.m_pusCoverpointRefs)
            return rxReader.Fail("no memory for %u coverpoint references", static_cast<unsigned>(uNumRefs));
    }
    rxGraph.m_uNumCoverpointRefs = uNumRefs;
    for (u32 u = 0; u < uNumRefs; ++u)
    {
        rxGraph.m_pusCoverpointRefs[u] = rxReader.U16();
        // References are checked against the header's coverpoint count, since the coverpoints
        // themselves come later in the body.
        if (rxGraph.m_pusCoverpointRefs[u] >= uNumCoverpoints)
            return rxReader.Fail("coverpoint reference %u names coverpoint %u of %u", static_cast<unsigned>(u),
                                 static_cast<unsigned>(rxGraph.m_pusCoverpointRefs[u]),
                                 static_cast<unsigned>(uNumCoverpoints));
    }

    // The coverpoints follow the references without padding. An odd number of references leaves
    // them on an offset that is no multiple of 4, which is harmless as values are read one at a
    // time.
    if (!rxReader.Fits(uNumCoverpoints, TEVRA_NAV1_COVERPOINT_BYTES, "coverpoints"))
        return false;
    rxGraph.m_pxCoverpoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Coverpoint, uNumCoverpoints);
    if (!rxGraph.m_pxCoverpoints)
        return rxReader.Fail("no memory for %u coverpoints", static_cast<unsigned>(uNumCoverpoints));
    // The body's size bounds the count well below the signed range.
    rxGraph.m_iNumCoverpoints = static_cast<s32>(uNumCoverpoints);
    for (u32 u = 0; u < uNumCoverpoints; ++u)
    {
        Tevra_AI_Navigation_Coverpoint& rxCoverpoint = rxGraph.m_pxCoverpoints[u];
        rxCoverpoint.m_xPosition.x = rxReader.F32();
        rxCoverpoint.m_xPosition.y = rxReader.F32();
        rxCoverpoint.m_xPosition.z = rxReader.F32();
        rxCoverpoint.m_usFlags = rxReader.U16();
        rxCoverpoint.m_ucAttributeA = rxReader.U8();
        rxCoverpoint.m_ucAttributeB = rxReader.U8();
    }

    // One running index over both types of every waypoint, as the list is laid out.
    u32 uNext = 0;
    // Lists are ordered by waypoint, then by type. If the first waypoint has counts 2 and 1 and
    // the second 0 and 4, the starts are 0 and 2, then null and 3.
    for (u32 u = 0; u < uNumWaypoints; ++u)
    {
        Tevra_AI_Navigation_PerVertexCoverpointData& rxData = rxGraph.m_pxPerVertexCoverpointData[u];
        for (u32 uType = 0; uType < NUM_TYPES; ++uType)
        {
            const u16 usCount = rxData.m_ausNumCoverpoints[uType];
            rxData.m_pusCoverpoints[uType] = usCount ? rxGraph.m_pusCoverpointRefs + uNext : nullptr;
            uNext += usCount;
        }
    }
    return rxReader.Check();
}

// Section 6: the stored tree, turned node by node into the bounding-box tree's raw form (whose nodes carry a pad
// byte of their own) and checked before the tree takes it.
bool ReadTree(NavigationBodyReader& rxReader, u32 uNumWaypoints, LoadedGraph& rxGraph)
{
    // A binary tree over n waypoints has n - 1 inner nodes. There must be at least one waypoint,
    // or the subtraction would wrap; with exactly one, only the root box is read.
    const u32 uNumNodes = uNumWaypoints - 1;
    // A node takes 11 bytes, and every other one a pad byte as well.
    if (!rxReader.Fits(1, TEVRA_NAV1_ROOT_BOX_BYTES, "the tree's root box") ||
        !rxReader.Fits(uNumNodes, TEVRA_NAV1_TREE_NODE_BYTES, "tree nodes"))
        return false;
    const u32 uRawBytes = static_cast<u32>(Tevra_AABB_Tree::GetRawBytes(uNumWaypoints));
    u8* pucRaw = TEVRA_NEW_ARRAY(u8, uRawBytes);
    if (!pucRaw)
        return rxReader.Fail("no memory for the waypoint tree");
    // From here to the delete no path may return early, because pucRaw belongs to this function
    // and not to the graph.
    Tevra_RecordWriter xWriter(pucRaw, uRawBytes);
    // The root box goes first in the raw form, as six floats copied in their stored order.
    for (u32 u = 0; u < 6; ++u)
        xWriter.WriteF32(rxReader.F32());
    for (u32 u = 0; u < uNumNodes && !rxReader.Failed(); ++u)
    {
        Tevra_AABB_Tree::Node xNode;
        for (u8& rucCode : xNode.m_aucOffsets)
            rucCode = rxReader.U8();
        xNode.m_uLeft = rxReader.U16();
        xNode.m_uRight = rxReader.U16();
        xNode.m_uFlags = rxReader.U8();
        // Nodes start on even body offsets. A node starting at 124 is read up to 135, and one byte
        // is skipped so that the next starts at 136. Skip measures this byte itself.
        if (rxReader.GetPosition() & 1u)
            rxReader.Skip(1);
        if (!rxReader.Failed() && !Tevra_AABB_Tree::IsNodeValid(xNode, u, uNumWaypoints))
            rxReader.Fail("tree node %u names a node or waypoint outside the tree, or has a box code above %u",
                          static_cast<unsigned>(u), static_cast<unsigned>(TEVRA_NAV1_MAX_BOX_CODE));
        // An invalid node is still written, but the loop then ends and the buffer is dropped
        // without reaching Load.
        xNode.Write(xWriter);
    }
    // Load must see only bytes the stream really delivered, hence Check and not just Failed.
    if (rxReader.Check())
    {
        rxGraph.m_pxTree = Tevra_AABB_Tree::Load(Tevra_AABB_Tree::SCHEMA_VERSION, pucRaw, uRawBytes, uNumWaypoints);
        if (!rxGraph.m_pxTree)
            rxReader.Fail("the waypoint tree could not be built");
    }
    TEVRA_DELETE_ARRAY(pucRaw);
    return !rxReader.Failed();
}

// Section 7: points the game has no use for.
bool SkipPointList(NavigationBodyReader& rxReader)
{
    const u32 uCount = rxReader.U32();
    if (!rxReader.Fits(uCount, TEVRA_NAV1_POINT_BYTES, "points"))
        return false;
    // This 32-bit product cannot wrap: Fits has just shown, in 64 bits, that it is no larger than
    // what is left of the body.
    rxReader.Skip(uCount * TEVRA_NAV1_POINT_BYTES);
    return rxReader.Check();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Navigation::Process
//   The level's file is outside input: whatever is wrong with the chunk is reported once and the chunk refused
//   whole, so that no part of a graph that failed a check is ever searched.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_Navigation::Process(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream)
{
    Tevra_AI_Navigation_System& rxSystem = Tevra_AI_Navigation_System::GetCurrentHandler();
    const s32 iVersion = rxHeader.m_iVersion;
    const u32 uNumWaypoints = rxHeader.GetWord(16);
    const u32 uNumCoverpoints = rxHeader.GetWord(20);
    // The body as the header gives it, within what the stream holds when it can say.
    u32 uBodyBytes = rxHeader.GetBodyBytes();
    // A negative size means the stream cannot tell, and the header's figure stands. Otherwise the
    // smaller wins: a header claiming 1000 bytes in a stream of 900 at position 24 leaves 876. A
    // position past the end gives 0.
    if (const s64 iStreamBytes = rxStream.GetStreamSize(); iStreamBytes >= 0)
        uBodyBytes = static_cast<u32>(std::min<s64>(uBodyBytes, std::max<s64>(iStreamBytes - rxStream.Tell(), 0)));
    NavigationBodyReader xReader(rxStream, uBodyBytes);
    // These tests come before any read or allocation, and a failure here skips all sections.
    if (rxSystem.HoldsGraph())
        xReader.Fail("already loaded navigation data");
    else if (iVersion > TEVRA_NAV1_VERSION)
        xReader.Fail("navigation chunk version %d is too new. You need a new executable", static_cast<int>(iVersion));
    else if (uNumWaypoints > TEVRA_NAV1_MAX_WAYPOINTS)
        xReader.Fail("%u waypoints, more than 16-bit ids can name", static_cast<unsigned>(uNumWaypoints));
    // Only a warning: the section readers distinguish just "below 11" from the rest, so such a
    // chunk is read with the older layout and must still pass all the checks.
    if (!xReader.Failed() && iVersion < TEVRA_NAV1_OLDEST_VERSION)
        Tevra_PlatformLogfile::DebugPrintf("Tevra_Chunk_Navigation::Process - unsupported navigation chunk version "
                                           "%d, read as version %d.\n",
                                           static_cast<int>(iVersion), static_cast<int>(TEVRA_NAV1_OLDEST_VERSION));

    LoadedGraph xGraph;
    if (!xReader.Failed())
    {
        const NavigationResourceScope xScope;
        // The sections' results can be ignored because the reader remembers a failure and the next
        // sections stop at their first Fits. The order is fixed by the body. A count of zero means
        // its sections are absent altogether, including their stored totals.
        if (uNumWaypoints > 0)
            ReadWaypoints(xReader, iVersion, uNumWaypoints, xGraph);
        if (uNumCoverpoints > 0)
            ReadCoverpoints(xReader, iVersion, uNumWaypoints, uNumCoverpoints, xGraph);
        if (uNumWaypoints > 0)
            ReadTree(xReader, uNumWaypoints, xGraph);
        if (static_cast<u32>(rxHeader.m_iFlags) & TEVRA_NAV1_FLAG_POINT_LIST)
            SkipPointList(xReader);
    }
    // AdoptGraph can still decline, which is reported with the same words as the early test. Bytes
    // left over after the last section are not a reason to refuse.
    if (xReader.Check() && !rxSystem.AdoptGraph(xGraph))
        xReader.Fail("already loaded navigation data");
    if (xReader.Failed())
    {
        Tevra_PlatformLogfile::DebugPrintf("Tevra_Chunk_Navigation::Process - navigation chunk refused: %s. The "
                                           "level has no waypoint graph.\n",
                                           xReader.GetProblem());
        return false;
    }
    return true;
}

bool Tevra_Chunk_Navigation::ProcessFile(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // Declared before the stream, and so destroyed after it, because the stream reads from this
    // body's bytes.
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!xBody.IsRead())
    {
        Tevra_PlatformLogfile::DebugPrintf("Tevra_Chunk_Navigation::Process - the navigation chunk's body could not "
                                           "be read. The level has no waypoint graph.\n");
        // Process has not run at this point, so this stays the only report for the chunk.
        return false;
    }
    Tevra_Chunk_MemoryStream xStream(xBody.GetSize(), static_cast<const void*>(xBody.GetBytes()));
    return Process(rxHeader, xStream);
}

void Tevra_Chunk_Navigation::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_NAV1, &Tevra_Chunk_Navigation::ProcessFile);
}

void Tevra_Chunk_Navigation::UnregisterChunkReader()
{
    // Registering null under the same chunk type replaces the reader set by RegisterChunkReader.
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_NAV1, nullptr);
}
