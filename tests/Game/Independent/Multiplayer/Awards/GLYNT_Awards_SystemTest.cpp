// Awards: what each award type counts, the results with their ties, the host's HEAD, FRAGMENTs and TAIL reaching
// a client, the end-of-game texts, and the refusal of damaged messages.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include "../Score/ScoringTestWorld.h"

namespace
{
using Awards = GLYNT_Awards_System;

// Uses what FindAward gives without a check, so eType must be a type the record holds, from 0 to
// NUM_TYPES - 1.
f32 ValueOf(const GLYNT_AwardPlayerStats& rxStats, s32 eType)
{
    return rxStats.FindAward(eType)->GetValue();
}

// The types whose value is above 0.
std::vector<s32> Scored(const GLYNT_AwardPlayerStats& rxStats)
{
    // The types come out in ascending order, and the vectors are compared element by element, so
    // an expected list has to be written in ascending order too.
    std::vector<s32> xTypes;
    for (s32 eType = 0; eType < GLYNT_Award::NUM_TYPES; ++eType)
        if (ValueOf(rxStats, eType) > 0.0f)
            xTypes.push_back(eType);
    return xTypes;
}

// The number of leaders claimed is given apart from the leaders themselves, so that a test can
// build a message whose count disagrees with what it carries.
std::vector<u8> Head(u32 uStart, s16 iKind, std::vector<u32> xLeaders, u32 uEnd, u32 uClaimedLeaders)
{
    // The 16 fixed bytes are the start word (4), the kind (2), a zero (2), the count (4) and the
    // end word (4). One leader makes 20 bytes.
    std::vector<u8> xData(16 + 4 * xLeaders.size());
    Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
    xWriter.WriteU32(uStart);
    xWriter.WriteS16(iKind);
    xWriter.WriteU16(0);
    xWriter.WriteU32(uClaimedLeaders);
    for (u32 uLeader : xLeaders)
        xWriter.WriteU32(uLeader);
    xWriter.WriteU32(uEnd);
    return xData;
}

std::vector<u8> Fragment(const std::vector<const GLYNT_AwardPlayerStats*>& xRecords)
{
    // Start word, count and end word take 12 bytes. The size is summed before anything is written
    // because the writer works in a buffer of fixed size.
    u32 uSize = 12;
    for (const GLYNT_AwardPlayerStats* pxStats : xRecords)
        uSize += 4 + pxStats->GetChunkBufferSize();
    std::vector<u8> xData(uSize);
    Tevra_RecordWriter xWriter(xData.data(), uSize);
    xWriter.WriteU32(Awards::MAGIC_FRAGMENT_START);
    xWriter.WriteU32(static_cast<u32>(xRecords.size()));
    for (const GLYNT_AwardPlayerStats* pxStats : xRecords)
    {
        // The guid stands before the chunk and is not part of GetChunkBufferSize, hence the extra
        // 4 for each record in the sum above.
        xWriter.WriteU32(pxStats->GetPlayerGuid());
        pxStats->WriteChunk(xWriter);
    }
    xWriter.WriteU32(Awards::MAGIC_FRAGMENT_END);
    return xData;
}
} // namespace

TEST_F(ScoringTest, EachAwardTypeCountsOnlyItsOwnEvents)
{
    // Each pair is a guid and a team. 1001 shares team 4 with 1000, whose record is tested, and
    // 1002 is the enemy.
    World::Get().xPlayers = {{1000, 4}, {1001, 4}, {1002, 5}};
    // xTypes is the complete list of types that the event may raise above 0, so a type that counts
    // too much fails as well as one that counts too little. eCheck picks one of them for an exact
    // value.
    const struct
    {
        const char* pcWhat;
        void (*pfnEvent)(GLYNT_AwardPlayerStats&);
        std::vector<s32> xTypes;
        s32 eCheck;
        f32 fValue;
    } axCases[] = {
        {"a team mate killed with a sniper rifle", [](GLYNT_AwardPlayerStats& rx) { rx.OnKill(1001, 5, 1, 8); },
         {2, 10}, 10, 1.0f},
        {"a suicide", [](GLYNT_AwardPlayerStats& rx) {
             // A suicide reaches the record twice, as killer and as victim. Type 10 must still
             // read 1 and not 2, and type 1, which an enemy kill raises, must stay at 0.
             rx.OnKill(1000, 9, 3, 25);
             rx.OnKilled(1000, 9, 3, 25);
         },
         {0, 10}, 10, 1.0f},
        {"an enemy's head shot with a rifle", [](GLYNT_AwardPlayerStats& rx) { rx.OnKill(1002, 8, 1, 1); },
         {1, 3, 8, 17}, 8, 1.0f},
        {"a flag taken then captured", [](GLYNT_AwardPlayerStats& rx) {
             // Both calls go to the same record, so the 3.5 of type 12 is the sum over taking and
             // capturing.
             rx.OnFlagEvent(2, false, true, false, false);
             rx.OnFlagEvent(2, false, false, true, false);
         },
         {12, 19}, 12, 3.5f},
        {"a revive", [](GLYNT_AwardPlayerStats& rx) { rx.OnMedic(0.0f, true, false); }, {7, 13}, 7, 1.5f},
        {"a team mate healed by 40", [](GLYNT_AwardPlayerStats& rx) { rx.OnMedic(40.0f, false, false); }, {7, 14},
         14, 0.4f},
    };
    for (const auto& rxCase : axCases)
    {
        // A fresh record for each case keeps the values of one event out of the next.
        GLYNT_AwardPlayerStats xStats(1000);
        rxCase.pfnEvent(xStats);
        EXPECT_EQ(Scored(xStats), rxCase.xTypes) << rxCase.pcWhat;
        EXPECT_FLOAT_EQ(ValueOf(xStats, rxCase.eCheck), rxCase.fValue) << rxCase.pcWhat;
    }
    // The table checks one value per case. The same flag run raises two types, so the second, type
    // 19, is checked here.
    GLYNT_AwardPlayerStats xFlag(1000);
    xFlag.OnFlagEvent(2, false, true, false, false);
    xFlag.OnFlagEvent(2, false, false, true, false);
    EXPECT_FLOAT_EQ(ValueOf(xFlag, 19), 2.0f);
    // The inputs cover the bottom, the inside and nearly the top of the range from 0 to 1. Just
    // the lower bound of the result is checked, so the scale of the random value can change
    // without breaking this.
    for (f32 fUniform : {0.0f, 0.2f, 0.9999f})
    {
        GLYNT_Award xAward(4, 1000);
        xAward.Randomise(fUniform);
        EXPECT_GE(xAward.GetValue(), 0.0f);
    }
}

TEST_F(ScoringTest, TheHostSendsTheResultAndEveryClientWorksOutTheSameAwards)
{
    StartHost();
    SetGame(GLYNT_GAME_TYPE_FFA);
    AddPlayers({{1000, 3}, {1001, 3}, {1002, 3}});
    // Enemy kills: 1000 and 1001 five each, 1002 two.
    for (u32 u = 0; u < 5; ++u)
    {
        // These kills go straight into the award records and bypass the event system, so the score
        // table has to be filled by hand below.
        Awards::FindPlayerStats(1000)->OnKill(1002, 5, 1, 1);
        Awards::FindPlayerStats(1001)->OnKill(1002, 5, 1, 1);
    }
    Awards::FindPlayerStats(1002)->OnKill(1000, 5, 1, 1);
    Awards::FindPlayerStats(1002)->OnKill(1000, 5, 1, 1);
    // Equal scores of 5 make 1000 and 1001 joint leaders. The end-of-game texts checked further
    // down depend on this tie.
    GLYNT_Score_System::FindPlayerScore(1000)->m_fScore = 5.0f;
    GLYNT_Score_System::FindPlayerScore(1001)->m_fScore = 5.0f;

    Awards::StartSending(true);
    Awards::Update();
    Awards::Update();
    EXPECT_FALSE(Awards::IsSending()) << "a sending ends on the frame after it began";
    // Messages wait in a queue until they are flushed. Without this step the Update after it would
    // have nothing of this sending to deliver.
    Tevra_Network::FlushPending();
    Tevra_Network::Update(); // the host's own client takes what it sent to every client
    // Two copies of each message, one for each of the two remote machines.
    for (u16 uId : {Awards::MSG_HEAD, Awards::MSG_FRAGMENT, Awards::MSG_TAIL})
        EXPECT_EQ(Sent(uId).size(), 2u) << uId;

    ASSERT_TRUE(Awards::IsHeadReceived());
    EXPECT_EQ(Awards::GetResultKind(), Awards::RESULT_NO_TEAMS);
    EXPECT_EQ(Awards::GetNumReceived(), 3);
    // Type 1 holds 5, 5 and 2 kills, which gives three players and two winners. Places count from
    // 0, so place 2 is 1002 and place 3 is past the end and gives the unregistered guid. The order
    // of the tied pair is not checked.
    const GLYNT_AwardResult* pxKills = Awards::FindAwardResult(1);
    ASSERT_NE(pxKills, nullptr);
    EXPECT_EQ(pxKills->GetNumPlayers(), 3);
    EXPECT_EQ(pxKills->GetNumWinners(), 2);
    EXPECT_EQ(pxKills->GetWinnerGuid(2), 1002u);
    EXPECT_EQ(pxKills->GetWinnerGuid(3), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Awards::FindAwardResult(13), nullptr) << "nobody revived anyone";
    // Tied leaders each read 1207, the third player 1208.
    EXPECT_EQ(Awards::GetEndOfGameTextId(1000), 1207);
    EXPECT_EQ(Awards::GetEndOfGameTextId(1001), 1207);
    EXPECT_EQ(Awards::GetEndOfGameTextId(1002), 1208);

    // What a remote client gets is the same: its FRAGMENT rebuilds every record.
    const GLYNT_AwardPlayerStats* pxHeld = Awards::FindPlayerStats(1000);
    // FindPlayerStats gives the record the host counted in, FindPlayerAwards the one rebuilt from
    // the message. The values are compared for exact equality, so sending must not round them.
    const GLYNT_AwardPlayerStats* pxGot = Awards::FindPlayerAwards(1000);
    ASSERT_NE(pxGot, nullptr);
    for (s32 eType = 0; eType < GLYNT_Award::NUM_TYPES; ++eType)
        EXPECT_EQ(ValueOf(*pxGot, eType), ValueOf(*pxHeld, eType)) << eType;
}

TEST_F(ScoringTest, TeamsAtTwelveAndTwelvePointFourDrawAndEveryoneReadsTheDraw)
{
    StartHost();
    SetGame(GLYNT_GAME_TYPE_TDM);
    AddPlayers({{1000, 4}, {1001, 5}});
    // The scores differ by 0.4 and still have to draw, so the raw floats cannot decide the result.
    // Both truncating and rounding turn 12.4 into 12, and the test accepts either.
    GLYNT_Score_System::GetTeamScore(GLYNT_TEAM_MP_ALPHA)->m_fScore = 12.0f;
    GLYNT_Score_System::GetTeamScore(GLYNT_TEAM_MP_BETA)->m_fScore = 12.4f;
    // The HEAD is sent alone, without StartSending, which shows that the result kind and the texts
    // need no FRAGMENT or TAIL.
    ASSERT_TRUE(Awards::SendHead());
    Tevra_Network::FlushPending();
    Tevra_Network::Update();
    ASSERT_TRUE(Awards::IsHeadReceived());
    EXPECT_EQ(Awards::GetResultKind(), Awards::RESULT_DRAW);
    EXPECT_EQ(Awards::GetEndOfGameTextId(1000), 1211);
    EXPECT_EQ(Awards::GetEndOfGameTextId(1001), 1211);
    // 16 bytes is the size of a HEAD without leaders, as in the Head helper.
    EXPECT_EQ(Sent(Awards::MSG_HEAD)[0].xData.size(), 16u) << "no leaders in a team game";
}

TEST_F(ScoringTest, ADamagedHeadOrFragmentIsRefusedAndChangesNothing)
{
    StartClient();
    World::Get().xPlayers = {{1001, 3}, {1005, 3}};
    GLYNT_AwardPlayerStats xStats(1001);
    xStats.OnKill(1005, 5, 1, 1);
    std::vector<u8> xShort = Fragment({&xStats});
    // Takes off the end word (4 bytes) and the last 2 bytes of the record before it.
    xShort.resize(xShort.size() - 6);
    std::vector<u8> xBadEnd = Fragment({&xStats});
    // Flipping all bits of a byte is sure to change it, whatever the end word's value is.
    xBadEnd.back() ^= 0xFF;
    std::vector<u8> xBadCount = Fragment({&xStats});
    // Byte 4 is the first of the count word, right after the start word. The message now claims
    // records that it does not carry.
    xBadCount[4] = 33;
    // Goes into a HEAD whose marks, size and claimed count all agree, so the refusal has to come
    // from the list of leaders itself.
    std::vector<u32> xLeaders(33, 1001);
    const struct
    {
        u16 uId;
        std::vector<u8> xData;
    } axBad[] = {
        {Awards::MSG_HEAD, Head(0x12345678, 3, {1001}, Awards::MAGIC_HEAD_END, 1)},
        {Awards::MSG_HEAD, Head(Awards::MAGIC_HEAD_START, 3, {1001}, 0x12345678, 1)},
        {Awards::MSG_HEAD, Head(Awards::MAGIC_HEAD_START, 3, xLeaders, Awards::MAGIC_HEAD_END, 33)},
        {Awards::MSG_HEAD, Head(Awards::MAGIC_HEAD_START, 3, {1001}, Awards::MAGIC_HEAD_END, 2)},
        {Awards::MSG_HEAD, {0x30, 0x48}},
        {Awards::MSG_FRAGMENT, xShort},
        {Awards::MSG_FRAGMENT, xBadEnd},
        {Awards::MSG_FRAGMENT, xBadCount},
        {Awards::MSG_FRAGMENT, {0x30, 0x46, 0x57}},
        {Awards::MSG_TAIL, {1, 2, 3}},
    };
    for (const auto& rxBad : axBad)
    {
        // Made anew for each message, so the count of 1 belongs to this message and not to the
        // ones before it.
        RemoteReportCapture xReports;
        FakeReceive(0, rxBad.uId, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, rxBad.xData);
        Tevra_Network::Update();
        EXPECT_EQ(xReports.Count(), 1u) << rxBad.uId << " of " << rxBad.xData.size();
        // Checked after each message and not once at the end, so the failure names the message
        // that left something behind.
        EXPECT_FALSE(Awards::IsHeadReceived());
        EXPECT_EQ(Awards::GetNumReceived(), 0);
    }
    // Whole, the same messages are taken.
    FakeReceive(0, Awards::MSG_HEAD, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER,
                Head(Awards::MAGIC_HEAD_START, 3, {1001}, Awards::MAGIC_HEAD_END, 1));
    // Built from the same record as the damaged copies, which shows that the damage and not the
    // content caused the refusals.
    FakeReceive(0, Awards::MSG_FRAGMENT, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, Fragment({&xStats}));
    Tevra_Network::Update();
    EXPECT_TRUE(Awards::IsHeadReceived());
    EXPECT_TRUE(Awards::IsLeader(1001));
    // A sole leader reads 1206, where tied leaders read 1207.
    EXPECT_EQ(Awards::GetEndOfGameTextId(1001), 1206);
    ASSERT_NE(Awards::FindPlayerAwards(1001), nullptr);
    EXPECT_EQ(ValueOf(*Awards::FindPlayerAwards(1001), 1), 1.0f);
}

TEST(AwardDetails, EachPlaceholderTakesTheNextNumberAsDigitsAndNothingMore)
{
    // The numbers all arrive as floats, and abFloats tells which ones to print with decimals: 3.0
    // becomes "3", 2.5 stays a fraction.
    const f32 afArguments[3] = {3.0f, 2.5f, 7.0f};
    const bool abFloats[3] = {false, true, false};
    struct DetailCase
    {
        const char16_t* pwcFormat;
        const char16_t* pwcExpected;
    };
    // In the third case %s takes 3, %ls takes 2.5 and %d takes 7. The second %s finds no number
    // left and prints nothing, which leaves two spaces, and %n is copied as it stands. In the
    // second case %% uses up no number, and %f without a precision gives two decimals.
    const DetailCase axCases[] = {
        {u"%d kills, %.1f a kill, %d heads", u"3 kills, 2.5 a kill, 7 heads"},
        {u"%d%% of %f", u"3% of 2.50"},
        // Text placeholders and placeholders beyond the numbers read nothing they were not given.
        {u"%s %ls %d %s %n", u"3 2.50 7  %n"},
        {u"no numbers", u"no numbers"},
    };
    for (const DetailCase& rxCase : axCases)
    {
        char16_t awcText[64];
        GLYNT_Award::FormatDetails(rxCase.pwcFormat, afArguments, abFloats, 3, awcText, 64);
        EXPECT_EQ(std::u16string(awcText), std::u16string(rxCase.pwcExpected));
    }
    // A line longer than its room is cut, and still ends.
    char16_t awcShort[6];
    // The room of 6 includes the closing zero, so five characters of "3 kills" remain.
    GLYNT_Award::FormatDetails(u"%d kills", afArguments, abFloats, 3, awcShort, 6);
    EXPECT_EQ(std::u16string(awcShort), u"3 kil");
}
