#include "Independent/Core/Tevra_LBAABB_Tree.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

namespace
{
struct StackEntry
{
    u32 uNode;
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

// A walk's claim on its slot: a query must not restart a walk in the slot it runs in.
class SlotClaim
{
public:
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

    void Push(u32 uNode, const Tevra_BoundingBox& xBox)
    {
        if (!TEVRA_VERIFY(m_uCount < Tevra_LBAABB_Tree::STACK_SIZE, "LB AABB tree too deep for its walk"))
            return;
        m_rxSlot.axStack[m_uCount].uNode = uNode;
        m_rxSlot.axStack[m_uCount].xBox = xBox;
        ++m_uCount;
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
} // namespace

Tevra_LBAABB_Tree::~Tevra_LBAABB_Tree()
{
    Clear();
}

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
        rxWriter.WriteZeros(NODE_PAIR_BYTES);
        return;
    }
    const s8* pbPair = m_pbNodes + static_cast<std::size_t>(uPair) * NODE_PAIR_BYTES;
    for (u32 u = 0; u < NODE_PAIR_BYTES; ++u)
        rxWriter.WriteU8(static_cast<u8>(pbPair[u]));
}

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
    rxChild = xParent;
    for (u32 u = 0; u < 3; ++u)
    {
        const s32 iValue = pbBytes[u];
        const f32 fExtent = xParent.GetMax(u) - xParent.GetMin(u);
        const f32 fMove = static_cast<f32>(iValue) * fExtent / BYTE_SCALE;
        if (iValue >= 0)
            rxChild.Min(u) = xParent.GetMin(u) + fMove;
        else
            rxChild.Max(u) = xParent.GetMax(u) + fMove;
    }
}

void Tevra_LBAABB_Tree::DecodeChildren(u32 uNode, const Tevra_BoundingBox& xParent, Tevra_BoundingBox& rxLeft,
                                       Tevra_BoundingBox& rxRight) const
{
    const s8* pbNode = GetNode(uNode);
    DecodeChild(xParent, pbNode, rxLeft);
    DecodeChild(xParent, pbNode + 3, rxRight);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::QueryBox
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LBAABB_Tree::QueryBox(const Tevra_BoundingBox& xBox, ObjectFunction pfnObject, void* pUser,
                                 u32 uSlot) const
{
    if (m_uNodeCount == 0)
    {
        if (xBox.Overlaps(m_xRoot))
            pfnObject(0, pUser);
        return;
    }
    if (!m_pbNodes)
        return;
    const SlotClaim xClaim(uSlot);
    Slot* pxSlot = xClaim.Get();
    if (!pxSlot)
        return;

    u32 uBuffered = 0;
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
        DecodeChildren(xEntry.uNode, xEntry.xBox, xLeft, xRight);
        const u32 uLeft = 2 * xEntry.uNode + 1;
        const u32 uRight = uLeft + 1;
        const bool bRightOverlaps = xBox.Overlaps(xRight);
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
    while (uBuffered)
        pfnObject(pxSlot->auBuffer[--uBuffered], pUser);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::RayIntersectsBox
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LBAABB_Tree::RayIntersectsBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOrigin,
                                         const Tevra_Vector_3& xDirection, f32& rfLimit)
{
    f32 afEntry[3];
    bool abEntered[3] = {false, false, false};
    bool bAny = false;
    for (u32 u = 0; u < 3; ++u)
    {
        const f32 fO = Tevra_GetAxis(xOrigin, u);
        const f32 fD = Tevra_GetAxis(xDirection, u);
        if (fO < xBox.GetMin(u))
        {
            if (fD <= 0.000001f)
                return false;
            afEntry[u] = (xBox.GetMin(u) - fO) / fD;
            abEntered[u] = bAny = true;
        }
        else if (fO > xBox.GetMax(u))
        {
            if (fD >= -0.000001f)
                return false;
            afEntry[u] = (xBox.GetMax(u) - fO) / fD;
            abEntered[u] = bAny = true;
        }
    }
    if (!bAny)
    {
        rfLimit = 0.0f;
        return true;
    }
    u32 uAxis = 3;
    for (u32 u = 0; u < 3; ++u)
        if (abEntered[u] && (uAxis == 3 || afEntry[u] > afEntry[uAxis]))
            uAxis = u;
    const f32 fHighestDistance = afEntry[uAxis];
    if (fHighestDistance > rfLimit)
        return false;
    TEVRA_ASSERT(fHighestDistance > 0.0f, "Impossible value");
    for (u32 u = 0; u < 3; ++u)
    {
        if (u == uAxis)
            continue;
        const f32 fP = Tevra_GetAxis(xOrigin, u) + Tevra_GetAxis(xDirection, u) * fHighestDistance;
        if (fP < xBox.GetMin(u) || fP > xBox.GetMax(u))
            return false;
    }
    rfLimit = fHighestDistance;
    return true;
}

bool Tevra_LBAABB_Tree::VerticalIntersectsBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOrigin,
                                              f32& rfLimit)
{
    if (xOrigin.x < xBox.MinX || xOrigin.x > xBox.MaxX || xOrigin.z < xBox.MinZ || xOrigin.z > xBox.MaxZ)
        return false;
    if (xBox.MaxY < xOrigin.y || xBox.MinY > xOrigin.y + rfLimit)
        return false;
    const f32 fEntry = xBox.MinY - xOrigin.y;
    rfLimit = fEntry < 0.0f ? 0.0f : fEntry;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LBAABB_Tree::QueryRay
//   Of two entered children the nearer is walked first, so that the objects it holds can lower the limit before
//   the farther is looked at.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LBAABB_Tree::QueryRay(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection, f32* pfLimit,
                                 ObjectFunction pfnObject, void* pUser, u32 uSlot) const
{
    if (!TEVRA_VERIFY(pfLimit, "No distance limit"))
        return;
    if (m_uNodeCount == 0)
    {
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

    const bool bVertical = xDirection.y == 1.0f;
    auto Enters = [&](const Tevra_BoundingBox& xBox, f32& rfEntry) {
        rfEntry = *pfLimit;
        return bVertical ? VerticalIntersectsBox(xBox, xOrigin, rfEntry)
                         : RayIntersectsBox(xBox, xOrigin, xDirection, rfEntry);
    };

    const u32 uN = m_uNodeCount;
    WalkStack xStack(*pxSlot);
    xStack.Push(0, m_xRoot);
    StackEntry xEntry;
    while (xStack.Pop(xEntry))
    {
        Tevra_BoundingBox xLeft;
        Tevra_BoundingBox xRight;
        DecodeChildren(xEntry.uNode, xEntry.xBox, xLeft, xRight);
        const u32 uLeft = 2 * xEntry.uNode + 1;
        const u32 uRight = uLeft + 1;
        const bool bLeftLeaf = uLeft >= uN;
        const bool bRightLeaf = uRight >= uN;

        f32 fLeftEntry;
        f32 fRightEntry;
        bool bLeft = Enters(xLeft, fLeftEntry);
        bool bRight = Enters(xRight, fRightEntry);

        bool bLeftFirst = false;
        if (bLeft && bRight && fRightEntry > fLeftEntry)
        {
            bLeftFirst = true;
            if (bLeftLeaf)
            {
                pfnObject(uLeft - uN, pUser);
                bLeft = false;
            }
            bRight = fRightEntry < *pfLimit;
        }
        if (bRight && bRightLeaf)
        {
            pfnObject(uRight - uN, pUser);
            bRight = false;
            bLeft = bLeft && fLeftEntry < *pfLimit;
        }
        if (bLeft && !bLeftFirst)
        {
            if (bLeftLeaf)
                pfnObject(uLeft - uN, pUser);
            else
                xStack.Push(uLeft, xLeft);
            bLeft = false;
        }
        if (bRight)
            xStack.Push(uRight, xRight);
        if (bLeft && bLeftFirst)
            xStack.Push(uLeft, xLeft);
    }
}
