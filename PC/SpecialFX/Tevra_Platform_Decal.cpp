/*
 * Keeps one vertex ring per decal template in a linked list and draws the whole list in one pass.
 * AddDecal finds or makes the template's ring and appends to it in memory; the device copy is
 * brought up to date later, when Render asks the ring for its buffer. Render puts back the camera,
 * depth bias and depth writes it changed.
 */
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/Tevra_DecalTemplate.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_DecalBuffer.h"

namespace
{
// Position and texture coordinates without a colour; this has to agree with Tevra_DecalVertex,
// whose size is the stride in Render.
constexpr u32 DECAL_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::Tex(1);

Tevra_Platform_DecalBuffer* s_pxHead = nullptr;
} // namespace

Tevra_Platform_DecalBuffer* Tevra_Platform_Decal::GetFirstBuffer()
{
    return s_pxHead;
}

// Compares template addresses, not contents. A null template is a key like the others, and Render
// gives its ring the stale texture.
Tevra_Platform_DecalBuffer* Tevra_Platform_Decal::FindBuffer(const Tevra_DecalTemplate* pxTemplate)
{
    for (Tevra_Platform_DecalBuffer* pxBuffer = s_pxHead; pxBuffer; pxBuffer = pxBuffer->m_pxNext)
        if (pxBuffer->GetKey() == pxTemplate)
            return pxBuffer;
    return nullptr;
}

void Tevra_Platform_Decal::AddDecal(const Tevra_DecalVertex* pxStrip, u32 uCount, const Tevra_DecalTemplate* pxTemplate)
{
    Tevra_Platform_DecalBuffer* pxBuffer = FindBuffer(pxTemplate);
    if (!pxBuffer)
    {
        pxBuffer = TEVRA_NEW Tevra_Platform_DecalBuffer(pxTemplate);
        if (!pxBuffer)
            return;
        pxBuffer->m_pxNext = s_pxHead;
        s_pxHead = pxBuffer;
    }
    // AddStrip ignores a null, empty or over-long strip, so a new ring can stay empty; Render
    // skips it by its zero primitive count.
    pxBuffer->AddStrip(pxStrip, uCount);
}

void Tevra_Platform_Decal::DestroyAll()
{
    TEVRA_DELETE(s_pxHead); // and the rest of the list behind it
    // Without this the next FindBuffer would walk freed rings.
    s_pxHead = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_Decal::Render
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_Decal::Render()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!s_pxHead || !pxDevice)
        return;
    Tevra_Direct3D_Shaders::SetFixedFunction(DECAL_FVF);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_DOUBLE_MULTIPLY);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestCullMode(0);
    pxDevice->SetDepthBias(DEPTH_BIAS, 0.0f);

    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (Tevra_Platform_DecalBuffer* pxBuffer = s_pxHead; pxBuffer; pxBuffer = pxBuffer->m_pxNext)
    {
        // The texture is looked up at draw time, so a template has to outlive its ring.
        const s32 iTexture = pxBuffer->GetKey() ? pxBuffer->GetKey()->m_iTexture : Tevra_Render_States::TEXTURE_STALE;
        if (iTexture == Tevra_Render_States::TEXTURE_STALE)
            rxStates.MarkTextureStale(0);
        else
            rxStates.RequestTextureIndex(0, iTexture);
        const u32 uDeviceBuffer = pxBuffer->PrepareDeviceBuffer();
        if (!uDeviceBuffer || pxBuffer->GetPrimitiveCount() == 0)
            continue;
        for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
        {
            // IsCameraActive takes no index and asks about the current camera, so the switch comes
            // before the test.
            Tevra_Camera::SetCurrentCamera(uCamera);
            if (!Tevra_Camera::IsCameraActive())
                continue;
            Tevra_Direct3D::SetCameraViewport();
            pxDevice->SetStreamSource(uDeviceBuffer, sizeof(Tevra_DecalVertex));
            // The count includes the degenerate joins: a first strip of 4 vertices is stored as 6
            // and drawn as 4 triangles, 2 of them visible.
            pxDevice->DrawPrimitive(eTevra_D3DPrimitive::TriangleStrip, 0, pxBuffer->GetPrimitiveCount());
            Tevra_Render::AddPolygons(pxBuffer->GetPrimitiveCount(), 3, Tevra_Render::POLYGON_COUNTER_MESHES);
        }
    }
    if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
    // Left in place, the bias would also shift whatever is drawn next.
    pxDevice->SetDepthBias(0.0f, 0.0f);
    rxStates.RequestZWriteEnable(true);
}
