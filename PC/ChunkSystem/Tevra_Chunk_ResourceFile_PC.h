#pragma once
// The PC resource file, read by Tevra_Chunk_ResourceFile_PC (declared in the start-up's platform seam): RSCF
// resources of type 0, whose parameter (header offset 20) is the subtype, whose flags (header offset 12) and
// version (offset 8) qualify the data, and whose data size (offset 24) follows the name.
// Each subtype fills the store of the renderer that draws it and makes its static device buffers:
//   0  standard environment      (Tevra_EnvironmentGeometry::Standard, 28-byte vertices)
//   7  high-end environment      (Tevra_EnvironmentGeometry::HighEnd with 32-byte vertices when the high-end
//                                 renderer is selected, else the standard store with each vertex cut to 28 bytes)
//   1  character strips, 2 object levels of detail, 5 object hierarchies, 6 ground-cover meshes
//   3  the replaceable-sound table (handed to the sound system's hooks)
//   4  nothing (skipped)
//
// Environment data (subtypes 0 and 7; the flags must carry bit 0, the dual-texture export):
//   u32 mesh count M, u32 strip count S, u32 buffer count B
//   M x 12  mesh: strip count, first strip, buffer index
//   S x 20  strip: triangle count, start index, material number (file-local), lowest vertex used, vertex count
//   B x     buffer: u32 vertex count V, u32 index count I, V vertices (28 or 32 bytes), I x u16 indices
// Replaceable sounds (subtype 3):
//   u32 version (0), u32 count n (below 3072), n x 12: sound ID, byte offset of the data in this file, byte size
//
// The whole data is read first and every count, index and range is checked against what it refers to before
// anything is made; a resource that fails is reported and refused whole (the store keeps nothing of it). The
// stream is always left after the resource's data.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Startup/Tevra_StartupPlatform.h"

// The allocator of the entity chunk reader's storage: tracked, 4-byte aligned.
class Tevra_Platform_Chunk_Loaders
{
public:
    static void* Allocate(u32 uSize);
    static void Free(void* pMemory);
};
