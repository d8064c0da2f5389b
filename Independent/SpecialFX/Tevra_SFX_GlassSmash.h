#pragma once
// Tevra_SFX_GlassSmash: cuts a pane into shards round the point of impact and hands them to a shard effect. The
// pane becomes a grid of 18 to 50 triangles (2 cells a metre, at least 3 a side, coarser on a big pane) whose lines
// lean towards the hit and whose inner points are jittered. A shot throws the shards round the hit along the shot
// and nudges the rest out of the pane, the break spreading outwards at about a pane a second; a blast throws them
// all out of one face, the middle hardest.
//
// Pane space: px and py run 0..1 over the width and the height; a pane point is origin + orientation x (px x
// width, py x height, 0). Hit points outside 0..1 are held to the pane. A smash that gets no effect gives its
// shards back and shows nothing.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_SFX_Pane
{
    f32 m_fWidth = 1.0f;
    f32 m_fHeight = 1.0f;
    Tevra_Matrix m_xOrientation; // columns: width axis, height axis, normal
    Tevra_Vector_3 m_xOrigin;    // pane point (0, 0)
    f32 m_fFirstU = 0.0f, m_fLastU = 1.0f;
    f32 m_fFirstV = 0.0f, m_fLastV = 1.0f;
    u32 m_uColour = 0xFFFFFFFFu;
    s32 m_iTexture = -1;
};

class Tevra_SFX_GlassSmash
{
public:
    static constexpr f32 FADE_TIME = 0.75f;
    static constexpr f32 SHARD_LIFE = 5.0f;
    static constexpr s32 MAX_SHARDS = 50;
    static constexpr s32 MIN_CELLS = 3;
    static constexpr f32 CELLS_PER_METRE = 2.0f;

    // The shards made (0 when the pane is refused or nothing could be had).
    static s32 SmashAtPoint(const Tevra_SFX_Pane& rxPane, f32 fStrength, f32 fHitX, f32 fHitY,
                            const Tevra_Vector_3& xImpactDirection);
    static s32 SmashFromCentre(const Tevra_SFX_Pane& rxPane, f32 fStrength, bool bSide);

    // The grid a pane of this size gets; false for a size that is not a positive finite number.
    static bool ComputeGrid(f32 fWidth, f32 fHeight, s32& riColumns, s32& riRows);

    // The glass panes' smash hook.
    static void InstallGlassHook();
    static void RemoveGlassHook();

private:
    static s32 Smash(const Tevra_SFX_Pane& rxPane, f32 fStrength, f32 fHitX, f32 fHitY,
                     const Tevra_Vector_3& xImpactDirection, bool bCentreMode);
};
