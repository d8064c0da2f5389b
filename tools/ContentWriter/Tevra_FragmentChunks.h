#pragma once
// The writer of FRAG chunks (the format is drawn in Independent/SpecialFX/Tevra_Chunk_Fragment.h).

#include "Independent/SpecialFX/Tevra_Chunk_Fragment.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <vector>

namespace Tevra_FragmentChunks
{
struct FragmentType
{
    u32 uShapeID = 0;
    bool bWholeObject = false;
    std::vector<Tevra_FragmentEntry> xEntries;
};

// iCount < 0 writes the number of entries given; another count is written as it stands (for broken chunks).
void WriteFragmentType(Tevra_ChunkWriter& rxWriter, const FragmentType& rxType,
                       s32 iVersion = TEVRA_CHUNK_FRAGMENT_VERSION, s32 iCount = -1);
} // namespace Tevra_FragmentChunks
