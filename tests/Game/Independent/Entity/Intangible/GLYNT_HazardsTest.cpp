// The level's hazards: minefields, mortar fields, explosion entities and the game's damage volumes, each with its
// victims, its explosions (caught at the hooks the start-up fills) and its record.

#include "../PhysicalObject/LevelObjectTestSupport.h"

#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_DamageVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Explosion.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Minefield.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Mortarfield.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include "Support/AssertCapture.h"
#include "Support/FakeServerPlayer.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "tools/ContentWriter/GLYNT_HazardRecords.h"

#include <algorithm>
#include <cmath>

namespace
{
// Drives the hazards directly, without a level file: a test writes a record or sets fields, makes
// the entity, places fake actors, runs frames or delivers a message, and then reads what was
// recorded. The fixture's hooks put explosions, effects and incoming shells into lists at
// namespace scope, and the actors keep the damage they are given. Entities are allocated by the
// tests and deleted by hand, mostly before the next case, since GUIDs are used again. This GUID is
// the default for the hazard under test; further ones take offsets from it.
constexpr Tevra_Guid HAZARD = 100700;

// One call of the explode hook, kept as it came: the area blast, as opposed to the visible effect
// below.
struct Blast
{
    Tevra_Vector_3 xPosition;
    Tevra_Guid uOwner;
    u32 uType;
    u32 uWeapon;
};
// Serves two lists. For an incoming shell the position is the impact point, the direction is a
// default vector and uType holds the shell's kind.
struct Effect
{
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xDirection;
    u32 uType;
};

// The hook lambdas capture nothing, so what they record has to live at namespace scope. SetUp
// empties the lists for each test.
std::vector<Blast> s_xBlasts;
std::vector<Effect> s_xEffects;
std::vector<Effect> s_xShells;
// When set, the explode hook calls back into the chain search while the first charge is still
// going off.
bool s_bChainBlasts = false;

// A player or NPC whose health the damage takes down.
class Victim : public FakeServerActor
{
public:
    // The engine's server entity is a virtual base, so this most derived class has to construct it
    // itself, with the same GUID and classification as the actor.
    Victim(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition, u16 uClassification = GLYNTEntityClass_Player,
           s32 iTeam = 1)
        : Tevra_Entity_Server(uGuid, uClassification), FakeServerActor(uGuid, iTeam, uClassification, xPosition)
    {
        StopClientUpdates();
    }
    // The base class goes first and keeps the record, so m_xDamage lists hits that armour took as
    // well. Armour is a fraction worth 100 points: a hit of 101 takes 1.01, which clears a full
    // 1.0 and leaves health at 100. The rest of that hit is not passed on to health, so it needs a
    // second hit to kill.
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override
    {
        FakeServerActor::ApplyDamage(rxRecord);
        // As a player's body armour does: while he has some, it takes the whole hit and his health none of it.
        if (m_fArmour > 0.0f)
            m_fArmour = std::max(0.0f, m_fArmour - rxRecord.m_fAmount * 0.01f);
        else
            SetHealth(std::max(0.0f, GetHealth() - rxRecord.m_fAmount));
    }
    bool IsDead() const { return GetHealth() <= 0.0f; }
    f32 m_fArmour = 0.0f;
};

// Extends the level object fixture with recording hooks, two ways of making a hazard from a
// record, and a frame loop.
class HazardTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        s_xBlasts.clear();
        s_xEffects.clear();
        s_xShells.clear();
        s_bChainBlasts = false;
        GLYNT_Hazard::Hooks xHooks;
        // Without the flag a blast is just noted. With it, the hook calls SetOffChained again from
        // inside the explosion, which is the re-entry the ring test needs.
        xHooks.pfnExplode = [](const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uType, u32 uWeapon) {
            s_xBlasts.push_back({xPosition, uOwner, uType, uWeapon});
            // As the explosion system does after a blast with power.
            if (s_bChainBlasts)
                GLYNT_ServerEntity_Explosion::SetOffChained(xPosition);
        };
        xHooks.pfnSendExplosionMessage = [](const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                            u32 uType) { s_xEffects.push_back({xPosition, xDirection, uType}); };
        xHooks.pfnSendIncomingShell = [](const Tevra_Vector_3& xImpact, u32 uKind) {
            s_xShells.push_back({xImpact, Tevra_Vector_3(), uKind});
        };
        GLYNT_Hazard::SetHooks(xHooks);
        // Mortar intervals are random, so the generator restarts from the same state and each run
        // of a test sees the same sequence.
        Tevra_Random::Reset();
    }
    void TearDown() override
    {
        GLYNT_Hazard::SetHooks({});
        LevelObjectTest::TearDown();
    }

    // Makes the entity from its GUID first and reads the record into it afterwards; Build instead
    // passes the stream to the constructor. The refusal is a state of the stream, so it has to be
    // asked for before the stream goes out of scope. The caller owns the entity and must delete
    // it.
    template <class T> static T* Read(const std::vector<u8>& xRecord, bool* pbRefused = nullptr)
    {
        T* pxEntity = TEVRA_NEW T(HAZARD);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
        pxEntity->ReadChunkBuffer(xStream);
        if (pbRefused)
            *pbRefused = Tevra_EntityRecord::IsRefused(xStream);
        return pxEntity;
    }
    // For classes constructed straight from a stream. The GUID can be chosen, which tests with
    // several hazards alive at once need. The caller owns the result.
    template <class T>
    static T* Build(const std::vector<u8>& xRecord, bool* pbRefused = nullptr, Tevra_Guid uGuid = HAZARD)
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()), static_cast<const void*>(xRecord.data()));
        T* pxEntity = TEVRA_NEW T(uGuid, xStream);
        if (pbRefused)
            *pbRefused = Tevra_EntityRecord::IsRefused(xStream);
        return pxEntity;
    }
    // Frames of the given length; the hazard updates once in each.
    void Run(Tevra_Entity_Server& rxHazard, u32 uFrames, u32 uMilliseconds = 100)
    {
        for (u32 u = 0; u < uFrames; ++u)
        {
            // Time moves before the hazard updates, so each update sees the length of its own
            // frame.
            Tick(uMilliseconds);
            rxHazard.Update();
        }
    }
};

// Compares each axis separately, to within 0.0001. A coordinate that is not a number makes the
// result false, because comparisons with it fail.
bool Near(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return std::fabs(xA.x - xB.x) < 1e-4f && std::fabs(xA.y - xB.y) < 1e-4f && std::fabs(xA.z - xB.z) < 1e-4f;
}
} // namespace

// ---- Minefield ------------------------------------------------------------------------------------------------

TEST_F(HazardTest, AMineKillsAPlacedLivingPlayerStrictlyWithinItsRadius)
{
    GLYNT_HazardRecords::Minefield xRecord;
    xRecord.fRadius = 1.0f;
    // The mines are 4 m apart with a radius of 1, so x = 12 lies inside the field's bounds yet 2 m
    // from either mine. A test of the bounds alone would kill there.
    xRecord.xMines = {{10.0f, 0.0f, 0.0f}, {14.0f, 0.0f, 0.0f}};
    // The cases share one field and differ in place, class and health. The first stands about 0.36
    // m from its mine (0.2 and 0.3 on two axes); the third stands at exactly 1.0 and must live,
    // since the radius itself is outside.
    const struct
    {
        const char* pcName;
        Tevra_Vector_3 xAt;
        u16 uClassification;
        f32 fHealth;
        bool bKilled;
    } axCases[] = {
        {"on the first mine", {10.2f, 0.0f, 0.3f}, GLYNTEntityClass_Player, 100.0f, true},
        {"on the second mine", {14.0f, 0.5f, 0.0f}, GLYNTEntityClass_Player, 100.0f, true},
        {"exactly one radius away", {11.0f, 0.0f, 0.0f}, GLYNTEntityClass_Player, 100.0f, false},
        {"in the bounds between the mines", {12.0f, 0.0f, 0.0f}, GLYNTEntityClass_Player, 100.0f, false},
        {"already dead", {10.0f, 0.0f, 0.0f}, GLYNTEntityClass_Player, 0.0f, false},
        {"an NPC", {10.0f, 0.0f, 0.0f}, GLYNTEntityClass_NPC, 100.0f, false},
    };
    auto* pxField = Read<GLYNT_ServerEntity_Minefield>(GLYNT_HazardRecords::Write(xRecord));
    for (const auto& rxCase : axCases)
    {
        s_xEffects.clear();
        // Each case uses GUID 1000 again, so the victim has to be deleted at the end of the loop
        // before the next one is made.
        Victim* pxVictim = TEVRA_NEW Victim(1000, rxCase.xAt, rxCase.uClassification);
        pxVictim->SetHealth(rxCase.fHealth);
        Run(*pxField, 1);
        EXPECT_EQ(pxVictim->m_xDamage.size(), rxCase.bKilled ? 1u : 0u) << rxCase.pcName;
        if (rxCase.bKilled && !pxVictim->m_xDamage.empty())
        {
            const GLYNT_DamageRecord& rxDamage = pxVictim->m_xDamage[0];
            EXPECT_TRUE(pxVictim->IsDead()) << rxCase.pcName;
            // One point more than the 100 health of the living victims, so a single hit kills an
            // unarmoured player.
            EXPECT_EQ(rxDamage.m_fAmount, 101.0f);
            EXPECT_EQ(rxDamage.m_uDamageType, GLYNT_DAMAGE_TYPE_EXPLOSION);
            EXPECT_EQ(rxDamage.m_uSubType, 11u);
            EXPECT_EQ(rxDamage.m_uAttacker, 999u);
            EXPECT_EQ(rxDamage.m_uWeaponType, 52u);
            EXPECT_EQ(rxDamage.m_iHitLocation, -1);
            ASSERT_EQ(s_xEffects.size(), 1u);
            // The effect appears where the player stands, not at the mine's centre: the first case
            // expects x = 10.2 rather than 10.
            EXPECT_TRUE(Near(s_xEffects[0].xPosition, rxCase.xAt));
            EXPECT_TRUE(Near(s_xEffects[0].xDirection, Tevra_Vector_3(0.0f, -1.0f, 0.0f)));
            EXPECT_EQ(s_xEffects[0].uType, 11u);
        }
        else
        {
            EXPECT_TRUE(s_xEffects.empty()) << rxCase.pcName;
        }
        TEVRA_DELETE(pxVictim);
    }
    // No area damage: a mine only kills and shows its blast.
    EXPECT_TRUE(s_xBlasts.empty());
    TEVRA_DELETE(pxField);
}

// Body armour takes a whole hit, so the kill goes on through health at once: one frame, one blast.
TEST_F(HazardTest, AMineKillsAnArmouredPlayerAtOnceWithOneBlast)
{
    GLYNT_HazardRecords::Minefield xRecord;
    xRecord.xMines = {{10.0f, 0.0f, 0.0f}};
    auto* pxField = Read<GLYNT_ServerEntity_Minefield>(GLYNT_HazardRecords::Write(xRecord));
    Victim* pxVictim = TEVRA_NEW Victim(1000, Tevra_Vector_3(10.0f, 0.0f, 0.0f));
    // Full armour swallows the first 101 and drops to 0 with health still at 100. The field must
    // therefore hit again within the same update for the player to be dead after one frame.
    pxVictim->m_fArmour = 1.0f;
    Run(*pxField, 1);
    EXPECT_TRUE(pxVictim->IsDead());
    EXPECT_EQ(pxVictim->m_fArmour, 0.0f);
    EXPECT_EQ(s_xEffects.size(), 1u);
    // Three more frames over the body must not add another effect, as the dead no longer set mines
    // off.
    Run(*pxField, 3);
    EXPECT_EQ(s_xEffects.size(), 1u);
    TEVRA_DELETE(pxVictim);
    TEVRA_DELETE(pxField);
}

// Both players are due in the same update, so the field may not stop at its first victim. The
// second stands 0.3 m off its mine.
TEST_F(HazardTest, TwoPlayersOnMinesInOneFrameBothDieUnlessCampaignGodModeIsOn)
{
    GLYNT_HazardRecords::Minefield xRecord;
    xRecord.xMines = {{5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}};
    auto* pxField = Read<GLYNT_ServerEntity_Minefield>(GLYNT_HazardRecords::Write(xRecord));
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();

    // The tuples hold the rules flag, the god mode switch and the expected kill. Players are
    // spared only when both are on: a switch left on under rules that do not allow it changes
    // nothing.
    for (const auto& [bCampaignFlag, bGodMode, bKilled] :
         {std::tuple{true, true, false}, {true, false, true}, {false, true, true}})
    {
        rxData.GetCurrentGameRules().m_bGodModeAllowed = bCampaignFlag ? 1 : 0;
        rxData.SetGodMode(bGodMode);
        Victim* pxFirst = TEVRA_NEW Victim(1000, Tevra_Vector_3(5.0f, 0.0f, 5.0f));
        Victim* pxSecond = TEVRA_NEW Victim(1001, Tevra_Vector_3(-5.0f, 0.0f, 5.3f));
        Run(*pxField, 1);
        EXPECT_EQ(pxFirst->IsDead(), bKilled) << bCampaignFlag << bGodMode;
        EXPECT_EQ(pxSecond->IsDead(), bKilled) << bCampaignFlag << bGodMode;
        TEVRA_DELETE(pxFirst);
        TEVRA_DELETE(pxSecond);
    }
    TEVRA_DELETE(pxField);
}

TEST_F(HazardTest, MinefieldRecordsRoundTripAndBadOnesAreRefusedWithoutReadingPastThem)
{
    GLYNT_HazardRecords::Minefield xRecord;
    xRecord.fRadius = 2.5f;
    xRecord.xMines = {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.0f, 6.0f}};
    const std::vector<u8> xBytes = GLYNT_HazardRecords::Write(xRecord);
    auto* pxField = Read<GLYNT_ServerEntity_Minefield>(xBytes);
    ASSERT_EQ(pxField->GetNumberOfMines(), 2u);
    EXPECT_EQ(pxField->GetRadius(), 2.5f);
    // The bounds are those of the mines, widened by the radius: -4 - 2.5 = -6.5 here, and 6 + 2.5
    // = 8.5 on z below.
    EXPECT_EQ(pxField->GetBounds().MinX, -6.5f);
    EXPECT_EQ(pxField->GetBounds().MaxZ, 8.5f);
    // Saving must give back the very bytes that were read, which pins the order and size of the
    // fields.
    EXPECT_EQ(Save(*pxField), xBytes);
    TEVRA_DELETE(pxField);

    // Overlapping mines: the first in record order is the one found, however the search orders them; a mine that
    // is not a number is near nobody.
    pxField = TEVRA_NEW GLYNT_ServerEntity_Minefield(HAZARD);
    pxField->SetMines({{5.0f, 0.0f, 0.0f}, {std::nanf(""), 0.0f, 0.0f}, {4.5f, 0.0f, 0.0f}, {4.6f, 0.0f, 0.0f}}, 1.0f);
    // At 4.8 the mines at 5.0, 4.5 and 4.6 are all within 1 m, and index 0 wins by record order.
    EXPECT_EQ(pxField->FindMineNear(Tevra_Vector_3(4.8f, 0.0f, 0.0f)), 0);
    // At 3.8 the mine at 5.0 is 1.2 m off and out of reach. 4.5 and 4.6 are 0.7 and 0.8 off, and
    // the earlier of them has index 2, because the mine that is not a number keeps its place in
    // the numbering.
    EXPECT_EQ(pxField->FindMineNear(Tevra_Vector_3(3.8f, 0.0f, 0.0f)), 2);
    EXPECT_EQ(pxField->FindMineNear(Tevra_Vector_3(3.0f, 0.0f, 0.0f)), -1);
    EXPECT_EQ(pxField->FindMineNear(Tevra_Vector_3(std::nanf(""), 0.0f, 0.0f)), -1);
    TEVRA_DELETE(pxField);

    // A count the record cannot hold: refused before anything is made for it.
    {
        InputRefusalCapture xCapture;
        GLYNT_HazardRecords::Minefield xLying = xRecord;
        // At 12 bytes a position this count needs 3 * 2^32 bytes, which is 0 when cut to 32 bits.
        // A size check done in 32-bit arithmetic would therefore let it through.
        xLying.iCount = 0x40000000;
        // Starts at the opposite of what is expected, so the check proves that the value was
        // really set.
        bool bRefused = false;
        pxField = Read<GLYNT_ServerEntity_Minefield>(GLYNT_HazardRecords::Write(xLying), &bRefused);
        EXPECT_TRUE(bRefused);
        EXPECT_EQ(pxField->GetNumberOfMines(), 0u);
        EXPECT_TRUE(xCapture.HasMessage("mine count 1073741824 does not fit the record"));
        TEVRA_DELETE(pxField);
    }
    // Another version: reported, the rest left alone, no mines.
    {
        InputRefusalCapture xCapture;
        GLYNT_HazardRecords::Minefield xOther = xRecord;
        xOther.uVersion = 3;
        bool bRefused = true;
        pxField = Read<GLYNT_ServerEntity_Minefield>(GLYNT_HazardRecords::Write(xOther), &bRefused);
        EXPECT_FALSE(bRefused);
        EXPECT_EQ(pxField->GetNumberOfMines(), 0u);
        // An unknown version is not a refusal, but reading stops at it: the radius is the field's
        // default of 1, not the 2.5 in the record.
        EXPECT_EQ(pxField->GetRadius(), 1.0f);
        EXPECT_TRUE(xCapture.HasMessage("Unknown Minefield chunk version (3)"));
        TEVRA_DELETE(pxField);
    }
    // 1000 mines the record really holds: reported as unexpected, and every one is used.
    {
        InputRefusalCapture xCapture;
        GLYNT_HazardRecords::Minefield xLarge;
        for (u32 u = 0; u < 1000; ++u)
            xLarge.xMines.push_back(Tevra_Vector_3(static_cast<f32>(u) * 3.0f, 0.0f, 1.0f));
        pxField = Read<GLYNT_ServerEntity_Minefield>(GLYNT_HazardRecords::Write(xLarge));
        EXPECT_EQ(pxField->GetNumberOfMines(), 1000u);
        EXPECT_TRUE(xCapture.HasMessage("Unexpectedly large number of mines!"));
        // The last mine is at 999 * 3 = 2997, so this kill shows that the end of a large list is
        // searched too.
        Victim* pxPlayer = TEVRA_NEW Victim(1000, Tevra_Vector_3(2997.0f, 0.0f, 1.0f));
        Run(*pxField, 1);
        EXPECT_TRUE(pxPlayer->IsDead());
        TEVRA_DELETE(pxPlayer);
        TEVRA_DELETE(pxField);
    }
}

// ---- Mortar field ---------------------------------------------------------------------------------------------

TEST_F(HazardTest, MortarIntervalsCoverTheirRange)
{
    auto* pxField = TEVRA_NEW GLYNT_ServerEntity_Mortarfield(HAZARD);
    // Each tuple is the mean, the lowest value and the upper limit. A mean of 5 gives 1 to 9, that
    // is up to twice the mean less 1. For means of 1 and 0 that would leave no range, and 1 to 2
    // is used instead.
    for (const auto& [fMean, fLow, fHigh] : {std::tuple{5.0f, 1.0f, 9.0f}, {1.0f, 1.0f, 2.0f}, {0.0f, 1.0f, 2.0f}})
    {
        pxField->SetTiming(0.0f, fMean, 0.0f);
        // Both start outside every tested range, so the first sample replaces them.
        f32 fMin = 100.0f;
        f32 fMax = -100.0f;
        for (u32 u = 0; u < 2000; ++u)
        {
            const f32 fInterval = pxField->GetRandomInterval();
            fMin = std::min(fMin, fInterval);
            fMax = std::max(fMax, fInterval);
        }
        // The range includes its low end but not its high one. The checks after these want samples
        // in the outer 5 % at either end: for a mean of 5, below 1.4 and above 8.6.
        EXPECT_GE(fMin, fLow) << fMean;
        EXPECT_LT(fMax, fHigh) << fMean;
        // Spread over the range, not stuck at one end.
        EXPECT_LT(fMin, fLow + (fHigh - fLow) * 0.05f) << fMean;
        EXPECT_GT(fMax, fHigh - (fHigh - fLow) * 0.05f) << fMean;
    }
    TEVRA_DELETE(pxField);
}

TEST_F(HazardTest, AnAggressiveFieldTargetsFourPlayersDropsTheFifthAndKillsThemWhereverTheyRun)
{
    auto* pxField = TEVRA_NEW GLYNT_ServerEntity_Mortarfield(HAZARD);
    std::vector<Tevra_Vector_3> xPoints;
    std::vector<Victim*> xPlayers;
    for (u32 u = 0; u < 5; ++u)
    {
        // Points lie 10 m apart, at x = 1, 11, 21, 31 and 41, and each player stands half a metre
        // from his own on x and z. The index thus ties a player to the point meant for him.
        xPoints.push_back(Tevra_Vector_3(10.0f * static_cast<f32>(u) + 1.0f, 0.0f, 1.0f));
        xPlayers.push_back(TEVRA_NEW Victim(1000 + u, xPoints.back() + Tevra_Vector_3(0.5f, 0.0f, 0.5f)));
    }
    pxField->SetPoints(xPoints);
    pxField->SetTiming(0.0f, 1000.0f, 1.0f); // the random shells far off
    Deliver(*pxField, TEVRA_MSG_ACTIVATE, {});
    ASSERT_TRUE(pxField->IsActive());

    Run(*pxField, 1, 50);
    // Five players are in reach of a point but four shells are in the air: the fifth player gets
    // none.
    EXPECT_EQ(pxField->GetShellsInFlight(), 4u);
    ASSERT_EQ(s_xShells.size(), 4u);
    for (const Effect& rxShell : s_xShells)
        EXPECT_EQ(rxShell.uType, 12u);
    // 999 in a shell's target means that it has none, so the sum counts the shells aimed at
    // somebody.
    u32 uTargets = 0;
    for (u32 u = 0; u < 4; ++u)
        uTargets += pxField->GetShell(u).uTarget != 999 ? 1u : 0u;
    EXPECT_EQ(uTargets, 4u);

    // They run; the shells land 0.88 s after they were fired, on the points, and kill their targets all the same.
    for (Victim* pxPlayer : xPlayers)
        pxPlayer->SetPosition(pxPlayer->GetPosition() + Tevra_Vector_3(0.0f, 0.0f, 30.0f));
    // 17 frames of 50 ms are 0.85 s, just short of the 0.88 s flight. One more makes 0.9 s and
    // brings all four down together.
    Run(*pxField, 17, 50);
    EXPECT_EQ(s_xBlasts.size(), 0u);
    Run(*pxField, 1, 50);
    ASSERT_EQ(s_xBlasts.size(), 4u);
    u32 uDead = 0;
    for (u32 u = 0; u < 5; ++u)
    {
        // Which player was left out is not fixed by the test, so the survivor is skipped and the
        // dead are counted.
        if (!xPlayers[u]->IsDead())
            continue;
        ++uDead;
        const GLYNT_DamageRecord& rxDamage = xPlayers[u]->m_xDamage.back();
        // The damage comes from the point fired at, although its victim is by now 30 m further
        // along z. The kill follows the target, not the place.
        EXPECT_TRUE(Near(rxDamage.m_xOrigin, xPoints[u]));
        EXPECT_EQ(rxDamage.m_uSubType, 12u);
        EXPECT_EQ(rxDamage.m_uAttacker, 999u);
    }
    EXPECT_EQ(uDead, 4u);
    for (const Blast& rxBlast : s_xBlasts)
    {
        EXPECT_EQ(rxBlast.uType, 12u);
        EXPECT_EQ(rxBlast.uOwner, 999u);
        EXPECT_EQ(rxBlast.uWeapon, 52u);
    }
    for (Victim* pxPlayer : xPlayers)
        TEVRA_DELETE(pxPlayer);
    TEVRA_DELETE(pxField);
}

TEST_F(HazardTest, ACarefulFieldHoldsItsShellWhileAnyoneButCiviliansStandsNear)
{
    // Team 2 stands for the civilians of the test's name. An NPC of team 1 at the same spot, 8 m
    // from the point, must hold the shell back.
    for (const auto& [iTeam, bHeld] : {std::pair{1, true}, {2, false}})
    {
        s_xShells.clear();
        auto* pxField = TEVRA_NEW GLYNT_ServerEntity_Mortarfield(HAZARD);
        pxField->SetPoints({Tevra_Vector_3(0.0f, 0.0f, 20.0f)});
        pxField->SetTiming(0.0f, 1.0f, 0.0f); // intervals of 1..2 s, the first within a second
        Victim* pxNpc = TEVRA_NEW Victim(200800, Tevra_Vector_3(0.0f, 0.0f, 12.0f), GLYNTEntityClass_NPC, iTeam);
        Deliver(*pxField, TEVRA_MSG_ACTIVATE, {});
        // 11 frames of 100 ms make 1.1 s, past the first shot, which is due within a second.
        Run(*pxField, 11);
        if (bHeld)
        {
            EXPECT_TRUE(s_xShells.empty());
            // A held shot leaves the timer at 0.3 s or less, so the field looks again soon. A
            // fresh interval would be at least 1 s.
            EXPECT_LE(pxField->GetShotTimer(), 0.3f + 1e-4f);
        }
        else
        {
            EXPECT_EQ(s_xShells.size(), 1u);
        }
        TEVRA_DELETE(pxNpc);
        TEVRA_DELETE(pxField);
    }
}

TEST_F(HazardTest, AFieldWithADurationSwitchesOffAndItsShellsInTheAirStillLand)
{
    auto* pxField = TEVRA_NEW GLYNT_ServerEntity_Mortarfield(HAZARD);
    pxField->SetPoints({Tevra_Vector_3(0.0f, 0.0f, 50.0f)});
    // Lasts 30 s, with random shells 1 to 9 s apart. The aggression has nobody to aim at, since no
    // players are placed.
    pxField->SetTiming(30.0f, 5.0f, 1.0f);
    Deliver(*pxField, TEVRA_MSG_ACTIVATE, {});
    // 295 frames of 0.1 s bring the field to 29.5 s, half a second before its end.
    Run(*pxField, 295);
    EXPECT_TRUE(pxField->IsActive());
    // A shell leaves half a second before the end.
    ASSERT_TRUE(pxField->ScheduleShell(0, 999));
    const size_t uBlasts = s_xBlasts.size();
    // Stops at the frame that switches the field off, and gives up after 20 so that a field that
    // never ends fails the check instead of hanging the test.
    for (u32 u = 0; u < 20 && pxField->IsActive(); ++u)
        Run(*pxField, 1);
    EXPECT_FALSE(pxField->IsActive());
    // The elapsed time goes back to 0 when the field switches off, ready for another activation.
    EXPECT_EQ(pxField->GetElapsed(), 0.0f);
    // The shell scheduled at 29.5 s needs 0.88 s, so it is still in the air when the field ends at
    // 30 s.
    EXPECT_EQ(pxField->GetShellsInFlight(), 1u);
    Run(*pxField, 10);
    EXPECT_EQ(pxField->GetShellsInFlight(), 0u);
    EXPECT_EQ(s_xBlasts.size(), uBlasts + 1);
    const size_t uShells = s_xShells.size();
    // Ten seconds are longer than the longest interval of 9 s, so a field still firing would show
    // at least one shell here.
    Run(*pxField, 100);
    EXPECT_EQ(s_xShells.size(), uShells); // nothing more once off
    TEVRA_DELETE(pxField);
}

TEST_F(HazardTest, MortarRecordsRoundTripAndBadOnesAreReported)
{
    GLYNT_HazardRecords::Mortarfield xRecord;
    xRecord.fDuration = 20.0f;
    xRecord.fMeanInterval = 3.0f;
    xRecord.fAggression = 0.25f;
    xRecord.xPoints = {{1.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 4.0f}, {5.0f, -1.0f, 6.0f}, {7.0f, 0.0f, 8.0f}, {9.0f, 0.0f, 0.0f}};
    // 20 is outside the known materials. It is reported but kept, and the byte comparison with the
    // saved record below depends on that.
    xRecord.xMaterials = {1, 2, 3, 4, 20};
    xRecord.xHeader.bActive = true;
    const std::vector<u8> xBytes = GLYNT_HazardRecords::Write(xRecord);
    InputRefusalCapture xCapture;
    auto* pxField = Read<GLYNT_ServerEntity_Mortarfield>(xBytes);
    EXPECT_TRUE(xCapture.HasMessage("Invalid material type 20 (kept)"));
    ASSERT_EQ(pxField->GetNumberOfPoints(), 5u);
    EXPECT_TRUE(pxField->IsActive());
    EXPECT_EQ(pxField->GetMaterials()[4], 20u);
    EXPECT_EQ(pxField->GetAggression(), 0.25f);
    EXPECT_EQ(Save(*pxField), xBytes);
    TEVRA_DELETE(pxField);

    GLYNT_HazardRecords::Mortarfield xLying = xRecord;
    // Claims a million points where five were written. The count is refused before any point is
    // taken.
    xLying.iCount = 1000000;
    bool bRefused = false;
    pxField = Read<GLYNT_ServerEntity_Mortarfield>(GLYNT_HazardRecords::Write(xLying), &bRefused);
    EXPECT_TRUE(bRefused);
    EXPECT_EQ(pxField->GetNumberOfPoints(), 0u);
    TEVRA_DELETE(pxField);

    GLYNT_HazardRecords::Mortarfield xOther = xRecord;
    xOther.uVersion = 1;
    pxField = Read<GLYNT_ServerEntity_Mortarfield>(GLYNT_HazardRecords::Write(xOther), &bRefused);
    // bRefused is still true from the record before, so this also shows that the read set it anew.
    EXPECT_FALSE(bRefused);
    EXPECT_TRUE(xCapture.HasMessage("Unknown Mortarfield chunk version (1)"));
    EXPECT_EQ(pxField->GetNumberOfPoints(), 0u);
    // The record asks for a mean of 3 and an active field. Neither is taken from an unknown
    // version: the mean stays at the default of 5 and the field is off.
    EXPECT_EQ(pxField->GetMeanInterval(), 5.0f);
    EXPECT_FALSE(pxField->IsActive());
    TEVRA_DELETE(pxField);
}

// ---- Explosion entity -----------------------------------------------------------------------------------------

namespace
{
// A charge record with fields the writer does not set left at their defaults. The orientation has
// two components of sqrt(0.5), the sine and cosine of 45 degrees, half of the quarter turn; it
// takes +z to +x.
GLYNT_HazardRecords::Explosion Charge(const Tevra_Vector_3& xAt, bool bDirectional, u16 uType = 1)
{
    GLYNT_HazardRecords::Explosion xRecord;
    xRecord.xPosition = xAt;
    xRecord.uExplosionType = uType;
    xRecord.uDirectional = bDirectional ? 1 : 0;
    // Facing +x: a quarter turn about the vertical.
    xRecord.xOrientation = Tevra_Quat(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    return xRecord;
}
} // namespace

TEST_F(HazardTest, ADirectionalChargeFacingXThrowsItsEffectFromBehindAlongX)
{
    auto* pxCharge = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(Charge({4.0f, -1.0f, 2.0f}, true)));
    ASSERT_TRUE(pxCharge->IsDirectional());
    Deliver(*pxCharge, TEVRA_MSG_TRIGGER, {});
    ASSERT_EQ(s_xBlasts.size(), 1u);
    // A directional charge goes off as type 16, whatever type its record carries; this one was
    // written with 1.
    EXPECT_EQ(s_xBlasts[0].uType, 16u);
    EXPECT_EQ(s_xBlasts[0].uOwner, 999u);
    EXPECT_EQ(s_xBlasts[0].uWeapon, 52u);
    ASSERT_EQ(s_xEffects.size(), 1u);
    // One metre behind the charge: it sits at x = 4 and throws towards +x, so the effect starts at
    // 3.
    EXPECT_TRUE(Near(s_xEffects[0].xPosition, Tevra_Vector_3(3.0f, -1.0f, 2.0f)));
    EXPECT_TRUE(Near(s_xEffects[0].xDirection, Tevra_Vector_3(1.0f, 0.0f, 0.0f)));
    EXPECT_EQ(s_xEffects[0].uType, 16u);
    TEVRA_DELETE(pxCharge);

    // Plain entities: their own type and direction; type 0 only passes the trigger on.
    auto* pxPlain = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(Charge({0, 0, 0}, false, 8)));
    Deliver(*pxPlain, TEVRA_MSG_TRIGGER, {});
    ASSERT_EQ(s_xEffects.size(), 2u);
    EXPECT_EQ(s_xEffects[1].uType, 8u);
    // The record has the same orientation as the charge above, but without the directional flag it
    // is ignored and the effect goes along -y.
    EXPECT_TRUE(Near(s_xEffects[1].xDirection, Tevra_Vector_3(0.0f, -1.0f, 0.0f)));
    TEVRA_DELETE(pxPlain);
    auto* pxNone = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(Charge({0, 0, 0}, false, 0)));
    Deliver(*pxNone, TEVRA_MSG_TRIGGER, {});
    // Both counts stand where the plain entity left them, so type 0 made neither a blast nor an
    // effect.
    EXPECT_EQ(s_xBlasts.size(), 2u);
    EXPECT_EQ(s_xEffects.size(), 2u);
    TEVRA_DELETE(pxNone);
}

TEST_F(HazardTest, ABlastSetsOffChargesWithinTheirRadiusAndARingGoesOffOnceEach)
{
    // At exactly 5.0 m this charge must go off, while the one at 5.1 m must not: the edge of the
    // reach counts as inside.
    auto* pxNear = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(Charge({5.0f, 0.0f, 0.0f}, true)));
    auto* pxFar = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(Charge({0.0f, 0.0f, 5.1f}, true)),
                                                      nullptr, HAZARD + 10);
    GLYNT_ServerEntity_Explosion::SetOffChained(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    ASSERT_EQ(s_xBlasts.size(), 1u);
    EXPECT_TRUE(Near(s_xBlasts[0].xPosition, pxNear->GetPosition()));
    // Set off from -x, the effect goes out the other side.
    ASSERT_EQ(s_xEffects.size(), 1u);
    EXPECT_TRUE(Near(s_xEffects[0].xPosition, Tevra_Vector_3(4.0f, 0.0f, 0.0f)));
    TEVRA_DELETE(pxNear);
    TEVRA_DELETE(pxFar);

    // Four charges a metre apart, each in the others' reach, every blast setting off the chain: once each.
    s_xBlasts.clear();
    // From here each blast looks for further charges before it returns, so the whole chain runs
    // inside the first trigger.
    s_bChainBlasts = true;
    std::vector<GLYNT_ServerEntity_Explosion*> xRing;
    for (u32 u = 0; u < 4; ++u)
        xRing.push_back(Build<GLYNT_ServerEntity_Explosion>(
            GLYNT_HazardRecords::Write(Charge({static_cast<f32>(u), 0.0f, 0.0f}, true)), nullptr, HAZARD + 1 + u));
    // The charges stand at x = 0 to 3, so all are within 3 m of one another. Each has to be marked
    // as going off before its own blast, or the calls would set each other off without end.
    Deliver(*xRing[0], TEVRA_MSG_TRIGGER, {});
    EXPECT_EQ(s_xBlasts.size(), 4u);
    // A later blast finds them ready again.
    GLYNT_ServerEntity_Explosion::SetOffChained(Tevra_Vector_3(1.5f, 0.0f, 0.0f));
    // The blast at 1.5 reaches all four again, 4 + 4 = 8. The mark that stops repeats is therefore
    // lifted once a chain is over.
    EXPECT_EQ(s_xBlasts.size(), 8u);
    for (GLYNT_ServerEntity_Explosion* pxCharge : xRing)
        TEVRA_DELETE(pxCharge);
}

TEST_F(HazardTest, ExplosionRecordsOfEveryVersionAndBadOnes)
{
    // Every record below carries a radius of 7.5, but versions 0 and 1 end up with the default of
    // 5. A type beyond the table becomes 0 and the rest of its record is still used; an unknown
    // version leaves all the defaults.
    const struct
    {
        const char* pcName;
        u32 uVersion;
        u16 uType;
        u16 uDirectional;
        bool bDirectional;
        u32 uTypeTaken;
        f32 fRadius;
        const char* pcReport;
    } axCases[] = {
        {"version 0 is never directional", 0, 3, 1, false, 3, 5.0f, nullptr},
        {"version 1 directional", 1, 3, 1, true, 3, 5.0f, nullptr},
        {"version 1 word 2 is not directional", 1, 3, 2, false, 3, 5.0f, nullptr},
        {"version 2 radius", 2, 9, 1, true, 9, 7.5f, nullptr},
        {"type beyond the table", 2, 20, 0, false, 0, 7.5f, "Invalid explosion type 20"},
        {"unknown version", 5, 3, 1, false, 0, 5.0f, "Unrecognised chunk version (5)"},
    };
    for (const auto& rxCase : axCases)
    {
        InputRefusalCapture xCapture;
        GLYNT_HazardRecords::Explosion xRecord = Charge({1.0f, 2.0f, 3.0f}, false, rxCase.uType);
        xRecord.uVersion = rxCase.uVersion;
        xRecord.uDirectional = rxCase.uDirectional;
        xRecord.fChainRadius = 7.5f;
        // Starts true because none of these cases may be refused: a bad type and an unknown
        // version are reported and the entity lives on.
        bool bRefused = true;
        auto* pxEntity = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(xRecord), &bRefused);
        EXPECT_FALSE(bRefused) << rxCase.pcName;
        EXPECT_EQ(pxEntity->IsDirectional(), rxCase.bDirectional) << rxCase.pcName;
        EXPECT_EQ(pxEntity->GetExplosionType(), rxCase.uTypeTaken) << rxCase.pcName;
        EXPECT_EQ(pxEntity->GetChainRadius(), rxCase.fRadius) << rxCase.pcName;
        if (rxCase.pcReport)
            EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.pcName;
        else
            EXPECT_EQ(xCapture.Count(), 0u) << rxCase.pcName;
        // The saved state: the trigger's, then version 2 and the fields.
        const std::vector<u8> xSaved = Save(*pxEntity);
        // The size is the same whatever version was read. 40 is a 4-byte version, 12 bytes of
        // position, 16 of orientation, two 16-bit words and a 4-byte radius.
        EXPECT_EQ(xSaved.size(), Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + 40u);
        TEVRA_DELETE(pxEntity);
    }
    // A record cut short is refused.
    std::vector<u8> xShort = GLYNT_HazardRecords::Write(Charge({0, 0, 0}, true));
    xShort.resize(xShort.size() - 6);
    bool bRefused = false;
    auto* pxShort = Build<GLYNT_ServerEntity_Explosion>(xShort, &bRefused);
    EXPECT_TRUE(bRefused);
    // The record did set the directional flag, so a cut record must leave the entity without it.
    EXPECT_FALSE(pxShort->IsDirectional());
    TEVRA_DELETE(pxShort);
}

// ---- Damage volumes -------------------------------------------------------------------------------------------

TEST_F(HazardTest, ADamageVolumeHurtsByEightEveryEighthFrameInItsPhaseFacesIncluded)
{
    GLYNT_HazardRecords::DamageVolume xRecord;
    xRecord.xEngine.xBox = Tevra_BoundingBox(0.0f, 2.0f, -2.0f, 0.0f, 0.0f, 2.0f);
    xRecord.xEngine.fDamage = 1.0f;
    xRecord.xEngine.uFlags = Tevra_ServerEntity_DamageVolume::FLAG_ENABLED;
    // Both lists are on. The multi-volume test below uses bit 1 for players and bit 2 for NPCs.
    xRecord.xEngine.uListBits = 3;
    auto* pxVolume = Build<GLYNT_ServerEntity_DamageVolume>(GLYNT_HazardRecords::Write(xRecord));
    ASSERT_TRUE(pxVolume->IsEnabled());
    // Lies on the x = 2 and y = 0 faces of the box at once; the next victim is 0.01 outside.
    Victim* pxOnFace = TEVRA_NEW Victim(1000, Tevra_Vector_3(2.0f, 0.0f, 1.0f));
    Victim* pxOutside = TEVRA_NEW Victim(1001, Tevra_Vector_3(2.01f, 0.0f, 1.0f));
    Victim* pxNpc = TEVRA_NEW Victim(200900, Tevra_Vector_3(1.0f, -1.0f, 1.0f), GLYNTEntityClass_NPC);
    pxNpc->SetHealth(0.0f); // the box volume hurts whatever the health

    for (u32 u = 0; u < 16; ++u)
    {
        Tick(16);
        // The volume acts when the low three bits of the frame count equal those of its GUID.
        // 100700 ends in 4 modulo 8, so that is frames 4, 12, 20 and so on. Volumes with other
        // GUIDs fall on other frames.
        const bool bPhase = ((Tevra_Timers::GetFrameCount() ^ HAZARD) & 7u) == 0;
        const size_t uBefore = pxOnFace->m_xDamage.size();
        pxVolume->Update();
        EXPECT_EQ(pxOnFace->m_xDamage.size(), uBefore + (bPhase ? 1u : 0u));
    }
    ASSERT_EQ(pxOnFace->m_xDamage.size(), 2u);
    // Two hits of 8, the damage of 1 made up for the eight frames between them: 100 - 16 = 84.
    EXPECT_EQ(pxOnFace->GetHealth(), 84.0f);
    const GLYNT_DamageRecord& rxDamage = pxOnFace->m_xDamage[0];
    EXPECT_EQ(rxDamage.m_uDamageType, GLYNT_DAMAGE_TYPE_ENVIRONMENT);
    // The volume names itself as the attacker, unlike the mines and mortars, which give 999.
    EXPECT_EQ(rxDamage.m_uAttacker, HAZARD);
    EXPECT_EQ(rxDamage.m_uWeaponType, 52u);
    EXPECT_TRUE(Near(rxDamage.m_xOrigin, pxOnFace->GetPosition()));
    EXPECT_TRUE(pxOutside->m_xDamage.empty());
    EXPECT_EQ(pxNpc->m_xDamage.size(), 2u);

    // Switched off, it hurts nobody.
    Deliver(*pxVolume, TEVRA_MSG_DEACTIVATE, {});
    // 16 frames cover two of its phases, so a volume still on would have hurt again.
    Run(*pxVolume, 16, 16);
    EXPECT_EQ(pxOnFace->m_xDamage.size(), 2u);
    EXPECT_EQ(Save(*pxVolume).size(), 48u);
    TEVRA_DELETE(pxVolume);
    TEVRA_DELETE(pxOnFace);
    TEVRA_DELETE(pxOutside);
    TEVRA_DELETE(pxNpc);
}

TEST_F(HazardTest, AnInstantDeathVolumeLooksFiveTimesASecondForPlayersAndOnceForNPCsAndSkipsTheDead)
{
    // The tuples hold the list bit, the victims' class and the looks expected in one second.
    for (const auto& [uListBits, u16Class, uLooks] :
         {std::tuple{1u, GLYNTEntityClass_Player, 5u}, {2u, GLYNTEntityClass_NPC, 1u}})
    {
        GLYNT_HazardRecords::MultiDamageVolume xRecord;
        xRecord.xEngine.uListBits = uListBits;
        xRecord.xEngine.uFlags = Tevra_ServerEntity_MultiDamageVolume::FLAG_INSTANT_DEATH;
        xRecord.xEngine.xVolumes = {{Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f), Tevra_Quat()}};
        auto* pxVolume = Build<GLYNT_ServerEntity_MultiDamageVolume>(GLYNT_HazardRecords::Write(xRecord));
        ASSERT_TRUE(pxVolume->IsActive());
        // Each looking frame, a new living victim steps in; the dead one before it is passed over.
        u32 uHits = 0;
        std::vector<Victim*> xVictims;
        bool bFirst = true;
        // 20 frames of 50 ms make the one second that the looks are counted over.
        for (u32 uFrame = 0; uFrame < 20; ++uFrame)
        {
            xVictims.push_back(TEVRA_NEW Victim(1000 + uFrame + (u16Class == GLYNTEntityClass_NPC ? 200000 : 0),
                                                Tevra_Vector_3(0.5f, 0.0f, 0.5f), u16Class));
            Run(*pxVolume, 1, 50);
            // The volume looks in its very first frame, and the timer then holds the whole
            // interval: 0.2 s for five looks a second, 1 s for one.
            if (bFirst)
                EXPECT_EQ(pxVolume->GetIntervalTimer(), uLooks == 5u ? 0.2f : 1.0f);
            bFirst = false;
            for (Victim* pxVictim : xVictims)
                uHits += static_cast<u32>(pxVictim->m_xDamage.size());
            for (Victim* pxVictim : xVictims)
                pxVictim->m_xDamage.clear();
            for (Victim* pxVictim : xVictims)
                TEVRA_DELETE(pxVictim);
            xVictims.clear();
        }
        // A second's frames, give or take the rounding of the frame times at the ends.
        EXPECT_NEAR(static_cast<f32>(uHits), static_cast<f32>(uLooks), 1.0f) << uListBits;
        TEVRA_DELETE(pxVolume);
    }

    // A killed victim is not hurt again.
    GLYNT_HazardRecords::MultiDamageVolume xRecord;
    xRecord.xEngine.uListBits = 1;
    xRecord.xEngine.fDamage = 30.0f;
    xRecord.xEngine.xVolumes = {{Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f), Tevra_Quat()}};
    auto* pxVolume = Build<GLYNT_ServerEntity_MultiDamageVolume>(GLYNT_HazardRecords::Write(xRecord));
    Victim* pxPlayer = TEVRA_NEW Victim(1000, Tevra_Vector_3(0.5f, 0.5f, 0.5f));
    // Ten seconds allow some fifty looks at the player, but four hits of 30 finish him and the
    // later looks must pass him over.
    Run(*pxVolume, 100);
    EXPECT_EQ(pxPlayer->m_xDamage.size(), 4u); // 100, 70, 40, 10, dead
    EXPECT_EQ(pxPlayer->m_xDamage[0].m_fAmount, 30.0f);
    const std::vector<u8> xSaved = Save(*pxVolume);
    // The qualified call asks the engine's class for its own size, past any override, so the 4
    // bytes are what the game's class adds.
    EXPECT_EQ(xSaved.size(), pxVolume->Tevra_ServerEntity_MultiDamageVolume::GetChunkBufferSize() + 4u);
    TEVRA_DELETE(pxPlayer);
    TEVRA_DELETE(pxVolume);
}

// ---- Other machines -------------------------------------------------------------------------------------------

TEST_F(HazardTest, AClientsLogicMessagesToTheHazardsAreRefusedWithAReport)
{
    // The field gets a point so that an activation wrongly let through could really take effect.
    auto* pxField = TEVRA_NEW GLYNT_ServerEntity_Mortarfield(HAZARD);
    pxField->SetPoints({Tevra_Vector_3(0.0f, 0.0f, 10.0f)});
    auto* pxCharge = Build<GLYNT_ServerEntity_Explosion>(GLYNT_HazardRecords::Write(Charge({0, 0, 0}, false, 8)),
                                                         nullptr, HAZARD + 1);
    GLYNT_HazardRecords::DamageVolume xVolume;
    auto* pxVolume = Build<GLYNT_ServerEntity_DamageVolume>(GLYNT_HazardRecords::Write(xVolume), nullptr, HAZARD + 2);
    // Three kinds of hazard with messages that would switch, trigger, destroy or damage them.
    // Entities are shared between the cases, so their state is checked once at the end.
    const struct
    {
        Tevra_Entity_Server* pxHazard;
        u16 uMessageId;
    } axCases[] = {
        {pxField, TEVRA_MSG_ACTIVATE}, {pxField, TEVRA_MSG_TRIGGER}, {pxField, GLYNT_MSG_DAMAGE},
        {pxCharge, TEVRA_MSG_TRIGGER}, {pxCharge, TEVRA_MSG_DESTRUCT}, {pxVolume, TEVRA_MSG_ACTIVATE},
    };
    for (const auto& rxCase : axCases)
    {
        // Both captures are made anew for each case, so one message's reports cannot count for the
        // next.
        AssertCapture xAsserts;
        RemoteReportCapture xReports;
        Tevra_Message xMessage;
        const u32 uAmount = 0x42C80000u; // 100.0f, for the damage message
        xMessage.Describe(rxCase.uMessageId, 0, rxCase.pxHazard->GetGuid(), 1000, 0.0f, &uAmount,
                          rxCase.uMessageId == GLYNT_MSG_DAMAGE ? 4u : 0u, true);
        // Marks the message as coming from machine 1. This is what the hazards must refuse, since
        // the same kinds of message delivered locally work in the tests above.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 1);
        rxCase.pxHazard->HandleMessage(&xMessage);
        EXPECT_GE(xReports.Count(), 1u) << rxCase.uMessageId;
        // A refusal of this kind is a report, not an assert: what another machine sends must not
        // stop the host.
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.uMessageId;
    }
    // Nothing may have changed after all six messages: the field is off, the volume not enabled,
    // the charge not waiting to be destroyed, and no blast or effect was recorded.
    EXPECT_FALSE(pxField->IsActive());
    EXPECT_FALSE(pxVolume->IsEnabled());
    EXPECT_FALSE(pxCharge->IsDestroyPending());
    EXPECT_TRUE(s_xBlasts.empty());
    EXPECT_TRUE(s_xEffects.empty());
    TEVRA_DELETE(pxField);
    TEVRA_DELETE(pxCharge);
    TEVRA_DELETE(pxVolume);
}
