// The squad manager on the real entity system: its records in every version and the ones it refuses, the takedown
// threshold and the one ready squad, activation by actor type, the dead and their message blocks, messages to the
// squad, what its members sense (kinds, lifetimes, decay as the squad updates) and how an actor that goes is
// forgotten.

#include "Game/Independent/Entity/PhysicalObject/LevelObjectTestSupport.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_KnowledgeStore.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Startup/GLYNT_GameLinks.h"
#include "Independent/Entity/Tevra_StaticMessage.h"
#include "Independent/Network/Tevra_Network_State.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"
#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"


namespace
{
using Squad = GLYNT_Gamescene_SquadManager;
using Store = GLYNT_Gamescene_KnowledgeStore;
namespace Records = GLYNT_GamesceneRecords;

constexpr Tevra_Guid SQUAD = 100500;
// The gap of ten above SQUAD leaves room for tests that load several squads at once. The version
// test uses 100500 to 100504 and the game type test goes up to 100506.
constexpr Tevra_Guid OTHER_SQUAD = 100510;
constexpr Tevra_Guid FIRST_START_POINT = 100600; // start points 100600, 100602, ...; their actors one above
constexpr Tevra_Guid RECORDER = 100900;
constexpr Tevra_Guid ENEMY = 100950;
constexpr u16 BLOCK_MESSAGE_BASE = 0x80A0;

// Steps of two keep the GUID above each start point free for the actor it makes. Index 3 gives
// start point 100606 and actor 100607, which is why tests write StartPointGuid(u) + 1 for the
// actor.
Tevra_Guid StartPointGuid(u32 uIndex)
{
    return FIRST_START_POINT + 2 * uIndex;
}

// An entity that writes down every message it is given.
class Recorder : public Tevra_Entity_Server
{
public:
    explicit Recorder(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, 0x7F01) { StopClientUpdates(); }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        // Returning true counts the message as handled. The sender is kept beside the ID so that a
        // test can check who a message claims to come from, not just that it arrived.
        m_xReceived.push_back({pxMessage->GetMessageId(), pxMessage->GetFrom()});
        return true;
    }
    void SendClientUpdate() override {}
    std::vector<std::pair<u16, Tevra_Guid>> m_xReceived;
};

// An actor of any class (a helicopter, a boat...) standing somewhere, alive.
class TestActor : public GLYNT_ServerEntity_Actor
{
public:
    // Tevra_Entity_Server is a virtual base, so this most derived class has to construct it
    // itself. Of uActorFlags only bit 1 is read: the default 1 leaves it clear, and 3 sets it.
    TestActor(Tevra_Guid uGuid, u16 uClassification, const Tevra_Vector_3& xPosition, u32 uActorFlags = 1)
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification)
    {
        SetPosition(xPosition);
        SetHealth(100.0f);
        SetActorFlagBit1((uActorFlags & 2u) != 0);
    }
    s32 GetTeam() const override { return 1; }
};

// An NPC that writes down the squad's message 0x800A.
class ListeningNPC : public GLYNT_ServerEntity_NPC
{
public:
    // Health decides whether the squad counts this NPC as living: the message test passes 0 for a
    // dead member and 50 for live ones.
    ListeningNPC(Tevra_Guid uGuid, f32 fHealth)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC), GLYNT_ServerEntity_NPC(uGuid)
    {
        SetHealth(fHealth);
    }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        // The one message under test is caught before the NPC class sees it; the rest keep the
        // NPC's normal handling.
        if (pxMessage->GetMessageId() != Squad::MSG_TO_FIRST_LIVING_MEMBER)
            return GLYNT_ServerEntity_NPC::HandleMessage(pxMessage);
        ++m_uHeard;
        return true;
    }
    u32 m_uHeard = 0;
};

// The AI an actor made here gets: it knows its start point, takes messages and does nothing.
class StubAI : public GLYNT_ActorAI
{
public:
    explicit StubAI(Tevra_Guid uStartPoint) : m_uStartPoint(uStartPoint) {}
    void PostMessage(u32, u32) override {}
    Tevra_Guid GetStartPoint() const override { return m_uStartPoint; }

private:
    Tevra_Guid m_uStartPoint;
};

// Each actor a start point makes, in order, and which of the first s_uStartPoints start points had been activated
// by then (bit i: start point i), the one making it left out.
struct Made
{
    Tevra_Guid uStartPoint;
    u32 uActivatedBefore;
};
// This and s_uStartPoints sit outside the fixture because NoteMade is installed as a plain
// function pointer and has no test object to reach. SetUp empties both, so nothing carries over
// from one test to the next.
std::vector<Made> s_xMade;
u32 s_uStartPoints = 0;

// Installed as the hook that creates an actor's AI, so it runs at the moment an actor is made.
// That lets it take a snapshot of which other start points were already activated, which is how
// the activation test proves order and not just the final state.
GLYNT_ActorAI* NoteMade(Tevra_Guid /*uActor*/, Tevra_Guid /*uSquadManager*/, Tevra_Guid uStartPoint)
{
    u32 uActivated = 0;
    for (u32 u = 0; u < s_uStartPoints; ++u)
    {
        // A start point that does not exist counts as not activated. The mask has 32 bits, so
        // s_uStartPoints must not go above 32.
        const GLYNT_Gamescene_StartPoint* pxStartPoint = GLYNT_Gamescene_StartPoint::FindEntity(StartPointGuid(u));
        if (pxStartPoint && pxStartPoint->IsActivated() && StartPointGuid(u) != uStartPoint)
            uActivated |= 1u << u;
    }
    s_xMade.push_back({uStartPoint, uActivated});
    return new StubAI(uStartPoint);
}

class SquadManagerTest : public LevelObjectTest
{
protected:
    // The link pool comes up before any squad can ask for a link. The hooks are set before the
    // first tick, so no entity runs without them.
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        GLYNT_AI_SenseLink::Initialise();
        m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
        // Working on a copy of the current hooks keeps those this fixture does not replace, and
        // the untouched original is what TearDown puts back.
        GLYNT_ActorHooks xHooks = m_xPreviousHooks;
        // With this hook an actor that goes is dropped from what the squads know. The start-up
        // test clears it again to show that the game's own installation sets it.
        xHooks.pfnForgetActor = &Squad::ForgetActor;
        // NPCs that start points make read their start point and get an AI that does nothing.
        xHooks.pfnGetStartPoint = &GLYNT_Gamescene_StartPoint::GetStartPointInfo;
        xHooks.pfnCreateAI = &NoteMade;
        GLYNT_Actor_Hooks::SetHooks(xHooks);
        s_xMade.clear();
        s_uStartPoints = 0;
        // What the NPCs send their client halves is of no interest here.
        Tevra_Project_Entity::Hooks xEntityHooks;
        xEntityHooks.pfnHandleUntargetedMessage = &AcceptAll;
        xEntityHooks.pfnRegisterUpdateMessage = &GLYNT_Entity_System::RegisterUpdateMessage;
        Tevra_Project_Entity::SetHooks(xEntityHooks);
        Tick(16);
    }
    // The order matters. Entities go first, while the hooks and the link pool still exist, because
    // squads hand their links back as they are destroyed. The link count is then checked before
    // the pool shuts down.
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown(); // every entity goes, and with the squads their links
        EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u) << "a link was not given back";
        EXPECT_EQ(Squad::GetTakedownGuid(), TEVRA_GUID_UNREGISTERED);
        GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
        GLYNT_AI_SenseLink::Shutdown();
        LevelObjectTest::TearDown();
    }

    // Start points 0..n-1 of the actor types (and flags), each made from its level record.
    void MakeStartPoints(const std::vector<u32>& xActorTypes, const std::vector<u32>& xFlags = {})
    {
        // A flags list shorter than the type list is allowed, and the start points past its end
        // get 0. Each start point stands at x equal to its index, so no two share a place.
        for (u32 u = 0; u < xActorTypes.size(); ++u)
        {
            Records::StartPoint xRecord;
            xRecord.uActorType = xActorTypes[u];
            xRecord.uFlags = u < xFlags.size() ? xFlags[u] : 0u;
            xRecord.xNode.xWidget.xPosition = Tevra_Vector_3(static_cast<f32>(u), 0.0f, 0.0f);
            // ASSERT_NE leaves this helper alone, not the test that called it, so a test carries
            // on after a failure here.
            ASSERT_NE(Make(&GLYNT_Gamescene_StartPoint::CreateFromChunk, StartPointGuid(u),
                           Records::Write(xRecord, StartPointGuid(u))),
                      nullptr)
                << "start point " << u;
        }
    }
    // Members are listed by GUID whether or not such start points exist, so a record can be built,
    // or a squad made, with none in the level. The position has distinct x and z values that tests
    // read back.
    static Records::SquadManager SquadRecord(u32 uMembers, u32 uFlags = 0)
    {
        Records::SquadManager xRecord;
        for (u32 u = 0; u < uMembers; ++u)
            xRecord.xMembers.push_back(StartPointGuid(u));
        xRecord.uFlags = uFlags;
        xRecord.xWidget.xPosition = Tevra_Vector_3(10.0f, 0.0f, 20.0f);
        return xRecord;
    }
    static Squad* MakeSquad(const Records::SquadManager& xRecord, Tevra_Guid uGuid = SQUAD)
    {
        // Make gives null for a refused record and the cast passes null on, so callers check the
        // result. PostLoadInitialise is not run here; tests that need the post-load step call it
        // themselves.
        return dynamic_cast<Squad*>(Make(&Squad::CreateFromChunk, uGuid, Records::Write(xRecord)));
    }
    // A squad of start points of the types, loaded as a level loads: the squad after its members, then the
    // post-load step.
    Squad& LoadSquad(const std::vector<u32>& xActorTypes, u32 uFlags = 0, Tevra_Guid uGuid = SQUAD)
    {
        // Start points are made once. A second squad loaded in the same test shares those already
        // there, so its types are not used to make more, and its list should be no longer than the
        // first one.
        if (!GLYNT_Gamescene_StartPoint::FindEntity(StartPointGuid(0)))
            MakeStartPoints(xActorTypes);
        Squad* pxSquad = MakeSquad(SquadRecord(static_cast<u32>(xActorTypes.size()), uFlags), uGuid);
        // gtest's ASSERT macros need a function that returns void, and this one returns the squad,
        // hence EXPECT.
        EXPECT_NE(pxSquad, nullptr);
        pxSquad->PostLoadInitialise();
        return *pxSquad;
    }
    // The threshold is stored inside the squad's flags word, so tests combine it with the flags by
    // OR.
    static u32 Threshold(u32 uThreshold) { return uThreshold << Squad::THRESHOLD_SHIFT; }

    // A block of one message of the ID To the recorder; the block's ID.
    static u16 Block(u16 uMessageId)
    {
        // The message is addressed to RECORDER, so a Recorder with that GUID must exist by the
        // time the block is sent if the test is to see it.
        Tevra_StaticMessage xMessage;
        xMessage.m_uMessageId = uMessageId;
        xMessage.m_uTo = RECORDER;
        return Tevra_StaticMessage_System::GetCurrentHandler()->AddMessageToBlock(0, 0xFFFF, xMessage);
    }

    static std::vector<u8> SaveSquad(const Squad& xSquad) { return Save(xSquad); }

    GLYNT_ActorHooks m_xPreviousHooks;
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------------------------
TEST_F(SquadManagerTest, RecordsOfEveryVersionReadWithTheirDefaults)
{
    // Each version adds to the one before. Version 1 brings the home radius, 2 the dead mask, 3
    // the ready mask and the threshold, 4 the killed block. A field the version lacks takes its
    // default: radius 100, empty masks, threshold 2, block 0xFFFF.
    const struct
    {
        s32 iVersion;
        u16 usKilledBlock;
        f32 fHomeRadius;
        u32 uDead;
        u32 uReady;
        u32 uThreshold;
    } axCases[] = {
        {0, 0xFFFF, 100.0f, 0u, 0u, 2u}, {1, 0xFFFF, 35.0f, 0u, 0u, 2u}, {2, 0xFFFF, 35.0f, 0x5u, 0u, 2u},
        {3, 0xFFFF, 35.0f, 0x5u, 0x2u, 7u}, {4, 0x0321, 35.0f, 0x5u, 0x2u, 7u},
    };
    for (const auto& rxCase : axCases)
    {
        // The same non-default values are set for every version, so a default coming back shows
        // that the field was not taken from the record. The threshold bits hold 7 even in versions
        // 0 to 2, where the squad must still report 2.
        Records::SquadManager xRecord = SquadRecord(3, Squad::FLAG_AUTO_ACTIVATE | Threshold(7) | (1u << 10));
        xRecord.iVersion = rxCase.iVersion;
        xRecord.uAllDeadBlock = 0x0123;
        xRecord.uMemberKilledBlock = 0x0321;
        xRecord.fHomeRadius = 35.0f;
        // Mask bits follow member order: 0x5 marks members 0 and 2 dead, and 0x2 marks member 1
        // ready.
        xRecord.uDeadMembers = 0x5;
        xRecord.uTakedownReadyMembers = 0x2;
        // The squads of all five versions are alive together, so each needs a GUID of its own.
        const Tevra_Guid uGuid = SQUAD + static_cast<Tevra_Guid>(rxCase.iVersion);
        Squad* pxSquad = MakeSquad(xRecord, uGuid);
        ASSERT_NE(pxSquad, nullptr) << "version " << rxCase.iVersion;
        EXPECT_EQ(Squad::FindEntity(uGuid), pxSquad);
        EXPECT_EQ(pxSquad->GetAllDeadMessageBlock(), 0x0123);
        EXPECT_EQ(pxSquad->GetMemberKilledMessageBlock(), rxCase.usKilledBlock) << "version " << rxCase.iVersion;
        EXPECT_FLOAT_EQ(pxSquad->GetHomeRadius(), rxCase.fHomeRadius) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxSquad->GetDeadMembers(), rxCase.uDead) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxSquad->GetTakedownReadyMembers(), rxCase.uReady) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxSquad->GetTakedownThreshold(), rxCase.uThreshold) << "version " << rxCase.iVersion;
        EXPECT_TRUE(pxSquad->GetSquadFlags() & Squad::FLAG_AUTO_ACTIVATE);
        EXPECT_TRUE(pxSquad->GetSquadFlags() & (1u << 10)) << "bits beyond the threshold are kept";
        EXPECT_EQ(pxSquad->GetNumberMembers(), 3u);
        EXPECT_FLOAT_EQ(pxSquad->GetPosition().z, 20.0f);
        // A squad with members gets a store with a slot for each of them, even when its record
        // carries no knowledge.
        ASSERT_NE(pxSquad->GetKnowledgeStore(), nullptr);
        EXPECT_EQ(pxSquad->GetKnowledgeStore()->GetNumMembers(), 3u);
    }
}

TEST_F(SquadManagerTest, ASavedSquadReadsBackByteForByteWithItsKnowledge)
{
    Records::SquadManager xRecord = SquadRecord(3, Squad::FLAG_ACTIVATED | Squad::FLAG_PLAYERS_SQUAD | Threshold(2));
    xRecord.uAllDeadBlock = 12;
    xRecord.uMemberKilledBlock = 30004;
    xRecord.fHomeRadius = 60.0f;
    xRecord.uDeadMembers = 0x4;
    // A link's state word packs the visibility type, flag bits and, from COUNTER_SHIFT up, the
    // count of decay ticks left. Here 300 and 150 are the lifetimes the squad gives to something
    // seen and to something heard quietly.
    const u32 uSeen = GLYNT_VISIBILITY_SEEN | GLYNT_AI_SenseLink::CONFIRMED_BIT | (300u << Store::COUNTER_SHIFT);
    const u32 uHeard = GLYNT_VISIBILITY_OUTSIDE_VIEW | Store::HEARD_QUIET_BIT | (150u << Store::COUNTER_SHIFT);
    // The lists follow member order: two links for member 0, none for member 1, one for member 2.
    // The gap in the middle checks that member 2's link does not slide down to member 1 on
    // loading, and the total of three is what the pool must report.
    xRecord.xKnowledge = {{{uSeen, Tevra_Vector_3(1.0f, 2.0f, 3.0f), ENEMY}, {uHeard, Tevra_Vector_3(), ENEMY + 2}},
                          {},
                          {{uHeard, Tevra_Vector_3(-4.0f, 0.0f, 9.5f), ENEMY}}};
    const Records::Record xLevelBytes = Records::Write(xRecord);
    Squad* pxSquad = MakeSquad(xRecord);
    ASSERT_NE(pxSquad, nullptr);
    EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 3u);

    // The level's version-4 record is what a save holds: the same bytes come back.
    const std::vector<u8> xSaved = SaveSquad(*pxSquad);
    // No update runs between loading and saving. Counters go down as the squad updates, so an
    // update here could change the bytes.
    EXPECT_EQ(xSaved, xLevelBytes);
    // The copy loads under another GUID while the first squad is still alive. Its save matches all
    // the same, so the squad's own GUID is no part of the record.
    Squad* pxRestored = dynamic_cast<Squad*>(Make(&Squad::CreateFromChunk, OTHER_SQUAD, xSaved));
    ASSERT_NE(pxRestored, nullptr);
    EXPECT_EQ(SaveSquad(*pxRestored), xSaved);
    EXPECT_EQ(pxRestored->GetKnowledgeStore()->GetNumLinks(0), 2u);
    // Order is part of the saved state: a loader that put each link it read at the front would
    // reverse the list, and the second save would differ from the first.
    EXPECT_EQ(pxRestored->GetKnowledgeStore()->GetHead(0)->m_uGuid, ENEMY) << "the list keeps its order";

    // A squad without members has no knowledge to save, and no mask either.
    Squad* pxEmpty = MakeSquad(SquadRecord(0), OTHER_SQUAD + 1);
    ASSERT_NE(pxEmpty, nullptr);
    // The store is null for a squad of no members, so code that reaches for it must allow for
    // that.
    EXPECT_EQ(pxEmpty->GetKnowledgeStore(), nullptr);
    const std::vector<u8> xEmptySaved = SaveSquad(*pxEmpty);
    EXPECT_EQ(xEmptySaved, Records::Write(SquadRecord(0)));
    Squad* pxEmptyRestored = dynamic_cast<Squad*>(Make(&Squad::CreateFromChunk, OTHER_SQUAD + 2, xEmptySaved));
    ASSERT_NE(pxEmptyRestored, nullptr);
    EXPECT_EQ(SaveSquad(*pxEmptyRestored), xEmptySaved);
}

TEST_F(SquadManagerTest, RecordsItCannotTakeAreRefusedAndTheLevelLoadsOn)
{
    const auto WithMembers = [](u32 uMembers)
    {
        Records::SquadManager xRecord = SquadRecord(uMembers);
        return Records::Write(xRecord);
    };
    const auto WithVersion = [](s32 iVersion)
    {
        Records::SquadManager xRecord = SquadRecord(2);
        xRecord.iVersion = iVersion;
        return Records::Write(xRecord);
    };
    // The two words are patched into finished bytes because the writer works them out from
    // xKnowledge and would keep them consistent. The record really holds one link, so a count of 3
    // claims more than the bytes can supply.
    const auto WithKnowledge = [](u32 uCountWord, u32 uMaskWord)
    {
        Records::SquadManager xRecord = SquadRecord(2);
        xRecord.xKnowledge = {{{GLYNT_VISIBILITY_SEEN, Tevra_Vector_3(), ENEMY}}};
        Records::Record xBytes = Records::Write(xRecord);
        // Widget 16 bytes, group 8 + 8, squad version, flags and blocks 12: the mask, then the count.
        const std::size_t uMaskAt = 16 + 16 + 12;
        // The words are little-endian. The mask fills bytes 44 to 47 and the count bytes 48 to 51,
        // so a count of 3 puts 3 in byte 48 and 0 in the next three.
        for (u32 u = 0; u < 4; ++u)
        {
            xBytes[uMaskAt + u] = static_cast<u8>(uMaskWord >> (8 * u));
            xBytes[uMaskAt + 4 + u] = static_cast<u8>(uCountWord >> (8 * u));
        }
        return xBytes;
    };
    const auto CutShort = [](Records::Record xBytes)
    {
        xBytes.resize(xBytes.size() - 4);
        return xBytes;
    };
    // A mask of 4 names member 2 in a squad whose members are 0 and 1. The record cut short has no
    // expected text: it must be refused with some report, whichever read runs out first.
    const struct
    {
        const char* pcWhat;
        Records::Record xBytes;
        const char* pcReport;
    } axCases[] = {
        {"33 members", WithMembers(33), "33 members"},
        {"a newer version", WithVersion(5), "version 5"},
        {"a negative version", WithVersion(-1), "version -1"},
        {"a link count beyond the bytes", WithKnowledge(3, 1), "do not fit the record"},
        {"a member with no links", WithKnowledge(0, 1), "holds no links"},
        {"knowledge of a member beyond the members", WithKnowledge(1, 4), "beyond its 2 members"},
        {"a record cut short", CutShort(WithVersion(4)), nullptr},
    };
    for (const auto& rxCase : axCases)
    {
        // Both captures live inside the loop, so each case starts its counts from zero and a
        // report from one case cannot satisfy the next.
        InputRefusalCapture xRefusals;
        AssertCapture xAsserts;
        EXPECT_EQ(Make(&Squad::CreateFromChunk, SQUAD, rxCase.xBytes), nullptr) << rxCase.pcWhat;
        if (rxCase.pcReport)
            EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << rxCase.pcWhat << ": " << xRefusals.Last();
        EXPECT_GT(xRefusals.Count(), 0u) << rxCase.pcWhat;
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.pcWhat << ": a level's record raises no assertion";
        // Every case uses the same GUID, so a refused squad must already be out of the lookup
        // here, before the frame ends.
        EXPECT_EQ(Squad::FindEntity(SQUAD), nullptr) << rxCase.pcWhat;
        // The link count is checked after this update because links taken before the refusal come
        // back when the squad is deleted.
        Tevra_Entity_System::Update(); // the refused squad goes at the frame's end
        EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u) << rxCase.pcWhat;
    }

    // 32 members are as many as the masks hold, and are taken.
    EXPECT_NE(Make(&Squad::CreateFromChunk, SQUAD, WithMembers(32)), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Takedowns
// ---------------------------------------------------------------------------------------------------------------
TEST_F(SquadManagerTest, APlayersSquadIsReadyWhileMoreMembersThanItsThresholdAre)
{
    // With a threshold of 2 the squad needs at least three ready members out of four, as the count
    // must be above the threshold and not equal to it.
    Squad& rxSquad = LoadSquad({2, 2, 2, 2}, Squad::FLAG_PLAYERS_SQUAD | Threshold(2));
    // By start point or by actor, it is the same member.
    rxSquad.SetMemberReadyForTakedown(StartPointGuid(0), true);
    rxSquad.SetMemberReadyForTakedown(StartPointGuid(1) + 1, true);
    EXPECT_FALSE(rxSquad.IsReadyForTakedown());
    EXPECT_EQ(Squad::GetTakedownGuid(), TEVRA_GUID_UNREGISTERED);
    // Member 1 was made ready through its actor and is now set again through its start point.
    // Counting calls instead of members would reach three here and start the takedown wrongly.
    rxSquad.SetMemberReadyForTakedown(StartPointGuid(1), true); // already ready: nothing changes
    EXPECT_FALSE(rxSquad.IsReadyForTakedown());

    rxSquad.SetMemberReadyForTakedown(StartPointGuid(3) + 1, true);
    EXPECT_TRUE(rxSquad.IsReadyForTakedown());
    EXPECT_EQ(Squad::GetTakedownGuid(), SQUAD);
    // 0xB is binary 1011: members 0, 1 and 3.
    EXPECT_EQ(rxSquad.GetTakedownReadyMembers(), 0xBu);

    // Dropping member 0 leaves 0xA, two members, which is no longer above the threshold, so the
    // squad gives up the takedown at once.
    rxSquad.SetMemberReadyForTakedown(StartPointGuid(0) + 1, false);
    EXPECT_FALSE(rxSquad.IsReadyForTakedown());
    EXPECT_EQ(Squad::GetTakedownGuid(), TEVRA_GUID_UNREGISTERED);

    // A member that dies leaves the takedown too.
    rxSquad.SetMemberReadyForTakedown(StartPointGuid(2), true);
    ASSERT_TRUE(rxSquad.IsReadyForTakedown());
    // Members 1, 2 and 3 are ready at this point, 0xE. The death clears bit 3 and leaves 0x6, two
    // members again.
    rxSquad.OnMemberKilled(StartPointGuid(3));
    EXPECT_FALSE(rxSquad.IsReadyForTakedown());
    EXPECT_EQ(rxSquad.GetTakedownReadyMembers(), 0x6u);
}

TEST_F(SquadManagerTest, OnlyThePlayersSquadTakesPartAndOnlyOneSquadIsReadyAtATime)
{
    // With a threshold of 0 a single ready member would be enough, so what keeps this squad out is
    // the missing FLAG_PLAYERS_SQUAD. Its ready mask stays empty too.
    Squad& rxEnemies = LoadSquad({2, 2}, Threshold(0), OTHER_SQUAD);
    rxEnemies.SetMemberReadyForTakedown(StartPointGuid(0), true);
    EXPECT_FALSE(rxEnemies.IsReadyForTakedown());
    EXPECT_EQ(rxEnemies.GetTakedownReadyMembers(), 0u);
    rxEnemies.Destroy();
    // Destroy takes effect at the end of the frame, so an update is needed before the test goes on
    // without this squad.
    Tevra_Entity_System::Update();

    Squad& rxFirst = LoadSquad({2, 2}, Squad::FLAG_PLAYERS_SQUAD | Threshold(0), SQUAD);
    // Both squads list the same two start points, yet each keeps its own ready mask, so making
    // member 0 ready in the first does nothing in the second.
    Squad& rxSecond = LoadSquad({2, 2}, Squad::FLAG_PLAYERS_SQUAD | Threshold(0), SQUAD + 1);
    rxFirst.SetMemberReadyForTakedown(StartPointGuid(0), true);
    ASSERT_EQ(Squad::GetTakedownGuid(), SQUAD);

    // The second squad waits, said once; no assertion stops the game.
    InputRefusalCapture xReports;
    AssertCapture xAsserts;
    // One ready member passes the threshold of 0, so the second squad is held back purely because
    // the first already has the takedown.
    rxSecond.SetMemberReadyForTakedown(StartPointGuid(1), true);
    EXPECT_FALSE(rxSecond.IsReadyForTakedown());
    EXPECT_EQ(Squad::GetTakedownGuid(), SQUAD);
    EXPECT_TRUE(xReports.HasMessage("more than one takedown at once"));
    EXPECT_EQ(xAsserts.Count(), 0u);

    // Once the first is no longer ready, the second's next change offers its own.
    rxFirst.SetMemberReadyForTakedown(StartPointGuid(0), false);
    // Nobody inherits a freed takedown. The second squad still has member 1 ready, but it stays
    // unregistered until one of its own members changes.
    EXPECT_EQ(Squad::GetTakedownGuid(), TEVRA_GUID_UNREGISTERED);
    rxSecond.SetMemberReadyForTakedown(StartPointGuid(0), true);
    EXPECT_TRUE(rxSecond.IsReadyForTakedown());
    EXPECT_EQ(Squad::GetTakedownGuid(), SQUAD + 1);

    // A squad that goes while ready frees the takedown.
    rxSecond.Destroy();
    Tevra_Entity_System::Update();
    EXPECT_EQ(Squad::GetTakedownGuid(), TEVRA_GUID_UNREGISTERED);
}

// ---------------------------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------------------------
TEST_F(SquadManagerTest, ActivationTakesVehiclesBeforeNPCsAndOnlyOnce)
{
    // Member order: NPC, boat, NPC kept out of the squad's activation, helicopter, type 0, NPC, turret, car.
    const std::vector<u32> xTypes = {2, 5, 2, 3, 0, 2, 1, 4};
    // The flags list stops after member 2, so the other five start points get 0 and take part in
    // the squad's activation.
    MakeStartPoints(xTypes, {0, 0, GLYNT_Gamescene_StartPoint::FLAG_NOT_WITH_SQUAD});
    Squad* pxSquad = MakeSquad(SquadRecord(static_cast<u32>(xTypes.size()), Squad::FLAG_AUTO_ACTIVATE));
    ASSERT_NE(pxSquad, nullptr);
    pxSquad->PostLoadInitialise();
    // This must be set before the update that activates the squad, or NoteMade would record empty
    // masks.
    s_uStartPoints = static_cast<u32>(xTypes.size());

    pxSquad->Update(); // auto-activation on the first update
    // The boat, the helicopter, the car and the turret are made with the vehicles' start points (the turret's
    // gunner's AI noted after the car's); then the two NPCs, in member order, each after every vehicle's start point
    // and before the type-0 one.
    const u32 uVehicles = (1u << 1) | (1u << 3) | (1u << 6) | (1u << 7);
    // Four vehicles and two NPCs make six. The type-0 start point is activated without an entry
    // here, and member 2 is left out by its flag.
    ASSERT_EQ(s_xMade.size(), 6u);
    EXPECT_EQ(s_xMade[0].uStartPoint, StartPointGuid(1));
    EXPECT_EQ(s_xMade[1].uStartPoint, StartPointGuid(3));
    EXPECT_EQ(s_xMade[2].uStartPoint, StartPointGuid(7));
    EXPECT_EQ(s_xMade[3].uStartPoint, StartPointGuid(6));
    EXPECT_EQ(s_xMade[4].uStartPoint, StartPointGuid(0));
    EXPECT_EQ(s_xMade[4].uActivatedBefore, uVehicles);
    EXPECT_EQ(s_xMade[5].uStartPoint, StartPointGuid(5));
    EXPECT_EQ(s_xMade[5].uActivatedBefore, uVehicles | 1u);
    EXPECT_TRUE(GLYNT_Gamescene_StartPoint::FindEntity(StartPointGuid(4))->IsActivated());
    EXPECT_FALSE(GLYNT_Gamescene_StartPoint::FindEntity(StartPointGuid(2))->IsActivated());
    EXPECT_TRUE(pxSquad->GetSquadFlags() & Squad::FLAG_ACTIVATED);
    EXPECT_TRUE(pxSquad->GetSquadFlags() & Squad::FLAG_MEMBERS_CREATED);
    ASSERT_NE(Tevra_Entity_Server::FindEntity(StartPointGuid(0) + 1), nullptr);

    // Once: neither another update nor message 3 runs it again.
    pxSquad->Update();
    // The squad already carries FLAG_ACTIVATED, so the message must make no more actors.
    Deliver(*pxSquad, TEVRA_MSG_ACTIVATE, {});
    EXPECT_EQ(s_xMade.size(), 6u);
}

// The player's squad fights beside a campaign's players: here alone, or in a co-operative game over the network;
// a single-player level that other machines play leaves it unmade. Another squad is made in each.
TEST_F(SquadManagerTest, ThePlayersSquadIsMadeAloneOrInACooperativeGameOnly)
{
    struct Case
    {
        const char* pcWhat;
        bool bOverNetwork;
        s32 eGameType;
        u32 uSquadFlags;
        bool bMade;
    };
    // Neighbouring cases differ in one thing at a time. The second and third change just the game
    // type, and the third and fourth just the squad's flag, so each result can be put down to a
    // single condition.
    const Case axCases[] = {
        {"the player's squad, alone", false, GLYNT_GAME_TYPE_SINGLEPLAYER, Squad::FLAG_PLAYERS_SQUAD, true},
        {"the player's squad, co-operative over the network", true, GLYNT_GAME_TYPE_COOP, Squad::FLAG_PLAYERS_SQUAD,
         true},
        {"the player's squad, single player over the network", true, GLYNT_GAME_TYPE_SINGLEPLAYER,
         Squad::FLAG_PLAYERS_SQUAD, false},
        {"another squad, single player over the network", true, GLYNT_GAME_TYPE_SINGLEPLAYER, 0, true},
    };
    MakeStartPoints({2, 2, 2, 2});
    u32 uIndex = 0;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        // The network is already running, from the fixture or from the case before, so it is
        // stopped before being started in the mode this case needs.
        Tevra_Network::Stop();
        ASSERT_TRUE(Tevra_Network::Start(rxCase.bOverNetwork, true, AcceptAll, AcceptAll, 1, 8, 4, nullptr));
        GLYNT_Core::SetGameTypeID(rxCase.eGameType);
        Records::SquadManager xRecord;
        // Each case takes a start point of its own. An actor made in an earlier case would
        // otherwise be found in a later one and hide that nothing was made.
        xRecord.xMembers = {StartPointGuid(uIndex)};
        xRecord.uFlags = rxCase.uSquadFlags;
        Squad* pxSquad = MakeSquad(xRecord, SQUAD + 2 * uIndex);
        ASSERT_NE(pxSquad, nullptr);
        pxSquad->PostLoadInitialise();
        Deliver(*pxSquad, TEVRA_MSG_ACTIVATE, {});
        EXPECT_EQ(Tevra_Entity_Server::FindEntity(StartPointGuid(uIndex) + 1) != nullptr, rxCase.bMade);
        // A squad that is held back is not marked as activated either.
        EXPECT_EQ((pxSquad->GetSquadFlags() & Squad::FLAG_ACTIVATED) != 0, rxCase.bMade);
        ++uIndex;
    }
    // The game type is global state, so it is put back for whatever runs next.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
}

TEST_F(SquadManagerTest, AMemberThatIsNoStartPointIsReportedAndPassedOver)
{
    MakeStartPoints({2});
    // This squad is here to be listed as a member by mistake: an entity that exists but is not a
    // start point.
    ASSERT_NE(MakeSquad(SquadRecord(0), OTHER_SQUAD), nullptr);
    // A widget of another kind, a start point, and a GUID nothing has.
    Records::SquadManager xRecord;
    xRecord.xMembers = {OTHER_SQUAD, StartPointGuid(0), RECORDER + 20};
    Squad* pxSquad = MakeSquad(xRecord);
    ASSERT_NE(pxSquad, nullptr);
    // The captures begin before the post-load step, so they take in reports from loading as well
    // as from activation.
    InputRefusalCapture xReports;
    AssertCapture xAsserts;
    pxSquad->PostLoadInitialise();
    // Index 1 is the one real start point. Its actor's GUID is known after the post-load step,
    // before that actor exists, while the bad member 0 stays unregistered.
    EXPECT_EQ(pxSquad->GetSpawnedActorGuid(1), StartPointGuid(0) + 1);
    EXPECT_EQ(pxSquad->GetSpawnedActorGuid(0), TEVRA_GUID_UNREGISTERED);
    Deliver(*pxSquad, TEVRA_MSG_ACTIVATE, {});
    // The bad member comes first in the list, so this also shows that activation carries on past
    // it.
    EXPECT_NE(Tevra_Entity_Server::FindEntity(StartPointGuid(0) + 1), nullptr);
    EXPECT_TRUE(xReports.HasMessage("member 0 (100510) is not a start point"));
    EXPECT_TRUE(xReports.HasMessage("member 100510 has classification 0x8005, not a start point"));
    EXPECT_TRUE(xReports.HasMessage("failed to find squad member widget 100920"));
    EXPECT_EQ(xAsserts.Count(), 0u) << "the level's members raise no assertion";
}

// ---------------------------------------------------------------------------------------------------------------
// The dead and the squad's messages
// ---------------------------------------------------------------------------------------------------------------
TEST_F(SquadManagerTest, EachDeathSendsTheKilledBlockAndTheLastTheAllDeadBlock)
{
    Recorder* pxRecorder = TEVRA_NEW Recorder(RECORDER);
    MakeStartPoints({2, 2, 2});
    // The squad is never activated in this test, so the record sets FLAG_MEMBERS_CREATED directly
    // to let the last death be seen clearing it.
    Records::SquadManager xRecord = SquadRecord(3, Squad::FLAG_MEMBERS_CREATED);
    xRecord.uMemberKilledBlock = Block(BLOCK_MESSAGE_BASE);
    xRecord.uAllDeadBlock = Block(BLOCK_MESSAGE_BASE + 1);
    Squad* pxSquad = MakeSquad(xRecord);
    ASSERT_NE(pxSquad, nullptr);
    pxSquad->PostLoadInitialise();

    // The deaths come out of member order on purpose: the dead mask goes from 0x2 to 0x3 to 0x7,
    // and the all-dead block must wait for the full mask.
    pxSquad->OnMemberKilled(StartPointGuid(1));
    pxSquad->OnMemberKilled(StartPointGuid(0));
    EXPECT_EQ(pxSquad->GetDeadMembers(), 0x3u);
    EXPECT_TRUE(pxSquad->GetSquadFlags() & Squad::FLAG_MEMBERS_CREATED);
    pxSquad->OnMemberKilled(StartPointGuid(2));
    EXPECT_EQ(pxSquad->GetDeadMembers(), 0x7u);
    EXPECT_FALSE(pxSquad->GetSquadFlags() & Squad::FLAG_MEMBERS_CREATED);
    // The last death sends both blocks, the killed one first, so three deaths give four messages.
    // Each names the squad as its sender.
    const std::vector<std::pair<u16, Tevra_Guid>> xExpected = {{BLOCK_MESSAGE_BASE, SQUAD},
                                                                {BLOCK_MESSAGE_BASE, SQUAD},
                                                                {BLOCK_MESSAGE_BASE, SQUAD},
                                                                {BLOCK_MESSAGE_BASE + 1, SQUAD}};
    EXPECT_EQ(pxRecorder->m_xReceived, xExpected);
}

TEST_F(SquadManagerTest, MessagesToTheSquad)
{
    Squad& rxSquad = LoadSquad({2, 2, 2});
    // 0x800A goes to the first member NPC that lives, in member order.
    ListeningNPC* pxDead = TEVRA_NEW ListeningNPC(StartPointGuid(0) + 1, 0.0f);
    ListeningNPC* pxSecond = TEVRA_NEW ListeningNPC(StartPointGuid(1) + 1, 50.0f);
    ListeningNPC* pxThird = TEVRA_NEW ListeningNPC(StartPointGuid(2) + 1, 50.0f);
    Deliver(rxSquad, Squad::MSG_TO_FIRST_LIVING_MEMBER, {});
    EXPECT_EQ(pxDead->m_uHeard, 0u);
    EXPECT_EQ(pxSecond->m_uHeard, 1u);
    EXPECT_EQ(pxThird->m_uHeard, 0u);

    // Message 2 goes on to each member start point, which takes its actor away; the squad stays.
    Squad* pxOfRecorders = MakeSquad([]
                                     {
                                         Records::SquadManager xRecord;
                                         xRecord.xMembers = {RECORDER, RECORDER + 1};
                                         return xRecord;
                                     }(),
                                     OTHER_SQUAD);
    ASSERT_NE(pxOfRecorders, nullptr);
    // The recorders are made after the squad that lists them, so its members have to be looked up
    // when the message arrives and not when the squad loads.
    Recorder* pxFirst = TEVRA_NEW Recorder(RECORDER);
    Recorder* pxSecondMember = TEVRA_NEW Recorder(RECORDER + 1);
    Deliver(*pxOfRecorders, TEVRA_MSG_DESTRUCT, {});
    const std::vector<std::pair<u16, Tevra_Guid>> xDestruct = {{TEVRA_MSG_DESTRUCT, TEVRA_GUID_UNREGISTERED}};
    EXPECT_EQ(pxFirst->m_xReceived, xDestruct);
    EXPECT_EQ(pxSecondMember->m_xReceived, xDestruct);
    EXPECT_FALSE(pxOfRecorders->IsDestroyPending());

    // Another machine has nothing to say to a squad: its messages are refused with the remote report.
    {
        RemoteReportCapture xRemote;
        for (const u16 uMessageId : {u16(TEVRA_MSG_DESTRUCT), u16(TEVRA_MSG_ACTIVATE),
                                     u16(Squad::MSG_TO_FIRST_LIVING_MEMBER)})
        {
            Tevra_Message xFromPeer;
            // One message object is used for both squads. It is described again, and its source
            // machine set again, before each delivery, so both squads see it as coming from
            // machine 1.
            xFromPeer.Describe(uMessageId, 0, OTHER_SQUAD, 1000, 0.0f, nullptr, 0, true);
            Tevra_MessageAccess::SetSourceMachine(&xFromPeer, 1);
            // A refused message still returns true: the squad has dealt with it, and it must not
            // be offered elsewhere as unhandled.
            EXPECT_TRUE(pxOfRecorders->HandleMessage(&xFromPeer));
            xFromPeer.Describe(uMessageId, 0, SQUAD, 1000, 0.0f, nullptr, 0, true);
            Tevra_MessageAccess::SetSourceMachine(&xFromPeer, 1);
            EXPECT_TRUE(rxSquad.HandleMessage(&xFromPeer));
        }
        // Three messages to each of two squads give six reports. The checks that follow show that
        // none of them was acted on.
        EXPECT_EQ(xRemote.Count(), 6u);
        EXPECT_EQ(pxFirst->m_xReceived.size(), 1u);
        EXPECT_EQ(pxSecond->m_uHeard, 1u);
        EXPECT_FALSE(rxSquad.GetSquadFlags() & Squad::FLAG_ACTIVATED);
    }

    // Anything else is not the squad's.
    Tevra_Message* pxOther = Tevra_Network::CreateMessage(0x8001, 0, 0);
    ASSERT_NE(pxOther, nullptr);
    EXPECT_FALSE(rxSquad.HandleMessage(pxOther));
    // HandleMessage was called directly, not through delivery, so the message this test created is
    // its own to free.
    Tevra_Network::FreeMessage(pxOther);
}

// ---------------------------------------------------------------------------------------------------------------
// Knowledge
// ---------------------------------------------------------------------------------------------------------------
TEST_F(SquadManagerTest, WhatAMemberSeesIsRecordedWithTheKindOfItAndHowLongItLasts)
{
    Squad& rxSquad = LoadSquad({2, 2});
    const Tevra_Guid uMember = StartPointGuid(1) + 1;
    TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_Helicopter, Tevra_Vector_3(5.0f, 6.0f, 7.0f));

    // Only what is seen now makes a link; a later look of another type changes its type alone.
    rxSquad.UpdateSeen(uMember, ENEMY, GLYNT_VISIBILITY_BLOCKED, 0.5f);
    EXPECT_FALSE(rxSquad.HasAnyKnowledge(uMember));
    rxSquad.UpdateSeen(uMember, ENEMY, GLYNT_VISIBILITY_SEEN, 0.5f);
    const GLYNT_AI_SenseLink* pxLink = rxSquad.FindLink(StartPointGuid(1), ENEMY);
    ASSERT_NE(pxLink, nullptr);
    // The actor and its start point lead to the same member, so both look-ups must return the very
    // same link.
    EXPECT_EQ(rxSquad.FindLink(uMember, ENEMY), pxLink);
    EXPECT_EQ(pxLink->GetType(), static_cast<u32>(GLYNT_VISIBILITY_SEEN));
    EXPECT_TRUE(pxLink->IsConfirmed());
    // At one decay tick every 0.2 s, 300 ticks keep a sighting for 60 s.
    EXPECT_EQ(Store::GetCounter(*pxLink), 300u);
    EXPECT_EQ(Store::GetKind(*pxLink), 3u);
    EXPECT_FLOAT_EQ(pxLink->GetStrength(), 0.5f);
    EXPECT_FLOAT_EQ(pxLink->m_xPosition.y, 6.0f);
    EXPECT_TRUE(rxSquad.HasConfirmedKnowledge(uMember));
    EXPECT_TRUE(rxSquad.HasKnowledgeOfType5(uMember));
    // Knowledge belongs to a member, not to the whole squad: member 0 learns nothing from what
    // member 1 sees.
    EXPECT_FALSE(rxSquad.HasAnyKnowledge(StartPointGuid(0)));

    // The strength passed here is 0, yet the link keeps 0.5 and stays confirmed. A look that is
    // not a clear sighting must not weaken what was recorded by one.
    rxSquad.UpdateSeen(uMember, ENEMY, GLYNT_VISIBILITY_BEHIND, 0.0f);
    EXPECT_EQ(pxLink->GetType(), static_cast<u32>(GLYNT_VISIBILITY_BEHIND));
    EXPECT_FALSE(rxSquad.HasKnowledgeOfType5(uMember));
    EXPECT_TRUE(rxSquad.HasConfirmedKnowledge(uMember));
    EXPECT_FLOAT_EQ(pxLink->GetStrength(), 0.5f);

    rxSquad.SetSenseLinkBit(uMember, ENEMY, GLYNT_AI_SenseKnowledge::BIT_BEHIND_PLAYER, true);
    EXPECT_TRUE(pxLink->HasBits(GLYNT_AI_SenseKnowledge::BIT_BEHIND_PLAYER));
    rxSquad.SetSenseLinkBit(uMember, ENEMY + 2, GLYNT_AI_SenseKnowledge::BIT_BEHIND_PLAYER, true);
    EXPECT_EQ(rxSquad.FindLink(uMember, ENEMY + 2), nullptr) << "a bit makes no link";
}

TEST_F(SquadManagerTest, WhatAMemberHearsLastsByHowLoudItWas)
{
    Squad& rxSquad = LoadSquad({2});
    const Tevra_Guid uMember = StartPointGuid(0) + 1;
    // The two vehicles differ just in actor flag bit 1: the first has the default flags 1, with
    // the bit clear, and the second has 3, with it set. That bit decides below which of them can
    // be heard.
    TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_NPC, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    TEVRA_NEW TestActor(ENEMY + 2, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    TEVRA_NEW TestActor(ENEMY + 4, GLYNTEntityClass_WheeledVehicle, Tevra_Vector_3(3.0f, 0.0f, 0.0f), 3u);

    GLYNT_AI_SoundRecord xSound;
    xSound.m_uSource = ENEMY;
    rxSquad.UpdateHeard(uMember, xSound);
    const GLYNT_AI_SenseLink* pxLink = rxSquad.FindLink(uMember, ENEMY);
    ASSERT_NE(pxLink, nullptr);
    // A quiet sound lasts half as long as a sighting: 150 ticks, or 30 s.
    EXPECT_EQ(Store::GetCounter(*pxLink), 150u);
    EXPECT_TRUE(pxLink->HasBits(Store::HEARD_QUIET_BIT));
    EXPECT_FALSE(pxLink->HasBits(Store::HEARD_LOUD_BIT));
    EXPECT_EQ(Store::GetKind(*pxLink), 2u);
    EXPECT_FALSE(pxLink->IsConfirmed());
    xSound.m_iKind = 1; // loud
    // The louder sound renews the link already there, raising its counter from 150 to 300, so
    // pxLink stays valid and no second link is made.
    rxSquad.UpdateHeard(uMember, xSound);
    EXPECT_EQ(Store::GetCounter(*pxLink), 300u);
    EXPECT_TRUE(pxLink->HasBits(Store::HEARD_LOUD_BIT));

    // A vehicle is heard only when it is there to be noticed; nobody's sound makes nothing.
    xSound.m_uSource = ENEMY + 2;
    rxSquad.UpdateHeard(uMember, xSound);
    EXPECT_EQ(rxSquad.FindLink(uMember, ENEMY + 2), nullptr);
    xSound.m_uSource = ENEMY + 4;
    rxSquad.UpdateHeard(uMember, xSound);
    ASSERT_NE(rxSquad.FindLink(uMember, ENEMY + 4), nullptr);
    EXPECT_EQ(Store::GetKind(*rxSquad.FindLink(uMember, ENEMY + 4)), 4u);
    // No entity has this GUID. The count of two links afterwards is the first NPC and the second
    // vehicle, so neither the unheard vehicle nor the missing source left anything behind.
    xSound.m_uSource = ENEMY + 6;
    rxSquad.UpdateHeard(uMember, xSound);
    EXPECT_EQ(rxSquad.GetKnowledgeStore()->GetNumLinks(0), 2u);
}

TEST_F(SquadManagerTest, KnowledgeDecaysAsTheSquadUpdates)
{
    Squad& rxSquad = LoadSquad({2});
    const Tevra_Guid uMember = StartPointGuid(0) + 1;
    // Passing true creates the link when there is none. No actor with this GUID exists in the
    // test, so a link lives on its counter and not on the entity.
    GLYNT_AI_SenseLink* pxShort = rxSquad.GetSenseLink(uMember, ENEMY, true);
    ASSERT_NE(pxShort, nullptr);
    // A counter of 1 runs out at the first decay tick, which gives the link back to the pool.
    // pxShort must not be used after the loop below.
    Store::SetCounter(*pxShort, 1);
    GLYNT_AI_SenseLink* pxLong = rxSquad.GetSenseLink(uMember, ENEMY + 2, true);
    ASSERT_NE(pxLong, nullptr);
    Store::SetCounter(*pxLong, 300);
    EXPECT_EQ(rxSquad.GetSenseLink(uMember, ENEMY, true), pxShort) << "one link an entity";

    // The first tick comes within 0.2 s.
    for (u32 uFrame = 0; uFrame < 2; ++uFrame)
    {
        Tick(100);
        rxSquad.Update();
    }
    EXPECT_EQ(rxSquad.FindLink(uMember, ENEMY), nullptr);
    ASSERT_NE(rxSquad.FindLink(uMember, ENEMY + 2), nullptr);

    // 300 ticks: there a little before 60 s, gone a little after.
    for (u32 uFrame = 2; uFrame < 595; ++uFrame)
    {
        Tick(100);
        rxSquad.Update();
    }
    EXPECT_NE(rxSquad.FindLink(uMember, ENEMY + 2), nullptr);
    for (u32 uFrame = 595; uFrame < 603; ++uFrame)
    {
        Tick(100);
        rxSquad.Update();
    }
    EXPECT_EQ(rxSquad.FindLink(uMember, ENEMY + 2), nullptr);
}

TEST_F(SquadManagerTest, AnActorThatGoesIsForgottenByEverySquad)
{
    Squad& rxSquad = LoadSquad({2, 2});
    Records::SquadManager xOther = SquadRecord(1);
    Squad* pxOther = MakeSquad(xOther, OTHER_SQUAD);
    ASSERT_NE(pxOther, nullptr);
    pxOther->PostLoadInitialise();
    TestActor* pxEnemy = TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_NPC, Tevra_Vector_3());
    TEVRA_NEW TestActor(ENEMY + 2, GLYNTEntityClass_NPC, Tevra_Vector_3());
    // Four links are made in all, three of them to ENEMY and spread over two squads. Once it goes,
    // just member 1's link to ENEMY + 2 is left, hence the count of 1 at the end.
    rxSquad.UpdateSeen(StartPointGuid(0), ENEMY, GLYNT_VISIBILITY_SEEN, 1.0f);
    rxSquad.UpdateSeen(StartPointGuid(1), ENEMY, GLYNT_VISIBILITY_SEEN, 1.0f);
    rxSquad.UpdateSeen(StartPointGuid(1), ENEMY + 2, GLYNT_VISIBILITY_SEEN, 1.0f);
    pxOther->UpdateSeen(StartPointGuid(0), ENEMY, GLYNT_VISIBILITY_SEEN, 1.0f);

    pxEnemy->Destroy();
    // The actor is deleted during this update, which is when the forget hook runs. pxEnemy is no
    // longer valid afterwards.
    Tevra_Entity_System::Update(); // deleted at the frame's end
    EXPECT_FALSE(rxSquad.HasAnyKnowledge(StartPointGuid(0)));
    EXPECT_EQ(rxSquad.FindLink(StartPointGuid(1), ENEMY), nullptr);
    EXPECT_NE(rxSquad.FindLink(StartPointGuid(1), ENEMY + 2), nullptr);
    EXPECT_FALSE(pxOther->HasAnyKnowledge(StartPointGuid(0)));
    EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 1u);
}

TEST_F(SquadManagerTest, AnEmptyPoolLeavesWhatIsSensedUnrecorded)
{
    Squad& rxSquad = LoadSquad({2});
    TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_NPC, Tevra_Vector_3());
    // Shutting the pool down leaves the squad with nowhere to get a link. None has been taken yet,
    // so no list is left pointing into it.
    GLYNT_AI_SenseLink::Shutdown();
    AssertCapture xAsserts;
    rxSquad.UpdateSeen(StartPointGuid(0), ENEMY, GLYNT_VISIBILITY_SEEN, 1.0f);
    GLYNT_AI_SoundRecord xSound;
    xSound.m_uSource = ENEMY;
    rxSquad.UpdateHeard(StartPointGuid(0), xSound);
    EXPECT_FALSE(rxSquad.HasAnyKnowledge(StartPointGuid(0)));
    EXPECT_EQ(xAsserts.Count(), 0u);
    // The pool is brought back because TearDown reads its count and shuts it down again.
    GLYNT_AI_SenseLink::Initialise();
}

TEST_F(SquadManagerTest, AnActorOfNoMemberIsReportedAndChangesNothing)
{
    // A saved game may give an actor a squad that does not list it: its senses run every frame, and must not stop
    // the game in an assertion each time.
    Squad& rxSquad = LoadSquad({2}, Squad::FLAG_PLAYERS_SQUAD);
    TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_NPC, Tevra_Vector_3());
    InputRefusalCapture xReports;
    AssertCapture xAsserts;
    // The actor of start point 7 would be 100615, while the squad lists start point 0 alone.
    const Tevra_Guid uStranger = StartPointGuid(7) + 1;
    rxSquad.UpdateSeen(uStranger, ENEMY, GLYNT_VISIBILITY_SEEN, 1.0f);
    GLYNT_AI_SoundRecord xSound;
    xSound.m_uSource = ENEMY;
    rxSquad.UpdateHeard(uStranger, xSound);
    rxSquad.SetMemberReadyForTakedown(uStranger, true);
    // It starts as true so that finding it false shows the call wrote to it even when it returned
    // no target.
    bool bConfirmed = true;
    EXPECT_EQ(rxSquad.FindBestTarget(Tevra_Vector_3(), uStranger, bConfirmed), nullptr);
    EXPECT_FALSE(bConfirmed);
    EXPECT_FALSE(rxSquad.HasAnyKnowledge(StartPointGuid(0)));
    EXPECT_EQ(rxSquad.GetTakedownReadyMembers(), 0u);
    EXPECT_TRUE(xReports.HasMessage("is not a member of this group"));
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST_F(SquadManagerTest, AnActorSeatedInAVehicleHandsOnWhatItsSquadKnows)
{
    // Squad A's member 0 knows of two enemies; its actor passes the best of them to squad B's member 1.
    Squad& rxSquadA = LoadSquad({2, 2});
    Records::SquadManager xRecordB;
    // The same two start points in reverse order: start point 0 is member 0 in squad A and member
    // 1 in squad B. The links passed on are therefore counted under index 1.
    xRecordB.xMembers = {StartPointGuid(1), StartPointGuid(0)};
    Squad* pxSquadB = MakeSquad(xRecordB, OTHER_SQUAD);
    ASSERT_NE(pxSquadB, nullptr);
    pxSquadB->PostLoadInitialise();
    const Tevra_Guid uPasser = StartPointGuid(0) + 1;
    TestActor* pxPasser = TEVRA_NEW TestActor(uPasser, GLYNTEntityClass_NPC, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    // PassKnowledge is called on squad B with just the passer's GUID, so this AI, which names
    // SQUAD, is what ties the passer to squad A.
    pxPasser->SetAI(new GLYNT_AI_System(uPasser, SQUAD, StartPointGuid(0)));
    TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_Boat, Tevra_Vector_3(4.0f, 0.0f, 0.0f));
    TEVRA_NEW TestActor(ENEMY + 2, GLYNTEntityClass_NPC, Tevra_Vector_3(30.0f, 0.0f, 0.0f));
    GLYNT_AI_SenseLink* pxNear = rxSquadA.GetSenseLink(uPasser, ENEMY, true);
    ASSERT_NE(pxNear, nullptr);
    // The near enemy is set up to lose: it is 4 units away with its view blocked, against a seen
    // enemy at 30. If distance alone decided, the near one would be passed on.
    pxNear->SetType(GLYNT_VISIBILITY_BLOCKED);
    Store::SetKind(*pxNear, 5);
    pxNear->m_xPosition = Tevra_Vector_3(4.0f, 0.0f, 0.0f);
    rxSquadA.UpdateSeen(uPasser, ENEMY + 2, GLYNT_VISIBILITY_SEEN, 1.0f);

    pxSquadB->PassKnowledge(uPasser, StartPointGuid(0));
    const GLYNT_AI_SenseLink* pxPassed = pxSquadB->FindLink(StartPointGuid(0), ENEMY + 2);
    ASSERT_NE(pxPassed, nullptr) << "the seen enemy is the best, however far";
    EXPECT_EQ(pxSquadB->GetKnowledgeStore()->GetNumLinks(1), 1u);
    // Knowledge passed on is stored as a loud sound: the full 300 ticks and the position from the
    // giver's link, but without the confirmed bit, since the receiver has not seen the enemy
    // itself.
    EXPECT_TRUE(pxPassed->HasBits(Store::HEARD_LOUD_BIT));
    EXPECT_EQ(Store::GetCounter(*pxPassed), 300u);
    EXPECT_EQ(Store::GetKind(*pxPassed), 2u);
    EXPECT_FLOAT_EQ(pxPassed->m_xPosition.x, 30.0f);
    EXPECT_FALSE(pxPassed->IsConfirmed()) << "heard of, not seen";

    // Seated, the actor's own member forgets everything; the other members keep theirs.
    rxSquadA.UpdateSeen(StartPointGuid(1), ENEMY + 2, GLYNT_VISIBILITY_SEEN, 1.0f);
    rxSquadA.ClearMemberKnowledge(uPasser);
    EXPECT_FALSE(rxSquadA.HasAnyKnowledge(uPasser));
    EXPECT_TRUE(rxSquadA.HasAnyKnowledge(StartPointGuid(1)));
}

TEST_F(SquadManagerTest, TheGamesStartUpLetsTheAIFindItsSquadAndEverySquadForgetActorsThatGo)
{
    Squad& rxSquad = LoadSquad({2});
    GLYNT_ActorHooks xHooks = GLYNT_Actor_Hooks::Get();
    // The fixture's own forget hook is taken away first. Otherwise the actor would be forgotten
    // below even if Install had not set the hook.
    xHooks.pfnForgetActor = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xHooks);
    EXPECT_EQ(GLYNT_AI_SquadManagerLink::Find(SQUAD), nullptr);

    GLYNT_GameLinks::Install();
    GLYNT_AI_SquadManagerLink* pxLink = GLYNT_AI_SquadManagerLink::Find(SQUAD);
    // The squad has more than one base class, and a base may sit at another address inside the
    // object, so the pointer is compared after a cast to the same base.
    EXPECT_EQ(pxLink, static_cast<GLYNT_AI_SquadManagerLink*>(&rxSquad));
    ASSERT_NE(pxLink, nullptr);
    // This casts sideways, from one base of the squad to another. It works because the object
    // behind the link really is the squad, and it gives null for a link that has no sense
    // knowledge.
    EXPECT_EQ(dynamic_cast<GLYNT_AI_SenseKnowledge*>(pxLink), static_cast<GLYNT_AI_SenseKnowledge*>(&rxSquad))
        << "the senses reach the squad's knowledge through the link";
    EXPECT_FLOAT_EQ(pxLink->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(pxLink->GetHomeRadius(), 100.0f);
    EXPECT_EQ(GLYNT_AI_SquadManagerLink::Find(OTHER_SQUAD), nullptr);
    TestActor* pxEnemy = TEVRA_NEW TestActor(ENEMY, GLYNTEntityClass_NPC, Tevra_Vector_3());
    rxSquad.UpdateSeen(StartPointGuid(0), ENEMY, GLYNT_VISIBILITY_SEEN, 1.0f);
    pxEnemy->Destroy();
    Tevra_Entity_System::Update();
    EXPECT_FALSE(rxSquad.HasAnyKnowledge(StartPointGuid(0)));

    GLYNT_GameLinks::Remove();
    // The squad is still alive here. It can no longer be found because Remove took away the
    // look-up, not because the entity has gone.
    EXPECT_EQ(GLYNT_AI_SquadManagerLink::Find(SQUAD), nullptr);
    EXPECT_EQ(GLYNT_Actor_Hooks::Get().pfnForgetActor, nullptr);
}
