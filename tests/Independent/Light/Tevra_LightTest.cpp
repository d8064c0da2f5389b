// Prelights from the LITE chunk, the static and dynamic photons they and entities make, the range query that
// keeps the 32 most important, and the lighting solutions' caches.

#include "LightTestSupport.h"

#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <vector>

namespace
{
using LightTest = LightingTest;

// Builds a pure red light of intensity 2. The extra flags are added to FLAG_PHOTON and cannot
// replace it, so a test that wants a light without photons has to overwrite m_uFlags afterwards.
Tevra_Light::Record PhotonLight(const Tevra_Vector_3& xPosition, f32 fRange, u32 uExtraFlags = 0)
{
    Tevra_Light::Record xLight;
    xLight.m_xPos = xPosition;
    xLight.m_fRange = fRange;
    xLight.m_fRed = 255.0f;
    xLight.m_fGreen = 0.0f;
    xLight.m_fBlue = 0.0f;
    xLight.m_fIntensity = 2.0f;
    xLight.m_uFlags = Tevra_Light::FLAG_PHOTON | uExtraFlags;
    return xLight;
}

// Both limits are equal on each axis, so the query box has no size and covers just the point.
Tevra_BoundingBox PointBox(const Tevra_Vector_3& xPoint)
{
    return Tevra_BoundingBox(xPoint.x, xPoint.x, xPoint.y, xPoint.y, xPoint.z, xPoint.z);
}
} // namespace

TEST_F(LightTest, FlaggedLightsBecomeStaticPhotonsThatQueriesFind)
{
    Tevra_RenderChunks::Lights xLights;
    xLights.afAmbient[0] = 1.0f;
    xLights.afAmbient[1] = 0.5f;
    // Of the five lights in this test two become photons: the third has range 0, the fourth loses
    // its flag, and the fifth reaches to 3e38 + 3e38, which overflows a float to infinity. All
    // five still count as lights.
    xLights.xLights = {PhotonLight(Tevra_Vector_3(0, 0, 0), 10.0f), PhotonLight(Tevra_Vector_3(50, 0, 0), 10.0f),
                       PhotonLight(Tevra_Vector_3(0, 0, 0), 0.0f), PhotonLight(Tevra_Vector_3(1, 0, 0), 5.0f, 0)};
    xLights.xLights[3].m_uFlags = 0; // not for photons
    // A light whose box of influence is not finite makes no photon; an ambient beyond 0..1 packs to its end.
    xLights.xLights.push_back(PhotonLight(Tevra_Vector_3(3e38f, 0, 0), 3e38f));
    xLights.afAmbient[2] = 1e30f;
    Tevra_ChunkWriter xWriter(false);
    Tevra_RenderChunks::WriteLights(xWriter, xLights);
    ASSERT_TRUE(LoadChunks(xWriter));
    EXPECT_EQ(Tevra_Light::GetNumberOfLights(), 5u);
    // Red 1.0 packs to FF, green 0.5 to 80, and blue 1e30 is held to FF instead of spilling into
    // the other bytes.
    EXPECT_EQ(Tevra_Light::GetEntityAmbientRGB(), 0xFF80FFu);
    ASSERT_EQ(Tevra_Photon::GetNumberOfStaticPhotons(), 2u);

    const Tevra_Vector_3 xPoint(5.0f, 0.0f, 0.0f);
    Tevra_Photon::FindPhotons(PointBox(xPoint), xPoint, true, false, 32, true);
    // The light at the origin reaches x = 10 and so covers the point at 5; the one at x = 50
    // reaches down to 40 only.
    ASSERT_EQ(Tevra_Photon::s_uNumberOfFoundPhotons, 1u);
    const Tevra_Photon& rxPhoton = *Tevra_Photon::s_axFoundPhotons[0].m_pxPhoton;
    // 255 x intensity 2 / 255 x 0.5.
    EXPECT_FLOAT_EQ(rxPhoton.m_fRed, 1.0f);
    EXPECT_EQ(rxPhoton.m_uFlags, Tevra_Photon::FLAG_ACTIVE | Tevra_Photon::FLAG_MULTIPLIED);
    // The point is 5 away in a range of 10, so half of the red of 1.0 is left.
    EXPECT_FLOAT_EQ(Tevra_Photon::s_axFoundPhotons[0].m_fImportance, 0.5f);
    EXPECT_EQ(Tevra_Photon::GetWeightedCentre(), Tevra_Vector_3(0.0f, 0.0f, 0.0f));

    // Level end leaves nothing behind; a level with no photon lights has no tree and static queries find nothing.
    Tevra_Light::Reset();
    EXPECT_EQ(Tevra_Photon::GetNumberOfStaticPhotons(), 0u);
    EXPECT_FALSE(Tevra_Photon::HasStaticPhotonTree());
    // The query has to run even without a tree, and must clear the photon found before; a stale
    // count of 1 would leave a pointer to a photon that is gone.
    Tevra_Photon::FindPhotons(PointBox(xPoint), xPoint, true, false, 32, true);
    EXPECT_EQ(Tevra_Photon::s_uNumberOfFoundPhotons, 0u);
    // With nothing found, the centre is a fixed point far below instead of a division by a total
    // weight of zero.
    EXPECT_EQ(Tevra_Photon::GetWeightedCentre(), Tevra_Vector_3(0.0f, -10000.0f, 0.0f));
}

TEST_F(LightTest, ASecondLightChunkReplacesTheFirstAndBadChunksAreRefused)
{
    Tevra_RenderChunks::Lights xLights;
    xLights.xLights.assign(3, PhotonLight(Tevra_Vector_3(0, 0, 0), 4.0f));
    Tevra_ChunkWriter xWriter(false);
    Tevra_RenderChunks::WriteLights(xWriter, xLights);
    xLights.xLights.assign(5, PhotonLight(Tevra_Vector_3(1, 0, 0), 4.0f));
    // This chunk is written as version 4, which is reported but still read. Five lights
    // afterwards, not three or eight, show that it replaced the first chunk and was not added to
    // it.
    Tevra_RenderChunks::WriteLights(xWriter, xLights, 4);
    InputRefusalCapture xRefusals;
    ASSERT_TRUE(LoadChunks(xWriter));
    EXPECT_TRUE(xRefusals.HasMessage("more than one light chunk"));
    EXPECT_TRUE(xRefusals.HasMessage("Version >= 5"));
    EXPECT_EQ(Tevra_Light::GetNumberOfLights(), 5u);
    EXPECT_EQ(Tevra_Photon::GetNumberOfStaticPhotons(), 5u);

    // A count beyond the records the chunk holds reads nothing.
    Tevra_ChunkWriter xShort(false);
    Tevra_RenderChunks::WriteLights(xShort, xLights, TEVRA_CHUNK_LIGHT_VERSION, 1000);
    // The capture is cleared before each further load, so that a message can only come from the
    // chunk just loaded.
    xRefusals.Clear();
    LoadChunks(xShort);
    EXPECT_TRUE(xRefusals.HasMessage("runs past"));
    EXPECT_EQ(Tevra_Light::GetNumberOfLights(), 5u);

    Tevra_ChunkWriter xVisibility(false);
    xVisibility.BeginChunk(TEVRA_CHUNK_LVIS, 0, 0, {0});
    xVisibility.EndChunk();
    xRefusals.Clear();
    LoadChunks(xVisibility);
    EXPECT_TRUE(xRefusals.HasMessage("outside Tools"));
}

TEST_F(LightTest, TheQueryKeepsTheThirtyTwoMostImportantAndDarkeningLowersTheMultiplier)
{
    std::vector<Tevra_Photon*> xPhotons;
    // One photon more than a query can keep.
    for (u32 u = 0; u < 33; ++u)
    {
        Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
        ASSERT_TRUE(pxPhoton);
        pxPhoton->m_xPos = Tevra_Vector_3(1.0f, 0.0f, 0.0f);
        pxPhoton->m_fRange = 4.0f;
        pxPhoton->m_fRed = 1.0f;
        xPhotons.push_back(pxPhoton);
    }
    const Tevra_Vector_3 xOrigin;
    // The caller asks for up to 40, but the result is still held to 32.
    Tevra_Photon::FindPhotons(PointBox(xOrigin), xOrigin, false, true, 40, true);
    EXPECT_EQ(Tevra_Photon::s_uNumberOfFoundPhotons, 32u);
    // At distance 1 in a range of 4, a photon keeps 1 - 1/4 = 0.75 of its red of 1.0.
    EXPECT_FLOAT_EQ(Tevra_Photon::s_fTotalImportance, 32.0f * 0.75f);
    // A brighter one displaces one of the equals.
    xPhotons[0]->m_fGreen = 1.0f;
    // Green beside red makes this photon outweigh its equals, so it must be kept and must stand
    // first.
    Tevra_Photon::FindPhotons(PointBox(xOrigin), xOrigin, false, true, 40, true);
    EXPECT_EQ(Tevra_Photon::s_uNumberOfFoundPhotons, 32u);
    EXPECT_EQ(Tevra_Photon::s_axFoundPhotons[0].m_pxPhoton, xPhotons[0]);
    // Dynamic photons stay in the shared pool until they are released, and would otherwise be
    // found by later dynamic queries.
    for (Tevra_Photon* pxPhoton : xPhotons)
        Tevra_Photon::ReleaseDynamicPhoton(pxPhoton);
    EXPECT_EQ(Tevra_Photon::GetNumberOfDynamicPhotons(), 0u);

    // A darkening light of darkness 1 at the point: the multiplier falls to 0 for that query only.
    Tevra_RenderChunks::Lights xLights;
    // The light has FLAG_PHOTON too, yet the query finds no photon: it acts through the multiplier
    // instead, which drops from 1 by the darkness of 1 at distance 0.
    Tevra_Light::Record xDark = PhotonLight(xOrigin, 5.0f, Tevra_Light::FLAG_DARKENING);
    xDark.m_fDarkness = 1.0f;
    xLights.xLights = {xDark};
    xLights.afAmbient[0] = 0.5f;
    Tevra_ChunkWriter xWriter(false);
    Tevra_RenderChunks::WriteLights(xWriter, xLights);
    ASSERT_TRUE(LoadChunks(xWriter));
    Tevra_Photon::FindPhotons(PointBox(xOrigin), xOrigin, true, false, 32, true);
    EXPECT_EQ(Tevra_Photon::s_uNumberOfFoundPhotons, 0u);
    EXPECT_FLOAT_EQ(Tevra_Photon::s_fLightMultiplier, 0.0f);
    // The ambient is scaled by the multiplier of the latest query, so the order of calls matters:
    // 0.5 x 0 gives 0 here, and after the query at x = 100, outside the range of 5, it is 0.5 x 1.
    EXPECT_FLOAT_EQ(Tevra_Light::GetAmbientRed(), 0.0f);
    const Tevra_Vector_3 xFar(100.0f, 0.0f, 0.0f);
    Tevra_Photon::FindPhotons(PointBox(xFar), xFar, true, false, 32, true);
    EXPECT_FLOAT_EQ(Tevra_Photon::s_fLightMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(Tevra_Light::GetAmbientRed(), 0.5f);
}

TEST_F(LightTest, DynamicLightingFallsOffAndAPhotonAtThePointHasNoDirection)
{
    Tevra_Photon* pxAt = Tevra_Photon::CreateDynamicPhoton();
    pxAt->m_fRange = 2.0f;
    pxAt->m_fRed = 1.7f;
    Tevra_LightingCoefficients xLight = Tevra_Photon::GetDynamicLighting(Tevra_Vector_3());
    EXPECT_FLOAT_EQ(xLight.Constant(0), 1.7f * 0.235294119f);
    // Photon and point coincide, so there is no direction to normalise; the result must be zero
    // and not a division by zero.
    EXPECT_EQ(xLight.Direction(0), Tevra_Vector_3());

    pxAt->m_xPos = Tevra_Vector_3(0.0f, 1.0f, 0.0f);
    xLight = Tevra_Photon::GetDynamicLighting(Tevra_Vector_3());
    // At distance 1 in a range of 2, half of the red is left: 1.7 x 0.5 = 0.85.
    EXPECT_FLOAT_EQ(xLight.Constant(0), 0.85f * 0.235294119f);
    // Positive y points from the lit point up towards the photon.
    EXPECT_FLOAT_EQ(xLight.Direction(0).y, 0.85f * 0.470588237f);
    EXPECT_FLOAT_EQ(xLight.Constant(1), 0.0f);
    Tevra_Photon::ReleaseDynamicPhoton(pxAt);
}

TEST_F(LightTest, ASolutionKeepsItsCachesUntilItMovesATenth)
{
    Tevra_RenderChunks::GISolution xGI;
    xGI.afScale[0] = 0.01f;
    // One sample with coefficient 50: scaled by 0.01 it gives the 0.5 expected below, and by 0.02
    // it gives 1.0, which tells a fresh value from a cached one.
    xGI.xSamples = Tevra_RenderChunks::BuildGITree({{Tevra_Vector_3(), 0, {50}}});
    Tevra_ChunkWriter xWriter(false);
    Tevra_RenderChunks::WriteGISamples(xWriter, xGI);
    ASSERT_TRUE(LoadChunks(xWriter));

    Tevra_Lighting_Solution xSolution;
    xSolution.Initialise(true, false);
    xSolution.SetPosition(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    xSolution.Update(true, false);
    // s_xCurrentLighting is static and holds the result of an Update, so it is read straight after
    // the call.
    EXPECT_FLOAT_EQ(Tevra_Lighting_Solution::s_xCurrentLighting.Constant(0), 0.5f);
    EXPECT_TRUE(xSolution.GetFlags() & Tevra_Lighting_Solution::FLAG_STATIC_VALID);

    // The samples change under it: the cache answers until the point moves more than 0.1.
    xGI.afScale[0] = 0.02f;
    Tevra_ChunkWriter xBrighter(false);
    Tevra_RenderChunks::WriteGISamples(xBrighter, xGI);
    AssertCapture xAsserts;
    ASSERT_TRUE(LoadChunks(xBrighter));
    // A move of 0.09 is ignored altogether: the stored position stays at 1.0 and does not become
    // 1.09.
    xSolution.SetPosition(Tevra_Vector_3(1.09f, 0.0f, 0.0f));
    EXPECT_EQ(xSolution.GetPosition(), Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    xSolution.Update(true, false);
    EXPECT_FLOAT_EQ(Tevra_Lighting_Solution::s_xCurrentLighting.Constant(0), 0.5f);
    // The distance is measured from the stored 1.0, so 1.18 is 0.18 away and drops the cache.
    // Measured from 1.09 it would be 0.09, and a light could creep along in small steps without
    // being refreshed.
    xSolution.SetPosition(Tevra_Vector_3(1.18f, 0.0f, 0.0f));
    EXPECT_FALSE(xSolution.GetFlags() & Tevra_Lighting_Solution::FLAG_STATIC_VALID);
    // SetPosition only marks the cache as out of date; it takes this Update to read the samples
    // again, giving 50 x 0.02.
    xSolution.Update(true, false);
    EXPECT_FLOAT_EQ(Tevra_Lighting_Solution::s_xCurrentLighting.Constant(0), 1.0f);
}
