#pragma once
// The level's environment geometry, as the PC resource file delivers it: one store for each environment renderer,
// the high-end renderer's with 32-byte vertices (the standard vertex and a packed tangent), the standard
// renderer's with 28-byte vertices (position, packed normal, pre-lit colour, two pairs of 16-bit texture
// coordinates).
//
// Mesh i draws level module i: its strips are the m_uNumberOfStrips consecutive strips from m_uFirstStrip. A strip
// is one draw call into the buffer pair of its mesh: m_uNumberOfTriangles primitives from index m_uStartIndex,
// reaching the vertices m_uLowestVertexUsed .. m_uLowestVertexUsed + m_uNumberOfVertices - 1. The buffers are
// static device buffers made once at load: per buffer index a vertex buffer and a 16-bit index buffer. A pair whose
// vertex or index count was 0 has no buffers (both handles 0), and strips that use it are not drawn.
//
// The loader checks the tables against each other before a store takes them: every mesh's strips lie in the strip
// table and its buffer index in the buffer table, every strip belongs to a mesh, and every strip of a pair with
// buffers keeps its indices (a strip of n triangles reads n + 2 of them, or 3n as a list) inside the index buffer,
// its vertex range inside the vertex buffer and every index it reads below the vertex count. A renderer may draw
// what a store holds without checking again.
//
// Each strip also keeps the box round the vertices its indices read, made at load from the vertex data (the level's
// vertices lie where they are drawn: no module moves them), so that a pass can leave out strips the camera cannot
// see or a light cannot reach. A strip with no box (a vertex that is not a finite position, or a strip that is
// never drawn) is taken to reach everywhere.
//
// With no device the tables are still filled and every handle is 0. Buffers are released on the device that made
// them; when that device has gone meanwhile, their handles are simply dropped.

#include "PC/Rendering/Tevra_RenderDevice.h"

struct Tevra_EnvironmentMesh
{
    u32 m_uNumberOfStrips;
    u32 m_uFirstStrip;
    u32 m_uBufferIndex;
};

struct Tevra_EnvironmentStrip
{
    u32 m_uNumberOfTriangles;
    u32 m_uStartIndex;
    s32 m_iMaterial; // material ID, -1 none
    u32 m_uLowestVertexUsed;
    u32 m_uNumberOfVertices;
    u32 m_uBufferIndex; // its mesh's
    u32 m_uModuleIndex; // its mesh's number
    bool m_bBounded = false; // m_afLow .. m_afHigh hold the box round its vertices
    f32 m_afLow[3] = {};
    f32 m_afHigh[3] = {};
};

struct Tevra_EnvironmentBuffer
{
    Tevra_D3DHandle m_uVertexBuffer; // 0 when the pair is empty or there is no device
    Tevra_D3DHandle m_uIndexBuffer;
    u32 m_uNumberOfVertices;
    u32 m_uNumberOfIndices;
};

class Tevra_EnvironmentGeometry
{
public:
    static constexpr u32 STANDARD_VERTEX_BYTES = 28;
    static constexpr u32 HIGHEND_VERTEX_BYTES = 32;

    static Tevra_EnvironmentGeometry& HighEnd();
    static Tevra_EnvironmentGeometry& Standard();

    bool IsLoaded() const { return m_bLoaded; }
    // Strips are drawn as triangle strips when set, as triangle lists when clear.
    bool DrawsTriangleStrips() const { return m_bTriangleStrips; }
    u32 GetVertexBytes() const { return m_uVertexBytes; }

    u32 GetNumberOfMeshes() const { return m_uNumberOfMeshes; }
    const Tevra_EnvironmentMesh& GetMesh(u32 uMesh) const { return m_pxMeshes[uMesh]; }
    u32 GetNumberOfStrips() const { return m_uNumberOfStrips; }
    const Tevra_EnvironmentStrip& GetStrip(u32 uStrip) const { return m_pxStrips[uStrip]; }
    u32 GetNumberOfBuffers() const { return m_uNumberOfBuffers; }
    const Tevra_EnvironmentBuffer& GetBuffer(u32 uBuffer) const { return m_pxBuffers[uBuffer]; }

    // The loader's: the strip's box from the positions (each vertex's first three little-endian floats, vertices
    // uVertexBytes apart) of the vertices its indices read; the strip must lie inside the buffers (as the loader
    // checks). A position that is not finite leaves the strip without a box.
    static void FindStripBounds(Tevra_EnvironmentStrip& rxStrip, const u8* pucVertices, u32 uVertexBytes,
                                const u8* pucIndices, bool bTriangleStrips);

    // Releases every buffer and frees the tables: nothing is loaded afterwards.
    void Free();

    // The loader's: the store takes the tables (made with TEVRA_NEW_ARRAY) and owns them until Free. Whatever it
    // held before is freed first.
    void Take(Tevra_EnvironmentMesh* pxMeshes, u32 uNumberOfMeshes, Tevra_EnvironmentStrip* pxStrips,
              u32 uNumberOfStrips, Tevra_EnvironmentBuffer* pxBuffers, u32 uNumberOfBuffers, bool bTriangleStrips,
              Tevra_Direct3D_Device* pxDevice);

private:
    explicit Tevra_EnvironmentGeometry(u32 uVertexBytes) : m_uVertexBytes(uVertexBytes) {}

    u32 m_uVertexBytes;
    bool m_bLoaded = false;
    bool m_bTriangleStrips = false;
    u32 m_uNumberOfMeshes = 0;
    Tevra_EnvironmentMesh* m_pxMeshes = nullptr;
    u32 m_uNumberOfStrips = 0;
    Tevra_EnvironmentStrip* m_pxStrips = nullptr;
    u32 m_uNumberOfBuffers = 0;
    Tevra_EnvironmentBuffer* m_pxBuffers = nullptr;
    Tevra_Direct3D_Device* m_pxDevice = nullptr; // the device the buffers were made on
};
