/*
 * Builds, loads, saves and walks a binary tree of boxes whose nodes hold only byte offsets
 * relative to their parent's box. Build and Load both find the depth of the tree and then call
 * AllocateStack, which gives the queries their work list. Build and both walks share
 * DecodeChildren, so a child is quantised against the same box that a walk will later rebuild.
 * Query and QueryRay start from m_xRoot, pop items from m_pxStack and push the children that may
 * matter, handing object indices to the callback. Because that list belongs to the tree, a
 * callback must not start another query on the same tree.
 */
#include "Independent/Core/Tevra_AABB_Tree.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <cstring>
#include <initializer_list>

// One waiting entry of a walk. Nodes store no absolute boxes, so the item carries its own decoded
// box, from which the boxes of its children are worked out when it is popped.
struct Tevra_AABB_Tree::StackItem
{
    // An object index when bObject is set, otherwise a node index.
    u16 uChild;
    bool bObject;
    bool bAll;      // report everything below without box tests
    f32 fEntry;     // a ray walk handles the item only while its entry is within the limit; -1: always
    Tevra_BoundingBox xBox;
};

namespace
{
// Serves only as the smaller part of the split cost in Build, next to the object counts.
f32 Volume(const Tevra_BoundingBox& xBox)
{
    return (xBox.MaxX - xBox.MinX) * (xBox.MaxY - xBox.MinY) * (xBox.MaxZ - xBox.MinZ);
}

// The parent's box widened by the tolerance the builder allows its children.
bool WithinParent(const Tevra_BoundingBox& xChild, const Tevra_BoundingBox& xParent)
{
    constexpr f32 fTolerance = 0.00001f;
    return xChild.MinX >= xParent.MinX - fTolerance && xChild.MaxX <= xParent.MaxX + fTolerance &&
           xChild.MinY >= xParent.MinY - fTolerance && xChild.MaxY <= xParent.MaxY + fTolerance &&
           xChild.MinZ >= xParent.MinZ - fTolerance && xChild.MaxZ <= xParent.MaxZ + fTolerance;
}

// Cuts the fraction off, so an offset is never rounded up and the decoded side stays at or outside
// the exact one: 60.6 becomes 60, which moves the side in by a little less than it could. The
// result is held to 0..128, the range IsNodeValid accepts.
u8 Quantise(f32 fValue)
{
    const f32 fTruncated = static_cast<f32>(static_cast<s32>(fValue));
    return static_cast<u8>(fTruncated < 0.0f ? 0.0f : (fTruncated > 128.0f ? 128.0f : fTruncated));
}

// One node to build: the range of the index list it covers, its exact and decoded boxes, and where its index goes
// (nodes are numbered as they are built, which keeps the depth-first order).
struct BuildTask
{
    // The range is half open: uEnd is one past the last entry.
    u32 uStart;
    u32 uEnd;
    // The exact box decides the split and tells which child touches which side; the decoded box is
    // the one the offsets are measured in.
    Tevra_BoundingBox xExact;
    Tevra_BoundingBox xDecoded;
    s32 iParent; // -1 for the root
    bool bLeftOfParent;
    u32 uDepth;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Node records
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AABB_Tree::Node::Read(Tevra_RecordReader& rxReader)
{
    // The fields are read in the order Write puts them: 6 + 2 + 2 + 1 bytes and one of padding
    // make the 12 of Node::BYTES. Changing one of the two methods alone would shift every later
    // node.
    for (u8& ruOffset : m_aucOffsets)
        ruOffset = rxReader.ReadU8();
    m_uLeft = rxReader.ReadU16();
    m_uRight = rxReader.ReadU16();
    m_uFlags = rxReader.ReadU8();
    rxReader.Skip(1);
}

void Tevra_AABB_Tree::Node::Write(Tevra_RecordWriter& rxWriter) const
{
    for (u8 uOffset : m_aucOffsets)
        rxWriter.WriteU8(uOffset);
    rxWriter.WriteU16(m_uLeft);
    rxWriter.WriteU16(m_uRight);
    rxWriter.WriteU8(m_uFlags);
    rxWriter.WriteZeros(1);
}

Tevra_AABB_Tree::~Tevra_AABB_Tree()
{
    Clear();
}

// Leaves m_uNumObjects and m_xRoot as they are, so a tree of one object, which is queried through
// its root box alone, still answers afterwards.
void Tevra_AABB_Tree::Clear()
{
    TEVRA_DELETE_ARRAY(m_pxNodes);
    TEVRA_DELETE_ARRAY(m_pxStack);
    m_uStackSize = 0;
}

// Needs the final depth, with the root at 0, so it runs after all nodes are known. A depth of 2
// gives 5 entries, while a walk holds at most 2 waiting siblings and 2 new children.
bool Tevra_AABB_Tree::AllocateStack(u32 uDepth)
{
    // A walk holds at most one waiting sibling per level, plus the two children of the node it is at.
    m_uStackSize = uDepth + 3;
    m_pxStack = TEVRA_NEW_ARRAY(StackItem, m_uStackSize);
    return TEVRA_VERIFY(m_pxStack, "Could not create new AABB tree!");
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AABB_Tree::DecodeChildren
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AABB_Tree::DecodeChildren(const Node& xNode, const Tevra_BoundingBox& xParent, Tevra_BoundingBox& rxLeft,
                                     Tevra_BoundingBox& rxRight)
{
    // Both children start as the whole parent, and then each of the six sides is moved in for one
    // child only. The other keeps the parent's side.
    rxLeft = xParent;
    rxRight = xParent;
    for (u32 u = 0; u < 3; ++u)
    {
        // For a parent from 0 to 64 the step is 0.5. A minimum offset of 60 with its flag clear
        // puts the right child's minimum at 30, and a maximum offset of 88 with its flag set puts
        // the left child's maximum at 64 - 44 = 20.
        const f32 fStep = (xParent.GetMax(u) - xParent.GetMin(u)) / 128.0f;
        const f32 fMin = xParent.GetMin(u) + static_cast<f32>(xNode.m_aucOffsets[u]) * fStep;
        if (xNode.m_uFlags & (1u << u))
            rxLeft.Min(u) = fMin;
        else
            rxRight.Min(u) = fMin;
        const f32 fMax = xParent.GetMax(u) - static_cast<f32>(xNode.m_aucOffsets[u + 3]) * fStep;
        if (xNode.m_uFlags & (1u << (u + 3)))
            rxLeft.Max(u) = fMax;
        else
            rxRight.Max(u) = fMax;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AABB_Tree::Build
//   Each node splits its objects at the middle of its box on the axis of least cost, where the cost favours
//   balanced halves (the squares of the counts) and then small boxes. Objects that all fall on one side are split
//   into the first object and the rest.
// ---------------------------------------------------------------------------------------------------------------
Tevra_AABB_Tree* Tevra_AABB_Tree::Build(u32 uNumObjects, BoxFunction pfnBoxes, void* pUser)
{
    // The upper limit keeps object and node indices within the 16 bits a node has for each child.
    if (!TEVRA_VERIFY(uNumObjects > 0 && uNumObjects <= MAX_OBJECTS, "invalid number of objects"))
        return nullptr;
    Tevra_AABB_Tree* pxTree = TEVRA_NEW Tevra_AABB_Tree;
    if (!TEVRA_VERIFY(pxTree, "Could not create new AABB tree!"))
        return nullptr;
    pxTree->m_uNumObjects = uNumObjects;

    // A binary tree with n objects as its leaves has n - 1 inner nodes. A single object therefore
    // has no node at all, and its box is the root box.
    const u32 uNumNodes = uNumObjects - 1;
    Tevra_BoundingBox* pxBoxes = TEVRA_NEW_ARRAY(Tevra_BoundingBox, uNumObjects);
    Tevra_Vector_3* pxCentres = TEVRA_NEW_ARRAY(Tevra_Vector_3, uNumObjects);
    u32* puIndices = TEVRA_NEW_ARRAY(u32, uNumObjects);
    u32* puScratch = TEVRA_NEW_ARRAY(u32, uNumObjects);
    u8* pucSide = TEVRA_NEW_ARRAY(u8, uNumObjects);
    // Waiting tasks cover separate ranges of at least two objects each, so one entry per object is
    // more than enough.
    BuildTask* pxTasks = TEVRA_NEW_ARRAY(BuildTask, uNumObjects);
    if (uNumNodes)
        pxTree->m_pxNodes = TEVRA_NEW_ARRAY(Node, uNumNodes);
    const bool bAllocated = pxBoxes && pxCentres && puIndices && puScratch && pucSide && pxTasks &&
                            (uNumNodes == 0 || pxTree->m_pxNodes);
    if (TEVRA_VERIFY(bAllocated, "Could not create new AABB tree!"))
    {
        // The callback fills the boxes in either case; its answer only tells whether it filled the
        // centres too.
        if (!pfnBoxes(uNumObjects, pxBoxes, pxCentres, pUser))
            for (u32 u = 0; u < uNumObjects; ++u)
                pxCentres[u] = pxBoxes[u].GetCentre();

        Tevra_BoundingBox xRoot;
        for (u32 u = 0; u < uNumObjects; ++u)
        {
            xRoot.AddBox(pxBoxes[u]);
            puIndices[u] = u;
        }
        pxTree->m_xRoot = uNumObjects == 1 ? pxBoxes[0] : xRoot;

        u32 uDepth = 0;
        u32 uNextNode = 0;
        u32 uNumTasks = 0;
        if (uNumNodes)
            pxTasks[uNumTasks++] = {0, uNumObjects, xRoot, xRoot, -1, false, 0};
        while (uNumTasks)
        {
            // Taken as a copy because the pushes at the end of the loop reuse this slot while the
            // task is still being read.
            const BuildTask xTask = pxTasks[--uNumTasks];
            // A node gets its number only when its task is popped, so the parent could not store
            // it earlier and the child writes it into the parent here. With four objects split two
            // and two, the root is 0, its left child 1 and its right child 2.
            const u32 uThis = uNextNode++;
            if (xTask.iParent >= 0)
            {
                Node& rxParent = pxTree->m_pxNodes[xTask.iParent];
                (xTask.bLeftOfParent ? rxParent.m_uLeft : rxParent.m_uRight) = static_cast<u16>(uThis);
            }
            uDepth = xTask.uDepth > uDepth ? xTask.uDepth : uDepth;
            Node& rxNode = pxTree->m_pxNodes[uThis];
            // The flags are gathered with |= below, so they have to start at zero.
            rxNode = Node();
            const u32 uStart = xTask.uStart;
            const u32 uEnd = xTask.uEnd;
            const Tevra_BoundingBox& xExact = xTask.xExact;

            // The cost of splitting on each axis.
            f32 afCost[3];
            u32 auLeft[3];
            Tevra_BoundingBox axLeft[3];
            Tevra_BoundingBox axRight[3];
            for (u32 a = 0; a < 3; ++a)
            {
                const f32 fSplit = (xExact.GetMin(a) + xExact.GetMax(a)) * 0.5f;
                u32 uLeft = 0;
                u32 uRight = 0;
                for (u32 i = uStart; i < uEnd; ++i)
                {
                    const u32 uObject = puIndices[i];
                    // A centre exactly on the split goes left. The partition below repeats this
                    // test with the same split value, so that its order agrees with the counts and
                    // boxes gathered here.
                    if (Tevra_GetAxis(pxCentres[uObject], a) > fSplit)
                    {
                        axRight[a].AddBox(pxBoxes[uObject]);
                        ++uRight;
                    }
                    else
                    {
                        axLeft[a].AddBox(pxBoxes[uObject]);
                        ++uLeft;
                    }
                }
                auLeft[a] = uLeft;
                const f32 fL = static_cast<f32>(uLeft);
                const f32 fR = static_cast<f32>(uRight);
                // Four objects split two and two cost (4 + 4) x 100 = 800 plus the volumes, and
                // three and one cost (9 + 1) x 100 = 1000 plus the volumes. A side without objects
                // has no meaningful box, so its volume is left out.
                afCost[a] = (fR * fR + fL * fL) * 100.0f + (uRight ? Volume(axRight[a]) : 0.0f) +
                            (uLeft ? Volume(axLeft[a]) : 0.0f);
            }
            // On equal cost the later axis wins: Z before Y before X.
            u32 uAxis = afCost[1] <= afCost[0] ? 1 : 0;
            if (afCost[2] <= afCost[uAxis])
                uAxis = 2;

            const u32 uCount = uEnd - uStart;
            u32 uNumLeft = auLeft[uAxis];
            Tevra_BoundingBox xLeftBox;
            Tevra_BoundingBox xRightBox;
            if (uNumLeft > 0 && uNumLeft < uCount)
            {
                // Left objects keep their order from the start; right ones fill from the end backwards.
                const f32 fSplit = (xExact.GetMin(uAxis) + xExact.GetMax(uAxis)) * 0.5f;
                // Objects 4, 7, 2, 9 with 7 and 9 on the right become 4, 2, 9, 7. The two ends
                // meet at uStart + uNumLeft, which is where the right child's range begins.
                u32 uFront = uStart;
                u32 uBack = uEnd;
                for (u32 i = uStart; i < uEnd; ++i)
                {
                    const u32 uObject = puIndices[i];
                    pucSide[i] = Tevra_GetAxis(pxCentres[uObject], uAxis) > fSplit ? 1 : 0;
                    if (pucSide[i])
                        puScratch[--uBack] = uObject;
                    else
                        puScratch[uFront++] = uObject;
                }
                // Only this task's range is copied back, since other ranges belong to tasks still
                // waiting.
                std::memcpy(puIndices + uStart, puScratch + uStart, uCount * sizeof(u32));
                xLeftBox = axLeft[uAxis];
                xRightBox = axRight[uAxis];
            }
            else
            {
                // Objects with the same centre all fall on the left of every axis and could never
                // be parted by the split. Taking one object off makes both ranges smaller than
                // this one, so the build always ends, though such a chain is as deep as it has
                // nodes.
                uNumLeft = 1;
                xLeftBox = pxBoxes[puIndices[uStart]];
                for (u32 i = uStart + 1; i < uEnd; ++i)
                    xRightBox.AddBox(pxBoxes[puIndices[i]]);
            }
            const u32 uNumRight = uCount - uNumLeft;
            TEVRA_ASSERT(WithinParent(xLeftBox, xExact), "leftBB[axis] lies outside xParentBB");
            TEVRA_ASSERT(WithinParent(xRightBox, xExact), "rightBB[axis] lies outside xParentBB");

            // Quantise both children against the decoded parent box.
            const Tevra_BoundingBox& xDecoded = xTask.xDecoded;
            for (u32 u = 0; u < 3; ++u)
            {
                f32 fExtent = xDecoded.GetMax(u) - xDecoded.GetMin(u);
                if (!(fExtent > 0.0f))
                    fExtent = 1e10f;
                f32 fValue;
                // The exact box is the union of the two, so at least one child reaches each side
                // of it, and only the other child's side needs an offset. With the parent at
                // 0..64, left at 0..20 and right at 30..64, the minimum stores 30 / 64 x 128 = 60
                // for the right, and the maximum stores 44 / 64 x 128 = 88 for the left with its
                // flag set. When both reach the side, the right child is stored.
                if (xLeftBox.GetMin(u) == xExact.GetMin(u))
                    fValue = xRightBox.GetMin(u);
                else
                {
                    rxNode.m_uFlags |= static_cast<u8>(1u << u);
                    fValue = xLeftBox.GetMin(u);
                }
                rxNode.m_aucOffsets[u] = Quantise((fValue - xDecoded.GetMin(u)) / fExtent * 128.0f);
                if (xLeftBox.GetMax(u) == xExact.GetMax(u))
                    fValue = xRightBox.GetMax(u);
                else
                {
                    rxNode.m_uFlags |= static_cast<u8>(1u << (u + 3));
                    fValue = xLeftBox.GetMax(u);
                }
                rxNode.m_aucOffsets[u + 3] = Quantise((xDecoded.GetMax(u) - fValue) / fExtent * 128.0f);
            }
            Tevra_BoundingBox xLeftDecoded;
            Tevra_BoundingBox xRightDecoded;
            // The subtrees are quantised against what the bytes decode to, not against the exact
            // boxes. A walk knows only the decoded boxes, and measuring from the exact ones would
            // let the rounding add up from level to level.
            DecodeChildren(rxNode, xDecoded, xLeftDecoded, xRightDecoded);

            // The right task goes on the list first, so the left subtree is built (and numbered) before it.
            if (uNumRight == 1)
            {
                // A side with one object ends here, without a node of its own. The right side lies
                // at the end of the range, so its object is the last entry.
                rxNode.m_uFlags |= Node::RIGHT_IS_OBJECT;
                rxNode.m_uRight = static_cast<u16>(puIndices[uEnd - 1]);
            }
            else
            {
                pxTasks[uNumTasks++] = {uStart + uNumLeft, uEnd,  xRightBox,       xRightDecoded,
                                        static_cast<s32>(uThis), false, xTask.uDepth + 1};
            }
            if (uNumLeft == 1)
            {
                rxNode.m_uFlags |= Node::LEFT_IS_OBJECT;
                rxNode.m_uLeft = static_cast<u16>(puIndices[uStart]);
            }
            else
            {
                pxTasks[uNumTasks++] = {uStart,       uStart + uNumLeft, xLeftBox, xLeftDecoded,
                                        static_cast<s32>(uThis), true,  xTask.uDepth + 1};
            }
        }
        // This runs for a single object too, with depth 0.
        if (!pxTree->AllocateStack(uDepth))
            pxTree->Clear();
    }
    else
    {
        pxTree->Clear();
    }

    TEVRA_DELETE_ARRAY(pxBoxes);
    TEVRA_DELETE_ARRAY(pxCentres);
    TEVRA_DELETE_ARRAY(puIndices);
    TEVRA_DELETE_ARRAY(puScratch);
    TEVRA_DELETE_ARRAY(pucSide);
    TEVRA_DELETE_ARRAY(pxTasks);
    return pxTree;
}

// With 5 objects there are 4 nodes, so node 1 may name nodes 2 and 3 or objects 0 to 4. The limits
// differ by kind, so the flag has to be looked at before the index. Without objects no node is
// valid.
bool Tevra_AABB_Tree::IsNodeValid(const Node& rxNode, u32 uNode, u32 uNumObjects)
{
    const u32 uNumNodes = uNumObjects ? uNumObjects - 1 : 0;
    const bool bLeftObject = (rxNode.m_uFlags & Node::LEFT_IS_OBJECT) != 0;
    const bool bRightObject = (rxNode.m_uFlags & Node::RIGHT_IS_OBJECT) != 0;
    bool bValid = (bLeftObject ? rxNode.m_uLeft < uNumObjects
                               : rxNode.m_uLeft > uNode && rxNode.m_uLeft < uNumNodes) &&
                  (bRightObject ? rxNode.m_uRight < uNumObjects
                                : rxNode.m_uRight > uNode && rxNode.m_uRight < uNumNodes);
    // 128 steps already reach the parent's opposite side, so a larger offset would put the child's
    // side beyond it.
    for (u32 k = 0; k < 6; ++k)
        bValid = bValid && rxNode.m_aucOffsets[k] <= 128;
    return bValid;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AABB_Tree::Load
//   Nodes are numbered depth first, so every child node has a higher index than its parent: a node naming an
//   earlier one (or itself) cannot come from a built tree and would make a walk go round forever.
// ---------------------------------------------------------------------------------------------------------------
Tevra_AABB_Tree* Tevra_AABB_Tree::Load(u32 uSchemaVersion, const u8* pucData, u32 uBytes, u32 uNumObjects)
{
    if (!Tevra_InputRefusal::Verify(uSchemaVersion < 2,
                                    "Trying to load an AABB tree using a schema that is too new. You "
                                    "probably need a new build."))
        return nullptr;
    // Must come before the size check: GetRawBytes subtracts one from the count, and for 0 the sum
    // would wrap to 12 bytes. For 4 objects it gives 24 + 3 x 12 = 60.
    if (!Tevra_InputRefusal::Verify(uNumObjects, "Trying to create a tree with no nodes!"))
        return nullptr;
    if (!Tevra_InputRefusal::Verify(uNumObjects <= MAX_OBJECTS && pucData && uBytes >= GetRawBytes(uNumObjects),
                                    "AABB tree data shorter than its objects need"))
        return nullptr;
    Tevra_AABB_Tree* pxTree = TEVRA_NEW Tevra_AABB_Tree;
    if (!TEVRA_VERIFY(pxTree, "Could not create new AABB tree!"))
        return nullptr;
    pxTree->m_uNumObjects = uNumObjects;
    Tevra_RecordReader xReader(pucData, uBytes);
    Tevra_BoundingBox& rxRoot = pxTree->m_xRoot;
    // Minimum and maximum alternate by axis here, unlike the node offsets, which hold the three
    // minima first. Save writes the same order.
    rxRoot.MinX = xReader.ReadF32();
    rxRoot.MaxX = xReader.ReadF32();
    rxRoot.MinY = xReader.ReadF32();
    rxRoot.MaxY = xReader.ReadF32();
    rxRoot.MinZ = xReader.ReadF32();
    rxRoot.MaxZ = xReader.ReadF32();

    const u32 uNumNodes = uNumObjects - 1;
    u32 uDepth = 0;
    bool bValid = true;
    if (uNumNodes)
    {
        pxTree->m_pxNodes = TEVRA_NEW_ARRAY(Node, uNumNodes);
        u32* puDepth = TEVRA_NEW_ARRAY(u32, uNumNodes);
        bValid = TEVRA_VERIFY(pxTree->m_pxNodes && puDepth, "Could not create new AABB tree!");
        for (u32 u = 0; bValid && u < uNumNodes; ++u)
        {
            Node& rxNode = pxTree->m_pxNodes[u];
            rxNode.Read(xReader);
            const bool bLeftObject = (rxNode.m_uFlags & Node::LEFT_IS_OBJECT) != 0;
            const bool bRightObject = (rxNode.m_uFlags & Node::RIGHT_IS_OBJECT) != 0;
            // Has to pass before the child indices are used below, as they index puDepth directly.
            bValid = IsNodeValid(rxNode, u, uNumObjects);
            if (!Tevra_InputRefusal::Verify(bValid, "AABB tree node names a node or object outside the tree"))
                break;
            // No node names the root as its child, so its depth is set here.
            if (u == 0)
                puDepth[0] = 0;
            uDepth = puDepth[u] > uDepth ? puDepth[u] : uDepth;
            // A valid child node has a higher index than u, so its depth is written before the
            // loop reaches it and one pass over the nodes is enough.
            if (!bLeftObject)
                puDepth[rxNode.m_uLeft] = puDepth[u] + 1;
            if (!bRightObject)
                puDepth[rxNode.m_uRight] = puDepth[u] + 1;
        }
        TEVRA_DELETE_ARRAY(puDepth);
    }
    // The work list is sized from the depth just found, so the tree is usable only once this has
    // succeeded.
    if (!bValid || !pxTree->AllocateStack(uDepth))
    {
        TEVRA_DELETE(pxTree);
        return nullptr;
    }
    return pxTree;
}

bool Tevra_AABB_Tree::Save(u8* pucData, u32 uBytes) const
{
    Tevra_RecordWriter xWriter(pucData, uBytes);
    // Must keep the order in which Load reads the root box.
    for (f32 fValue : {m_xRoot.MinX, m_xRoot.MaxX, m_xRoot.MinY, m_xRoot.MaxY, m_xRoot.MinZ, m_xRoot.MaxZ})
        xWriter.WriteF32(fValue);
    for (u32 u = 0; u < GetNumNodes(); ++u)
        m_pxNodes[u].Write(xWriter);
    // Failure is asked for once, after everything has been written, so the buffer may hold part of
    // a tree when this answers false.
    return !xWriter.Failed();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AABB_Tree::Query
//   Below a node whose box the query box contains, every object is reported without further tests.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AABB_Tree::Query(const Tevra_BoundingBox& xBox, ObjectFunction pfnObject, void* pUser)
{
    // A single object has no nodes, so the root box is tested directly. A miss counts as a
    // finished query and answers true.
    if (m_uNumObjects == 1)
        return !xBox.Overlaps(m_xRoot) || pfnObject(0, pUser);
    if (!m_pxNodes || !m_pxStack)
        return true;

    u32 uCount = 0;
    // Once a child lies wholly inside the query box, its item carries bAll and everything below is
    // pushed without tests. Boxes are still decoded there, because each item stores one.
    auto PushChildren = [&](const Node& xNode, const Tevra_BoundingBox& xParent, bool bAll) {
        Tevra_BoundingBox xLeft;
        Tevra_BoundingBox xRight;
        DecodeChildren(xNode, xParent, xLeft, xRight);
        const bool bRightIn = bAll || xBox.Overlaps(xRight);
        const bool bLeftIn = bAll || xBox.Overlaps(xLeft);
        // The right goes first on the list, so the left is handled (with all below it) first.
        if (bRightIn && uCount < m_uStackSize)
            m_pxStack[uCount++] = {xNode.m_uRight, (xNode.m_uFlags & Node::RIGHT_IS_OBJECT) != 0,
                                   bAll || xBox.Contains(xRight), -1.0f, xRight};
        if (bLeftIn && uCount < m_uStackSize)
            m_pxStack[uCount++] = {xNode.m_uLeft, (xNode.m_uFlags & Node::LEFT_IS_OBJECT) != 0,
                                   bAll || xBox.Contains(xLeft), -1.0f, xLeft};
    };

    PushChildren(m_pxNodes[0], m_xRoot, false);
    while (uCount)
    {
        // Copied out because PushChildren refers to this box while it writes new items into the
        // slot just freed.
        const StackItem xItem = m_pxStack[--uCount];
        if (xItem.bObject)
        {
            if (!pfnObject(xItem.uChild, pUser))
                return false;
            continue;
        }
        // The item's decoded box serves as the parent box for the next level.
        PushChildren(m_pxNodes[xItem.uChild], xItem.xBox, xItem.bAll);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AABB_Tree::QueryRay
//   Of two entered children the nearer is handled first; the farther is handled afterwards only if it is still
//   entered within the limit, which the objects of the nearer may have lowered.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AABB_Tree::QueryRay(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDelta, f32* pfLimit,
                               ObjectFunction pfnObject, void* pUser)
{
    // Without a limit nothing is visited, and the answer is true because no callback stopped the
    // query.
    if (!TEVRA_VERIFY(pfLimit, "No distance limit"))
        return true;
    if (m_uNumObjects == 1)
        return !Tevra_LOS::SegmentIntersectsBox(xOrigin, xDelta, m_xRoot) || pfnObject(0, pUser);
    if (!m_pxNodes || !m_pxStack)
        return true;

    u32 uCount = 0;
    auto Push = [&](u16 uChild, bool bObject, f32 fEntry, const Tevra_BoundingBox& xChildBox) {
        if (uCount < m_uStackSize)
            m_pxStack[uCount++] = {uChild, bObject, false, fEntry, xChildBox};
    };
    // Entry values are fractions of xDelta, like *pfLimit. With the left entered at 0.2 and the
    // right at 0.6, the right is pushed first and waits with 0.6, and the left is popped next. If
    // an object on the left lowers the limit to 0.4, the right is dropped when its turn comes.
    auto Visit = [&](const Node& xNode, const Tevra_BoundingBox& xParent) {
        Tevra_BoundingBox xLeft;
        Tevra_BoundingBox xRight;
        DecodeChildren(xNode, xParent, xLeft, xRight);
        f32 fLeft = 0.0f;
        f32 fRight = 0.0f;
        const bool bLeft = Tevra_LOS::SegmentIntersectsBox(xOrigin, xDelta, xLeft, &fLeft) && fLeft <= *pfLimit;
        // The right child is not held against the limit here; that happens when its item is
        // popped.
        const bool bRight = Tevra_LOS::SegmentIntersectsBox(xOrigin, xDelta, xRight, &fRight);
        const bool bLeftObject = (xNode.m_uFlags & Node::LEFT_IS_OBJECT) != 0;
        const bool bRightObject = (xNode.m_uFlags & Node::RIGHT_IS_OBJECT) != 0;
        if (bLeft && bRight && fRight > fLeft)
        {
            Push(xNode.m_uRight, bRightObject, fRight, xRight);
            // The left was compared with the limit just above and is popped before any callback
            // can change it, so -1 spares it a second test.
            Push(xNode.m_uLeft, bLeftObject, -1.0f, xLeft);
            return;
        }
        // Here the right is nearer, equally near or the only one entered, so it is pushed last and
        // handled first. The left keeps its entry value, since objects below the right may lower
        // the limit in the meantime.
        if (bLeft)
            Push(xNode.m_uLeft, bLeftObject, fLeft, xLeft);
        if (bRight)
            Push(xNode.m_uRight, bRightObject, fRight, xRight);
    };

    Visit(m_pxNodes[0], m_xRoot);
    while (uCount)
    {
        const StackItem xItem = m_pxStack[--uCount];
        // The limit is read anew for each item, so a hit found earlier cuts off whole subtrees
        // that were already waiting.
        if (xItem.fEntry >= 0.0f && xItem.fEntry > *pfLimit)
            continue;
        if (xItem.bObject)
        {
            // The object's own shape is not tested here, only its box, so the callback decides
            // whether it is really hit and lowers *pfLimit itself.
            if (!pfnObject(xItem.uChild, pUser))
                return false;
            continue;
        }
        Visit(m_pxNodes[xItem.uChild], xItem.xBox);
    }
    return true;
}
