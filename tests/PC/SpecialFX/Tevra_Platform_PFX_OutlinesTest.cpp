// The outlines particles are cut to: every point of a frame at which linear filtering (clamped at the atlas's
// edges) reads some alpha lies inside its frame's outline, clear corners are left out, and a quad cut to its outline
// keeps its texture where it lay, mirrored or not.

#include "PC/SpecialFX/Tevra_Platform_PFX_Outlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using Outlines = Tevra_Platform_PFX_Outlines;
constexpr u32 SIDE = 32;

// A 32 x 32 atlas of four 16 x 16 frames: a round puff (texels within 6 of (8, 8)) top left; top right, single
// texels on its left edge (row 3) and in the atlas's corner; the bottom half clear.
std::vector<u32> MakeAtlas()
{
    std::vector<u32> auTexels(SIDE * SIDE, 0x00FFFFFFu);
    for (u32 uY = 0; uY < 16; ++uY)
        for (u32 uX = 0; uX < 16; ++uX)
            if (std::hypot(static_cast<f32>(uX) - 8.0f, static_cast<f32>(uY) - 8.0f) < 6.0f)
                auTexels[uY * SIDE + uX] = 0x88FFFFFFu;
    auTexels[3 * SIDE + 16] = 0xFFFFFFFFu;
    auTexels[15 * SIDE + 31] = 0x11FFFFFFu;
    return auTexels;
}

// The alpha linear filtering reads at texel coordinates (x, y), the atlas's edges clamped.
f32 Sample(const std::vector<u32>& rxTexels, f32 fX, f32 fY)
{
    const f32 fFloorX = std::floor(fX - 0.5f), fFloorY = std::floor(fY - 0.5f);
    const f32 fA = fX - 0.5f - fFloorX, fB = fY - 0.5f - fFloorY;
    const auto Alpha = [&](f32 fTexelX, f32 fTexelY) {
        const u32 uX = static_cast<u32>(std::clamp(fTexelX, 0.0f, SIDE - 1.0f));
        const u32 uY = static_cast<u32>(std::clamp(fTexelY, 0.0f, SIDE - 1.0f));
        return static_cast<f32>(rxTexels[uY * SIDE + uX] >> 24);
    };
    return (1 - fA) * (1 - fB) * Alpha(fFloorX, fFloorY) + fA * (1 - fB) * Alpha(fFloorX + 1, fFloorY) +
           (1 - fA) * fB * Alpha(fFloorX, fFloorY + 1) + fA * fB * Alpha(fFloorX + 1, fFloorY + 1);
}

bool Inside(const Outlines::Outline& rxOutline, f32 fS, f32 fT)
{
    // Convex, either winding: the point is on the same side of every edge.
    bool bLeft = false, bRight = false;
    for (u32 u = 0; u < rxOutline.m_uCorners; ++u)
    {
        const u32 uNext = (u + 1) % rxOutline.m_uCorners;
        const f32 fCross = (rxOutline.m_afS[uNext] - rxOutline.m_afS[u]) * (fT - rxOutline.m_afT[u]) -
                           (rxOutline.m_afT[uNext] - rxOutline.m_afT[u]) * (fS - rxOutline.m_afS[u]);
        bLeft |= fCross > 1e-6f;
        bRight |= fCross < -1e-6f;
    }
    return !(bLeft && bRight);
}

f32 Area(const Outlines::Outline& rxOutline)
{
    f32 fTwice = 0.0f;
    for (u32 u = 0; u < rxOutline.m_uCorners; ++u)
    {
        const u32 uNext = (u + 1) % rxOutline.m_uCorners;
        fTwice += rxOutline.m_afS[u] * rxOutline.m_afT[uNext] - rxOutline.m_afS[uNext] * rxOutline.m_afT[u];
    }
    return std::fabs(fTwice) * 0.5f;
}

struct Frame
{
    const char* pcName;
    f32 fU0, fV0, fU1, fV1;
};
} // namespace

TEST(Tevra_Platform_PFX_Outlines, EveryPointThatCanShowIsInsideItsFramesOutline)
{
    const std::vector<u32> auTexels = MakeAtlas();
    Outlines xOutlines;
    xOutlines.SetAtlas(auTexels.data(), SIDE, SIDE);
    for (const Frame& rxFrame : {Frame{"puff", 0.0f, 0.0f, 0.5f, 0.5f}, Frame{"edges", 0.5f, 0.0f, 1.0f, 0.5f}})
    {
        const Outlines::Outline& rxOutline = xOutlines.Find(rxFrame.fU0, rxFrame.fV0, rxFrame.fU1, rxFrame.fV1);
        ASSERT_GE(rxOutline.m_uCorners, 3u) << rxFrame.pcName;
        ASSERT_LE(rxOutline.m_uCorners, Outlines::MAX_CORNERS) << rxFrame.pcName;
        constexpr u32 STEPS = 97;
        for (u32 uJ = 0; uJ <= STEPS; ++uJ)
            for (u32 uI = 0; uI <= STEPS; ++uI)
            {
                const f32 fS = static_cast<f32>(uI) / STEPS, fT = static_cast<f32>(uJ) / STEPS;
                const f32 fX = (rxFrame.fU0 + fS * (rxFrame.fU1 - rxFrame.fU0)) * SIDE;
                const f32 fY = (rxFrame.fV0 + fT * (rxFrame.fV1 - rxFrame.fV0)) * SIDE;
                if (Sample(auTexels, fX, fY) > 0.0f)
                    ASSERT_TRUE(Inside(rxOutline, fS, fT)) << rxFrame.pcName << " shows at texel (" << fX << ", " << fY
                                                           << ") outside its outline";
            }
    }
    EXPECT_LT(Area(xOutlines.Find(0.0f, 0.0f, 0.5f, 0.5f)), 0.75f) << "the puff's clear corners are left out";
    EXPECT_LT(Area(xOutlines.Find(0.5f, 0.0f, 1.0f, 0.5f)), 0.5f);
    EXPECT_EQ(xOutlines.Find(0.0f, 0.5f, 0.5f, 1.0f).m_uCorners, 0u) << "a clear frame shows nothing";

    const Outlines::Outline& rxOutside = xOutlines.Find(0.5f, 0.5f, 1.5f, 1.0f);
    EXPECT_TRUE(rxOutside.m_bWhole) << "a frame reaching outside the atlas is drawn whole";
    xOutlines.SetAtlas(nullptr, 0, 0);
    EXPECT_TRUE(xOutlines.Find(0.0f, 0.0f, 0.5f, 0.5f).m_bWhole) << "without the atlas every frame is whole";
}

TEST(Tevra_Platform_PFX_Outlines, ACutQuadKeepsItsTextureWhereItLay)
{
    const std::vector<u32> auTexels = MakeAtlas();
    Outlines xOutlines;
    xOutlines.SetAtlas(auTexels.data(), SIDE, SIDE);
    // A skewed parallelogram in space; the top-right frame (texels near its left edge) in each mirroring.
    const f32 afOrigin[3] = {1.0f, 2.0f, 5.0f}, afAlongU[3] = {2.0f, 0.5f, 0.0f}, afAlongV[3] = {0.3f, 1.5f, 1.0f};
    for (u32 uMirror = 0; uMirror < 4; ++uMirror)
    {
        const f32 fLeft = uMirror & 1 ? 1.0f : 0.5f, fRight = uMirror & 1 ? 0.5f : 1.0f;
        const f32 fTop = uMirror & 2 ? 0.5f : 0.0f, fBottom = uMirror & 2 ? 0.0f : 0.5f;
        Tevra_PFX_Vertex axQuad[4];
        const f32 afS[4] = {0, 1, 1, 0}, afT[4] = {0, 0, 1, 1};
        for (u32 u = 0; u < 4; ++u)
            axQuad[u] = {afOrigin[0] + afS[u] * afAlongU[0] + afT[u] * afAlongV[0],
                         afOrigin[1] + afS[u] * afAlongU[1] + afT[u] * afAlongV[1],
                         afOrigin[2] + afS[u] * afAlongU[2] + afT[u] * afAlongV[2],
                         0x80C0A040u,
                         afS[u] ? fRight : fLeft,
                         afT[u] ? fBottom : fTop,
                         0.0f,
                         0.0f,
                         1.0f};
        Tevra_PFX_Vertex axCut[Outlines::MAX_CORNERS];
        const u32 uCorners = xOutlines.Cut(axQuad, axCut);
        ASSERT_GE(uCorners, 3u) << "mirroring " << uMirror;
        for (u32 u = 0; u < Outlines::MAX_CORNERS; ++u)
        {
            const Tevra_PFX_Vertex& rxCorner = axCut[u];
            // Where the corner's texture coordinates lie on the quad.
            const f32 fS = (rxCorner.m_fU0 - fLeft) / (fRight - fLeft), fT = (rxCorner.m_fV0 - fTop) / (fBottom - fTop);
            EXPECT_NEAR(rxCorner.m_fX, afOrigin[0] + fS * afAlongU[0] + fT * afAlongV[0], 1e-4f) << uMirror;
            EXPECT_NEAR(rxCorner.m_fY, afOrigin[1] + fS * afAlongU[1] + fT * afAlongV[1], 1e-4f) << uMirror;
            EXPECT_NEAR(rxCorner.m_fZ, afOrigin[2] + fS * afAlongU[2] + fT * afAlongV[2], 1e-4f) << uMirror;
            EXPECT_EQ(rxCorner.m_uColour, 0x80C0A040u);
            // The frame's own outline (not turned round with the quad): its texels are where they were.
            bool bFound = false;
            const Outlines::Outline& rxOutline = xOutlines.Find(0.5f, 0.0f, 1.0f, 0.5f);
            for (u32 uOutline = 0; uOutline < rxOutline.m_uCorners; ++uOutline)
                bFound |= std::fabs(rxOutline.m_afS[uOutline] - (rxCorner.m_fU0 - 0.5f) * 2.0f) < 1e-5f &&
                          std::fabs(rxOutline.m_afT[uOutline] - rxCorner.m_fV0 * 2.0f) < 1e-5f;
            EXPECT_TRUE(bFound) << "mirroring " << uMirror << ": a corner at (" << rxCorner.m_fU0 << ", "
                                << rxCorner.m_fV0 << ") is not one of the frame's outline";
        }
    }

    Tevra_PFX_Vertex axQuad[4] = {};
    for (u32 u = 0; u < 4; ++u)
        axQuad[u] = {static_cast<f32>(u & 1), static_cast<f32>(u >> 1), 0.0f, 0x00FFFFFFu,
                     u == 1 || u == 2 ? 0.5f : 0.0f, u >= 2 ? 0.5f : 0.0f, 0.0f, 0.0f, 1.0f};
    Tevra_PFX_Vertex axCut[Outlines::MAX_CORNERS];
    EXPECT_EQ(xOutlines.Cut(axQuad, axCut), 0u) << "a particle without alpha is left out";
}
