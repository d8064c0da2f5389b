/*
 * Turns box and polygon geometry into the collision chunks EMOD and LBAB. WriteEnvironment leads:
 * for each module it builds a tree over the polygons' world boxes, reorders the polygons to match
 * the tree's leaves and packs the mesh into bytes, then it writes the module list, a tree over the
 * module boxes and the polygon trees. The trees store each child box as small steps within its
 * parent, so BuildLBTree works down from the root using the boxes a reader will decode. The order
 * of leaves ties trees, polygons and modules together and must not be changed on one side alone.
 */
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include "Independent/Core/Tevra_LBAABB_Tree.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Tevra_CollisionChunks
{
namespace
{
// The bits of k choose the sides: 4 for X, 2 for Y, 1 for Z, a set bit meaning the maximum. Corner
// 5 is thus MaxX, MinY, MaxZ. The face table in AddBox relies on this numbering.
Tevra_Vector_3 Corner(const Tevra_BoundingBox& xBox, u32 k)
{
    return Tevra_Vector_3((k & 4) ? xBox.MaxX : xBox.MinX, (k & 2) ? xBox.MaxY : xBox.MinY,
                          (k & 1) ? xBox.MaxZ : xBox.MinZ);
}

// The bytes of one child within its decoded parent: per axis, the side whose move removes more of the parent,
// as far as the child's exact box still fits the decoded one.
void ChooseChildBytes(const Tevra_BoundingBox& xParent, const Tevra_BoundingBox& xChild, s8* pbBytes)
{
    for (u32 u = 0; u < 3; ++u)
    {
        pbBytes[u] = 0;
        const f32 fExtent = xParent.GetMax(u) - xParent.GetMin(u);
        // A flat parent has nothing to cut off and would cause a division by zero below; written
        // as a negation, the test also skips a NaN extent.
        if (!(fExtent > 0.0f))
            continue;
        // Tries a step through the engine's own decoder, so the answer includes the rounding a
        // reader will see. Only axis u is compared, the other two bytes being zero.
        auto Fits = [&](s32 iValue) {
            s8 abTry[3] = {0, 0, 0};
            abTry[u] = static_cast<s8>(iValue);
            Tevra_BoundingBox xDecoded;
            Tevra_LBAABB_Tree::DecodeChild(xParent, abTry, xDecoded);
            return xDecoded.GetMin(u) <= xChild.GetMin(u) && xDecoded.GetMax(u) >= xChild.GetMax(u);
        };
        auto Steps = [&](f32 fGap) {
            // Turns the gap between parent and child into a share of the parent's extent, rounded
            // down so as not to cut into the child. A gap of a quarter of the extent gives a
            // quarter of BYTE_SCALE.
            const f32 fSteps = std::floor(fGap / fExtent * Tevra_LBAABB_Tree::BYTE_SCALE);
            return static_cast<s32>(std::clamp(fSteps, 0.0f, Tevra_LBAABB_Tree::BYTE_SCALE));
        };
        s32 iUp = Steps(xChild.GetMin(u) - xParent.GetMin(u));
        // Rounding in the decoder may still cut into the child, so the step shrinks until it fits;
        // 0 is taken without a test.
        while (iUp > 0 && !Fits(iUp))
            --iUp;
        s32 iDown = Steps(xParent.GetMax(u) - xChild.GetMax(u));
        while (iDown > 0 && !Fits(-iDown))
            --iDown;
        // One signed byte can move only one side: positive values raise the minimum, negative ones
        // lower the maximum. For a parent from 0 to 10 and a child from 2 to 9, the gap of 2 beats
        // the gap of 1, so the minimum moves and the maximum stays at 10.
        pbBytes[u] = static_cast<s8>(iUp >= iDown ? iUp : -iDown);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Mesh
// ---------------------------------------------------------------------------------------------------------------
u16 Mesh::AddVertex(const Tevra_Vector_3& xVertex)
{
    // Equal positions are not merged, and the returned index has 16 bits, as in the stored
    // polygons, which limits how many vertices a mesh can address.
    xVertices.push_back(xVertex);
    return static_cast<u16>(xVertices.size() - 1);
}

void Mesh::AddTriangle(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC, u16 usFlags,
                       s16 sMaterial)
{
    // Index 3 is left as Polygon initialises it; PolygonBox takes TEVRA_COLLISION_MESH_TRIANGLE
    // there to mean that there is no fourth corner.
    Polygon xPolygon;
    xPolygon.auIndices[0] = AddVertex(xA);
    xPolygon.auIndices[1] = AddVertex(xB);
    xPolygon.auIndices[2] = AddVertex(xC);
    xPolygon.usFlags = usFlags;
    xPolygon.sMaterial = sMaterial;
    xPolygons.push_back(xPolygon);
}

void Mesh::AddQuad(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC,
                   const Tevra_Vector_3& xD, u16 usFlags, s16 sMaterial)
{
    Polygon xPolygon;
    xPolygon.auIndices[0] = AddVertex(xA);
    xPolygon.auIndices[1] = AddVertex(xB);
    xPolygon.auIndices[2] = AddVertex(xC);
    xPolygon.auIndices[3] = AddVertex(xD);
    xPolygon.usFlags = usFlags;
    xPolygon.sMaterial = sMaterial;
    xPolygons.push_back(xPolygon);
}

void Mesh::AddBox(const Tevra_BoundingBox& xBox, u16 usFlags, s16 sMaterial)
{
    // Each face by its four corners around it, and the direction it faces.
    struct Face
    {
        u32 auCorners[4];
        Tevra_Vector_3 xOut;
    };
    // Neighbours in each list differ in one bit of the corner number, so the four corners run
    // around the face's edge and never cross it diagonally.
    static const Face s_axFaces[6] = {
        {{0, 1, 3, 2}, {-1.0f, 0.0f, 0.0f}}, {{4, 6, 7, 5}, {1.0f, 0.0f, 0.0f}},
        {{0, 4, 5, 1}, {0.0f, -1.0f, 0.0f}}, {{2, 3, 7, 6}, {0.0f, 1.0f, 0.0f}},
        {{0, 2, 6, 4}, {0.0f, 0.0f, -1.0f}}, {{1, 5, 7, 3}, {0.0f, 0.0f, 1.0f}},
    };
    // The six faces share these eight vertices, where separate quads would add 24.
    u16 auVertex[8];
    for (u32 k = 0; k < 8; ++k)
        auVertex[k] = AddVertex(Corner(xBox, k));
    for (const Face& rxFace : s_axFaces)
    {
        const Tevra_Vector_3 xA = Corner(xBox, rxFace.auCorners[0]);
        const Tevra_Vector_3 xNormal =
            (Corner(xBox, rxFace.auCorners[1]) - xA).CrossProduct(Corner(xBox, rxFace.auCorners[2]) - xA);
        // The normal from the listed order is compared with the outward direction, so the winding
        // comes out right whichever way a row was written. A box with no thickness may give 0 and
        // then keeps the listed order.
        const bool bReverse = xNormal.DotProduct(rxFace.xOut) < 0.0f;
        Polygon xPolygon;
        // Reversed, the indices run 0, 3, 2, 1: the first corner stays and the others are walked
        // the other way round.
        for (u32 u = 0; u < 4; ++u)
            xPolygon.auIndices[u] = auVertex[rxFace.auCorners[bReverse ? (4 - u) % 4 : u]];
        xPolygon.usFlags = usFlags;
        xPolygon.sMaterial = sMaterial;
        xPolygons.push_back(xPolygon);
    }
}

Tevra_BoundingBox Mesh::ComputeBox() const
{
    Tevra_BoundingBox xBox;
    for (const Tevra_Vector_3& rxVertex : xVertices)
        xBox.AddPoint(rxVertex);
    // With no points added the box would hold no usable range, so an empty mesh gets a box at the
    // origin.
    if (xVertices.empty())
        xBox = Tevra_BoundingBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    // Gives a flat axis some thickness, as a floor made of one level quad needs on its vertical
    // axis. An empty mesh ends up with 0 to 0.001 on each axis.
    for (u32 u = 0; u < 3; ++u)
        if (xBox.GetMin(u) == xBox.GetMax(u))
            xBox.Max(u) += 0.001f;
    return xBox;
}

Tevra_BoundingBox Mesh::PolygonBox(u32 uPolygon, const Tevra_Vector_3& xOffset) const
{
    const Polygon& rxPolygon = xPolygons[uPolygon];
    Tevra_BoundingBox xBox;
    // The fourth index of a triangle is a marker and not a vertex number, so it must not be used
    // to look up a vertex. The box is not thickened as in ComputeBox, so a polygon lying in an
    // axis plane keeps a zero extent there.
    for (u32 u = 0; u < 4; ++u)
        if (u < 3 || rxPolygon.auIndices[3] != TEVRA_COLLISION_MESH_TRIANGLE)
            xBox.AddPoint(xVertices[rxPolygon.auIndices[u]] + xOffset);
    return xBox;
}

std::vector<u8> MakeCollisionMesh(const Mesh& rxMesh, s32 iVersion)
{
    // The result is embedded in a module's record and is not a file, so it starts without the
    // magic and has no chunk header.
    Tevra_ChunkWriter xWriter(false);
    const Tevra_BoundingBox xBox = rxMesh.ComputeBox();
    bool bFlags = rxMesh.bPolygonFlags;
    bool bMaterials = rxMesh.bPolygonMaterials;
    for (const Polygon& rxPolygon : rxMesh.xPolygons)
    {
        // The per-polygon arrays are written when the mesh asks for them or when some polygon
        // differs from the overall value. With overall flags 0, a single polygon with flags 4
        // makes the array appear for the whole mesh.
        bFlags = bFlags || rxPolygon.usFlags != rxMesh.usOverallFlags;
        bMaterials = bMaterials || rxPolygon.sMaterial != rxMesh.sOverallMaterial;
    }
    // Half the box's diagonal, whose length follows the six bounds as the radius around the box's
    // centre: a box of 2 by 4 by 4 gives (1, 2, 2) and so 3.
    const Tevra_Vector_3 xHalf((xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f,
                               (xBox.MaxZ - xBox.MinZ) * 0.5f);
    xWriter.WriteS32(iVersion);
    xWriter.WriteU32(static_cast<u32>(rxMesh.xVertices.size()));
    xWriter.WriteU32(static_cast<u32>(rxMesh.xPolygons.size()));
    // These two words tell whether the flag and material arrays follow the indices, so they must
    // agree with the conditions at the end.
    xWriter.WriteU32(bFlags ? 1 : 0);
    xWriter.WriteU32(bMaterials ? 1 : 0);
    xWriter.WriteU16(rxMesh.usOverallFlags);
    xWriter.WriteU16(static_cast<u16>(rxMesh.sOverallMaterial));
    for (f32 fValue : {xBox.MinX, xBox.MaxX, xBox.MinY, xBox.MaxY, xBox.MinZ, xBox.MaxZ, xHalf.Magnitude()})
        xWriter.WriteF32(fValue);
    for (const Tevra_Vector_3& rxVertex : rxMesh.xVertices)
    {
        xWriter.WriteF32(rxVertex.x);
        xWriter.WriteF32(rxVertex.y);
        xWriter.WriteF32(rxVertex.z);
    }
    // Indices, flags and materials are three separate runs in the same polygon order, not one
    // record per polygon.
    for (const Polygon& rxPolygon : rxMesh.xPolygons)
        for (u16 uIndex : rxPolygon.auIndices)
            xWriter.WriteU16(uIndex);
    if (bFlags)
        for (const Polygon& rxPolygon : rxMesh.xPolygons)
            xWriter.WriteU16(rxPolygon.usFlags);
    if (bMaterials)
        for (const Polygon& rxPolygon : rxMesh.xPolygons)
            xWriter.WriteU16(static_cast<u16>(rxPolygon.sMaterial));
    return xWriter.GetData();
}

// ---------------------------------------------------------------------------------------------------------------
// BuildLBTree
//   The heap's shape is fixed by the number of objects; the builder decides which objects go under which node:
//   at each node the objects are sorted along the longest spread of their centres, and the left child takes as
//   many as its subtree has leaves.
// ---------------------------------------------------------------------------------------------------------------
bool BuildLBTree(const std::vector<Tevra_BoundingBox>& xBoxes, Tevra_LBAABB_Tree& rxTree, std::vector<u32>& rxOrder)
{
    if (xBoxes.empty())
        return false;
    // A binary tree with one box per leaf has one inner node fewer than leaves, so a single box
    // gives a tree of no nodes.
    const u32 uNumNodes = static_cast<u32>(xBoxes.size() - 1);
    if (!Tevra_LBAABB_Tree::IsWalkable(uNumNodes))
        return false;
    // Heap places 0 to uNumNodes - 1 are inner nodes and the rest are leaves; the children of f
    // are at 2f + 1 and 2f + 2.
    const u32 uHeapSize = 2 * uNumNodes + 1;
    std::vector<u32> xLeafCount(uHeapSize, 1);
    // Children have higher places than their parent, so counting backwards finds both sums ready.
    // With 3 boxes there are 5 places: node 1 owns leaves 3 and 4 and counts 2, and the root
    // counts 2 + 1 = 3.
    for (u32 f = uNumNodes; f-- > 0;)
        xLeafCount[f] = xLeafCount[2 * f + 1] + xLeafCount[2 * f + 2];

    Tevra_LBAABB_Tree::Header xHeader;
    xHeader.m_uNodeCount = uNumNodes;
    for (const Tevra_BoundingBox& rxBox : xBoxes)
        xHeader.m_xRoot.AddBox(rxBox);
    // The root box goes in with the node count before any SetNode call, and the recursion below
    // starts from the same box.
    if (!rxTree.SetHeader(xHeader))
        return false;
    rxOrder.assign(xBoxes.size(), 0);

    // A std::function, because the lambda has to call itself by name.
    std::function<void(u32, std::vector<u32>&, const Tevra_BoundingBox&)> Build =
        [&](u32 uNode, std::vector<u32>& rxObjects, const Tevra_BoundingBox& xDecoded) {
            if (uNode >= uNumNodes)
            {
                // The split by leaf counts leaves exactly one object here, and rxOrder maps the
                // leaf's number to that object's index in xBoxes.
                rxOrder[uNode - uNumNodes] = rxObjects[0];
                return;
            }
            Tevra_BoundingBox xCentres;
            for (u32 uObject : rxObjects)
                xCentres.AddPoint(xBoxes[uObject].GetCentre());
            u32 uAxis = 0;
            // On equal spreads the earlier axis stays, so X comes before Y and Y before Z.
            for (u32 u = 1; u < 3; ++u)
                if (xCentres.GetMax(u) - xCentres.GetMin(u) > xCentres.GetMax(uAxis) - xCentres.GetMin(uAxis))
                    uAxis = u;
            // Being stable, the sort keeps objects with equal centres in their former order, so
            // the same input gives the same tree.
            std::stable_sort(rxObjects.begin(), rxObjects.end(), [&](u32 uA, u32 uB) {
                return Tevra_GetAxis(xBoxes[uA].GetCentre(), uAxis) < Tevra_GetAxis(xBoxes[uB].GetCentre(), uAxis);
            });
            // The heap's shape dictates the split, which need not be in the middle: of 3 boxes,
            // the root's left child takes 2 and the right one 1.
            const u32 uLeft = xLeafCount[2 * uNode + 1];
            std::vector<u32> xLeftObjects(rxObjects.begin(), rxObjects.begin() + uLeft);
            std::vector<u32> xRightObjects(rxObjects.begin() + uLeft, rxObjects.end());
            Tevra_BoundingBox xLeftExact;
            Tevra_BoundingBox xRightExact;
            for (u32 uObject : xLeftObjects)
                xLeftExact.AddBox(xBoxes[uObject]);
            for (u32 uObject : xRightObjects)
                xRightExact.AddBox(xBoxes[uObject]);
            // Bytes 0 to 2 hold the left child and 3 to 5 the right one. Both are measured against
            // the decoded parent, because that is the box a reader will have at this point.
            s8 abNode[Tevra_LBAABB_Tree::NODE_BYTES];
            ChooseChildBytes(xDecoded, xLeftExact, abNode);
            ChooseChildBytes(xDecoded, xRightExact, abNode + 3);
            rxTree.SetNode(uNode, abNode);
            Tevra_BoundingBox xLeftDecoded;
            Tevra_BoundingBox xRightDecoded;
            // Reads the node back and hands the decoded boxes down. Passing on the exact ones
            // would make deeper steps refer to boxes no reader knows, and decoded boxes could then
            // miss their objects.
            rxTree.DecodeChildren(uNode, xDecoded, xLeftDecoded, xRightDecoded);
            Build(2 * uNode + 1, xLeftObjects, xLeftDecoded);
            Build(2 * uNode + 2, xRightObjects, xRightDecoded);
        };
    std::vector<u32> xAll(xBoxes.size());
    for (u32 u = 0; u < xAll.size(); ++u)
        xAll[u] = u;
    // The list starts as the identity order. With one box, place 0 is already a leaf, so only
    // rxOrder[0] = 0 is set.
    Build(0, xAll, xHeader.m_xRoot);
    return true;
}

void WriteLBTree(Tevra_ChunkWriter& rxWriter, const Tevra_LBAABB_Tree& rxTree, const Tevra_Vector_3& xOffset)
{
    u8 aucHeader[Tevra_LBAABB_Tree::HEADER_BYTES];
    Tevra_RecordWriter xHeader(aucHeader, sizeof(aucHeader));
    // Only the header takes the offset: the nodes are steps within their parent's box, so their
    // bytes are the same wherever the root lies.
    rxTree.GetHeader().Write(xHeader, xOffset);
    rxWriter.WriteBytes(aucHeader, sizeof(aucHeader));
    // Nodes are stored two to a record, so the loop counts pairs and not nodes.
    const u64 uPairs = Tevra_LBAABB_Tree::GetNumNodePairs(rxTree.GetNodeCount());
    for (u32 u = 0; u < uPairs; ++u)
    {
        u8 aucPair[Tevra_LBAABB_Tree::NODE_PAIR_BYTES];
        Tevra_RecordWriter xPair(aucPair, sizeof(aucPair));
        rxTree.WriteNodePair(u, xPair);
        rxWriter.WriteBytes(aucPair, sizeof(aucPair));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Chunks
// ---------------------------------------------------------------------------------------------------------------
void WriteModuleList(Tevra_ChunkWriter& rxWriter, const std::string& xEnvironment,
                     const std::vector<StoredModule>& xModules, s32 iVersion, s64 iCount)
{
    // The parameter is 64 bits wide so that any 32-bit count can be forced, even 0xFFFFFFFF, while
    // a negative value still means the list's own size.
    const u32 uCount = iCount < 0 ? static_cast<u32>(xModules.size()) : static_cast<u32>(iCount);
    rxWriter.BeginChunk(TEVRA_CHUNK_EMOD, iVersion, 0, {uCount});
    rxWriter.WriteString(xEnvironment.c_str());
    for (const StoredModule& rxModule : xModules)
    {
        rxWriter.WriteString(rxModule.xName.c_str());
        rxWriter.WriteF32(rxModule.xOffset.x);
        rxWriter.WriteF32(rxModule.xOffset.y);
        rxWriter.WriteF32(rxModule.xOffset.z);
        rxWriter.WriteU32(rxModule.uRegion);
        rxWriter.WriteU32(rxModule.uRequiredRegions);
        rxWriter.WriteU32(rxModule.uFlags);
        // The mesh has no end mark of its own, so its byte length goes in front.
        rxWriter.WriteS32(static_cast<s32>(rxModule.xMesh.size()));
        rxWriter.WriteBytes(rxModule.xMesh.data(), rxModule.xMesh.size());
    }
    rxWriter.EndChunk();
}

void WriteEnvironmentTrees(Tevra_ChunkWriter& rxWriter, const Tevra_LBAABB_Tree& rxModuleTree,
                           const std::vector<u32>& xLeafModules,
                           const std::vector<const Tevra_LBAABB_Tree*>& xPolygonTrees, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_LBAB, iVersion, 0);
    WriteLBTree(rxWriter, rxModuleTree);
    // One module index per leaf, in leaf order. No count is stored, since the leaves are always
    // one more than the tree's nodes.
    for (u32 uModule : xLeafModules)
        rxWriter.WriteU32(uModule);
    for (const Tevra_LBAABB_Tree* pxTree : xPolygonTrees)
    {
        // The presence word keeps a place for a module without a tree. These entries follow the
        // order of the list given, not that of the module tree's leaves.
        rxWriter.WriteU32(pxTree ? 1 : 0);
        if (pxTree)
            WriteLBTree(rxWriter, *pxTree);
    }
    rxWriter.EndChunk();
}

bool WriteEnvironment(Tevra_ChunkWriter& rxWriter, const Environment& rxEnvironment)
{
    const u32 uNumModules = static_cast<u32>(rxEnvironment.xModules.size());
    std::vector<StoredModule> xStored(uNumModules);
    // Sized once before the loop, because xTreePointers keeps addresses of these elements and a
    // growing vector could move them.
    std::vector<Tevra_LBAABB_Tree> xPolygonTrees(uNumModules);
    std::vector<const Tevra_LBAABB_Tree*> xTreePointers(uNumModules);
    std::vector<Tevra_BoundingBox> xModuleBoxes(uNumModules);
    for (u32 m = 0; m < uNumModules; ++m)
    {
        const Module& rxModule = rxEnvironment.xModules[m];
        const Mesh& rxMesh = rxModule.xMesh;
        // A module needs at least one polygon, as a tree cannot be built over nothing. Nothing has
        // been written at this point, so a failure in this loop leaves rxWriter unchanged.
        if (rxMesh.xPolygons.empty())
            return false;
        // The polygon tree is in world space; the mesh keeps its polygons in the order of the tree's leaves.
        std::vector<Tevra_BoundingBox> xPolygonBoxes;
        for (u32 p = 0; p < rxMesh.xPolygons.size(); ++p)
            xPolygonBoxes.push_back(rxMesh.PolygonBox(p, rxModule.xOffset));
        std::vector<u32> xOrder;
        if (!BuildLBTree(xPolygonBoxes, xPolygonTrees[m], xOrder))
            return false;
        // Puts the polygon of leaf u at place u: with xOrder 2, 0, 1 the stored polygon 0 is the
        // former 2. This is why polygon trees need no leaf list as the module tree does. Vertices
        // keep their places, so the indices inside the polygons stay valid.
        Mesh xOrdered = rxMesh;
        for (u32 u = 0; u < xOrder.size(); ++u)
            xOrdered.xPolygons[u] = rxMesh.xPolygons[xOrder[u]];
        xTreePointers[m] = &xPolygonTrees[m];

        StoredModule& rxStored = xStored[m];
        rxStored.xName = rxModule.xName;
        rxStored.xOffset = rxModule.xOffset;
        rxStored.uRegion = rxModule.uRegion;
        rxStored.uRequiredRegions = rxModule.uRequiredRegions;
        rxStored.uFlags = rxModule.uFlags;
        rxStored.xMesh = MakeCollisionMesh(xOrdered);
        // The stored mesh stays in the module's own space next to its offset, while the box for
        // the module tree is moved into world space like the polygon boxes.
        xModuleBoxes[m] = rxMesh.ComputeBox();
        xModuleBoxes[m].Translate(rxModule.xOffset);
    }
    WriteModuleList(rxWriter, rxEnvironment.xName, xStored);
    // An environment without modules is complete with its empty EMOD chunk, and BuildLBTree would
    // refuse an empty list.
    if (uNumModules == 0)
        return true;
    Tevra_LBAABB_Tree xModuleTree;
    std::vector<u32> xLeafModules;
    if (!BuildLBTree(xModuleBoxes, xModuleTree, xLeafModules))
        return false;
    // Polygon trees are passed in module order, matching the EMOD records; xLeafModules alone
    // translates from the module tree's leaves.
    WriteEnvironmentTrees(rxWriter, xModuleTree, xLeafModules, xTreePointers);
    return true;
}
} // namespace Tevra_CollisionChunks
