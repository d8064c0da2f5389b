// The quad batches of the device layer: eight batches, each with a dynamic vertex buffer of 1024 pre-transformed
// vertices (256 quads) and a key (texture, blend preset), sharing one index buffer that makes every four vertices
// two triangles. A batch stays locked while quads are appended and is drawn with one indexed draw when it fills,
// when its slot is needed for another key, or at a flush.
//
// Vertex (28 bytes): x, y (pixels), z = 0, rhw = 1000, ARGB colour, u, v.
//
// A large alpha-blended quad of a mostly clear texture (a full-screen overlay with a few marks) goes in as the
// parts over the texture's marked cells (Tevra_AlphaCoverage): the rest would blend nothing into the picture, and
// filling it costs a software rasteriser as much as a wall.

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "PC/Rendering/Tevra_AlphaCoverage.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <algorithm>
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

// The texture-stage presets whose alpha is the stage-0 texture's alpha times something: where the texture is
// clear, so is what they draw.
bool PresetKeepsClearTexelsClear(s32 iPreset)
{
    switch (iPreset)
    {
    case 0:
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
        return true;
    default:
        return false;
    }
}

void AppendQuad(const Tevra_Quad2D& rxQuad);

// ---------------------------------------------------------------------------------------------------------------
// AddCoveredParts
//   Only an upright rectangle of one colour whose texture coordinates run forwards within 0..1 and are magnified
//   (so that the first level alone is read) is split; the parts keep the quad's own mapping from texture to
//   screen, and consecutive cell rows marked alike make one part. False: the quad is to go in whole.
// ---------------------------------------------------------------------------------------------------------------
bool AddCoveredParts(const Tevra_Quad2D& rxQuad)
{
    if (rxQuad.m_iBlend != Tevra_Render_States::BLEND_ALPHA || rxQuad.m_iTexture < 0 ||
        !PresetKeepsClearTexelsClear(Tevra_Render_States::Get().GetTextureStageMode()))
        return false;
    const f32* pfX = rxQuad.m_afX;
    const f32* pfY = rxQuad.m_afY;
    const f32* pfU = rxQuad.m_afU;
    const f32* pfV = rxQuad.m_afV;
    const bool bUpright = pfX[3] == pfX[0] && pfX[2] == pfX[1] && pfY[1] == pfY[0] && pfY[2] == pfY[3] &&
                          pfU[3] == pfU[0] && pfU[2] == pfU[1] && pfV[1] == pfV[0] && pfV[2] == pfV[3];
    if (!bUpright || !(pfX[0] < pfX[1]) || !(pfY[0] < pfY[3]) || !(pfU[0] < pfU[1]) || !(pfV[0] < pfV[3]) ||
        pfU[0] < 0.0f || pfU[1] > 1.0f || pfV[0] < 0.0f || pfV[3] > 1.0f)
        return false;
    if (rxQuad.m_bColoursSet)
        for (u32 uCorner = 1; uCorner < 4; ++uCorner)
            if (rxQuad.m_auColour[uCorner] != rxQuad.m_auColour[0])
                return false;
    const Tevra_AlphaCoverage* pxCoverage =
        Tevra_Direct3D::D3DDevice->GetAlphaCoverage(Tevra_Render_States::LookupTexture(rxQuad.m_iTexture));
    if (!pxCoverage)
        return false;
    const f32 fWidth = pfX[1] - pfX[0];
    const f32 fHeight = pfY[3] - pfY[0];
    const f32 fUSpan = pfU[1] - pfU[0];
    const f32 fVSpan = pfV[3] - pfV[0];
    if (fWidth < fUSpan * static_cast<f32>(pxCoverage->GetWidth()) ||
        fHeight < fVSpan * static_cast<f32>(pxCoverage->GetHeight()))
        return false;

    // The marks of a row of cells within the quad's columns.
    auto xRowMarks = [&](u32 uCellY) {
        u32 uMarks = 0;
        for (u32 uCellX = 0; uCellX < pxCoverage->GetCellsX(); ++uCellX)
            if (pxCoverage->IsMarked(uCellX, uCellY) && pxCoverage->CellU(uCellX + 1) > pfU[0] &&
                pxCoverage->CellU(uCellX) < pfU[1])
                uMarks |= 1u << uCellX;
        return uMarks;
    };
    // Where a texture coordinate falls on the screen; the quad's own edges exactly at its own coordinates.
    auto xScreenX = [&](f32 fU) {
        return fU <= pfU[0] ? pfX[0] : fU >= pfU[1] ? pfX[1] : pfX[0] + (fU - pfU[0]) / fUSpan * fWidth;
    };
    auto xScreenY = [&](f32 fV) {
        return fV <= pfV[0] ? pfY[0] : fV >= pfV[3] ? pfY[3] : pfY[0] + (fV - pfV[0]) / fVSpan * fHeight;
    };

    Tevra_Quad2D xPart = rxQuad;
    xPart.m_bColoursSet = false;
    u32 uCellY = 0;
    while (uCellY < pxCoverage->GetCellsY())
    {
        const bool bRowInQuad = pxCoverage->CellV(uCellY + 1) > pfV[0] && pxCoverage->CellV(uCellY) < pfV[3];
        const u32 uMarks = bRowInQuad ? xRowMarks(uCellY) : 0;
        u32 uEndY = uCellY + 1;
        while (uEndY < pxCoverage->GetCellsY() && pxCoverage->CellV(uEndY) < pfV[3] && xRowMarks(uEndY) == uMarks)
            ++uEndY;
        const f32 fTop = std::max(pxCoverage->CellV(uCellY), pfV[0]);
        const f32 fBottom = std::min(pxCoverage->CellV(uEndY), pfV[3]);
        for (u32 uCellX = 0; uMarks >> uCellX; )
        {
            if (!((uMarks >> uCellX) & 1u))
            {
                ++uCellX;
                continue;
            }
            u32 uEndX = uCellX + 1;
            while ((uMarks >> uEndX) & 1u)
                ++uEndX;
            const f32 fLeft = std::max(pxCoverage->CellU(uCellX), pfU[0]);
            const f32 fRight = std::min(pxCoverage->CellU(uEndX), pfU[1]);
            const f32 afU[4] = {fLeft, fRight, fRight, fLeft};
            const f32 afV[4] = {fTop, fTop, fBottom, fBottom};
            for (u32 uCorner = 0; uCorner < 4; ++uCorner)
            {
                xPart.m_afU[uCorner] = afU[uCorner];
                xPart.m_afV[uCorner] = afV[uCorner];
                xPart.m_afX[uCorner] = xScreenX(afU[uCorner]);
                xPart.m_afY[uCorner] = xScreenY(afV[uCorner]);
            }
            AppendQuad(xPart);
            uCellX = uEndX;
        }
        uCellY = uEndY;
    }
    return true;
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
    if (!AddCoveredParts(rxQuad))
        AppendQuad(rxQuad);
}

namespace
{
void AppendQuad(const Tevra_Quad2D& rxQuad)
{
    constexpr u32 NUM_BATCHES = Tevra_Direct3D::NUM_BATCHES;
    constexpr u32 BATCH_VERTICES = Tevra_Direct3D::BATCH_VERTICES;
    constexpr u32 QUAD_VERTEX_BYTES = Tevra_Direct3D::QUAD_VERTEX_BYTES;
    Tevra_Direct3D_Device* const D3DDevice = Tevra_Direct3D::D3DDevice;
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
        Tevra_Direct3D::DrawBatch(uChosen);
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
        Tevra_Direct3D::DrawBatch(uChosen);
    }
}
} // namespace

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
