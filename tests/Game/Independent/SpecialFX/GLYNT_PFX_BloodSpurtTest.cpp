// Blood spurts: how many drops leave and how fast, how long an untouched drop lives, a drop dying on the wall it
// touches, the colour from the level's light, and a direction that is not unit length.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/SpecialFX/GLYNT_PFX_BloodSpurt.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Source.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
using GLYNT_PFX_BloodSpurtTest = GameFXTest;

GLYNT_PFX_BloodSpurt* Latest()
{
    const u32 uCount = Tevra_PFX_System::GetNumEffects();
    return uCount ? static_cast<GLYNT_PFX_BloodSpurt*>(Tevra_PFX_System::GetEffectAtIndex(uCount - 1)) : nullptr;
}

const Tevra_Vector_3 SHOT(0.0f, 0.0f, -1.0f); // towards the camera's side, away from the wall
} // namespace

TEST_F(GLYNT_PFX_BloodSpurtTest, ThreeToFiveDropsLeaveAgainstTheShotEachSlowerThanTheLast)
{
    std::set<u32> xCounts;
    for (u32 uSpurt = 0; uSpurt < 40; ++uSpurt)
    {
        ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.0f, -30.0f, 0.0f), SHOT));
        const GLYNT_PFX_BloodSpurt* pxSpurt = Latest();
        ASSERT_NE(pxSpurt, nullptr);
        xCounts.insert(pxSpurt->GetNumParticles());
        for (u32 u = 0; u < pxSpurt->GetNumParticles(); ++u)
        {
            const Tevra_PFX_Particle& rxDrop = pxSpurt->GetParticles()[u];
            EXPECT_NEAR(rxDrop.m_xVelocity.Magnitude(), 4.0f - 0.1f * static_cast<f32>(u), 1e-5f);
            EXPECT_GT(rxDrop.m_xVelocity.z, 0.0f) << "a quarter of a random turn never undoes the shot's direction";
            EXPECT_EQ(rxDrop.m_fAge, 0.0f);
        }
    }
    EXPECT_EQ(xCounts, (std::set<u32>{3, 4, 5}));
}

TEST_F(GLYNT_PFX_BloodSpurtTest, AnUntouchedDropLivesAboutOnePointFourThreeSeconds)
{
    ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.0f, -30.0f, 0.0f), SHOT));
    const u32 uEffectID = Latest()->GetID();
    u32 uFrames = 0;
    while (Tevra_PFX_System::GetEffect(uEffectID) && uFrames < 100)
    {
        Frame();
        ++uFrames;
    }
    // 1 / 0.7 s at 30 frames a second: the drops age past 1 in the 43rd frame; the sweep removes the dead effect.
    EXPECT_GE(uFrames, 43u);
    EXPECT_LE(uFrames, 44u);
}

TEST_F(GLYNT_PFX_BloodSpurtTest, ADropTouchingTheLevelDiesThatFrame)
{
    LoadWalledLevel();
    // 4 cm in front of the wall, shot from behind the wall's side: every drop reaches the wall in the first frame.
    ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.0f, -1.5f, 4.96f), SHOT));
    GLYNT_PFX_BloodSpurt* pxSpurt = Latest();
    const u32 uEffectID = pxSpurt->GetID();
    Frame();
    const Tevra_PFX_Effect* pxAfter = Tevra_PFX_System::GetEffect(uEffectID);
    EXPECT_TRUE(!pxAfter || pxAfter->GetState() == Tevra_PFX_Effect::STATE_DEAD);

    // The other way the drops fly free for a while.
    ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.0f, -1.5f, 4.0f), SHOT * -1.0f));
    const u32 uFree = Latest()->GetID();
    Frame();
    ASSERT_NE(Tevra_PFX_System::GetEffect(uFree), nullptr);
    EXPECT_GE(static_cast<GLYNT_PFX_BloodSpurt*>(Tevra_PFX_System::GetEffect(uFree))->GetNumParticles(), 3u);
}

TEST_F(GLYNT_PFX_BloodSpurtTest, TheDropsTakeTheLightWhereTheSpurtStarts)
{
    Tevra_PFX_Services xServices;
    xServices.pfnSampleLighting = [](const Tevra_Vector_3&, f32* pfRows) {
        const f32 afRows[12] = {0.25f, -0.25f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f};
        for (u32 u = 0; u < 12; ++u)
            pfRows[u] = afRows[u];
        return true;
    };
    Tevra_PFX_System::SetServices(xServices);
    ASSERT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.0f, -30.0f, 0.0f), SHOT));
    const Tevra_Vector_4& rxColour = Latest()->GetColour();
    EXPECT_FLOAT_EQ(rxColour.x, 127.5f);
    EXPECT_FLOAT_EQ(rxColour.y, 255.0f) << "each channel is capped at full";
    EXPECT_NEAR(rxColour.z, 25.5f, 1e-4f);
    EXPECT_FLOAT_EQ(rxColour.w, 255.0f);
}

TEST_F(GLYNT_PFX_BloodSpurtTest, ADirectionThatIsNotUnitLengthIsReported)
{
    AssertCapture xCapture;
    EXPECT_TRUE(GLYNT_PFX_BloodSpurt::Create(Tevra_Vector_3(0.0f, -30.0f, 0.0f), Tevra_Vector_3(0.0f, 0.0f, 2.0f)));
    EXPECT_TRUE(xCapture.HasMessage("invalid direction"));
}
