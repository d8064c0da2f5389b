// The host's inventory: it believes no claim of a client it cannot check (the cheat table of the attack message,
// reloads, weapon changes, given weapons and requested items), applies validated shots by the damage rules, times
// the syringe, and saves its counts.

#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/Player/Server/GLYNT_Projectile_GameHooks.h"
#include "Game/Independent/Damage/GLYNT_Bullet_Hit.h"
#include "Game/Independent/DamageRules/GLYNT_BulletHitHook.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/FakeServerPlayer.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace
{
// Exercises the server inventory mostly as a client reaches it: a test packs an attack or request
// into bytes, FromFirer delivers them through the fake transport and the network front, and the
// inventory answers by changing its counts, harming fake actors, relaying to machine 2 or
// reporting. Tests then compare those four outcomes, since a refused claim should show up in the
// report and nowhere else. Some tests call the inventory directly to reach a rule without the
// message checks. Arm puts the inventory into a known state between cases, while sent times must
// keep rising because attacks older than the last accepted one are refused.
constexpr Tevra_Guid HOST_PLAYER = 1000;
constexpr Tevra_Guid FIRER = 1001;   // machine 1
constexpr Tevra_Guid VICTIM = 1002;  // machine 2

// No relative positions: every hit travels absolute.
class AbsoluteEntities : public GLYNT_Attack_Entities
{
public:
    // Registers itself as the global entity source on construction and withdraws on destruction,
    // so as a fixture member it serves for the whole test, SetUp and TearDown included.
    AbsoluteEntities() { GLYNT_Attack_Entities::Set(this); }
    ~AbsoluteEntities() override { GLYNT_Attack_Entities::Set(nullptr); }
    bool GetRelativeBase(Tevra_Guid, Tevra_Vector_3&) const override { return false; }
    // GUIDs from 1000 to 99999 have bones, which covers the players here; the soldiers and
    // vehicles from 100001 up have none.
    bool HasBones(Tevra_Guid uEntity) const override { return uEntity >= 1000 && uEntity <= 99999; }
    bool IsDedicatedServer() const override { return false; }
};

// Stands in for the game world and notes down what the inventory asks of it, so a test can tell a
// sound or projectile that was asked for from one that was not. It registers itself globally for
// its lifetime; a test that installs another world must put this one back.
class RecordingWorld : public GLYNT_ServerInventory_World
{
public:
    RecordingWorld() { GLYNT_ServerInventory_World::Set(this); }
    ~RecordingWorld() override { GLYNT_ServerInventory_World::Set(nullptr); }
    bool IsCivilian(Tevra_Guid uHuman) const override { return uHuman == m_uCivilian; }
    bool GetSeaLevel(f32& rfSeaLevel) const override
    {
        // The level is written even when there is no sea; the return value decides whether it
        // counts. Height runs downwards along y here, so a positive y lies below the sea level of
        // 0.
        rfSeaLevel = 0.0f;
        return m_bSea;
    }
    void PlaySound(u32 uSoundId, f32, Tevra_Guid) override { m_xSounds.push_back(uSoundId); }
    void AddBulletSound(u32 uList, Tevra_Guid, const Tevra_Vector_3&, const Tevra_Vector_3&) override
    {
        m_xBulletLists.push_back(uList);
    }
    void CreateProjectile(u16 uClassification, const Tevra_Vector_3&, const Tevra_Vector_3&, f32, Tevra_Guid,
                          Tevra_Guid, GLYNT_Weapon_Type) override
    {
        m_xProjectiles.push_back(uClassification);
    }

    Tevra_Guid m_uCivilian = 0;
    bool m_bSea = false;
    std::vector<u32> m_xSounds;
    std::vector<u32> m_xBulletLists;
    std::vector<u16> m_xProjectiles;
};

bool IgnoreMessage(Tevra_Message*)
{
    return true;
}

// Builds the claim a client makes: uRounds is what the attack used and uAmmo the count the client
// says it had before it. With 3 used out of 7 the host should end at 4. uAttacks must match the
// number of records appended. Primary fire is preset; tests of the other fire mode change it
// afterwards.
GLYNT_Attack_Data AttackWord(GLYNT_Weapon_Type eWeapon, u32 uType, u32 uRounds, u32 uAmmo, u32 uAttacks = 1)
{
    GLYNT_Attack_Data xWord;
    xWord.SetWeaponUsed(eWeapon);
    xWord.SetPrimaryFire(true);
    xWord.SetRoundsUsed(uRounds);
    xWord.SetAttacksMade(uAttacks);
    xWord.SetAppendedDataType(uType);
    xWord.SetAmmoCount(uAmmo);
    return xWord;
}

// Describes an honest hit, which tests then spoil in one respect. Bone 4 and factor 1 come back
// later as the hit location and as undiminished damage. GUIDs below 1000 get no entity position,
// so 999 can stand for a wall.
GLYNT_Attack_Hit HitOn(Tevra_Guid uEntity, const Tevra_Vector_3& xSource, const Tevra_Vector_3& xEntity)
{
    GLYNT_Attack_Hit xHit;
    xHit.m_xNormal = {0.0f, -1.0f, 0.0f};
    xHit.m_xPosition = xEntity;
    xHit.m_uHitEntity = uEntity;
    xHit.m_fDamageFactor = 1.0f;
    xHit.m_iHitBoneID = 4;
    xHit.m_bHasSourcePosition = true;
    xHit.m_xSourcePosition = xSource;
    xHit.m_bHasEntityPosition = uEntity >= 1000;
    xHit.m_xEntityPosition = xEntity;
    return xHit;
}

// Takes the message by value, so packing leaves the caller's copy alone and a test may alter and
// send it again. The bytes are copied out because the packer is local. EXPECT is used since ASSERT
// cannot stand in a function that returns a value.
std::vector<u8> CompressedAttack(GLYNT_AttackMessage xMessage)
{
    Tevra_BitPacker xPacker(1024);
    EXPECT_TRUE(xMessage.WriteCompressed(xPacker, true));
    const u8* pData = nullptr;
    u32 uSize = 0;
    EXPECT_TRUE(xPacker.GetPackedData(&pData, &uSize));
    return std::vector<u8>(pData, pData + uSize);
}

std::vector<u8> Bytes(std::initializer_list<u8> xBytes)
{
    return std::vector<u8>(xBytes);
}

// A host (player 1000) over the external network with machine 1 holding the firer 1001 (team 4, at (10, -1, 10))
// and machine 2 the victim 1002 (team 5). The firer's server inventory holds an M16.
class ServerInventoryTest : public ::testing::Test
{
protected:
    // Brings up the network before the entities and the entities before the actors, mirroring
    // TearDown. The firer and victim sit on different machines, so a relay to machine 2 can be
    // told from an answer to machine 1.
    void SetUp() override
    {
        Tevra_ClassifiedList_System::Initialise();
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, IgnoreMessage, IgnoreMessage, 1, 8, 4, nullptr));
        for (u32 u = 0; u < 2; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        Tevra_Entity_System::Init();
        GLYNT_NetworkSecurity::Initialise();
        m_pxFirer = Add(FIRER, 4, GLYNTEntityClass_Player, FIRER_AT);
        m_pxVictim = Add(VICTIM, 5, GLYNTEntityClass_Player, VICTIM_AT);
        // Handed over to the firer in the next line; the plain pointer kept here is for the tests'
        // use and goes stale once m_xActors is cleared.
        m_pxInventory = new GLYNT_ServerInventory_System(FIRER);
        m_pxFirer->SetServerInventory(m_pxInventory);
        Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
        // The game rules are global, so the value is set here rather than taken as some earlier
        // test left it.
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bFriendlyFire = 0;
        // The bullet hit rules, as the game's start-up installs them.
        GLYNT_BulletHitHook::Install(&GLYNT_Bullet_Hit::Apply);
    }
    void TearDown() override
    {
        GLYNT_BulletHitHook::Install(nullptr);
        // Destroys the actors, and with the firer his inventory, while the network and entity
        // system are still running. The pointers to firer, victim and inventory must not be used
        // after this.
        m_xActors.clear();
        GLYNT_NetworkSecurity::Shutdown();
        Tevra_Entity_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
    }

    // Returns a plain pointer into an actor that m_xActors owns; it stays good when more actors
    // are added, because the vector holds pointers and not the actors.
    FakeServerActor* Add(Tevra_Guid uGuid, s32 iTeam, u16 uClassification, const Tevra_Vector_3& xPosition)
    {
        m_xActors.push_back(std::make_unique<FakeServerActor>(uGuid, iTeam, uClassification, xPosition));
        return m_xActors.back().get();
    }
    // Empties the inventory first, so a case starts with this one weapon and no ammunition left by
    // the case before. The loaded count is a request: a satchel armed with 0 ends up holding 1.
    static void Arm(GLYNT_ServerInventory_System& rxInventory, GLYNT_Weapon_Type eWeapon, s32 iLoaded)
    {
        rxInventory.Reset();
        rxInventory.AddWeapon(eWeapon, iLoaded, false);
        rxInventory.SetCurrentWeapon(eWeapon);
    }
    // A message from the firer's machine to the firer, delivered through the front.
    void FromFirer(u16 uMessageId, const std::vector<u8>& xData, f32 fSentTime = 1.0f, u32 uMachine = 1)
    {
        // To and From are both the firer whatever uMachine says, so passing 2 makes the victim's
        // machine speak in the firer's name.
        FakeReceive(uMachine, uMessageId, FIRER, FIRER, xData, true, 0, fSentTime);
        Tevra_Network::Update();
        // Sends out what the handlers queued, so that Sent can count relays and acknowledgements
        // right after this call.
        Tevra_Network::FlushPending();
    }
    // Counts what the transport has gathered for the machine since it was last cleared; a test
    // that looks at one attack clears it first.
    u32 Sent(u32 uMachine, u16 uMessageId) const
    {
        u32 uCount = 0;
        for (const FakeSentMessage& rxMessage : m_pxTransport->MessagesTo(uMachine))
            uCount += rxMessage.uMessageId == uMessageId ? 1 : 0;
        return uCount;
    }

    static inline const Tevra_Vector_3 FIRER_AT{10.0f, -1.0f, 10.0f};
    static inline const Tevra_Vector_3 VICTIM_AT{20.0f, -1.0f, 10.0f};
    TestClock m_xClock;
    // This and the world below register themselves when constructed, so both are in place before
    // SetUp runs and stay until after TearDown.
    AbsoluteEntities m_xEntities;
    RecordingWorld m_xWorld;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
    std::vector<std::unique_ptr<FakeServerActor>> m_xActors;
    FakeServerActor* m_pxFirer = nullptr;
    FakeServerActor* m_pxVictim = nullptr;
    GLYNT_ServerInventory_System* m_pxInventory = nullptr; // owned by the firer
};
} // namespace

// A claim is believed when the weapon is held, the firer is above water and u <= a <= c: used
// rounds within the claimed count, and that within the host's. A refused one leaves the host's
// count alone, is not relayed to machine 2 and makes one report.
TEST_F(ServerInventoryTest, AttackClaimsTheHostCannotBelieveAreRefusedAndNotRelayed)
{
    struct Case
    {
        const char* pcName;
        GLYNT_Weapon_Type eWeapon;
        u32 uLoaded; // c
        u32 uUsed;   // u
        u32 uAmmo;   // a
        bool bUnderWater;
        u32 uCountAfter;
        bool bAccepted;
    };
    // The honest case leaves 7 - 3 = 4 rounds. In the a < u case 3 rounds are used out of a
    // claimed 2 although the host has 7, so the claim is judged in itself as well as against the
    // host's count.
    const Case axCases[] = {
        {"honest: a = 7, u = 3, c = 7", GLYNT_WEAPON_M16, 7, 3, 7, false, 4, true},
        {"a weapon not held", GLYNT_WEAPON_COLT45, 7, 1, 7, false, 7, false},
        {"u > c", GLYNT_WEAPON_M16, 4, 5, 5, false, 4, false},
        {"a > c", GLYNT_WEAPON_M16, 7, 1, 8, false, 7, false},
        {"a < u", GLYNT_WEAPON_M16, 7, 3, 2, false, 7, false},
        {"under water", GLYNT_WEAPON_M16, 7, 1, 7, true, 7, false},
    };
    // Rises by one second with each case, so that none is refused for its order in place of the
    // reason under test.
    f32 fSentTime = 1.0f;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Arm(*m_pxInventory, GLYNT_WEAPON_M16, static_cast<s32>(rxCase.uLoaded));
        m_xWorld.m_bSea = rxCase.bUnderWater;
        // A y of 3 is below the sea level of 0 because y points down; FIRER_AT with y = -1 is
        // above it.
        m_pxFirer->SetPosition(rxCase.bUnderWater ? Tevra_Vector_3(10.0f, 3.0f, 10.0f) : FIRER_AT);
        GLYNT_AttackMessage xAttack;
        xAttack.m_xWord = AttackWord(rxCase.eWeapon, GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE, rxCase.uUsed, rxCase.uAmmo);
        m_pxTransport->Clear();
        RemoteReportCapture xReports;
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), fSentTime += 1.0f);
        EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_M16).usPrimaryLoadedAmmo, rxCase.uCountAfter);
        EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), rxCase.bAccepted ? 1u : 0u);
        EXPECT_EQ(xReports.Count(), rxCase.bAccepted ? 0u : 1u);
    }

    // An attack sent before the last accepted one is out of order.
    m_xWorld.m_bSea = false;
    m_pxFirer->SetPosition(FIRER_AT);
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
    GLYNT_AttackMessage xAttack;
    xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE, 1, 7);
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 50.0f);
    // The first attack left 7 - 1 = 6, so the second claims the right count and its sent time of
    // 49 after 50 is the one thing that can refuse it.
    xAttack.m_xWord.SetAmmoCount(6);
    RemoteReportCapture xReports;
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 49.0f);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_M16).usPrimaryLoadedAmmo, 6u);
    EXPECT_EQ(xReports.Count(), 1u);
}

// The first record names an entity the host does not have. The second is a good hit on the victim,
// yet it must do no harm, since a refused bullet drops the whole attack, relay included.
TEST_F(ServerInventoryTest, BulletsAreValidatedInOrderAndAFalseOneDropsTheRest)
{
    GLYNT_AttackMessage xAttack;
    xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 2, 7, 2);
    xAttack.m_axHits[0] = HitOn(100777, FIRER_AT, Tevra_Vector_3(0.0f, 0.0f, 0.0f)); // gone from the host
    xAttack.m_axHits[1] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
    RemoteReportCapture xReports;
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 1.0f);
    EXPECT_TRUE(m_pxVictim->m_xDamage.empty());
    EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), 0u);
    EXPECT_GE(xReports.Count(), 1u);

    // The same hit alone is applied by the weapon's damage, the hit's factor and bone, and relayed.
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
    // The inventory was armed again just above, so the claim of 7 holds whatever the refused
    // attack did to the count.
    xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 7, 1);
    xAttack.m_axHits[0] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 2.0f);
    ASSERT_EQ(m_pxVictim->m_xDamage.size(), 1u);
    const GLYNT_DamageRecord& rxDamage = m_pxVictim->m_xDamage[0];
    const GLYNT_Weapon_Properties* pxM16 = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M16);
    EXPECT_FLOAT_EQ(rxDamage.m_fAmount, pxM16->m_pxBulletProperties->m_fDamage);
    // Bullet damage comes as type 2 when the weapon's bullets pierce armour and as type 1
    // otherwise.
    EXPECT_EQ(rxDamage.m_uDamageType, pxM16->m_pxBulletProperties->m_bArmourPiercing ? 2u : 1u);
    EXPECT_EQ(rxDamage.m_uAttacker, FIRER);
    EXPECT_EQ(rxDamage.m_iHitLocation, 4);
    EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), 1u);
    // Two attacks were sent but one shot is counted, so a refused attack does not count as a shot.
    EXPECT_EQ(m_pxFirer->m_uShots, 1u);
}

// A NaN compares false with any number, so a plain "older than the last" test would let it pass,
// and once stored it would let later messages pass too. A stored infinity would instead make later
// attacks look old. Hence both the refusal and the order afterwards are checked.
TEST_F(ServerInventoryTest, ASentTimeThatIsNotFiniteIsRefusedAndTheOrderHolds)
{
    GLYNT_AttackMessage xAttack;
    xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 7, 1);
    xAttack.m_axHits[0] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 50.0f);
    ASSERT_EQ(m_pxVictim->m_xDamage.size(), 1u);
    // The accepted shot left 6 rounds; claiming 6 from here on keeps the ammunition check
    // satisfied, so the sent time alone decides.
    xAttack.m_xWord.SetAmmoCount(6);
    for (const f32 fTime : {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                            -std::numeric_limits<f32>::infinity()})
    {
        SCOPED_TRACE(fTime);
        m_pxTransport->Clear();
        RemoteReportCapture xReports;
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), fTime);
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_EQ(m_pxVictim->m_xDamage.size(), 1u);
        EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_M16).usPrimaryLoadedAmmo, 6u);
        EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), 0u);
        // The order check still stands after it.
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 49.0f);
        EXPECT_EQ(xReports.Count(), 2u);
        EXPECT_EQ(m_pxVictim->m_xDamage.size(), 1u);
    }
    // A time of 51 is newer than the last accepted 50 and passes, which shows that none of the
    // refused times was stored.
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 51.0f);
    EXPECT_EQ(m_pxVictim->m_xDamage.size(), 2u);
}

// The cap is per victim: one body can be hit at most as many times as the attack used rounds, and
// a shotgun's pellets count as rounds. Surplus records are dropped while the rest of the attack
// stands, unlike a false bullet, which drops everything.
TEST_F(ServerInventoryTest, ARoundHitsOneVictimOnceAndAShotgunsPelletsEachMayHit)
{
    FakeServerActor* pxBehind = Add(1003, 5, GLYNTEntityClass_Player, Tevra_Vector_3(22.0f, -1.0f, 10.0f));
    struct Case
    {
        const char* pcName;
        GLYNT_Weapon_Type eWeapon;
        u32 uRounds;
        std::vector<Tevra_Guid> xHits; // the records, in order
        size_t uVictimHits;
        size_t uBehindHits;
    };
    // In the burst, three rounds bring four records on the victim and three on the wall: three
    // victim hits and three wall hits are kept, six of seven. With four pellets, four on the
    // victim and one on the player behind are all kept, since the cap of four applies to each body
    // separately.
    const std::vector<Case> xCases = {
        {"one round, ten records on one victim", GLYNT_WEAPON_M16, 1, std::vector<Tevra_Guid>(10, VICTIM), 1, 0},
        {"one round through the victim into the one behind", GLYNT_WEAPON_M16, 1, {VICTIM, 1003, 999}, 1, 1},
        {"a burst of three, each round on the victim and the wall", GLYNT_WEAPON_M16, 3,
         {VICTIM, 999, VICTIM, 999, VICTIM, 999, VICTIM}, 3, 0},
        {"four pellets of one shotgun shot", GLYNT_WEAPON_SHOTGUN, 4, {VICTIM, VICTIM, 1003, VICTIM, VICTIM}, 4, 1},
        {"ten records for four pellets", GLYNT_WEAPON_SHOTGUN, 4, std::vector<Tevra_Guid>(10, VICTIM), 4, 0},
    };
    f32 fSentTime = 1.0f;
    for (const Case& rxCase : xCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Arm(*m_pxInventory, rxCase.eWeapon, 20);
        m_pxVictim->m_xDamage.clear();
        pxBehind->m_xDamage.clear();
        m_pxTransport->Clear();
        GLYNT_AttackMessage xAttack;
        const u32 uRecords = static_cast<u32>(rxCase.xHits.size());
        // The word's attack count is set to the number of records, separately from the rounds
        // used; the difference between the two is what these cases are about.
        xAttack.m_xWord =
            AttackWord(rxCase.eWeapon, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, rxCase.uRounds, 20, uRecords);
        for (u32 u = 0; u < uRecords; ++u)
        {
            const Tevra_Guid uHit = rxCase.xHits[u];
            const Tevra_Vector_3 xAt = uHit == 1003 ? pxBehind->GetPosition() : VICTIM_AT;
            xAttack.m_axHits[u] = HitOn(uHit, FIRER_AT, xAt);
        }
        RemoteReportCapture xReports;
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), fSentTime += 1.0f);
        EXPECT_EQ(m_pxVictim->m_xDamage.size(), rxCase.uVictimHits);
        EXPECT_EQ(pxBehind->m_xDamage.size(), rxCase.uBehindHits);
        // Wall records, GUID 999, cause no damage but are kept, so they are added to the hits on
        // both players. Ten records from one round on one victim give 0 + 1 + 0 = 1.
        const size_t uKept = std::count_if(rxCase.xHits.begin(), rxCase.xHits.end(), [](Tevra_Guid u) {
            return u == 999;
        }) + rxCase.uVictimHits + rxCase.uBehindHits;
        // Dropped records make one report per attack, not one per record: nine dropped out of ten
        // still give a count of 1.
        EXPECT_EQ(xReports.Count(), uKept == uRecords ? 0u : 1u);
        EXPECT_EQ(m_pxInventory->GetWeaponEntry(rxCase.eWeapon).usPrimaryLoadedAmmo, 20u - rxCase.uRounds);
        // The other clients see the hits that were applied, not the claim.
        std::vector<FakeSentMessage> xRelayed = m_pxTransport->MessagesTo(2);
        // Machine 2 may have been sent other messages as well, so the list is cut down to attack
        // messages before its size is checked.
        std::erase_if(xRelayed, [](const FakeSentMessage& rxSent) {
            return rxSent.uMessageId != GLYNT_MSG_INVENTORY_ATTACK_MESSAGE;
        });
        ASSERT_EQ(xRelayed.size(), 1u);
        GLYNT_AttackMessage xSeen;
        ASSERT_TRUE(xSeen.ReadCompressed(xRelayed[0].xData.data(), static_cast<u32>(xRelayed[0].xData.size())));
        // The relay is unpacked again to show it was rebuilt from the kept records; passing on the
        // client's bytes would give uRecords here.
        EXPECT_EQ(xSeen.GetRecordCount(), uKept);
    }
}

// A launch must come from a weapon and fire mode that launches, start near the firer and bring no
// more projectiles than rounds used. A refused one creates nothing, is not relayed and leaves all
// the counts as they were.
TEST_F(ServerInventoryTest, AProjectileStartsWithinTheFirersReachFromAWeaponThatLaunchesIt)
{
    // The eye 1.7 m above the body and the launch point 0.8 m ahead of it.
    const Tevra_Vector_3 xMuzzle(FIRER_AT.x, FIRER_AT.y - 1.7f, FIRER_AT.z + 0.8f);
    struct Case
    {
        const char* pcName;
        GLYNT_Weapon_Type eWeapon;
        bool bPrimary;
        Tevra_Vector_3 xStart;
        u32 uRecords;
        bool bAccepted;
    };
    // xMuzzle is about 1.9 m from the body (1.7 up, 0.8 ahead) and within reach. The case just
    // beyond takes its distance from LAUNCH_REACH itself, so it follows the constant if that
    // changes.
    const Case axCases[] = {
        {"an AT4 from the shoulder", GLYNT_WEAPON_AT4, true, xMuzzle, 1, true},
        {"an AT4 50 m away", GLYNT_WEAPON_AT4, true, Tevra_Vector_3(FIRER_AT.x + 50.0f, FIRER_AT.y, FIRER_AT.z), 1,
         false},
        {"an AT4 just beyond the reach", GLYNT_WEAPON_AT4, true,
         Tevra_Vector_3(FIRER_AT.x, FIRER_AT.y, FIRER_AT.z + GLYNT_ServerInventory_System::LAUNCH_REACH + 0.1f), 1,
         false},
        {"two shells for the round used", GLYNT_WEAPON_AT4, true, xMuzzle, 2, false},
        {"an under-barrel grenade", GLYNT_WEAPON_M16_M203, false, xMuzzle, 1, true},
        {"a grenade from the rifle's primary fire", GLYNT_WEAPON_M16_M203, true, xMuzzle, 1, false},
        {"a shell from a rifle", GLYNT_WEAPON_M16, true, xMuzzle, 1, false},
    };
    f32 fSentTime = 1.0f;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Arm(*m_pxInventory, rxCase.eWeapon, 1);
        u32 uGrenades = 3;
        m_pxInventory->TransferAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE, uGrenades);
        const GLYNT_ServerInventory_System::WeaponCount xBefore = m_pxInventory->GetWeaponEntry(rxCase.eWeapon);
        // Read back from the inventory rather than taken as 3, so both the claim and the later
        // comparison use what the pool really holds.
        const u32 uGrenadesBefore = m_pxInventory->GetAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE);
        m_xWorld.m_xProjectiles.clear();
        m_pxTransport->Clear();
        GLYNT_AttackMessage xAttack;
        // Each fire mode is claimed against its own supply: the one loaded round for primary fire,
        // the grenade pool for the under-barrel launcher. That keeps the ammunition check from
        // refusing a case meant to fail on its start, weapon or record count.
        const u32 uAmmo = rxCase.bPrimary ? 1 : uGrenadesBefore;
        xAttack.m_xWord = AttackWord(rxCase.eWeapon, GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH, 1, uAmmo, rxCase.uRecords);
        xAttack.m_xWord.SetPrimaryFire(rxCase.bPrimary);
        for (u32 u = 0; u < rxCase.uRecords; ++u)
        {
            xAttack.m_axLaunches[u].m_xStart = rxCase.xStart;
            xAttack.m_axLaunches[u].m_xDirection = {0.0f, 0.0f, 1.0f};
            xAttack.m_axLaunches[u].m_fSpeed = 40.0f;
        }
        RemoteReportCapture xReports;
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), fSentTime += 1.0f);
        // With two shells for one round the result is none rather than one: the launch is refused
        // whole, not cut down as surplus hits are.
        EXPECT_EQ(m_xWorld.m_xProjectiles.size(), rxCase.bAccepted ? 1u : 0u);
        EXPECT_EQ(xReports.Count(), rxCase.bAccepted ? 0u : 1u);
        EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), rxCase.bAccepted ? 1u : 0u);
        if (rxCase.bAccepted)
            continue;
        // A refused launch spends nothing.
        EXPECT_EQ(m_pxInventory->GetWeaponEntry(rxCase.eWeapon).usNumHeld, xBefore.usNumHeld);
        EXPECT_EQ(m_pxInventory->GetWeaponEntry(rxCase.eWeapon).usPrimaryLoadedAmmo, xBefore.usPrimaryLoadedAmmo);
        EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_UNDERBARREL_GRENADE), uGrenadesBefore);
    }
}

// These attacks use up no rounds, so the ammunition count cannot hold them back and the weapon's
// fire interval must. The host measures the pace by the time given to Update, not by the sent
// times a client writes.
TEST_F(ServerInventoryTest, UncountedAttacksComeNoFasterThanTheWeaponFires)
{
    struct Case
    {
        const char* pcName;
        GLYNT_Weapon_Type eWeapon;
        bool bPrimary;
    };
    const Case axCases[] = {
        {"the knife", GLYNT_WEAPON_KNIFE, true},
        {"a rifle's butt", GLYNT_WEAPON_AK47, false},
        {"the mounted minigun", GLYNT_WEAPON_MINIGUN, true},
    };
    f32 fSentTime = 1.0f;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        const f32 fInterval =
            GLYNT_Weapon_Properties::GetProperties(rxCase.eWeapon)->m_pxFireProperties->m_fFireInterval;
        Arm(*m_pxInventory, rxCase.eWeapon, 30);
        // A long quiet spell first: the credit it leaves is at most one interval and the window.
        m_pxInventory->Update(30.0f);
        auto Strike = [&]() {
            GLYNT_AttackMessage xAttack;
            // The claim stays at 30 for strike after strike and is still accepted, because nothing
            // is taken from the count. The sent time creeps up by a millisecond just to stay in
            // order.
            xAttack.m_xWord = AttackWord(rxCase.eWeapon, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 30, 1);
            xAttack.m_xWord.SetPrimaryFire(rxCase.bPrimary);
            xAttack.m_axHits[0] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
            FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), fSentTime += 0.001f);
        };

        // A strike every host frame, five times faster than the weapon allows, for twenty intervals.
        m_pxVictim->m_xDamage.clear();
        RemoteReportCapture xReports;
        // Five strikes per interval make 100 strikes span 20 intervals, so about 20 of them should
        // land.
        const f32 fFrame = fInterval / 5.0f;
        for (u32 u = 0; u < 100; ++u)
        {
            Strike();
            m_pxInventory->Update(fFrame);
        }
        // Twenty intervals earn 20 strikes; the quiet spell before adds at most the credit of one
        // interval plus the window, turned into strikes by dividing by the interval. Without that
        // cap, 30 s of quiet would pay for a long burst.
        const f32 fMost = 20.0f + (fInterval + GLYNT_ServerInventory_System::ATTACK_RATE_WINDOW) / fInterval;
        EXPECT_LE(static_cast<f32>(m_pxVictim->m_xDamage.size()), fMost);
        // The lower bound shows that refused strikes do not push back the next allowed one, which
        // would starve a firer who strikes too fast.
        EXPECT_GE(m_pxVictim->m_xDamage.size(), 19u);
        // A strike either harms the victim or is reported, so the two counts add up to 100.
        EXPECT_EQ(xReports.Count(), 100u - m_pxVictim->m_xDamage.size());

        // At the weapon's own pace nothing is refused.
        m_pxInventory->Update(30.0f);
        m_pxVictim->m_xDamage.clear();
        for (u32 u = 0; u < 20; ++u)
        {
            Strike();
            m_pxInventory->Update(fInterval);
        }
        EXPECT_EQ(m_pxVictim->m_xDamage.size(), 20u);
    }
}

// HoldMountedWeapon gives the gun on sitting down and takes it away on leaving. It ignores weapons
// that are not mounted guns, as the M16 shows, and sitting down twice still leaves one gun held.
TEST_F(ServerInventoryTest, AMountedGunFiresOnlyWhileItsGunnerSitsAtIt)
{
    // Seated at a turret the player holds its gun with a full magazine; only the mounted guns are handed so.
    m_pxInventory->Reset();
    m_pxInventory->HoldMountedWeapon(GLYNT_WEAPON_M16, true);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_M16).usNumHeld, 0u);
    m_pxInventory->HoldMountedWeapon(GLYNT_WEAPON_FIFTYCAL, true);
    m_pxInventory->HoldMountedWeapon(GLYNT_WEAPON_FIFTYCAL, true);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_FIFTYCAL).usNumHeld, 1u);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_FIFTYCAL).usPrimaryLoadedAmmo,
              GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_FIFTYCAL)->m_pxFireProperties->m_uMagazineSize);
    m_pxInventory->SetCurrentWeapon(GLYNT_WEAPON_FIFTYCAL);
    // Lets time pass so the first shot is not held back by the rate limit.
    m_pxInventory->Update(30.0f);
    f32 fSentTime = 1.0f;
    auto Fire = [&]() {
        GLYNT_AttackMessage xAttack;
        xAttack.m_xWord = AttackWord(GLYNT_WEAPON_FIFTYCAL, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 25, 1);
        xAttack.m_axHits[0] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
        m_pxTransport->Clear();
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), fSentTime += 1.0f);
        // A second between shots keeps the pace check out of it, so the shot after leaving is
        // refused for the gun no longer held.
        m_pxInventory->Update(1.0f);
    };
    m_pxVictim->m_xDamage.clear();
    {
        RemoteReportCapture xReports;
        Fire();
        EXPECT_EQ(m_pxVictim->m_xDamage.size(), 1u);
        EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), 1u);
        EXPECT_EQ(xReports.Count(), 0u);
    }
    // He has left the gun: its shots, still claimed as the current weapon's, are refused with a report.
    m_pxInventory->HoldMountedWeapon(GLYNT_WEAPON_FIFTYCAL, false);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_FIFTYCAL).usNumHeld, 0u);
    RemoteReportCapture xReports;
    Fire();
    // The damage list is not cleared between the two shots, so it staying at 1 means the second
    // did nothing. The transport is cleared inside Fire, so the relay count below belongs to the
    // second shot alone.
    EXPECT_EQ(m_pxVictim->m_xDamage.size(), 1u);
    EXPECT_EQ(Sent(2, GLYNT_MSG_INVENTORY_ATTACK_MESSAGE), 0u);
    EXPECT_EQ(xReports.Count(), 1u);
}

// Protection withholds the harm, not the shot: the host's attack is handled as usual and uses its
// round, but the remote victim is spared until traffic has resumed and the protection time has run
// out.
TEST_F(ServerInventoryTest, DuringAStallTheHostsShotsSpareRemotePlayers)
{
    FakeServerActor* pxHost = Add(HOST_PLAYER, 4, GLYNTEntityClass_Player, Tevra_Vector_3(15.0f, -1.0f, 10.0f));
    GLYNT_ServerInventory_System* pxInventory = new GLYNT_ServerInventory_System(HOST_PLAYER);
    pxHost->SetServerInventory(pxInventory);
    Arm(*pxInventory, GLYNT_WEAPON_M16, 7);
    auto Fire = [&](f32 fSentTime, u32 uAmmo) {
        GLYNT_AttackMessage xAttack;
        xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, uAmmo, 1);
        xAttack.m_axHits[0] = HitOn(VICTIM, pxHost->GetPosition(), VICTIM_AT);
        const std::vector<u8> xData = CompressedAttack(xAttack);
        Tevra_Message xMessage;
        // The host's own attack does not come over the network, so it is described here and handed
        // straight to the inventory.
        xMessage.Describe(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, 0, HOST_PLAYER, HOST_PLAYER, fSentTime, xData.data(),
                          static_cast<u32>(xData.size()), false);
        EXPECT_TRUE(pxInventory->HandleMessage(&xMessage));
    };
    m_xClock.AdvanceMs(2000);
    // Two seconds without a message are enough to count as a stall; the clock must have moved
    // before this call for the quiet to be seen.
    GLYNT_NetworkSecurity::Update(2.0f);
    ASSERT_TRUE(GLYNT_NetworkSecurity::IsActive());
    Fire(1.0f, 7);
    EXPECT_TRUE(m_pxVictim->m_xDamage.empty());

    FakeReceive(1, 0x80F0, TEVRA_GUID_SERVER, FIRER, {}, false);
    Tevra_Network::Update();
    // With two remote machines protection lasts 1 s after traffic returns, and this one step uses
    // it up. The clock is not moved, so no new quiet builds up.
    GLYNT_NetworkSecurity::Update(1.0f);
    ASSERT_FALSE(GLYNT_NetworkSecurity::IsActive());
    // Claims 6 rounds, because the spared shot before it was still taken from the 7.
    Fire(2.0f, 6);
    EXPECT_EQ(m_pxVictim->m_xDamage.size(), 1u);
}

TEST_F(ServerInventoryTest, OnlyBulletsTheHostAcceptsReachTheAIsBulletLists)
{
    // The game's inventory world writes what the AI hears.
    GLYNT_AI_SoundLists::Reset();
    // Puts the game's own inventory world in place of the fixture's, so bullets go to the AI sound
    // lists and not to m_xWorld's record.
    GLYNT_Projectile_GameHooks::Install();
    // Adds up both lists, so a bullet written to either side's list would be noticed where none is
    // expected.
    auto BulletsWritten = []
    {
        return GLYNT_AI_SoundLists::GetWriteIndex(GLYNT_AI_SoundLists::BULLET_LIST_ENEMY) +
               GLYNT_AI_SoundLists::GetWriteIndex(GLYNT_AI_SoundLists::BULLET_LIST_FRIENDLY);
    };
    GLYNT_AttackMessage xAttack;
    {
        RemoteReportCapture xReports;
        // A hit the host's check refuses (its victim is gone) drops the attack: nothing is heard of it.
        xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 2, 7, 2);
        xAttack.m_axHits[0] = HitOn(100777, FIRER_AT, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        xAttack.m_axHits[1] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 1.0f);
        // Another machine speaking for the firer is refused before anything is read.
        Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
        xAttack.m_xWord = AttackWord(GLYNT_WEAPON_M16, GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS, 1, 7, 1);
        xAttack.m_axHits[0] = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
        // The inventory is armed and the hit is honest, so the sending machine, 2 in place of 1,
        // is the one thing wrong with this message.
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 2.0f, 2);
        EXPECT_EQ(BulletsWritten(), 0u);
        EXPECT_TRUE(m_pxVictim->m_xDamage.empty());
        EXPECT_GE(xReports.Count(), 2u);
    }

    // The same hit from the firer's own machine is heard along its path.
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), 3.0f);
    ASSERT_EQ(m_pxVictim->m_xDamage.size(), 1u);
    // Exactly one bullet is written, so neither of the two refused attacks left a record behind.
    ASSERT_EQ(BulletsWritten(), 1u);
    const GLYNT_AI_BulletRecord* pxBullet = GLYNT_AI_SoundLists::GetBulletAt(GLYNT_AI_SoundLists::BULLET_LIST_ENEMY, 0);
    ASSERT_NE(pxBullet, nullptr);
    EXPECT_EQ(pxBullet->m_xStart.m_uSource, FIRER);
    EXPECT_FLOAT_EQ(pxBullet->m_xStart.m_xPosition.x, FIRER_AT.x);
    EXPECT_FLOAT_EQ(pxBullet->m_xEnd.x, VICTIM_AT.x);
    EXPECT_GT(pxBullet->m_fPathRangeSquared, 0.0f);

    // The hooks come out first and then the fixture's world is registered again, since Install had
    // taken its place. The lists are global and are emptied so that the next test starts from
    // zero.
    GLYNT_Projectile_GameHooks::Remove();
    GLYNT_ServerInventory_World::Set(&m_xWorld);
    GLYNT_AI_SoundLists::Reset();
}

// Signals to an actor's AI are the host's to give. Machine 1 is refused even though it truly holds
// the firer it names as sender, so an honest sender is not enough; machine 2 is refused as well.
TEST_F(ServerInventoryTest, NoClientsMessageReachesAnActorsAI)
{
    struct RecordingAI : GLYNT_ActorAI
    {
        void PostMessage(u32 uKind, u32 uValue) override { m_xPosted.emplace_back(uKind, uValue); }
        std::vector<std::pair<u32, u32>> m_xPosted;
    };
    FakeServerActor* pxNPC = Add(100010, 2, GLYNTEntityClass_NPC, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    RecordingAI* pxAI = new RecordingAI;
    pxNPC->SetAI(pxAI);
    {
        RemoteReportCapture xReports;
        for (const u32 uMachine : {1u, 2u})
        {
            FakeReceive(uMachine, GLYNT_MSG_ACTOR_AI_SIGNAL_A, pxNPC->GetGuid(), FIRER, LittleEndian32({7}));
            Tevra_Network::Update();
        }
        EXPECT_TRUE(pxAI->m_xPosted.empty());
        EXPECT_EQ(xReports.Count(), 2u);
    }
    // The host's own signal is taken.
    FakeReceive(0, GLYNT_MSG_ACTOR_AI_SIGNAL_A, pxNPC->GetGuid(), pxNPC->GetGuid(), LittleEndian32({7}));
    Tevra_Network::Update();
    ASSERT_EQ(pxAI->m_xPosted.size(), 1u);
    // The message's value 7 arrives unchanged, and this signal is posted to the AI as kind 3.
    EXPECT_EQ(pxAI->m_xPosted[0], std::make_pair(3u, 7u));
    pxNPC->SetAI(nullptr);
}

// The soldier is on team 1. He harms neither the player, nor his own side's soldier and truck, nor
// the civilian; the enemy of team 2 is hit. The bullets are applied directly, without a message,
// so the damage rules alone are tested.
TEST_F(ServerInventoryTest, TheFriendlyAIHarmsNoPlayerCivilianOrOwnSideButIsStillHeard)
{
    FakeServerActor* pxAI = Add(100001, 1, GLYNTEntityClass_NPC, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_ServerInventory_System xInventory(100001);
    Arm(xInventory, GLYNT_WEAPON_M16, 30);
    FakeServerActor* pxOwnNPC = Add(100002, 1, GLYNTEntityClass_NPC, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    FakeServerActor* pxCivilian = Add(100003, 0, GLYNTEntityClass_NPC, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    FakeServerActor* pxOwnTruck = Add(100004, 1, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    FakeServerActor* pxEnemy = Add(100005, 2, GLYNTEntityClass_NPC, Tevra_Vector_3(4.0f, 0.0f, 0.0f));
    // Being a civilian is the world's answer and not a matter of the actor's team, so it has to be
    // set here for 100003 to be spared as one.
    m_xWorld.m_uCivilian = 100003;
    for (FakeServerActor* pxTarget : {m_pxVictim, pxOwnNPC, pxCivilian, pxOwnTruck, pxEnemy})
    {
        GLYNT_Attack_Hit xHit = HitOn(pxTarget->GetGuid(), pxAI->GetPosition(), pxTarget->GetPosition());
        xHit.m_fDamageFactor = 1.0f;
        xInventory.ApplyBullet(xHit, true);
    }
    EXPECT_TRUE(m_pxVictim->m_xDamage.empty());
    EXPECT_TRUE(pxOwnNPC->m_xDamage.empty());
    EXPECT_TRUE(pxCivilian->m_xDamage.empty());
    EXPECT_TRUE(pxOwnTruck->m_xDamage.empty());
    ASSERT_EQ(pxEnemy->m_xDamage.size(), 1u);
    // The enemy takes half of the M16's damage, although the hit's own factor is 1.
    EXPECT_FLOAT_EQ(pxEnemy->m_xDamage[0].m_fAmount,
                    GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M16)->m_pxBulletProperties->m_fDamage * 0.5f);
    // Five entries, one per target, each naming list 5: the first 5 is the number of bullets and
    // the second the list. The four spared targets are included, so harmless shots are still
    // heard.
    EXPECT_EQ(m_xWorld.m_xBulletLists, std::vector<u32>(5, 5u));
}

// Compares two attacks without a bullet. The knife leaves the shot timer at NEVER and the refill
// flag at 1; the rifle's stab counts as a shot, so the timer goes to 0 and the flag is cleared.
// They also differ in damage type, 6 against 9.
TEST_F(ServerInventoryTest, AKnifeHitKeepsTheTimeSinceTheLastShot)
{
    const GLYNT_Attack_Hit xHit = HitOn(VICTIM, FIRER_AT, VICTIM_AT);
    Arm(*m_pxInventory, GLYNT_WEAPON_KNIFE, 1);
    m_pxInventory->ApplyBullet(xHit, true);
    EXPECT_EQ(m_pxInventory->GetTimeSinceLastShot(), GLYNT_ServerInventory_System::NEVER);
    EXPECT_EQ(m_pxInventory->GetRefillFlag(), 1);
    EXPECT_EQ(m_pxVictim->m_xDamage.back().m_uDamageType, 6u);
    // Arming again resets the inventory, so the stab is judged from a fresh state and not from
    // what the knife left.
    Arm(*m_pxInventory, GLYNT_WEAPON_AK47, 30);
    m_pxInventory->ApplyBullet(xHit, false); // the rifle's stab
    EXPECT_EQ(m_pxInventory->GetTimeSinceLastShot(), 0.0f);
    EXPECT_EQ(m_pxInventory->GetRefillFlag(), 0);
    EXPECT_EQ(m_pxVictim->m_xDamage.back().m_uDamageType, 9u);
    EXPECT_EQ(m_pxVictim->m_xDamage.back().m_fAmount, 60.0f);
}

// The client asks for 40 rounds with 30 in the pool. The host loads the 30, empties the pool and
// reports the excess, but still acknowledges the reload, so the request is cut down and not
// refused.
TEST_F(ServerInventoryTest, AReloadIsCutToThePool)
{
    const GLYNT_Weapon_Properties* pxM16 = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M16);
    const u32 uMagazine = pxM16->m_pxFireProperties->m_uMagazineSize;
    // With a magazine under 30 the magazine would limit the reload before the pool does, and the
    // numbers below would no longer hold.
    ASSERT_GE(uMagazine, 30u);
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 0);
    u32 uPool = 30;
    m_pxInventory->TransferAmmo(GLYNT_AMMO_RIFLE, uPool);
    RemoteReportCapture xReports;
    // The count is sent as 16 bits with the low byte first, so 40, 0 means 40.
    FromFirer(GLYNT_MSG_INVENTORY_RELOAD, Bytes({40, 0}));
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_M16).usPrimaryLoadedAmmo, 30u);
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 0u);
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_RELOAD_ACK), 1u);
}

// A pickup the host saw opens a grant for its weapon and rounds, and a client's request passes
// against such a grant alone. Tried in turn are requests with no grant, both give forms, the swap,
// ammunition with its limit and expiry, the host's own give, and another machine's request.
TEST_F(ServerInventoryTest, WeaponsAndRoundsAreGivenOnlyForWhatTheHostSawTaken)
{
    // Builds the give message in its two lengths: four bytes with the weapon, or eight with the
    // last four set to 0xFF.
    auto Type = [](u32 uType, bool bWide) {
        std::vector<u8> xData = LittleEndian32({uType});
        if (bWide)
            xData.insert(xData.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        return xData;
    };
    const u32 uShotgunBefore = m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN);
    {
        RemoteReportCapture xReports;
        FromFirer(GLYNT_MSG_INVENTORY_GIVE_WEAPON, Type(GLYNT_WEAPON_SHOTGUN, true));
        FromFirer(GLYNT_MSG_INVENTORY_GIVE_WEAPON, Type(60, false));
        // The pick-up swap to a weapon no pickup gave: no weapon, no acknowledgement, no count wrapped.
        FromFirer(GLYNT_MSG_INVENTORY_CHANGE_WEAPON, Bytes({GLYNT_WEAPON_SHOTGUN, 0, 0, 0, 1, 0, 0, 0}));
        // A request holds the kind, the type and a 16-bit count with the low byte first, here 50
        // pistol rounds. No pickup was granted, so this and the two requests after it are refused
        // like the three messages before, six reports in all.
        FromFirer(GLYNT_MSG_INVENTORY_REQUEST_ITEM, Bytes({GLYNT_INVENTORY_AMMO, GLYNT_AMMO_PISTOL, 50, 0}));
        FromFirer(GLYNT_MSG_INVENTORY_REQUEST_ITEM, Bytes({GLYNT_INVENTORY_AMMO, 4, 50, 0}));
        FromFirer(GLYNT_MSG_INVENTORY_REQUEST_ITEM, Bytes({GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16, 1, 0}));
        EXPECT_EQ(xReports.Count(), 6u);
    }
    EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN), uShotgunBefore);
    EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_PISTOL), 0u);
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK), 0u);
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon(), GLYNT_WEAPON_M16);

    // Both forms of GIVE_WEAPON work against a pickup the host saw taken, once each.
    for (const bool bWide : {false, true})
    {
        SCOPED_TRACE(bWide);
        // Arms a pistol rather than the M16, so the refused M16 further down can be seen as a
        // count of 0.
        Arm(*m_pxInventory, GLYNT_WEAPON_COLT45, 7);
        m_pxInventory->GrantPickup(GLYNT_WEAPON_SHOTGUN, 8);
        FromFirer(GLYNT_MSG_INVENTORY_GIVE_WEAPON, Type(GLYNT_WEAPON_SHOTGUN, bWide));
        EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN), 1u);
        RemoteReportCapture xReports;
        // The shotgun's grant says nothing about an M16, so this is refused.
        FromFirer(GLYNT_MSG_INVENTORY_GIVE_WEAPON, Type(GLYNT_WEAPON_M16, bWide));
        EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 0u);
        EXPECT_EQ(xReports.Count(), 1u);
    }
    // One message for the accepted give in each of the two rounds; the refused M16 requests add
    // none.
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_COLLECT_WEAPON), 2u);

    // The pick-up swap against a pickup: the new weapon replaces the current one, with its ammunition.
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
    // The same swap message was refused above without a grant, so the grant is what makes the
    // difference here.
    m_pxInventory->GrantPickup(GLYNT_WEAPON_SHOTGUN, 8);
    FromFirer(GLYNT_MSG_INVENTORY_CHANGE_WEAPON, Bytes({GLYNT_WEAPON_SHOTGUN, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(m_pxInventory->GetCurrentWeapon(), GLYNT_WEAPON_SHOTGUN);
    EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 0u);
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK), 1u);

    // Ammunition up to a granted pickup's rounds; a grant runs out.
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
    m_pxInventory->GrantPickup(GLYNT_WEAPON_M16, 20);
    // The M16's grant covers rifle ammunition, the kind it fires. Asking for 21 out of 20 gives
    // nothing rather than 20, and the grant stays open, as the request for 20 that follows shows.
    FromFirer(GLYNT_MSG_INVENTORY_REQUEST_ITEM, Bytes({GLYNT_INVENTORY_AMMO, GLYNT_AMMO_RIFLE, 21, 0}));
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 0u) << "more than the pickup held";
    FromFirer(GLYNT_MSG_INVENTORY_REQUEST_ITEM, Bytes({GLYNT_INVENTORY_AMMO, GLYNT_AMMO_RIFLE, 20, 0}));
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 20u);
    m_pxInventory->GrantPickup(GLYNT_WEAPON_M16, 20);
    // Goes just past the grant's lifetime. The same request that passed before is now refused, so
    // the pool stays at 20 and does not reach 40.
    m_pxInventory->Update(GLYNT_ServerInventory_System::GRANT_SECONDS + 0.1f);
    FromFirer(GLYNT_MSG_INVENTORY_REQUEST_ITEM, Bytes({GLYNT_INVENTORY_AMMO, GLYNT_AMMO_RIFLE, 20, 0}));
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), 20u);

    // The host's own give (the console's) needs no grant; only the firer's machine speaks for the firer.
    Tevra_Message xLocal;
    const std::vector<u8> xData = Type(GLYNT_WEAPON_M16, false);
    // Unlike FromFirer this sets no source machine, so the message counts as the host's own and is
    // given to the inventory directly.
    xLocal.Describe(GLYNT_MSG_INVENTORY_GIVE_WEAPON, 0, FIRER, FIRER, 0.0f, xData.data(), 4, true);
    Arm(*m_pxInventory, GLYNT_WEAPON_COLT45, 7);
    EXPECT_TRUE(m_pxInventory->HandleMessage(&xLocal));
    EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(m_xWorld.m_xSounds.back(), GLYNT_ServerInventory_System::GIVE_WEAPON_SOUND);
    m_pxInventory->GrantPickup(GLYNT_WEAPON_SHOTGUN, 8);
    RemoteReportCapture xReports;
    // The shotgun's grant is open, so a refusal here can come from nothing but the sender being
    // machine 2.
    FromFirer(GLYNT_MSG_INVENTORY_GIVE_WEAPON, Type(GLYNT_WEAPON_SHOTGUN, false), 1.0f, 2);
    EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SHOTGUN), 0u);
    EXPECT_GE(xReports.Count(), 1u);
}

// The M16 may be held once. A further copy leaves the count at 1 and turns into rounds for the
// pool; with -1 as the loaded count that is one full magazine.
TEST_F(ServerInventoryTest, ASecondCopyOfAOneOnlyWeaponBecomesAmmunition)
{
    const GLYNT_Weapon_Properties* pxM16 = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_M16);
    ASSERT_EQ(pxM16->m_uMaxHeld, 1u);
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
    EXPECT_TRUE(m_pxInventory->AddWeapon(GLYNT_WEAPON_M16, -1, true));
    EXPECT_EQ(m_pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_M16), 1u);
    EXPECT_EQ(m_pxInventory->GetAmmo(GLYNT_AMMO_RIFLE), pxM16->m_pxFireProperties->m_uMagazineSize);
    // AddWeapon was called directly and not through FromFirer, so the queued notice to the firer's
    // machine has to be flushed here before it can be counted.
    Tevra_Network::FlushPending();
    EXPECT_EQ(Sent(1, GLYNT_MSG_INVENTORY_COLLECT_ITEM), 1u);
}

// A use must be started by a message, and the time passed in Update since then limits how fast
// healing steps may come and when the final dose may be given. What the final dose does depends on
// the patient: it heals a friend, revives a fallen one and leaves a hostile one alone.
TEST_F(ServerInventoryTest, TheSyringeHealsFriendsRevivesTheFallenAndNeverKills)
{
    m_pxFirer->m_iSkill = 0; // a medic
    m_pxVictim->m_iTeam = 4;
    m_pxVictim->SetPosition(Tevra_Vector_3(12.0f, -1.0f, 10.0f));
    m_pxVictim->SetHealth(50.0f);
    Arm(*m_pxInventory, GLYNT_WEAPON_SYRINGE, 1);
    auto Dose = [&](bool bFinal) {
        GLYNT_AttackMessage xAttack;
        xAttack.m_xWord = AttackWord(GLYNT_WEAPON_SYRINGE, GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID, 1, 1);
        // Primary fire marks the final dose and its absence one of the steps before it.
        xAttack.m_xWord.SetPrimaryFire(bFinal);
        xAttack.m_auGuids[0] = VICTIM;
        // Static, so the sent time carries on from call to call; starting again at 0 would make
        // later doses look out of order.
        static f32 s_fTime = 0.0f;
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xAttack), s_fTime += 0.01f);
    };

    // Without a use started, and steps faster than the use time, nothing heals; each refusal is reported.
    RemoteReportCapture xReports;
    Dose(false);
    EXPECT_EQ(m_pxVictim->GetHealth(), 50.0f);
    EXPECT_TRUE(xReports.LastStartsWith("Syringe used without being started"));
    FromFirer(GLYNT_MSG_INVENTORY_USE_START, {});
    // Only 0.2 s of the use have passed, too little for the five steps sent at once below: some
    // heal and the others are reported.
    m_pxInventory->Update(0.2f);
    for (u32 u = 0; u < 5; ++u)
        Dose(false);
    // Five full steps of 10 would bring 50 to 100, so staying below that shows some were refused,
    // while the next check shows that not all were.
    EXPECT_LT(m_pxVictim->GetHealth(), 50.0f + 5 * 10.0f);
    EXPECT_GT(m_pxVictim->GetHealth(), 50.0f);
    EXPECT_TRUE(xReports.LastStartsWith("Syringe steps faster than its use time"));
    const f32 fAfterSteps = m_pxVictim->GetHealth();
    Dose(true); // the final dose too early
    EXPECT_EQ(m_pxVictim->GetHealth(), fAfterSteps);
    EXPECT_TRUE(xReports.LastStartsWith("Syringe finished before its use time"));
    // Makes 1.45 s since the use was started, which is enough for the final dose; at 0.2 s it was
    // refused.
    m_pxInventory->Update(1.25f);
    Dose(true);
    EXPECT_EQ(m_pxVictim->GetHealth(), 100.0f);

    // A friend calling for a medic is revived where he lies; a hostile patient is not killed.
    m_pxVictim->m_iState = 6;
    FromFirer(GLYNT_MSG_INVENTORY_USE_START, {});
    m_pxInventory->Update(1.5f);
    Dose(true);
    // The revival shows as a request to the victim and not as a change of health, which is why the
    // list of requests is checked here.
    ASSERT_EQ(m_pxVictim->m_xRequests.size(), 1u);
    EXPECT_EQ(m_pxVictim->m_xRequests[0], std::make_pair(2, 3));
    m_pxVictim->m_iState = 4;
    m_pxVictim->m_iTeam = 5;
    m_pxVictim->m_xRequests.clear();
    FromFirer(GLYNT_MSG_INVENTORY_USE_START, {});
    // The full use time passes here too, so the hostile patient's dose is refused for who he is
    // and not for being early.
    m_pxInventory->Update(1.5f);
    Dose(true);
    EXPECT_TRUE(m_pxVictim->m_xRequests.empty());
    EXPECT_EQ(m_pxVictim->GetHealth(), 100.0f);
    EXPECT_TRUE(xReports.LastStartsWith("Silent kill should have been prevented"));
}

// Saves an inventory, loads it into a second one and compares the counts. Then blocks with one
// value out of range, and one that is cut short, must be refused.
TEST_F(ServerInventoryTest, TheSaveBlockKeepsTheCountsAndRefusesWhatNoInventoryHolds)
{
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 17);
    u32 uPool = 90;
    m_pxInventory->TransferAmmo(GLYNT_AMMO_RIFLE, uPool);
    std::vector<u8> xBlock(GLYNT_ServerInventory_System::GetChunkBufferSize());
    // The size is fixed by the save format, so a change here would mean that blocks saved earlier
    // no longer fit.
    ASSERT_EQ(xBlock.size(), 312u);
    Tevra_RecordWriter xWriter(xBlock.data(), static_cast<u32>(xBlock.size()));
    m_pxInventory->SaveChunk(xWriter);
    ASSERT_FALSE(xWriter.Failed());
    EXPECT_EQ(xWriter.GetPosition(), 312u);

    // A separate inventory that was never armed, so what it holds after loading can only have come
    // from the block.
    GLYNT_ServerInventory_System xLoaded(FIRER);
    Tevra_RecordReader xReader(xBlock.data(), static_cast<u32>(xBlock.size()));
    ASSERT_TRUE(xLoaded.LoadChunk(xReader));
    EXPECT_EQ(xLoaded.GetCurrentWeapon(), GLYNT_WEAPON_M16);
    EXPECT_EQ(xLoaded.GetWeaponEntry(GLYNT_WEAPON_M16).usPrimaryLoadedAmmo, 17u);
    EXPECT_EQ(xLoaded.GetAmmo(GLYNT_AMMO_RIFLE), 90u);
    EXPECT_EQ(xLoaded.GetWeaponCount(), 1u);

    AssertCapture xAsserts;
    for (const u32 uOffset : {8u, 4u, 14u})
    {
        // Starts from the good block on each pass, so just one value is out of range at a time.
        // The current weapon is a 32-bit value at offset 8; the weapon entries begin at 14 and
        // take 6 bytes each, which leads to the M16's held count.
        std::vector<u8> xBad = xBlock;
        // A current weapon of 60, a rifle pool past its maximum, 9 M16s held.
        if (uOffset == 8)
            Tevra_WriteLE32(xBad.data() + 8, 60);
        else if (uOffset == 4)
            Tevra_WriteLE16(xBad.data(), 60000);
        else
            Tevra_WriteLE16(xBad.data() + 14 + 6 * GLYNT_WEAPON_M16, 9);
        Tevra_RecordReader xBadReader(xBad.data(), static_cast<u32>(xBad.size()));
        EXPECT_FALSE(xLoaded.LoadChunk(xBadReader));
        // The 90 rounds are from the good load before, so a refused block does not overwrite the
        // pool.
        EXPECT_EQ(xLoaded.GetAmmo(GLYNT_AMMO_RIFLE), 90u);
    }
    // Offers 200 of the block's 312 bytes, so the reader runs out partway and the load must fail.
    Tevra_RecordReader xShort(xBlock.data(), 200);
    EXPECT_FALSE(xLoaded.LoadChunk(xShort));
}

// A soldier's gun is topped up past its magazine when it runs dry (the soldier's unending rounds); the snapshot that
// copies the host's inventory into the soldier's AI inventory, as a checkpoint restore does, must still be one the
// snapshot reader takes.
TEST_F(ServerInventoryTest, ASnapshotOfATopUpPastTheMagazineIsStillReadable)
{
    Arm(*m_pxInventory, GLYNT_WEAPON_M16, 7);
    // Puts 90 rounds in each slot without regard to the magazine, as AddWeapon or a reload would
    // not.
    m_pxInventory->SetSlotRounds(0, 90);
    m_pxInventory->SetSlotRounds(1, 90);
    u8 auBuffer[256];
    const u32 uSize = m_pxInventory->WriteSnapshot(auBuffer, sizeof(auBuffer));
    ASSERT_GT(uSize, 0u);
    GLYNT_InventorySnapshot xSnapshot;
    ASSERT_TRUE(xSnapshot.Read(auBuffer, uSize));
    ASSERT_EQ(xSnapshot.m_uNumWeapons, 1u);
    const u32 uMagazine = GLYNT_InventorySnapshot::GetMaxLoaded(GLYNT_WEAPON_M16);
    // Makes sure that 90 really is past the magazine; with a larger one the snapshot would have
    // nothing to cut and the test would show nothing.
    EXPECT_LT(uMagazine, 90u);
    // The writer cuts both slots down to the most the reader takes, so the rounds beyond the
    // magazine are lost in the copy but the snapshot stays readable.
    EXPECT_EQ(xSnapshot.m_axWeapons[0].m_uPrimaryLoaded, uMagazine);
    EXPECT_EQ(xSnapshot.m_axWeapons[0].m_uSecondaryLoaded, uMagazine);
}

// The satchel charges and the detonator come with the loadout's 0 rounds, but their weapons hold one charge from
// the moment they are made: the host counts that charge, so that placing a satchel and setting it off are not
// refused as more than the player holds.
TEST_F(ServerInventoryTest, TheLoadoutsSatchelAndDetonatorHoldTheChargeTheirWeaponsHold)
{
    // About 1.7 m from the body (1.6 up, 0.5 ahead), which is within the launch reach, so the
    // ammunition count decides both attempts.
    const Tevra_Vector_3 xHand(FIRER_AT.x, FIRER_AT.y - 1.6f, FIRER_AT.z + 0.5f);
    Arm(*m_pxInventory, GLYNT_WEAPON_SATCHEL, 0);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_SATCHEL).usPrimaryLoadedAmmo, 1u);
    GLYNT_AttackMessage xPlace;
    xPlace.m_xWord = AttackWord(GLYNT_WEAPON_SATCHEL, GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH, 1, 1, 1);
    xPlace.m_axLaunches[0].m_xStart = xHand;
    xPlace.m_axLaunches[0].m_xDirection = {0.0f, 0.0f, 1.0f};
    xPlace.m_axLaunches[0].m_fSpeed = 3.0f;
    {
        RemoteReportCapture xReports;
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xPlace), 2.0f);
        EXPECT_EQ(xReports.Count(), 0u);
        EXPECT_EQ(m_xWorld.m_xProjectiles.size(), 1u);
        EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_SATCHEL).usPrimaryLoadedAmmo, 0u);
    }
    // The charge is spent: a second one from the same weapon is more than he holds.
    {
        RemoteReportCapture xReports;
        // The same bytes are sent again with a later time. They still claim 1 round while the host
        // now counts 0, so the claim exceeds the count and no second projectile appears.
        FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xPlace), 5.0f);
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_EQ(m_xWorld.m_xProjectiles.size(), 1u);
    }

    Arm(*m_pxInventory, GLYNT_WEAPON_DETONATOR, 0);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_DETONATOR).usPrimaryLoadedAmmo, 1u);
    GLYNT_AttackMessage xFire;
    // The detonator launches and hits nothing itself, so its attack carries no records, but it
    // still uses the one charge.
    xFire.m_xWord = AttackWord(GLYNT_WEAPON_DETONATOR, GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE, 1, 1);
    m_pxTransport->Clear();
    RemoteReportCapture xReports;
    FromFirer(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, CompressedAttack(xFire), 8.0f);
    EXPECT_EQ(xReports.Count(), 0u);
    EXPECT_EQ(m_pxInventory->GetWeaponEntry(GLYNT_WEAPON_DETONATOR).usPrimaryLoadedAmmo, 0u);
}
