#pragma once
// The level's start positions. They come from two sources: the numbered list of fixed positions that the level
// file's STPS chunks give (held with the level's environment until the level ends), and the start-point entities
// of the level's entity file (Tevra_ServerEntity_StartPoint), which the level logic enables and disables. The
// engine keeps both; the game chooses which one a player gets.
//
// STPS chunk (64-byte header: the common 16 bytes, then 9 x f32 orientation row by row at 16 and 3 x f32
// position at 52); the body by the header's version:
//   0, 1  nothing: the index is 0
//   2     s32 index
//   3     s32 index, s32 extra (stored for the game: the position's category mask)
// The list is sized by the highest index seen. Chunks may come in any order: a higher index grows the list and
// keeps every entry already read; entries never written stay at the default place, 0.2 above the origin
// (y points down) with the identity orientation and extra 0. A negative index, or one of MAX_START_POSITIONS or
// more, refuses the chunk.

#include "Independent/World/Tevra_EnvironmentStartPositions.h"

struct Tevra_Chunk_Header;

class Tevra_StartPositions
{
public:
    static constexpr u32 MAX_START_POSITIONS = Tevra_EnvironmentStartPositions::MAX_START_POSITIONS;
    static constexpr s32 CHUNK_VERSION_INDEX = 2;
    static constexpr s32 CHUNK_VERSION_EXTRA = 3;
    static constexpr u32 CHUNK_ORIENTATION_OFFSET = 16;
    static constexpr u32 CHUNK_POSITION_OFFSET = 52;

    // ---- The environment's list (held by Tevra_EnvironmentStartPositions) ------------------------------------
    static u32 GetNumberOfEnvironmentPositions() { return Tevra_EnvironmentStartPositions::GetNumberOfPositions(); }
    // Entry i of the list; none outside it.
    static const Tevra_StartPosition* GetEnvironmentPosition(u32 uIndex)
    {
        return Tevra_EnvironmentStartPositions::GetPosition(uIndex);
    }
    // Stores an entry, growing the list (new entries at the default place); false for an index out of range or
    // when the storage cannot be had.
    static bool SetEnvironmentPosition(s32 iIndex, const Tevra_StartPosition& xPosition)
    {
        return Tevra_EnvironmentStartPositions::SetPosition(iIndex, xPosition);
    }
    // Frees the list (each level, and at shut-down).
    static void Reset() { Tevra_EnvironmentStartPositions::Reset(); }

    // The STPS reader of the chunk dispatch, and its work on a header and body in memory.
    static bool ReadChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);

    // ---- What the game asks -------------------------------------------------------------------------------
    // The number of start-point entities that are not destroy-pending, or, with none, the environment's count.
    static u32 GetNumberOfStartPositions();
    // Start position i: the i-th enabled start-point entity in list order; with fewer enabled ones, entry i of
    // the environment's list; with neither, the default place. False only in the last case.
    static bool GetStartPosition(u32 uIndex, Tevra_StartPosition& rxPosition);

    static const Tevra_StartPosition& GetDefaultPosition()
    {
        return Tevra_EnvironmentStartPositions::GetDefaultPosition();
    }
};
