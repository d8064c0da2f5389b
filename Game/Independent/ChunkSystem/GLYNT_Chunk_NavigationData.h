#pragma once
// The reader of the level's navigation data block ("navd", layout in GLYNT_ChunkFormat.h). The level file is read
// before the game's navigation layer exists (the layer is sized for the level's graph when the game starts), so
// the reader keeps the block's bytes as they are and the game start hands them to the layer. They are kept until
// the next level load begins, so that a game started again on the same level reads them again.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;

class GLYNT_Chunk_NavigationData
{
public:
    // Keeps the chunk's body. A version other than 0, a body larger than the limit or a second block in one level
    // is reported and skipped (the kept block stays as it was); false then, or when the body cannot be read whole.
    static bool Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader);

    // The kept block; null and 0 when the level had none.
    static const u8* GetBlock();
    static u32 GetBlockSize();
    // Drops the kept block (a new level's load begins).
    static void Reset();
};
