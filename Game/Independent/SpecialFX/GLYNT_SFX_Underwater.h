#pragma once
// The underwater sound and the view tints. The sound: while the deepest camera is past the level's water height
// (y grows downwards), the sound system's EQ filter muffles everything by min(0.7 x depth, 1); the filter is taken
// when a game with one local player starts and given back when it ends. The tints: in a dark level players
// without night-vision goggles see the level's tint colour over their view; goggles give a green tint and the
// night-vision effect.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_SFX_Underwater
{
public:
    static constexpr s32 EQ_TYPE_OFF = 0;
    static constexpr s32 EQ_TYPE_UNDERWATER = 1;
    static constexpr f32 DEPTH_TO_LEVEL = 0.7f;
    static constexpr u32 DARK_GOGGLES_TINT = 0x5333FF33; // alpha 83, red 51, green 255, blue 51
    static constexpr u32 GOGGLES_TINT = 0x5300FF00;      // alpha 83, green 255

    static void CreateUnderwaterEQ();
    static void DestroyUnderwaterEQ();
    static s32 GetUnderwaterEQHandle();
    // Every frame: the filter follows the deepest camera (only in a level with water).
    static void UpdateUnderwaterEQ();
    // The filter level for a depth past the water height (0 when not under).
    static f32 GetLevelForDepth(f32 fDepth);

    // The tint of the views, pbGoggles[i] saying whether local player i wears goggles; then the night-vision
    // effect when some player does. Returns the colour of the tint quad drawn.
    static u32 RenderViewTint(const bool* pbGoggles, u32 uCount);
    // The level's tint (0xAARRGGBB, each channel rounded from 0..1).
    static u32 GetDarkLevelTint();
    // Whether the frame needs the tint: some player wears goggles, or the level is dark and some player does not.
    static bool IsViewTintNeeded(const bool* pbGoggles, u32 uCount);
};
