/*
 * Turns one draw's material flags and alpha into a mode, and the mode into requests to the
 * render-state cache. ChooseMode only reads and returns the first rung that matches; RequestStates
 * trusts the mode it is given and does not check it against the ladder again. Both should
 * therefore get the same Ladder and Draw.
 */
#include "PC/Rendering/Tevra_MeshMaterialStates.h"

#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_MeshConstants.h"
#include "PC/Rendering/Tevra_Render_States.h"

namespace
{
constexpr s32 CASTER_BLEND = 7;
constexpr s32 ADDITIVE_BLEND = 5;
constexpr s32 STAGES_TEXTURE = 1;
constexpr s32 STAGES_SELF_ILLUMINATED = 5;
// An alpha material whose texture is not alpha-blended is drawn opaque, its alpha cutting out below this.
constexpr s32 OPAQUE_ALPHA_REFERENCE = 128;
// The texture flag of a texture whose alpha blends.
constexpr u32 TEXTURE_ALPHA_BLENDED = 1u << 3;

// A draw without a material counts as having no alpha, and the lookup is skipped for it.
bool HasMaterialAlpha(const Tevra_MeshMaterialStates::Draw& rxDraw)
{
    return rxDraw.iMaterial >= 0 && Tevra_Material_System::IsFlagBit1Set(rxDraw.iMaterial);
}
} // namespace

Tevra_MeshMaterialStates::eMode Tevra_MeshMaterialStates::ChooseMode(const Ladder& rxLadder, const Draw& rxDraw)
{
    using Materials = Tevra_Material_System;
    // No material reads as no flags, so such a draw can only be a caster, see-through, specular or
    // plain.
    const u32 uStored = rxDraw.iMaterial < 0 ? 0 : Materials::GetFlags(rxDraw.iMaterial);
    const u32 uAnimated = rxDraw.iMaterial < 0 ? 0 : Materials::GetAnimatedFlags(rxDraw.iMaterial);
    if (rxDraw.bShadowCaster)
        return MODE_SHADOW_CASTER;
    // With this rung, an alpha material drawn at 0.5 becomes see-through; on a ladder without it,
    // the same draw goes on to the material rungs.
    if (rxLadder.bSeeThroughMode && rxDraw.fAlpha < 1.0f)
        return MODE_SEE_THROUGH;
    if (uAnimated & Materials::FLAG_SELF_ILLUMINATED)
        return MODE_SELF_ILLUMINATED;
    if (rxLadder.bAlphaMode && (uStored & Materials::FLAG_ALPHA))
        return MODE_ALPHA;
    if (rxLadder.bAdditiveMode && (uStored & Materials::FLAG_ADDITIVE))
        return MODE_ADDITIVE;
    if (rxLadder.bReflectiveMode && (uAnimated & Materials::FLAG_REFLECTIVE))
        return MODE_REFLECTIVE;
    if (rxLadder.bSpecularMode && rxDraw.bSpecular)
        return MODE_SPECULAR;
    return MODE_PLAIN;
}

void Tevra_MeshMaterialStates::RequestStates(const Ladder& rxLadder, eMode eMode, const Draw& rxDraw)
{
    using Tevra_MeshConstants::ALPHA_REFERENCE;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    const bool bMaterialAlpha = HasMaterialAlpha(rxDraw);
    const bool bSeeThrough = rxDraw.fAlpha < 1.0f;
    if (eMode == MODE_SHADOW_CASTER)
    {
        rxStates.RequestBlendMode(CASTER_BLEND);
        rxStates.RequestTextureStageMode(rxLadder.iCasterStagePreset);
        rxStates.RequestAlphaTest(bMaterialAlpha, ALPHA_REFERENCE);
        // Returning here keeps bBlendFollowsAlpha from replacing the caster's blend and test.
        return;
    }

    s32 iStages = STAGES_TEXTURE;
    s32 iBlend = bSeeThrough ? 1 : 0;
    bool bAlphaTest = false;
    s32 iReference = ALPHA_REFERENCE;
    switch (eMode)
    {
    case MODE_SEE_THROUGH:
        iBlend = 1;
        bAlphaTest = true;
        break;
    case MODE_SELF_ILLUMINATED:
        rxStates.RequestTextureIndex(1, rxDraw.iTexture);
        iStages = STAGES_SELF_ILLUMINATED;
        break;
    case MODE_ALPHA:
    {
        // The texture's flags are consulted only when the ladder asks for it; otherwise alpha
        // materials always blend.
        const bool bBlended = !rxLadder.bAlphaTextureDecides ||
                              (Tevra_TextureManagement::GetTextureFlags(rxDraw.iTexture) & TEXTURE_ALPHA_BLENDED) != 0;
        iBlend = bBlended ? 1 : 0;
        bAlphaTest = true;
        iReference = bBlended ? ALPHA_REFERENCE : OPAQUE_ALPHA_REFERENCE;
        break;
    }
    case MODE_ADDITIVE:
        iBlend = ADDITIVE_BLEND;
        bAlphaTest = true;
        // No branch here requests depth writes on again.
        rxStates.RequestZWriteEnable(false);
        break;
    case MODE_REFLECTIVE:
        rxStates.RequestTextureIndex(1, Tevra_MeshConstants::SphereMapTexture());
        // A negative value means no preset is requested at the end.
        iStages = -1;
        break;
    case MODE_SPECULAR:
        rxStates.RequestTextureIndex(1, Tevra_Material_System::GetSpecularMapIndex(rxDraw.iMaterial, 0));
        iStages = -1;
        // Replaces the default, so a see-through draw that reaches this mode is still drawn
        // opaque.
        iBlend = 0;
        break;
    default:
        break;
    }
    // Runs after the switch, so it overrides the blend and test picked there but keeps the stages,
    // the reference and the second texture. A draw at alpha 0.5 whose material has no alpha ends
    // with blend 1 and no test.
    if (rxLadder.bBlendFollowsAlpha)
    {
        iBlend = (bMaterialAlpha || bSeeThrough) ? 1 : 0;
        bAlphaTest = bMaterialAlpha;
    }
    if (iStages >= 0)
        rxStates.RequestTextureStageMode(iStages);
    rxStates.RequestBlendMode(iBlend);
    rxStates.RequestAlphaTest(bAlphaTest, iReference);
}
