// The ground cover drawn: per mesh in view, the batches of its R-tree the view may see are made resident (space
// in the mesh's blade buffer, blades generated into it) and drawn through one shared quad index buffer, their
// ranges merged by a draw-range cache. Batches stay resident while they are used; when a new one finds no room,
// those unused for more than two frames are evicted and it tries once more, else it waits for a later frame.

#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "PC/Botanical/Tevra_Botanical_FrameConstants.h"
#include "PC/Carpet/Tevra_GL_Carpet_Blades.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_DIPCache.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>
#include <initializer_list>

namespace
{
using Render = Tevra_Direct3D_Carpet_Game_Render;
using Tevra_Botanical_FrameConstants::SetVector;
// Registers 0 to 29 hold the frame's constants and the styles' pairs start at 30
// (FIRST_STYLE_REGISTER), so a register added here must move that start too, or SetStyleConstants
// overwrites it.
constexpr u32 FRAME_REGISTERS = 30;
constexpr u32 MAX_DRAW_INDICES = Render::INDEX_BUFFER_SIZE;

Tevra_D3DHandle s_uIndexBuffer = 0;
u32 s_uFrameCounter = 0;
u64 s_uBladesGenerated = 0;
u64 s_uDraws = 0;
Tevra_Direct3D_DIPCache s_xRangeCache;
Tevra_Direct3D_DIPCache::Node s_axRangeNodes[Render::RANGE_SLOTS];
Tevra_Direct3D_DIPCache::Node* s_apxRangeStack[Render::RANGE_SLOTS];
bool s_bRangeCacheReady = false;

f32 Dot(const f32 (&rafA)[3], const f32 (&rafB)[3])
{
    return rafA[0] * rafB[0] + rafA[1] * rafB[1] + rafA[2] * rafB[2];
}

// The sphere through the box's corners: its centre is the middle of the box, its radius half the
// diagonal. A box of 2 by 2 by 1 has a diagonal of 3 and so a radius of 1.5.
void SphereOf(const Tevra_BoundingBox& rxBox, f32 (&rafCentre)[3], f32& rfRadius)
{
    rafCentre[0] = 0.5f * (rxBox.MinX + rxBox.MaxX);
    rafCentre[1] = 0.5f * (rxBox.MinY + rxBox.MaxY);
    rafCentre[2] = 0.5f * (rxBox.MinZ + rxBox.MaxZ);
    const f32 fX = rxBox.MaxX - rxBox.MinX, fY = rxBox.MaxY - rxBox.MinY, fZ = rxBox.MaxZ - rxBox.MinZ;
    rfRadius = 0.5f * std::sqrt(fX * fX + fY * fY + fZ * fZ);
}

// The sphere against the view's four side planes and its front: outside one of them, or not.
bool OutsideSides(const Render::CullContext& rxContext, f32 fX, f32 fY, f32 fZ, f32 fRadius)
{
    // A point's distance past a side plane is (|x| - z * tan) * cos, so comparing it with the
    // radius becomes |x| - z * tan > radius * sec. The absolute value covers left and right in one
    // test. With a half angle of 45 degrees (tan 1, sec 1.414), x 5, z 2 and radius 2 give 3 >
    // 2.83: outside.
    return fZ + fRadius < 0.0f || std::fabs(fX) - fZ * rxContext.fTanH > fRadius * rxContext.fSecH ||
           std::fabs(fY) - fZ * rxContext.fTanV > fRadius * rxContext.fSecV;
}

void ViewCoordinates(const Render::CullContext& rxContext, const f32 (&rafCentre)[3], f32& rfX, f32& rfY, f32& rfZ)
{
    const f32 afRelative[3] = {rafCentre[0] - rxContext.afEye[0], rafCentre[1] - rxContext.afEye[1],
                               rafCentre[2] - rxContext.afEye[2]};
    rfX = Dot(afRelative, rxContext.afRight);
    rfY = Dot(afRelative, rxContext.afUp);
    rfZ = Dot(afRelative, rxContext.afForward);
}

// Each merged run of batches, in draws of at most the index buffer's quads, from its first vertex.
void DrawRange(const Tevra_Direct3D_DIPCache::Range& rxRange, void*)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    u32 uVerticesDrawn = 0;
    // The index buffer holds the quad pattern from vertex 0 on, so each draw starts at index 0 and
    // moves the base vertex instead; the range's indices serve just for their count. Six indices
    // make 2 triangles over 4 vertices, hence / 3 * 2. A range of 98316 indices becomes a draw of
    // 98304 and one of 12, the second 65536 vertices further on.
    for (u32 uIndex = rxRange.uFirstIndex; uIndex < rxRange.uEndIndex;)
    {
        const u32 uIndices =
            rxRange.uEndIndex - uIndex < MAX_DRAW_INDICES ? rxRange.uEndIndex - uIndex : MAX_DRAW_INDICES;
        pxDevice->DrawIndexedPrimitive(eTevra_D3DPrimitive::TriangleList,
                                       static_cast<s32>(rxRange.uMinVertex + uVerticesDrawn), 0, uIndices / 3 * 2, 0,
                                       uIndices / 3);
        ++s_uDraws;
        uVerticesDrawn += uIndices / 3 * 2;
        uIndex += uIndices;
    }
}

bool MakeIndexBuffer()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (s_uIndexBuffer || !pxDevice)
        return s_uIndexBuffer != 0;
    s_uIndexBuffer = pxDevice->CreateIndexBuffer(Render::INDEX_BUFFER_SIZE * 2, false);
    u8* pucOut = s_uIndexBuffer ? pxDevice->LockBuffer(s_uIndexBuffer, false) : nullptr;
    if (!pucOut)
        return false;
    for (u32 uQuad = 0; uQuad < Render::INDEX_BUFFER_QUADS; ++uQuad)
    {
        const u32 uVertex = 4 * uQuad;
        // Triangles 0 1 3 and 1 3 2 both run along their shared edge from 1 to 3, so they wind
        // opposite ways: back-face culling would drop one half of every quad.
        for (u32 uOffset : {0u, 1u, 3u, 1u, 3u, 2u})
        {
            // The last quad reaches the limit: 4 * 16383 + 3 = 65535, the largest 16-bit index.
            // More quads would need wider indices.
            TEVRA_ASSERT(uVertex + uOffset <= 0xFFFF, "Index Too big for uint16!");
            Tevra_WriteLE16(pucOut, static_cast<u16>(uVertex + uOffset));
            pucOut += 2;
        }
    }
    pxDevice->UnlockBuffer(s_uIndexBuffer);
    return true;
}

// The blades are alpha-tested: without mip levels, whose averaged alpha would fill whole quads.
Tevra_D3DSampler Sampler(eTevra_D3DAddress eAddress)
{
    return Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eTevra_D3DFilter::None, eAddress,
                            eAddress, 1};
}

void SetFrameConstants()
{
    f32 af[FRAME_REGISTERS * 4] = {};
    Tevra_Botanical_FrameConstants::SetViewProjection(af, 0);
    f32 afRight[3], afForward[3];
    Tevra_Botanical_FrameConstants::GetCameraAxis(0, afRight);
    Tevra_Botanical_FrameConstants::GetCameraAxis(2, afForward);
    const Tevra_Vector_3& rxEye = Tevra_Camera::GetCurrent().m_xPosition;
    SetVector(af, 4, afRight[0], afRight[1], afRight[2], 0.5f);
    SetVector(af, 5, 0.0f, -1.0f, 0.0f, 1.0f);
    // A plane whose w cancels the eye's own depth: its dot product with (position, 1) is the depth
    // in front of the eye. With the eye at z 10 looking along +z, w is -10 and a point at z 25
    // gives 15.
    SetVector(af, 6, afForward[0], afForward[1], afForward[2],
              -(rxEye.x * afForward[0] + rxEye.y * afForward[1] + rxEye.z * afForward[2]));
    SetVector(af, 7, 256.0f, 512.0f, 30.0f, 0.0f);
    SetVector(af, 8, -0.5f, 1.0f, 0.0f, 0.0f);
    SetVector(af, 9, 0.5f, 1.0f, 1.0f, 0.0f);
    SetVector(af, 10, 0.5f, 0.0f, 1.0f, 1.0f);
    SetVector(af, 11, -0.5f, 0.0f, 0.0f, 1.0f);
    const f32 fTime = Tevra_Timers::GetRealTime();
    for (u32 k = 0; k < 16; ++k)
    {
        const f32 fK = static_cast<f32>(k);
        // Sixteen sways, each the sum of two sines, so none exceeds 0.15 either way. Speeds and
        // phases differ with k so that they do not move in step: k 0 runs at 1.8 and 1.0 radians
        // per unit of time, k 15 at 1.05 and 1.75.
        const f32 fSway = 0.05f * std::sin((1.0f + 0.05f * (16.0f - fK)) * fTime + 2.0f * fK) +
                          0.1f * std::sin(fK + (1.0f + 0.05f * fK) * fTime);
        SetVector(af, 12 + k, fSway, 0.0f, 0.0f, 0.0f);
    }
    Tevra_Botanical_FrameConstants::SetFogPlane(af, 28);
    SetVector(af, 29, Tevra_Fog::IsFogEnabled() ? -Tevra_Fog::GetFogMaximum() : 0.0f, 1.0f, 0.75f, 0.5f);
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(0, af, FRAME_REGISTERS);
}

// Each style's two registers; styles past the device's registers are reported and left out.
void SetStyleConstants(const CGRMesh& rxMesh)
{
    const u32 uConstants = Tevra_Direct3D_Caps::GetNumberOfVertexShaderConstants();
    for (u32 uStyle = 0; uStyle < rxMesh.m_uStyleCount; ++uStyle)
    {
        // Style s takes registers 30 + 2s and 31 + 2s. On a device with 256 registers, style 112
        // fills 254 and 255 and style 113 is refused; the loop can stop there because later styles
        // lie higher still.
        const u32 uConstantIndex = Render::FIRST_STYLE_REGISTER + 2 * uStyle;
        if (!Tevra_InputRefusal::Verify(uConstantIndex + 2 <= uConstants,
                                        "This gfx card does not have enough constants for ground-cover style %u",
                                        uStyle))
            return;
        const f32* pf = rxMesh.m_pxStyles[uStyle].m_afValues;
        using namespace Tevra_Carpet_Blades;
        const f32 fRange = pf[STYLE_FADE_RANGE] > 0.00001f ? pf[STYLE_FADE_RANGE] : 0.00001f;
        f32 af[8];
        // The last two values make the fade a multiply and an add: z + w * d is (distance - d) /
        // range. Distance 40 and range 10 give 4 and -0.1, so at d 35 the result is 0.5 and at 40
        // it is 0.
        SetVector(af, 0, pf[STYLE_WIDTH], pf[STYLE_HEIGHT], pf[STYLE_FADE_DISTANCE] / fRange, -1.0f / fRange);
        SetVector(af, 1, pf[STYLE_U_MIN], pf[STYLE_V_MIN], pf[STYLE_U_MAX] - pf[STYLE_U_MIN],
                  pf[STYLE_V_MAX] - pf[STYLE_V_MIN]);
        Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(uConstantIndex, af, 2);
    }
}

void DrawMesh(CGRMesh& rxMesh)
{
    const Render::CullContext xContext = Render::MakeCullContext(rxMesh.m_fDrawDistance);
    s32 aiBatches[Render::BATCH_MAX_COUNT];
    const u32 uCount = Render::CollectBatches(rxMesh, xContext, aiBatches, Render::BATCH_MAX_COUNT);
    if (uCount == 0)
        return;
    Tevra_Render_States::Get().RequestTextureIndex(0, rxMesh.m_iTexture);
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    // The handle is 0 on the first draw after a load, or when an earlier creation failed. The
    // range manager's capacity is set along with the buffer, since Allocate refuses everything
    // while it is 0.
    if (!rxMesh.m_uBatchVertexBuffer)
    {
        rxMesh.m_uBatchVertexBuffer =
            pxDevice->CreateVertexBuffer(rxMesh.m_uBatchVertexBufferSize * Render::BLADE_VERTEX_BYTES, true);
        rxMesh.m_xVBRangeManager.m_uCapacity = rxMesh.m_uBatchVertexBufferSize;
        if (!rxMesh.m_uBatchVertexBuffer)
            return;
    }
    s_xRangeCache.Clear();
    for (u32 u = 0; u < uCount; ++u)
    {
        const u32 uBatchIndex = static_cast<u32>(aiBatches[u]);
        if (!Tevra_InputRefusal::Verify(uBatchIndex < rxMesh.m_uBatchCount, "CGR Polygon Batch out of range (%u)",
                                        uBatchIndex))
            continue;
        CGRBatch& rxBatch = rxMesh.m_pxBatches[uBatchIndex];
        // Stamped before MakeBatchResident, and for resident batches too: an eviction made for a
        // later batch in this loop then spares the ranges already added. A resident batch the loop
        // has not reached may be evicted, but its size is 0 by its turn and it is generated again.
        rxBatch.m_uLastFrameUsed = s_uFrameCounter;
        if (rxBatch.m_uVertexBufferSize == 0 && !Render::MakeBatchResident(rxMesh, rxBatch))
            continue;
        const u32 uStart = rxBatch.m_uVertexBufferStart;
        // Quad n owns vertices 4n to 4n + 3 and indices 6n to 6n + 5, so start 40 and size 8 give
        // indices from 60 up to 72. Batches next to each other in the buffer are thus neighbours
        // in both ranges and can be merged. Starts and sizes must stay multiples of 4.
        const u32 uIndexStart = uStart / 4 * 6;
        s_xRangeCache.Add(Tevra_Direct3D_DIPCache::Range{uStart, uStart + rxBatch.m_uVertexBufferSize, uIndexStart,
                                                          uIndexStart + rxBatch.m_uVertexBufferSize / 4 * 6});
    }
    pxDevice->SetStreamSource(rxMesh.m_uBatchVertexBuffer, Render::BLADE_VERTEX_BYTES);
    s_xRangeCache.Flush();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Culling
// ---------------------------------------------------------------------------------------------------------------
Tevra_Direct3D_Carpet_Game_Render::CullContext Tevra_Direct3D_Carpet_Game_Render::MakeCullContext(f32 fDrawDistance)
{
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    CullContext xContext = {};
    xContext.afEye[0] = rxCamera.m_xPosition.x;
    xContext.afEye[1] = rxCamera.m_xPosition.y;
    xContext.afEye[2] = rxCamera.m_xPosition.z;
    Tevra_Botanical_FrameConstants::GetCameraAxis(0, xContext.afRight);
    Tevra_Botanical_FrameConstants::GetCameraAxis(1, xContext.afUp);
    Tevra_Botanical_FrameConstants::GetCameraAxis(2, xContext.afForward);
    xContext.fTanH = rxCamera.m_fTanHalfHorizontal;
    xContext.fSecH = rxCamera.m_fSecHalfHorizontal;
    xContext.fTanV = rxCamera.m_fTanHalfVertical;
    xContext.fSecV = rxCamera.m_fSecHalfVertical;
    xContext.fDrawDistance = fDrawDistance;
    return xContext;
}

Tevra_Direct3D_Carpet_Game_Render::eCull Tevra_Direct3D_Carpet_Game_Render::ClassifySphere(const CullContext& rxContext,
                                                                                          const f32 (&rafCentre)[3],
                                                                                          f32 fRadius)
{
    f32 fX, fY, fZ;
    ViewCoordinates(rxContext, rafCentre, fX, fY, fZ);
    if (fZ - fRadius > rxContext.fDrawDistance || OutsideSides(rxContext, fX, fY, fZ, fRadius))
        return CULL_OUTSIDE;
    // Wholly inside means the radius fits within every plane. With tan 1, sec 1.414, radius 1, z
    // 10 and a draw distance of 50, x 0 is inside (1.414 <= 10), x 9 intersects (10.414 > 10) and
    // x 12 is outside (12 - 10 > 1.414).
    if (fZ - fRadius >= 0.0f && fZ + fRadius < rxContext.fDrawDistance &&
        std::fabs(fX) + fRadius * rxContext.fSecH <= fZ * rxContext.fTanH &&
        std::fabs(fY) + fRadius * rxContext.fSecV <= fZ * rxContext.fTanV)
        return CULL_INSIDE;
    return CULL_INTERSECT;
}

bool Tevra_Direct3D_Carpet_Game_Render::IsBoxVisible(const Tevra_BoundingBox& rxBox)
{
    // The 0 is not read: OutsideSides has no far test. A mesh beyond its draw distance can pass
    // here and is dropped in DrawMesh, where CollectBatches finds no batch in range.
    const CullContext xContext = MakeCullContext(0.0f);
    f32 afCentre[3], fRadius;
    SphereOf(rxBox, afCentre, fRadius);
    f32 fX, fY, fZ;
    ViewCoordinates(xContext, afCentre, fX, fY, fZ);
    // Every test here is one of the sphere round the box, which holds all of it: a box the tests refuse cannot be
    // seen, and one they pass is drawn (its batches are culled one by one).
    return !OutsideSides(xContext, fX, fY, fZ, fRadius * 1.001f);
}

// ---------------------------------------------------------------------------------------------------------------
// CollectBatches: the R-tree walked with a stack of the current node at each depth. A node wholly in view adds
// every batch below it untested; one partly in view is entered. Neither the stack nor the list is ever overrun:
// what would pass them is reported and left out this frame.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Direct3D_Carpet_Game_Render::CollectBatches(const CGRMesh& rxMesh, const CullContext& rxContext,
                                                      s32* piBatches, u32 uMax)
{
    // pxNode is the next node to visit at this depth, not the one being visited. bInside holds for
    // its whole sibling list, since it came from their parent.
    struct Entry
    {
        const CGRRTreeNode* pxNode;
        bool bInside;
    };
    if (rxMesh.m_uNodeCount == 0 || !rxMesh.m_pxNodes)
        return 0;
    Entry axStack[NODE_STACK_ENTRIES];
    u32 uDepth = 1;
    axStack[0] = Entry{&rxMesh.m_pxNodes[0], false};
    u32 uCount = 0;
    while (uDepth > 0)
    {
        Entry& rxTop = axStack[uDepth - 1];
        const CGRRTreeNode* const pxNode = rxTop.pxNode;
        if (!pxNode)
        {
            --uDepth;
            continue;
        }
        const bool bInside = rxTop.bInside;
        // Moved on before the node is handled, so that when its children are done and their entry
        // is popped the walk goes on with the sibling. Without this an outside node would be
        // tested for ever.
        rxTop.pxNode = pxNode->m_pxNextSibling;
        eCull eResult = CULL_INSIDE;
        if (!bInside)
        {
            f32 afCentre[3], fRadius;
            SphereOf(pxNode->m_xBounds, afCentre, fRadius);
            eResult = ClassifySphere(rxContext, afCentre, fRadius);
        }
        // Skips everything below the node as well, which is right only while a node's bounds
        // enclose its children's.
        if (eResult == CULL_OUTSIDE)
            continue;
        if (pxNode->m_pxFirstChild)
        {
            // A full stack costs just this node's children: the walk goes on with the node's own
            // batch and its siblings.
            if (Tevra_InputRefusal::Verify(uDepth < NODE_STACK_ENTRIES, "CGR Batch Node Buffer Overrun"))
                axStack[uDepth++] = Entry{pxNode->m_pxFirstChild, eResult == CULL_INSIDE};
        }
        if (pxNode->m_iBatch != -1)
        {
            if (!Tevra_InputRefusal::Verify(uCount < uMax, "CGR Batch List Overrun"))
                return uCount;
            piBatches[uCount++] = pxNode->m_iBatch;
        }
    }
    return uCount;
}

// ---------------------------------------------------------------------------------------------------------------
// MakeBatchResident: space (evicting batches unused for more than two frames when there is none), then the blades
// written into it through an unsynchronised range lock, never past the batch's end.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D_Carpet_Game_Render::MakeBatchResident(CGRMesh& rxMesh, CGRBatch& rxBatch)
{
    const u64 uNeed = Tevra_Carpet_Blades::GetBatchVertexNeed(rxMesh, rxBatch);
    CGRRangeManager& rxRanges = rxMesh.m_xVBRangeManager;
    // Checked while still 64 bits wide, before the casts below could cut it short, and before any
    // eviction: a batch larger than the whole buffer would otherwise push others out for nothing.
    if (uNeed == 0 || uNeed > rxRanges.m_uCapacity)
        return false;
    if (!rxRanges.Allocate(rxBatch, static_cast<u32>(uNeed)))
    {
        rxRanges.EvictUnused(s_uFrameCounter);
        if (!rxRanges.Allocate(rxBatch, static_cast<u32>(uNeed)))
            return false;
    }
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    u8* pucOut = pxDevice && rxMesh.m_uBatchVertexBuffer
                     ? pxDevice->LockBufferRange(rxMesh.m_uBatchVertexBuffer,
                                                 rxBatch.m_uVertexBufferStart * BLADE_VERTEX_BYTES,
                                                 rxBatch.m_uVertexBufferSize * BLADE_VERTEX_BYTES)
                     : nullptr;
    if (!pucOut)
    {
        // Gives the range back, which sets the size to 0. Left as it was, the batch would count as
        // resident and its unwritten vertices would be drawn.
        rxRanges.Free(rxBatch);
        return false;
    }
    CGRBladeVertex* const pxVertices = reinterpret_cast<CGRBladeVertex*>(pucOut);
    // FillBatch is given the batch's size as its limit and returns how many vertices it wrote. The
    // rest must be cleared because DrawMesh draws the whole range, and a reused range may still
    // hold an evicted batch's blades.
    const u32 uWritten = Tevra_Carpet_Blades::FillBatch(rxMesh, rxBatch, pxVertices, rxBatch.m_uVertexBufferSize);
    // Blades a damaged polygon could not give stay collapsed (all zero).
    for (u32 u = uWritten; u < rxBatch.m_uVertexBufferSize; ++u)
        pxVertices[u] = CGRBladeVertex{};
    pxDevice->UnlockBufferRange(rxMesh.m_uBatchVertexBuffer);
    s_uBladesGenerated += uWritten / Tevra_Carpet_Blades::VERTICES_PER_BLADE;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Device life
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Carpet_Game_Render::OnMeshesLoaded()
{
    // A size of 0 is what DrawMesh reads as not resident. Any other value left here would make it
    // draw a range the range manager never gave out.
    for (u32 uMesh = 0; uMesh < s_uMeshesCount; ++uMesh)
        for (u32 u = 0; u < s_pxMeshes[uMesh].m_uBatchCount; ++u)
        {
            CGRBatch& rxBatch = s_pxMeshes[uMesh].m_pxBatches[u];
            rxBatch.m_uLastFrameUsed = 0;
            rxBatch.m_uVertexBufferStart = 0;
            rxBatch.m_uVertexBufferSize = 0;
            rxBatch.m_pxNextResident = nullptr;
        }
    // The buffers are made when the meshes are first drawn.
    ReleaseBuffers();
}

void Tevra_Direct3D_Carpet_Game_Render::CreateBuffers()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    MakeIndexBuffer();
    for (u32 uMesh = 0; uMesh < s_uMeshesCount; ++uMesh)
    {
        CGRMesh& rxMesh = s_pxMeshes[uMesh];
        TEVRA_ASSERT(0 == rxMesh.m_uBatchVertexBuffer, "Vertex Buffer already setup!");
        if (rxMesh.m_uBatchVertexBuffer)
            continue;
        rxMesh.m_uBatchVertexBuffer =
            pxDevice->CreateVertexBuffer(rxMesh.m_uBatchVertexBufferSize * BLADE_VERTEX_BYTES, true);
        rxMesh.m_xVBRangeManager.m_uCapacity = rxMesh.m_uBatchVertexBufferSize;
    }
}

void Tevra_Direct3D_Carpet_Game_Render::ReleaseBuffers()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    for (u32 uMesh = 0; uMesh < s_uMeshesCount && s_pxMeshes; ++uMesh)
    {
        CGRMesh& rxMesh = s_pxMeshes[uMesh];
        // Every batch is made not resident before the buffer goes, so that DrawMesh generates its
        // blades again rather than drawing from a new buffer that never held them.
        rxMesh.m_xVBRangeManager.FreeAll();
        TEVRA_ASSERT(0 == rxMesh.m_xVBRangeManager.m_uRangeUsedCount, "Not all the vertex Batchs where deallocated");
        TEVRA_ASSERT(0 == rxMesh.m_xVBRangeManager.m_uBlockUsedCount, "Not all the Batchs where deallocated");
        if (pxDevice && rxMesh.m_uBatchVertexBuffer)
            pxDevice->ReleaseBuffer(rxMesh.m_uBatchVertexBuffer);
        // With the handle at 0, CreateBuffers or DrawMesh makes a new buffer, and a second call
        // here does not release the old one twice.
        rxMesh.m_uBatchVertexBuffer = 0;
    }
    if (pxDevice && s_uIndexBuffer)
        pxDevice->ReleaseBuffer(s_uIndexBuffer);
    s_uIndexBuffer = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Render
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Carpet_Game_Render::Render()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || s_uMeshesCount == 0 || !MakeIndexBuffer())
        return;
    if (!s_bRangeCacheReady)
    {
        s_xRangeCache.Initialise(&DrawRange, nullptr);
        s_xRangeCache.SetStorage(s_axRangeNodes, s_apxRangeStack, RANGE_SLOTS);
        s_bRangeCacheReady = true;
    }
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.SetCullMode(0);
    rxStates.MarkTextureStale(0);
    rxStates.RequestBlendMode(0);
    rxStates.RequestTextureStageMode(1);
    rxStates.RequestAlphaTest(true, 0);
    rxStates.RequestZWriteEnable(true);
    pxDevice->SetSamplerState(0, Sampler(eTevra_D3DAddress::Clamp));
    Tevra_Direct3D_Shaders::SetVertexShader(VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(PIXEL_SHADER);
    pxDevice->SetIndices(s_uIndexBuffer);
    if (Tevra_Fog::IsFogEnabled())
        pxDevice->SetFogColour(Tevra_Fog::GetFogColourARGB());
    pxDevice->SetFogEnable(Tevra_Fog::IsFogEnabled());
    SetFrameConstants();
    // Stepped after the early returns and before the meshes: every mesh of this frame shares one
    // stamp, and calls that return early do not age the resident batches.
    ++s_uFrameCounter;

    for (u32 uMesh = 0; uMesh < s_uMeshesCount; ++uMesh)
    {
        CGRMesh& rxMesh = s_pxMeshes[uMesh];
        if (!IsBoxVisible(rxMesh.m_xBounds))
            continue;
        // Every mesh uses the same registers from 30 up, so its styles must be set just before its
        // own draws.
        SetStyleConstants(rxMesh);
        DrawMesh(rxMesh);
    }

    pxDevice->SetFogEnable(false);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    Tevra_Botanical_FrameConstants::RestoreStageSampler();
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    rxStates.RequestTextureStageMode(0);
}

u32 Tevra_Direct3D_Carpet_Game_Render::GetFrameCounter()
{
    return s_uFrameCounter;
}

void Tevra_Direct3D_Carpet_Game_Render::SetFrameCounter(u32 uFrame)
{
    // Setting it back holds off eviction: with stamps of 100 and a counter of 10, nothing is old
    // enough until the counter passes 102.
    s_uFrameCounter = uFrame;
}

u64 Tevra_Direct3D_Carpet_Game_Render::GetBladesGenerated()
{
    return s_uBladesGenerated;
}

u64 Tevra_Direct3D_Carpet_Game_Render::GetDrawCount()
{
    // Counts calls to the device, not batches: merged batches count once, and a range split by
    // DrawRange more than once.
    return s_uDraws;
}
