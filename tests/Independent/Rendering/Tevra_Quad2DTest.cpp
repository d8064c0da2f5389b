/*
 * Checks the corner positions and texture coordinates that a 2D quad computes for clipped and
 * rotated rectangles. Corners run top-left, top-right, bottom-right, bottom-left, with y growing
 * downwards. A clipped quad takes its texture rectangle first and its position second, because
 * clipping trims the coordinates already there. Clipping marks the position as set when something
 * is left to draw; the rotated rectangle leaves that flag false.
 */
#include "Independent/Rendering/Tevra_Quad2D.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
Tevra_Quad2D TexturedQuad()
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    return xQuad;
}

void ExpectCorners(const Tevra_Quad2D& rxQuad, const f32 (&afX)[4], const f32 (&afY)[4], const char* pcWhat)
{
    for (u32 u = 0; u < 4; ++u)
    {
        EXPECT_NEAR(rxQuad.m_afX[u], afX[u], 1e-4f) << pcWhat << " corner " << u;
        EXPECT_NEAR(rxQuad.m_afY[u], afY[u], 1e-4f) << pcWhat << " corner " << u;
    }
}
} // namespace

TEST(Quad2D, ClippingCutsTheRectangleAndItsTextureTogether)
{
    // Rectangles are left, top, width, height. In the second case x runs from -10 to 30, so 10 of
    // 40 are cut and u starts at 0.25; y runs from -10 to 10, so 10 of 20 are cut and v starts at
    // 0.5.
    const struct
    {
        const char* pcName;
        f32 afRect[4];
        f32 afClip[4];
        f32 afX[4];
        f32 afY[4];
        f32 afU[2]; // left, right
        f32 afV[2]; // top, bottom
    } axCases[] = {
        {"inside", {10, 10, 20, 20}, {0, 0, 100, 100}, {10, 30, 30, 10}, {10, 10, 30, 30}, {0, 1}, {0, 1}},
        {"cut on the left and top", {-10, -10, 40, 20}, {0, 0, 100, 100}, {0, 30, 30, 0}, {0, 0, 10, 10},
         {0.25f, 1}, {0.5f, 1}},
        {"cut on the right and bottom", {80, 90, 40, 20}, {0, 0, 100, 100}, {80, 100, 100, 80}, {90, 90, 100, 100},
         {0, 0.5f}, {0, 0.5f}},
    };
    for (const auto& rxCase : axCases)
    {
        // A fresh zeroed quad for each case, so a position flag found true below was set by this
        // call.
        Tevra_Quad2D xQuad = TexturedQuad();
        xQuad.SetClippedRectangle(rxCase.afRect[0], rxCase.afRect[1], rxCase.afRect[2], rxCase.afRect[3],
                                  rxCase.afClip[0], rxCase.afClip[1], rxCase.afClip[2], rxCase.afClip[3]);
        ExpectCorners(xQuad, rxCase.afX, rxCase.afY, rxCase.pcName);
        EXPECT_NEAR(xQuad.m_afU[0], rxCase.afU[0], 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xQuad.m_afU[1], rxCase.afU[1], 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xQuad.m_afU[2], rxCase.afU[1], 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xQuad.m_afV[0], rxCase.afV[0], 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xQuad.m_afV[3], rxCase.afV[1], 1e-5f) << rxCase.pcName;
        EXPECT_TRUE(xQuad.m_bPositionSet) << rxCase.pcName;
    }

    // Wholly outside: a zero quad, flags as they were.
    Tevra_Quad2D xOutside = TexturedQuad();
    // Only x misses the clip area, 200 being beyond 100, while y from 10 to 30 lies inside it: one
    // axis is enough to empty the quad. The texture coordinates of 1 set before must be wiped too.
    xOutside.SetClippedRectangle(200, 10, 20, 20, 0, 0, 100, 100);
    for (u32 u = 0; u < 4; ++u)
        EXPECT_TRUE(xOutside.m_afX[u] == 0.0f && xOutside.m_afY[u] == 0.0f && xOutside.m_afU[u] == 0.0f &&
                    xOutside.m_afV[u] == 0.0f);
    EXPECT_FALSE(xOutside.m_bPositionSet);
}

TEST(Quad2D, RotationTurnsTheCornersAboutTheCentre)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0, 0, 1, 1);
    // Centre, size, then the angle in radians. The 20 x 10 rectangle comes out 10 wide and 20
    // high, from 45 to 55 and from 30 to 50.
    xQuad.SetRotatedRectangle(50.0f, 40.0f, 20.0f, 10.0f, 3.14159265f * 0.5f);
    // A quarter turn takes the top-left corner (-10, -5) to (5, -10), as y grows down the screen.
    ExpectCorners(xQuad, {55.0f, 55.0f, 45.0f, 45.0f}, {30.0f, 50.0f, 50.0f, 30.0f}, "quarter turn");
    EXPECT_FALSE(xQuad.m_bPositionSet);
}
