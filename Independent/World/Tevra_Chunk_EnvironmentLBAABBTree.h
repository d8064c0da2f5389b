#pragma once
// The reader of the environment tree chunk (LBAB, layout in Independent/Mesh/Tevra_CollisionFormat.h): the module
// tree with the module of each of its leaves, and each module's polygon tree, into the module system.
//
// A tree is checked against what it may name before it is kept: its nodes must fit the chunk and its depth the
// walks' stacks, each leaf of the module tree must name a module of the level, and a polygon tree may hold no
// more objects than its module's mesh has polygons. Anything else is refused (reported; the file's load fails).

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_Stream;
class Tevra_LBAABB_Tree;

class Tevra_Chunk_EnvironmentLBAABBTree
{
public:
    static bool ReadEnvironmentTrees(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body itself; false when refused (bRefused set) or not read (a version too new).
    static bool ParseEnvironmentTrees(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes,
                                      bool& rbRefused);
    // One tree in its stream form at the cursor, holding at most uMaxObjects objects; false (reported) when it
    // does not fit the bytes left, is too deep to walk or holds too many objects.
    static bool ReadTree(Tevra_Chunk_Stream& rxCursor, Tevra_LBAABB_Tree& rxTree, u64 uMaxObjects);
};
