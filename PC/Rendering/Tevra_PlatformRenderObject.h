#pragma once
// The store of Tevra_PlatformRenderObject (declared in the rendering system's platform seam): a shape's levels
// of detail with their device buffers.

#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

// One level of detail of a shape; the levels of a shape form a list, most detailed first. A level owns its
// buffers; the next level is another shape key's record (or, for levels given to AddRenderData, kept by the store),
// not owned by this one.
struct Tevra_ObjectLOD
{
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    s32 m_iMaterial = -1;
    u32 m_uNumberOfIndices = 0;
    u32 m_uNumberOfVertices = 0;
    u32 m_uNumberOfTriangles = 0;
    f32 m_fLODDistance = 0.0f;
    Tevra_ObjectLOD* m_pxNextLOD = nullptr;

    Tevra_ObjectLOD() = default;
    Tevra_ObjectLOD(const Tevra_ObjectLOD&) = delete;
    Tevra_ObjectLOD& operator=(const Tevra_ObjectLOD&) = delete;
};
