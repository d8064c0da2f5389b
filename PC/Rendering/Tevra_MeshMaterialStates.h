#pragma once
// The material-state ladder of the mesh renderers (rigid objects, object hierarchies, skins): one draw's material
// and alpha choose a mode, and the mode gives the render states the draw takes (texture stages, blending, the
// alpha test, depth writes, the second stage's texture). The renderers differ only in which modes their ladder
// has and in a few values, which each states once as its Ladder; shaders and vertex constants stay theirs.
//
// The rungs, first match wins (a rung the ladder lacks is passed over):
//   shadow caster     the draw goes into a shadow buffer          blend 7, the ladder's stage preset, alpha test
//                                                                  as the material's alpha flag
//   see-through       the draw's alpha is below 1                 stage 1, blend 1, alpha test
//   self-illuminated  the material's self-illuminated flag        stage 5 with the base on stage 1 too, no test
//   alpha             the material's alpha flag                   stage 1, blend 1 and test at 10, or when the
//                                                                  ladder asks the texture and it is not blended,
//                                                                  blend 0 and test at 128
//   additive          the material's additive flag                stage 1, blend 5, depth writes off, alpha test
//   reflective        the material's reflective flag              the sphere map on stage 1, no test
//   specular          per-pixel specular (the renderer decides)   the gloss map on stage 1, blend 0, no test
//   plain                                                          stage 1, no test
// Unless a mode says otherwise its blend is 1 for a see-through draw and 0 for an opaque one, and the reflective
// and specular modes leave the stage preset as it is (their pixel shaders replace the stages). With
// bBlendFollowsAlpha (skins) every mode but the caster's tests alpha as the material's alpha flag says and blends
// when the material has alpha or the draw is see-through.
//
// The stage preset is requested before the caller binds its own pixel shader: a change of preset unbinds it.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_MeshMaterialStates
{
enum eMode : u8
{
    MODE_SHADOW_CASTER,
    MODE_SEE_THROUGH,
    MODE_SELF_ILLUMINATED,
    MODE_ALPHA,
    MODE_ADDITIVE,
    MODE_REFLECTIVE,
    MODE_SPECULAR,
    MODE_PLAIN,
};

// What one renderer's ladder holds, fixed per renderer.
struct Ladder
{
    bool bSeeThroughMode;        // a see-through draw is a mode ahead of the material's (objects)
    bool bAlphaMode;             // alpha materials are a mode (objects, hierarchies)
    bool bAdditiveMode;          // additive materials add (objects, hierarchies)
    bool bReflectiveMode;        // a reflective material is a mode (hierarchies; objects add their reflection to
                                 // the mode's draw, skins draw it after)
    bool bSpecularMode;          // per-pixel specular is a mode (objects, hierarchies)
    bool bAlphaTextureDecides;   // an alpha material whose texture is not alpha-blended draws opaque (objects)
    bool bBlendFollowsAlpha;     // see above (skins)
    s32 iCasterStagePreset;      // the stage preset of a shadow caster
};

// One draw as the ladder reads it.
struct Draw
{
    s32 iMaterial;        // -1 for none
    s32 iTexture;         // the base texture (already on stage 0)
    f32 fAlpha;           // the draw's alpha
    bool bShadowCaster;
    bool bSpecular;       // the renderer's answer whether per-pixel specular applies
};

eMode ChooseMode(const Ladder& rxLadder, const Draw& rxDraw);
// Requests the mode's states from the render-state cache.
void RequestStates(const Ladder& rxLadder, eMode eMode, const Draw& rxDraw);
} // namespace Tevra_MeshMaterialStates
