#pragma once
// What the two environment renderers share on the device: vertex-shader constants in the layouts their shader
// rows read (camera transforms, the 16-bit texture-coordinate unpacking, photon attenuation, the sphere map, the
// water waves, the fog curve), texture-stage addressing, the photons around a module, and the end of a pass.
//
// Texture coordinates are stored as signed 16-bit pairs: a stored s becomes s x 0.000305180438 - 0.000152587891.

#include "PC/Rendering/Tevra_RenderDevice.h"

struct Tevra_Photon;
struct Tevra_EnvironmentStrip;
class Tevra_EnvironmentGeometry;
struct Tevra_EnvironmentWaterAnimation;

namespace Tevra_EnvironmentShading
{
inline constexpr f32 TEXTURE_COORDINATE_SCALE = 0.000305180438f;
inline constexpr f32 TEXTURE_COORDINATE_BIAS = -0.000152587891f;

void SetConstant(u32 uRegister, f32 fX, f32 fY, f32 fZ, f32 fW);
// c0..c3 the columns of view x projection, c4..c7 those of the view, for the current camera.
void SetCameraConstants();
// The view's columns from uRegister (four registers).
void SetViewConstants(u32 uRegister);
// {scale, bias, 0, 1}.
void SetTextureCoordinateConstant(u32 uRegister);
// Two registers from each of uFirst and uSecond: world position to the two attenuation coordinates around the
// photon: ((x - px) / 2r + 0.5, (z - pz) / 2r + 0.5) and ((y - py) / 2r + 0.5, 0.5).
void SetAttenuation(u32 uFirst, u32 uSecond, const Tevra_Photon& rxPhoton);
// Two registers: a view-space direction to sphere-map coordinates, u = 0.5 x + 0.5, v = -0.5 y + 0.5.
void SetSphereMapConstants(u32 uRegister);
// The water waves: uRegister = {0.1 sin(phase 1), 0.1 cos(phase 2), 8 pi, 0}.
void SetWaveConstants(u32 uRegister, const Tevra_EnvironmentWaterAnimation& rxWater);
// The fog from uRegister: linear {r, -start r, 0, maximum}; or the curve in six registers (range, the two
// segments' rescaling and cubic coefficients, {0, 1, 0, 0}).
void SetFogConstants(u32 uRegister, bool bCurve);

// Sampler of a stage: linear filtering, the addressing, and the mip filter of the trilinear setting unless
// bNoMip.
void SetStage(u32 uStage, eTevra_D3DAddress eAddress, bool bNoMip);

// The screen rectangle of a world box given by its low and high corners (both null: the whole view), a pixel to
// spare on each side; false when the box lies wholly outside the view.
bool FindBoxRectangle(const f32* pfLow, const f32* pfHigh, u32 auRectangle[4]);
// The pixels of the current camera's viewport that a photon's light can reach: the screen rectangle of the box
// its attenuation maps cover (its position +- its range), a pixel wider on each side, [x0, x1) x [y0, y1) from
// the target's top-left corner (Tevra_Direct3D::FindScreenRectangle); false when the box is wholly outside the
// view, so that nothing it lights shows.
bool FindLightRectangle(const Tevra_Photon& rxPhoton, u32 auRectangle[4]);
// The dynamic-light draws of a photon touch only its rectangle (FindLightRectangle); false, and nothing cut, when
// its light shows nowhere. EndLightRectangles puts the whole target back.
bool CutToLight(const Tevra_Photon& rxPhoton);
// The same, giving the rectangle it cut to.
bool CutToLight(const Tevra_Photon& rxPhoton, u32 auRectangle[4]);
void EndLightRectangles();

// Whether a photon's light can fall on a strip: the strip's box meets the box the photon's attenuation maps cover
// (its position +- its range), past which the maps keep under 2 % of the light, as FindLightRectangle cuts it. A
// photon without a positive finite range lights everything, and a strip without a box is reached by every light.
bool LightReachesStrip(const Tevra_Photon& rxPhoton, const Tevra_EnvironmentStrip& rxStrip);
// The pixels of the current camera's viewport a strip can cover: the screen rectangle of its box, a pixel wider on
// each side, as FindLightRectangle gives one; false when the box lies wholly outside the view, so that drawing the
// strip would show nothing. A strip without a box keeps the whole viewport.
bool FindStripRectangle(const Tevra_EnvironmentStrip& rxStrip, u32 auRectangle[4]);
// Whether two such rectangles share a pixel.
bool RectanglesMeet(const u32 auFirst[4], const u32 auSecond[4]);

// What the current camera makes of a strip this frame: whether it can show (its module one the camera is in and
// its box in the view) and the pixels it can cover (FindStripRectangle).
struct StripView
{
    bool m_bSeen = false;
    u32 m_auRectangle[4] = {};
};
// The view of each of the store's strips, into pxViews (one per strip).
void FindStripViews(const Tevra_EnvironmentGeometry& rxStore, StripView* pxViews);
// Whether a photon whose light shows inside auLight (its FindLightRectangle) adds its light to a strip: the strip
// can show inside that rectangle and lies within the light's reach (LightReachesStrip).
bool LightFallsOn(const StripView& rxView, const Tevra_EnvironmentStrip& rxStrip, const Tevra_Photon& rxPhoton,
                  const u32 auLight[4]);

// The dynamic photons around a module (its box moved by its offset), at most 32; the count.
u32 FindModulePhotons(u32 uModule, Tevra_Photon** ppxPhotons);
// The level's sphere-map texture (requested on first use after each level's reset).
s32 GetSphereMapTexture();
void ForgetTextures();

// Performance markers around passes (nothing to do on this platform).
void BeginMarker(const char* pcName);
void EndMarker();
// Every pass ends so: no pixel shader, blend preset 0, depth writes on.
void EndPass();
} // namespace Tevra_EnvironmentShading
