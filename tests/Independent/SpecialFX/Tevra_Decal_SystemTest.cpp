// Decals: cutting the level's triangles to the decal's box (one strip per facing triangle, none on a wall at right
// angles), texture coordinates over the template's cell, the clipping step, the ring's wrap and flattening, and
// the level reset.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/SpecialFX/Tevra_DecalTemplate.h"
#include "Independent/SpecialFX/Tevra_DecalVertex.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"
#include "PC/SpecialFX/Tevra_Platform_DecalBuffer.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
std::vector<Tevra_CollisionPolygon> s_xPolygons;
Tevra_DecalTemplate s_xTemplate;

u32 Polygons(const Tevra_BoundingBox&, const Tevra_CollisionPolygon** ppxPolygons)
{
    *ppxPolygons = s_xPolygons.data();
    return static_cast<u32>(s_xPolygons.size());
}

const Tevra_DecalTemplate* Template(u32 uID)
{
    return uID == 0 ? &s_xTemplate : nullptr;
}

Tevra_CollisionPolygon Triangle(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC,
                                const Tevra_Vector_3& xNormal)
{
    Tevra_CollisionPolygon xPolygon;
    xPolygon.SetWithNormal(xA, xB, xC, xNormal);
    return xPolygon;
}

class Tevra_Decal_SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_Random::Reset();
        s_xPolygons.clear();
        // A cell of the texture's top-left quarter, 0.2 m square, 0.1 m deep, no turn.
        s_xTemplate = {0.25f, 0.5f, 0.25f, 0.25f, 0.1f, 0.1f, 0.05f, 3, 0};
        Tevra_Decal_System::ProjectHooks xHooks;
        xHooks.pfnGetDecalTemplate = &Template;
        Tevra_Decal_System::SetProjectHooks(xHooks);
        Tevra_Decal_System::SetPolygonSource(&Polygons);
    }
    void TearDown() override
    {
        Tevra_Decal_System::ResetLevel();
        Tevra_Decal_System::SetPolygonSource(nullptr);
        Tevra_Decal_System::SetProjectHooks({});
    }

    static Tevra_DecalVertex Vertex(f32 f) { return {f, f, f, f, f}; }
};
} // namespace

// An inside corner: the hit wall (facing -z) is two triangles across the decal; the wall beside it faces +x.
TEST_F(Tevra_Decal_SystemTest, EachFacingTriangleGivesOneStripCutToTheBox)
{
    const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);
    s_xPolygons.push_back(Triangle({-1.0f, -1.0f, 5.0f}, {1.0f, -1.0f, 5.0f}, {-1.0f, 1.0f, 5.0f}, xNormal));
    s_xPolygons.push_back(Triangle({1.0f, -1.0f, 5.0f}, {1.0f, 1.0f, 5.0f}, {-1.0f, 1.0f, 5.0f}, xNormal));
    s_xPolygons.push_back(Triangle({0.05f, -1.0f, 4.0f}, {0.05f, 1.0f, 4.0f}, {0.05f, -1.0f, 6.0f}, {1.0f, 0.0f, 0.0f}));
    Tevra_Decal_System::CreateDecal({0.03f, 0.02f, 5.0f}, xNormal, 0, 1.0f, 0.0f);

    const Tevra_Platform_DecalBuffer* pxBuffer = Tevra_Platform_Decal::FindBuffer(&s_xTemplate);
    ASSERT_NE(pxBuffer, nullptr);
    // The wall's diagonal cuts the square into a triangle (3 + 2 joins) and a pentagon (5 + 2).
    EXPECT_EQ(pxBuffer->GetWriteIndex(), 12u);
    for (u32 u = 0; u < pxBuffer->GetWriteIndex(); ++u)
    {
        const Tevra_DecalVertex& rxVertex = pxBuffer->GetVertices()[u];
        EXPECT_LE(std::fabs(rxVertex.x - 0.03f), 0.1f + 1e-5f);
        EXPECT_LE(std::fabs(rxVertex.y - 0.02f), 0.1f + 1e-5f);
        EXPECT_FLOAT_EQ(rxVertex.z, 5.0f);
        EXPECT_GE(rxVertex.u, 0.25f - 1e-5f);
        EXPECT_LE(rxVertex.u, 0.5f + 1e-5f);
        EXPECT_GE(rxVertex.v, 0.5f - 1e-5f);
        EXPECT_LE(rxVertex.v, 0.75f + 1e-5f);
    }
    const Tevra_DecalVertex* pxV = pxBuffer->GetVertices();
    EXPECT_TRUE(pxV[0] == pxV[1] && pxV[3] == pxV[4]) << "the first strip starts and ends doubled";
    EXPECT_TRUE(pxV[5] == pxV[6] && pxV[10] == pxV[11]) << "so does the second";
}

// Without a turn the decal's U axis is the horizontal tangent of the normal's frame: its right edge maps to the
// cell's right edge.
TEST_F(Tevra_Decal_SystemTest, TheCellMapsOntoTheBoxAlongTheFramesAxes)
{
    const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);
    s_xPolygons.push_back(Triangle({-0.1f, -0.1f, 5.0f}, {0.1f, -0.1f, 5.0f}, {-0.1f, 0.1f, 5.0f}, xNormal));
    Tevra_Decal_System::CreateDecal({0.0f, 0.0f, 5.0f}, xNormal, 0, 1.0f, 0.0f);
    const Tevra_Platform_DecalBuffer* pxBuffer = Tevra_Platform_Decal::GetFirstBuffer();
    ASSERT_NE(pxBuffer, nullptr);
    Tevra_Matrix xFrame;
    xFrame.FromDirection(xNormal);
    const Tevra_Vector_3 xU(xFrame.m[0], xFrame.m[3], xFrame.m[6]);
    for (u32 u = 1; u <= 3; ++u)
    {
        const Tevra_DecalVertex& rxVertex = pxBuffer->GetVertices()[u];
        const f32 fAlong = Tevra_Vector_3(rxVertex.x, rxVertex.y, 0.0f).DotProduct(xU);
        EXPECT_NEAR(rxVertex.u, 0.25f + 0.25f * (1.0f + fAlong / 0.1f) * 0.5f, 1e-5f);
    }
}

TEST_F(Tevra_Decal_SystemTest, ClippingKeepsThePartOnTheInsideOfThePlane)
{
    const Tevra_Vector_3 axTriangle[3] = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
    struct Case
    {
        f32 fOffset; // the plane x <= offset, as dot(p, (-1, 0, 0)) + offset >= 0
        u32 uCount;
    };
    const Case axCases[] = {{3.0f, 3u}, {1.0f, 4u}, {-0.5f, 0u}};
    for (const Case& rxCase : axCases)
    {
        Tevra_Vector_3 axOut[Tevra_Decal_System::MAX_CLIPPED_VERTICES];
        const u32 uCount =
            Tevra_Decal_System::ClipPolygonToPlane(axTriangle, 3, axOut, {-1.0f, 0.0f, 0.0f}, rxCase.fOffset);
        EXPECT_EQ(uCount, rxCase.uCount) << rxCase.fOffset;
        for (u32 u = 0; u < uCount; ++u)
            EXPECT_LE(axOut[u].x, rxCase.fOffset + 1e-6f);
    }
}

// Past 1000 vertices the ring starts again at the front; what is left of the decal it cut into becomes copies of
// the new decal's last vertex up to that decal's end, and the drawn count stays at its highest.
TEST_F(Tevra_Decal_SystemTest, TheRingWrapsAtOneThousandAndFlattensWhatItOverwrote)
{
    Tevra_Platform_DecalBuffer xBuffer(&s_xTemplate);
    // Strips of 7 vertices take 9 slots: 111 of them reach 999.
    for (u32 uStrip = 0; uStrip < 111; ++uStrip)
    {
        Tevra_DecalVertex axStrip[7];
        for (u32 u = 0; u < 7; ++u)
            axStrip[u] = Vertex(static_cast<f32>(uStrip * 10 + u));
        xBuffer.AddStrip(axStrip, 7);
    }
    EXPECT_EQ(xBuffer.GetWriteIndex(), 999u);
    EXPECT_EQ(xBuffer.GetPrimitiveCount(), 997u);
    // A strip of 3 (5 slots) no longer fits: it lands over the first decal's slots 0..4 of 0..8.
    const Tevra_DecalVertex axNew[3] = {Vertex(-1.0f), Vertex(-2.0f), Vertex(-3.0f)};
    xBuffer.AddStrip(axNew, 3);
    EXPECT_EQ(xBuffer.GetWriteIndex(), 5u);
    EXPECT_EQ(xBuffer.GetHighWaterMark(), 999u);
    EXPECT_EQ(xBuffer.GetPrimitiveCount(), 997u);
    const Tevra_DecalVertex* pxV = xBuffer.GetVertices();
    EXPECT_TRUE(pxV[5] == Vertex(-3.0f) && pxV[6] == Vertex(-3.0f)) << "the old decal's remains are flattened";
    EXPECT_TRUE(pxV[7] == Vertex(6.0f) && pxV[8] == Vertex(6.0f)) << "up to its doubled end";
    EXPECT_TRUE(pxV[9] == Vertex(10.0f) && pxV[10] == Vertex(10.0f)) << "the next decal is whole";
}

TEST_F(Tevra_Decal_SystemTest, ALevelResetClearsEveryDecalAndAnUnknownTemplateMakesNone)
{
    const Tevra_Vector_3 xNormal(0.0f, 0.0f, -1.0f);
    s_xPolygons.push_back(Triangle({-1.0f, -1.0f, 5.0f}, {1.0f, -1.0f, 5.0f}, {-1.0f, 1.0f, 5.0f}, xNormal));
    Tevra_Decal_System::CreateDecal({0.0f, 0.0f, 5.0f}, xNormal, 0, 1.0f, 0.0f);
    ASSERT_NE(Tevra_Platform_Decal::GetFirstBuffer(), nullptr);
    Tevra_Decal_System::ResetLevel();
    EXPECT_EQ(Tevra_Platform_Decal::GetFirstBuffer(), nullptr);
    Tevra_Decal_System::CreateDecal({0.0f, 0.0f, 5.0f}, xNormal, 0, 1.0f, 0.0f);
    ASSERT_NE(Tevra_Platform_Decal::GetFirstBuffer(), nullptr);
    EXPECT_EQ(Tevra_Platform_Decal::GetFirstBuffer()->m_pxNext, nullptr) << "a fresh buffer";

    AssertCapture xAsserts;
    Tevra_Decal_System::CreateDecal({0.0f, 0.0f, 5.0f}, xNormal, 7, 1.0f, 0.0f);
    EXPECT_TRUE(xAsserts.HasMessage("null decal template"));
}
