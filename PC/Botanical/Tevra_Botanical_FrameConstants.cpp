/*
 * Works out per-camera shader constants for the vegetation passes and puts shared device state
 * back afterwards. Callers pass a float array laid out as four-float registers; the functions
 * write into it and leave the upload to the caller. The fog plane is built on the normalised
 * camera axis, so both follow whichever camera is current at the call. Sampler and cached render
 * states are handled apart from the constants, at the end of a pass.
 */
#include "PC/Botanical/Tevra_Botanical_FrameConstants.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>

void Tevra_Botanical_FrameConstants::SetVector(f32* pfConstants, u32 uRegister, f32 fX, f32 fY, f32 fZ, f32 fW)
{
    pfConstants[uRegister * 4 + 0] = fX;
    pfConstants[uRegister * 4 + 1] = fY;
    pfConstants[uRegister * 4 + 2] = fZ;
    pfConstants[uRegister * 4 + 3] = fW;
}

void Tevra_Botanical_FrameConstants::SetViewProjection(f32* pfConstants, u32 uRegister)
{
    const Tevra_D3DMatrix xMatrix = Tevra_Direct3D::BuildViewMatrix().Multiply(Tevra_Direct3D::BuildProjectionMatrix());
    // Each register receives one column of the product, so a shader gets each clip coordinate by
    // dotting the position with one register.
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        SetVector(pfConstants, uRegister + uColumn, xMatrix.m[0][uColumn], xMatrix.m[1][uColumn],
                  xMatrix.m[2][uColumn], xMatrix.m[3][uColumn]);
}

void Tevra_Botanical_FrameConstants::GetCameraAxis(u32 uAxis, f32 (&rafOut)[3])
{
    const Tevra_Matrix& rxOrientation = Tevra_Camera::GetCurrent().m_xOrientation;
    f32 fLength = 0.0f;
    for (u32 uRow = 0; uRow < 3; ++uRow)
    {
        rafOut[uRow] = rxOrientation.Get(uRow, uAxis);
        fLength += rafOut[uRow] * rafOut[uRow];
    }
    fLength = std::sqrt(fLength);
    // A zero-length column is left as zeros instead of being divided by 0.
    if (fLength > 0.0f)
        for (f32& rfValue : rafOut)
            rfValue /= fLength;
}

void Tevra_Botanical_FrameConstants::SetFogPlane(f32* pfConstants, u32 uRegister)
{
    // Zeros go in first, so the early return below leaves a plane that gives 0 for every point.
    SetVector(pfConstants, uRegister, 0.0f, 0.0f, 0.0f, 0.0f);
    const f32 fStart = Tevra_Fog::GetFogStart();
    const f32 fRange = Tevra_Fog::GetFogEnd() - fStart;
    if (!Tevra_Fog::IsFogEnabled() || fRange == 0.0f)
        return;
    f32 afForward[3];
    GetCameraAxis(2, afForward);
    const Tevra_Vector_3& rxEye = Tevra_Camera::GetCurrent().m_xPosition;
    // With a unit forward axis this equals eye . forward + start. Eye at the origin, forward +z,
    // start 100 and end 300 give the plane (0, 0, 0.005, -0.5): depth 100 yields 0, depth 200
    // yields 0.5 and depth 300 yields 1.
    const f32 fOffset = (rxEye.x + fStart * afForward[0]) * afForward[0] + (rxEye.y + fStart * afForward[1]) * afForward[1] +
                        (rxEye.z + fStart * afForward[2]) * afForward[2];
    SetVector(pfConstants, uRegister, afForward[0] / fRange, afForward[1] / fRange, afForward[2] / fRange,
              -fOffset / fRange);
}

void Tevra_Botanical_FrameConstants::RestoreStageSampler()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const u32 uAnisotropyOption = Tevra_Direct3D_UserOptions::GetAnisotropy();
    // Options 0 and 1 mean plain linear filtering, sent with an anisotropy of 1.
    const bool bAnisotropic = uAnisotropyOption >= 2;
    const eTevra_D3DFilter eFilter = bAnisotropic ? eTevra_D3DFilter::Anisotropic : eTevra_D3DFilter::Linear;
    const eTevra_D3DFilter eMip =
        Tevra_Direct3D_UserOptions::GetTrilinear() ? eTevra_D3DFilter::Linear : eTevra_D3DFilter::Point;
    Tevra_Direct3D::D3DDevice->SetSamplerState(0, Tevra_D3DSampler{eFilter, eFilter, eMip, eTevra_D3DAddress::Wrap,
                                                                   eTevra_D3DAddress::Wrap,
                                                                   bAnisotropic ? uAnisotropyOption : 1});
}

Tevra_Botanical_FrameConstants::SavedStates Tevra_Botanical_FrameConstants::SavedStates::Take()
{
    const Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    return SavedStates{rxStates.GetAlphaTestEnable(), rxStates.GetAlphaReference(), rxStates.GetTextureStageMode(),
                       rxStates.GetBlendMode(),       rxStates.GetZWriteEnable(),   rxStates.GetCullMode()};
}

void Tevra_Botanical_FrameConstants::SavedStates::PutBack() const
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // The alpha test and its reference travel in one request, so both have to be saved together.
    rxStates.RequestAlphaTest(bAlphaTest, iAlphaReference);
    rxStates.RequestTextureStageMode(iTextureStageMode);
    rxStates.RequestBlendMode(iBlendMode);
    rxStates.RequestZWriteEnable(bZWrite);
    rxStates.RequestCullMode(iCullMode);
}
