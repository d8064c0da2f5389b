// Spawn zones: the capture rule (start, run on alone, restart, contest), its events and their spacing, who may
// spawn on each machine, the record's versions and refusals, the one-byte state and the client half's create data,
// marker and names.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
using ServerTent = GLYNT_ServerEntity_MPSpawnZone;
using ClientTent = GLYNT_ClientEntity_MPSpawnZone;

struct TentEvent
{
    s32 iIndex;
    s32 iTeam;
    Tevra_Guid uPlayer;
    bool bCaptured;
    bool operator==(const TentEvent&) const = default;
};

// The server players the tents see, and the events they told.
struct TentWorld
{
    static inline std::vector<GLYNT_MPZone::Player> s_xPlayers;
    static inline std::vector<TentEvent> s_xEvents;

    static void Install()
    {
        s_xPlayers.clear();
        s_xEvents.clear();
        GLYNT_MPZone::Hooks xHooks;
        xHooks.pfnForEachPlayer = [](void (*pfnVisit)(const GLYNT_MPZone::Player&, void*), void* pUser) {
            for (const GLYNT_MPZone::Player& rxPlayer : s_xPlayers)
                pfnVisit(rxPlayer, pUser);
        };
        xHooks.pfnOnSpawnZoneEvent = [](s32 iIndex, s32 iTeam, Tevra_Guid uPlayer, bool bCaptured) {
            s_xEvents.push_back({iIndex, iTeam, uPlayer, bCaptured});
        };
        GLYNT_MPZone::SetHooks(xHooks);
    }
    static void Put(Tevra_Guid uGuid, s32 iTeam, const Tevra_Vector_3& xAt)
    {
        for (GLYNT_MPZone::Player& rxPlayer : s_xPlayers)
        {
            if (rxPlayer.m_uGuid == uGuid)
            {
                rxPlayer.m_xPosition = xAt;
                return;
            }
        }
        GLYNT_MPZone::Player xPlayer;
        xPlayer.m_uGuid = uGuid;
        xPlayer.m_iTeam = iTeam;
        xPlayer.m_xPosition = xAt;
        xPlayer.m_fHealth = 100.0f;
        xPlayer.m_bInPlay = true;
        s_xPlayers.push_back(xPlayer);
    }
};

const Tevra_Vector_3 TENT_AT(0.0f, 0.0f, 0.0f);
const Tevra_Vector_3 AT_TENT(0.5f, 0.0f, 0.5f);
const Tevra_Vector_3 AWAY(20.0f, 0.0f, 0.0f);
constexpr Tevra_Guid ALPHA_PLAYER = 1000;
constexpr Tevra_Guid BETA_PLAYER = 1001;

class MPSpawnZoneTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        TentWorld::Install();
        Tevra_EntityShape::ClearHooks();
        GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_CTF);
    }
    void TearDown() override
    {
        LevelObjectTest::TearDown();
        GLYNT_MPZone::SetHooks(GLYNT_MPZone::Hooks());
    }
    static ServerTent* MakeTent(const GLYNT_LevelObjectRecords::SpawnZone& xRecord, Tevra_Guid uGuid)
    {
        return dynamic_cast<ServerTent*>(Make(ServerTent::CreateFromChunk, uGuid, GLYNT_LevelObjectRecords::Write(xRecord)));
    }
    // Seconds of play in tenths.
    static void Play(ServerTent& rxTent, f32 fSeconds)
    {
        for (s32 i = static_cast<s32>(fSeconds * 10.0f + 0.5f); i > 0; --i)
            rxTent.Capture(0.1f);
    }
};
} // namespace

TEST_F(MPSpawnZoneTest, ATeamAloneCapturesEvenIfItLeavesAndBothTeamsCallItOff)
{
    ServerTent* pxTent = MakeTent(GLYNT_LevelObjectRecords::SpawnZone(), 100300);
    ASSERT_NE(pxTent, nullptr);
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AT_TENT);
    pxTent->Capture(0.1f);
    EXPECT_EQ(pxTent->GetCapturingTeam(), GLYNT_TEAM_MP_ALPHA);
    EXPECT_EQ(pxTent->GetPendingEvent(), ServerTent::EVENT_ALPHA_STARTED);
    EXPECT_EQ(pxTent->GetCapturingPlayer(), ALPHA_PLAYER);
    // He leaves at once: the capture runs on and takes the 10 s the tent asks.
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AWAY);
    Play(*pxTent, 9.8f);
    EXPECT_EQ(pxTent->GetOwnerTeam(), 0);
    EXPECT_NEAR(pxTent->GetCaptureProgress(), 0.98f, 1e-3f);
    Play(*pxTent, 0.3f);
    EXPECT_EQ(pxTent->GetOwnerTeam(), GLYNT_TEAM_MP_ALPHA);
    EXPECT_EQ(pxTent->GetCapturingTeam(), 0);
    EXPECT_EQ(pxTent->GetPendingEvent(), ServerTent::EVENT_ALPHA_CAPTURED);

    // A beta player alone makes it no one's at once and starts his own capture from 0.
    TentWorld::Put(BETA_PLAYER, GLYNT_TEAM_MP_BETA, AT_TENT);
    pxTent->Capture(0.1f);
    EXPECT_EQ(pxTent->GetOwnerTeam(), 0);
    EXPECT_EQ(pxTent->GetCapturingTeam(), GLYNT_TEAM_MP_BETA);
    Play(*pxTent, 1.0f);
    EXPECT_GT(pxTent->GetCaptureProgress(), 0.09f);
    // Both teams there: owner, capture and progress all fall to 0 in that frame.
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AT_TENT);
    pxTent->Capture(0.1f);
    EXPECT_EQ(pxTent->GetOwnerTeam(), 0);
    EXPECT_EQ(pxTent->GetCapturingTeam(), 0);
    EXPECT_EQ(pxTent->GetCaptureProgress(), 0.0f);
}

TEST_F(MPSpawnZoneTest, CaptureTimesAndTheRecordsVersions)
{
    struct Case
    {
        const char* pcWhat;
        u32 uVersion;
        f32 fTime;
        f32 fSecondsToCapture;
    };
    const Case axCases[] = {
        {"version 0 takes 10 s", 0, 3.0f, 10.0f},
        {"version 1 its own time", 1, 3.0f, 3.0f},
        {"a time of 0.01 or less 15 s", 1, 0.01f, 15.0f},
    };
    Tevra_Guid uGuid = 100310;
    for (const Case& rxCase : axCases)
    {
        GLYNT_LevelObjectRecords::SpawnZone xRecord;
        xRecord.uVersion = rxCase.uVersion;
        xRecord.fCaptureTime = rxCase.fTime;
        xRecord.xZone.fRadius = 7.0f;
        ServerTent* pxTent = MakeTent(xRecord, uGuid++);
        ASSERT_NE(pxTent, nullptr) << rxCase.pcWhat;
        // Whatever the record holds, a tent reaches 1.5 m.
        EXPECT_EQ(pxTent->GetRadius(), ServerTent::RECORD_RADIUS) << rxCase.pcWhat;
        TentWorld::s_xPlayers.clear();
        TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AT_TENT);
        Play(*pxTent, rxCase.fSecondsToCapture - 0.2f);
        EXPECT_EQ(pxTent->GetOwnerTeam(), 0) << rxCase.pcWhat;
        Play(*pxTent, 0.5f);
        EXPECT_EQ(pxTent->GetOwnerTeam(), GLYNT_TEAM_MP_ALPHA) << rxCase.pcWhat;
    }

    // Written back, a tent's record reads the same.
    GLYNT_LevelObjectRecords::SpawnZone xRecord;
    xRecord.uOwner = GLYNT_TEAM_MP_BETA;
    xRecord.fCaptureTime = 6.0f;
    ServerTent* pxTent = MakeTent(xRecord, 100320);
    ASSERT_NE(pxTent, nullptr);
    ServerTent* pxCopy = dynamic_cast<ServerTent*>(Make(ServerTent::CreateFromChunk, 100321, Save(*pxTent)));
    ASSERT_NE(pxCopy, nullptr);
    EXPECT_EQ(pxCopy->GetOwnerTeam(), GLYNT_TEAM_MP_BETA);
    EXPECT_EQ(pxCopy->GetCaptureTime(), 6.0f);

    // A version this reader does not know, or an owner of no side, is refused with a report.
    InputRefusalCapture xCapture;
    for (u32 uVersion : {2u, 1u})
    {
        GLYNT_LevelObjectRecords::SpawnZone xBad;
        xBad.uVersion = uVersion;
        std::vector<u8> xBytes = GLYNT_LevelObjectRecords::Write(xBad);
        if (uVersion == 1)
            xBytes[4] = 6; // the owner
        EXPECT_EQ(Make(ServerTent::CreateFromChunk, 100330 + uVersion, xBytes), nullptr) << uVersion;
    }
    EXPECT_TRUE(xCapture.HasMessage("unrecognised chunk buffer version.")) << xCapture.Last();
    EXPECT_TRUE(xCapture.HasMessage("spawn zone owned by no team")) << xCapture.Last();
}

TEST_F(MPSpawnZoneTest, EventsAreToldAtMostOnceEveryFourSecondsTheLatestFirst)
{
    ServerTent* pxTent = MakeTent(GLYNT_LevelObjectRecords::SpawnZone(), 100340);
    ASSERT_NE(pxTent, nullptr);
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AT_TENT);
    pxTent->Capture(0.1f);
    pxTent->Announce(10.0f);
    ASSERT_EQ(TentWorld::s_xEvents, (std::vector<TentEvent>{{0, GLYNT_TEAM_MP_ALPHA, ALPHA_PLAYER, false}}));
    // Beta comes within 4 s, then alpha again: only the newest waits, and is told 4 s after the first.
    TentWorld::s_xPlayers.clear();
    TentWorld::Put(BETA_PLAYER, GLYNT_TEAM_MP_BETA, AT_TENT);
    pxTent->Capture(0.1f);
    TentWorld::s_xPlayers.clear();
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AT_TENT);
    pxTent->Capture(0.1f);
    pxTent->Announce(13.9f);
    EXPECT_EQ(TentWorld::s_xEvents.size(), 1u);
    pxTent->Announce(14.0f);
    EXPECT_EQ(TentWorld::s_xEvents.back(), (TentEvent{0, GLYNT_TEAM_MP_ALPHA, ALPHA_PLAYER, false}));
    EXPECT_EQ(TentWorld::s_xEvents.size(), 2u);
    pxTent->Announce(20.0f);
    EXPECT_EQ(TentWorld::s_xEvents.size(), 2u);
}

TEST_F(MPSpawnZoneTest, BothMachinesDenyTheOwnersOnceTheOtherCaptureStandsAboveThreeTenths)
{
    GLYNT_LevelObjectRecords::SpawnZone xRecord;
    xRecord.uOwner = GLYNT_TEAM_MP_ALPHA;
    ServerTent* pxTent = MakeTent(xRecord, 100350);
    ASSERT_NE(pxTent, nullptr);
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, AWAY);
    EXPECT_TRUE(pxTent->CanPlayerSpawn(ALPHA_PLAYER));
    TentWorld::Put(BETA_PLAYER, GLYNT_TEAM_MP_BETA, AT_TENT);
    pxTent->Capture(0.1f);
    // The tent is no one's while beta captures: nobody spawns there.
    EXPECT_FALSE(pxTent->CanPlayerSpawn(ALPHA_PLAYER));
    EXPECT_FALSE(pxTent->CanPlayerSpawn(BETA_PLAYER));

    // An alpha tent under a beta capture, as its state reaches a client: 0.25 still lets alpha spawn on both
    // machines, 0.35 on neither.
    for (const f32 fProgress : {0.25f, 0.35f})
    {
        ClientTent xClient;
        const u8 uState = GLYNT_MPSpawnZone_UpdateData::Encode(GLYNT_TEAM_MP_ALPHA, GLYNT_TEAM_MP_BETA, fProgress);
        Deliver(xClient, TEVRA_MSG_CLIENTUPDATE, {uState}, 1.0f, GLYNTEntityClass_MPSpawnZone);
        EXPECT_EQ(xClient.GetOwnerTeam(), GLYNT_TEAM_MP_ALPHA);
        EXPECT_EQ(xClient.CanTeamSpawn(GLYNT_TEAM_MP_ALPHA), fProgress < 0.3f) << fProgress;
        EXPECT_FALSE(xClient.CanTeamSpawn(GLYNT_TEAM_MP_BETA)) << fProgress;
    }
}

TEST_F(MPSpawnZoneTest, TheStateByteCarriesOwnerCapturerAndProgressInSixtyFourths)
{
    struct Case
    {
        s32 eOwner;
        s32 eCapturer;
        f32 fProgress;
        u8 uByte;
        s32 eOwnerRead;
        s32 eCapturerRead;
        f32 fProgressRead;
    };
    const Case axCases[] = {
        {0, 0, 0.0f, 0, 0, GLYNT_TEAM_MP_ALPHA, 0.0f},
        {0, GLYNT_TEAM_MP_BETA, 0.5f, 1 | (32 << 2), 0, GLYNT_TEAM_MP_BETA, 0.5f},
        {GLYNT_TEAM_MP_ALPHA, 0, 0.0f, 2, GLYNT_TEAM_MP_ALPHA, GLYNT_TEAM_MP_BETA, 0.0f},
        {GLYNT_TEAM_MP_BETA, GLYNT_TEAM_MP_ALPHA, 1.0f, 3 | (63 << 2), GLYNT_TEAM_MP_BETA, GLYNT_TEAM_MP_ALPHA,
         0.984375f},
        // An owner re-securing his own tent reaches clients as the other team's capture.
        {GLYNT_TEAM_MP_ALPHA, GLYNT_TEAM_MP_ALPHA, 0.0f, 2, GLYNT_TEAM_MP_ALPHA, GLYNT_TEAM_MP_BETA, 0.0f},
    };
    for (const Case& rxCase : axCases)
    {
        const u8 uByte = GLYNT_MPSpawnZone_UpdateData::Encode(rxCase.eOwner, rxCase.eCapturer, rxCase.fProgress);
        EXPECT_EQ(uByte, rxCase.uByte) << rxCase.eOwner << " " << rxCase.eCapturer;
        s32 eOwner = -1;
        s32 eCapturer = -1;
        f32 fProgress = -1.0f;
        GLYNT_MPSpawnZone_UpdateData::Decode(uByte, eOwner, eCapturer, fProgress);
        EXPECT_EQ(eOwner, rxCase.eOwnerRead);
        EXPECT_EQ(eCapturer, rxCase.eCapturerRead);
        EXPECT_EQ(fProgress, rxCase.fProgressRead);
    }
}

TEST_F(MPSpawnZoneTest, TheClientHalfTakesItsCreateDataAndMarksTheTentByItsIndex)
{
    GLYNT_MPSpawnZone_CreateData xData;
    xData.m_xZone.m_uGameTypeMask = ServerTent::DEFAULT_GAME_TYPE_MASK;
    xData.m_xZone.m_fRadius = ServerTent::RECORD_RADIUS;
    xData.m_xZone.m_xStatic.m_xObject.m_xPosition = Tevra_Vector_3(3.0f, 0.0f, 2.0f);
    xData.m_iZoneIndex = 4;
    std::vector<u8> xBytes(GLYNT_MPSpawnZone_CreateData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xData.Write(xWriter);
    ASSERT_FALSE(xWriter.Failed());
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_MPSpawnZone_CreateData::SIZE,
                                                            GLYNTEntityClass_MPSpawnZone);
    ASSERT_NE(pxMessage, nullptr);
    std::memcpy(pxMessage->GetData(), xBytes.data(), xBytes.size());
    pxMessage->SetSentTime(1.0f);
    // Made as the game's factory makes it, so freed the engine's way.
    auto FreeTent = [](ClientTent* pxTent) { TEVRA_DELETE(pxTent); };
    std::unique_ptr<ClientTent, decltype(FreeTent)> pxClient(
        dynamic_cast<ClientTent*>(ClientTent::CreateFromMessage(pxMessage)), FreeTent);
    Tevra_Network::FreeMessage(pxMessage);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetZoneIndex(), 4);
    EXPECT_EQ(pxClient->GetOwnerTeam(), 0);
    EXPECT_EQ(pxClient->GetCreationPosition().x, 3.0f);
    EXPECT_EQ(ClientTent::FindSpawnZoneByIndex(4), pxClient.get());
    EXPECT_EQ(pxClient->GetMapIcon(), 26);
    EXPECT_STREQ(ClientTent::GetMarkerSprite(4), "kzv_icon_entity_psp.tga");
    EXPECT_STREQ(ClientTent::GetMarkerSprite(1), "B_psp.tga");
    EXPECT_EQ(ClientTent::GetNameTextForIndex(0), 1444u);

    // In a game of its mask the marker shows over the tent, full while no capture runs.
    Tevra_Vector_3 xAt;
    u32 uColour = 0;
    u32 uSecond = 0;
    f32 fScale = 0.0f;
    bool bRevive = false;
    f32 fFill = 0.0f;
    EXPECT_EQ(pxClient->GetMarker(0, xAt, uColour, uSecond, fScale, bRevive, fFill),
              static_cast<s32>(Tevra_HashName("kzv_icon_entity_psp.tga")));
    EXPECT_EQ(xAt.y, -ClientTent::MARKER_RISE);
    EXPECT_EQ(fFill, 1.0f);
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    pxClient->Update();
    EXPECT_EQ(pxClient->GetMarker(0, xAt, uColour, uSecond, fScale, bRevive, fFill), 0);

    // A create message of the wrong size, or naming a team of no side, is refused.
    AssertCapture xCapture;
    std::vector<u8> xShort = xBytes;
    xShort.pop_back();
    std::vector<u8> xNoSide = xBytes;
    xNoSide[84] = 9;
    for (const std::vector<u8>& rxBad : {xShort, xNoSide})
    {
        ClientTent xRefused;
        Deliver(xRefused, GLYNT_MSG_CLIENTCREATE, rxBad, 1.0f, GLYNTEntityClass_MPSpawnZone);
        EXPECT_EQ(xRefused.GetZoneIndex(), 0);
    }
    EXPECT_TRUE(xCapture.HasMessage("spawn zone create data not 100 bytes of sides"));
}

TEST_F(MPSpawnZoneTest, APlayerCountsWhereHeStandsNotAtHisEyes)
{
    ServerTent* pxTent = MakeTent(GLYNT_LevelObjectRecords::SpawnZone(), 100370);
    ASSERT_NE(pxTent, nullptr);
    // His position is held 1.7 m up (y down), beyond the tent's 1.5 m; his body stands on the floor at the tent.
    TentWorld::Put(ALPHA_PLAYER, GLYNT_TEAM_MP_ALPHA, Tevra_Vector_3(0.5f, -1.7f, 0.0f));
    pxTent->Capture(0.1f);
    EXPECT_EQ(pxTent->GetCapturingTeam(), 0);
    TentWorld::s_xPlayers[0].m_bHasBody = true;
    TentWorld::s_xPlayers[0].m_xWorldBox = Tevra_BoundingBox(0.2f, 0.8f, -1.8f, 0.0f, -0.3f, 0.3f);
    pxTent->Capture(0.1f);
    EXPECT_EQ(pxTent->GetCapturingTeam(), GLYNT_TEAM_MP_ALPHA);
}
