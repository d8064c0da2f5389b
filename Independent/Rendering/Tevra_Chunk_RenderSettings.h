#pragma once
// REND: the render settings of a level, one chunk in its resource file. Shared by the reader and the content
// writer (tools/), so that both agree on the type and the version.
//
//   offset  size  field
//   0       16    common chunk header: "REND", size (header included), version (0), flags
//   16      4n    sphere-map texture name: a chunk string (its NUL, zero bytes up to a whole word; the no-string
//                 word or an empty text selects the default sphere map)
//
// Only version 0 is read; another is refused with a report and the sphere map stays as it was.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_REND = Tevra_MakeChunkID("REND");
constexpr s32 TEVRA_CHUNK_RENDER_SETTINGS_VERSION = 0;

class Tevra_Chunk_RenderSettings
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static void RegisterChunkReader();
};
