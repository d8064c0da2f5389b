// The host's multiplayer events: what a kill does to the score table and the frag event it sends, the streak
// levels, the score limit and its announcements, the flag events; and a client's handling of the events.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZone.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_MultiplayerEventRecords.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Startup/GLYNT_MPZoneHooks.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include "../Score/ScoringTestWorld.h"

namespace
{
using Events = GLYNT_Multiplayer_EventSystem;
using Score = GLYNT_Score_System;

// Decodes with the game's own Read. A failed read marks the test as failed but does not stop it,
// and the event is returned all the same.
GLYNT_FragEvent ReadFrag(const FakeSentMessage& rxSent)
{
    GLYNT_FragEvent xEvent;
    Tevra_RecordReader xReader(rxSent.xData.data(), static_cast<u32>(rxSent.xData.size()));
    EXPECT_TRUE(xEvent.Read(xReader));
    return xEvent;
}

// The buffer is exactly SIZE bytes, the full length of a frag event on the wire.
std::vector<u8> Bytes(const GLYNT_FragEvent& rxEvent)
{
    std::vector<u8> xData(GLYNT_FragEvent::SIZE);
    Tevra_RecordWriter xWriter(xData.data(), GLYNT_FragEvent::SIZE);
    rxEvent.Write(xWriter);
    return xData;
}
} // namespace

TEST_F(ScoringTest, KillsScoreInTeamDeathmatchAndASuicideCostsAPointButNeverBelowNothing)
{
    StartHost();
    AddPlayers({{1000, 4}, {1001, 5}, {1002, 4}});
    ASSERT_TRUE(Events::OnPlayerKilled(1000, 1001, 8, 1, 1));
    // The row is looked up once and read again after later kills, so it must stay where it is in
    // the table while scores change.
    const GLYNT_PlayerScore* pxKiller = Score::FindPlayerScore(1000);
    EXPECT_EQ(pxKiller->m_fScore, 1.0f);
    EXPECT_EQ(pxKiller->m_iKills, 1);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_iDeaths, 1);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore, 1.0f);

    // A suicide and a team kill: -1 each, not below 0, no kill, no team point.
    ASSERT_TRUE(Events::OnPlayerKilled(1001, 1001, 9, 4, 0));
    // 1001 had 0 points, so the suicide shows the floor: 0 - 1 stays 0. The team kill below shows
    // the cost itself, taking 1000 from 1 to 0.
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_fScore, 0.0f);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_iKills, 0);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_iDeaths, 2);
    ASSERT_TRUE(Events::OnPlayerKilled(1000, 1002, 2, 1, 1));
    EXPECT_EQ(pxKiller->m_fScore, 0.0f);
    EXPECT_EQ(pxKiller->m_iKills, 1);
    EXPECT_EQ(pxKiller->m_iTeamKills, 1);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore, 1.0f);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_BETA)->m_fScore, 0.0f);

    // Every client hears each kill; the team kill says so; the leader word is 0 when the leader stayed.
    Tevra_Network::FlushPending();
    ASSERT_EQ(Sent(GLYNT_FragEvent::MESSAGE_ID).size(), 6u); // three kills, two remote machines
    std::vector<FakeSentMessage> xFrags;
    // Keeps one machine's copies, which leaves one event per kill in the order of the kills: enemy
    // kill, suicide, team kill.
    for (const FakeSentMessage& rxSent : Sent(GLYNT_FragEvent::MESSAGE_ID))
        if (rxSent.uMachine == 1)
            xFrags.push_back(rxSent);
    ASSERT_EQ(xFrags.size(), 3u);
    const GLYNT_FragEvent xFirst = ReadFrag(xFrags[0]);
    EXPECT_EQ(xFirst.GetKiller(), 1000u);
    EXPECT_EQ(xFirst.GetVictim(), 1001u);
    // Each half of the word holds a leader's number less 999. The high half is 0 and the low half
    // is 4, meaning team 4, so the whole word is 4.
    EXPECT_EQ(xFirst.m_uLeaders, ((999u - 999u) << 16) | (1003u - 999u)) << "team 4 took the lead";
    EXPECT_EQ(xFirst.GetBodyRegion(), 8u);
    EXPECT_EQ(xFirst.GetKillerTeam(), 4);
    EXPECT_EQ(xFirst.GetVictimTeam(), 5);
    const GLYNT_FragEvent xTeamKill = ReadFrag(xFrags[2]);
    EXPECT_EQ(xTeamKill.m_uLeaders, 0u);
    EXPECT_EQ(xTeamKill.GetTeamKills(), 1u);
    // A kill outside play scores nothing.
    SetRuleState(7);
    EXPECT_FALSE(Events::OnPlayerKilled(1001, 1000, 2, 1, 1));
}

TEST_F(ScoringTest, SpreesAndLosingStreaksWriteTheirLevelsAndCountEachStreakOnceAtItsTop)
{
    StartHost();
    SetGame(GLYNT_GAME_TYPE_FFA);
    // A limit that was reached would stop the scoring before the sixteen kills are done, so it is
    // set to 0.
    SetScoreLimit(0);
    AddPlayers({{1000, 3}, {1001, 3}});
    std::vector<u32> xSpree;
    std::vector<u32> xLosing;
    // Sixteen kills go one past the highest level, which comes at the fifteenth, to show that the
    // kill after it announces nothing.
    for (u32 u = 0; u < 16; ++u)
    {
        // Without clearing, xFrags[0] would be the first kill's event in every round.
        m_xTransport.Clear();
        ASSERT_TRUE(Events::OnPlayerKilled(1000, 1001, 2, 1, 1));
        Tevra_Network::FlushPending();
        const std::vector<FakeSentMessage> xFrags = Sent(GLYNT_FragEvent::MESSAGE_ID);
        ASSERT_FALSE(xFrags.empty());
        xSpree.push_back(ReadFrag(xFrags[0]).GetSpreeLevel());
        xLosing.push_back(ReadFrag(xFrags[0]).GetLosingLevel());
    }
    // Position 0 is the first kill. Spree levels 1 to 5 come at kills 3, 5, 8, 10 and 15, with 0
    // in between. The losing streak has the same steps but ends with level 4 at the tenth death.
    const std::vector<u32> xSpreeExpected = {0, 0, 1, 0, 2, 0, 0, 3, 0, 4, 0, 0, 0, 0, 5, 0};
    const std::vector<u32> xLosingExpected = {0, 0, 1, 0, 2, 0, 0, 3, 0, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(xSpree, xSpreeExpected);
    EXPECT_EQ(xLosing, xLosingExpected);
    const GLYNT_PlayerScore* pxKiller = Score::FindPlayerScore(1000);
    // Index i stands for level i + 1. The streak passed levels 1 to 4 on its way, yet it counts
    // under level 5 alone, so a rising streak must give up its count at the lower level.
    for (s32 i = 0; i < 5; ++i)
        EXPECT_EQ(pxKiller->m_aiSpreeLevelCount[i], i == 4 ? 1 : 0) << i;
    // Index 3 is level 4, the top of the losing streak. Index 2 shows that level 3 was not kept.
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_aiLosingStreakLevelCount[3], 1);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_aiLosingStreakLevelCount[2], 0);
}

TEST_F(ScoringTest, TheScoreLimitIsReachedJustShortOfItAndEachPointsLeftTextGoesOnce)
{
    SetGame(GLYNT_GAME_TYPE_FFA);
    SetScoreLimit(20);
    AddPlayers({{1000, 3}, {1001, 3}});
    GLYNT_PlayerScore* pxScore = Score::FindPlayerScore(1000);
    // 20 - 17 leaves 3 points, which sends the text. The score then drops to 16.5 and comes back
    // to 17, and the text must not go out a second time.
    pxScore->m_fScore = 17.0f;
    Events::CheckScoreLimit();
    pxScore->m_fScore = 16.5f;
    Events::CheckScoreLimit();
    pxScore->m_fScore = 17.0f;
    Events::CheckScoreLimit();
    ASSERT_EQ(World::Get().xBroadcasts.size(), 1u);
    EXPECT_EQ(World::Get().xBroadcasts[0].first, 581u) << "3 points left";
    EXPECT_FALSE(Events::IsScoreLimitReached());
    // 0.0005 short of 20 counts as reached, so a score summed from fractions need not hit the
    // limit exactly.
    pxScore->m_fScore = 19.9995f;
    Events::CheckScoreLimit();
    EXPECT_TRUE(Events::IsScoreLimitReached());
    // Nothing scores once the limit is reached.
    EXPECT_FALSE(Events::DrainTeamScore(GLYNT_TEAM_MP_ALPHA, 1.0f));
    // The reached state lasts until Reset, which must clear it for the next game.
    Events::Reset();
    EXPECT_FALSE(Events::IsScoreLimitReached());
}

TEST_F(ScoringTest, AFlagEventForAPlayerTheHostDoesNotKnowCarriesFourZeroBytes)
{
    StartHost();
    SetGame(GLYNT_GAME_TYPE_CTF);
    AddPlayers({{1000, 4}});
    ASSERT_TRUE(Events::SendCarriedItemTaken(1000, 2));
    // Neither 4321 nor the unregistered guid is in the table. The send still succeeds, and the
    // event goes out without a player.
    ASSERT_TRUE(Events::SendCarriedItemTaken(4321, 2));
    ASSERT_TRUE(Events::SendCarriedItemTaken(TEVRA_GUID_UNREGISTERED, 2));
    Tevra_Network::FlushPending();
    const std::vector<FakeSentMessage> xFlags = Sent(GLYNT_FlagEvent::MESSAGE_ID);
    // Three events for two machines. Whether the copies are ordered by event or by machine,
    // indexes 0, 2 and 4 touch each event once, and the known player's comes first.
    ASSERT_EQ(xFlags.size(), 6u);
    // The player travels as his guid less 999 in two bytes, low byte first: 1000 gives 1, 0. The
    // team and the kind of event follow.
    EXPECT_EQ(xFlags[0].xData, (std::vector<u8>{1, 0, 4, GLYNT_FlagEvent::TAKEN}));
    // For an unknown player the team and the kind are zero too, not just the player.
    EXPECT_EQ(xFlags[2].xData, (std::vector<u8>{0, 0, 0, 0}));
    EXPECT_EQ(xFlags[4].xData, (std::vector<u8>{0, 0, 0, 0}));
    // A capture scores the player and his team a point.
    ASSERT_TRUE(Events::SendFlagCapturedEvent(1000));
    EXPECT_EQ(Score::FindPlayerScore(1000)->m_fScore, 1.0f);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore, 1.0f);
}

TEST_F(ScoringTest, AClientShowsKillLinesAndFlagAnnouncementsAndRefusesAMalformedEvent)
{
    StartClient();
    SetGame(GLYNT_GAME_TYPE_CTF);
    World::Get().xPlayers = {{1001, 4}, {1005, 5}};
    GLYNT_PlayerScore xKiller;
    xKiller.m_uPlayerGuid = 1001;
    GLYNT_PlayerScore xVictim;
    xVictim.m_uPlayerGuid = 1005;
    GLYNT_FragEvent xEvent;
    // Both leaders are 999, so the leader word is 0 and the event reports no change of lead. The
    // teams are 4 and 5, and the 8 after them is the body region that puts the head glyph in the
    // line.
    xEvent.Set(xKiller, xVictim, xKiller, xVictim, 999, 999, 4, 5, 8, 1, 1);
    FakeReceive(0, GLYNT_FragEvent::MESSAGE_ID, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, Bytes(xEvent));
    // The host's flag event: 1001 captured.
    FakeReceive(0, GLYNT_FlagEvent::MESSAGE_ID, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER,
                {2, 0, 4, GLYNT_FlagEvent::CAPTURED});
    Tevra_Network::Update();
    ASSERT_EQ(World::Get().xKillLines.size(), 1u);
    // Killer, the weapon's glyph and the head's, victim (the names are the network's: none here).
    const std::u16string xLine = World::Get().xKillLines[0];
    // With no names to compare, the glyph is the part of the line that can be checked.
    EXPECT_NE(xLine.find(Events::GLYPH_HEAD), std::u16string::npos);
    ASSERT_EQ(World::Get().xAnnouncements.size(), 1u);
    EXPECT_EQ(World::Get().xAnnouncements[0].first, 598) << "another player captured";
    // The guid sits in the low 16 bits and the team above them: 1001 + 4 * 65536 = 263145.
    EXPECT_EQ(World::Get().xAnnouncements[0].second, 1001u + (4u << 16));
    ASSERT_EQ(World::Get().xSounds.size(), 1u);

    // Begins after the good messages were handled, so the two reports counted below belong to the
    // malformed ones.
    RemoteReportCapture xReports;
    FakeReceive(0, GLYNT_FragEvent::MESSAGE_ID, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, {1, 2, 3});
    // Five bytes, one more than a flag event has: a message that is too long is refused like the
    // frag event above, which is too short.
    FakeReceive(0, GLYNT_FlagEvent::MESSAGE_ID, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, {1, 2, 3, 4, 5});
    Tevra_Network::Update();
    EXPECT_EQ(xReports.Count(), 2u);
    // Both counts still stand at 1 from the good messages, so the refused ones showed nothing.
    EXPECT_EQ(World::Get().xKillLines.size(), 1u);
    EXPECT_EQ(World::Get().xAnnouncements.size(), 1u);
}

// What the flag bays and hills score reaches the table through the hooks the game installs: a capture a point for
// the player and his team, a held hill its points for the team and each player on it, an empty hill drains them.
TEST_F(ScoringTest, TheZonesScoreThroughTheGamesHooks)
{
    // The hooks are shared by the whole program and outlast this test. Both sets are kept before
    // Install and put back at the end, so that later tests find what they expect.
    const GLYNT_MPZone::Hooks xKept = GLYNT_MPZone::GetHooks();
    const GLYNT_Multiplayer_SpawnSystem::Hooks xKeptSpawns = GLYNT_Multiplayer_SpawnSystem::GetHooks();
    GLYNT_MPZoneHooks::Install();
    const GLYNT_MPZone::Hooks& rxZones = GLYNT_MPZone::GetHooks();
    StartHost();
    SetGame(GLYNT_GAME_TYPE_CTF);
    AddPlayers({{1000, 4}, {1001, 5}});
    // An unset hook is a null pointer, so it is checked before the call.
    ASSERT_TRUE(rxZones.pfnOnFlagCaptured);
    rxZones.pfnOnFlagCaptured(1000, 0);
    EXPECT_EQ(Score::FindPlayerScore(1000)->m_fScore, 1.0f);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore, 1.0f);

    SetGame(GLYNT_GAME_TYPE_TKOTH);
    ASSERT_TRUE(rxZones.pfnAddHillScore && rxZones.pfnDrainTeamScore);
    // The guids of the players on the hill, passed with their count. The 3 points go in full both
    // to the team and to 1001.
    const Tevra_Guid auOnHill[] = {1001};
    rxZones.pfnAddHillScore(GLYNT_TEAM_MP_BETA, auOnHill, 1, 3.0f);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_fScore, 3.0f);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_BETA)->m_fScore, 3.0f);
    // Draining takes from the team's score: 3 - 2 leaves 1.
    rxZones.pfnDrainTeamScore(GLYNT_TEAM_MP_BETA, 2.0f);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_BETA)->m_fScore, 1.0f);
    GLYNT_MPZone::SetHooks(xKept);
    GLYNT_Multiplayer_SpawnSystem::SetHooks(xKeptSpawns);
}
