// The first-person weapon view: switching weapons, the kick of a shot, the idle action, landing, the muzzle (and
// the camera's point in scope view), the minigun's barrel spin and the scope overlay, over the demo's first-person
// skins and animations written by the content writer.

#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Source.h"
#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/GLYNT_WeaponViewContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
u64 s_uCounter = 0;
u64 Counter()
{
    return s_uCounter;
}

class TestSource : public GLYNT_HUD_Weapon_Source
{
public:
    s32 GetStance() const override { return m_iStance; }
    GLYNT_Camera_Shake_System* GetShakeSystem() const override { return m_pxShakes; }
    f32 TestGround(const Tevra_Vector_3&, f32) const override { return m_fGround; }
    void DoFootstep(s32 iSide) override { m_xFootsteps.push_back({Tevra_Timers::GetFrameCount(), iSide}); }
    void DoAttackOnAnimFlag() override { m_xAttacks.push_back(Tevra_Timers::GetGameTime()); }

    s32 m_iStance = 0;
    GLYNT_Camera_Shake_System* m_pxShakes = nullptr;
    f32 m_fGround = 0.5f;
    std::vector<std::pair<u32, s32>> m_xFootsteps;
    std::vector<f32> m_xAttacks; // game times of the attacks at the arms' flag
};

class GLYNT_HUD_WeaponTest : public ::testing::Test
{
protected:
    static constexpr f32 FRAME = 1.0f / 60.0f;

    void SetUp() override
    {
        s_uCounter = 1000000000u;
        Tevra_PlatformClock::SetCounterOverride(&Counter);
        Tevra_Timers::Initialise();
        Tevra_Random::Reset();
        Tevra_FileAccess::Initialise();
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_Camera::SetPosition({1.0f, -1.7f, 2.0f});
        Tevra_Animation_System::Initialise();
        Tevra_ChunkWriter xWriter;
        GLYNT_WeaponViewContent::Write(xWriter);
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "fp.tvx";
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
        m_xSource.m_pxShakes = &m_xShakes;
    }
    void TearDown() override
    {
        m_pxWeapon.reset();
        Tevra_Animation_System::Shutdown();
        Tevra_Camera::ResetTable();
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
    }

    GLYNT_HUD_Weapon& Weapon()
    {
        if (!m_pxWeapon)
            m_pxWeapon = std::make_unique<GLYNT_HUD_Weapon>(nullptr, &m_xSource);
        return *m_pxWeapon;
    }

    static void Frame(f32 fSeconds = FRAME)
    {
        s_uCounter += static_cast<u64>(static_cast<f64>(fSeconds) * 1e9 + 0.5);
        Tevra_Timers::UpdateFrameTime();
    }

    // The shakes the weapon added after its own movement shake.
    const GLYNT_CameraShake_Kick* Kick(u32 uIndex) const
    {
        return dynamic_cast<const GLYNT_CameraShake_Kick*>(m_xShakes.GetShake(1 + uIndex));
    }

    TempFolder m_xFolder;
    GLYNT_Camera_Shake_System m_xShakes{false};
    TestSource m_xSource;
    std::unique_ptr<GLYNT_HUD_Weapon> m_pxWeapon;
};
} // namespace

TEST_F(GLYNT_HUD_WeaponTest, SwitchingToTheSameTypeDoesNothingAndATypeWithoutArmsHidesThem)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    EXPECT_EQ(m_xShakes.GetNumShakes(), 1u) << "the movement shake";
    rxWeapon.SetWeapon(1);
    ASSERT_TRUE(rxWeapon.IsVisible());
    ASSERT_NE(rxWeapon.GetRightArmAnimation(), nullptr);
    ASSERT_NE(rxWeapon.GetGunAnimation(), nullptr);
    EXPECT_EQ(rxWeapon.GetAction(), GLYNT_HUD_Weapon::ACTION_SWITCH);
    rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_NONE, 1.0f);
    rxWeapon.SetWeapon(1);
    EXPECT_EQ(rxWeapon.GetAction(), GLYNT_HUD_Weapon::ACTION_NONE) << "no switch to the same weapon";
    Tevra_Animation* pxArm = rxWeapon.GetRightArmAnimation();
    rxWeapon.SetWeapon(20);
    EXPECT_FALSE(rxWeapon.IsVisible());
    EXPECT_EQ(rxWeapon.GetRightArmAnimation(), pxArm) << "the arms stay";
}

// The first shake rises at k and slows by 20 k: it peaks 0.05 s after the shot whatever k is; crouching halves
// and lying down quarters the kick.
TEST_F(GLYNT_HUD_WeaponTest, TheFirstKickPeaksAfterAFiftiethOfASecondAndStanceScalesIt)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    rxWeapon.SetWeapon(1);
    f32 afSpeed[3] = {};
    for (s32 iStance = 0; iStance < 3; ++iStance)
    {
        m_xSource.m_iStance = iStance;
        const u32 uBefore = m_xShakes.GetNumShakes();
        rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_FIRE, 0.0f);
        ASSERT_EQ(m_xShakes.GetNumShakes(), uBefore + 2);
        GLYNT_CameraShake_Kick* pxFirst =
            const_cast<GLYNT_CameraShake_Kick*>(dynamic_cast<const GLYNT_CameraShake_Kick*>(m_xShakes.GetShake(uBefore)));
        ASSERT_NE(pxFirst, nullptr);
        afSpeed[iStance] = pxFirst->m_fSpeed;
        f32 fPeak = 0.0f, fPeakTime = 0.0f;
        for (u32 uStep = 1; uStep <= 200; ++uStep)
        {
            pxFirst->Update(0.001f);
            if (pxFirst->m_fScale > fPeak)
            {
                fPeak = pxFirst->m_fScale;
                fPeakTime = 0.001f * static_cast<f32>(uStep);
            }
        }
        EXPECT_NEAR(fPeakTime, 0.05f, 0.0015f) << iStance;
        EXPECT_FLOAT_EQ(rxWeapon.GetKickState(), 2.0f);
    }
    EXPECT_FLOAT_EQ(afSpeed[1], afSpeed[0] * 0.5f);
    EXPECT_FLOAT_EQ(afSpeed[2], afSpeed[0] * 0.25f);
}

// With nothing to do the weapon idles after 7.5 to 17.5 s; half the time it plays the idle's variation.
TEST_F(GLYNT_HUD_WeaponTest, IdleStartsAfterSevenAndAHalfToSeventeenAndAHalfSecondsStill)
{
    u32 auIdles[2] = {};
    for (u32 uRun = 0; uRun < 12; ++uRun)
    {
        m_pxWeapon.reset();
        GLYNT_HUD_Weapon& rxWeapon = Weapon();
        rxWeapon.SetWeapon(1);
        rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_NONE, 1.0f);
        const f32 fIdleIn = rxWeapon.GetIdleTimer();
        EXPECT_GE(fIdleIn, 7.5f);
        EXPECT_LT(fIdleIn, 17.5f);
        f32 fTime = 0.0f;
        while (rxWeapon.GetAction() == GLYNT_HUD_Weapon::ACTION_NONE && fTime < 20.0f)
        {
            Frame(0.1f);
            fTime += 0.1f;
            rxWeapon.Update();
        }
        EXPECT_NEAR(fTime, fIdleIn, 0.11f);
        ASSERT_TRUE(rxWeapon.GetAction() == GLYNT_HUD_Weapon::ACTION_IDLE ||
                    rxWeapon.GetAction() == GLYNT_HUD_Weapon::ACTION_IDLE_VARIATION);
        ++auIdles[rxWeapon.GetAction() - GLYNT_HUD_Weapon::ACTION_IDLE];
    }
    EXPECT_GT(auIdles[0], 0u);
    EXPECT_GT(auIdles[1], 0u);
}

// Landing adds one landing shake and both footsteps in the same frame.
TEST_F(GLYNT_HUD_WeaponTest, LandingMakesBothFootstepsAtOnce)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    rxWeapon.SetWeapon(1);
    m_xSource.m_fGround = 1.0f; // in the air
    for (u32 u = 0; u < 12; ++u)
    {
        Frame();
        rxWeapon.Update();
    }
    ASSERT_FALSE(rxWeapon.IsOnGround());
    const u32 uShakes = m_xShakes.GetNumShakes();
    m_xSource.m_fGround = 0.5f;
    for (u32 u = 0; u < 6; ++u)
    {
        Frame();
        rxWeapon.Update();
    }
    ASSERT_TRUE(rxWeapon.IsOnGround());
    ASSERT_EQ(m_xSource.m_xFootsteps.size(), 2u);
    EXPECT_EQ(m_xSource.m_xFootsteps[0].first, m_xSource.m_xFootsteps[1].first);
    EXPECT_EQ(m_xSource.m_xFootsteps[0].second + m_xSource.m_xFootsteps[1].second, 1);
    EXPECT_EQ(m_xShakes.GetNumShakes(), uShakes + 1);
}

// The muzzle is the rifle's marker in the world; in scope view it is the camera's point (0, 0.2, 0.9).
TEST_F(GLYNT_HUD_WeaponTest, TheMuzzleIsTheGunsMarkerOrTheCamerasPointInScopeView)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    EXPECT_FALSE(rxWeapon.GetMuzzle(xPosition, xOrientation)) << "no arms yet";
    rxWeapon.SetWeapon(1);
    Frame();
    rxWeapon.Update();
    ASSERT_TRUE(rxWeapon.GetMuzzle(xPosition, xOrientation));
    const Tevra_Vector_3 xFromCamera = xPosition - Tevra_Vector_3(1.0f, -1.7f, 2.0f);
    EXPECT_GT(xFromCamera.z, 0.5f) << "in front of the camera";
    // ...and in sight: below the middle of the view (y runs down) and within its 75 degrees across.
    EXPECT_LT(std::fabs(xFromCamera.x), 0.77f * xFromCamera.z);
    EXPECT_GT(xFromCamera.y, 0.0f);
    EXPECT_LT(xFromCamera.y, 0.57f * xFromCamera.z);
    EXPECT_TRUE(rxWeapon.GetMarker(xPosition, xOrientation));

    rxWeapon.SetScopeView(true);
    ASSERT_TRUE(rxWeapon.GetMuzzle(xPosition, xOrientation));
    const Tevra_Matrix& rxCamera = Tevra_Camera::GetCamera(0).m_xOrientation;
    const Tevra_Vector_3 xExpected = Tevra_Vector_3(1.0f, -1.7f, 2.0f) + rxCamera.Transform({0.0f, 0.2f, 0.9f});
    EXPECT_NEAR(xPosition.x, xExpected.x, 1e-5f);
    EXPECT_NEAR(xPosition.y, xExpected.y, 1e-5f);
    EXPECT_NEAR(xPosition.z, xExpected.z, 1e-5f);
}

// The weapon is drawn after the level has taken the frame's shadows: neither arm nor the gun asks for one (a
// shadow buffer filled then would never be seen; a planar one would lie over the view).
TEST_F(GLYNT_HUD_WeaponTest, TheArmsAndTheGunAreDrawnWithoutAShadow)
{
    static std::vector<u32> s_xFlags;
    s_xFlags.clear();
    Tevra_Project_Hierarchy::Hooks xHooks;
    xHooks.pfnRenderCharacter = [](Tevra_Animation&, u32, u32 uFlags, const Tevra_Vector_3&, f32) {
        s_xFlags.push_back(uFlags);
    };
    xHooks.pfnRenderObjectHierarchy = xHooks.pfnRenderCharacter;
    Tevra_Project_Hierarchy::SetHooks(xHooks);
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    rxWeapon.SetWeapon(1);
    Frame();
    rxWeapon.Update();
    rxWeapon.Draw();
    Tevra_Project_Hierarchy::SetHooks({});
    EXPECT_FALSE(s_xFlags.empty());
    for (u32 uFlags : s_xFlags)
        EXPECT_NE(uFlags & Tevra_Render::RENDER_NO_SHADOW, 0u);
}

// After a shot the minigun's barrels spin fast and slow down over two seconds.
TEST_F(GLYNT_HUD_WeaponTest, TheMinigunsBarrelsSlowDownOverTwoSeconds)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    rxWeapon.SetWeapon(24);
    rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_FIRE, 0.0f);
    const auto Duration = [&] { return rxWeapon.GetGunAnimation()->GetPrimaryStatus()->m_fDuration; };
    Frame(0.1f);
    rxWeapon.Update(); // the shot's frame
    EXPECT_NEAR(Duration(), 0.1f, 1e-4f);
    for (u32 u = 0; u < 10; ++u) // one second later
    {
        Frame(0.1f);
        rxWeapon.Update();
    }
    EXPECT_NEAR(Duration(), 15.1f, 0.01f);
    for (u32 u = 0; u < 12; ++u)
    {
        Frame(0.1f);
        rxWeapon.Update();
    }
    EXPECT_FLOAT_EQ(Duration(), 1000.0f);
}

TEST_F(GLYNT_HUD_WeaponTest, AShortOverlayNameIsRefusedAndTheSniperSidesStayInsideTheView)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(rxWeapon.SetOverlay("O_x"));
        EXPECT_TRUE(xAsserts.HasMessage("Invalid overlay texture name"));
    }
    rxWeapon.SetWeapon(7); // a sniper rifle: overlay kind 4, black sides
    EXPECT_EQ(GLYNT_HUD_Weapon::GetOverlayKind(7), 4);
    Tevra_Camera::SetViewport(0.5f, 0.5f, 0.0f, 0.0f); // the top-left quarter: view split 2
    const GLYNT_HUD_Weapon::OverlayQuads xQuads = rxWeapon.BuildOverlayQuads();
    const f32 fW = static_cast<f32>(Tevra_VirtualScreen::GetWidth());
    const f32 fH = static_cast<f32>(Tevra_VirtualScreen::GetHeight());
    EXPECT_FLOAT_EQ(xQuads.afOverlay[0], 0.023f * fW);
    EXPECT_FLOAT_EQ(xQuads.afOverlay[1], -0.08f * fH);
    EXPECT_FLOAT_EQ(xQuads.afOverlay[3], 1.3f * fH * 0.5f);
    EXPECT_FLOAT_EQ(xQuads.afLeftBlack[2], 0.023f * fW);
    // The overlay reaches past this view's right edge: no black side there, none over the view beside it.
    EXPECT_FLOAT_EQ(xQuads.afRightBlack[2], 0.0f);
    Tevra_Camera::SetViewport(1.0f, 0.5f, 0.0f, 0.0f); // the top half: view split 1
    const GLYNT_HUD_Weapon::OverlayQuads xWide = rxWeapon.BuildOverlayQuads();
    EXPECT_FLOAT_EQ(xWide.afRightBlack[0] + xWide.afRightBlack[2], fW) << "to the view's right edge";
    EXPECT_FLOAT_EQ(xWide.afLeftBlack[2], 0.237f * fW);
}

// The items that attack at the arms' flag are held by the arms alone: the rifle leaves the hand and comes back
// with the next gun. Their attack raises the flag once, as the throw passes it, however long the action runs; a
// rifle's shot raises none (it would ask the rifle for an attack it does not time by its animation).
TEST_F(GLYNT_HUD_WeaponTest, ASatchelIsPlacedByTheArmsAloneAtTheirFlagOnce)
{
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    rxWeapon.SetWeapon(1);
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    auto Run = [&](f32 fSeconds) {
        for (f32 f = 0.0f; f < fSeconds; f += FRAME)
        {
            Frame();
            rxWeapon.Update();
        }
    };
    Run(0.1f);
    EXPECT_TRUE(rxWeapon.GetMarker(xPosition, xOrientation)) << "the rifle's ejection port";
    rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_FIRE, 0.0f);
    Run(2.5f);
    EXPECT_TRUE(m_xSource.m_xAttacks.empty()) << "a rifle shot";

    for (s32 iItem : {19, 25, 29})
    {
        SCOPED_TRACE(iItem);
        m_xSource.m_xAttacks.clear();
        rxWeapon.SetWeapon(iItem);
        ASSERT_TRUE(rxWeapon.IsVisible());
        Run(1.0f);
        EXPECT_FALSE(rxWeapon.GetMarker(xPosition, xOrientation)) << "no rifle in the hands";
        const f32 fStart = Tevra_Timers::GetGameTime();
        rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_FIRE, 0.0f);
        Run(2.1f);
        ASSERT_EQ(m_xSource.m_xAttacks.size(), 1u);
        EXPECT_NEAR(m_xSource.m_xAttacks[0] - fStart, 0.66f, 0.05f);
        rxWeapon.SetWeapon(1);
    }
    Run(0.1f);
    EXPECT_TRUE(rxWeapon.GetMarker(xPosition, xOrientation)) << "the rifle back in the hand";

    // A grenade thrown from the rifle (the equipment throw) goes at the flag too.
    m_xSource.m_xAttacks.clear();
    rxWeapon.PlayAction(GLYNT_HUD_Weapon::ACTION_EQUIPMENT_FIRST, 0.2f);
    Run(2.1f);
    EXPECT_EQ(m_xSource.m_xAttacks.size(), 1u);
}

// A level without the first-person skins is refused with a report, not an assertion; the view goes without arms
// and makes them once the skins are there.
TEST_F(GLYNT_HUD_WeaponTest, MissingArmSkinsAreReportedAndTheArmsComeWithTheSkins)
{
    Tevra_Animation_System::Shutdown();
    Tevra_Animation_System::Initialise();
    AssertCapture xAsserts;
    const u32 uReports = Tevra_InputRefusal::GetReportCount();
    GLYNT_HUD_Weapon& rxWeapon = Weapon();
    rxWeapon.SetWeapon(1);
    Frame();
    rxWeapon.Update();
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_GT(Tevra_InputRefusal::GetReportCount(), uReports);
    EXPECT_EQ(rxWeapon.GetRightArmAnimation(), nullptr);
    EXPECT_EQ(rxWeapon.GetGunAnimation(), nullptr);

    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "fp.tvx").c_str()));
    Frame();
    rxWeapon.Update();
    EXPECT_NE(rxWeapon.GetRightArmAnimation(), nullptr);
    EXPECT_NE(rxWeapon.GetGunAnimation(), nullptr);
}
