#pragma once
// Tevra_LBAABB_Tree: a bounding-box tree built by the tools and loaded with the level (one over the level's
// modules, one per module over its collision polygons). A node is six signed bytes; child boxes are rebuilt on
// the way down from their parent's box, never stored, and always contain the exact boxes (the tools choose the
// bytes so), so callers test what they are given exactly.
//
// Heap layout: the children of node f are 2f + 1 (left) and 2f + 2 (right); a child index c >= N (the number of
// internal nodes) is a leaf holding object c - N. A tree of N nodes holds N + 1 objects; with N = 0 the root box
// is object 0. Node bytes b0, b1, b2 shrink the left child on x, y, z and b3, b4, b5 the right child: each child
// starts as its parent's box, and per axis a byte v >= 0 raises the child's minimum by v x extent / 127, a byte
// v < 0 lowers its maximum by the same amount (extent: the parent's Max - Min on that axis).
//
// The walks use no recursion: two scratch slots (0 and 1), each a 32-entry stack and a 1024-object buffer, so a
// query on one tree may run inside the callback of a query on another when they use different slots (the level
// line test walks the module tree in slot 0 and a module's polygon tree in slot 1). The stack bounds a walkable
// tree to a depth of 31: a loader refuses deeper trees (IsWalkable), and a walk never writes beyond its stack.
//
// Stream form (little-endian):
//   offset 0    u32        N, the number of internal nodes
//   offset 4    6 x f32    root box: MinX, MaxX, MinY, MaxY, MinZ, MaxZ
//   offset 28   12 bytes   per node pair k, (N + 1) / 2 of them (integer division; none when that is 0):
//                          node 2k in bytes 0..5, node 2k + 1 in bytes 6..11 (b0..b5 each); when N is odd the
//                          last 6 bytes are padding

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <type_traits>

class Tevra_RecordReader;
class Tevra_RecordWriter;

class Tevra_LBAABB_Tree
{
public:
    static constexpr u32 NODE_BYTES = 6;
    static constexpr u32 NODE_PAIR_BYTES = 12;
    static constexpr u32 HEADER_BYTES = 28;
    static constexpr u32 STACK_SIZE = 32;
    static constexpr u32 MAX_DEPTH = STACK_SIZE - 1;
    static constexpr u32 BUFFER_SIZE = 1024;
    static constexpr u32 NUM_SLOTS = 2;
    static constexpr f32 BYTE_SCALE = 127.0f;

    using ObjectFunction = void (*)(u32 uObject, void* pUser);

    // The stream form's first 28 bytes.
    struct Header
    {
        u32 m_uNodeCount = 0;
        Tevra_BoundingBox m_xRoot;

        void Read(Tevra_RecordReader& rxReader);
        // The root box moved by the offset (each bound plus the offset's component).
        void Write(Tevra_RecordWriter& rxWriter, const Tevra_Vector_3& xOffset = Tevra_Vector_3()) const;
    };

    Tevra_LBAABB_Tree() = default;
    ~Tevra_LBAABB_Tree();
    Tevra_LBAABB_Tree(const Tevra_LBAABB_Tree&) = delete;
    Tevra_LBAABB_Tree& operator=(const Tevra_LBAABB_Tree&) = delete;

    // ---- Shape -------------------------------------------------------------------------------------------------
    // (N + 1) / 2 record pairs, in 64 bits so that no N overflows.
    static u64 GetNumNodePairs(u32 uNodeCount) { return (static_cast<u64>(uNodeCount) + 1) / 2; }
    // The depth of the deepest leaf: floor(log2(2N + 1)).
    static u32 GetDepth(u32 uNodeCount);
    // The walks' stacks hold a tree of at most MAX_DEPTH levels.
    static bool IsWalkable(u32 uNodeCount) { return GetDepth(uNodeCount) <= MAX_DEPTH; }

    // ---- Stream form -------------------------------------------------------------------------------------------
    // Takes the header and makes zeroed node storage for it. False (reported) for a tree too deep to walk or
    // when memory runs out; the tree is then empty.
    bool SetHeader(const Header& xHeader);
    Header GetHeader() const;
    // One 12-byte record; a pair beyond the tree's is refused (reported).
    bool ReadNodePair(u32 uPair, Tevra_RecordReader& rxReader);
    void WriteNodePair(u32 uPair, Tevra_RecordWriter& rxWriter) const;

    // ---- Nodes (the tools' builder sets them) ------------------------------------------------------------------
    void SetNode(u32 uNode, const s8 (&abBytes)[NODE_BYTES]);
    u32 GetNodeCount() const { return m_uNodeCount; }
    u32 GetNumObjects() const { return m_uNodeCount + 1; }
    const Tevra_BoundingBox& GetRootBox() const { return m_xRoot; }
    bool HasNodes() const { return m_pbNodes != nullptr; }

    // A child's box from its parent's and its three bytes (x, y, z).
    static void DecodeChild(const Tevra_BoundingBox& xParent, const s8* pbBytes, Tevra_BoundingBox& rxChild);
    void DecodeChildren(u32 uNode, const Tevra_BoundingBox& xParent, Tevra_BoundingBox& rxLeft,
                        Tevra_BoundingBox& rxRight) const;

    // ---- Walks -------------------------------------------------------------------------------------------------
    // Calls back every object whose decoded box overlaps the box (faces touching count), in batches: a full
    // buffer is emptied from its last object to its first.
    void QueryBox(const Tevra_BoundingBox& xBox, ObjectFunction pfnObject, void* pUser, u32 uSlot) const;
    // Calls back the objects whose decoded boxes the line o + t d enters within *pfLimit, the nearer entered
    // child first; the callback prunes the walk by lowering *pfLimit. A direction of exactly (0, 1, 0) (straight
    // down, y pointing down) takes a cheaper box test.
    void QueryRay(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection, f32* pfLimit,
                  ObjectFunction pfnObject, void* pUser, u32 uSlot) const;

    template <class F> void QueryBox(const Tevra_BoundingBox& xBox, F&& xFunction, u32 uSlot) const
    {
        QueryBox(xBox, &Thunk<F>, &xFunction, uSlot);
    }
    template <class F>
    void QueryRay(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection, f32* pfLimit, F&& xFunction,
                  u32 uSlot) const
    {
        QueryRay(xOrigin, xDirection, pfLimit, &Thunk<F>, &xFunction, uSlot);
    }

    // The line against a box: true with rfLimit lowered to the entry distance (0 from inside) when it is entered
    // within rfLimit.
    static bool RayIntersectsBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOrigin,
                                 const Tevra_Vector_3& xDirection, f32& rfLimit);
    // The same for the straight-down line from the point.
    static bool VerticalIntersectsBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOrigin, f32& rfLimit);

private:
    template <class F> static void Thunk(u32 uObject, void* pUser)
    {
        (*static_cast<std::remove_reference_t<F>*>(pUser))(uObject);
    }

    const s8* GetNode(u32 uNode) const { return m_pbNodes + uNode * NODE_BYTES; }
    void Clear();

    u32 m_uNodeCount = 0;
    Tevra_BoundingBox m_xRoot;
    s8* m_pbNodes = nullptr; // N nodes of 6 bytes, stored in 12-byte pairs
};
