#pragma once
// The store of Tevra_Platform_RenderObjectHierarchy (declared in the rendering system's platform seam): a
// hierarchy's strips and device buffers.

#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

struct Tevra_HierarchyStrip
{
    u32 m_uNumberOfTriangles = 0;
    u32 m_uStartVertexIndex = 0; // the first index in the index buffer
    s32 m_iMaterial = -1;
    u32 m_uLowestVertexUsed = 0;
    u32 m_uNumberOfVertices = 0;
    u16 m_uNodeKey = 0;
};

struct Tevra_HierarchyRenderData
{
    Tevra_HierarchyStrip* m_pxStrips = nullptr;
    u32 m_uNumberOfStrips = 0;
    Tevra_D3DHandle m_uVertexBuffer = 0;
    Tevra_D3DHandle m_uIndexBuffer = 0;
    u32 m_uTotalNumberOfVertices = 0;
    u32 m_uTotalNumberOfIndices = 0;

    Tevra_HierarchyRenderData() = default;
    Tevra_HierarchyRenderData(const Tevra_HierarchyRenderData&) = delete;
    Tevra_HierarchyRenderData& operator=(const Tevra_HierarchyRenderData&) = delete;
};
