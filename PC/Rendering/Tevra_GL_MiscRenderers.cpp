/*
 * Draws simple shapes from vertices built on the stack and handed straight to the device, so no
 * buffer outlives a call. The world shapes share one path: check the input, place the corners on
 * the CPU, request states from the shared Tevra_Render_States, set the vertex format, then draw.
 * States stay behind for the next caller except where a function requests others at its end, so
 * each new shape must request what it depends on. DrawLine2D takes another route and hands a thin
 * rotated rectangle to Tevra_Quad2D.
 */
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>

namespace
{
// World lines: position and colour.
struct LineVertex
{
    f32 fX, fY, fZ;
    u32 uColour;
};
// Three floats and a colour make 12 + 4 bytes. The size is also the stride given to each draw, so
// padding or a new field would shift every vertex after the first.
static_assert(sizeof(LineVertex) == 16, "the world line vertex is packed");
// Must describe LineVertex field for field: the device reads the raw bytes by these flags, not by
// the struct.
constexpr u32 LINE_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE;

// World quads: position, colour, one texture coordinate set.
struct QuadVertex
{
    f32 fX, fY, fZ;
    u32 uColour;
    f32 fU, fV;
};
// Has to change together with QuadVertex: the position, then the colour, then one u, v pair.
constexpr u32 QUAD_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
constexpr s32 CULL_COUNTER_CLOCKWISE = 2;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawLine3D
//   The white texture and the plain texture stage leave the vertex colour as it is.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    Tevra_Direct3D_Shaders::SetFixedFunction(LINE_FVF);
    const LineVertex axVertices[2] = {{xFrom.x, xFrom.y, xFrom.z, uColour}, {xTo.x, xTo.y, xTo.z, uColour}};
    // The count is in primitives, not vertices: one line reads both entries.
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::LineList, 1, axVertices, sizeof(LineVertex));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawLine2D
//   Pixel (x, y) covers x..x+1, y..y+1: the line runs between the end pixels' centres and is widened by half a
//   pixel on every side, so a horizontal or vertical line fills exactly the pixels from one end to the other.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawLine2D(f32 fStartX, f32 fStartY, f32 fEndX, f32 fEndY, u32 uColour)
{
    const f32 fDX = fEndX - fStartX;
    const f32 fDY = fEndY - fStartY;
    const f32 fLength = std::sqrt(fDX * fDX + fDY * fDY);
    // A line of no length has no direction, so it takes angle 0 and becomes an upright one-pixel
    // square.
    const f32 fAngle = fLength > 0.0f ? std::atan2(fDY, fDX) : 0.0f;
    Tevra_Quad2D xQuad = {};
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    // From (10, 5) to (13, 5) the length is 3: the centre is (12, 5.5) and the width 4, which
    // covers x from 10 to 14, the pixels 10, 11, 12 and 13.
    xQuad.SetRotatedRectangle((fStartX + fEndX) * 0.5f + 0.5f, (fStartY + fEndY) * 0.5f + 0.5f, fLength + 1.0f, 1.0f,
                              fAngle);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}

void Tevra_Direct3D_MiscRenderers::DrawPolygon(const Tevra_Vector_3* pxPoints, s32 iNumPoints, u32 uColour,
                                               bool bOutline)
{
    // Four copies serve the larger shape; a triangle leaves the last unread. The point count is
    // checked in DrawPolygonColoured.
    const u32 auColours[4] = {uColour, uColour, uColour, uColour};
    DrawPolygonColoured(pxPoints, iNumPoints, auColours, bOutline);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawPolygonColoured
//   An outline repeats the first point after the last and draws a strip of as many lines as points.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawPolygonColoured(const Tevra_Vector_3* pxPoints, s32 iNumPoints,
                                                       const u32* puColours, bool bOutline)
{
    // The count is checked before anything is copied, because it bounds the writes into the
    // five-entry array below. A null array returns without the assert.
    if (!TEVRA_VERIFY(iNumPoints == 3 || iNumPoints == 4, "invalid shape") || !pxPoints || !puColours)
        return;
    if (!Tevra_Direct3D::D3DDevice)
        return;
    LineVertex axVertices[5];
    for (s32 i = 0; i < iNumPoints; ++i)
        axVertices[i] = {pxPoints[i].x, pxPoints[i].y, pxPoints[i].z, puColours[i]};
    // The closing point lands at index 3 for a triangle and 4 for a quad. The filled form never
    // reads it.
    axVertices[iNumPoints] = axVertices[0];
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    rxStates.RequestTextureStageMode(0);
    Tevra_Direct3D_Shaders::SetFixedFunction(LINE_FVF);
    if (bOutline)
    {
        // A strip of n lines reads n + 1 vertices: a quad draws 0-1, 1-2, 2-3 and 3-0 from five.
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::LineStrip, static_cast<u32>(iNumPoints),
                                                   axVertices, sizeof(LineVertex));
        return;
    }
    // Only the filled form touches the cull preset, since lines have no winding. The points may
    // therefore run either way round.
    rxStates.RequestCullMode(0);
    // A triangle gives one primitive and a quad two, (0, 1, 2) and (0, 2, 3), so a quad's points
    // must follow its outline and not cross over.
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, static_cast<u32>(iNumPoints - 2),
                                               axVertices, sizeof(LineVertex));
    rxStates.RequestCullMode(CULL_COUNTER_CLOCKWISE);
}

// False means the input was refused: a side that is not positive, or a texture without its
// coordinate arrays. Without a device the quad is still counted and the result is true.
bool Tevra_Direct3D_MiscRenderers::DrawWorldQuad(f32 fWidth, f32 fHeight, const Tevra_Matrix& xOrientation,
                                                 const Tevra_Vector_3& xCentre, u32 uColour, s32 iTexture,
                                                 const f32* pfUs, const f32* pfVs, bool bDoubleSided)
{
    // Written as negated comparisons so that a NaN side is refused too; a test for <= 0 would let
    // it through.
    if (!(fWidth > 0.0f) || !(fHeight > 0.0f))
        return false;
    f32 afU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    f32 afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (iTexture != Tevra_Render_States::TEXTURE_NONE)
    {
        // Both arrays must hold four entries, in the order of the corners below.
        if (!TEVRA_VERIFY(pfUs && pfVs, "pfUs && pfVs"))
            return false;
        for (u32 u = 0; u < 4; ++u)
        {
            afU[u] = pfUs[u];
            afV[u] = pfVs[u];
        }
    }
    // Half the side goes each way from the centre: a width of 4 scales the first row by 2. The
    // rows are not normalised, so any scale in them stretches the quad.
    const Tevra_Vector_3 xAcross = Tevra_Vector_3(xOrientation.m[0], xOrientation.m[1], xOrientation.m[2]) * (fWidth * 0.5f);
    const Tevra_Vector_3 xUp = Tevra_Vector_3(xOrientation.m[3], xOrientation.m[4], xOrientation.m[5]) * (fHeight * 0.5f);
    // The corners go round the rectangle in step with the default texture coordinates; the fan and
    // the u, v pairs both rely on this order.
    const Tevra_Vector_3 axCorners[4] = {xCentre - xAcross - xUp, xCentre + xAcross - xUp, xCentre + xAcross + xUp,
                                         xCentre - xAcross + xUp};
    QuadVertex axVertices[4];
    for (u32 u = 0; u < 4; ++u)
        axVertices[u] = {axCorners[u].x, axCorners[u].y, axCorners[u].z, uColour, afU[u], afV[u]};
    Tevra_Render::AddPolygons(4, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    if (!Tevra_Direct3D::D3DDevice)
        return true;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestCullMode(0);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    rxStates.RequestTextureStageMode(0);
    if (iTexture == Tevra_Render_States::TEXTURE_STALE)
        rxStates.MarkTextureStale(0);
    else
        rxStates.RequestTextureIndex(0, iTexture);
    // A blended quad that wrote depth would hide whatever is drawn behind it later.
    rxStates.RequestZWriteEnable(false);
    Tevra_Direct3D_Shaders::SetFixedFunction(QUAD_FVF);
    // The corners are already in world space; a matrix left by an earlier object would move them
    // again.
    Tevra_Direct3D::D3DDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    // Culling is off: the second winding adds nothing to what shows, so both forms are one fan here.
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axVertices, sizeof(QuadVertex));
    (void)bDoubleSided;
    // Blending and depth writes go back for the opaque drawing that follows, while culling stays
    // off.
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestZWriteEnable(true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawDebugBox
//   Corner k takes the maximum of x, y and z for bits 0, 1 and 2 of k.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Direct3D_MiscRenderers::DrawDebugBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition,
                                                const Tevra_Matrix& xMatrix, u32 uColour, bool bOutline, s32 iFace,
                                                u32 uFaceColour)
{
    // A box flat along one axis, with equal minimum and maximum, is refused as well, and so is one
    // with a NaN bound.
    if (!(xBox.MinX < xBox.MaxX && xBox.MinY < xBox.MaxY && xBox.MinZ < xBox.MaxZ))
        return false;
    if (!Tevra_Direct3D::D3DDevice)
        return true;
    Tevra_Vector_3 axCorners[8];
    // Corner 5, binary 101, is (MaxX, MinY, MaxZ). The position is added after the matrix, so the
    // box turns about its own origin and the offset is not rotated.
    for (u32 u = 0; u < 8; ++u)
        axCorners[u] = xMatrix.Transform(Tevra_Vector_3((u & 1) ? xBox.MaxX : xBox.MinX, (u & 2) ? xBox.MaxY : xBox.MinY,
                                                        (u & 4) ? xBox.MaxZ : xBox.MinZ)) +
                       xPosition;
    // Each face's corners in order round it: face 2k is the minimum side of axis k.
    constexpr u8 FACES[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    // The two corners of an edge differ in a single bit: bit 0 for the first four edges (along x),
    // bit 1 for the next four (y) and bit 2 for the last four (z).
    constexpr u8 EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                 {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    // Needed by the face table: opposite faces list their corners in the same turning direction,
    // so one of each pair winds outwards and the other inwards.
    rxStates.RequestCullMode(0);
    rxStates.RequestZWriteEnable(false);
    Tevra_Direct3D_Shaders::SetFixedFunction(LINE_FVF);
    Tevra_Direct3D::D3DDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    auto Vertex = [&](u32 uCorner, u32 uVertexColour) {
        const Tevra_Vector_3& rxCorner = axCorners[uCorner];
        return LineVertex{rxCorner.x, rxCorner.y, rxCorner.z, uVertexColour};
    };
    // Splits a face along the diagonal from its first to its third corner: face 0 becomes (0, 2,
    // 6) and (0, 6, 4). The output must have room for six vertices.
    auto AddFace = [&](u32 uFace, u32 uFaceVertexColour, LineVertex* pxOut) {
        const u8* pucFace = FACES[uFace];
        const u8 aucOrder[6] = {pucFace[0], pucFace[1], pucFace[2], pucFace[0], pucFace[2], pucFace[3]};
        for (u32 u = 0; u < 6; ++u)
            pxOut[u] = Vertex(aucOrder[u], uFaceVertexColour);
    };
    if (bOutline)
    {
        LineVertex axLines[24];
        for (u32 u = 0; u < 12; ++u)
        {
            axLines[u * 2] = Vertex(EDGES[u][0], uColour);
            axLines[u * 2 + 1] = Vertex(EDGES[u][1], uColour);
        }
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::LineList, 12, axLines, sizeof(LineVertex));
    }
    else
    {
        // Six faces of two triangles make 36 vertices; face n starts at n * 6.
        LineVertex axTriangles[36];
        for (u32 uFace = 0; uFace < 6; ++uFace)
            AddFace(uFace, uColour, &axTriangles[uFace * 6]);
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 12, axTriangles,
                                                   sizeof(LineVertex));
    }
    // An index outside 0..5, such as -1, picks no face. The chosen one lies in the same plane as
    // the filled box, but with depth writes off the box has left no depth for it to contend with,
    // and it blends over the first colour.
    if (iFace >= 0 && iFace < 6)
    {
        LineVertex axFace[6];
        AddFace(static_cast<u32>(iFace), uFaceColour, axFace);
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 2, axFace, sizeof(LineVertex));
    }
    // Only depth writes are put back here; alpha blending and the disabled culling remain
    // requested.
    rxStates.RequestZWriteEnable(true);
    return true;
}
