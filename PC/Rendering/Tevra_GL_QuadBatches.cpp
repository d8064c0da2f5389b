// The quad batches of the device layer: eight batches, each with a dynamic vertex buffer of 1024 pre-transformed
// vertices (256 quads) and a key (texture, blend preset), sharing one index buffer that makes every four vertices
// two triangles. A batch stays locked while quads are appended and is drawn with one indexed draw when it fills,
// when its slot is needed for another key, or at a flush.
//
// Vertex (28 bytes): x, y (pixels), z = 0, rhw = 1000, ARGB colour, u, v.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cstring>

namespace
{
constexpr u32 VERTEX_BUFFER_BYTES = Tevra_Direct3D::BATCH_VERTICES * Tevra_Direct3D::QUAD_VERTEX_BYTES;
constexpr u32 QUADS_PER_BATCH = Tevra_Direct3D::BATCH_VERTICES / 4;
constexpr u32 INDEX_BUFFER_BYTES = QUADS_PER_BATCH * 6 * 2;

struct Batch
{
    u32 uVertexCount; // 0: free
    Tevra_D3DHandle uVertexBuffer;
    s32 iTexture;
    s32 iBlend;
    bool bLocked;
    u8* pucWrite;
};

Batch s_axBatches[Tevra_Direct3D::NUM_BATCHES];
Tevra_Direct3D::QuadSink s_pfnQuadSink = nullptr;
void* s_pQuadSinkUser = nullptr;
Tevra_D3DHandle s_uIndexBuffer = 0;

void WriteVertex(u8* pucOut, f32 fX, f32 fY, u32 uColour, f32 fU, f32 fV)
{
    const f32 afPosition[4] = {fX, fY, 0.0f, Tevra_Direct3D::QUAD_RHW};
    std::memcpy(pucOut, afPosition, sizeof(afPosition));
    std::memcpy(pucOut + 16, &uColour, sizeof(uColour));
    std::memcpy(pucOut + 20, &fU, sizeof(fU));
    std::memcpy(pucOut + 24, &fV, sizeof(fV));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::CreateQuadBuffers
//   Quad q uses vertices 4q..4q+3: triangles (top-left, top-right, bottom-right) and (bottom-right, bottom-left,
//   top-left).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D::CreateQuadBuffers()
{
    if (!D3DDevice)
        return false;
    bool bMade = true;
    for (Batch& rxBatch : s_axBatches)
    {
        rxBatch = Batch{0, D3DDevice->CreateVertexBuffer(VERTEX_BUFFER_BYTES, true), Tevra_Quad2D::TEXTURE_NONE, 0,
                        false, nullptr};
        bMade = bMade && rxBatch.uVertexBuffer != 0;
    }
    s_uIndexBuffer = D3DDevice->CreateIndexBuffer(INDEX_BUFFER_BYTES, true);
    u8* pucIndices = s_uIndexBuffer ? D3DDevice->LockBuffer(s_uIndexBuffer, true) : nullptr;
    if (pucIndices)
    {
        for (u32 uQuad = 0; uQuad < QUADS_PER_BATCH; ++uQuad)
        {
            const u16 uFirst = static_cast<u16>(uQuad * 4);
            const u16 auIndices[6] = {uFirst,
                                      static_cast<u16>(uFirst + 1),
                                      static_cast<u16>(uFirst + 2),
                                      static_cast<u16>(uFirst + 2),
                                      static_cast<u16>(uFirst + 3),
                                      uFirst};
            std::memcpy(pucIndices + uQuad * sizeof(auIndices), auIndices, sizeof(auIndices));
        }
        D3DDevice->UnlockBuffer(s_uIndexBuffer);
    }
    bMade = bMade && pucIndices != nullptr;
    TEVRA_ASSERT(bMade, "The quad buffers could not be made");
    return bMade;
}

void Tevra_Direct3D::ReleaseQuadBuffers()
{
    for (Batch& rxBatch : s_axBatches)
    {
        if (D3DDevice && rxBatch.uVertexBuffer)
        {
            if (rxBatch.bLocked)
                D3DDevice->UnlockBuffer(rxBatch.uVertexBuffer);
            D3DDevice->ReleaseBuffer(rxBatch.uVertexBuffer);
        }
        rxBatch = Batch{0, 0, Tevra_Quad2D::TEXTURE_NONE, 0, false, nullptr};
    }
    if (D3DDevice && s_uIndexBuffer)
        D3DDevice->ReleaseBuffer(s_uIndexBuffer);
    s_uIndexBuffer = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::AddQuadToBatch
//   The first batch that is free or has the quad's key takes it; with none, the fullest batch (the first of
//   equals) is drawn and takes the new key. A batch that fills is drawn at once.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D::SetQuadSink(QuadSink pfnSink, void* pUser)
{
    s_pfnQuadSink = pfnSink;
    s_pQuadSinkUser = pUser;
}

void Tevra_Direct3D::AddQuadToBatch(const Tevra_Quad2D& rxQuad)
{
    if (s_pfnQuadSink)
    {
        s_pfnQuadSink(rxQuad, s_pQuadSinkUser);
        return;
    }
    if (!D3DDevice)
        return;
    u32 uChosen = NUM_BATCHES;
    for (u32 uBatch = 0; uBatch < NUM_BATCHES && uChosen == NUM_BATCHES; ++uBatch)
    {
        Batch& rxBatch = s_axBatches[uBatch];
        if (rxBatch.uVertexCount == 0)
        {
            rxBatch.iTexture = rxQuad.m_iTexture;
            rxBatch.iBlend = rxQuad.m_iBlend;
            uChosen = uBatch;
        }
        else if (rxBatch.iTexture == rxQuad.m_iTexture && rxBatch.iBlend == rxQuad.m_iBlend)
        {
            uChosen = uBatch;
        }
    }
    if (uChosen == NUM_BATCHES)
    {
        uChosen = 0;
        for (u32 uBatch = 1; uBatch < NUM_BATCHES; ++uBatch)
            if (s_axBatches[uBatch].uVertexCount > s_axBatches[uChosen].uVertexCount)
                uChosen = uBatch;
        DrawBatch(uChosen);
        s_axBatches[uChosen].iTexture = rxQuad.m_iTexture;
        s_axBatches[uChosen].iBlend = rxQuad.m_iBlend;
    }

    Batch& rxBatch = s_axBatches[uChosen];
    if (!rxBatch.bLocked)
    {
        rxBatch.pucWrite = rxBatch.uVertexBuffer ? D3DDevice->LockBuffer(rxBatch.uVertexBuffer, true) : nullptr;
        if (!rxBatch.pucWrite)
            return;
        rxBatch.bLocked = true;
    }
    u8* pucOut = rxBatch.pucWrite + rxBatch.uVertexCount * QUAD_VERTEX_BYTES;
    for (u32 uCorner = 0; uCorner < 4; ++uCorner)
    {
        const u32 uColour = (uCorner == 0 || rxQuad.m_bColoursSet) ? rxQuad.m_auColour[uCorner] : rxQuad.m_auColour[0];
        WriteVertex(pucOut + uCorner * QUAD_VERTEX_BYTES, rxQuad.m_afX[uCorner], rxQuad.m_afY[uCorner], uColour,
                    rxQuad.m_afU[uCorner], rxQuad.m_afV[uCorner]);
    }
    rxBatch.uVertexCount += 4;
    if (rxBatch.uVertexCount >= BATCH_VERTICES - 1)
    {
        Tevra_Render_States::Get().RequestTextureStageMode(0);
        DrawBatch(uChosen);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::FlushPrimitiveBatches
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D::FlushPrimitiveBatches()
{
    if (!D3DDevice)
        return;
    Tevra_Render_States::Get().RequestTextureStageMode(0);
    for (u32 uBatch = 0; uBatch < NUM_BATCHES; ++uBatch)
        DrawBatch(uBatch);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D::DrawBatch
//   Quads are never culled and never write depth. A key texture of -2 leaves stage 0 as its caller set it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D::DrawBatch(u32 uBatch)
{
    if (!D3DDevice || uBatch >= NUM_BATCHES)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestCullMode(0);
    Batch& rxBatch = s_axBatches[uBatch];
    if (rxBatch.uVertexCount == 0)
        return;
    if (rxBatch.bLocked)
    {
        D3DDevice->UnlockBuffer(rxBatch.uVertexBuffer);
        rxBatch.bLocked = false;
        rxBatch.pucWrite = nullptr;
    }
    Tevra_Direct3D_Shaders::SetFixedFunction(QUAD_FVF);
    rxStates.RequestTextureIndex(0, rxBatch.iTexture);
    rxStates.RequestBlendMode(rxBatch.iBlend);
    rxStates.RequestZWriteEnable(false);
    D3DDevice->SetStreamSource(rxBatch.uVertexBuffer, QUAD_VERTEX_BYTES);
    D3DDevice->SetIndices(s_uIndexBuffer);
    D3DDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleList, 0, 0, rxBatch.uVertexCount, 0,
                                    rxBatch.uVertexCount / 2);
    rxBatch.uVertexCount = 0;
}

u32 Tevra_Direct3D::GetBatchVertexCount(u32 uBatch)
{
    return uBatch < NUM_BATCHES ? s_axBatches[uBatch].uVertexCount : 0;
}
