/*
 * Finds the objects whose boxes a query box or a line touches, in a binary tree kept as an array
 * where node i has children 2i + 1 and 2i + 2. A node holds only three signed bytes per child,
 * which shrink the parent's box, so a walk starts from the root box and decodes downward. With n
 * nodes, child index n + k is object k. SetHeader must run before ReadNodePair or SetNode fills in
 * the node bytes. Walks use static slots shared by all trees, so a callback that starts another
 * walk must name a different slot.
 */
#include "Independent/Core/Tevra_LBAABB_Tree.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

namespace
{
// A pending node carries its box because the box cannot be decoded again without the parent's.
struct StackEntry
{
    u32 uNode;
    f32 fEntry; // where a line walk enters the node's box (0 for box walks)
    Tevra_BoundingBox xBox;
};

// The scratch of one slot: the walk's stack and its object buffer.
struct Slot
{
    StackEntry axStack[Tevra_LBAABB_Tree::STACK_SIZE];
    u32 auBuffer[Tevra_LBAABB_Tree::BUFFER_SIZE];
    bool bBusy = false;
};

Slot s_axSlots[Tevra_LBAABB_Tree::NUM_SLOTS];

constexpr f32 BYTE_STEP = 1.0f / Tevra_LBAABB_Tree::BYTE_SCALE;

// One axis of a child: a byte v >= 0 raises the minimum by v steps, v < 0 lowers the maximum by -v steps.
inline void DecodeAxis(f32 fParentMin, f32 fParentMax, f32 fStep, s8 bValue, f32& rfMin, f32& rfMax)
{
    // With a parent from 10 to 20 and a step of 0.1, a value of 30 gives 13 to 20 and -30 gives 10
    // to 17. On each axis one side stays the parent's own.
    const f32 fMove = static_cast<f32>(bValue) * fStep;
    rfMin = fParentMin + (bValue >= 0 ? fMove : 0.0f);
    rfMax = fParentMax + (bValue >= 0 ? 0.0f : fMove);
}

inline void DecodeBox(const Tevra_BoundingBox& xParent, const s8* pbBytes, f32 fStepX, f32 fStepY, f32 fStepZ,
                      Tevra_BoundingBox& rxChild)
{
    DecodeAxis(xParent.MinX, xParent.MaxX, fStepX, pbBytes[0], rxChild.MinX, rxChild.MaxX);
    DecodeAxis(xParent.MinY, xParent.MaxY, fStepY, pbBytes[1], rxChild.MinY, rxChild.MaxY);
    DecodeAxis(xParent.MinZ, xParent.MaxZ, fStepZ, pbBytes[2], rxChild.MinZ, rxChild.MaxZ);
}

// Both children of a node from its parent's box.
inline void DecodeNode(const s8* pbNode, const Tevra_BoundingBox& xParent, Tevra_BoundingBox& rxLeft,
                       Tevra_BoundingBox& rxRight)
{
    // The step is a fraction of the parent's extent, so the same byte moves a side less and less
    // as the boxes shrink.
    const f32 fStepX = (xParent.MaxX - xParent.MinX) * BYTE_STEP;
    const f32 fStepY = (xParent.MaxY - xParent.MinY) * BYTE_STEP;
    const f32 fStepZ = (xParent.MaxZ - xParent.MinZ) * BYTE_STEP;
    DecodeBox(xParent, pbNode, fStepX, fStepY, fStepZ, rxLeft);
    DecodeBox(xParent, pbNode + 3, fStepX, fStepY, fStepZ, rxRight);
}

// A line as the walks test it, with its direction's reciprocals worked out once. An axis whose direction is
// within 0.000001 of 0 counts as parallel to it: the line never enters a box from that side.
struct Line
{
    explicit Line(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection)
        : fOX(xOrigin.x), fOY(xOrigin.y), fOZ(xOrigin.z), fIX(Reciprocal(xDirection.x)),
          fIY(Reciprocal(xDirection.y)), fIZ(Reciprocal(xDirection.z)), bParallelX(IsParallel(xDirection.x)),
          bParallelY(IsParallel(xDirection.y)), bParallelZ(IsParallel(xDirection.z))
    {
    }
    static bool IsParallel(f32 fD) { return fD <= 0.000001f && fD >= -0.000001f; }
    // The 0 avoids dividing by a near-zero direction; ClipSlab returns before it would use it.
    static f32 Reciprocal(f32 fD) { return IsParallel(fD) ? 0.0f : 1.0f / fD; }

    f32 fOX, fOY, fOZ;
    f32 fIX, fIY, fIZ;
    bool bParallelX, bParallelY, bParallelZ;
};

// One axis's slab: narrows the interval [rfNear, rfFar] of the line inside all slabs; false when a parallel line
// lies outside it.
inline bool ClipSlab(f32 fO, f32 fI, bool bParallel, f32 fMin, f32 fMax, f32& rfNear, f32& rfFar)
{
    // No distance changes a parallel line's position on this axis, so the interval is left as it
    // was.
    if (bParallel)
        return fO >= fMin && fO <= fMax;
    const f32 fT1 = (fMin - fO) * fI;
    const f32 fT2 = (fMax - fO) * fI;
    // A negative direction meets the maximum side first, so the two are sorted. From 0 with
    // direction -0.5 (reciprocal -2), the slab -3 to -1 gives 6 and 2: in at 2, out at 6.
    const f32 fIn = fT1 < fT2 ? fT1 : fT2;
    const f32 fOut = fT1 < fT2 ? fT2 : fT1;
    rfNear = fIn > rfNear ? fIn : rfNear;
    rfFar = fOut < rfFar ? fOut : rfFar;
    return true;
}

// The line enters the box where it is inside all three slabs at once: true, with the limit lowered to that
// distance (0 from inside), when that is within the limit.
inline bool EntersBox(const Tevra_BoundingBox& xBox, const Line& rxLine, f32& rfLimit)
{
    f32 fNear = -Tevra_Maths::LargeFloat;
    f32 fFar = Tevra_Maths::LargeFloat;
    if (!ClipSlab(rxLine.fOX, rxLine.fIX, rxLine.bParallelX, xBox.MinX, xBox.MaxX, fNear, fFar) ||
        !ClipSlab(rxLine.fOY, rxLine.fIY, rxLine.bParallelY, xBox.MinY, xBox.MaxY, fNear, fFar) ||
        !ClipSlab(rxLine.fOZ, rxLine.fIZ, rxLine.bParallelZ, xBox.MinZ, xBox.MaxZ, fNear, fFar))
        return false;
    // A box behind the origin has a negative fFar and fails against an entry of 0. An interval of
    // 4 to 6 passes a limit of 5 and lowers it to 4; against a limit of 3 it fails and the limit
    // is untouched.
    const f32 fEntry = fNear > 0.0f ? fNear : 0.0f;
    if (fFar < fEntry || fEntry > rfLimit)
        return false;
    rfLimit = fEntry;
    return true;
}

// A walk's claim on its slot: a query must not restart a walk in the slot it runs in.
class SlotClaim
{
public:
    // A refused claim keeps the pointer null, so its destructor cannot release a slot that another
    // walk holds.
    explicit SlotClaim(u32 uSlot) : m_pxSlot(nullptr)
    {
        if (!TEVRA_VERIFY(uSlot < Tevra_LBAABB_Tree::NUM_SLOTS, "Invalid LB AABB tree query slot"))
            return;
        if (!TEVRA_VERIFY(!s_axSlots[uSlot].bBusy, "LB AABB tree query slot already in use"))
            return;
        m_pxSlot = &s_axSlots[uSlot];
        m_pxSlot->bBusy = true;
    }
    ~SlotClaim()
    {
        if (m_pxSlot)
            m_pxSlot->bBusy = false;
    }
    // A copy would release the slot on its own destruction, while the walk still runs.
    SlotClaim(const SlotClaim&) = delete;
    SlotClaim& operator=(const SlotClaim&) = delete;

    Slot* Get() const { return m_pxSlot; }

private:
    Slot* m_pxSlot;
};

// The walk's stack: a push beyond it is reported and dropped (a loaded tree is never that deep).
class WalkStack
{
public:
    explicit WalkStack(Slot& rxSlot) : m_rxSlot(rxSlot) {}

    void Push(u32 uNode, const Tevra_BoundingBox& xBox, f32 fEntry = 0.0f)
    {
        if (m_uCount >= Tevra_LBAABB_Tree::STACK_SIZE)
        {
            TEVRA_FAIL("LB AABB tree too deep for its walk");
            return;
        }
        // One pop and two pushes add one entry, so the room needed grows with the tree's depth,
        // not with its node count.
        StackEntry& rxEntry = m_rxSlot.axStack[m_uCount++];
        rxEntry.uNode = uNode;
        rxEntry.fEntry = fEntry;
        rxEntry.xBox = xBox;
    }
    bool Pop(StackEntry& rxEntry)
    {
        if (m_uCount == 0)
            return false;
        rxEntry = m_rxSlot.axStack[--m_uCount];
        return true;
    }

private:
    Slot& m_rxSlot;
    u32 m_uCount = 0;
};

// The line walk: of two entered children the nearer is walked first, so that the objects it holds can lower the
// limit before the farther is looked at; a node whose box the line now enters beyond the limit is passed over.
template <bool bVertical>
void WalkLine(const s8* pbNodes, u32 uN, const Tevra_BoundingBox& xRoot, const Tevra_Vector_3& xOrigin,
              const Line& rxLine, f32* pfLimit, Tevra_LBAABB_Tree::ObjectFunction pfnObject, void* pUser,
              Slot& rxSlot)
{
    // The test works on a copy of the limit and turns it into the entry distance. The walk itself
    // never writes *pfLimit; the callback may, so it is read again after objects are reported.
    auto Enters = [&](const Tevra_BoundingBox& xBox, f32& rfEntry) {
        rfEntry = *pfLimit;
        if constexpr (bVertical)
            return Tevra_LBAABB_Tree::VerticalIntersectsBox(xBox, xOrigin, rfEntry);
        else
            return EntersBox(xBox, rxLine, rfEntry);
    };

    WalkStack xStack(rxSlot);
    xStack.Push(0, xRoot);
    StackEntry xEntry;
    while (xStack.Pop(xEntry))
    {
        // The limit may have dropped since the push, say from 50 to 20 for a node entered at 30.
        if (xEntry.fEntry > *pfLimit)
            continue;
        Tevra_BoundingBox xLeft;
        Tevra_BoundingBox xRight;
        DecodeNode(pbNodes + xEntry.uNode * Tevra_LBAABB_Tree::NODE_BYTES, xEntry.xBox, xLeft, xRight);
        // With 3 nodes, node 1 has children 3 and 4; neither is below 3, so they are objects 0 and
        // 1.
        const u32 uLeft = 2 * xEntry.uNode + 1;
        const u32 uRight = uLeft + 1;
        const bool bLeftLeaf = uLeft >= uN;
        const bool bRightLeaf = uRight >= uN;

        f32 fLeftEntry;
        f32 fRightEntry;
        bool bLeft = Enters(xLeft, fLeftEntry);
        bool bRight = Enters(xRight, fRightEntry);

        // A tie leaves this false, so the right child goes first. Objects are reported at once and
        // never pushed, so even a farther object comes before a nearer node is walked.
        bool bLeftFirst = false;
        if (bLeft && bRight && fRightEntry > fLeftEntry)
        {
            bLeftFirst = true;
            if (bLeftLeaf)
            {
                pfnObject(uLeft - uN, pUser);
                bLeft = false;
            }
            // Say the left object is entered at 10 and the right box at 40: if the callback lowers
            // the limit from 100 to 25, the right child is dropped.
            bRight = fRightEntry < *pfLimit;
        }
        if (bRight && bRightLeaf)
        {
            pfnObject(uRight - uN, pUser);
            bRight = false;
            // The test of bLeft keeps a left object already reported above from being reported
            // twice.
            bLeft = bLeft && fLeftEntry < *pfLimit;
        }
        // The last push is popped first, so a left child that is not nearer goes in before the
        // right one, and a nearer left child goes in after it.
        if (bLeft && !bLeftFirst)
        {
            if (bLeftLeaf)
                pfnObject(uLeft - uN, pUser);
            else
                xStack.Push(uLeft, xLeft, fLeftEntry);
            bLeft = false;
        }
        if (bRight)
            xStack.Push(uRight, xRight, fRightEntry);
        if (bLeft && bLeftFirst)
            xStack.Push(uLeft, xLeft, fLeftEntry);
    }
}
} // namespace

Tevra_LBAABB_Tree::~Tevra_LBAABB_Tree()
{
    Clear();
}

// The queries read a count of 0 as one object filling the root box, so the root is reset together
// with the count.
void Tevra_LBAABB_Tree::Clear()
{
    TEVRA_DELETE_ARRAY(m_pbNodes);
    m_uNodeCount = 0;
    m_xRoot = Tevra_BoundingBox();
}

// ---------------------------------------------------------------------------------------------------------------
// Header
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LBAABB_Tree::Header::Read(Tevra_RecordReader& rxReader)
{
    // Minimum and maximum alternate axis by axis. Write uses the same order, and the two must
    // change together.
    m_uNodeCount = rxReader.ReadU32();
    m_xRoot.MinX = rxReader.ReadF32();
    m_xRoot.MaxX = rxReader.ReadF32();
    m_xRoot.MinY = rxReader.ReadF32();
    m_xRoot.MaxY = rxReader.ReadF32();
    m_xRoot.MinZ = rxReader.ReadF32();
    m_xRoot.MaxZ = rxReader.ReadF32();
}

void Tevra_LBAABB_Tree::Header::Write(Tevra_RecordWriter& rxWriter, const Tevra_Vector_3& xOffset) const
{
    // Node bytes are fractions of the parent's box, so shifting the root alone shifts every box in
    // the tree.
    rxWriter.WriteU32(m_uNodeCount);
    rxWriter.WriteF32(m_xRoot.MinX + xOffset.x);
    rxWriter.WriteF32(m_xRoot.MaxX + xOffset.x);
    rxWriter.WriteF32(m_xRoot.MinY + xOffset.y);
    rxWriter.WriteF32(m_xRoot.MaxY + xOffset.y);
    rxWriter.WriteF32(m_xRoot.MinZ + xOffset.z);
    rxWriter.WriteF32(m_xRoot.MaxZ + xOffset.z);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::GetDepth
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_LBAABB_Tree::GetDepth(u32 uNodeCount)
{
    // Nodes and leaves together take indices 0 to 2n, and each halving climbs one level. For 4
    // nodes the values 9, 4, 2, 1 give depth 3; for none the depth is 0. The sum is made in 64
    // bits because 2n + 1 can exceed 32.
    u64 uLastIndexPlusOne = static_cast<u64>(uNodeCount) * 2 + 1;
    u32 uDepth = 0;
    while (uLastIndexPlusOne > 1)
    {
        uLastIndexPlusOne >>= 1;
        ++uDepth;
    }
    return uDepth;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::SetHeader
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LBAABB_Tree::SetHeader(const Header& xHeader)
{
    // The old tree is gone even when this fails. The count is set only after its bytes are
    // allocated, since it is the bound that the node accessors and walks go by.
    Clear();
    if (!TEVRA_VERIFY(IsWalkable(xHeader.m_uNodeCount), "LB AABB tree too deep to walk"))
        return false;
    const u64 uBytes = GetNumNodePairs(xHeader.m_uNodeCount) * NODE_PAIR_BYTES;
    if (uBytes)
    {
        m_pbNodes = TEVRA_NEW_ARRAY(s8, static_cast<std::size_t>(uBytes));
        if (!TEVRA_VERIFY(m_pbNodes, "Out of memory for an LB AABB tree"))
            return false;
    }
    m_uNodeCount = xHeader.m_uNodeCount;
    m_xRoot = xHeader.m_xRoot;
    return true;
}

Tevra_LBAABB_Tree::Header Tevra_LBAABB_Tree::GetHeader() const
{
    Header xHeader;
    xHeader.m_uNodeCount = m_uNodeCount;
    xHeader.m_xRoot = m_xRoot;
    return xHeader;
}

bool Tevra_LBAABB_Tree::ReadNodePair(u32 uPair, Tevra_RecordReader& rxReader)
{
    // A pair out of range returns before reading, so the reader stays where it was.
    if (!TEVRA_VERIFY(uPair < GetNumNodePairs(m_uNodeCount) && m_pbNodes, "LB AABB node pair beyond the tree"))
        return false;
    s8* pbPair = m_pbNodes + static_cast<std::size_t>(uPair) * NODE_PAIR_BYTES;
    for (u32 u = 0; u < NODE_PAIR_BYTES; ++u)
        pbPair[u] = static_cast<s8>(rxReader.ReadU8());
    return !rxReader.Failed();
}

void Tevra_LBAABB_Tree::WriteNodePair(u32 uPair, Tevra_RecordWriter& rxWriter) const
{
    if (!TEVRA_VERIFY(uPair < GetNumNodePairs(m_uNodeCount) && m_pbNodes, "LB AABB node pair beyond the tree"))
    {
        // Zeros keep the record at its full length, so what is written next lands at its usual
        // place.
        rxWriter.WriteZeros(NODE_PAIR_BYTES);
        return;
    }
    const s8* pbPair = m_pbNodes + static_cast<std::size_t>(uPair) * NODE_PAIR_BYTES;
    for (u32 u = 0; u < NODE_PAIR_BYTES; ++u)
        rxWriter.WriteU8(static_cast<u8>(pbPair[u]));
}

// Taking the array by reference makes the compiler refuse one of any length but NODE_BYTES.
void Tevra_LBAABB_Tree::SetNode(u32 uNode, const s8 (&abBytes)[NODE_BYTES])
{
    if (!TEVRA_VERIFY(uNode < m_uNodeCount && m_pbNodes, "LB AABB node beyond the tree"))
        return;
    std::memcpy(m_pbNodes + static_cast<std::size_t>(uNode) * NODE_BYTES, abBytes, NODE_BYTES);
}

// ---------------------------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LBAABB_Tree::DecodeChild(const Tevra_BoundingBox& xParent, const s8* pbBytes, Tevra_BoundingBox& rxChild)
{
    DecodeBox(xParent, pbBytes, (xParent.MaxX - xParent.MinX) * BYTE_STEP, (xParent.MaxY - xParent.MinY) * BYTE_STEP,
              (xParent.MaxZ - xParent.MinZ) * BYTE_STEP, rxChild);
}

void Tevra_LBAABB_Tree::DecodeChildren(u32 uNode, const Tevra_BoundingBox& xParent, Tevra_BoundingBox& rxLeft,
                                       Tevra_BoundingBox& rxRight) const
{
    DecodeNode(GetNode(uNode), xParent, rxLeft, rxRight);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::QueryBox
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LBAABB_Tree::QueryBox(const Tevra_BoundingBox& xBox, ObjectFunction pfnObject, void* pUser,
                                 u32 uSlot) const
{
    // The single object's box is the root box, so no stack is needed and no slot is claimed.
    if (m_uNodeCount == 0)
    {
        if (xBox.Overlaps(m_xRoot))
            pfnObject(0, pUser);
        return;
    }
    if (!m_pbNodes)
        return;
    // The claim must last through the final drain below, because the callback runs while objects
    // still wait in this slot's buffer.
    const SlotClaim xClaim(uSlot);
    Slot* pxSlot = xClaim.Get();
    if (!pxSlot)
        return;

    u32 uBuffered = 0;
    // Objects are reported in batches, the last found first, so callers cannot rely on their
    // order.
    auto Buffer = [&](u32 uObject) {
        pxSlot->auBuffer[uBuffered++] = uObject;
        if (uBuffered == BUFFER_SIZE)
        {
            while (uBuffered)
                pfnObject(pxSlot->auBuffer[--uBuffered], pUser);
        }
    };

    const u32 uN = m_uNodeCount;
    WalkStack xStack(*pxSlot);
    xStack.Push(0, m_xRoot);
    StackEntry xEntry;
    while (xStack.Pop(xEntry))
    {
        Tevra_BoundingBox xLeft;
        Tevra_BoundingBox xRight;
        DecodeNode(GetNode(xEntry.uNode), xEntry.xBox, xLeft, xRight);
        const u32 uLeft = 2 * xEntry.uNode + 1;
        const u32 uRight = uLeft + 1;
        const bool bRightOverlaps = xBox.Overlaps(xRight);
        // The left index is one lower, so when the right child is a node the left is too. The
        // reverse does not hold: with 2 nodes, the root's children are node 1 and object 0.
        if (bRightOverlaps && uRight < uN)
        {
            // Both children are nodes here.
            xStack.Push(uRight, xRight);
            if (xBox.Overlaps(xLeft))
                xStack.Push(uLeft, xLeft);
            continue;
        }
        if (bRightOverlaps)
            Buffer(uRight - uN);
        if (xBox.Overlaps(xLeft))
        {
            if (uLeft >= uN)
                Buffer(uLeft - uN);
            else
                xStack.Push(uLeft, xLeft);
        }
    }
    // Reports the last batch, which never filled the buffer.
    while (uBuffered)
        pfnObject(pxSlot->auBuffer[--uBuffered], pUser);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::RayIntersectsBox
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LBAABB_Tree::RayIntersectsBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOrigin,
                                         const Tevra_Vector_3& xDirection, f32& rfLimit)
{
    // Distances count in lengths of xDirection, so they are true distances only when it has length
    // 1.
    return EntersBox(xBox, Line(xOrigin, xDirection), rfLimit);
}

bool Tevra_LBAABB_Tree::VerticalIntersectsBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOrigin,
                                              f32& rfLimit)
{
    if (xOrigin.x < xBox.MinX || xOrigin.x > xBox.MaxX || xOrigin.z < xBox.MinZ || xOrigin.z > xBox.MaxZ)
        return false;
    // From y 5 with a limit of 10, a box from 8 to 12 passes, as 8 is not beyond 15, and the limit
    // becomes 3. An origin inside the box gives a negative difference, raised to 0.
    if (xBox.MaxY < xOrigin.y || xBox.MinY > xOrigin.y + rfLimit)
        return false;
    const f32 fEntry = xBox.MinY - xOrigin.y;
    rfLimit = fEntry < 0.0f ? 0.0f : fEntry;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::QueryRay
//   A line straight down takes the cheaper box test.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LBAABB_Tree::QueryRay(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection, f32* pfLimit,
                                 ObjectFunction pfnObject, void* pUser, u32 uSlot) const
{
    if (!TEVRA_VERIFY(pfLimit, "No distance limit"))
        return;
    if (m_uNodeCount == 0)
    {
        // The test lowers this copy, not the caller's limit.
        f32 fEntry = *pfLimit;
        if (RayIntersectsBox(m_xRoot, xOrigin, xDirection, fEntry))
            pfnObject(0, pUser);
        return;
    }
    if (!m_pbNodes)
        return;
    const SlotClaim xClaim(uSlot);
    Slot* pxSlot = xClaim.Get();
    if (!pxSlot)
        return;

    const Line xLine(xOrigin, xDirection);
    // Only exactly 1 takes the vertical test, which ignores the direction's x and z; at unit
    // length they are 0 here. A tilted line, or one toward negative y, takes the slab test.
    if (xDirection.y == 1.0f)
        WalkLine<true>(m_pbNodes, m_uNodeCount, m_xRoot, xOrigin, xLine, pfLimit, pfnObject, pUser, *pxSlot);
    else
        WalkLine<false>(m_pbNodes, m_uNodeCount, m_xRoot, xOrigin, xLine, pfLimit, pfnObject, pUser, *pxSlot);
}
