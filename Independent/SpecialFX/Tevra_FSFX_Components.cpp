/*
 * Implements the individual post-effects: each class reads its own payload in ReadPayload and
 * draws itself in Render. Most amounts are stored as percentages and scaled by 0.01 just before
 * drawing. Some effects draw a blended quad or call a platform pass with packed shader constants,
 * while depth of field and bloom borrow another system's settings for one call and put them back.
 * The order of reads in each ReadPayload is the data layout, and it has to use up the payload size
 * exactly or Deserialize reports a mismatch.
 */
#include "Independent/SpecialFX/Tevra_FSFX_Components.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_DepthOfField_System.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include <cmath>

namespace
{
constexpr s32 BLEND_ALPHA = 1;
constexpr s32 BLEND_DARKEN = 2;
constexpr s32 BLEND_ADDITIVE = 5;
constexpr s32 BLEND_ADD_SCALED = 9;

// A quad over the whole screen in one colour.
void DrawScreenQuad(u32 uColour, s32 iTexture, s32 iBlend, f32 fU, f32 fV, f32 fWidth, f32 fHeight)
{
    Tevra_Quad2D xQuad = {};
    // The size is asked for on each draw, so a change of the virtual screen is picked up without
    // any further call.
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(Tevra_VirtualScreen::GetWidth()),
                       static_cast<f32>(Tevra_VirtualScreen::GetHeight()));
    xQuad.SetTextureRectangle(fU, fV, fWidth, fHeight);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = iTexture;
    xQuad.m_iBlend = iBlend;
    xQuad.Render(true);
}

// The integer part of a 0..255 value, its low 8 bits. A value read from a file can be any float: the
// remainder by 256 keeps those bits without converting a huge or non-finite value to an integer.
u32 Byte(f32 fValue)
{
    // Infinity and NaN have no integer part, and converting them to an integer would be undefined.
    if (!std::isfinite(fValue))
    {
        return 0u;
    }
    // Values wrap instead of clamping: 300.7 becomes 300 and then 44.
    const f32 fWrapped = std::fmod(std::trunc(fValue), 256.0f);
    // Goes through a signed integer because converting a negative float straight to unsigned is
    // undefined. -1.5 truncates to -1, whose low byte is 255.
    return static_cast<u32>(static_cast<s32>(fWrapped)) & 0xFFu;
}

// The factor is 2 to the power -31, so a 32-bit draw shifted down by one lands in 0..1; the
// largest draws round up to exactly 1.
f32 NoiseRandom01()
{
    return static_cast<f32>(Tevra_Random::Next() >> 1) * (1.0f / 2147483648.0f);
}
} // namespace

// The copy constructor also copies m_pxNext, which would leave the clone pointing into the
// source's chain, so the link is cleared. The caller owns the clone, or gets null if the
// allocation gave none.
#define TEVRA_FSFX_CLONE(Class)                                                                                  \
    Tevra_FSFX_Component* Class::Clone() const                                                                   \
    {                                                                                                            \
        Class* pxCopy = TEVRA_NEW Class(*this);                                                                  \
        if (pxCopy)                                                                                              \
            pxCopy->m_pxNext = nullptr;                                                                          \
        return pxCopy;                                                                                           \
    }
// Clone is pure virtual in the base, so a new component class needs its own line in this list.
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_Test)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_BrightnessAndContrast)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_Noise)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_GaussianBlur)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_RadialBlur)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_DepthOfField)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_Bloom)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_Gamma)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_RGBGamma)
TEVRA_FSFX_CLONE(Tevra_FSFX_Component_DesaturateAndTint)
#undef TEVRA_FSFX_CLONE

// ---- Test: a flat colour added to the picture, or taken off it. ----
void Tevra_FSFX_Component_Test::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    m_bSubtract = rxReader.ReadU8() != 0;
    m_fRed = rxReader.ReadF32();
    m_fGreen = rxReader.ReadF32();
    m_fBlue = rxReader.ReadF32();
}

// Channels are on a 0..255 scale and alpha is fixed at full: red 255, green 128, blue 0 gives
// 0xFFFF8000.
u32 Tevra_FSFX_Component_Test::GetColour() const
{
    return 0xFF000000u | Byte(m_fRed) << 16 | Byte(m_fGreen) << 8 | Byte(m_fBlue);
}

void Tevra_FSFX_Component_Test::Render()
{
    DrawScreenQuad(GetColour(), Tevra_Quad2D::TEXTURE_NONE, m_bSubtract ? BLEND_DARKEN : BLEND_ADDITIVE, 0.0f, 0.0f,
                   1.0f, 1.0f);
}

// ---- Brightness and contrast: a (t - 0.5) + 0.5 + brightness, with a = 1 + contrast. ----
void Tevra_FSFX_Component_BrightnessAndContrast::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    m_fBrightness = rxReader.ReadF32();
    m_fContrast = rxReader.ReadF32();
}

// The first four floats hold the offset and the next four the scale, both at half size. Brightness
// 20 and contrast 50 give fA = 1.5, so the scale is 0.75 and the offset (0.2 - 0.75 + 0.5) x 0.5 =
// -0.025. With both at 0 the offset is 0 and the scale 0.5.
void Tevra_FSFX_Component_BrightnessAndContrast::GetConstants(f32 (&afOut)[8]) const
{
    const f32 fA = m_fContrast * 0.01f + 1.0f;
    const f32 fB = (m_fBrightness * 0.01f - 0.5f * fA + 0.5f) * 0.5f;
    const f32 afValues[8] = {fB, fB, fB, 0.0f, fA * 0.5f, fA * 0.5f, fA * 0.5f, 1.0f};
    for (u32 u = 0; u < 8; ++u)
        afOut[u] = afValues[u];
}

void Tevra_FSFX_Component_BrightnessAndContrast::Render()
{
    f32 afConstants[8];
    GetConstants(afConstants);
    // The 2 is the number of four-float rows in afConstants.
    Tevra_Platform_FSFX::DrawFullScreenPass(Tevra_Platform_FSFX::SCREEN_QUAD_VERTEX_SHADER,
                                            Tevra_Platform_FSFX::SCALE_BIAS_PIXEL_SHADER, 2, afConstants);
}

// ---- Noise: a texture repeated over the screen at random, mirrored at random, brightening what it covers. ----
void Tevra_FSFX_Component_Noise::ReadPayload(Tevra_RecordReader& rxReader, u32 uVersion)
{
    // -2 marks the texture as not yet requested, which makes AfterRead fetch one for the new name.
    m_iTexture = -2;
    m_xTextureName.Clear();
    m_fIntensity = rxReader.ReadF32();
    // Older data ends after the intensity; the repeat counts keep the values they had.
    if (uVersion < 2)
        return;
    m_uRepeatX = rxReader.ReadU32();
    m_uRepeatY = rxReader.ReadU32();
    char acName[Tevra_RenderChunk::NAME_CHARS];
    Tevra_RenderChunk::ReadString(rxReader, acName, sizeof(acName));
    m_xTextureName = acName;
}

// Requests the texture once the whole payload is in. The load group is global state, so it is
// switched to permanent only for the request and then put back, or textures requested later by
// other code would join the permanent group.
void Tevra_FSFX_Component_Noise::AfterRead()
{
    if (m_iTexture != -2)
        return;
    const s32 iPreviousGroup = Tevra_TextureManagement::GetLoadGroup();
    Tevra_TextureManagement::SetLoadGroup(Tevra_TextureManagement::LOAD_GROUP_PERMANENT);
    bool bNew = false;
    m_iTexture = Tevra_TextureManagement::RequestTexture(m_xTextureName.GetTextOrEmpty(),
                                                         Tevra_TextureManagement::LOAD_GROUP_PERMANENT, &bNew);
    Tevra_TextureManagement::SetLoadGroup(iPreviousGroup);
    // Loading is started only if the request reported a new texture; one already known needs no
    // further work here.
    if (bNew)
        Tevra_TextureManagement::LoadPendingTextures();
}

void Tevra_FSFX_Component_Noise::Render()
{
    if (m_iTexture == -2)
        return;
    // Intensity 100 gives 128 and 50 gives 64. From 200 the value reaches 256 and Byte wraps it to
    // 0.
    const u32 uGrey = Byte(m_fIntensity * 0.01f * 128.0f);
    // Four random values are drawn per frame in a fixed order: two for the offset and one for each
    // mirror choice. They come from the shared generator, so drawing noise advances it for other
    // users too.
    const f32 fU = NoiseRandom01();
    const f32 fV = NoiseRandom01();
    // A negative extent runs the texture backwards, which mirrors it without changing the number
    // of repeats.
    const f32 fWidth = NoiseRandom01() <= 0.5f ? static_cast<f32>(m_uRepeatX) : -static_cast<f32>(m_uRepeatX);
    const f32 fHeight = NoiseRandom01() <= 0.5f ? static_cast<f32>(m_uRepeatY) : -static_cast<f32>(m_uRepeatY);
    // 65793 is 0x010101, so the multiplication copies the grey into all three colour bytes: 64
    // gives 0xFF404040. uGrey is at most 255, so nothing carries into alpha.
    DrawScreenQuad(0xFF000000u + uGrey * 65793u, m_iTexture, BLEND_ADD_SCALED, fU, fV, fWidth, fHeight);
}

// ---- The two blurs and depth of field draw through the depth-of-field system's blur buffer. ----
void Tevra_FSFX_Component_GaussianBlur::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    // Stored as spread, then strength, while DrawGaussianBlur takes them the other way round.
    m_fSpread = rxReader.ReadF32();
    m_fStrength = rxReader.ReadF32();
}

// Without the blur buffer (the depth-of-field system keeps it) the blur draws nothing.
void Tevra_FSFX_Component_GaussianBlur::Render()
{
    Tevra_Platform_FSFX::DrawGaussianBlur(m_fStrength * 0.01f, m_fSpread);
}

void Tevra_FSFX_Component_RadialBlur::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    m_fLength = rxReader.ReadF32();
    m_fStrength = rxReader.ReadF32();
    // Not used by Render, but it has to be read because the centre follows it in the data.
    m_fReserved = rxReader.ReadF32();
    m_fCentreX = rxReader.ReadF32();
    m_fCentreY = rxReader.ReadF32();
}

void Tevra_FSFX_Component_RadialBlur::Render()
{
    // Only the centre is a percentage here, 50 by 50 becoming 0.5 by 0.5; strength and length are
    // passed on unscaled.
    Tevra_Platform_FSFX::DrawRadialBlur(m_fStrength, m_fLength, m_fCentreX * 0.01f, m_fCentreY * 0.01f);
}

void Tevra_FSFX_Component_DepthOfField::ReadPayload(Tevra_RecordReader& rxReader, u32 uVersion)
{
    m_fSpread = rxReader.ReadF32();
    m_fStrength = rxReader.ReadF32();
    // Data before version 2 has no near plane. Reading one anyway would take the far plane's value
    // and leave the payload short.
    m_fNearPlane = uVersion >= 2 ? rxReader.ReadF32() : 0.0f;
    m_fFarPlane = rxReader.ReadF32();
}

// The depth-of-field pass with the component's blur and planes and no focus entity, for this one call.
void Tevra_FSFX_Component_DepthOfField::Render()
{
    // The level's own settings are kept whole, focus included, so its depth of field carries on
    // unchanged after this component has drawn.
    const Tevra_DepthOfField_System::Settings xKept = Tevra_DepthOfField_System::GetSettings();
    Tevra_DepthOfField_System::Settings xOwn = xKept;
    xOwn.fStrength = m_fStrength * 0.01f;
    xOwn.fSpread = m_fSpread;
    xOwn.fNearPlane = m_fNearPlane;
    xOwn.fFarPlane = m_fFarPlane;
    xOwn.uFocus = Tevra_DepthOfField_System::NO_FOCUS;
    xOwn.fDistInFront = 0.0f;
    xOwn.fDistBehind = 0.0f;
    Tevra_DepthOfField_System::SetSettings(xOwn);
    Tevra_DepthOfField_System::Render();
    Tevra_DepthOfField_System::SetSettings(xKept);
    // The pass above draws outside Tevra_Platform_FSFX, which therefore has to be told that its
    // capture may no longer match the screen. This happens even if the pass chose not to draw.
    Tevra_Platform_FSFX::MarkCaptureStale();
}

// ---- Bloom: the glow pass with the component's colour and intensity for one call. ----
void Tevra_FSFX_Component_Bloom::ReadPayload(Tevra_RecordReader& rxReader, u32 uVersion)
{
    m_fIntensity = rxReader.ReadF32();
    if (uVersion >= 2)
    {
        m_fRed = rxReader.ReadF32();
        m_fGreen = rxReader.ReadF32();
        m_fBlue = rxReader.ReadF32();
        return;
    }
    // Before version 2 one value serves all three channels. The float after it is read and dropped
    // so that the payload ends at its size.
    m_fRed = m_fGreen = m_fBlue = rxReader.ReadF32();
    rxReader.ReadF32();
}

void Tevra_FSFX_Component_Bloom::Render()
{
    // Colour and intensity belong to the glow system and are shared with its normal pass, so they
    // are saved here and written back after the draw.
    const Tevra_Vector_4 xColour = Tevra_Glow_System::GetGlowColour();
    const f32 fIntensity = Tevra_Glow_System::GetGlowIntensity();
    Tevra_Glow_System::SetGlowColour(m_fRed * 0.01f, m_fGreen * 0.01f, m_fBlue * 0.01f, 1.0f);
    Tevra_Glow_System::SetGlowIntensity(m_fIntensity * 0.01f);
    Tevra_Glow_System::Render();
    Tevra_Glow_System::SetGlowColourRGB(xColour.x, xColour.y, xColour.z);
    Tevra_Glow_System::SetGlowIntensity(fIntensity);
}

// ---- Gamma: per channel e = 5 x 0.1^gamma, d = 5 - 5 x 0.9^gamma. ----
void Tevra_FSFX_Component_Gamma::GetConstants(const f32 (&afGamma)[3], f32 (&afOut)[16])
{
    // Row 0 stays zero. Rows 1 to 3 hold, per channel, the factors of t, t squared and t cubed of
    // a cubic that approximates half of t to the power gamma.
    for (f32& rfValue : afOut)
        rfValue = 0.0f;
    afOut[7] = 1.0f;
    for (u32 u = 0; u < 3; ++u)
    {
        // fE is the cubic's slope at 0 and fD its slope at 1, each taken from the power curve over
        // a step of 0.1 and halved.
        const f32 fE = 5.0f * std::pow(0.1f, afGamma[u]);
        const f32 fD = 5.0f - 5.0f * std::pow(0.9f, afGamma[u]);
        afOut[4 + u] = fE;
        // These two factors make the cubic reach 0.5 at t = 1 with slope fD. Gamma 1 gives fE = fD
        // = 0.5 and both factors 0, a straight line; gamma 2 gives fE = 0.05, fD = 0.95 and
        // factors 0.45 and 0.
        afOut[8 + u] = 1.5f - 2.0f * fE - fD;
        afOut[12 + u] = fE - 1.0f + fD;
    }
}

void Tevra_FSFX_Component_Gamma::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    m_fGamma = rxReader.ReadF32();
}

void Tevra_FSFX_Component_Gamma::Render()
{
    f32 afConstants[16];
    GetConstants({m_fGamma, m_fGamma, m_fGamma}, afConstants);
    Tevra_Platform_FSFX::DrawFullScreenPass(Tevra_Platform_FSFX::CURVE_VERTEX_SHADER,
                                            Tevra_Platform_FSFX::CUBIC_PIXEL_SHADER, 4, afConstants);
}

void Tevra_FSFX_Component_RGBGamma::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    m_fRedGamma = rxReader.ReadF32();
    m_fGreenGamma = rxReader.ReadF32();
    m_fBlueGamma = rxReader.ReadF32();
}

void Tevra_FSFX_Component_RGBGamma::Render()
{
    f32 afConstants[16];
    // Shares the single-gamma packing, so three equal values give the same picture as
    // Tevra_FSFX_Component_Gamma.
    Tevra_FSFX_Component_Gamma::GetConstants({m_fRedGamma, m_fGreenGamma, m_fBlueGamma}, afConstants);
    Tevra_Platform_FSFX::DrawFullScreenPass(Tevra_Platform_FSFX::CURVE_VERTEX_SHADER,
                                            Tevra_Platform_FSFX::CUBIC_PIXEL_SHADER, 4, afConstants);
}

// ---- Desaturate and tint: the picture drawn towards its grey times the tint, by the amount. ----
void Tevra_FSFX_Component_DesaturateAndTint::ReadPayload(Tevra_RecordReader& rxReader, u32)
{
    m_fAmount = rxReader.ReadF32();
    m_fRed = rxReader.ReadF32();
    m_fGreen = rxReader.ReadF32();
    m_fBlue = rxReader.ReadF32();
}

void Tevra_FSFX_Component_DesaturateAndTint::Render()
{
    // The first row weighs the channels equally for the grey, adding up to 0.99. The second holds
    // the tint with the amount in its fourth place; a tint of 100, 100, 100 leaves the grey
    // uncoloured.
    const f32 afConstants[8] = {0.33f, 0.33f, 0.33f, 1.0f, m_fRed * 0.01f, m_fGreen * 0.01f, m_fBlue * 0.01f,
                                m_fAmount * 0.01f};
    Tevra_Platform_FSFX::DrawFullScreenPass(Tevra_Platform_FSFX::SCREEN_QUAD_VERTEX_SHADER,
                                            Tevra_Platform_FSFX::DESATURATE_PIXEL_SHADER, 2, afConstants);
}
