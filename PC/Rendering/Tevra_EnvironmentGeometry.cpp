/*
 * Keeps the level's environment meshes, strips and device buffers in two stores, each made on
 * first use, that differ in vertex size. A loader finds each strip's box with FindStripBounds and
 * then hands the finished tables to Take. From then on the store owns them, and the device that
 * made the buffers is remembered so that Free can tell whether their handles still mean anything.
 */
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "PC/Rendering/Tevra_GL.h"

#include <bit>
#include <cmath>

Tevra_EnvironmentGeometry& Tevra_EnvironmentGeometry::HighEnd()
{
    static Tevra_EnvironmentGeometry s_xHighEnd(HIGHEND_VERTEX_BYTES);
    return s_xHighEnd;
}

Tevra_EnvironmentGeometry& Tevra_EnvironmentGeometry::Standard()
{
    static Tevra_EnvironmentGeometry s_xStandard(STANDARD_VERTEX_BYTES);
    return s_xStandard;
}

void Tevra_EnvironmentGeometry::Free()
{
    // With pxDevice null the loop ends before its first step, yet the tables below are still
    // deleted. The release has to come first, because the handles live in m_pxBuffers.
    Tevra_Direct3D_Device* pxDevice = m_pxDevice == Tevra_Direct3D::D3DDevice ? m_pxDevice : nullptr;
    for (u32 u = 0; pxDevice && u < m_uNumberOfBuffers; ++u)
    {
        if (m_pxBuffers[u].m_uVertexBuffer)
            pxDevice->ReleaseBuffer(m_pxBuffers[u].m_uVertexBuffer);
        if (m_pxBuffers[u].m_uIndexBuffer)
            pxDevice->ReleaseBuffer(m_pxBuffers[u].m_uIndexBuffer);
    }
    TEVRA_DELETE_ARRAY(m_pxMeshes);
    TEVRA_DELETE_ARRAY(m_pxStrips);
    TEVRA_DELETE_ARRAY(m_pxBuffers);
    m_uNumberOfMeshes = 0;
    m_uNumberOfStrips = 0;
    m_uNumberOfBuffers = 0;
    m_pxDevice = nullptr;
    m_bLoaded = false;
    m_bTriangleStrips = false;
}

void Tevra_EnvironmentGeometry::Take(Tevra_EnvironmentMesh* pxMeshes, u32 uNumberOfMeshes,
                                     Tevra_EnvironmentStrip* pxStrips, u32 uNumberOfStrips,
                                     Tevra_EnvironmentBuffer* pxBuffers, u32 uNumberOfBuffers, bool bTriangleStrips,
                                     Tevra_Direct3D_Device* pxDevice)
{
    // Must run before the assignments, which would overwrite the last pointers to the old tables
    // and handles.
    Free();
    m_pxMeshes = pxMeshes;
    m_uNumberOfMeshes = uNumberOfMeshes;
    m_pxStrips = pxStrips;
    m_uNumberOfStrips = uNumberOfStrips;
    m_pxBuffers = pxBuffers;
    m_uNumberOfBuffers = uNumberOfBuffers;
    m_bTriangleStrips = bTriangleStrips;
    m_pxDevice = pxDevice;
    m_bLoaded = true;
}

void Tevra_EnvironmentGeometry::FindStripBounds(Tevra_EnvironmentStrip& rxStrip, const u8* pucVertices,
                                                u32 uVertexBytes, const u8* pucIndices, bool bTriangleStrips)
{
    rxStrip.m_bBounded = false;
    if (rxStrip.m_uNumberOfTriangles == 0 || !pucVertices || !pucIndices)
        return;
    // A strip of 4 triangles reads 6 indices, a list of 4 reads 12. The widening to 64 bits keeps
    // a large count from wrapping.
    const u64 uIndicesRead = bTriangleStrips ? static_cast<u64>(rxStrip.m_uNumberOfTriangles) + 2
                                             : static_cast<u64>(rxStrip.m_uNumberOfTriangles) * 3;
    for (u64 u = 0; u < uIndicesRead; ++u)
    {
        const u32 uVertex = Tevra_ReadLE16(pucIndices + (rxStrip.m_uStartIndex + u) * 2);
        const u8* pucPosition = pucVertices + static_cast<u64>(uVertex) * uVertexBytes;
        for (u32 uAxis = 0; uAxis < 3; ++uAxis)
        {
            const f32 fValue = std::bit_cast<f32>(Tevra_ReadLE32(pucPosition + uAxis * 4));
            // fmin and fmax ignore a NaN operand, so without this test a bad position could vanish
            // from the box unnoticed.
            if (!std::isfinite(fValue))
            {
                rxStrip.m_bBounded = false;
                return;
            }
            // The first vertex seeds both corners, so older values in the strip do not matter.
            rxStrip.m_afLow[uAxis] = u == 0 ? fValue : std::fmin(rxStrip.m_afLow[uAxis], fValue);
            rxStrip.m_afHigh[uAxis] = u == 0 ? fValue : std::fmax(rxStrip.m_afHigh[uAxis], fValue);
        }
    }
    rxStrip.m_bBounded = true;
}
