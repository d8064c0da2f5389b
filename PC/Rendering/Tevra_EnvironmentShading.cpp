/*
 * Feeds vertex shader constants and sampler settings to the device and works out which strips and
 * lights matter to the current camera. FindStripViews records each strip's visibility and screen
 * rectangle, FindLightRectangle or CutToLight gives a light's rectangle, and LightFallsOn combines
 * the two with a world-space test. Rectangles hold left, top, right and bottom in pixels and
 * belong to the camera that was current when they were found. A cut made by CutToLight stays on
 * the device until EndLightRectangles. The only state kept here is the sphere map's texture index
 * and its request flag.
 */
#include "PC/Rendering/Tevra_EnvironmentShading.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <algorithm>
#include <cmath>

namespace
{
s32 s_iSphereMapTexture = -1;
bool s_bSphereMapRequested = false;

// Each register receives one matrix column, so a dot product of a row-vector position with it
// yields one component of the transformed position. Four consecutive registers are overwritten.
void SetColumns(u32 uRegister, const Tevra_D3DMatrix& rxMatrix)
{
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        Tevra_EnvironmentShading::SetConstant(uRegister + uColumn, rxMatrix.m[0][uColumn], rxMatrix.m[1][uColumn],
                                              rxMatrix.m[2][uColumn], rxMatrix.m[3][uColumn]);
}
} // namespace

void Tevra_EnvironmentShading::SetConstant(u32 uRegister, f32 fX, f32 fY, f32 fZ, f32 fW)
{
    // Without a device the constant is dropped, so the setters built on this one need no check of
    // their own.
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const f32 af[4] = {fX, fY, fZ, fW};
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(uRegister, af, 1);
}

// Fills registers 0 to 3 with the combined view and projection and 4 to 7 with the view alone, so
// other constants must stay clear of 0 to 7. Call it again after the camera changes.
void Tevra_EnvironmentShading::SetCameraConstants()
{
    const Tevra_D3DMatrix xView = Tevra_Direct3D::BuildViewMatrix();
    SetColumns(0, xView.Multiply(Tevra_Direct3D::BuildProjectionMatrix()));
    SetColumns(4, xView);
}

void Tevra_EnvironmentShading::SetViewConstants(u32 uRegister)
{
    SetColumns(uRegister, Tevra_Direct3D::BuildViewMatrix());
}

void Tevra_EnvironmentShading::SetTextureCoordinateConstant(u32 uRegister)
{
    SetConstant(uRegister, TEXTURE_COORDINATE_SCALE, TEXTURE_COORDINATE_BIAS, 0.0f, 1.0f);
}

// Maps a world position to attenuation coordinates in which the light sits at 0.5 and its range
// ends at 0 and 1 on each axis. With range 10 and light x 100 the scale is 0.05 and the offset
// -4.5, so x 110 gives 1 and x 90 gives 0. The first register pair takes u from x and v from z;
// the second takes u from y and holds v at 0.5.
void Tevra_EnvironmentShading::SetAttenuation(u32 uFirst, u32 uSecond, const Tevra_Photon& rxPhoton)
{
    const f32 fScale = rxPhoton.m_fRange > 0.0f ? 0.5f / rxPhoton.m_fRange : 0.0f;
    const Tevra_Vector_3& rxP = rxPhoton.m_xPos;
    SetConstant(uFirst, fScale, 0.0f, 0.0f, 0.5f - rxP.x * fScale);
    SetConstant(uFirst + 1, 0.0f, 0.0f, fScale, 0.5f - rxP.z * fScale);
    SetConstant(uSecond, 0.0f, fScale, 0.0f, 0.5f - rxP.y * fScale);
    SetConstant(uSecond + 1, 0.0f, 0.0f, 0.0f, 0.5f);
}

// Turns components in -1..1 into 0..1 texture coordinates with y flipped: y of 1 becomes 0 and y
// of -1 becomes 1.
void Tevra_EnvironmentShading::SetSphereMapConstants(u32 uRegister)
{
    SetConstant(uRegister, 0.5f, 0.0f, 0.0f, 0.5f);
    SetConstant(uRegister + 1, 0.0f, -0.5f, 0.0f, 0.5f);
}

// Both wave offsets stay within -0.1..0.1, and since one is a sine and the other a cosine, phases
// of zero give 0 and 0.1.
void Tevra_EnvironmentShading::SetWaveConstants(u32 uRegister, const Tevra_EnvironmentWaterAnimation& rxWater)
{
    SetConstant(uRegister, 0.1f * std::sin(rxWater.m_fPhase1), 0.1f * std::cos(rxWater.m_fPhase2), 25.1327419f,
                0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_EnvironmentShading::SetFogConstants
//   The curve runs through (0, 0), its middle point (x, y) and (1, maximum); each half is a cubic in its own
//   0..1 parameter, with l = maximum / 2.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EnvironmentShading::SetFogConstants(u32 uRegister, bool bCurve)
{
    const f32 fRange = Tevra_Fog::GetFogRangeReciprocal();
    const f32 fStart = Tevra_Fog::GetFogStart();
    const f32 fMaximum = Tevra_Fog::GetFogMaximum();
    if (!bCurve)
    {
        // The straight ramp uses one register: with a reciprocal of 0.0025 and a start of 100, a
        // distance of 300 gives 0.75 - 0.25 = 0.5. The curve below takes six registers, so the
        // caller must leave room for them.
        SetConstant(uRegister, fRange, -fStart * fRange, 0.0f, fMaximum);
        return;
    }
    const f32 fX = Tevra_Fog::GetFogGraphPoint().x;
    const f32 fY = Tevra_Fog::GetFogGraphPoint().y;
    const f32 fL = fMaximum * 0.5f;
    // A middle point at 0 or 1 leaves one half with no width; its factor becomes zero instead of a
    // division by zero.
    const f32 fInverseX = fX != 0.0f ? 1.0f / fX : 0.0f;
    const f32 fInverseRest = fX != 1.0f ? 1.0f / (1.0f - fX) : 0.0f;
    SetConstant(uRegister, fRange, -fStart * fRange, fX, 1.0f);
    SetConstant(uRegister + 1, fInverseX, 0.0f, 0.0f, 0.0f);
    // Rescales the second half to its own 0..1: with x at 0.25 the factor is 1.333 and the offset
    // -0.333, so 0.25 gives 0 and 1 gives 1.
    SetConstant(uRegister + 2, fInverseRest, -fX * fInverseRest, 0.0f, 0.0f);
    // Coefficients run from the cube down to the constant. With maximum 0.8 and y 0.5, l is 0.4:
    // the first half is (-0.1, 0.1, 0.5, 0), which sums to 0.5 at its end, and the second is (0.1,
    // -0.2, 0.4, 0.5), which starts at 0.5 and sums to 0.8. Both have slope l in their own
    // parameter where they join.
    SetConstant(uRegister + 3, fL - fY, fY - fL, fY, 0.0f);
    SetConstant(uRegister + 4, fY - fL, fMaximum - 2.0f * fY, fL, fY);
    SetConstant(uRegister + 5, 0.0f, 1.0f, 0.0f, 0.0f);
}

void Tevra_EnvironmentShading::SetStage(u32 uStage, eTevra_D3DAddress eAddress, bool bNoMip)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const eTevra_D3DFilter eMip = bNoMip ? eTevra_D3DFilter::None
                                  : Tevra_Direct3D_UserOptions::GetTrilinear() ? eTevra_D3DFilter::Linear
                                                                              : eTevra_D3DFilter::Point;
    Tevra_Direct3D::D3DDevice->SetSamplerState(
        uStage, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eMip, eAddress, eAddress, 1});
}

// The screen rectangle of a world box (low and high corners), a pixel to spare on each side; without a box, the
// whole view. False when the box lies wholly outside the view.
bool Tevra_EnvironmentShading::FindBoxRectangle(const f32* pfLow, const f32* pfHigh, u32 auRectangle[4])
{
    constexpr f32 MARGIN_PIXELS = 1.0f;
    Tevra_D3DViewport xRectangle = Tevra_Direct3D::BuildCameraViewport();
    if (pfLow && pfHigh)
    {
        // Corner bit 0 picks the side along x, bit 1 along y, bit 2 along z.
        f32 aafCorners[8][3];
        // Corner 5, binary 101, takes the high x, low y and high z.
        for (u32 uCorner = 0; uCorner < 8; ++uCorner)
            for (u32 uAxis = 0; uAxis < 3; ++uAxis)
                aafCorners[uCorner][uAxis] = (uCorner >> uAxis) & 1 ? pfHigh[uAxis] : pfLow[uAxis];
        if (!Tevra_Direct3D::FindScreenRectangle(aafCorners, MARGIN_PIXELS, xRectangle))
            return false;
    }
    auRectangle[0] = xRectangle.uX;
    auRectangle[1] = xRectangle.uY;
    auRectangle[2] = xRectangle.uX + xRectangle.uWidth;
    auRectangle[3] = xRectangle.uY + xRectangle.uHeight;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_EnvironmentShading::FindLightRectangle
//   A dynamic light adds the photon's colour through two clamped attenuation maps spanning its range on each axis;
//   at the box's faces the light has fallen to under 2 % of its strength, and the cut leaves out what lies past
//   them: the screen rectangle of the box, a pixel to spare on each side.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_EnvironmentShading::FindLightRectangle(const Tevra_Photon& rxPhoton, u32 auRectangle[4])
{
    const f32 fRange = rxPhoton.m_fRange;
    // Written as a negated test so that a NaN range also falls through to the whole view, along
    // with zero, negative and infinite ones.
    if (!(fRange > 0.0f && std::isfinite(fRange)))
        return FindBoxRectangle(nullptr, nullptr, auRectangle);
    const f32 afLow[3] = {rxPhoton.m_xPos.x - fRange, rxPhoton.m_xPos.y - fRange, rxPhoton.m_xPos.z - fRange};
    const f32 afHigh[3] = {rxPhoton.m_xPos.x + fRange, rxPhoton.m_xPos.y + fRange, rxPhoton.m_xPos.z + fRange};
    return FindBoxRectangle(afLow, afHigh, auRectangle);
}

bool Tevra_EnvironmentShading::CutToLight(const Tevra_Photon& rxPhoton)
{
    u32 auRectangle[4];
    return CutToLight(rxPhoton, auRectangle);
}

// On false the scissor is left as it was, possibly still cut to the previous light, so the caller
// must skip this light.
bool Tevra_EnvironmentShading::CutToLight(const Tevra_Photon& rxPhoton, u32 auRectangle[4])
{
    if (!FindLightRectangle(rxPhoton, auRectangle))
        return false;
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->SetScissor(true, auRectangle[0], auRectangle[1], auRectangle[2] - auRectangle[0],
                                                auRectangle[3] - auRectangle[1]);
    return true;
}

// Compares boxes axis by axis, not true distance: a range of 10 still reaches a corner 9 away on
// all three axes. Touching faces count as reached, and a strip without bounds or a light without a
// usable range is always accepted.
bool Tevra_EnvironmentShading::LightReachesStrip(const Tevra_Photon& rxPhoton, const Tevra_EnvironmentStrip& rxStrip)
{
    const f32 fRange = rxPhoton.m_fRange;
    if (!rxStrip.m_bBounded || !(fRange > 0.0f && std::isfinite(fRange)))
        return true;
    const f32 afCentre[3] = {rxPhoton.m_xPos.x, rxPhoton.m_xPos.y, rxPhoton.m_xPos.z};
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
        if (rxStrip.m_afHigh[uAxis] < afCentre[uAxis] - fRange || rxStrip.m_afLow[uAxis] > afCentre[uAxis] + fRange)
            return false;
    return true;
}

bool Tevra_EnvironmentShading::FindStripRectangle(const Tevra_EnvironmentStrip& rxStrip, u32 auRectangle[4])
{
    return rxStrip.m_bBounded ? FindBoxRectangle(rxStrip.m_afLow, rxStrip.m_afHigh, auRectangle)
                              : FindBoxRectangle(nullptr, nullptr, auRectangle);
}

// Right and bottom edges are exclusive, so spans 0..10 and 10..20 do not meet.
bool Tevra_EnvironmentShading::RectanglesMeet(const u32 auFirst[4], const u32 auSecond[4])
{
    return auFirst[0] < auSecond[2] && auSecond[0] < auFirst[2] && auFirst[1] < auSecond[3] && auSecond[1] < auFirst[3];
}

// Needs room in pxViews for one entry per strip, at the strip's own index. A rectangle has meaning
// only where m_bSeen is true.
void Tevra_EnvironmentShading::FindStripViews(const Tevra_EnvironmentGeometry& rxStore, StripView* pxViews)
{
    for (u32 u = 0; u < rxStore.GetNumberOfStrips(); ++u)
    {
        const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(u);
        StripView& rxView = pxViews[u];
        rxView = StripView{};
        rxView.m_bSeen = Tevra_Module_System::IsCameraInModule(static_cast<s32>(rxStrip.m_uModuleIndex)) &&
                         FindStripRectangle(rxStrip, rxView.m_auRectangle);
    }
}

// The screen test alone would accept a strip far in front of or behind the light, so the world
// test follows it. auLight must come from the same camera as the view.
bool Tevra_EnvironmentShading::LightFallsOn(const StripView& rxView, const Tevra_EnvironmentStrip& rxStrip,
                                            const Tevra_Photon& rxPhoton, const u32 auLight[4])
{
    return rxView.m_bSeen && RectanglesMeet(rxView.m_auRectangle, auLight) && LightReachesStrip(rxPhoton, rxStrip);
}

void Tevra_EnvironmentShading::EndLightRectangles()
{
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->SetScissor(false, 0, 0, 0, 0);
}

// The search leaves its results in static storage, so the pointers are copied out before another
// search can replace them. ppxPhotons needs room for MAX_FOUND_PHOTONS entries; a module without
// bounds returns 0 and leaves it untouched.
u32 Tevra_EnvironmentShading::FindModulePhotons(u32 uModule, Tevra_Photon** ppxPhotons)
{
    Tevra_BoundingBox xBox;
    if (!Tevra_Module_System::GetModuleWorldBounds(static_cast<s32>(uModule), xBox))
        return 0;
    Tevra_Photon::FindPhotons(xBox, Tevra_Module_System::GetModuleCentre(static_cast<s32>(uModule)), false, true,
                              Tevra_Photon::MAX_FOUND_PHOTONS, true);
    const u32 uCount = Tevra_Photon::s_uNumberOfFoundPhotons < Tevra_Photon::MAX_FOUND_PHOTONS
                           ? Tevra_Photon::s_uNumberOfFoundPhotons
                           : Tevra_Photon::MAX_FOUND_PHOTONS;
    for (u32 u = 0; u < uCount; ++u)
        ppxPhotons[u] = Tevra_Photon::s_axFoundPhotons[u].m_pxPhoton;
    return uCount;
}

s32 Tevra_EnvironmentShading::GetSphereMapTexture()
{
    // The flag decides, not the index, so a request that yields no texture is not repeated on
    // every call.
    if (!s_bSphereMapRequested)
    {
        s_bSphereMapRequested = true;
        s_iSphereMapTexture =
            Tevra_TextureManagement::RequestTexture(Tevra_Render::GetSphereMapName(), Tevra_TextureManagement::GetLoadGroup());
    }
    return s_iSphereMapTexture;
}

// Only the remembered index is dropped and no texture is released here; the next
// GetSphereMapTexture requests it afresh.
void Tevra_EnvironmentShading::ForgetTextures()
{
    s_bSphereMapRequested = false;
    s_iSphereMapTexture = -1;
}

void Tevra_EnvironmentShading::BeginMarker(const char*)
{
}

void Tevra_EnvironmentShading::EndMarker()
{
}

// Returns shader, blending and depth writes to the state the next pass can start from. The scissor
// is not touched, so a pass that cut to lights must also call EndLightRectangles.
void Tevra_EnvironmentShading::EndPass()
{
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestBlendMode(0);
    rxStates.RequestZWriteEnable(true);
    EndMarker();
}
