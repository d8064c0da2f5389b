#pragma once
// A decal template: where its picture lies in its texture and how big the decal is. The game owns the templates
// (GLYNT_Decal_System); the decal system only reads them.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_DecalTemplate
{
    static constexpr s32 FLAG_RANDOM_ROTATION = 2;

    f32 m_fUOrigin;   // u of the decal's left edge
    f32 m_fVOrigin;   // v of its top edge
    f32 m_fUExtent;   // the cell's width in texture space (negative: mirrored)
    f32 m_fVExtent;   // its height
    f32 m_fHalfHeight; // half the size along the second tangent axis (V), metres at scale 1
    f32 m_fHalfWidth;  // half the size along the first tangent axis (U)
    f32 m_fHalfDepth;  // half the thickness of the projection box along the normal
    s32 m_iTexture;    // texture index; -2 keeps the texture already bound
    s32 m_iFlags;
};
