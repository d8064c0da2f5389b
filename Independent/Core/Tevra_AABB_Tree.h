#pragma once
// Tevra_AABB_Tree: a bounding-box tree built at run time over up to 65,535 objects (the static bodies of the
// dynamics world, the AI's waypoints, lights). Each node stores its two child boxes as byte offsets inside the
// parent's box, so a child's box is rebuilt on the way down and always contains the exact one: callers test the
// objects they are given exactly.
//
// Node (12 bytes, the same in memory and in raw data):
//   offset 0   u8 x 6   offsets of MinX, MinY, MinZ, MaxX, MaxY, MaxZ, 0..128 in steps of 1/128 of the parent's
//                       extent on that axis (minima measured up from the parent's minimum, maxima down from its
//                       maximum)
//   offset 6   u16      left child: a node index, or an object index when flag bit 6 is set
//   offset 8   u16      right child: a node index, or an object index when flag bit 7 is set
//   offset 10  u8       flags: bit k (k = 0..5, in the order of the offsets) set means offset k belongs to the
//                       left child, clear to the right (the other child keeps the parent's side); bit 6 left is an
//                       object; bit 7 right is an object
//   offset 11  u8       padding
// Node 0 is the root; nodes are numbered depth first (a node, its whole left subtree, then its right subtree).
//
// Raw form (Load): the root box (6 x f32: MinX, MaxX, MinY, MaxY, MinZ, MaxZ), then the n - 1 nodes.
//
// A tree keeps its query's state: it runs one query at a time. Deep trees are walked without recursion.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

class Tevra_AABB_Tree
{
public:
    static constexpr u32 MAX_OBJECTS = 65535;
    static constexpr u32 SCHEMA_VERSION = 1;
    static constexpr u32 ROOT_BOX_BYTES = 24;

    struct Node
    {
        static constexpr u32 BYTES = 12;
        static constexpr u8 LEFT_IS_OBJECT = 1u << 6;
        static constexpr u8 RIGHT_IS_OBJECT = 1u << 7;

        u8 m_aucOffsets[6] = {};
        u16 m_uLeft = 0;
        u16 m_uRight = 0;
        u8 m_uFlags = 0;

        void Read(Tevra_RecordReader& rxReader);
        void Write(Tevra_RecordWriter& rxWriter) const;
    };

    // Fills one box per object; may fill one centre per object and then answers true (otherwise each centre is
    // its box's centre).
    using BoxFunction = bool (*)(u32 uNumObjects, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3* pxCentres,
                                 void* pUser);
    // Answers false to stop the query.
    using ObjectFunction = bool (*)(u32 uObject, void* pUser);

    Tevra_AABB_Tree() = default;
    ~Tevra_AABB_Tree();
    Tevra_AABB_Tree(const Tevra_AABB_Tree&) = delete;
    Tevra_AABB_Tree& operator=(const Tevra_AABB_Tree&) = delete;

    // A new tree over the objects, or null for a count outside 1..65535 (reported) or when memory runs out.
    static Tevra_AABB_Tree* Build(u32 uNumObjects, BoxFunction pfnBoxes, void* pUser);
    // A tree from its raw form: null (reported) for a schema too new, no objects, bytes too few, or a node whose
    // children name nodes or objects outside the tree.
    static Tevra_AABB_Tree* Load(u32 uSchemaVersion, const u8* pucData, u32 uBytes, u32 uNumObjects);
    // The bytes of the raw form.
    static u64 GetRawBytes(u32 uNumObjects)
    {
        return ROOT_BOX_BYTES + (static_cast<u64>(uNumObjects) - 1) * Node::BYTES;
    }
    // Whether node uNode of a tree over uNumObjects objects may be loaded: each child names a later node or an
    // object inside the tree, and no box code is above 128. Load refuses a tree with any other node.
    static bool IsNodeValid(const Node& rxNode, u32 uNode, u32 uNumObjects);
    // Writes the raw form; false when the buffer is too small.
    bool Save(u8* pucData, u32 uBytes) const;

    // Frees the nodes (the owner then deletes the tree).
    void Clear();

    // Every object whose decoded box overlaps the box (faces touching count); false when the callback stopped it.
    bool Query(const Tevra_BoundingBox& xBox, ObjectFunction pfnObject, void* pUser);
    // The objects whose boxes the line o + f d enters, nearer subtrees first, pruned by *pfLimit (a fraction of
    // d) which the callback may lower; false when the callback stopped it.
    bool QueryRay(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDelta, f32* pfLimit, ObjectFunction pfnObject,
                  void* pUser);

    u32 GetNumObjects() const { return m_uNumObjects; }
    u32 GetNumNodes() const { return m_uNumObjects ? m_uNumObjects - 1 : 0; }
    const Tevra_BoundingBox& GetRootBox() const { return m_xRoot; }
    const Node& GetNode(u32 uNode) const { return m_pxNodes[uNode]; }

    // The two children's boxes decoded from their parent's.
    static void DecodeChildren(const Node& xNode, const Tevra_BoundingBox& xParent, Tevra_BoundingBox& rxLeft,
                               Tevra_BoundingBox& rxRight);

private:
    struct StackItem;

    bool AllocateStack(u32 uDepth);

    Node* m_pxNodes = nullptr;
    u32 m_uNumObjects = 0;
    Tevra_BoundingBox m_xRoot;
    StackItem* m_pxStack = nullptr; // the walks' work list, sized for the tree's depth
    u32 m_uStackSize = 0;
};
