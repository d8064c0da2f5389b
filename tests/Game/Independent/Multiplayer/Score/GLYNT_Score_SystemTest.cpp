// The score table: its queries, its 32 records, its orders, the score packets, the host's sending and a client's
// reading of the host's messages, and what another machine may not change.

#include "Game/Independent/Multiplayer/Score/GLYNT_ScorePacket.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include "ScoringTestWorld.h"

namespace
{
using Score = GLYNT_Score_System;

// A score message: team values, then (GUID, score, kills, deaths) packets; the count byte may be given apart.
std::vector<u8> ScoreMessage(u16 uAlpha, u16 uBeta, const std::vector<GLYNT_PlayerScore>& xRecords, int iCount = -1)
{
    // Two 16-bit team values and the count byte make 5 bytes, then 8 for a packet, so two records
    // give 21. The size follows the records really passed, not iCount, which lets a test build a
    // message whose count and length disagree.
    std::vector<u8> xData(5 + 8 * xRecords.size());
    Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
    xWriter.WriteU16(uAlpha);
    xWriter.WriteU16(uBeta);
    // A negative iCount means "use the true number". Any other value is written as it stands, cut
    // to one byte.
    xWriter.WriteU8(static_cast<u8>(iCount < 0 ? static_cast<int>(xRecords.size()) : iCount));
    for (const GLYNT_PlayerScore& rxRecord : xRecords)
    {
        GLYNT_ScorePacket xPacket;
        xPacket.Pack(rxRecord);
        xPacket.Write(xWriter);
    }
    return xData;
}

GLYNT_PlayerScore Record(Tevra_Guid uGuid, f32 fScore, s32 iKills = 0, s32 iDeaths = 0, s32 iPing = 0)
{
    GLYNT_PlayerScore xRecord;
    xRecord.m_uPlayerGuid = uGuid;
    xRecord.m_fScore = fScore;
    xRecord.m_iKills = iKills;
    xRecord.m_iDeaths = iDeaths;
    xRecord.m_iPing = iPing;
    return xRecord;
}
} // namespace

TEST_F(ScoringTest, LeadersWinnerAndTopScoreWithAndWithoutTeams)
{
    SetGame(GLYNT_GAME_TYPE_FFA);
    Tevra_Guid auLeaders[32];
    EXPECT_EQ(Score::GetLeaders(auLeaders), 0);
    EXPECT_EQ(Score::GetWinnerGuid(), TEVRA_GUID_UNREGISTERED);
    // With no scores to compare, the top score is -1000 rather than 0, so it can't be mistaken for
    // a real score of nought.
    EXPECT_EQ(Score::GetTopScore(TEVRA_GUID_UNREGISTERED), -1000.0f);

    AddPlayers({{1001, 3}});
    Score::FindPlayerScore(1001)->m_fScore = 4.0f;
    EXPECT_EQ(Score::GetWinnerGuid(), TEVRA_GUID_UNREGISTERED) << "no winner without a second player";
    AddPlayers({{1002, 3}, {1003, 3}});
    Score::FindPlayerScore(1002)->m_fScore = 4.0f;
    // 1001 and 1002 are level on 4, so there is no single winner, though GetLeaders still lists
    // both.
    EXPECT_EQ(Score::GetWinnerGuid(), TEVRA_GUID_UNREGISTERED);
    ASSERT_EQ(Score::GetLeaders(auLeaders), 2);
    EXPECT_EQ(auLeaders[0], 1001u);
    EXPECT_EQ(auLeaders[1], 1002u);
    Score::FindPlayerScore(1003)->m_fScore = 5.0f;
    EXPECT_EQ(Score::GetWinnerGuid(), 1003u);
    // The GUID passed in is left out of the search: 1003 leads with 5, yet the answer is 4, the
    // best of the others. That is the figure a leader's margin is measured against.
    EXPECT_EQ(Score::GetTopScore(1003), 4.0f);
    EXPECT_EQ(Score::GetPlayerRank(1003), 1);
    EXPECT_EQ(Score::GetPlayerRank(4000), 0);

    SetGame(GLYNT_GAME_TYPE_TDM);
    const struct
    {
        f32 fAlpha, fBeta;
        // In a team game the winner is a team result in the form of a GUID: 999 for a draw, 1003
        // when Alpha is ahead, 1004 when Beta is. Player 1003 is also in the table with 5 points,
        // but the last case gives 1004, which no player here has, so player scores play no part.
        Tevra_Guid uWinner;
    } axCases[] = {{3.0f, 3.0f, 999}, {4.0f, 3.0f, 1003}, {2.0f, 3.0f, 1004}};
    for (const auto& rxCase : axCases)
    {
        Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore = rxCase.fAlpha;
        Score::GetTeamScore(GLYNT_TEAM_MP_BETA)->m_fScore = rxCase.fBeta;
        EXPECT_EQ(Score::GetWinnerGuid(), rxCase.uWinner) << rxCase.fAlpha;
        EXPECT_EQ(Score::GetTopScore(TEVRA_GUID_UNREGISTERED), std::max(rxCase.fAlpha, rxCase.fBeta));
    }
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_DEATHMATCH), nullptr);
}

TEST_F(ScoringTest, TheTableHoldsThirtyTwoPlayersAndRefusesMore)
{
    AssertCapture xAsserts;
    // Fills the table with 1000 to 1031, so the next new GUID is the 33rd.
    for (Tevra_Guid u = 0; u < 32; ++u)
        ASSERT_NE(Score::AddPlayerScore(1000 + u), nullptr);
    EXPECT_EQ(Score::AddPlayerScore(1033), nullptr);
    EXPECT_TRUE(xAsserts.HasMessage("Too many player scores."));
    EXPECT_EQ(Score::GetNumPlayerScores(), 32);
    EXPECT_EQ(Score::AddPlayerScore(1005), Score::FindPlayerScore(1005)) << "a player's own record is found";
    // The limit is on records held now, not on additions made: once 1005 has gone, the GUID
    // refused above gets the free place.
    Score::RemovePlayerScore(1005);
    EXPECT_NE(Score::AddPlayerScore(1033), nullptr);
}

TEST_F(ScoringTest, TheScoreboardListsPlayersNotInPlayLastAndRanksEveryone)
{
    // 1001 spectates with the best score; 1004 has no client player; 1002 and 1003 tie on score, kills decide.
    AddPlayers({{1001, 3, 1}, {1002, 3}, {1003, 3}, {1004, 3, -1}});
    Score::FindPlayerScore(1001)->m_fScore = 9.0f;
    Score::FindPlayerScore(1002)->m_fScore = 2.0f;
    Score::FindPlayerScore(1003)->m_fScore = 2.0f;
    Score::FindPlayerScore(1003)->m_iKills = 3;
    Score::SetSortType(GLYNT_SCORE_SORT_SCOREBOARD);
    const Tevra_Guid auOrder[] = {1003, 1002, 1001, 1004};
    for (s32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Score::GetPlayerScoreByIndex(i)->m_uPlayerGuid, auOrder[i]) << i;
        // The rank is the place in the sorted list, counted from 1, so 1001 is ranked third
        // despite its 9 points.
        EXPECT_EQ(Score::GetPlayerScoreByIndex(i)->m_iRank, i + 1);
    }
}

TEST_F(ScoringTest, PacketsClampEveryFieldInsteadOfWrapping)
{
    AssertCapture xAsserts;
    const struct
    {
        f32 fScore;
        s32 iKills, iPing;
        f32 fScoreBack;
        // A score or kill count stops at 4095, the most 12 bits hold; wrapping would turn 5000
        // into 904. Ping comes back in steps of 4, so 7 returns as 4, and is capped at 1000: 1023
        // would give 1020 by the step alone. Negative values become 0.
        s32 iKillsBack, iPingBack;
    } axCases[] = {
        {3000.0f, 4, 7, 3000.0f, 4, 4},  {5000.0f, 5000, 1023, 4095.0f, 4095, 1000},
        {-3.0f, -1, -5, 0.0f, 0, 0},     {2.4f, 0, 2000, 2.0f, 0, 1000},
    };
    for (const auto& rxCase : axCases)
    {
        GLYNT_ScorePacket xPacket;
        xPacket.Pack(Record(1255, rxCase.fScore, rxCase.iKills, 7, rxCase.iPing));
        GLYNT_PlayerScore xBack;
        xPacket.Unpack(xBack);
        EXPECT_EQ(xBack.m_uPlayerGuid, 1255u);
        EXPECT_EQ(xBack.m_fScore, rxCase.fScoreBack) << rxCase.fScore;
        EXPECT_EQ(xBack.m_iKills, rxCase.iKillsBack) << rxCase.iKills;
        EXPECT_EQ(xBack.m_iDeaths, 7);
        EXPECT_EQ(xBack.m_iPing, rxCase.iPingBack) << rxCase.iPing;
        // The rank isn't carried in the packet, so an unpacked record has -1 until the receiver
        // ranks it.
        EXPECT_EQ(xBack.m_iRank, -1);
    }
    // The GUID travels as one byte counted from 1000, so 1255 is the last that fits. 1256 would
    // wrap to 0 and arrive as player 1000, and 999 lies below the base.
    EXPECT_TRUE(GLYNT_ScorePacket::CanCarry(1255));
    EXPECT_FALSE(GLYNT_ScorePacket::CanCarry(1256));
    EXPECT_FALSE(GLYNT_ScorePacket::CanCarry(999));
}

TEST_F(ScoringTest, UnchangedRecordsGoOneEveryHalfSecondLongestUnsentFirstAndAPlayerWhoCannotTravelIsLeftOut)
{
    StartHost();
    AddPlayers({{1000, 4}, {1001, 5}, {1002, 4}, {1300, 5}});
    // Nothing has changed: every half second one record goes, each in turn, longest unsent first; 1300 does not
    // fit the packet's 8 bits and is never sent as another player.
    std::vector<FakeSentMessage> xSent;
    std::vector<Tevra_Guid> xOrder;
    for (u32 u = 0; u < 6; ++u)
    {
        m_xTransport.Clear();
        // Half the interval must send nothing; the second quarter second below completes it.
        Score::Get()->Update(0.25f);
        Tevra_Network::FlushPending();
        EXPECT_TRUE(Sent(Score::MSG_SCORE_FRAGMENTS).empty()) << "not yet half a second";
        Score::Get()->Update(0.25f);
        Tevra_Network::FlushPending();
        xSent = Sent(Score::MSG_SCORE_FRAGMENTS);
        ASSERT_EQ(xSent.size(), 2u); // one to each remote machine
        EXPECT_EQ(xSent[0].uTo, TEVRA_GUID_CLIENT);
        ASSERT_EQ(xSent[0].xData.size(), 13u);
        EXPECT_EQ(xSent[0].xData[4], 1u);
        // The first packet starts at byte 5, after the team values and the count, and opens with
        // the GUID's offset from 1000.
        xOrder.push_back(xSent[0].xData[5] + 1000u);
        // The host's clock only moves with its frames.
        Score::FindPlayerScore(xOrder.back())->m_fLastSentTime = static_cast<f32>(u + 1);
    }
    const std::vector<Tevra_Guid> xExpected = {1000, 1001, 1002, 1000, 1001, 1002};
    EXPECT_EQ(xOrder, xExpected);

    // Changes go with the next send, all of them, with the host's team scores.
    Score::FindPlayerScore(1002)->AddScore(2.0f);
    Score::FindPlayerScore(1001)->AddScore(1.0f);
    Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore = 6.6f;
    m_xTransport.Clear();
    Score::Get()->Update(0.5f);
    Tevra_Network::FlushPending();
    xSent = Sent(Score::MSG_SCORE_FRAGMENTS);
    ASSERT_EQ(xSent.size(), 2u);
    // The two changed records share one message of 21 bytes; 1000, unchanged, is not added to it.
    ASSERT_EQ(xSent[0].xData.size(), 5u + 2u * 8u);
    // The team score 6.6 is rounded to 7, and byte 0 is the low byte of Alpha's value.
    EXPECT_EQ(xSent[0].xData[0], 7u);
    EXPECT_EQ(xSent[0].xData[4], 2u);
}

TEST_F(ScoringTest, AClientTakesTheHostsScoresForItsOwnPlayersAndIgnoresOlderMessages)
{
    StartClient();
    AddPlayers({{1001, 4}, {1005, 5}});
    RemoteReportCapture xReports;
    // The last argument, 10, is the sent time that the fixture's stamp hook compares. Player 1040
    // is unknown here and sits between two known players, so its 8 bytes must be consumed for
    // 1005's packet to be read from the right place.
    FakeReceive(0, Score::MSG_SCORE_FRAGMENTS, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER,
                ScoreMessage(3, 1, {Record(1001, 4.0f, 4, 1, 40), Record(1040, 9.0f), Record(1005, 1.0f, 1, 4)}), false,
                0, 10.0f);
    Tevra_Network::Update();
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_fScore, 4.0f);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_iPing, 40);
    EXPECT_EQ(Score::FindPlayerScore(1005)->m_iDeaths, 4) << "the packet after an unknown player's is still read";
    EXPECT_EQ(Score::FindPlayerScore(1040), nullptr);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore, 3.0f);

    // Older than the last: ignored.
    FakeReceive(0, Score::MSG_SCORE_FRAGMENTS, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER,
                ScoreMessage(0, 0, {Record(1001, 0.0f)}), false, 0, 9.0f);
    Tevra_Network::Update();
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_fScore, 4.0f);
    // An unknown player and a late message are ordinary on a network, so neither is reported as a
    // fault of the sender.
    EXPECT_EQ(xReports.Count(), 0u);
}

TEST_F(ScoringTest, AMalformedScoreMessageIsRefusedBeforeAnythingIsReadOrChanged)
{
    StartClient();
    AddPlayers({{1001, 4}});
    Score::FindPlayerScore(1001)->m_fScore = 2.0f;
    std::vector<GLYNT_PlayerScore> xThirtyThree(33, Record(1001, 7.0f));
    // The first two are shorter than the 5-byte header. The next three have a count that doesn't
    // match the 8 bytes that follow. The last is consistent, 269 bytes for 33 records, but goes
    // past the table's 32.
    const std::vector<std::vector<u8>> xBad = {
        {},
        {1, 0, 0},
        ScoreMessage(0, 0, {Record(1001, 7.0f)}, 2),  // says 2, carries 1
        ScoreMessage(0, 0, {Record(1001, 7.0f)}, 0),  // says 0, carries 1
        ScoreMessage(0, 0, {Record(1001, 7.0f)}, 255), // a negative count
        ScoreMessage(0, 0, xThirtyThree),
    };
    for (std::size_t u = 0; u < xBad.size(); ++u)
    {
        // A new capture for each message, so the count of 1 below belongs to that message alone.
        RemoteReportCapture xReports;
        // The sent times rise from 20, so none of these can be turned away as old; the refusal has
        // to come from the shape of the message.
        FakeReceive(0, Score::MSG_SCORE_FRAGMENTS, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, xBad[u], false, 0,
                    20.0f + static_cast<f32>(u));
        Tevra_Network::Update();
        EXPECT_EQ(xReports.Count(), 1u) << u;
        EXPECT_EQ(Score::FindPlayerScore(1001)->m_fScore, 2.0f) << u;
        // The stamp must stay at 0 too. If a refused message moved it, good messages with an
        // earlier sent time would then be dropped as old.
        EXPECT_EQ(*Score::Get()->GetMessageTimeStamp(Score::MSG_SCORE_FRAGMENTS), 0.0f) << u;
    }
}

TEST_F(ScoringTest, AnotherMachinesScoreMessageChangesNothingOnTheHost)
{
    StartHost();
    AddPlayers({{1000, 4}, {1001, 5}});
    RemoteReportCapture xReports;
    for (Tevra_Guid uTo : {TEVRA_GUID_SERVER, TEVRA_GUID_CLIENT, TEVRA_GUID_PLAYER})
        FakeReceive(1, Score::MSG_SCORE_FRAGMENTS, uTo, 1001, ScoreMessage(50, 0, {Record(1001, 40.0f, 40)}));
    Tevra_Network::Update();
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_fScore, 0.0f);
    EXPECT_EQ(Score::FindPlayerScore(1001)->m_iKills, 0);
    EXPECT_EQ(Score::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore, 0.0f);
    EXPECT_GE(xReports.Count(), 1u);
}
