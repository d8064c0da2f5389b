#pragma once
// The level's own coronas, placed in its file (CRNA chunks, Tevra_Chunk_Corona): an array that only grows while
// the level loads, each entry owning one pooled corona (Tevra_Corona_System) that shows it every frame. An entry
// without a texture shows nothing and holds no corona. The array empties at each level reset, before the pool
// does, so the entries' handles are still good when they are given back.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_StaticCorona
{
    static constexpr u32 FLAG_DIRECTIONAL = 0x1;
    static constexpr u32 FLAG_NO_DISTANCE_LIMIT = 0x2;
    static constexpr u32 FLAG_NO_NEAR_FADE = 0x4;
    static constexpr u32 FLAG_NOT_ALLOCATED = 0x80000000u;
    static constexpr u32 STORED_FLAGS = FLAG_DIRECTIONAL | FLAG_NO_DISTANCE_LIMIT | FLAG_NO_NEAR_FADE;

    f32 m_afColour[3] = {1.0f, 1.0f, 1.0f};
    f32 m_fSize = 0.5f;
    s32 m_iTexture = -1;
    f32 m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    f32 m_afDirection[3] = {0.0f, 0.0f, 1.0f};
    u32 m_uFlags = FLAG_DIRECTIONAL;
    s32 m_iCoronaHandle = -1;
};

class Tevra_StaticCorona_System
{
public:
    static void Initialise();
    static void ResetLevel();
    static void Shutdown();

    // The index of the first of n new entries (defaults), or -1 when the array cannot grow (reported; the old
    // array stays).
    static s32 AllocateCoronas(s32 iCount);
    // The entry, or none (reported) for an index out of range or an entry not yet handed out.
    static Tevra_StaticCorona* GetCorona(s32 iIndex);
    static s32 GetArraySize();
    // Brings the entry's pooled corona up to date: made when it has a texture and none yet, gone without a texture.
    static void UpdateCorona(Tevra_StaticCorona& rxEntry);
};
