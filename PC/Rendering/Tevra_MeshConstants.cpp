/*
 * Gathers the current camera, fog, lighting and material state and writes it to the device as
 * shader constants for mesh draws. The loaders read their sources at the moment of the call, so
 * they have to run again after the camera or lighting changes, and they do nothing while there is
 * no device. The one state kept here is the view-projection override, which LoadViewProjection
 * prefers to the camera. The remaining functions only compute values, and DominantLight also feeds
 * LoadSpecular.
 */
#include "PC/Rendering/Tevra_MeshConstants.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Light/Tevra_LightingCoefficients.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"

namespace
{
// A stored texture coordinate s stands for s x 10 / 32767.5 - 5 / 32768.
constexpr f32 UNPACK_NORMAL_VALUES[4] = {2.0f, -1.0f, 0.0f, 1.0f};
// The scale is in x and the bias in y: a stored 16384 gives 5.0000763 - 0.0001526, just under 5.
constexpr f32 UNPACK_TEXCOORD_VALUES[4] = {0.000305180438f, -0.000152587891f, 0.0f, 1.0f};
} // namespace

namespace
{
// Borrowed, not owned; null means the camera's matrices are used.
const Tevra_D3DMatrix* s_pxViewProjectionOverride = nullptr;
} // namespace

// Only the pointer is kept, so the matrix must outlive every LoadViewProjection made before the
// override is replaced or set to null. Nothing is sent to the device here; the change shows at the
// next load.
void Tevra_MeshConstants::SetViewProjectionOverride(const Tevra_D3DMatrix* pxViewProjection)
{
    s_pxViewProjectionOverride = pxViewProjection;
}

void Tevra_MeshConstants::LoadViewProjection()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const Tevra_D3DMatrix xViewProjection =
        s_pxViewProjectionOverride
            ? *s_pxViewProjectionOverride
            : Tevra_Direct3D::BuildViewMatrix().Multiply(Tevra_Direct3D::BuildProjectionMatrix());
    // The matrix is stored by rows, with vectors multiplied from the left, so each register gets
    // one column. Clip x is then a single dot product of {x, y, z, 1} with c0, and the translation
    // in row 3 lands in the w of each register.
    f32 afColumns[16];
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        for (u32 uRow = 0; uRow < 4; ++uRow)
            afColumns[uColumn * 4 + uRow] = xViewProjection.m[uRow][uColumn];
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(VIEW_PROJECTION, afColumns, 4);
}

void Tevra_MeshConstants::BeginFog()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    const bool bFog = Tevra_Fog::IsFogEnabled();
    if (bFog)
        pxDevice->SetFogColour(Tevra_Fog::GetFogColourARGB());
    // Sent in both cases, so fog left on by an earlier pass is switched off when the level has
    // none.
    pxDevice->SetFogEnable(bFog);
}

void Tevra_MeshConstants::EndFog()
{
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->SetFogEnable(false);
}

void Tevra_MeshConstants::LoadUnpacking()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(UNPACK_NORMAL, UNPACK_NORMAL_VALUES, 1);
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(UNPACK_TEXCOORD, UNPACK_TEXCOORD_VALUES, 1);
}

void Tevra_MeshConstants::LoadLightingRows(u32 uRegister, const Tevra_LightingCoefficients& rxLighting)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    f32 afRows[12];
    for (u32 uChannel = 0; uChannel < 3; ++uChannel)
    {
        const Tevra_Vector_3 xDirection = rxLighting.Direction(uChannel);
        // Laid out so that the dot product of {normal, 1} with a row gives that channel's light;
        // DominantLight evaluates the same sum on the CPU.
        afRows[uChannel * 4 + 0] = xDirection.x;
        afRows[uChannel * 4 + 1] = xDirection.y;
        afRows[uChannel * 4 + 2] = xDirection.z;
        afRows[uChannel * 4 + 3] = rxLighting.Constant(uChannel);
    }
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(uRegister, afRows, 3);
}

void Tevra_MeshConstants::LoadWorldRows(u32 uRegister, const Tevra_Matrix& xRotation, const Tevra_Vector_3& xPosition,
                                        const Tevra_Vector_3& xScale)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const f32 afPosition[3] = {xPosition.x, xPosition.y, xPosition.z};
    f32 afRows[16];
    for (u32 uRow = 0; uRow < 3; ++uRow)
    {
        // The scale multiplies columns, not rows, so it acts along the object's own axes before
        // the rotation. With a scale of {2, 1, 1} only column 0 doubles, and the object is
        // stretched along its local x whichever way it is turned.
        afRows[uRow * 4 + 0] = xRotation.Get(uRow, 0) * xScale.x;
        afRows[uRow * 4 + 1] = xRotation.Get(uRow, 1) * xScale.y;
        afRows[uRow * 4 + 2] = xRotation.Get(uRow, 2) * xScale.z;
        afRows[uRow * 4 + 3] = afPosition[uRow];
    }
    // A fourth row {0, 0, 0, 1} completes the matrix. Four registers are therefore written,
    // uRegister to uRegister + 3, and a constant placed straight after the three transform rows
    // would be overwritten.
    afRows[12] = afRows[13] = afRows[14] = 0.0f;
    afRows[15] = 1.0f;
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(uRegister, afRows, 4);
}

f32 Tevra_MeshConstants::FogAmountAt(const Tevra_Vector_3& xPoint)
{
    return Tevra_Fog::GetFogAmount((xPoint - Tevra_Camera::GetCurrent().m_xPosition).Magnitude());
}

void Tevra_MeshConstants::ShadowColour(f32 fFogAmount, f32 afColour[4])
{
    const Tevra_ColourRGBA xFog = Tevra_Fog::GetFogColour();
    afColour[0] = xFog.r * fFogAmount;
    afColour[1] = xFog.g * fFogAmount;
    afColour[2] = xFog.b * fFogAmount;
    // The black part adds nothing to the colour channels, so only alpha mixes two terms. With a
    // fog amount of 0.5 and a fog alpha of 1 the colour is half the fog colour and alpha is 0.125
    // + 0.5 = 0.625.
    afColour[3] = (1.0f - fFogAmount) * 0.25f + xFog.a * fFogAmount;
}

void Tevra_MeshConstants::DominantLight(const Tevra_LightingCoefficients& rxLighting, Tevra_Vector_3& rxDirection,
                                        f32 afLight[3])
{
    rxDirection = rxLighting.Direction(0) + rxLighting.Direction(1) + rxLighting.Direction(2);
    const f32 fLength = rxDirection.Magnitude();
    // Opposing channel directions can cancel to zero; the guard avoids dividing by that length.
    // The direction then stays zero and each channel below comes down to its clamped constant.
    if (fLength > 0.0f)
        rxDirection = rxDirection * (1.0f / fLength);
    for (u32 uChannel = 0; uChannel < 3; ++uChannel)
    {
        // For example, three channel terms of {0, 0.3, 0} sum to {0, 0.9, 0} and normalise to {0,
        // 1, 0}; a channel with constant 0.5 then receives 0.3 + 0.5 = 0.8.
        const Tevra_Vector_3 xTerm = rxLighting.Direction(uChannel);
        const f32 fValue = rxDirection.x * xTerm.x + rxDirection.y * xTerm.y + rxDirection.z * xTerm.z +
                           rxLighting.Constant(uChannel);
        afLight[uChannel] = fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
    }
}

bool Tevra_MeshConstants::UsesPerPixelSpecular(s32 iMaterial)
{
    // The sign test comes first so that a draw without a material (-1) never reaches the material
    // lookup.
    return iMaterial >= 0 && Tevra_Render::IsHighEndEnvironment() &&
           Tevra_EnvironmentRenderer_HighEnd::GetPerPixelSpecular() && Tevra_Material_System::HasSpecularMap(iMaterial);
}

void Tevra_MeshConstants::LoadSpecular(u32 uCameraRegister, s32 iMaterial, const Tevra_LightingCoefficients& rxLighting)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    const Tevra_Vector_3& rxCamera = Tevra_Camera::GetCurrent().m_xPosition;
    const f32 afCamera[4] = {rxCamera.x, rxCamera.y, rxCamera.z, 0.5f};
    pxDevice->SetVertexShaderConstantF(uCameraRegister, afCamera, 1);
    Tevra_Vector_3 xDirection;
    f32 afLight[3];
    DominantLight(rxLighting, xDirection, afLight);
    // A draw without a material skips the flag lookup and takes the power 16.
    const f32 fPower = iMaterial >= 0 && Tevra_Material_System::IsAnimatedFlagBit16Set(iMaterial) ? 32.0f : 16.0f;
    const f32 afHighlight[4] = {xDirection.x, xDirection.y, xDirection.z, fPower};
    pxDevice->SetPixelShaderConstantF(4, afHighlight, 1);
}

void Tevra_MeshConstants::LoadSphereMap(u32 uViewRegister, u32 uSphereRegister)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    const Tevra_D3DMatrix xView = Tevra_Direct3D::BuildViewMatrix();
    f32 afColumns[12];
    // Three columns are enough because the fourth only yields w. They fill three registers, so
    // from REGISTER_EYE (21) they take 21 to 23 and end just before REGISTER_SPHERE_ROWS (24).
    for (u32 uColumn = 0; uColumn < 3; ++uColumn)
        for (u32 uRow = 0; uRow < 4; ++uRow)
            afColumns[uColumn * 4 + uRow] = xView.m[uRow][uColumn];
    pxDevice->SetVertexShaderConstantF(uViewRegister, afColumns, 3);
    // Each row is dotted with {x, y, z, 1}. A direction with x = 1 gives u = 1 and x = -1 gives u
    // = 0, while y = 1 gives v = 0 because v runs downwards.
    const f32 afSphere[8] = {0.5f, 0.0f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f};
    pxDevice->SetVertexShaderConstantF(uSphereRegister, afSphere, 2);
}

s32 Tevra_MeshConstants::SphereMapTexture()
{
    return Tevra_EnvironmentShading::GetSphereMapTexture();
}
