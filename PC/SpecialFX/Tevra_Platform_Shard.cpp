/*
 * Draws one shard effect as a single list of coloured, textured triangles, once for each active
 * camera in the mask. The vertices are built once in a local array and reused for every camera;
 * only the current camera and its viewport change between draws. Afterwards the camera that was
 * current, the opaque blend and depth writes are put back.
 */
#include "Independent/SpecialFX/Tevra_Platform_Shard.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/SpecialFX/Tevra_Shard_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

namespace
{
constexpr u32 SHARD_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
constexpr s32 SHARD_CULL_NONE = 0;

// The member order has to match SHARD_FVF: position, colour, then one pair of texture coordinates.
// Its size is also the stride given to the draw.
struct ShardVertex
{
    f32 x, y, z;
    u32 uColour;
    f32 u, v;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_Shard::DrawEffect
//   All the effect's triangles in one list, with culling off so both faces show.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_Shard::DrawEffect(const Tevra_Shard_Effect& rxEffect, u32 uColour, u32 uCameraMask)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const s32 iShards = rxEffect.GetNumShards();
    if (!pxDevice || uCameraMask == 0 || iShards <= 0)
        return;
    // Room for three corners a shard; the loop's second limit keeps a larger count from running
    // past the end.
    ShardVertex axVertices[Tevra_Shard_Effect::MAX_SHARDS_PER_EFFECT * 3];
    u32 uVertices = 0;
    for (s32 i = 0; i < iShards && i < Tevra_Shard_Effect::MAX_SHARDS_PER_EFFECT; ++i)
    {
        const Tevra_Shard& rxShard = rxEffect.GetShard(i);
        for (u32 u = 0; u < 3; ++u)
        {
            const Tevra_Vector_3& rxPoint = rxShard.m_axPositions[u];
            axVertices[uVertices++] = {rxPoint.x, rxPoint.y, rxPoint.z, uColour, rxShard.m_afU[u], rxShard.m_afV[u]};
        }
    }

    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // Blended shards leave the depth buffer alone, so they do not hide things drawn after them.
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestCullMode(SHARD_CULL_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestAlphaTest(false, 0);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    rxStates.RequestTextureIndex(0, rxEffect.GetTexture());
    Tevra_Direct3D_Shaders::SetFixedFunction(SHARD_FVF);

    const u32 uCurrentCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras() && uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        // Bit n stands for camera n: a mask of 5 draws for cameras 0 and 2, if they are active.
        if (!(uCameraMask & (1u << uCamera)) || !Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        // The camera has to be made current first, as the viewport call takes no camera of its
        // own.
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Direct3D::SetCameraViewport();
        pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, uVertices / 3, axVertices, sizeof(ShardVertex));
        Tevra_Render::AddPolygons(uVertices / 3, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    }
    // Needed only if the loop ended on another camera; a saved index outside the camera range is
    // not put back.
    if (uCurrentCamera != Tevra_Camera::GetCurrentCameraIndex() && uCurrentCamera < TEVRA_MAX_NO_OF_CAMERAS)
    {
        Tevra_Camera::SetCurrentCamera(uCurrentCamera);
        Tevra_Direct3D::SetCameraViewport();
    }
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestZWriteEnable(true);
}
