// Firing effects over a world of fake actors: stored bursts, a bullet through a wall into a man, a spread of
// pellets, shots that hit nothing, impacts behind the cameras, near misses, hits on the local player, launch
// effects, and attack messages that the reader refuses.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_Effects.h"
#include "Game/Independent/FiringEffects/GLYNT_Firing_World.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <vector>

namespace
{
// Teams 4 and 5 oppose each other here: ME and VICTIM share one, ENEMY and BUDDY the other. A near
// miss or a hit is judged from these pairings, so changing a team changes which tests expect a
// reaction.
constexpr Tevra_Guid ENEMY = 2000;  // another machine's player, team 5
constexpr Tevra_Guid ME = 1000;     // local player 0, team 4
constexpr Tevra_Guid BUDDY = 1001;  // local player 1, team 5
constexpr Tevra_Guid VICTIM = 2001; // another machine's player, team 4

// Stands in for the game world: questions are answered from the maps and flags below, and each
// effect the code under test asks for is appended to a list or counted. Nothing is played or
// drawn, so a test reads the outcome straight from these members. The records pile up until a test
// clears them.
class FakeWorld : public GLYNT_Firing_World
{
public:
    struct Actor
    {
        s32 iTeam = 0;
        // -1 means the actor belongs to no local player; 0 and up is the local player's index.
        s32 iLocal = -1;
        // Left empty, it makes GetMuzzlePosition answer false, which is how a test gets an actor
        // without a usable muzzle.
        std::optional<Tevra_Vector_3> xMuzzle;
        Tevra_Vector_3 xPosition;
    };
    struct Tracer
    {
        u32 uTemplate;
        Tevra_Vector_3 xStart;
        Tevra_Vector_3 xEnd;
        f32 fFadeRate;
        Tevra_Guid uHiddenFrom;
    };

    // All weapon types except 52 share the one m_xEffects record, so a test changes a weapon's
    // behaviour by editing that record before it sends. Type 52 stands for a weapon without
    // effects and leaves rxEffects untouched.
    bool GetWeaponEffects(u32 uWeaponType, WeaponEffects& rxEffects) const override
    {
        if (uWeaponType == 52)
            return false;
        rxEffects = m_xEffects;
        return true;
    }
    // Looks at m_xActors alone. VICTIM is entered in m_xHumans but not here, so he can be hit as a
    // human while not counting as a known actor.
    bool IsKnownActor(Tevra_Guid uActor) const override { return m_xActors.count(uActor) != 0; }
    void NotifyAttack(Tevra_Guid, u32, bool, f32) override { ++m_uNotices; }
    s32 GetLocalPlayerOf(Tevra_Guid uActor) const override { return Find(uActor).iLocal; }
    bool GetMuzzlePosition(Tevra_Guid uActor, bool, Tevra_Vector_3& rxPosition) const override
    {
        const Actor& rxActor = Find(uActor);
        if (!rxActor.xMuzzle)
            return false;
        rxPosition = *rxActor.xMuzzle;
        return true;
    }
    Tevra_Vector_3 GetActorPosition(Tevra_Guid uActor) const override { return Find(uActor).xPosition; }
    u32 GetFramesAlive(Tevra_Guid) const override { return 100; }
    s32 GetTeam(Tevra_Guid uActor) const override { return Find(uActor).iTeam; }
    // Keeps the weapon type and not just a count, because a launch may flash as another weapon
    // than the one in the message.
    void FireWeaponEffect(Tevra_Guid, bool, u32 uWeaponType) override { m_xFlashes.push_back(uWeaponType); }
    void EjectShellCase(Tevra_Guid, u32) override { ++m_uShellCases; }
    // Just the 2D flag is kept: it tells whether the shot was heard as the local firer's own or as
    // somebody else's in the world.
    void PlayFireSound(Tevra_Guid, s32 iBase, u32, bool b2D, const Tevra_Vector_3&) override
    {
        m_xFireSounds.push_back(b2D);
    }
    u32 GetNumLocalPlayers() const override { return m_uLocalPlayers; }
    // Knows two players; any higher index answers the unregistered guid. BUDDY comes into play
    // once m_uLocalPlayers is raised to 2.
    Tevra_Guid GetLocalPlayerHuman(u32 uPlayer) const override
    {
        return uPlayer == 0 ? ME : (uPlayer == 1 ? BUDDY : TEVRA_GUID_UNREGISTERED);
    }
    bool HasHUDWeapon(u32) const override { return true; }
    void FireFirstPersonEffect(u32, u32) override { ++m_uFirstPersonFlashes; }
    // Shares its counter with EjectShellCase, so m_uShellCases does not tell a first-person case
    // from one in the world.
    void EjectFirstPersonShellCase(u32, u32) override { ++m_uShellCases; }
    void AddMapBlip(u32 uPlayer, const Tevra_Vector_3& xVector) override { m_xBlips.push_back({uPlayer, xVector}); }
    void AddHitIndicator(u32, const Tevra_Vector_3& xDirection) override { m_xIndicators.push_back(xDirection); }
    void ShakeCamera(u32, f32 fStrength) override { m_xShakes.push_back(fStrength); }
    // Answers false and leaves rxHuman as it was for a guid that is not in m_xHumans, which is how
    // a hit entity turns out not to be a person.
    bool FindHuman(Tevra_Guid uHuman, Human& rxHuman) const override
    {
        const auto it = m_xHumans.find(uHuman);
        if (it == m_xHumans.end())
            return false;
        rxHuman = it->second;
        return true;
    }
    void PlayPainSound(Tevra_Guid uHuman) override { m_xPain.push_back(uHuman); }
    bool IsSinglePlayerGame() const override { return m_bSinglePlayer; }
    void PlaySound3D(s32 iSoundID, const Tevra_Vector_3& xPosition, f32, f32, f32, f32) override
    {
        m_xSounds3D.push_back({iSoundID, xPosition});
    }
    // Every 2D sound that comes through here is filed as a bullet crack and must have volume 3. A
    // new kind of 2D sound would therefore fail the tests at this check.
    void PlaySound2D(s32 iSoundID, f32 fVolume) override
    {
        m_xCracks.push_back(iSoundID);
        EXPECT_EQ(fVolume, 3.0f);
    }
    void CreateTracer(u32 uTemplate, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd, f32 fFadeRate,
                      Tevra_Guid uHiddenFrom) override
    {
        m_xTracers.push_back({uTemplate, xStart, xEnd, fFadeRate, uHiddenFrom});
    }

    // An actor that was not entered gets a default one: team 0, not local, no muzzle, at the
    // origin. It is static because the function returns a reference, which must outlive the call.
    const Actor& Find(Tevra_Guid uActor) const
    {
        static const Actor s_xNone;
        const auto it = m_xActors.find(uActor);
        return it == m_xActors.end() ? s_xNone : it->second;
    }

    WeaponEffects m_xEffects;
    std::map<Tevra_Guid, Actor> m_xActors;
    std::map<Tevra_Guid, Human> m_xHumans;
    u32 m_uLocalPlayers = 1;
    bool m_bSinglePlayer = false;
    u32 m_uNotices = 0;
    u32 m_uShellCases = 0;
    u32 m_uFirstPersonFlashes = 0;
    std::vector<u32> m_xFlashes;
    std::vector<bool> m_xFireSounds;
    std::vector<std::pair<u32, Tevra_Vector_3>> m_xBlips;
    std::vector<Tevra_Vector_3> m_xIndicators;
    std::vector<f32> m_xShakes;
    std::vector<Tevra_Guid> m_xPain;
    std::vector<std::pair<s32, Tevra_Vector_3>> m_xSounds3D;
    std::vector<s32> m_xCracks;
    std::vector<Tracer> m_xTracers;
};

// Sends attack messages through the real handler and compares what reaches FakeWorld and the sound
// and decal lists of GameFXTest. Messages sent with bStore set wait in the stored records until
// UpdateStoredShots; the others play inside Send.
class GLYNT_Firing_EffectsTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        GameFXTest::SetUp();
        // The stored shots are static and outlive a test, so they are emptied before and after
        // each one. Otherwise a burst left over would play in the next test and take up one of its
        // records.
        GLYNT_Firing_Effects::Reset();
        m_xWorld.m_xEffects.bHasBallistics = true;
        m_xWorld.m_xEffects.fImpactShakeFactor = 1.0f;
        m_xWorld.m_xEffects.bTracers = true;
        m_xWorld.m_xEffects.bNearMissEffects = true;
        m_xWorld.m_xEffects.iFireSoundBase = 1200;
        m_xWorld.m_xEffects.uFireSoundCount = 3;
        m_xWorld.m_xEffects.uShellCaseKind = 1;
        // The muzzle is 1.5 m above the position (y points down: -0.2 - 1.5 = -1.7), the same
        // height at which a hit's direction is taken to start. Shots along +x from here pass 2 m
        // in front of the camera, which the near-miss test relies on.
        m_xWorld.m_xActors[ENEMY] = {5, -1, Tevra_Vector_3(-50.0f, -1.7f, 2.0f), Tevra_Vector_3(-50.0f, -0.2f, 2.0f)};
        m_xWorld.m_xActors[ME] = {4, 0, Tevra_Vector_3(0.3f, -1.6f, 0.5f), Tevra_Vector_3(0.0f, 0.0f, 0.0f)};
        m_xWorld.m_xHumans[VICTIM] = {Tevra_Vector_3(0.0f, 0.0f, 20.0f), 4, true, 4, -1};
        m_xWorld.m_xHumans[ME] = {Tevra_Vector_3(0.0f, 0.0f, 0.0f), 4, true, 4, 0};
        GLYNT_Firing_World::Set(&m_xWorld);
        // Hit gives material 0 unless told otherwise, so the template of row 0 has to be loaded
        // before a default impact on the level can create its effect.
        ASSERT_TRUE(LoadEffect(GLYNT_Material_System::GetHitRow(0).uEffectTemplate));
        ASSERT_TRUE(LoadEffect(GLYNT_Material_System::GetHitRow(4).uEffectTemplate));
    }
    void TearDown() override
    {
        // The world pointer refers to a member of this fixture, so it is taken back before the
        // fixture is destroyed.
        GLYNT_Firing_World::Set(nullptr);
        GLYNT_Firing_Effects::Reset();
        GameFXTest::TearDown();
    }

    // The defaults describe a full-strength hit on the level. uEntity 0 or the unregistered guid
    // means the level and 1 means nothing was hit; other values name an entity. The last argument
    // is read as a surface material for the level and as a body location for a person. The normal
    // points along -z, back towards the camera.
    static GLYNT_Attack_Hit Hit(const Tevra_Vector_3& xPosition, Tevra_Guid uEntity = 0, f32 fDamage = 1.0f,
                                s32 iBoneOrMaterial = 0)
    {
        GLYNT_Attack_Hit xHit;
        xHit.m_xNormal = Tevra_Vector_3(0.0f, 0.0f, -1.0f);
        xHit.m_xPosition = xPosition;
        xHit.m_uHitEntity = uEntity;
        xHit.m_fDamageFactor = fDamage;
        xHit.m_iHitBoneID = iBoneOrMaterial;
        return xHit;
    }

    // The attack message of the hits, as the local weapon hands it over (plain, unpacked).
    static bool Send(Tevra_Guid uFirer, u32 uWeapon, bool bStore, const std::vector<GLYNT_Attack_Hit>& xHits,
                     u32 eDataType = GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS)
    {
        GLYNT_AttackMessage xAttack;
        xAttack.m_xWord.SetWeaponUsed(static_cast<GLYNT_Weapon_Type>(uWeapon));
        xAttack.m_xWord.SetPrimaryFire(true);
        xAttack.m_xWord.SetDelayBetweenShots(bStore);
        xAttack.m_xWord.SetAppendedDataType(eDataType);
        // Without hits as the appended data, neither the attack count nor the hits are written,
        // and xHits is ignored. The launch tests send their messages this way.
        if (eDataType == GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS)
        {
            xAttack.m_xWord.SetAttacksMade(static_cast<u32>(xHits.size()));
            for (size_t u = 0; u < xHits.size(); ++u)
                xAttack.m_axHits[u] = xHits[u];
        }
        // The size follows from the number of attacks, so it may be asked for only after the count
        // is set.
        std::vector<u8> xData(xAttack.GetPlainSize());
        EXPECT_TRUE(xAttack.WritePlain(xData.data(), static_cast<u32>(xData.size())));
        return Deliver(uFirer, xData);
    }
    // Takes raw bytes so that a test can hand over data that Send could not produce, such as a
    // message cut short. The result is the handler's own answer: false when the message is
    // refused.
    static bool Deliver(Tevra_Guid uFirer, const std::vector<u8>& xData)
    {
        Tevra_Message xMessage;
        xMessage.Describe(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, 0, 1, uFirer, 0.0f, xData.data(),
                          static_cast<u32>(xData.size()), true);
        return GLYNT_Firing_Effects::HandleAttackMessage(&xMessage, true);
    }

    // Impact sounds of the level (from the material rows) heard so far.
    static size_t SurfaceSounds() { return s_xSounds.size(); }

    // Made anew for each test, so lists and counters start empty without a reset.
    FakeWorld m_xWorld;
};

// On the level 10 m in front of the camera and 0.7 m below its height, so an impact here counts as
// in view.
const Tevra_Vector_3 AHEAD(0.0f, -1.0f, 10.0f);
} // namespace

TEST_F(GLYNT_Firing_EffectsTest, AStoredBurstPlaysOneShotEachIntervalAndFreesItsRecord)
{
    // Five equal hits of full strength are five separate shots of one burst, kept in record 0.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, true, std::vector<GLYNT_Attack_Hit>(5, Hit(AHEAD))));
    EXPECT_TRUE(m_xWorld.m_xFlashes.empty()) << "nothing plays before the first update";
    EXPECT_EQ(GLYNT_Firing_Effects::GetStoredShots(0).m_uPendingShots, 5u);
    for (u32 uUpdate = 1; uUpdate <= 5; ++uUpdate)
    {
        // The clock moves by exactly one interval before each update, so each update is due one
        // shot: after the third there are three flashes and two shots still pending.
        TimersFrame(GLYNT_Firing_Effects::SHOT_INTERVAL);
        GLYNT_Firing_Effects::UpdateStoredShots();
        EXPECT_EQ(m_xWorld.m_xFlashes.size(), uUpdate);
        EXPECT_EQ(SurfaceSounds(), uUpdate) << "each shot's impact";
    }
    // Once its last shot has played the record must be free and name no firer, or later bursts
    // would find fewer records to use.
    EXPECT_TRUE(GLYNT_Firing_Effects::GetStoredShots(0).IsFree());
    EXPECT_EQ(GLYNT_Firing_Effects::GetStoredShots(0).m_uFirer, TEVRA_GUID_UNREGISTERED);
}

TEST_F(GLYNT_Firing_EffectsTest, ABulletThroughAWallIntoAManPlaysBothImpactsWithOneFlashAndOneSound)
{
    // The second hit has a damage factor of 0.6 where separate shots of a burst carry 1.0: it is
    // the same bullet after the wall. Both hits must therefore play together in the single update
    // below and empty the record.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, true,
                     {Hit(AHEAD, 0, 1.0f, 0), Hit(Tevra_Vector_3(0.0f, -1.0f, 20.0f), VICTIM, 0.6f, 6)}));
    TimersFrame(1.0f / 30.0f);
    GLYNT_Firing_Effects::UpdateStoredShots();
    EXPECT_EQ(m_xWorld.m_xFlashes.size(), 1u);
    EXPECT_EQ(m_xWorld.m_xFireSounds.size(), 1u);
    EXPECT_EQ(m_xWorld.m_xTracers.size(), 1u);
    EXPECT_EQ(SurfaceSounds(), 1u) << "the wall";
    EXPECT_EQ(m_xWorld.m_xPain, std::vector<Tevra_Guid>{VICTIM}) << "and the man";
    ASSERT_EQ(m_xWorld.m_xSounds3D.size(), 1u);
    // The hit on the body picks one of three sounds, 1503 to 1505. It is played at the man's own
    // position, at y 0, and not at the point of impact, at y -1.
    EXPECT_GE(m_xWorld.m_xSounds3D[0].first, 1503);
    EXPECT_LE(m_xWorld.m_xSounds3D[0].first, 1505);
    EXPECT_EQ(m_xWorld.m_xSounds3D[0].second, Tevra_Vector_3(0.0f, 0.0f, 20.0f));
    EXPECT_TRUE(GLYNT_Firing_Effects::GetStoredShots(0).IsFree());
}

TEST_F(GLYNT_Firing_EffectsTest, ASpreadOfPelletsMakesOneFlashOneSoundAndEveryImpact)
{
    // Not stored, so everything has played by the time Send returns. Flash, sound and shell case
    // come once for the shot, while tracers and impacts come once for each of the eight pellets.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_SHOTGUN, false, std::vector<GLYNT_Attack_Hit>(8, Hit(AHEAD))));
    EXPECT_EQ(m_xWorld.m_xFlashes.size(), 1u);
    EXPECT_EQ(m_xWorld.m_xFireSounds.size(), 1u);
    EXPECT_EQ(m_xWorld.m_uShellCases, 1u);
    EXPECT_EQ(m_xWorld.m_xTracers.size(), 8u);
    EXPECT_EQ(SurfaceSounds(), 8u);

    // The same eight bullets of a rifle are eight shots.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, std::vector<GLYNT_Attack_Hit>(8, Hit(AHEAD))));
    // One flash from the shotgun plus eight from the rifle.
    EXPECT_EQ(m_xWorld.m_xFlashes.size(), 9u);
}

TEST_F(GLYNT_Firing_EffectsTest, WhatAShotLeavesDependsOnWhatItHitAndWhereTheCamerasLook)
{
    struct Case
    {
        const char* pcName;
        GLYNT_Attack_Hit xHit;
        u32 uWeapon;
        size_t uSurfaceSounds;
        size_t uDecals;
    };
    // The camera is at height 1.7, so the hit at z -3 is about 3.1 m away and shows although it is
    // behind, while the one at z -10 is about 10 m away and is dropped. Entity 4321 is in neither
    // map and is treated as a surface. The knife leaves no mark on either.
    const Case axCases[] = {
        {"nothing hit", Hit(AHEAD, 1), GLYNT_WEAPON_M16, 0, 0},
        {"the level, as the weapons write it", Hit(AHEAD, TEVRA_GUID_UNREGISTERED), GLYNT_WEAPON_M16, 1, 1},
        {"the level behind and far, as the weapons write it",
         Hit(Tevra_Vector_3(0.0f, -1.0f, -10.0f), TEVRA_GUID_UNREGISTERED), GLYNT_WEAPON_M16, 0, 0},
        {"the level ahead", Hit(AHEAD), GLYNT_WEAPON_M16, 1, 1},
        {"the level behind, far", Hit(Tevra_Vector_3(0.0f, -1.0f, -10.0f)), GLYNT_WEAPON_M16, 0, 0},
        {"the level behind, within 4 m", Hit(Tevra_Vector_3(0.0f, -1.0f, -3.0f)), GLYNT_WEAPON_M16, 1, 1},
        {"the level, with a material beyond the table", Hit(AHEAD, 0, 1.0f, 20), GLYNT_WEAPON_M16, 0, 0},
        {"the level, with the knife", Hit(AHEAD), GLYNT_WEAPON_KNIFE, 0, 0},
        {"an unknown entity", Hit(AHEAD, 4321), GLYNT_WEAPON_M16, 1, 1},
        {"an unknown entity, with the knife", Hit(AHEAD, 4321), GLYNT_WEAPON_KNIFE, 0, 0},
    };
    for (const Case& rxCase : axCases)
    {
        // Every case expects exact counts, so what the previous case left has to go first.
        s_xSounds.clear();
        s_xDecals.clear();
        m_xWorld.m_xFlashes.clear();
        m_xWorld.m_xTracers.clear();
        ASSERT_TRUE(Send(ENEMY, rxCase.uWeapon, false, {rxCase.xHit})) << rxCase.pcName;
        // The flash comes even when nothing is hit or the impact is out of view: the firer is
        // shown independently of where his bullet ends.
        EXPECT_EQ(m_xWorld.m_xFlashes.size(), 1u) << rxCase.pcName;
        EXPECT_EQ(SurfaceSounds(), rxCase.uSurfaceSounds) << rxCase.pcName;
        EXPECT_EQ(s_xDecals.size(), rxCase.uDecals) << rxCase.pcName;
    }
}

TEST_F(GLYNT_Firing_EffectsTest, ATracerRunsTwoAndAHalfMetresFromTheMuzzleAndFadesWithTheDistance)
{
    const Tevra_Vector_3 xMuzzle = *m_xWorld.m_xActors[ENEMY].xMuzzle;
    const Tevra_Vector_3 xHit(50.0f, -1.7f, 2.0f); // 100 m on
    u32 uFirstTemplate = 0;
    // Entity 1 keeps impacts out of it, so that the tracers are all that differs from shot to
    // shot. The many shots are for the random choice of template measured below.
    for (u32 u = 0; u < 400; ++u)
        ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(xHit, 1)}));
    ASSERT_EQ(m_xWorld.m_xTracers.size(), 400u);
    for (const FakeWorld::Tracer& rxTracer : m_xWorld.m_xTracers)
    {
        EXPECT_EQ(rxTracer.xStart, xMuzzle);
        // The muzzle is at x -50 and the shot runs along +x, so 2.5 m further on is x -47.5.
        EXPECT_LT((rxTracer.xEnd - Tevra_Vector_3(-47.5f, -1.7f, 2.0f)).Magnitude(), 1e-4f);
        EXPECT_FLOAT_EQ(rxTracer.fFadeRate, 1.0f);
        // Another machine's firer has no view here to hide the tracer from.
        EXPECT_EQ(rxTracer.uHiddenFrom, TEVRA_GUID_UNREGISTERED);
        uFirstTemplate += rxTracer.uTemplate == 0 ? 1 : 0;
    }
    // With 400 draws at one in four the standard deviation is about 0.022, so the margin of 0.06
    // is a little under three of them.
    EXPECT_NEAR(uFirstTemplate / 400.0, 0.25, 0.06) << "one tracer in four takes the first template";

    // A peer's hit so far off that the distance overflows shows no tracer.
    const size_t uTracers = m_xWorld.m_xTracers.size();
    // Each coordinate is still a finite float, but its square is not, so the distance comes out
    // infinite.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(3e38f, 0.0f, 3e38f), 1)}));
    EXPECT_EQ(m_xWorld.m_xTracers.size(), uTracers);

    // The local firer's own view does not show his tracer.
    ASSERT_TRUE(Send(ME, GLYNT_WEAPON_M16, false, {Hit(AHEAD, 1)}));
    EXPECT_EQ(m_xWorld.m_xTracers.back().uHiddenFrom, ME);
    EXPECT_EQ(m_xWorld.m_uFirstPersonFlashes, 1u);
    EXPECT_EQ(m_xWorld.m_xFireSounds.back(), true) << "the local firer hears his weapon in 2D";
}

TEST_F(GLYNT_Firing_EffectsTest, AnEnemyBulletPassingCloseAddsABlipAndSometimesACrack)
{
    const Tevra_Vector_3 xMuzzle = *m_xWorld.m_xActors[ENEMY].xMuzzle;
    constexpr u32 SHOTS = 2100;
    // The path crosses in front of the camera at its own height and 2 m away. A blip is due for
    // every shot, a crack for a random share of them, which is why so many are sent.
    for (u32 u = 0; u < SHOTS; ++u)
        ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(50.0f, -1.7f, 2.0f), 1)}));
    ASSERT_EQ(m_xWorld.m_xBlips.size(), SHOTS) << "the path passes 2 m from the camera";
    EXPECT_EQ(m_xWorld.m_xBlips[0].first, 0u);
    // The blip's vector runs from the muzzle to the camera, here (50, 0, -2).
    EXPECT_EQ(m_xWorld.m_xBlips[0].second, Tevra_Camera::GetCamera(0).m_xPosition - xMuzzle);
    // Eight in twenty-one is about 0.38, and eight is also the number of crack sounds, 1650 to
    // 1657. Over 2100 shots the standard deviation is about 0.011, well inside the margin.
    EXPECT_NEAR(static_cast<f64>(m_xWorld.m_xCracks.size()) / SHOTS, 8.0 / 21.0, 0.04);
    for (s32 iCrack : m_xWorld.m_xCracks)
        EXPECT_TRUE(iCrack >= 1650 && iCrack <= 1657) << iCrack;

    // A friend's bullet, or one that passes 6 m away, leaves nothing.
    m_xWorld.m_xBlips.clear();
    // Team 4 is the local player's own. The team is set back before the second shot, so that there
    // the distance of 6 m alone keeps the blip away.
    m_xWorld.m_xActors[ENEMY].iTeam = 4;
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(50.0f, -1.7f, 2.0f), 1)}));
    m_xWorld.m_xActors[ENEMY].iTeam = 5;
    m_xWorld.m_xActors[ENEMY].xMuzzle = Tevra_Vector_3(-50.0f, -1.7f, 6.0f);
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(50.0f, -1.7f, 6.0f), 1)}));
    EXPECT_TRUE(m_xWorld.m_xBlips.empty());
}

TEST_F(GLYNT_Firing_EffectsTest, ALocalFirerWithoutTracersStillRaisesNearMissesFromHisMuzzle)
{
    m_xWorld.m_xEffects.bTracers = false;
    m_xWorld.m_uLocalPlayers = 2;
    // The empty braces leave BUDDY without a muzzle; as the target of the near miss he needs just
    // his team and his camera.
    m_xWorld.m_xActors[BUDDY] = {5, 1, {}, Tevra_Vector_3(5.0f, 0.0f, 11.0f)};
    Tevra_Camera::SetNumberOfCameras(2);
    // The position and the active flag go to the current camera, so camera 1 has to be selected
    // before they are set.
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Camera::SetPosition(Tevra_Vector_3(5.0f, -1.7f, 11.0f));
    Tevra_Camera::SetActive(true);
    // From ME's muzzle to this end the path passes about 3 m from camera 1, nearer than the 6 m
    // that the test above finds too far. With tracers off, the near miss has to be worked out
    // without one.
    ASSERT_TRUE(Send(ME, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(5.0f, -1.7f, 30.0f), 1)}));
    EXPECT_TRUE(m_xWorld.m_xTracers.empty());
    ASSERT_EQ(m_xWorld.m_xBlips.size(), 1u) << "only the other local player, who is an enemy";
    EXPECT_EQ(m_xWorld.m_xBlips[0].first, 1u);
}

TEST_F(GLYNT_Firing_EffectsTest, AHitOnTheLocalPlayerShowsWhereItCameFromAndShakesByBodyPart)
{
    struct Case
    {
        const char* pcName;
        bool bSinglePlayer;
        s32 iLocation;
        f32 fDamage;
        u32 uState;
        size_t uIndicators;
        std::optional<f32> fShake;
        size_t uPain;
    };
    // For a limb the shake is 10 times the damage factor: 1.0 gives 10 and 0.6 gives 6, while 0.4
    // would give 4, which is too weak to count. The direction indicator is a matter of the
    // campaign alone, but pain is heard in both modes. State 5 is not playing, and such a player
    // gets none of the three.
    const Case axCases[] = {
        {"campaign, a limb (group 8)", true, 6, 1.0f, 4, 1, 10.0f, 1},
        {"campaign, the head (group 5): too weak to shake", true, 0, 1.0f, 4, 1, {}, 1},
        {"multiplayer, a limb through a wall", false, 6, 0.6f, 4, 0, 6.0f, 1},
        {"multiplayer, a limb, weakened below the threshold", false, 6, 0.4f, 4, 0, {}, 1},
        {"a player who is not playing", true, 6, 1.0f, 5, 0, {}, 0},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        m_xWorld.m_bSinglePlayer = rxCase.bSinglePlayer;
        m_xWorld.m_xHumans[ME].uPlayerState = rxCase.uState;
        m_xWorld.m_xIndicators.clear();
        m_xWorld.m_xShakes.clear();
        m_xWorld.m_xPain.clear();
        // Compared as a difference, since effects made by earlier cases may still be alive.
        const u32 uEffectsBefore = Tevra_PFX_System::GetNumEffects();
        ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false,
                         {Hit(Tevra_Vector_3(0.0f, -1.0f, 0.0f), ME, rxCase.fDamage, rxCase.iLocation)}));
        EXPECT_EQ(m_xWorld.m_xIndicators.size(), rxCase.uIndicators);
        if (rxCase.fShake)
        {
            ASSERT_EQ(m_xWorld.m_xShakes.size(), 1u);
            EXPECT_FLOAT_EQ(m_xWorld.m_xShakes[0], *rxCase.fShake);
        }
        else
        {
            EXPECT_TRUE(m_xWorld.m_xShakes.empty());
        }
        EXPECT_EQ(m_xWorld.m_xPain.size(), rxCase.uPain);
        EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), uEffectsBefore) << "no blood in one's own view";
    }
    // The direction runs from 1.5 m above the firer's position to the hit.
    m_xWorld.m_bSinglePlayer = true;
    // The last case left the player in state 5, in which no indicator would appear.
    m_xWorld.m_xHumans[ME].uPlayerState = 4;
    m_xWorld.m_xIndicators.clear();
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(0.0f, -1.7f, 2.0f), ME, 1.0f, 6)}));
    // The firer stands at y -0.2, so 1.5 m higher is y -1.7, level with the hit. The expected
    // direction is therefore straight along +x.
    Tevra_Vector_3 xExpected = Tevra_Vector_3(0.0f, -1.7f, 2.0f) - Tevra_Vector_3(-50.0f, -1.7f, 2.0f);
    xExpected.Normalise();
    ASSERT_EQ(m_xWorld.m_xIndicators.size(), 1u);
    EXPECT_LT((m_xWorld.m_xIndicators.back() - xExpected).Magnitude(), 1e-5f);

    // Another player hit bleeds.
    m_xWorld.m_xActors[ENEMY].iTeam = 5;
    const u32 uEffectsBefore = Tevra_PFX_System::GetNumEffects();
    // VICTIM belongs to no local player, so the blood that was held back above does appear, as
    // exactly one new effect.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {Hit(Tevra_Vector_3(0.0f, -1.0f, 20.0f), VICTIM)}));
    EXPECT_EQ(Tevra_PFX_System::GetNumEffects(), uEffectsBefore + 1);
}

TEST_F(GLYNT_Firing_EffectsTest, LaunchesFlashAndSoundWithoutShots)
{
    // A launch carries no hits, so flash and sound must come from the weapon type alone. The RPG
    // shows the flash of the AT4.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_RPG, false, {}, GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE));
    EXPECT_EQ(m_xWorld.m_xFlashes, std::vector<u32>{GLYNT_WEAPON_AT4});
    ASSERT_EQ(m_xWorld.m_xSounds3D.size(), 1u);
    EXPECT_EQ(m_xWorld.m_xSounds3D[0].first, GLYNT_Firing_Effects::LAUNCH_SOUND);
    EXPECT_EQ(m_xWorld.m_xSounds3D[0].second, *m_xWorld.m_xActors[ENEMY].xMuzzle);

    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_CLAYMORE, false, {}, GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE));
    // A rifle message without hits plays nothing but still gives notice, which together with the
    // RPG's makes the two counted below.
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, false, {}, GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE));
    EXPECT_EQ(m_xWorld.m_xFlashes.size(), 1u);
    EXPECT_EQ(m_xWorld.m_uNotices, 2u) << "the claymore tells nobody; others tell the firer";
}

TEST_F(GLYNT_Firing_EffectsTest, AnUnknownFirerIsInvisibleAndNinthBurstPlaysAtOnce)
{
    // The message is well formed and so is accepted, yet nothing is shown, because the firer is
    // not among the known actors.
    ASSERT_TRUE(Send(4444, GLYNT_WEAPON_M16, false, {Hit(AHEAD)}));
    EXPECT_TRUE(m_xWorld.m_xFlashes.empty());
    EXPECT_EQ(SurfaceSounds(), 0u);

    // No update runs in between, so each burst keeps its record and the loop fills them all. The
    // next burst finds none free and plays its two shots within the call instead of being lost.
    for (u32 u = 0; u < GLYNT_Firing_Effects::NUM_STORED_SHOTS; ++u)
        ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, true, {Hit(AHEAD), Hit(AHEAD)}));
    EXPECT_TRUE(m_xWorld.m_xFlashes.empty());
    ASSERT_TRUE(Send(ENEMY, GLYNT_WEAPON_M16, true, {Hit(AHEAD), Hit(AHEAD)}));
    EXPECT_EQ(m_xWorld.m_xFlashes.size(), 2u);
}

TEST_F(GLYNT_Firing_EffectsTest, AMalformedAttackIsReportedAndNothingPlays)
{
    // Built by hand and not through Send, because the bytes are altered before they are delivered.
    GLYNT_AttackMessage xAttack;
    xAttack.m_xWord.SetWeaponUsed(GLYNT_WEAPON_M16);
    xAttack.m_xWord.SetAttacksMade(3);
    for (u32 u = 0; u < 3; ++u)
        xAttack.m_axHits[u] = Hit(AHEAD);
    std::vector<u8> xData(xAttack.GetPlainSize());
    ASSERT_TRUE(xAttack.WritePlain(xData.data(), static_cast<u32>(xData.size())));

    // Starts after the message has been written, so that it counts the reports of the three
    // refusals and nothing else.
    AssertCapture xCapture;
    std::vector<u8> xShort(xData.begin(), xData.end() - GLYNT_Attack_Hit::PLAIN_SIZE);
    EXPECT_FALSE(Deliver(ENEMY, xShort)) << "the header counts three shots, the data holds two";
    EXPECT_FALSE(Deliver(ENEMY, {}));
    std::vector<u8> xFifteen = xData;
    // The attack count sits in the upper four bits of the second byte. The lower four are kept, so
    // the count is the one thing wrong: it says fifteen while the data still holds three hits.
    xFifteen[1] = static_cast<u8>((xFifteen[1] & 0x0F) | 0xF0); // 15 attacks
    EXPECT_FALSE(Deliver(ENEMY, xFifteen));
    EXPECT_EQ(xCapture.Count(), 3u);
    EXPECT_TRUE(m_xWorld.m_xFlashes.empty());
    EXPECT_EQ(SurfaceSounds(), 0u);
}
