#pragma once
// The reader of the module-list chunk (EMOD, layout in Independent/Mesh/Tevra_CollisionFormat.h): it makes the
// level's environment and its modules, and gives each module its offset, region, flags and collision mesh.
//
// What would leave the level unusable or let a later query read outside its tables is refused: a module count or
// a mesh size beyond the chunk's bytes, a region of 32 or more, a mesh that refuses its data, a module count that
// differs from the one the module system already holds. The reader then reports why, and the file's load fails.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_Env
{
public:
    // The chunk dispatch's entry: reads the body and parses it.
    static bool ReadModuleList(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body itself (the header gives the version and the module count). False when refused; bRefused tells
    // a refusal apart from a module list that could not be made (no environment).
    static bool ParseModuleList(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes,
                                bool& rbRefused);
};
