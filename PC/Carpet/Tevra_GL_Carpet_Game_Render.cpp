#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"

#include "Independent/Core/Memory/Tevra_New.h"

CGRMesh* Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes = nullptr;
u32 Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount = 0;

void CGRMesh::Free()
{
    TEVRA_DELETE_ARRAY(m_pxVertices);
    TEVRA_DELETE_ARRAY(m_pxPolygons);
    TEVRA_DELETE_ARRAY(m_pxPolygonStyles);
    TEVRA_DELETE_ARRAY(m_pxStyles);
    TEVRA_DELETE_ARRAY(m_pxNodes);
    TEVRA_DELETE_ARRAY(m_pxBatches);
}

void Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes()
{
    for (u32 u = 0; s_pxMeshes && u < s_uMeshesCount; ++u)
        s_pxMeshes[u].Free();
    TEVRA_DELETE_ARRAY(s_pxMeshes);
    s_uMeshesCount = 0;
}
