#pragma once
// The reader of texture-animation chunks (TXAN, layout in Tevra_AnimationChunkFormat.h): one texture animation
// into the level's registry (Tevra_TextureAnimation). A name loaded already keeps the first. A sequence of no
// frames, of a duration that is not above 0, or that blends between frames whose start times do not rise refuses
// the chunk, as does a count that does not fit it.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_TextureAnimation
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};
