#include "PC/SpecialFX/Tevra_Platform_PFX_Outlines.h"

#include <algorithm>
#include <cmath>

namespace
{
using Outline = Tevra_Platform_PFX_Outlines::Outline;

// Entries kept before the list starts again (frames come from the templates, so a level has few).
constexpr u32 MAX_ENTRIES = 256;
// How far beyond the reach of a texel's filter an outline stays, in texels: the rasteriser's and the
// interpolation's rounding.
constexpr f32 ROUNDING_MARGIN = 0.125f;

Outline WholeFrame()
{
    Outline xWhole;
    xWhole.m_uCorners = 4;
    xWhole.m_bWhole = true;
    const f32 afS[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const f32 afT[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::copy(afS, afS + 4, xWhole.m_afS);
    std::copy(afT, afT + 4, xWhole.m_afT);
    return xWhole;
}

struct Point
{
    f32 fX;
    f32 fY;
};

// The convex polygon cut to the side a x + b y <= c of a line; the number of corners left.
u32 ClipPolygon(const Point* pxIn, u32 uIn, f32 fA, f32 fB, f32 fC, Point* pxOut)
{
    u32 uOut = 0;
    for (u32 u = 0; u < uIn; ++u)
    {
        const Point& rxFrom = pxIn[(u + uIn - 1) % uIn];
        const Point& rxTo = pxIn[u];
        const f32 fFrom = fA * rxFrom.fX + fB * rxFrom.fY - fC;
        const f32 fTo = fA * rxTo.fX + fB * rxTo.fY - fC;
        if ((fFrom > 0.0f) != (fTo > 0.0f))
        {
            const f32 fAlong = fFrom / (fFrom - fTo);
            pxOut[uOut++] = {rxFrom.fX + (rxTo.fX - rxFrom.fX) * fAlong, rxFrom.fY + (rxTo.fY - rxFrom.fY) * fAlong};
        }
        if (fTo <= 0.0f)
            pxOut[uOut++] = rxTo;
    }
    return uOut;
}
} // namespace

void Tevra_Platform_PFX_Outlines::SetAtlas(const u32* puTexels, u32 uWidth, u32 uHeight)
{
    m_axEntries.clear();
    m_aucAlpha.clear();
    m_uWidth = 0;
    m_uHeight = 0;
    if (!puTexels || uWidth == 0 || uHeight == 0)
        return;
    m_aucAlpha.resize(static_cast<std::size_t>(uWidth) * uHeight);
    for (std::size_t u = 0; u < m_aucAlpha.size(); ++u)
        m_aucAlpha[u] = static_cast<u8>(puTexels[u] >> 24);
    m_uWidth = uWidth;
    m_uHeight = uHeight;
}

const Tevra_Platform_PFX_Outlines::Outline& Tevra_Platform_PFX_Outlines::Find(f32 fU0, f32 fV0, f32 fU1, f32 fV1)
{
    for (const Entry& rxEntry : m_axEntries)
        if (rxEntry.afRect[0] == fU0 && rxEntry.afRect[1] == fV0 && rxEntry.afRect[2] == fU1 &&
            rxEntry.afRect[3] == fV1)
            return rxEntry.xOutline;
    if (m_axEntries.size() >= MAX_ENTRIES)
        m_axEntries.clear();
    m_axEntries.push_back({{fU0, fV0, fU1, fV1}, Compute(fU0, fV0, fU1, fV1)});
    return m_axEntries.back().xOutline;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX_Outlines::Compute
//   In texels (texel j covering [j, j + 1]), linear filtering at x reads texel j with a weight above 0 for x in
//   (j - 0.5, j + 1.5); clamping makes the first and the last texel reach on to the atlas's edge. The reaches of
//   the texels with alpha, cut to the frame, give the polygon's extent along x, y, x + y and x - y.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Platform_PFX_Outlines::Outline Tevra_Platform_PFX_Outlines::Compute(f32 fU0, f32 fV0, f32 fU1, f32 fV1) const
{
    if (!IsKnown() || !(fU0 >= 0.0f) || !(fV0 >= 0.0f) || !(fU1 <= 1.0f) || !(fV1 <= 1.0f) || !(fU1 > fU0) ||
        !(fV1 > fV0))
        return WholeFrame();
    const f32 fWidth = static_cast<f32>(m_uWidth);
    const f32 fHeight = static_cast<f32>(m_uHeight);
    const f32 fX0 = fU0 * fWidth, fX1 = fU1 * fWidth, fY0 = fV0 * fHeight, fY1 = fV1 * fHeight;
    const auto FirstTexel = [](f32 fFrom) { return static_cast<u32>(std::max(0.0f, std::floor(fFrom - 1.5f))); };
    const auto LastTexel = [](f32 fTo, u32 uSide) {
        return static_cast<u32>(std::min(static_cast<f32>(uSide - 1), std::ceil(fTo + 0.5f)));
    };
    const u32 uFirstX = FirstTexel(fX0), uLastX = LastTexel(fX1, m_uWidth);
    const u32 uFirstY = FirstTexel(fY0), uLastY = LastTexel(fY1, m_uHeight);

    bool bAny = false;
    f32 fMinX = fX1, fMaxX = fX0, fMinY = fY1, fMaxY = fY0;
    f32 fMinSum = fX1 + fY1, fMaxSum = fX0 + fY0, fMinDifference = fX1 - fY0, fMaxDifference = fX0 - fY1;
    for (u32 uY = uFirstY; uY <= uLastY; ++uY)
    {
        const f32 fTexelY = static_cast<f32>(uY);
        const f32 fTop = std::max(fY0, uY == 0 ? fY0 : fTexelY - 0.5f - ROUNDING_MARGIN);
        const f32 fBottom = std::min(fY1, uY + 1 == m_uHeight ? fY1 : fTexelY + 1.5f + ROUNDING_MARGIN);
        if (fTop > fBottom)
            continue;
        const u8* pucRow = &m_aucAlpha[static_cast<std::size_t>(uY) * m_uWidth];
        for (u32 uX = uFirstX; uX <= uLastX; ++uX)
        {
            if (pucRow[uX] == 0)
                continue;
            const f32 fTexelX = static_cast<f32>(uX);
            const f32 fLeft = std::max(fX0, uX == 0 ? fX0 : fTexelX - 0.5f - ROUNDING_MARGIN);
            const f32 fRight = std::min(fX1, uX + 1 == m_uWidth ? fX1 : fTexelX + 1.5f + ROUNDING_MARGIN);
            if (fLeft > fRight)
                continue;
            bAny = true;
            fMinX = std::min(fMinX, fLeft);
            fMaxX = std::max(fMaxX, fRight);
            fMinY = std::min(fMinY, fTop);
            fMaxY = std::max(fMaxY, fBottom);
            fMinSum = std::min(fMinSum, fLeft + fTop);
            fMaxSum = std::max(fMaxSum, fRight + fBottom);
            fMinDifference = std::min(fMinDifference, fLeft - fBottom);
            fMaxDifference = std::max(fMaxDifference, fRight - fTop);
        }
    }
    Outline xOutline;
    if (!bAny)
        return xOutline;

    // The box, cut by the four diagonal edges: each cut adds a corner at most, so eight at most.
    Point axA[MAX_CORNERS + 4] = {{fMinX, fMinY}, {fMaxX, fMinY}, {fMaxX, fMaxY}, {fMinX, fMaxY}};
    Point axB[MAX_CORNERS + 4];
    u32 uCorners = 4;
    uCorners = ClipPolygon(axA, uCorners, 1.0f, 1.0f, fMaxSum, axB);
    uCorners = ClipPolygon(axB, uCorners, -1.0f, -1.0f, -fMinSum, axA);
    uCorners = ClipPolygon(axA, uCorners, 1.0f, -1.0f, fMaxDifference, axB);
    uCorners = ClipPolygon(axB, uCorners, -1.0f, 1.0f, -fMinDifference, axA);
    // Corners that coincide (a cut through a corner of the box) are kept once.
    for (u32 u = 0; u < uCorners && xOutline.m_uCorners < MAX_CORNERS; ++u)
    {
        const f32 fS = std::clamp((axA[u].fX - fX0) / (fX1 - fX0), 0.0f, 1.0f);
        const f32 fT = std::clamp((axA[u].fY - fY0) / (fY1 - fY0), 0.0f, 1.0f);
        const u32 uLast = xOutline.m_uCorners - 1;
        if (xOutline.m_uCorners > 0 && fS == xOutline.m_afS[uLast] && fT == xOutline.m_afT[uLast])
            continue;
        if (xOutline.m_uCorners > 0 && fS == xOutline.m_afS[0] && fT == xOutline.m_afT[0])
            continue;
        xOutline.m_afS[xOutline.m_uCorners] = fS;
        xOutline.m_afT[xOutline.m_uCorners] = fT;
        ++xOutline.m_uCorners;
    }
    return xOutline;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_PFX_Outlines::Cut
//   Corner 0 of the quad has the frame's left, top coordinates unless the particle is mirrored; corner 1 moves
//   along u, corner 3 along v. A corner at (s, t) of the outline lies at corner 0 plus s' of the way to corner 1
//   and t' of the way to corner 3, s' and t' being s and t turned round where the quad is mirrored.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Platform_PFX_Outlines::Cut(const Tevra_PFX_Vertex* pxQuad, Tevra_PFX_Vertex* pxOut)
{
    const Tevra_PFX_Vertex& rxOrigin = pxQuad[0];
    const Tevra_PFX_Vertex& rxAlongU = pxQuad[1];
    const Tevra_PFX_Vertex& rxAlongV = pxQuad[3];
    if ((rxOrigin.m_uColour >> 24) == 0)
        return 0;
    const f32 fU0 = std::min(rxOrigin.m_fU0, rxAlongU.m_fU0), fU1 = std::max(rxOrigin.m_fU0, rxAlongU.m_fU0);
    const f32 fV0 = std::min(rxOrigin.m_fV0, rxAlongV.m_fV0), fV1 = std::max(rxOrigin.m_fV0, rxAlongV.m_fV0);
    const Outline& rxOutline = Find(fU0, fV0, fU1, fV1);
    u32 uCorners = rxOutline.m_uCorners;
    if (uCorners == 0)
        return 0;
    if (rxOutline.m_bWhole)
    {
        std::copy(pxQuad, pxQuad + 4, pxOut);
    }
    else
    {
        const bool bTurnS = rxOrigin.m_fU0 != fU0;
        const bool bTurnT = rxOrigin.m_fV0 != fV0;
        for (u32 u = 0; u < uCorners; ++u)
        {
            const f32 fS = bTurnS ? 1.0f - rxOutline.m_afS[u] : rxOutline.m_afS[u];
            const f32 fT = bTurnT ? 1.0f - rxOutline.m_afT[u] : rxOutline.m_afT[u];
            const auto Place = [&](f32 fOrigin, f32 fU, f32 fV) {
                return fOrigin + fS * (fU - fOrigin) + fT * (fV - fOrigin);
            };
            Tevra_PFX_Vertex& rxOut = pxOut[u];
            rxOut.m_fX = Place(rxOrigin.m_fX, rxAlongU.m_fX, rxAlongV.m_fX);
            rxOut.m_fY = Place(rxOrigin.m_fY, rxAlongU.m_fY, rxAlongV.m_fY);
            rxOut.m_fZ = Place(rxOrigin.m_fZ, rxAlongU.m_fZ, rxAlongV.m_fZ);
            rxOut.m_uColour = rxOrigin.m_uColour;
            rxOut.m_fU0 = Place(rxOrigin.m_fU0, rxAlongU.m_fU0, rxAlongV.m_fU0);
            rxOut.m_fV0 = Place(rxOrigin.m_fV0, rxAlongU.m_fV0, rxAlongV.m_fV0);
            rxOut.m_fU1 = Place(rxOrigin.m_fU1, rxAlongU.m_fU1, rxAlongV.m_fU1);
            rxOut.m_fV1 = Place(rxOrigin.m_fV1, rxAlongU.m_fV1, rxAlongV.m_fV1);
            rxOut.m_fCrossfade = rxOrigin.m_fCrossfade;
        }
    }
    for (u32 u = uCorners; u < MAX_CORNERS; ++u)
        pxOut[u] = pxOut[uCorners - 1];
    return uCorners;
}

void Tevra_Platform_PFX_Outlines::BuildIndices(u16* puIndices)
{
    for (u32 uParticle = 0; uParticle < Tevra_Platform_PFX_Vertices::BATCH_PARTICLES; ++uParticle)
    {
        const u32 uBase = uParticle * MAX_CORNERS;
        for (u32 uTriangle = 0; uTriangle < MAX_CORNERS - 2; ++uTriangle)
        {
            u16* puTriangle = puIndices + uParticle * INDICES_PER_PARTICLE + 3 * uTriangle;
            puTriangle[0] = static_cast<u16>(uBase);
            puTriangle[1] = static_cast<u16>(uBase + uTriangle + 1);
            puTriangle[2] = static_cast<u16>(uBase + uTriangle + 2);
        }
    }
}
