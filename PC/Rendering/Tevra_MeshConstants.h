#pragma once
// The vertex-shader constants that every mesh renderer loads the same way: the transform to clip space of the
// current camera (c0..c3, the columns of view x projection), the unpacking constants of stored normals and
// texture coordinates (c94, c95), the lighting rows of the current lighting, and the distance fog at a point.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_LightingCoefficients;
struct Tevra_D3DMatrix;

namespace Tevra_MeshConstants
{
inline constexpr u32 VIEW_PROJECTION = 0;
inline constexpr u32 UNPACK_NORMAL = 94;
inline constexpr u32 UNPACK_TEXCOORD = 95;

// Shader table rows and registers the object and hierarchy renderers share: the planar shadow's vertex shader,
// the reflective and specular pixel shaders, the eye transform (three rows) and the sphere map's rows.
inline constexpr u32 VS_PLANAR_SHADOW = 0;
inline constexpr s32 PS_REFLECTIVE = 1;
inline constexpr s32 PS_REFLECTIVE_ALPHA = 2;
inline constexpr s32 PS_SPECULAR = 25;
inline constexpr u32 REGISTER_EYE = 21;
inline constexpr u32 REGISTER_SPHERE_ROWS = 24;
// The alpha-test reference of the mesh draws.
inline constexpr s32 ALPHA_REFERENCE = 10;

void LoadViewProjection();
// While set, LoadViewProjection loads this view x projection in place of the camera's (a shadow buffer's light
// while objects are drawn into it); null goes back to the camera.
void SetViewProjectionOverride(const Tevra_D3DMatrix* pxViewProjection);
void LoadUnpacking();
// Three rows from the register: per channel red, green, blue {x, y, z, constant}.
void LoadLightingRows(u32 uRegister, const Tevra_LightingCoefficients& rxLighting);
// A world transform of three rows: rotation row i (its entries scaled by the scale's x, y, z), position i.
void LoadWorldRows(u32 uRegister, const Tevra_Matrix& xRotation, const Tevra_Vector_3& xPosition,
                   const Tevra_Vector_3& xScale);
// The device's distance fog for a mesh pass: on with the level's fog colour while the level has fog (the rows
// write their fog factor), else off; off again at the pass's end.
void BeginFog();
void EndFog();
// The fog amount at the distance from the current camera to the point.
f32 FogAmountAt(const Tevra_Vector_3& xPoint);
// The dominant light of a lighting: the sum of the channels' directional terms, normalised (left as it is when
// it has no length), and per channel the light arriving from it (directional . d + constant, held to 0..1).
void DominantLight(const Tevra_LightingCoefficients& rxLighting, Tevra_Vector_3& rxDirection, f32 afLight[3]);
// True when a material is drawn with per-pixel specular: high-end rendering and its per-pixel specular are on
// and the material has a specular map.
bool UsesPerPixelSpecular(s32 iMaterial);
// The per-pixel specular constants: the vertex register {camera position, 0.5}; pixel register 4 {the dominant
// light's direction, the power: 32 for a material with animated bit 16, else 16}.
void LoadSpecular(u32 uCameraRegister, s32 iMaterial, const Tevra_LightingCoefficients& rxLighting);
// The sphere map's constants: the view's first three columns from uViewRegister (the eye transform), and from
// uSphereRegister two rows taking a view-space direction to sphere-map coordinates (u = 0.5 x + 0.5,
// v = -0.5 y + 0.5).
void LoadSphereMap(u32 uViewRegister, u32 uSphereRegister);
// The level's sphere-map texture.
s32 SphereMapTexture();
// The planar shadow's colour: 25 % black fading into the fog colour with the fog amount a.
void ShadowColour(f32 fFogAmount, f32 afColour[4]);
} // namespace Tevra_MeshConstants
