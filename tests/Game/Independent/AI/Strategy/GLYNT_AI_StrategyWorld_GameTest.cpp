// The strategies' game world on real NPCs: what it says of the actor (NPC, civilian, team, position, vehicle), the
// actor's sense links read from its squad manager's knowledge store, and the squad's best target for it.

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_CombatWorld.h"
#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

using namespace FreeAITestSupport;

namespace
{
// A squad manager that keeps its members' links.
class KnowingSquadManager : public GLYNT_AI_SquadManagerLink, public GLYNT_AI_SenseKnowledge
{
public:
    static constexpr Tevra_Guid GUID = 150500;

    // Construction registers the object and destruction clears the pointer, so Find answers for
    // one living manager at a time. A second instance would displace the first, and destroying
    // either would leave none to find.
    KnowingSquadManager() { s_pxLiving = this; }
    ~KnowingSquadManager() override { s_pxLiving = nullptr; }
    // Static, because SetFinder takes a plain function pointer with no object behind it. The
    // result is null for any other guid, and also for GUID itself while no manager is alive.
    static GLYNT_AI_SquadManagerLink* Find(Tevra_Guid uGuid) { return uGuid == GUID ? s_pxLiving : nullptr; }

    Tevra_Guid GetGuid() const override { return GUID; }
    Tevra_Vector_3 GetPosition() const override { return Tevra_Vector_3(); }

    // The three writers drop what they are given, so the store holds exactly the links a test puts
    // into m_xLinks and no sensing can alter them.
    void UpdateSeen(Tevra_Guid, Tevra_Guid, u32, f32) override {}
    void UpdateHeard(Tevra_Guid, const GLYNT_AI_SoundRecord&) override {}
    void SetSenseLinkBit(Tevra_Guid, Tevra_Guid, u32, bool) override {}
    // Links are keyed by owner first, then by the entity known about, so the same entity can have
    // a separate link for each member. The returned pointer refers into the map and stays good
    // while that entry exists, even if others are added.
    const GLYNT_AI_SenseLink* FindLink(Tevra_Guid uOwner, Tevra_Guid uEntity) const override
    {
        const auto xAt = m_xLinks.find({uOwner, uEntity});
        return xAt == m_xLinks.end() ? nullptr : &xAt->second;
    }

    // The best target is the link of m_uBest, whoever asks; the question is written down.
    const GLYNT_AI_SenseLink* FindBestTarget(const Tevra_Vector_3& xFrom, Tevra_Guid uOwner,
                                             bool& rbConfirmed) const override
    {
        m_xAskedFrom = xFrom;
        m_uAskedFor = uOwner;
        ++m_uSearches;
        // While m_uBest is unregistered and no link is stored under it, the lookup misses: the
        // result is null and rbConfirmed becomes false. With a link found, rbConfirmed follows its
        // type being SEEN, not the link's own confirmed flag.
        const auto xAt = m_xLinks.find({uOwner, m_uBest});
        rbConfirmed = xAt != m_xLinks.end() && xAt->second.GetType() == GLYNT_VISIBILITY_SEEN;
        return xAt == m_xLinks.end() ? nullptr : &xAt->second;
    }

    std::map<std::pair<Tevra_Guid, Tevra_Guid>, GLYNT_AI_SenseLink> m_xLinks;
    Tevra_Guid m_uBest = TEVRA_GUID_UNREGISTERED;
    // These three are mutable because FindBestTarget is const yet has to record who asked, from
    // where and how often.
    mutable Tevra_Vector_3 m_xAskedFrom;
    mutable Tevra_Guid m_uAskedFor = TEVRA_GUID_UNREGISTERED;
    // Counts every call, including those that find nothing.
    mutable u32 m_uSearches = 0;

private:
    static inline KnowingSquadManager* s_pxLiving = nullptr;
};

// An AI inventory holding a rifle: an NPC with it is a soldier.
class RifleHeld : public GLYNT_ActorInventory
{
public:
    bool HandleMessage(Tevra_Message*) override { return false; }
    s32 GetHeldWeaponType() const override { return GLYNT_WEAPON_M16; }
};
} // namespace

// Puts the squad manager and the senses world in place around the movement fixture, so that an
// NPC's AI can reach both by the time a test initialises it.
class StrategyGameWorldTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        GLYNT_AI_SquadManagerLink::SetFinder(&KnowingSquadManager::Find);
        GLYNT_AI_SensesWorld_Game::InstallGameWorld();
    }
    void TearDown() override
    {
        // The NPCs go first, while the finder and senses world they may use are still installed.
        // The rest is then undone in the reverse of the SetUp order.
        m_xNPCs.clear();
        GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
        GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
        FreeAIMovementTest::TearDown();
    }

    // The NPC's AI system, initialised in its squad, and so its strategy.
    GLYNT_AI_Strategy& StrategyOf(TestNPC& rxNPC)
    {
        // The manager is passed by guid, not by pointer, so it is resolved through the finder
        // installed in SetUp. The system is handed to the NPC before Initialise, and the strategy
        // is read after it.
        GLYNT_AI_System* pxAI =
            new GLYNT_AI_System(rxNPC.GetGuid(), KnowingSquadManager::GUID, TEVRA_GUID_UNREGISTERED);
        rxNPC.SetAI(pxAI);
        pxAI->Initialise();
        EXPECT_NE(pxAI->GetStrategy(), nullptr);
        return *pxAI->GetStrategy();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so Find has a living
    // manager for as long as the finder is installed.
    KnowingSquadManager m_xSquad;
    GLYNT_AI_StrategyWorld_Game& m_rxWorld = GLYNT_AI_StrategyWorld_Game::Instance();
};

TEST_F(StrategyGameWorldTest, ASoldierIsAnNPCOnItsTeamWhereItStandsAndNoCivilian)
{
    TestNPC& rxSoldier = AddNPC(Tevra_Vector_3(3.0f, -1.0f, 4.0f));
    // The rifle has to be in hand before StrategyOf runs, since the strategy is picked by the
    // weapon held when the AI initialises.
    rxSoldier.SetAIInventory(new RifleHeld());
    const GLYNT_AI_Strategy& rxStrategy = StrategyOf(rxSoldier);

    EXPECT_TRUE(m_rxWorld.IsNPC(rxStrategy));
    EXPECT_FALSE(m_rxWorld.IsCivilian(rxStrategy));
    EXPECT_EQ(m_rxWorld.GetTeam(rxStrategy), rxSoldier.GetTeam());
    EXPECT_EQ(m_rxWorld.GetCivilianBehaviour(rxStrategy), 1); // a soldier has none: the neutral answer
    EXPECT_FALSE(m_rxWorld.IsAttachedToVehicle(rxStrategy));
    EXPECT_FALSE(m_rxWorld.IsOnGunTurret(rxStrategy));
    const GLYNT_AI_Movement* pxMovement = rxStrategy.GetParentSystem()->GetMovement();
    ASSERT_NE(pxMovement, nullptr);
    // Exact equality holds because no frame runs between the two reads.
    EXPECT_EQ(m_rxWorld.GetTimeSinceMoved(rxStrategy), pxMovement->GetTimeStill());
    Tevra_Vector_3 xPosition;
    ASSERT_TRUE(m_rxWorld.GetPosition(rxStrategy, xPosition));
    Tevra_Vector_3 xExpected;
    rxSoldier.GetPosition(xExpected);
    EXPECT_FLOAT_EQ(xPosition.x, xExpected.x);
    EXPECT_FLOAT_EQ(xPosition.z, xExpected.z);
}

TEST_F(StrategyGameWorldTest, SenseLinksComeFromTheSquadManagersStoreForThisActorOnly)
{
    TestNPC& rxSoldier = AddNPC(Tevra_Vector_3(0.0f, -1.0f, 0.0f));
    rxSoldier.SetAIInventory(new RifleHeld());
    // This NPC gets no AI from the test; its guid serves as the owner of the second link.
    TestNPC& rxOther = AddNPC(Tevra_Vector_3(5.0f, -1.0f, 0.0f));
    const GLYNT_AI_Strategy& rxStrategy = StrategyOf(rxSoldier);

    GLYNT_AI_SenseLink xSeen;
    xSeen.m_uGuid = 42;
    xSeen.SetType(GLYNT_VISIBILITY_SEEN);
    xSeen.SetConfirmed(true);
    m_xSquad.m_xLinks[{rxSoldier.GetGuid(), 42}] = xSeen;
    GLYNT_AI_SenseLink xHeard;
    xHeard.m_uGuid = 43;
    xHeard.SetType(GLYNT_VISIBILITY_BEHIND);
    m_xSquad.m_xLinks[{rxOther.GetGuid(), 43}] = xHeard; // another member's

    GLYNT_AI_StrategyLink xLink;
    ASSERT_TRUE(m_rxWorld.GetSenseLink(rxStrategy, 42, xLink));
    EXPECT_EQ(xLink.m_uGuid, 42u);
    EXPECT_TRUE(xLink.IsSeen());
    EXPECT_TRUE(xLink.m_bConfirmed);
    // Link 43 is in the store, but under the other NPC's guid. The lookup for the soldier and 43
    // therefore misses.
    EXPECT_FALSE(m_rxWorld.GetSenseLink(rxStrategy, 43, xLink));
}

TEST_F(StrategyGameWorldTest, TheBestTargetIsTheSquadManagersOneSearchFromWhereTheActorStands)
{
    TestNPC& rxSoldier = AddNPC(Tevra_Vector_3(2.0f, -1.0f, 7.0f));
    rxSoldier.SetAIInventory(new RifleHeld());
    const GLYNT_AI_Strategy& rxStrategy = StrategyOf(rxSoldier);
    Tevra_Vector_3 xStands;
    rxSoldier.GetPosition(xStands);

    GLYNT_AI_StrategyLink xLink;
    // Starts as true so that the false expected below shows the failed search wrote it.
    bool bConfirmed = true;
    EXPECT_FALSE(m_rxWorld.FindBestTarget(rxStrategy, xLink, bConfirmed)) << "the squad knows of nothing";
    EXPECT_FALSE(bConfirmed);

    GLYNT_AI_SenseLink xBlocked;
    xBlocked.m_uGuid = 44;
    xBlocked.SetType(GLYNT_VISIBILITY_BLOCKED);
    xBlocked.m_xPosition = Tevra_Vector_3(9.0f, 0.0f, -3.0f);
    m_xSquad.m_xLinks[{rxSoldier.GetGuid(), 44}] = xBlocked;
    m_xSquad.m_uBest = 44;
    // Drops the empty search above from the count, which then covers the questions asked from here
    // on.
    m_xSquad.m_uSearches = 0;
    ASSERT_TRUE(m_rxWorld.FindBestTarget(rxStrategy, xLink, bConfirmed));
    EXPECT_EQ(xLink.m_uGuid, 44u);
    EXPECT_EQ(xLink.m_uType, static_cast<u32>(GLYNT_VISIBILITY_BLOCKED));
    // The link exists but its type is BLOCKED, so a target can be found without being confirmed.
    EXPECT_FALSE(bConfirmed);
    EXPECT_EQ(m_xSquad.m_uAskedFor, rxSoldier.GetGuid());
    EXPECT_FLOAT_EQ(m_xSquad.m_xAskedFrom.x, xStands.x);
    EXPECT_FLOAT_EQ(m_xSquad.m_xAskedFrom.z, xStands.z);

    // The combat behaviours ask the same search and take the squad's last known position from the link.
    Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
    u32 uType = 0;
    Tevra_Vector_3 xLastKnown;
    ASSERT_TRUE(GLYNT_AI_CombatWorld::Get().FindBestTarget(rxStrategy, uGuid, uType, xLastKnown));
    EXPECT_EQ(uGuid, 44u);
    EXPECT_EQ(uType, static_cast<u32>(GLYNT_VISIBILITY_BLOCKED));
    EXPECT_FLOAT_EQ(xLastKnown.x, 9.0f);
    EXPECT_FLOAT_EQ(xLastKnown.z, -3.0f);
    // One search came from the strategy world and one from the combat world, 1 + 1 = 2. A repeated
    // search within either would raise the count.
    EXPECT_EQ(m_xSquad.m_uSearches, 2u) << "one search for each question";
}
