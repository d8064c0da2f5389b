// Weapon fire effects: a fresh muzzle effect per shot, a weapon change killing the running one, the first-person
// effect hiding its player's third-person flash from that player's camera only, a dead owner's shots, and the
// flash's display time.

#include "Independent/SpecialFX/PFX/PFXTestSupport.h"

#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/HUD/GLYNT_HUD_Weapon_Source.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Game/Independent/FiringEffects/GLYNT_FirstPerson_Weapon_Fire_Effect.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Controller.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Owner.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Support/AssertCapture.h"

namespace
{
using namespace Tevra_PFXChunks;

constexpr u32 CREATION_FLAGS = 0xFFF; // the flags a creator gives (the effect adds its own kind above them)

// Stands in for the actor that fires. Tests change its public fields between calls to make the
// owner dead or take its muzzle away.
class FakeOwner : public GLYNT_Weapon_Fire_Effect_Owner
{
public:
    f32 GetHealth() const override { return m_fHealth; }
    // Both outputs are written even when there is no muzzle, so a caller has to go by the return
    // value and not by the position it gets.
    bool GetMuzzle(bool, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const override
    {
        rxPosition = m_xMuzzle;
        rxOrientation = Tevra_Matrix::Identity;
        return m_bHasMuzzle;
    }
    GLYNT_Weapon_Fire_Effect* GetWeaponFireEffects(bool bPrimaryFire) override
    {
        return bPrimaryFire ? &m_xPrimary : nullptr;
    }

    f32 m_fHealth = 100.0f;
    bool m_bHasMuzzle = true;
    Tevra_Vector_3 m_xMuzzle{0.0f, -1.5f, 5.0f};
    // Declared last, so the fields its owner's getters read are already set when the effect is
    // built with this pointer.
    GLYNT_Weapon_Fire_Effect m_xPrimary{this, true};
};

class FakeController : public GLYNT_Weapon_Fire_Effect_Controller
{
public:
    explicit FakeController(GLYNT_Weapon_Fire_Effect_Owner* pxActor) : m_pxActor(pxActor) {}
    // Player 0 owns camera bit 1 << 0 = 1. The masks in the first-person test follow from it: 1
    // for his own effect, 15 - 1 = 14 for the actor's.
    s32 GetPlayerIndex() const override { return 0; }
    bool IsFirstPersonView() const override { return false; }
    GLYNT_HUD_Weapon* GetHUDWeapon() const override { return m_pxWeapon; }
    GLYNT_Weapon_Fire_Effect_Owner* GetDrivenActor() const override { return m_pxActor; }

    GLYNT_Weapon_Fire_Effect_Owner* m_pxActor;
    // Null until a test sets it; the controller borrows the weapon and does not own it.
    GLYNT_HUD_Weapon* m_pxWeapon = nullptr;
};

class GLYNT_Weapon_Fire_EffectTest : public PFXTest
{
protected:
    void SetUp() override
    {
        PFXTest::SetUp();
        ParticleTemplate xParticle;
        xParticle.xName = "puff";
        xParticle.fLife = 1.0f;
        xParticle.xFrames = {{0.0f, 0.0f, 0.5f, 0.5f, 0.0f}};
        SourceTemplate xSource;
        xSource.xName = "puff_source";
        xSource.fDuration = 0.5f;
        xSource.uMaxParticles = 4;
        EffectTemplate xEffect;
        xEffect.xName = GLYNT_Weapon_Info::MUZZLE_EFFECT_NAME;
        // Far longer than the frames between two shots, so an effect found dead in the tests was
        // killed and did not run out.
        xEffect.fLifeTime = 2.0f;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // template.
        ASSERT_TRUE(LoadSet(xParticle, xSource, xEffect));
    }

    // An ID of 0, an ID the system no longer knows and an effect in STATE_DEAD all count as not
    // live, so the tests need not know when a killed effect is removed.
    static bool IsLive(u32 uEffectID)
    {
        const Tevra_PFX_Effect* pxEffect = uEffectID ? Tevra_PFX_System::GetEffect(uEffectID) : nullptr;
        return pxEffect && pxEffect->GetState() != Tevra_PFX_Effect::STATE_DEAD;
    }

    FakeOwner m_xOwner;
};
} // namespace

TEST_F(GLYNT_Weapon_Fire_EffectTest, EachShotStartsAFreshEffectAndAWeaponChangeKillsTheRunningOne)
{
    GLYNT_Weapon_Fire_Effect& rxEffect = m_xOwner.m_xPrimary;
    rxEffect.Fire(GLYNT_WEAPON_M16, true);
    rxEffect.Update();
    const u32 uFirst = rxEffect.GetEffectID();
    ASSERT_TRUE(IsLive(uFirst));
    // The mask drops the kind bits above the low twelve. Exact equality also proves that
    // FLAG_NO_PHOTONS is absent, which is what makes the effect lit.
    EXPECT_EQ(Tevra_PFX_System::GetEffect(uFirst)->GetFlags() & CREATION_FLAGS, 0xFu | Tevra_PFX_Effect::FLAG_PARTICLES_TRAVEL)
        << "every camera, lit";
    Frame();
    rxEffect.Fire(GLYNT_WEAPON_M16, true);
    rxEffect.Update();
    EXPECT_FALSE(IsLive(uFirst));
    const u32 uSecond = rxEffect.GetEffectID();
    EXPECT_TRUE(IsLive(uSecond));
    EXPECT_NE(uSecond, uFirst);

    // Between shots the effect follows the muzzle.
    m_xOwner.m_xMuzzle = {1.0f, -1.5f, 5.0f};
    Frame();
    rxEffect.Update();
    // An update without a new shot keeps the running effect: the same ID shows that moving the
    // muzzle did not start another.
    EXPECT_EQ(rxEffect.GetEffectID(), uSecond);

    rxEffect.Fire(GLYNT_WEAPON_COLT45, false);
    EXPECT_FALSE(IsLive(uSecond)) << "at once, before the next update";
    EXPECT_EQ(rxEffect.GetEffectID(), 0u);
}

TEST_F(GLYNT_Weapon_Fire_EffectTest, TheFlashShowsForItsDisplayTimeAndNotForADeadOwnerOrWithoutAMuzzle)
{
    GLYNT_Weapon_Fire_Effect& rxEffect = m_xOwner.m_xPrimary;
    rxEffect.Fire(GLYNT_WEAPON_M16, true);
    rxEffect.Update();
    ASSERT_TRUE(rxEffect.IsFlashShowing());
    EXPECT_EQ(rxEffect.GetFlash().m_uFlags, GLYNT_Weapon_Fire_Effect::FLASH_FLAGS);
    // The top byte is forced to FF so that it cannot matter; the other 24 bits must all be set.
    EXPECT_EQ(rxEffect.GetFlash().GetColour() | 0xFF000000u, 0xFFFFFFFFu);
    for (u32 u = 0; u < 4; ++u) // the shot's own frame and four more: 1/6 s
    {
        Frame();
        rxEffect.Update();
    }
    EXPECT_TRUE(rxEffect.IsFlashShowing());
    // Two frames and not one: at 1/30 s a frame the sixth ends on 0.2 s itself, where rounding
    // would decide, while the seventh is at about 0.233 s.
    for (u32 u = 0; u < 2; ++u) // past 0.2 s
    {
        Frame();
        rxEffect.Update();
    }
    EXPECT_FALSE(rxEffect.IsFlashShowing());

    // The earlier flash has already run out, so one showing after this shot could come only from
    // the dead owner's shot. The old effect's ID stays as it was.
    m_xOwner.m_fHealth = 0.0f;
    const u32 uBefore = rxEffect.GetEffectID();
    rxEffect.Fire(GLYNT_WEAPON_M16, true);
    rxEffect.Update();
    EXPECT_FALSE(rxEffect.IsFlashShowing());
    EXPECT_EQ(rxEffect.GetEffectID(), uBefore) << "no new effect";

    m_xOwner.m_fHealth = 100.0f;
    rxEffect.Fire(GLYNT_WEAPON_M16, true);
    rxEffect.Update();
    ASSERT_TRUE(rxEffect.IsFlashShowing());
    // The muzzle goes one frame after the shot, well inside the display time, so the flash
    // disappears for want of a muzzle and not through age.
    m_xOwner.m_bHasMuzzle = false;
    Frame();
    rxEffect.Update();
    EXPECT_FALSE(rxEffect.IsFlashShowing());
}

TEST_F(GLYNT_Weapon_Fire_EffectTest, TheFirstPersonEffectHidesItsPlayersThirdPersonFlashFromThatCameraOnly)
{
    FakeController xController(&m_xOwner);
    GLYNT_FirstPerson_Weapon_Fire_Effect xFirstPerson(&xController, true);
    EXPECT_EQ(xFirstPerson.GetCameraMask(), 1u);

    // Firing the first-person effect also changes the actor's own effect, reached through the
    // controller's driven actor. The mask is in place when Fire returns, without an update.
    xFirstPerson.Fire(GLYNT_WEAPON_M16, true);
    EXPECT_EQ(m_xOwner.m_xPrimary.GetCameraMask(), 14u) << "cameras 1..3 still see the actor's flash";
    xFirstPerson.Update();
    EXPECT_EQ(xFirstPerson.GetEffectID(), 0u) << "no HUD weapon, no muzzle";

    GLYNT_HUD_Weapon_Source xSource;
    // The source is declared before the weapon and so outlives it; the controller keeps just a raw
    // pointer to the weapon.
    GLYNT_HUD_Weapon xWeapon(nullptr, &xSource);
    xController.m_pxWeapon = &xWeapon;
    xFirstPerson.Fire(GLYNT_WEAPON_M16, true);
    xFirstPerson.Update();
    ASSERT_TRUE(IsLive(xFirstPerson.GetEffectID())) << "outside the first-person view: at the actor's muzzle";
    EXPECT_EQ(Tevra_PFX_System::GetEffect(xFirstPerson.GetEffectID())->GetFlags() & CREATION_FLAGS,
              1u | Tevra_PFX_Effect::FLAG_PARTICLES_TRAVEL);
    EXPECT_FALSE(xFirstPerson.IsFlashShowing()) << "the first-person effect has no flash shape";

    // The actor fires after the first-person effect, so the mask of 14 set by that shot applies to
    // the effect created here.
    m_xOwner.m_xPrimary.Fire(GLYNT_WEAPON_M16, true);
    m_xOwner.m_xPrimary.Update();
    EXPECT_EQ(Tevra_PFX_System::GetEffect(m_xOwner.m_xPrimary.GetEffectID())->GetFlags() & CREATION_FLAGS,
              14u | Tevra_PFX_Effect::FLAG_PARTICLES_TRAVEL | Tevra_PFX_Effect::FLAG_NO_PHOTONS)
        << "a masked actor's effect gives no light";
}
