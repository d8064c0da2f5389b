// Smashed glass: the grid a pane is cut into, the shards a shot and a blast throw, their stepping in slices of game
// time, their common fade and end, and the pools they come from and go back to. No level is loaded here: nothing
// stops a shard but the end of its life.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/SpecialFX/Tevra_SFX_GlassSmash.h"
#include "Independent/SpecialFX/Tevra_Shard_System.h"

#include <cmath>
#include <limits>

namespace
{
// Adds the shard system to the particle tests' fixture. A test smashes a pane, looks at the newest
// effect's shards, and moves time on with ShardFrames.
class Tevra_Shard_SystemTest : public PFXTest
{
protected:
    void SetUp() override
    {
        PFXTest::SetUp();
        Tevra_Shard_System::Initialise();
    }
    void TearDown() override
    {
        // Shutting down must return the shards still in flight, so the check after it finds any
        // leak, whatever the test did. The time scale is put back because one test stops game
        // time.
        Tevra_Shard_System::Shutdown();
        EXPECT_EQ(Tevra_Shard_System::GetNumActiveShards(), 0);
        Tevra_Timers::SetGameTimeScale(1.0f);
        PFXTest::TearDown();
    }
    // The origin is a corner: the pane runs from there along +x and +y, in the plane z = 5. A pane
    // 1 x 1 thus has its middle at (-0.5, -1.5, 5).
    static Tevra_SFX_Pane ShardPane(f32 fWidth, f32 fHeight)
    {
        Tevra_SFX_Pane xPane;
        xPane.m_fWidth = fWidth;
        xPane.m_fHeight = fHeight;
        xPane.m_xOrigin = Tevra_Vector_3(-1.0f, -2.0f, 5.0f);
        xPane.m_uColour = 0x80FFFFFFu;
        return xPane;
    }
    // Render belongs to the step even though nothing is looked at, because an effect whose shards
    // are done is removed there and not in Update.
    static void ShardFrames(u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
        {
            TimersFrame();
            Tevra_Shard_System::Update();
            Tevra_Shard_System::Render();
        }
    }
};
} // namespace

TEST(Tevra_SFX_GlassSmash, APaneIsCutIntoEighteenToFiftyTrianglesAndABadSizeIntoNone)
{
    struct GridCase
    {
        f32 fWidth, fHeight;
        s32 iColumns, iRows;
    };
    // Each cell gives two triangles: 3 x 3 cells make 18 and 6 x 4 make 48. Small panes still get
    // 3 x 3, and a long strip such as 40 x 0.5 stops at 8 x 3, which keeps the total within
    // MAX_SHARDS.
    const GridCase axCases[] = {{1.0f, 1.0f, 3, 3}, {4.0f, 3.0f, 6, 4}, {3.0f, 2.0f, 6, 4},
                                {0.2f, 0.1f, 3, 3}, {2.5f, 1.5f, 5, 3}, {40.0f, 0.5f, 8, 3}};
    for (const GridCase& rxCase : axCases)
    {
        s32 iColumns = 0, iRows = 0;
        ASSERT_TRUE(Tevra_SFX_GlassSmash::ComputeGrid(rxCase.fWidth, rxCase.fHeight, iColumns, iRows));
        EXPECT_EQ(iColumns, rxCase.iColumns) << rxCase.fWidth << " x " << rxCase.fHeight;
        EXPECT_EQ(iRows, rxCase.iRows) << rxCase.fWidth << " x " << rxCase.fHeight;
        EXPECT_LE(2 * iColumns * iRows, Tevra_SFX_GlassSmash::MAX_SHARDS);
    }
    // A plain test for zero or less would pass both NaN and infinity, so they are tried beside the
    // ordinary bad sizes, as a width and as a height.
    const f32 afBad[] = {0.0f, -1.0f, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()};
    for (f32 fBad : afBad)
    {
        s32 iColumns = 0, iRows = 0;
        EXPECT_FALSE(Tevra_SFX_GlassSmash::ComputeGrid(fBad, 1.0f, iColumns, iRows)) << fBad;
        EXPECT_FALSE(Tevra_SFX_GlassSmash::ComputeGrid(1.0f, fBad, iColumns, iRows)) << fBad;
    }
}

TEST_F(Tevra_Shard_SystemTest, ABlastThrowsEveryShardOutOfOneFaceAndAllFadeAndGoFiveSecondsLater)
{
    EXPECT_NE(Tevra_ClientEntity_Glass::GetHooks().pfnSmashEffect, nullptr) << "the panes' smash reaches the shards";
    // A 3 x 2 pane is cut into 6 x 4 cells, so 48 shards. With false as the last argument they
    // leave towards -z.
    ASSERT_EQ(Tevra_SFX_GlassSmash::SmashFromCentre(ShardPane(3.0f, 2.0f), 0.05f, false), 48);
    EXPECT_EQ(Tevra_Shard_System::GetNumActiveShards(), 48);
    ASSERT_EQ(Tevra_Shard_System::GetNumEffects(), 1u);
    // Valid while the effect lives. The loop at the end of the test asks for the newest effect
    // afresh and does so just while one exists.
    const Tevra_Shard_Effect& rxEffect = *Tevra_Shard_System::GetNewestEffect();
    f32 fFastest = 0.0f;
    for (s32 i = 0; i < rxEffect.GetNumShards(); ++i)
        for (u32 u = 0; u < 3; ++u)
        {
            const Tevra_Shard& rxShard = rxEffect.GetShard(i);
            EXPECT_LE(rxShard.m_axVelocities[u].z, 0.0f) << "out of the back face";
            EXPECT_EQ(rxShard.m_fDelay, 0.0f) << "a blast breaks the whole pane at once";
            // The texture coordinate follows from the place in the pane: its left edge is at x =
            // -1 and it is 3 wide, so x = 0.5 gives 0.5.
            EXPECT_NEAR(rxShard.m_afU[u], (rxShard.m_axPositions[u].x + 1.0f) / 3.0f, 1e-5f);
            fFastest = std::max(fFastest, rxShard.m_axVelocities[u].Magnitude());
        }
    EXPECT_GT(fFastest, 0.3f);
    // The upper bound is 0.05 x 12.5 = 0.625, with up to a quarter more by chance, about 0.78. The
    // lower bound above shows that the blast really pushes.
    EXPECT_LE(fFastest, 0.05f * 12.5f * 1.25f + 1e-4f);

    // Stopped game time stops the shards.
    const Tevra_Vector_3 xStart = rxEffect.GetShard(0).m_axPositions[0];
    Tevra_Timers::SetGameTimeScale(0.0f);
    ShardFrames(30);
    EXPECT_EQ((rxEffect.GetShard(0).m_axPositions[0] - xStart).MagnitudeSquared(), 0.0f);
    // Life must stand still too, or shards would run out while the game is paused.
    EXPECT_EQ(rxEffect.GetShard(0).m_fLife, Tevra_SFX_GlassSmash::SHARD_LIFE);
    Tevra_Timers::SetGameTimeScale(1.0f);

    // Opaque until the last 0.75 s, then fading; gone within a slice of 5 s and removed at the next render.
    f32 fTime = 0.0f, fFirstFade = 0.0f;
    // The 6 s limit ends the loop if the effect is never removed, so the test fails instead of
    // hanging.
    while (Tevra_Shard_System::GetNumEffects() > 0 && fTime < 6.0f)
    {
        // This alpha runs from 0 for opaque upwards, so the first value above 0 marks the start of
        // the fade. An fFirstFade of 0 means it has not been seen yet.
        if (fFirstFade == 0.0f && Tevra_Shard_System::GetNewestEffect()->GetAlpha() > 0.0f)
            fFirstFade = fTime;
        ShardFrames(1);
        fTime += FRAME_TIME;
    }
    EXPECT_EQ(Tevra_Shard_System::GetNumEffects(), 0u);
    EXPECT_EQ(Tevra_Shard_System::GetNumActiveShards(), 0);
    EXPECT_NEAR(fTime, 5.0f, 0.1f);
    EXPECT_NEAR(fFirstFade, 5.0f - Tevra_SFX_GlassSmash::FADE_TIME, 0.1f);
}

TEST_F(Tevra_Shard_SystemTest, AShotThrowsTheMiddleAlongItAndTheBreakSpreadsOutwards)
{
    // The shot comes in at a slant, so flying along it can be told from flying straight out of the
    // pane.
    const Tevra_Vector_3 xShot(0.3f, 0.0f, 1.0f);
    ASSERT_EQ(Tevra_SFX_GlassSmash::SmashAtPoint(ShardPane(1.0f, 1.0f), 0.1f, 0.5f, 0.5f, xShot), 18);
    const Tevra_Shard_Effect& rxEffect = *Tevra_Shard_System::GetNewestEffect();
    Tevra_Vector_3 xAlong = xShot;
    xAlong.Normalise();
    u32 uAlongShot = 0, uDelayed = 0;
    for (s32 i = 0; i < rxEffect.GetNumShards(); ++i)
    {
        const Tevra_Shard& rxShard = rxEffect.GetShard(i);
        bool bInEpicentre = false;
        for (u32 u = 0; u < 3; ++u)
        {
            const Tevra_Vector_3 xOffset = rxShard.m_axPositions[u] - Tevra_Vector_3(-0.5f, -1.5f, 5.0f);
            const f32 fDistance = std::sqrt(xOffset.x * xOffset.x + xOffset.y * xOffset.y);
            const Tevra_Vector_3& rxVelocity = rxShard.m_axVelocities[u];
            // The squared distance is compared, so the inner circle has a radius of about 0.146
            // around the hit.
            if (fDistance * fDistance < 0.021375f)
            {
                bInEpicentre = true;
                ++uAlongShot;
                EXPECT_GT(rxVelocity.Magnitude(), 0.1f * 12.5f * 0.25f * 0.75f);
                // Zero when the velocity points exactly along the shot: its own length times the
                // shot's unit direction gives it back.
                EXPECT_NEAR((rxVelocity - xAlong * rxVelocity.Magnitude()).Magnitude(), 0.0f, 1e-4f);
            }
            else if (fDistance > 0.5f)
                EXPECT_EQ(rxVelocity.MagnitudeSquared(), 0.0f) << "no push beyond half a pane";
            else
                EXPECT_GE(rxVelocity.z, 0.0f);
        }
        // One vertex inside the circle is enough to release the whole shard at once; the others
        // wait.
        if (bInEpicentre)
            EXPECT_EQ(rxShard.m_fDelay, 0.0f);
        else
        {
            EXPECT_GT(rxShard.m_fDelay, 0.0f);
            ++uDelayed;
        }
    }
    // Makes sure both kinds turned up, since the checks in the loop would pass unnoticed if one of
    // them were missing.
    EXPECT_GT(uAlongShot, 0u);
    EXPECT_GT(uDelayed, 0u);

    // A held shard does not move until its delay has run out; then it falls.
    const Tevra_Shard* pxHeld = nullptr;
    for (s32 i = 0; i < rxEffect.GetNumShards() && !pxHeld; ++i)
        if (rxEffect.GetShard(i).m_fDelay > 0.2f)
            pxHeld = &rxEffect.GetShard(i);
    ASSERT_NE(pxHeld, nullptr);
    const Tevra_Vector_3 xHeldAt = pxHeld->m_axPositions[0];
    ShardFrames(3);
    EXPECT_EQ((pxHeld->m_axPositions[0] - xHeldAt).MagnitudeSquared(), 0.0f);
    ShardFrames(30);
    EXPECT_GT(pxHeld->m_axPositions[0].y, xHeldAt.y) << "falling (y down)";
    // The triangle keeps its shape as it flies.
    EXPECT_NEAR((pxHeld->m_axPositions[1] - pxHeld->m_axPositions[0]).Magnitude(), pxHeld->m_afRestLengths[0], 0.02f);
}

TEST_F(Tevra_Shard_SystemTest, ASmashWithNoEffectAndALevelResetLeaveNoShardAllocated)
{
    ASSERT_EQ(Tevra_SFX_GlassSmash::SmashFromCentre(ShardPane(1.0f, 1.0f), 0.05f, true), 18);
    // The hit lies off the pane, and the whole pane is cut all the same: 2 x 4 x 4 = 32 shards,
    // which with the first 18 make 50.
    ASSERT_EQ(Tevra_SFX_GlassSmash::SmashAtPoint(ShardPane(2.0f, 2.0f), 0.05f, 2.0f, -1.0f, Tevra_Vector_3(0, 0, 1)),
              32);
    EXPECT_EQ(Tevra_Shard_System::GetNumActiveShards(), 50);
    // Lets the shards get under way, so the reset has to take back moving ones from two live
    // effects.
    ShardFrames(5);
    Tevra_Shard_System::ResetLevel();
    EXPECT_EQ(Tevra_Shard_System::GetNumActiveShards(), 0);
    EXPECT_EQ(Tevra_Shard_System::GetNumEffects(), 0u);

    // With the system down no effect can be had: the cut shards go straight back.
    Tevra_Shard_System::Shutdown();
    // The return value counts the shards thrown, so 0 here means none, and the pool check after it
    // shows that those already cut were given back.
    EXPECT_EQ(Tevra_SFX_GlassSmash::SmashFromCentre(ShardPane(1.0f, 1.0f), 0.05f, true), 0);
    EXPECT_EQ(Tevra_Shard_System::GetNumActiveShards(), 0);
    EXPECT_EQ(Tevra_SFX_GlassSmash::SmashFromCentre(ShardPane(0.0f, 1.0f), 0.05f, true), 0) << "no pane";
    // TearDown shuts the system down once more, so it is brought up again to keep the calls in
    // pairs.
    Tevra_Shard_System::Initialise();
}
