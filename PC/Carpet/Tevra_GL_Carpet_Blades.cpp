/*
 * Writes the vertices of ground cover blades for a batch of mesh polygons. FillBatch walks the
 * batch and gives GeneratePolygon whatever space is left; that checks the indices it follows, then
 * places each blade by two random draws and blends the three corners by the resulting weights.
 * GetBatchVertexNeed gives the space a batch asks for. The random stream starts from the polygon's
 * seed, so changing the number or order of draws moves the blades.
 */
#include "PC/Carpet/Tevra_GL_Carpet_Blades.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"

namespace
{
// A unit value (colour component, density) as a byte, truncated. Values from the file outside 0..1 (or not a
// number) are held to it first: the conversion of a float out of a byte's range is undefined.
u8 UnitToByte(f32 fValue)
{
    // The negated test is true for a value that is not a number as well as for zero and below. In
    // between, 0.5 becomes 127.5 and is stored as 127.
    if (!(fValue > 0.0f))
        return 0;
    if (fValue >= 1.0f)
        return 255;
    return static_cast<u8>(fValue * 255.0f);
}

// One draw of 0..255: the generator's top byte, its best-mixed bits.
f32 DrawUnit(Tevra_RandomStream& rxRandom)
{
    // Dividing by 255 and not 256 lets a draw reach exactly 1, so blades can stand on the corners
    // and edges.
    return static_cast<f32>(rxRandom.Next() >> 24) / 255.0f;
}
} // namespace

void Tevra_Carpet_Blades::FoldWeights(f32 fA, f32 fB, f32& rfA, f32& rfB, f32& rfC)
{
    // Draws of 0.8 and 0.6 would leave -0.4 for the third corner, a point outside the triangle;
    // folded they are 0.2 and 0.4, with 0.4 left.
    if (fA + fB > 1.0f)
    {
        fA = 1.0f - fA;
        fB = 1.0f - fB;
    }
    rfA = fA;
    rfB = fB;
    rfC = 1.0f - (fA + fB);
}

u64 Tevra_Carpet_Blades::GetBatchVertexNeed(const CGRMesh& xMesh, const CGRBatch& xBatch)
{
    u64 uNeed = 0;
    for (u32 u = 0; u < xBatch.m_uPolygonCount; ++u)
    {
        // Added in 64 bits so that a large first polygon cannot wrap round to a valid index.
        // Polygons past the mesh add nothing to the need.
        const u64 uPolygon = static_cast<u64>(xBatch.m_uFirstPolygon) + u;
        if (uPolygon < xMesh.m_uPolygonCount)
            uNeed += static_cast<u64>(xMesh.m_pxPolygons[uPolygon].m_uBladeCount) * VERTICES_PER_BLADE;
    }
    return uNeed;
}

u32 Tevra_Carpet_Blades::GeneratePolygon(const CGRMesh& xMesh, u32 uPolygon, CGRBladeVertex* pxOut, u32 uSpace)
{
    if (!Tevra_InputRefusal::Verify(uPolygon < xMesh.m_uPolygonCount, "CGRMesh Polygon Index not in range (%u)",
                                    uPolygon))
        return 0;
    const CGRPolygon& rxPolygon = xMesh.m_pxPolygons[uPolygon];
    // Each index is checked before it is followed, so the order of these tests matters.
    if (!Tevra_InputRefusal::Verify(rxPolygon.m_uPolygonStyle < xMesh.m_uPolygonStyleCount,
                                    "Polygon Style index (%u) is too high", rxPolygon.m_uPolygonStyle))
        return 0;
    const CGRPolygonStyle& rxPolygonStyle = xMesh.m_pxPolygonStyles[rxPolygon.m_uPolygonStyle];
    for (u32 uVertex : rxPolygon.m_auVertices)
        if (!Tevra_InputRefusal::Verify(uVertex < xMesh.m_uVertexCount, "CGR vertex index (%u) is out of range",
                                        uVertex))
            return 0;
    const CGRVertex* apxCorner[3] = {&xMesh.m_pxVertices[rxPolygon.m_auVertices[0]],
                                     &xMesh.m_pxVertices[rxPolygon.m_auVertices[1]],
                                     &xMesh.m_pxVertices[rxPolygon.m_auVertices[2]]};

    u32 uBlades = rxPolygon.m_uBladeCount;
    // The division rounds down to whole blades: room for 30 vertices takes 7 blades, or 28
    // vertices.
    if (!Tevra_InputRefusal::Verify(uBlades <= uSpace / VERTICES_PER_BLADE,
                                    "CGR Too many vertices have been used (%u blades, room for %u)", uBlades,
                                    uSpace / VERTICES_PER_BLADE))
        uBlades = uSpace / VERTICES_PER_BLADE;

    Tevra_RandomStream xRandom(rxPolygon.m_uSeed);
    CGRBladeVertex* pxVertex = pxOut;
    for (u32 uBlade = 0; uBlade < uBlades; ++uBlade)
    {
        const u32 uStyle = rxPolygonStyle.m_auStyles[uBlade % CGRPolygonStyle::NUM_ENTRIES];
        // Checked per blade, as the entries of a polygon style may differ; the blades before a bad
        // entry stay written and counted.
        if (!Tevra_InputRefusal::Verify(uStyle < xMesh.m_uStyleCount, "Style index (%u) is out of range", uStyle))
            break;
        // Two separate statements fix which draw comes first; as arguments of one call their order
        // would be left to the compiler.
        const f32 fDrawA = DrawUnit(xRandom);
        const f32 fDrawB = DrawUnit(xRandom);
        f32 afWeight[3];
        FoldWeights(fDrawA, fDrawB, afWeight[0], afWeight[1], afWeight[2]);

        CGRBladeVertex xBlade = {};
        f32 afColour[3] = {}; // blue, green, red
        f32 fDensity = 0.0f;
        for (u32 uCorner = 0; uCorner < 3; ++uCorner)
        {
            const CGRVertex& rxCorner = *apxCorner[uCorner];
            for (u32 u = 0; u < 3; ++u)
            {
                xBlade.m_afPosition[u] += rxCorner.m_afPosition[u] * afWeight[uCorner];
                afColour[u] += rxCorner.m_afColour[u] * afWeight[uCorner];
            }
            fDensity += rxCorner.m_fDensity * afWeight[uCorner];
        }
        const f32 fBlend = xMesh.m_pxStyles[uStyle].m_afValues[STYLE_DENSITY_BLEND];
        // The components are held as blue, green, red, so index 2 goes to the red bits at 16.
        xBlade.m_uColour = 0xFF000000u | (static_cast<u32>(UnitToByte(afColour[2])) << 16) |
                           (static_cast<u32>(UnitToByte(afColour[1])) << 8) | UnitToByte(afColour[0]);
        xBlade.m_ucVariation = static_cast<u8>((uBlade + rxPolygon.m_uSeed) % 16);
        xBlade.m_ucStyle = static_cast<u8>(uStyle);
        // A density of 0.6 with a blend of 0.25 becomes 0.6 + 0.4 * 0.25 = 0.7, stored as 178.
        xBlade.m_ucDensity = UnitToByte(fDensity + (1.0f - fDensity) * fBlend);
        // The four vertices differ only in their corner number.
        for (u8 ucCorner = 0; ucCorner < VERTICES_PER_BLADE; ++ucCorner)
        {
            *pxVertex = xBlade;
            pxVertex->m_ucCorner = ucCorner;
            ++pxVertex;
        }
    }
    return static_cast<u32>(pxVertex - pxOut);
}

u32 Tevra_Carpet_Blades::FillBatch(const CGRMesh& xMesh, const CGRBatch& xBatch, CGRBladeVertex* pxOut, u32 uSpace)
{
    u32 uWritten = 0;
    for (u32 u = 0; u < xBatch.m_uPolygonCount && uWritten < uSpace; ++u)
    {
        const u64 uPolygon = static_cast<u64>(xBatch.m_uFirstPolygon) + u;
        // Polygons are taken in rising order, so once one is past the mesh the rest are too, and
        // the walk ends with what is written so far.
        if (uPolygon >= xMesh.m_uPolygonCount)
        {
            Tevra_InputRefusal::Report("CGR batch runs past the mesh's polygons.");
            break;
        }
        uWritten += GeneratePolygon(xMesh, static_cast<u32>(uPolygon), pxOut + uWritten, uSpace - uWritten);
    }
    return uWritten;
}
