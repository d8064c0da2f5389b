// Bomb sites: which explosions destroy a target (the 95 threshold, the weapons, the attacker's side), the owner
// bits, the start point's deactivate and activate, the rebuild at a restart, the intact count, the record and the
// client half's create data.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_Factory.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
using ServerSite = GLYNT_ServerEntity_MPBombSite;
using ClientSite = GLYNT_ClientEntity_MPBombSite;

// Game type bits and owner bits share one mask word: the shifted bit enters the site in search and
// destroy, and the owner bit gives it to alpha.
constexpr u32 BOMBSITE_SAD_ALPHA = (1u << GLYNT_GAME_TYPE_SAD) | GLYNT_MPBombSite::OWNER_ALPHA_BIT;
constexpr Tevra_Guid BOMBSITE_ALPHA_PLAYER = 1000;
constexpr Tevra_Guid BOMBSITE_BETA_PLAYER = 1001;

// A player of a side, as the explosions' attacker.
class BombSiteTestActor : public GLYNT_ServerEntity_Actor
{
public:
    // The entity base is initialised here as well as through the actor because it is a virtual
    // base, which C++ makes the most derived class construct. Both calls must name the same guid
    // and class.
    BombSiteTestActor(Tevra_Guid uGuid, s32 iTeam)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_Actor(uGuid, GLYNTEntityClass_Player),
          m_iTeam(iTeam)
    {
    }
    // Answers with the side fixed at construction, so a test decides whether an attacker is
    // hostile to a site just by choosing the guid it puts in the damage record.
    s32 GetTeam() const override { return m_iTeam; }

private:
    s32 m_iTeam;
};

// The start point's side: the messages it was sent.
class BombSiteTestStartPoint : public Tevra_Entity_Server
{
public:
    // Static, so the list outlives the entity and carries over between tests; a test that reads it
    // has to clear it first.
    static inline std::vector<u16> s_xReceived;
    explicit BombSiteTestStartPoint(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneStartPoint) {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        // Only the id is kept, in order of arrival, and no actor is spawned or removed in
        // response. A test has to play that part itself.
        s_xReceived.push_back(pxMessage->GetMessageId());
        return true;
    }
};

// The scores the sites asked for, and the start point the fake level has.
struct BombSiteWorld
{
    // Pairs of site guid and attacker guid, in the order the sites reported them.
    static inline std::vector<std::pair<Tevra_Guid, Tevra_Guid>> s_xScored;
    static constexpr Tevra_Guid START_POINT = 100300;
    static constexpr Tevra_Guid SPAWNED = 100301;

    // Replaces the zone hooks with these fakes and empties the score list. The lambdas capture
    // nothing, so they can serve as plain hook functions; they reach their data through the static
    // members.
    static void Install()
    {
        s_xScored.clear();
        GLYNT_MPZone::Hooks xHooks;
        xHooks.pfnOnBombSiteDestroyed = [](Tevra_Guid uSite, Tevra_Guid uPlayer) { s_xScored.push_back({uSite, uPlayer}); };
        xHooks.pfnFindStartPoint = [](Tevra_Guid uGuid, Tevra_Guid& ruSpawned) {
            // The spawned guid is written even when the answer is false, so only the return value
            // tells whether the guid is a start point. An ordinary crate such as 100100 gets
            // false.
            ruSpawned = SPAWNED;
            return uGuid == START_POINT;
        };
        GLYNT_MPZone::SetHooks(xHooks);
    }
};

class MPBombSiteTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        BombSiteWorld::Install();
        // The mask is read against the current game type, so this has to stand before a site is
        // asked for its owner or its intact count.
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SAD);
        // A damage record carries only the attacker's guid, so the two players must exist as
        // entities for a blast to be traced to a side. The fixture deletes neither of them itself.
        m_pxAlpha = TEVRA_NEW BombSiteTestActor(BOMBSITE_ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA);
        m_pxBeta = TEVRA_NEW BombSiteTestActor(BOMBSITE_BETA_PLAYER, GLYNT_TEAM_MP_BETA);
    }
    void TearDown() override
    {
        // The base tears down first, while the hooks are still installed. The hooks are static
        // state, so without the two resets below they would reach into the next test.
        LevelObjectTest::TearDown();
        GLYNT_MPZone::SetHooks(GLYNT_MPZone::Hooks());
        Tevra_Project_Chunk_Entity::SetHooks({});
    }
    static Tevra_Entity_Server* MakeCrate(Tevra_Guid uGuid)
    {
        GLYNT_LevelObjectRecords::StaticObject xRecord;
        // The z of 3 is what the restart test later looks for, to show that a rebuilt crate got
        // its place from the record.
        xRecord.xPhysical.xEngine.m_xPosition = Tevra_Vector_3(2.0f, 0.0f, 3.0f);
        return Make(GLYNT_ServerEntity_StaticObject::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord));
    }
    // A site over the target, its first frame played (the target's record taken).
    static ServerSite* MakeSite(Tevra_Guid uGuid, Tevra_Guid uTarget, u32 uMask = BOMBSITE_SAD_ALPHA)
    {
        GLYNT_LevelObjectRecords::BombSite xRecord;
        // The target is named by guid alone, so it need not exist yet. The site then simply holds
        // nothing until a later update finds it.
        xRecord.uTarget = uTarget;
        xRecord.xZone.uGameTypeMask = uMask;
        // A refused record or an entity of another class both end as null, which callers check
        // with ASSERT_NE before using the site.
        ServerSite* pxSite = dynamic_cast<ServerSite*>(Make(ServerSite::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
        if (pxSite)
            pxSite->Update();
        return pxSite;
    }
    static GLYNT_DamageRecord Blast(u32 uExplosion, f32 fAmount, Tevra_Guid uAttacker)
    {
        // The type is fixed to an explosion here; a case that needs other damage overwrites that
        // field afterwards.
        GLYNT_DamageRecord xRecord;
        xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_EXPLOSION;
        xRecord.m_uSubType = uExplosion;
        xRecord.m_fAmount = fAmount;
        xRecord.m_uAttacker = uAttacker;
        return xRecord;
    }

    BombSiteTestActor* m_pxAlpha = nullptr;
    BombSiteTestActor* m_pxBeta = nullptr;
};
} // namespace

TEST_F(MPBombSiteTest, OnlyAHostileSatchelOrBazookaOfNinetyFiveDestroysTheTarget)
{
    struct Case
    {
        const char* pcWhat;
        u32 uDamageType;
        u32 uExplosion;
        f32 fAmount;
        Tevra_Guid uAttacker;
        bool bDestroys;
    };
    // Each refusing case departs from a destroying one in a single condition. 94.9 against 95.0
    // shows that the threshold itself counts as enough, and the other refusals use 500 so that too
    // little damage can't be the reason. Guid 4242 belongs to no actor, so no side can be found
    // for it.
    const Case axCases[] = {
        {"a beta satchel of 94.9 spares it", GLYNT_DAMAGE_TYPE_EXPLOSION, GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE,
         94.9f, BOMBSITE_BETA_PLAYER, false},
        {"a beta satchel of 95.0 destroys it", GLYNT_DAMAGE_TYPE_EXPLOSION, GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE,
         95.0f, BOMBSITE_BETA_PLAYER, true},
        {"a beta bazooka shell of 95.0 too", GLYNT_DAMAGE_TYPE_EXPLOSION, GLYNT_MPBombSite::EXPLOSION_BAZOOKA_SHELL,
         95.0f, BOMBSITE_BETA_PLAYER, true},
        {"a grenade never does", GLYNT_DAMAGE_TYPE_EXPLOSION, 1, 500.0f, BOMBSITE_BETA_PLAYER, false},
        {"nor damage that is no explosion", 0, GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 500.0f,
         BOMBSITE_BETA_PLAYER, false},
        {"an alpha satchel at alpha's site does nothing", GLYNT_DAMAGE_TYPE_EXPLOSION,
         GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 500.0f, BOMBSITE_ALPHA_PLAYER, false},
        {"nor one whose owner is gone", GLYNT_DAMAGE_TYPE_EXPLOSION, GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 500.0f,
         4242, false},
    };
    // Each case takes two fresh guids, the crate's and then the site's: 100100 and 100101 for the
    // first, up to 100112 and 100113 for the seventh. That stays below the fixed guids from 100150
    // on.
    Tevra_Guid uGuid = 100100;
    for (const Case& rxCase : axCases)
    {
        // The list is compared whole below, so a score left from the previous case would fail this
        // one.
        BombSiteWorld::s_xScored.clear();
        const Tevra_Guid uCrate = uGuid++;
        ASSERT_NE(MakeCrate(uCrate), nullptr);
        ServerSite* pxSite = MakeSite(uGuid++, uCrate);
        ASSERT_NE(pxSite, nullptr);
        ASSERT_TRUE(pxSite->HasTarget()) << rxCase.pcWhat;
        EXPECT_EQ(pxSite->GetOwningTeam(), GLYNT_TEAM_MP_ALPHA);
        GLYNT_DamageRecord xRecord = Blast(rxCase.uExplosion, rxCase.fAmount, rxCase.uAttacker);
        // Replaces the explosion type set by Blast, which is what lets the case with damage type 0
        // differ from a satchel blast in nothing else.
        xRecord.m_uDamageType = rxCase.uDamageType;
        // The call is static and is given the crate's guid, not the site's: the site is found
        // through its target. The result says whether that target was destroyed.
        EXPECT_EQ(ServerSite::OnExplosionDamage(uCrate, xRecord), rxCase.bDestroys) << rxCase.pcWhat;
        // One more frame is played so that the checks below also show that an update neither loses
        // the destroyed state nor scores a second time.
        pxSite->Update();
        EXPECT_EQ(pxSite->IsTargetDestroyed(), rxCase.bDestroys) << rxCase.pcWhat;
        // The test has not called DeletePendingEntities yet, so a destroyed crate must already be
        // hidden from this lookup while it waits for deletion.
        EXPECT_EQ(GLYNT_ServerEntity_PhysicalObject::FindEntity(uCrate) == nullptr, rxCase.bDestroys) << rxCase.pcWhat;
        // Exactly one score is expected, crediting the attacker at this site, or an empty list
        // when the target was spared.
        const std::vector<std::pair<Tevra_Guid, Tevra_Guid>> xExpected =
            rxCase.bDestroys ? std::vector<std::pair<Tevra_Guid, Tevra_Guid>>{{pxSite->GetGuid(), rxCase.uAttacker}}
                             : std::vector<std::pair<Tevra_Guid, Tevra_Guid>>{};
        EXPECT_EQ(BombSiteWorld::s_xScored, xExpected) << rxCase.pcWhat;
    }

    // Outside play, or at a site that takes no part in the game, nothing is destroyed.
    ASSERT_NE(MakeCrate(100150), nullptr);
    // The mask holds only the capture the flag bit while the game is search and destroy, so the
    // site is created but is not in play.
    ServerSite* pxIdle = MakeSite(100151, 100150, 1u << GLYNT_GAME_TYPE_CTF);
    ASSERT_NE(pxIdle, nullptr);
    EXPECT_FALSE(ServerSite::OnExplosionDamage(100150, Blast(GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 500.0f,
                                                             BOMBSITE_BETA_PLAYER)));
    ASSERT_NE(MakeCrate(100152), nullptr);
    // This site has the default mask and would lose its target to the same blast during play, so
    // the game state set next is the only thing that can spare the crate.
    ASSERT_NE(MakeSite(100153, 100152), nullptr);
    GLYNT_Game_State::Reset(true);
    EXPECT_FALSE(ServerSite::OnExplosionDamage(100152, Blast(GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 500.0f,
                                                             BOMBSITE_BETA_PLAYER)));
    EXPECT_NE(GLYNT_ServerEntity_PhysicalObject::FindEntity(100152), nullptr);
}

TEST_F(MPBombSiteTest, TheOwnerBitsAndTheIntactCount)
{
    const u32 SAD = 1u << GLYNT_GAME_TYPE_SAD;
    const u32 AAD = 1u << GLYNT_GAME_TYPE_AAD;
    const u32 ALPHA = GLYNT_MPBombSite::OWNER_ALPHA_BIT;
    const u32 BETA = GLYNT_MPBombSite::OWNER_BETA_BIT;
    struct Case
    {
        u32 uMask;
        s32 iGameType;
        s32 iOwner;
    };
    // The owner is worked out from mask and game together. In search and destroy one owner bit
    // names its side, while both or neither give the deathmatch team. Attack and defend gives
    // alpha even when the beta bit is set. A mask without the current game's bit is neutral, and
    // so is capture the flag here, whatever the owner bits say.
    const Case axCases[] = {
        {SAD | ALPHA, GLYNT_GAME_TYPE_SAD, GLYNT_TEAM_MP_ALPHA},
        {SAD | BETA, GLYNT_GAME_TYPE_SAD, GLYNT_TEAM_MP_BETA},
        {SAD | ALPHA | BETA, GLYNT_GAME_TYPE_SAD, GLYNT_TEAM_DEATHMATCH},
        {SAD, GLYNT_GAME_TYPE_SAD, GLYNT_TEAM_DEATHMATCH},
        {ALPHA, GLYNT_GAME_TYPE_SAD, GLYNT_TEAM_NEUTRAL},
        {AAD | BETA, GLYNT_GAME_TYPE_AAD, GLYNT_TEAM_MP_ALPHA},
        {SAD | ALPHA, GLYNT_GAME_TYPE_AAD, GLYNT_TEAM_NEUTRAL},
        {SAD | AAD | ALPHA, GLYNT_GAME_TYPE_CTF, GLYNT_TEAM_NEUTRAL},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(GLYNT_MPBombSite::GetOwningTeam(rxCase.uMask, rxCase.iGameType), rxCase.iOwner)
            << std::hex << rxCase.uMask << " in game " << std::dec << rxCase.iGameType;

    // Search and destroy counts each side's standing targets; a site of both bits is everybody's enemy, so anyone
    // may destroy it.
    ASSERT_NE(MakeCrate(100160), nullptr);
    ASSERT_NE(MakeCrate(100161), nullptr);
    ASSERT_NE(MakeCrate(100162), nullptr);
    ASSERT_NE(MakeSite(100170, 100160, SAD | ALPHA), nullptr);
    ASSERT_NE(MakeSite(100171, 100161, SAD | BETA), nullptr);
    ASSERT_NE(MakeSite(100172, 100162, SAD | ALPHA | BETA), nullptr);
    // Its default mask makes it alpha's, so it would raise alpha's count to 2 if sites without a
    // target were counted.
    ASSERT_NE(MakeSite(100173, 999999), nullptr); // names nothing: holds no target
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_ALPHA), 1);
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_BETA), 1);
    // The site with both bits does hold a target, yet it is counted for no side, not even for the
    // deathmatch team that owns it.
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_DEATHMATCH), 0);
    EXPECT_TRUE(ServerSite::OnExplosionDamage(100162, Blast(GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 95.0f,
                                                            BOMBSITE_ALPHA_PLAYER)));
    EXPECT_TRUE(ServerSite::OnExplosionDamage(100161, Blast(GLYNT_MPBombSite::EXPLOSION_BAZOOKA_SHELL, 95.0f,
                                                            BOMBSITE_ALPHA_PLAYER)));
    // Beta's count falls from 1 to 0 as its crate goes, while alpha's stays at 1: destroying the
    // site with both bits took nothing from either side.
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_BETA), 0);
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_ALPHA), 1);

    // Attack and defend: alpha defends, beta always has targets left; other games count none.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_AAD);
    // Beta's only site was destroyed above, so this number can't come from counting sites; it is a
    // fixed constant.
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_BETA), ServerSite::ATTACK_AND_DEFEND_BETA_TARGETS);
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_CTF);
    // Alpha's crate 100160 still stands, so the zero comes from the game type and not from a lost
    // target.
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_ALPHA), 0);

    // A site whose target names nothing keeps looking and has no client half.
    ServerSite* pxEmpty = ServerSite::FindEntity(100173);
    ASSERT_NE(pxEmpty, nullptr);
    pxEmpty->Update();
    EXPECT_FALSE(pxEmpty->HasTarget());
    // Dropping what was sent before leaves only messages from the two calls below, neither of
    // which may send anything for a site that holds no target.
    s_xSent.clear();
    pxEmpty->WriteCreateMessage(1);
    pxEmpty->SendClientUpdate();
    EXPECT_TRUE(SentIds(100173).empty());
}

TEST_F(MPBombSiteTest, ATargetOfAStartPointIsRemovedAndMadeAgainThroughIt)
{
    // The received list is static, so it is emptied before the whole sequence of messages is
    // compared below.
    BombSiteTestStartPoint::s_xReceived.clear();
    TEVRA_NEW BombSiteTestStartPoint(BombSiteWorld::START_POINT);
    // Until the start point has spawned its actor the site holds nothing.
    ServerSite* pxSite = MakeSite(100310, BombSiteWorld::START_POINT);
    ASSERT_NE(pxSite, nullptr);
    // MakeSite has already played one update. The hook knows 100300 as a start point and names
    // 100301 as its actor, but no entity has that guid yet.
    EXPECT_FALSE(pxSite->HasTarget());
    // Making the crate under the spawned guid stands in for the start point spawning its actor;
    // the next update then picks it up.
    ASSERT_NE(MakeCrate(BombSiteWorld::SPAWNED), nullptr);
    pxSite->Update();
    ASSERT_TRUE(pxSite->HasTarget());
    // The held target is the spawned actor, while the guid from the level record is kept apart as
    // the start point. Damage therefore arrives under 100301, and the messages go to 100300.
    EXPECT_EQ(pxSite->GetTargetGuid(), BombSiteWorld::SPAWNED);
    EXPECT_EQ(pxSite->GetStartPointGuid(), BombSiteWorld::START_POINT);

    EXPECT_TRUE(ServerSite::OnExplosionDamage(BombSiteWorld::SPAWNED,
                                              Blast(GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 120.0f,
                                                    BOMBSITE_BETA_PLAYER)));
    // The start point removes its actor; the site does not destroy it itself.
    EXPECT_TRUE(pxSite->IsTargetDestroyed());
    EXPECT_NE(GLYNT_ServerEntity_PhysicalObject::FindEntity(BombSiteWorld::SPAWNED), nullptr);
    // The entity system has to run before the start point's list is read, since that is where the
    // message sent by the site is delivered.
    Tevra_Entity_System::Update();
    EXPECT_EQ(BombSiteTestStartPoint::s_xReceived, std::vector<u16>({TEVRA_MSG_DEACTIVATE}));

    // The fake start point only records its messages, so the test removes the actor by hand and
    // flushes the deletion before the restart.
    GLYNT_ServerEntity_PhysicalObject::FindEntity(BombSiteWorld::SPAWNED)->DestroyAndNotifyClients();
    Tevra_Entity_System::DeletePendingEntities();
    EXPECT_TRUE(pxSite->OnLevelRestart());
    Tevra_Entity_System::Update();
    // The list was not cleared in between, so this shows one deactivate followed by one activate,
    // with no repeats.
    EXPECT_EQ(BombSiteTestStartPoint::s_xReceived, std::vector<u16>({TEVRA_MSG_DEACTIVATE, TEVRA_MSG_ACTIVATE}));
}

TEST_F(MPBombSiteTest, ARestartRebuildsADestroyedTargetFromItsRecord)
{
    Tevra_Project_Chunk_Entity::Hooks xFactory;
    // The restart makes the target again from its record, which needs a factory for server
    // entities. The fixture doesn't install one; its TearDown empties these hooks again.
    xFactory.pfnCreateServerEntity = &GLYNT_Entity_Factory::CreateServerEntity;
    Tevra_Project_Chunk_Entity::SetHooks(xFactory);
    ASSERT_NE(MakeCrate(100400), nullptr);
    ServerSite* pxSite = MakeSite(100401, 100400);
    ASSERT_NE(pxSite, nullptr);
    EXPECT_TRUE(ServerSite::OnExplosionDamage(100400, Blast(GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 95.0f,
                                                            BOMBSITE_BETA_PLAYER)));
    // The new crate takes the same guid, 100400, so the old one must be really gone and not just
    // marked before the restart.
    Tevra_Entity_System::DeletePendingEntities();
    EXPECT_EQ(Tevra_Entity_Server::FindEntity(100400), nullptr);

    EXPECT_TRUE(pxSite->OnLevelRestart());
    // Looked up afresh by guid, since the restart makes a new entity and pointers to the first
    // crate are no longer valid.
    const GLYNT_ServerEntity_PhysicalObject* pxCrate = GLYNT_ServerEntity_PhysicalObject::FindEntity(100400);
    ASSERT_NE(pxCrate, nullptr);
    EXPECT_EQ(pxCrate->GetClassification(), pxSite->GetTargetClassification());
    EXPECT_EQ(pxCrate->GetPosition().z, 3.0f);
    // The destroyed state has to be cleared along with the rebuild, otherwise the standing crate
    // would be left out of the intact count.
    EXPECT_FALSE(pxSite->IsTargetDestroyed());
    EXPECT_EQ(ServerSite::CountIntactTargets(GLYNT_TEAM_MP_ALPHA), 1);
    // And it can be blown up again.
    EXPECT_TRUE(ServerSite::OnExplosionDamage(100400, Blast(GLYNT_MPBombSite::EXPLOSION_SATCHEL_CHARGE, 95.0f,
                                                            BOMBSITE_BETA_PLAYER)));
}

TEST_F(MPBombSiteTest, TheRecordAndTheClientHalf)
{
    // Written back, a site's record reads the same, its reserved word kept.
    GLYNT_LevelObjectRecords::BombSite xRecord;
    xRecord.uTarget = 100500;
    xRecord.uReserved = 77;
    xRecord.xZone.uGameTypeMask = BOMBSITE_SAD_ALPHA;
    ServerSite* pxSite =
        dynamic_cast<ServerSite*>(Make(ServerSite::CreateFromChunk, 100501, GLYNT_LevelObjectRecords::Write(xRecord)));
    ASSERT_NE(pxSite, nullptr);
    // Saved before the site's first update and with no crate 100500 in the world, so the target
    // written must be the guid read from the record, not one taken from a held entity.
    const std::vector<u8> xSaved = Save(*pxSite);
    ASSERT_GE(xSaved.size(), 12u);
    // The words are little-endian: 100500 is 0x18894, hence 0x94, 0x88, 0x01, 0 in the second
    // word, and the reserved 77 fills the third.
    EXPECT_EQ(std::vector<u8>(xSaved.begin(), xSaved.begin() + 12),
              std::vector<u8>({0, 0, 0, 0, 0x94, 0x88, 0x01, 0, 77, 0, 0, 0}));
    // The copy gets a guid of its own, 100503, yet must save to the same bytes, so a site's own
    // guid is not part of its record.
    ServerSite* pxCopy = dynamic_cast<ServerSite*>(Make(ServerSite::CreateFromChunk, 100503, xSaved));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(pxCopy->GetLevelTargetGuid(), 100500u);
    EXPECT_EQ(pxCopy->GetGameTypeMask(), BOMBSITE_SAD_ALPHA);
    EXPECT_EQ(Save(*pxCopy), xSaved);

    // Another version is refused with the record.
    {
        // The capture lives only for this block, so the refusal expected here is kept apart from
        // the rest of the test.
        InputRefusalCapture xCapture;
        xRecord.uVersion = 1;
        EXPECT_EQ(Make(ServerSite::CreateFromChunk, 100502, GLYNT_LevelObjectRecords::Write(xRecord)), nullptr);
        EXPECT_TRUE(xCapture.HasMessage("unrecognised chunk buffer version.")) << xCapture.Last();
    }

    // With its target the site sends its 88-byte create message, guaranteed, which makes the client half here,
    // and then its empty update.
    ASSERT_NE(MakeCrate(100500), nullptr);
    // This is the first update since the crate was made, so here the site takes its target.
    // Without it the site would send nothing, as the empty site in the test above.
    pxSite->Update();
    s_xSent.clear();
    pxSite->WriteCreateMessage(1000);
    pxSite->SendClientUpdate();
    ASSERT_FALSE(s_xSent.empty());
    // The create message must come first: the update that follows needs a client half to receive
    // it.
    EXPECT_EQ(s_xSent[0].uId, GLYNT_MSG_CLIENTCREATE);
    EXPECT_TRUE(s_xSent[0].bGuaranteed);
    ASSERT_EQ(s_xSent[0].xData.size(), GLYNT_MPBombSite_CreateData::SIZE);
    EXPECT_EQ(CountSent(TEVRA_MSG_CLIENTUPDATE, 100501), 1u);
    ClientSite* pxClient = dynamic_cast<ClientSite*>(GLYNT_ClientEntity_MPZone::FindEntity(100501));
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetTargetGuid(), 100500u);
    EXPECT_EQ(pxClient->GetOwningTeam(), GLYNT_TEAM_MP_ALPHA);
    EXPECT_EQ(pxClient->GetMapIcon(), 19);
    // The target has no client half here: the site is not shown and takes no light.
    Tevra_Vector_3 xAt;
    u32 uColour = 0;
    u32 uSecond = 0;
    f32 fScale = 0.0f;
    bool bFlag = false;
    f32 fFill = 0.0f;
    // Zero stands for no marker. The same call is made again below once the target has a client
    // half, so the two results differ only through that.
    EXPECT_EQ(pxClient->GetMarker(0, xAt, uColour, uSecond, fScale, bFlag, fFill), 0);
    pxClient->Render();
    EXPECT_EQ(pxClient->GetLight(), nullptr);
    // Once the target's client half stands, the marker shows over the site in alpha's colour, and a blue light
    // 3 m round stands over the target.
    dynamic_cast<GLYNT_ServerEntity_PhysicalObject*>(Tevra_Entity_Server::FindEntity(100500))->WriteCreateMessage(1000);
    // Like the site's own, this create message makes the client half in this process. It is also
    // added to the sent list, which leaves the site's message at index 0.
    ASSERT_NE(GLYNT_ClientEntity_PhysicalObject::FindEntity(100500), nullptr);
    EXPECT_EQ(pxClient->GetMarker(0, xAt, uColour, uSecond, fScale, bFlag, fFill),
              static_cast<s32>(Tevra_HashName(ClientSite::MARKER)));
    // The marker takes the colour of the side that owns the site, here alpha's, and not that of
    // the viewer.
    EXPECT_EQ(uColour, GLYNT_GetTeamColour(GLYNT_TEAM_MP_ALPHA, 1.0f));
    EXPECT_EQ(fScale, ClientSite::MARKER_SCALE);
    // Lights need the photon system running. The earlier Render came before this and had to get by
    // without a light, as there was no target to stand it over.
    Tevra_Photon::Initialise();
    pxClient->Render();
    // Render is what makes the light, so GetLight has to be read after it.
    ASSERT_NE(pxClient->GetLight(), nullptr);
    EXPECT_EQ(pxClient->GetLight()->m_fBlue, 1.0f);
    EXPECT_EQ(pxClient->GetLight()->m_fRed, 0.0f);
    EXPECT_EQ(pxClient->GetLight()->m_fRange, ClientSite::LIGHT_RANGE);
    // The crate lies at y 0 and up is negative y here, so a light raised by MARKER_RISE ends at
    // minus that value.
    EXPECT_EQ(pxClient->GetLight()->m_xPos.y, -GLYNT_MPBombSite::MARKER_RISE);
    // The target gone, the light goes with the marker.
    Tevra_Entity_Client* pxTargetHalf = GLYNT_ClientEntity_PhysicalObject::FindEntity(100500);
    // The target's half is deleted without telling the site, so the next Render has to notice for
    // itself that the target is gone and give up its light.
    TEVRA_DELETE(pxTargetHalf);
    pxClient->Render();
    EXPECT_EQ(pxClient->GetLight(), nullptr);
    // Shut down only after the site has dropped its light, so that no light is still held when the
    // system goes.
    Tevra_Photon::Shutdown();

    // A create message of the wrong size, or an update with data, is refused.
    AssertCapture xCapture;
    // Index 0 still holds the site's valid create message; with one byte removed it is 87 long
    // instead of 88, and only its size can be the reason for the refusal.
    std::vector<u8> xShort = s_xSent[0].xData;
    xShort.pop_back();
    ClientSite xRefused;
    Deliver(xRefused, GLYNT_MSG_CLIENTCREATE, xShort, 1.0f, GLYNTEntityClass_MPSabotageZone);
    // The size is checked before anything is taken over, so a refused message leaves the target
    // guid at its unregistered default.
    EXPECT_EQ(xRefused.GetTargetGuid(), TEVRA_GUID_UNREGISTERED);
    // A bomb site's update carries no data, so a single byte is already too much.
    Deliver(xRefused, TEVRA_MSG_CLIENTUPDATE, {1}, 2.0f, GLYNTEntityClass_MPSabotageZone);
    EXPECT_TRUE(xCapture.HasMessage("bomb site create data not 88 bytes"));
    EXPECT_TRUE(xCapture.HasMessage("bomb site update with data"));
}
