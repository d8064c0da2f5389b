#include "PC/SpecialFX/Tevra_Platform_DecalBuffer.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cstring>

Tevra_Platform_DecalBuffer::~Tevra_Platform_DecalBuffer()
{
    // A buffer of a device that has gone went with it.
    if (m_uDeviceBuffer && m_pxBufferDevice && m_pxBufferDevice == Tevra_Direct3D::D3DDevice)
        m_pxBufferDevice->ReleaseBuffer(m_uDeviceBuffer);
    TEVRA_DELETE(m_pxNext);
}

void Tevra_Platform_DecalBuffer::Write(const Tevra_DecalVertex& rxVertex)
{
    if (m_uWriteIndex < NUM_VERTICES)
        m_axVertices[m_uWriteIndex++] = rxVertex;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_DecalBuffer::AddStrip
//   The strip's first and last vertices are written twice: the joins to its neighbours are degenerate.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_DecalBuffer::AddStrip(const Tevra_DecalVertex* pxVertices, u32 uCount)
{
    if (!pxVertices || uCount == 0 || uCount + 2 > CAPACITY)
        return;
    if (m_uWriteIndex + uCount + 2 > CAPACITY)
        m_uWriteIndex = 0;
    Write(pxVertices[0]);
    for (u32 u = 0; u < uCount; ++u)
        Write(pxVertices[u]);
    Write(pxVertices[uCount - 1]);

    if (m_uWriteIndex >= m_uHighWaterMark)
        m_uHighWaterMark = m_uWriteIndex;
    else
    {
        // Landed inside older data: flatten what is left of the decal overwritten up to the next doubled vertex.
        for (u32 u = m_uWriteIndex; u + 1 < m_uHighWaterMark && !(m_axVertices[u] == m_axVertices[u + 1]); ++u)
            m_axVertices[u] = m_axVertices[u - 1];
    }
    if (m_uWriteIndex > m_uPrimitiveCount + 2)
        m_uPrimitiveCount = m_uWriteIndex - 2;
    m_bDeviceStale = true;
}

u32 Tevra_Platform_DecalBuffer::PrepareDeviceBuffer()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return 0;
    if (m_pxBufferDevice != pxDevice)
    {
        m_uDeviceBuffer = pxDevice->CreateVertexBuffer(NUM_VERTICES * sizeof(Tevra_DecalVertex), true);
        m_pxBufferDevice = pxDevice;
        m_bDeviceStale = true;
    }
    if (m_uDeviceBuffer && m_bDeviceStale)
    {
        if (u8* pucBytes = pxDevice->LockBuffer(m_uDeviceBuffer, true))
        {
            std::memcpy(pucBytes, m_axVertices, sizeof(m_axVertices));
            pxDevice->UnlockBuffer(m_uDeviceBuffer);
            m_bDeviceStale = false;
        }
    }
    return m_uDeviceBuffer;
}
