/*
 * Holds a copy of the device's render state in one static object and turns small preset numbers
 * into blend, depth, cull and combiner settings. A request compares its argument with the copy and
 * passes on to the setter when they differ; the setter changes the copy first and then writes the
 * device if there is one. The copy therefore moves on even without a device, and a later request
 * for the same value is filtered out. Reset goes through the setters without comparing, which
 * brings the copy and a new device into step. Texture indices become device handles through an
 * installed callback.
 */
#include "PC/Rendering/Tevra_Render_States.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"

namespace
{
// Starts with the header's default values, which are assumptions until Reset has written them to a
// device.
Tevra_Render_States s_xRenderStates;
// Null until SetTextureLookup is called; meanwhile LookupTexture answers 0 and SetTexture binds
// the default texture.
Tevra_Render_States::TextureLookup s_pfnTextureLookup = nullptr;

struct BlendPreset
{
    eTevra_D3DBlend eSource;
    eTevra_D3DBlend eDestination;
};

// Indexed directly by preset, so the order of the rows is part of the interface: BLEND_ADDITIVE is
// 5 and must find {SourceAlpha, One} in the sixth row. A row too many does not compile, but a
// missing one would be filled with zero values without a message.
constexpr BlendPreset BLEND_PRESETS[Tevra_Render_States::NUM_BLEND_PRESETS] = {
    {eTevra_D3DBlend::One, eTevra_D3DBlend::Zero},
    {eTevra_D3DBlend::SourceAlpha, eTevra_D3DBlend::InverseSourceAlpha},
    {eTevra_D3DBlend::Zero, eTevra_D3DBlend::InverseSourceColour},
    {eTevra_D3DBlend::DestinationColour, eTevra_D3DBlend::Zero},
    {eTevra_D3DBlend::DestinationColour, eTevra_D3DBlend::SourceColour},
    {eTevra_D3DBlend::SourceAlpha, eTevra_D3DBlend::One},
    {eTevra_D3DBlend::InverseDestinationColour, eTevra_D3DBlend::Zero},
    {eTevra_D3DBlend::Zero, eTevra_D3DBlend::One},
    {eTevra_D3DBlend::DestinationAlpha, eTevra_D3DBlend::Zero},
    {eTevra_D3DBlend::DestinationColour, eTevra_D3DBlend::One},
};

// Also indexed by preset: DEPTH_EQUAL is 2 and picks the third entry.
constexpr eTevra_D3DCompare DEPTH_PRESETS[Tevra_Render_States::NUM_DEPTH_PRESETS] = {
    eTevra_D3DCompare::LessEqual, eTevra_D3DCompare::Always, eTevra_D3DCompare::Equal, eTevra_D3DCompare::Greater};

// The texture factor that a texture-stage preset sets, or 0 for none.
bool TextureFactorOf(s32 iPreset, u32& ruFactor)
{
    switch (iPreset)
    {
    case 11:
        ruFactor = 0x0050FF80;
        return true;
    case 12:
        ruFactor = 0xFFFFFFFF;
        return true;
    case 14:
        ruFactor = 0x00FFFFFF;
        return true;
    // ruFactor is left untouched here, so the caller has to test the result before using it.
    default:
        return false;
    }
}

using Tevra_Direct3D_Current::Device;
} // namespace

Tevra_Render_States& Tevra_Render_States::Get()
{
    return s_xRenderStates;
}

void Tevra_Render_States::SetTextureLookup(TextureLookup pfnLookup)
{
    // Textures already bound stay as they are. The new function is first used by the next
    // SetTexture, and a request for an unchanged index does not get that far.
    s_pfnTextureLookup = pfnLookup;
}

Tevra_Render_States::TextureLookup Tevra_Render_States::GetTextureLookup()
{
    return s_pfnTextureLookup;
}

Tevra_D3DHandle Tevra_Render_States::LookupTexture(s32 iIndex)
{
    // The sign is tested first, so TEXTURE_NONE and TEXTURE_STALE never reach the callback.
    return iIndex >= 0 && s_pfnTextureLookup ? s_pfnTextureLookup(iIndex) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render_States::SetTexture(u32 uStage, s32 iIndex)
{
    if (uStage >= MAX_TEXTURES_PER_POLYGON)
        return;
    // The index is cached, not the handle it led to. If the default texture was bound because
    // nothing was loaded, a later request for the same index is filtered until the stage is marked
    // stale.
    m_aiTexture[uStage] = iIndex;
    if (!Device())
        return;
    Tevra_D3DHandle uTexture = LookupTexture(iIndex);
    // Nothing loaded under the index: untextured, as white.
    if (uTexture == 0)
        uTexture = Tevra_Direct3D::GetDefaultTexture();
    Device()->SetTexture(uStage, uTexture);
}

void Tevra_Render_States::SetFillMode(bool bWireframe)
{
    m_bWireframe = bWireframe;
    if (Device())
        Device()->SetFillMode(bWireframe);
}

void Tevra_Render_States::SetDither(bool bOn)
{
    m_bDither = bOn;
    if (Device())
        Device()->SetDither(bOn);
}

void Tevra_Render_States::SetZEnable(bool bOn)
{
    m_bZEnable = bOn;
    if (Device())
        Device()->SetZEnable(bOn);
}

void Tevra_Render_States::SetZFunc(s32 iPreset)
{
    // A value outside the table is remembered too, so the next request for a valid preset counts
    // as a change and reaches the device.
    m_iZFunc = iPreset;
    if (Device() && iPreset >= 0 && iPreset < NUM_DEPTH_PRESETS)
        Device()->SetZFunc(DEPTH_PRESETS[iPreset]);
}

void Tevra_Render_States::SetZWriteEnable(bool bOn)
{
    m_bZWriteEnable = bOn;
    if (Device())
        Device()->SetZWriteEnable(bOn);
}

void Tevra_Render_States::SetAlphaBlendEnable(bool bOn)
{
    // The cached blend preset is not touched. After blending is turned off here under preset 1,
    // RequestBlendMode(1) is filtered and blending stays off.
    m_bAlphaBlendEnable = bOn;
    if (Device())
        Device()->SetAlphaBlendEnable(bOn);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render_States::SetBlendMode
//   Blending is switched only when it must change: off for preset 0, on for the others.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render_States::SetBlendMode(s32 iPreset)
{
    m_iBlendMode = iPreset;
    if (iPreset < 0 || iPreset >= NUM_BLEND_PRESETS)
        return;
    const bool bBlend = iPreset != 0;
    // Going from preset 1 to 5 sends only new factors; going from 1 to 0 turns blending off as
    // well.
    if (bBlend != m_bAlphaBlendEnable)
        SetAlphaBlendEnable(bBlend);
    if (Device())
        Device()->SetBlendFactors(BLEND_PRESETS[iPreset].eSource, BLEND_PRESETS[iPreset].eDestination);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render_States::SetTextureStageMode
//   The stages combine only while no pixel shader is bound.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render_States::SetTextureStageMode(s32 iPreset)
{
    m_iTextureStageMode = iPreset;
    // This happens only when the setter runs: a request for the cached preset returns earlier and
    // leaves a bound pixel shader in place.
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    if (!Device())
        return;
    // Checked before the cast, which would turn -1 into a huge unsigned number. Presets -1 and 18
    // are both sent as 0, while the cache keeps the number asked for.
    const bool bKnown = iPreset >= 0 && iPreset < NUM_TEXTURE_STAGE_PRESETS;
    Device()->SetTextureCombiner(bKnown ? static_cast<u32>(iPreset) : 0);
    u32 uFactor = 0;
    // A preset without a factor leaves the last one on the device: going from 11 to 3 keeps
    // 0x0050FF80 set.
    if (TextureFactorOf(iPreset, uFactor))
        Device()->SetTextureFactor(uFactor);
}

void Tevra_Render_States::SetAlphaTestEnable(bool bOn)
{
    m_bAlphaTestEnable = bOn;
    if (!Device())
        return;
    Device()->SetAlphaTestEnable(bOn);
    // Taken from the cache, so a new reference must be stored before this setter is called. With
    // "greater" and a reference of 10, an alpha of 11 passes and 10 fails.
    Device()->SetAlphaRef(static_cast<u32>(m_iAlphaReference));
    Device()->SetAlphaFunc(eTevra_D3DCompare::Greater);
}

void Tevra_Render_States::SetLighting(bool bOn)
{
    m_bLighting = bOn;
    if (Device())
        Device()->SetLighting(bOn);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render_States::SetCullMode
//   A mirrored picture turns every winding round.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render_States::SetCullMode(s32 iPreset)
{
    m_iCullMode = iPreset;
    const bool bMirrored = Tevra_Camera::IsMirrored();
    // Recorded for presets without a winding too, so RequestCullMode can later tell which mirror
    // the last write was made for.
    m_bCullMirrored = bMirrored;
    if (!Device())
        return;
    eTevra_D3DCull eCull = eTevra_D3DCull::None;
    if (iPreset == 1)
        eCull = bMirrored ? eTevra_D3DCull::CounterClockwise : eTevra_D3DCull::Clockwise;
    else if (iPreset == 2)
        eCull = bMirrored ? eTevra_D3DCull::Clockwise : eTevra_D3DCull::CounterClockwise;
    Device()->SetCullMode(eCull);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Render_States::Reset
//   The reference is stored before the alpha test is switched on, so that the device receives the default and
//   not whatever reference was held until now (the cache would otherwise say 10 while the device tests another).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render_States::Reset()
{
    // Setters are used here and not requests: a request would be filtered wherever the cache
    // already holds the default, even if the device holds something else.
    for (u32 uStage = 0; uStage < MAX_TEXTURES_PER_POLYGON; ++uStage)
        SetTexture(uStage, TEXTURE_NONE);
    SetFillMode(false);
    SetDither(true);
    SetZEnable(true);
    SetZFunc(0);
    SetZWriteEnable(true);
    // Must stay although preset 0 follows: SetBlendMode switches blending only when the cache says
    // it is on, so this is the write that is certain to reach the device.
    SetAlphaBlendEnable(false);
    SetBlendMode(0);
    SetTextureStageMode(0);
    m_iAlphaReference = DEFAULT_ALPHA_REFERENCE;
    SetAlphaTestEnable(true);
    SetLighting(false);
    SetCullMode(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Render_States::RequestTextureIndex(s32 iStage, s32 iIndex)
{
    // The stage is signed here, so both ends are checked before it indexes the array or is cast to
    // unsigned.
    if (!TEVRA_VERIFY((0 <= iStage) && (iStage < static_cast<s32>(MAX_TEXTURES_PER_POLYGON)),
                      "Invalid texture number passed to Tevra_Render_States::RequestTextureIndex()."))
        return;
    if (iIndex == TEXTURE_STALE)
    {
        // Only the cache changes; the texture on the device stays bound.
        m_aiTexture[iStage] = TEXTURE_STALE;
        return;
    }
    if (iIndex != m_aiTexture[iStage] || m_aiTexture[iStage] == TEXTURE_STALE)
        SetTexture(static_cast<u32>(iStage), iIndex);
}

void Tevra_Render_States::MarkTextureStale(u32 uStage)
{
    // Without the mark, a request for the index cached earlier would be filtered and the caller's
    // own texture would stay bound.
    if (uStage < MAX_TEXTURES_PER_POLYGON)
        m_aiTexture[uStage] = TEXTURE_STALE;
}

void Tevra_Render_States::RequestFillMode(bool bWireframe)
{
    if (bWireframe != m_bWireframe)
        SetFillMode(bWireframe);
}

void Tevra_Render_States::RequestDither(bool bOn)
{
    if (bOn != m_bDither)
        SetDither(bOn);
}

void Tevra_Render_States::RequestZEnable(bool bOn)
{
    if (bOn != m_bZEnable)
        SetZEnable(bOn);
}

void Tevra_Render_States::RequestZFunc(s32 iPreset)
{
    if (iPreset != m_iZFunc)
        SetZFunc(iPreset);
}

void Tevra_Render_States::RequestZWriteEnable(bool bOn)
{
    if (bOn != m_bZWriteEnable)
        SetZWriteEnable(bOn);
}

void Tevra_Render_States::RequestAlphaBlendEnable(bool bOn)
{
    if (bOn != m_bAlphaBlendEnable)
        SetAlphaBlendEnable(bOn);
}

void Tevra_Render_States::RequestBlendMode(s32 iPreset)
{
    if (iPreset != m_iBlendMode)
        SetBlendMode(iPreset);
}

void Tevra_Render_States::RequestTextureStageMode(s32 iPreset)
{
    if (iPreset != m_iTextureStageMode)
        SetTextureStageMode(iPreset);
}

void Tevra_Render_States::RequestAlphaTest(bool bOn, s32 iReference)
{
    // Both values are compared because one setter writes them together: with the test already on,
    // a change of reference from 10 to 128 is still sent.
    if (bOn == m_bAlphaTestEnable && iReference == m_iAlphaReference)
        return;
    m_iAlphaReference = iReference;
    SetAlphaTestEnable(bOn);
}

void Tevra_Render_States::RequestLighting(bool bOn)
{
    if (bOn != m_bLighting)
        SetLighting(bOn);
}

// A winding preset cached under the other mirror culls the wrong faces: it is written again.
void Tevra_Render_States::RequestCullMode(s32 iPreset)
{
    // Culling nothing does not depend on the mirror, so preset 0 is not sent again when the mirror
    // flips. Preset 1 written unmirrored went out as Clockwise; the same request after the flip
    // goes out as CounterClockwise.
    const bool bWinding = iPreset == 1 || iPreset == 2;
    if (iPreset != m_iCullMode || (bWinding && m_bCullMirrored != Tevra_Camera::IsMirrored()))
        SetCullMode(iPreset);
}
