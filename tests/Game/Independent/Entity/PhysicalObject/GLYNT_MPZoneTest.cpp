// Multiplayer zones: the volume test, the active rule, the zone record and its refusals; flag bays: teams from
// construction, the item counts they keep, captures, goals and tag time, the bay of no team in capture the flag,
// and the client half's create data, visibility, light and home marker; hills: scoring, indices, the create message
// and the counts on the client.

#include "LevelObjectTestSupport.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GamePage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ZoneMarkers.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Light/Tevra_Photon.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace
{
using ServerBay = GLYNT_ServerEntity_MPFlagBay;
using BayBytes = GLYNT_LevelObjectRecords::Record;

// The server players the zones see, and what the zones did to them.
struct BayWorld
{
    // The hooks are plain function pointers and can capture nothing, so what they read and write
    // has to be static. Tests also reach into this list by index, in the order of their Add calls,
    // to change a player after he was placed.
    static inline std::vector<GLYNT_MPZone::Player> s_xPlayers;
    // One entry for each capture told: the carrier's GUID and the item type of the flag he
    // brought, in the order the bays reported them.
    static inline std::vector<std::pair<Tevra_Guid, s32>> s_xCaptures;
    static inline std::vector<Tevra_Guid> s_xGoals;
    static inline f32 s_fTagPoints = 0.0f;

    // Empties what an earlier test left in the statics, then hands the zones a whole new set of
    // hooks. Anything a test wants on top, as HillScores does, has to be added after this has run.
    static void Install()
    {
        s_xPlayers.clear();
        s_xCaptures.clear();
        s_xGoals.clear();
        s_fTagPoints = 0.0f;
        GLYNT_MPZone::Hooks xHooks;
        xHooks.pfnForEachPlayer = [](void (*pfnVisit)(const GLYNT_MPZone::Player&, void*), void* pUser) {
            for (const GLYNT_MPZone::Player& rxPlayer : s_xPlayers)
                pfnVisit(rxPlayer, pUser);
        };
        // Plays the server's part of emptying the carrier's hands, where -1 means he carries
        // nothing. A capture test can therefore read from the player whether the zone took the
        // flag, and has to hand him a new one before he can score again.
        xHooks.pfnTakeCarriedItem = [](Tevra_Guid uPlayer) {
            for (GLYNT_MPZone::Player& rxPlayer : s_xPlayers)
                if (rxPlayer.m_uGuid == uPlayer)
                    rxPlayer.m_iCarriedItem = -1;
        };
        xHooks.pfnOnFlagCaptured = [](Tevra_Guid uPlayer, s32 iFlag) { s_xCaptures.emplace_back(uPlayer, iFlag); };
        xHooks.pfnOnFlagballGoal = [](Tevra_Guid uPlayer) { s_xGoals.push_back(uPlayer); };
        // The player's GUID is dropped and the points of all carriers run into one sum, so a test
        // of the rate should leave a single carrier in play.
        xHooks.pfnAddTagTime = [](Tevra_Guid, f32 fPoints) { s_fTagPoints += fPoints; };
        GLYNT_MPZone::SetHooks(xHooks);
    }

    // A living player standing at the point, his body a standing box about it.
    static void Add(Tevra_Guid uGuid, s32 iTeam, const Tevra_Vector_3& xAt, s32 iCarried)
    {
        GLYNT_MPZone::Player xPlayer;
        xPlayer.m_uGuid = uGuid;
        xPlayer.m_iTeam = iTeam;
        xPlayer.m_xPosition = xAt;
        xPlayer.m_fHealth = 100.0f;
        xPlayer.m_bInPlay = true;
        xPlayer.m_iCarriedItem = iCarried;
        xPlayer.m_bHasBody = true;
        // The bounds go in as min and max of x, then y, then z. As y points down, the body reaches
        // from the feet at xAt.y up to xAt.y - 1.8: a player at the alpha bay fills x -0.3 to 0.3,
        // y -1.8 to 0 and z -10.3 to -9.7.
        xPlayer.m_xWorldBox = Tevra_BoundingBox(xAt.x - 0.3f, xAt.x + 0.3f, xAt.y - 1.8f, xAt.y, xAt.z - 0.3f, xAt.z + 0.3f);
        s_xPlayers.push_back(xPlayer);
    }
};

// The two bays lie 20 m apart on z, so a player at one is well out of the other's reach and the
// origin, 10 m from both, belongs to neither.
const Tevra_Vector_3 BAY_ALPHA_AT(0.0f, 0.0f, -10.0f);
const Tevra_Vector_3 BAY_BETA_AT(0.0f, 0.0f, 10.0f);

// A valid record that the tests then change one field at a time. The zone's mask has to fit the
// team, because a bay outside the mask of the current game type takes no part.
GLYNT_LevelObjectRecords::FlagBay FlagBayRecord(u32 uTeam, const Tevra_Vector_3& xAt)
{
    GLYNT_LevelObjectRecords::FlagBay xRecord;
    xRecord.uTeam = uTeam;
    // A mask holds one bit for each game type, at 1u << type. 3328 is bits 8, 10 and 11, and 336
    // is bits 4, 6 and 8, so a bay of no team and a team bay can both be at work in the one type
    // they share.
    xRecord.xZone.uGameTypeMask = uTeam == 0 ? 3328u : 336u;
    xRecord.xZone.xStatic.xPhysical.xEngine.m_xPosition = xAt;
    return xRecord;
}

class MPZoneTest : public LevelObjectTest
{
protected:
    void SetUp() override
    {
        LevelObjectTest::SetUp();
        BayWorld::Install();
        // The flags' models are content's; here the client halves are made with no renderer behind them (a test
        // that ran before may have left one's shape hooks in place).
        Tevra_EntityShape::ClearHooks();
        // The rule sits in data shared by the whole program, and the tests that switch it on do
        // not switch it off again. Without this line the result of a capture test would hang on
        // which test ran before it.
        GLYNT_Core_Data::Get().SetCCTFScoringRule(false);
    }
    // A default set of hooks replaces the ones above, so zones made by later tests do not call
    // into these lists and find this test's players.
    void TearDown() override
    {
        LevelObjectTest::TearDown();
        GLYNT_MPZone::SetHooks(GLYNT_MPZone::Hooks());
    }

    // A refused record comes back as null and the cast keeps it null, which is what the refusal
    // tests check for. Tests that expect a bay must assert it before using it.
    static ServerBay* MakeBay(const BayBytes& xRecord, Tevra_Guid uGuid)
    {
        return dynamic_cast<ServerBay*>(Make(ServerBay::CreateFromChunk, uGuid, xRecord));
    }
    static ServerBay* MakeBay(u32 uTeam, const Tevra_Vector_3& xAt, Tevra_Guid uGuid)
    {
        return MakeBay(GLYNT_LevelObjectRecords::Write(FlagBayRecord(uTeam, xAt)), uGuid);
    }
    // Returns a reference into the shared data, so an assignment through it changes the rules the
    // bays read on their next update.
    static GLYNT_Core_Data_GameRules& Rules(s32 eGameType)
    {
        return GLYNT_Core_Data::Get().GetGameRules(eGameType);
    }
    // Walks the list of all server pickups, whichever bay placed them, and counts those of one
    // item type. Carried items are not in this number: they show only in a player's
    // m_iCarriedItem.
    static s32 CountPickups(s32 iItem)
    {
        s32 iCount = 0;
        for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
             !xIt.Done(); xIt.Next())
            iCount += xIt.GetCurrent()->GetItemType() == iItem ? 1 : 0;
        return iCount;
    }
};
} // namespace

TEST_F(MPZoneTest, ThePointTestOfSphereAndBoxes)
{
    // Spans x 10 to 12, y -1 to 1 and z 0 to 4. Once turned it covers x 9 to 13 and z 1 to 3, so
    // the points below can tell a test that uses the rotation from one that ignores it.
    GLYNT_MPZoneBox xBox;
    xBox.m_xBounds = Tevra_BoundingBox(10.0f, 12.0f, -1.0f, 1.0f, 0.0f, 4.0f);
    GLYNT_MPZoneBox xTurned = xBox;
    // A quarter turn about y: the 2 x 4 box stands 4 wide along x and 2 deep along z about its centre (11, 0, 2).
    xTurned.m_xRotation = Tevra_Quat(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f));
    const Tevra_Vector_3 xCentre(0.0f, 0.0f, 0.0f);
    struct Case
    {
        f32 fRadius;
        std::vector<GLYNT_MPZoneBox> xBoxes;
        Tevra_Vector_3 xPoint;
        bool bInside;
    };
    // The sphere leaves out its surface while a box includes its faces. The point (12.9, 0, 2) is
    // inside only when the box is turned, and (11, 0, 3.5) only when it is not. The last row has
    // that second point outside the first box and inside the second, so one matching box is
    // enough.
    const Case axCases[] = {
        {2.0f, {}, {1.9f, 0.0f, 0.0f}, true},
        {2.0f, {}, {2.0f, 0.0f, 0.0f}, false},   // on the sphere: outside
        {0.01f, {}, {0.0f, 0.0f, 0.0f}, false},  // 0.01 is no sphere
        {0.011f, {}, {0.0f, 0.0f, 0.0f}, true},
        {0.0f, {xBox}, {12.0f, 1.0f, 4.0f}, true}, // a corner of the faces: inside
        {0.0f, {xBox}, {12.01f, 0.0f, 2.0f}, false},
        {0.0f, {xTurned}, {12.9f, 0.0f, 2.0f}, true},
        {0.0f, {xTurned}, {11.0f, 0.0f, 3.5f}, false},
        {0.0f, {}, {0.0f, 0.0f, 0.0f}, false},   // no sphere, no boxes: nothing inside
        {0.0f, {xTurned, xBox}, {11.0f, 0.0f, 3.5f}, true},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(GLYNT_MPZone::IsPointInZone(xCentre, rxCase.fRadius, rxCase.xBoxes, rxCase.xPoint), rxCase.bInside)
            << rxCase.fRadius << " " << rxCase.xPoint.x << " " << rxCase.xPoint.z;
}

TEST_F(MPZoneTest, AZoneTakesPartOnlyInTheGameTypesOfItsMask)
{
    struct Case
    {
        s32 eGameType;
        u32 uMask;
        bool bActive;
    };
    // The bit of the current type decides: 336 holds the one for CTF and not the one for TDM.
    // Single player is the exception, inactive even with all sixteen low bits set.
    const Case axCases[] = {
        {GLYNT_GAME_TYPE_CTF, 336, true},  {GLYNT_GAME_TYPE_TDM, 336, false},
        {GLYNT_GAME_TYPE_TAG, 3328, true}, {GLYNT_GAME_TYPE_SINGLEPLAYER, 0xFFFF, false},
        {GLYNT_GAME_TYPE_COOP, 14, true},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_Core::SetGameTypeID(rxCase.eGameType);
        EXPECT_EQ(GLYNT_MPZone::IsActiveForMask(rxCase.uMask), rxCase.bActive) << rxCase.eGameType;
    }
}

// Reads a record with two boxes, saves it and reads it again, to show that neither direction loses
// or moves a field. The values set here differ from the usual ones so that a dropped field would
// be noticed.
TEST_F(MPZoneTest, TheRecordRoundTripsWithItsBoxes)
{
    GLYNT_LevelObjectRecords::FlagBay xRecord = FlagBayRecord(5, BAY_BETA_AT);
    xRecord.xZone.fRadius = 2.5f;
    GLYNT_LevelObjectRecords::MPZoneBox xBox;
    // The bounds are stored as min and max pairs, so index 1 is the greatest x, and index 1 of the
    // rotation is its y. The checks on box 1 below rely on this order.
    xBox.afBounds[1] = 3.0f;
    xBox.afRotation[1] = 0.5f;
    xRecord.xZone.xBoxes = {xBox, xBox};
    ServerBay* pxBay = MakeBay(GLYNT_LevelObjectRecords::Write(xRecord), 100200);
    ASSERT_NE(pxBay, nullptr);
    EXPECT_EQ(pxBay->GetTeam(), 5);
    EXPECT_EQ(pxBay->GetRadius(), 2.5f);
    ASSERT_EQ(pxBay->GetBoxes().size(), 2u);
    EXPECT_EQ(pxBay->GetBoxes()[1].m_xBounds.MaxX, 3.0f);
    EXPECT_EQ(pxBay->GetBoxes()[1].m_xRotation.y, 0.5f);
    // The bay's own words and the zone part are written back as read (the static object's part is its own).
    const BayBytes xSaved = Save(*pxBay);
    const BayBytes xWritten = GLYNT_LevelObjectRecords::Write(xRecord);
    // The 8 bytes in front are the bay's own version and team, followed by the fixed zone head and
    // the two boxes. The comparison stops here because the static object's part may be written
    // differently from how the tool wrote it.
    const std::size_t uZoneEnd = 8 + GLYNT_MPZone_ChunkData::HEAD_BYTES + 2 * GLYNT_MPZoneBox::SIZE;
    // std::equal is given no end for the saved bytes, so a shorter save would be read past its
    // end. The assertion stops the test before that.
    ASSERT_GE(xSaved.size(), uZoneEnd);
    EXPECT_TRUE(std::equal(xWritten.begin(), xWritten.begin() + uZoneEnd, xSaved.begin()));
    // The second save must match the first in full, static part included: once the game has
    // written a record, reading and writing it again changes nothing.
    ServerBay* pxAgain = MakeBay(xSaved, 100202);
    ASSERT_NE(pxAgain, nullptr);
    EXPECT_EQ(Save(*pxAgain), xSaved);

    // A version-0 zone part has no boxes.
    xRecord.xZone.uVersion = 0;
    // The record object still lists its two boxes here. The older version is accepted, not
    // refused, and the bay simply ends up without them.
    ServerBay* pxOld = MakeBay(GLYNT_LevelObjectRecords::Write(xRecord), 100201);
    ASSERT_NE(pxOld, nullptr);
    EXPECT_TRUE(pxOld->GetBoxes().empty());
}

// Each case takes a record that would be accepted and spoils one field, so the refusal and its
// report can only come from that field.
TEST_F(MPZoneTest, RecordsThatCannotBeTakenAreRefused)
{
    struct Case
    {
        const char* pcWhat;
        void (*pfnSpoil)(GLYNT_LevelObjectRecords::FlagBay& rxRecord);
        const char* pcReport;
    };
    // 0x10000000 boxes of ten floats come to more bytes than 32 bits can count, so a reader that
    // multiplied first could wrap round to a small size. Zone types 2 and 4 give different
    // reports: the first is no valid type at all, the second is valid but not a flag bay's.
    const Case axCases[] = {
        {"box count past the bytes", [](auto& rxR) { rxR.xZone.uBoxCountOverride = 0x10000000u; }, "zone box"},
        {"zone type 2", [](auto& rxR) { rxR.xZone.uZoneType = 2; }, "Invalid zone type"},
        {"another kind's type", [](auto& rxR) { rxR.xZone.uZoneType = 4; }, "Zone types do not match"},
        {"zone version 2", [](auto& rxR) { rxR.xZone.uVersion = 2; }, "unrecognised chunk buffer version"},
        {"bay version 1", [](auto& rxR) { rxR.uVersion = 1; }, "unrecognised chunk buffer version"},
        {"team 7", [](auto& rxR) { rxR.uTeam = 7; }, "Invalid team"},
    };
    Tevra_Guid uGuid = 100210;
    for (const Case& rxCase : axCases)
    {
        // Made anew in each pass, so a report from an earlier case cannot satisfy the check of a
        // later one.
        InputRefusalCapture xCapture;
        GLYNT_LevelObjectRecords::FlagBay xRecord = FlagBayRecord(4, BAY_ALPHA_AT);
        rxCase.pfnSpoil(xRecord);
        EXPECT_EQ(MakeBay(GLYNT_LevelObjectRecords::Write(xRecord), uGuid++), nullptr) << rxCase.pcWhat;
        EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.pcWhat << ": " << xCapture.Last();
    }
}

// These bays come straight from the constructor, and the order of construction alone gives them 4,
// 5 and then 0. The mask follows the team that was given. The test owns them itself, as they did
// not come through Make.
TEST_F(MPZoneTest, BaysWithoutRecordsTakeAlphaThenBetaThenNoTeam)
{
    std::vector<std::unique_ptr<ServerBay>> xBays;
    for (Tevra_Guid uGuid : {100220u, 100221u, 100222u})
        xBays.push_back(std::make_unique<ServerBay>(uGuid));
    EXPECT_EQ(xBays[0]->GetTeam(), 4);
    EXPECT_EQ(xBays[1]->GetTeam(), 5);
    EXPECT_EQ(xBays[2]->GetTeam(), 0);
    EXPECT_EQ(xBays[1]->GetGameTypeMask(), ServerBay::TEAM_BAY_MASK);
    EXPECT_EQ(xBays[2]->GetGameTypeMask(), ServerBay::NEUTRAL_BAY_MASK);
    EXPECT_EQ(ServerBay::FindFlagBayOfTeam(5), xBays[1].get());
}

TEST_F(MPZoneTest, ABayKeepsItsFlagCountLessTheCarriedOnes)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_CTF);
    struct Case
    {
        s32 iFlagLimit;
        bool bWithScore;
        s32 iScoreLimit;
        s32 iCarried;
        s32 iLying;
    };
    // The flag limit sets the count, with 0 or less meaning 6 and more than 6 cut to 6. With
    // bWithScore on, a score limit above 0 caps it too: a limit of 4 and a score of 2 give 2
    // flags, while a score of 0 changes nothing. Carried flags are then taken off, so 4 with one
    // carried leaves 3 lying.
    const Case axCases[] = {
        {4, false, 0, 0, 4}, {4, false, 0, 1, 3}, {0, false, 0, 0, 6}, {-3, false, 0, 0, 6},
        {10, false, 0, 0, 6}, {4, true, 2, 0, 2}, {4, true, 0, 0, 4},
    };
    Tevra_Guid uGuid = 100230;
    for (const Case& rxCase : axCases)
    {
        // Carriers from the case before, including the extra one added near the end of the loop,
        // would otherwise be taken off this case's count.
        BayWorld::s_xPlayers.clear();
        GLYNT_Core_Data_GameRules& rxRules = Rules(GLYNT_GAME_TYPE_CTF);
        rxRules.m_iFlagLimit = rxCase.iFlagLimit;
        rxRules.m_bFlagLimitWithScore = rxCase.bWithScore;
        rxRules.m_iScoreLimit = rxCase.iScoreLimit;
        // Blue is the flag the alpha bay keeps. Its carriers stand at the beta position, out of
        // the alpha bay's reach, so that they change the count without being part of anything at
        // the bay.
        for (s32 i = 0; i < rxCase.iCarried; ++i)
            BayWorld::Add(1000 + static_cast<Tevra_Guid>(i), 5, BAY_BETA_AT, GLYNT_PICKUPITEM_FLAG_BLUE);
        ServerBay* pxBay = MakeBay(4, BAY_ALPHA_AT, uGuid++);
        ASSERT_NE(pxBay, nullptr);
        pxBay->Update();
        EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_FLAG_BLUE), rxCase.iLying) << rxCase.iFlagLimit << " " << rxCase.iCarried;
        // A carrier more than the limit allows: the surplus lying flag goes again, nearest first.
        BayWorld::Add(1100, 5, BAY_BETA_AT, GLYNT_PICKUPITEM_FLAG_BLUE);
        pxBay->Update();
        // One more carrier means one flag fewer on the ground: with a limit of 4 and one carried,
        // 3 lying become 2 once a second player has one.
        EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_FLAG_BLUE), std::max(rxCase.iLying - 1, 0));
        pxBay->Destroy();
        // The pickup list is shared by all cases, so flags left lying would be counted in the next
        // one. They are taken on behalf of no player.
        for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
             !xIt.Done(); xIt.Next())
            xIt.GetCurrent()->Take(TEVRA_GUID_UNREGISTERED, true);
    }
}

TEST_F(MPZoneTest, TheOtherTeamsFlagScoresInATeamBayOnly)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_CTF);
    Rules(GLYNT_GAME_TYPE_CTF).m_iFlagLimit = 4;
    ServerBay* pxAlpha = MakeBay(4, BAY_ALPHA_AT, 100240);
    ServerBay* pxBeta = MakeBay(5, BAY_BETA_AT, 100241);
    ASSERT_TRUE(pxAlpha && pxBeta);
    // The beta flag at the beta bay and far from any bay score nothing; at the alpha bay it does, whatever the
    // carrier's team.
    BayWorld::Add(1000, 4, BAY_BETA_AT, GLYNT_PICKUPITEM_FLAG_RED);
    BayWorld::Add(1001, 4, Tevra_Vector_3(0.0f, 0.0f, 0.0f), GLYNT_PICKUPITEM_FLAG_RED);
    // This carrier is a beta player bringing beta's own red flag to the alpha bay, and it still
    // counts: the flag and the bay decide, not his side. He stands 0.25 m off the centre and is
    // entry 2 of the player list.
    BayWorld::Add(1002, 5, Tevra_Vector_3(0.25f, 0.0f, -10.0f), GLYNT_PICKUPITEM_FLAG_RED);
    pxAlpha->Update();
    pxBeta->Update();
    ASSERT_EQ(BayWorld::s_xCaptures.size(), 1u);
    EXPECT_EQ(BayWorld::s_xCaptures[0], std::make_pair(Tevra_Guid(1002), s32(GLYNT_PICKUPITEM_FLAG_RED)));
    EXPECT_EQ(BayWorld::s_xPlayers[2].m_iCarriedItem, -1);
    EXPECT_EQ(BayWorld::s_xPlayers[0].m_iCarriedItem, GLYNT_PICKUPITEM_FLAG_RED);

    // Under the CCTF rule a bay whose own flag is away scores nothing.
    GLYNT_Core_Data::Get().SetCCTFScoringRule(true);
    // The update above laid blue flags at the alpha bay. Taking them all leaves that bay without
    // its own flag, which is the state the rule looks at.
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIt.Done(); xIt.Next())
        if (xIt.GetCurrent()->GetItemType() == GLYNT_PICKUPITEM_FLAG_BLUE)
            xIt.GetCurrent()->Take(TEVRA_GUID_UNREGISTERED, true);
    // The first capture emptied his hands through the hook, so he needs a new flag before a second
    // capture is possible.
    BayWorld::s_xPlayers[2].m_iCarriedItem = GLYNT_PICKUPITEM_FLAG_RED;
    // Calls the capture step alone. A whole Update would first put the missing blue flag back, and
    // the rule would then no longer stand in the way.
    pxAlpha->CheckCaptures();
    EXPECT_EQ(BayWorld::s_xCaptures.size(), 1u);
    pxAlpha->Update(); // puts its flag back, then scores
    EXPECT_EQ(BayWorld::s_xCaptures.size(), 2u);
}

TEST_F(MPZoneTest, FlagballGoalsAndTagTime)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_FB);
    ServerBay* pxAlpha = MakeBay(4, BAY_ALPHA_AT, 100250);
    ServerBay* pxNeutral = MakeBay(0, Tevra_Vector_3(20.0f, 0.0f, 0.0f), 100251);
    ASSERT_TRUE(pxAlpha && pxNeutral);
    BayWorld::Add(1000, 4, BAY_ALPHA_AT, GLYNT_PICKUPITEM_FLAGBALL_A);
    // Both players stand in the alpha bay with a ball, and only the beta player scores. In
    // flagball the carrier's team does matter: he has to bring the ball to the other side's bay.
    BayWorld::Add(1001, 5, BAY_ALPHA_AT, GLYNT_PICKUPITEM_FLAGBALL_A);
    pxAlpha->Update();
    EXPECT_EQ(BayWorld::s_xGoals, std::vector<Tevra_Guid>{1001});
    // One ball in play: with one carried the bay of no team places none; with none carried, one.
    pxNeutral->Update();
    EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_FLAGBALL_A), 0);
    // The scorer lost his ball through the hook, so this player held the last one. With his hands
    // empty nothing is carried any more, and the bay of no team may place a new ball.
    BayWorld::s_xPlayers[0].m_iCarriedItem = -1;
    pxNeutral->Update();
    EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_FLAGBALL_A), 1);

    // Tag: a carrier gains the rate's share of a point each second (100 when the rate is 0 or less).
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TAG);
    // A rate of 0 falls back to 100, which is one whole point a second. The two half-second steps
    // below therefore add 0.5 each and come to 1.0.
    Rules(GLYNT_GAME_TYPE_TAG).m_iTagScoreRate = 0;
    BayWorld::s_xPlayers[1].m_iCarriedItem = GLYNT_PICKUPITEM_FLAGBALL_B;
    pxNeutral->CheckTag(0.5f);
    pxNeutral->CheckTag(0.5f);
    EXPECT_FLOAT_EQ(BayWorld::s_fTagPoints, 1.0f);
}

TEST_F(MPZoneTest, ABayOfNoTeamInCaptureTheFlagIsReportedOnceAndHoldsNoFlags)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_CTF);
    GLYNT_LevelObjectRecords::FlagBay xRecord = FlagBayRecord(0, BAY_ALPHA_AT);
    // Replaces the usual mask of a bay of no team, so that the bay is certain to be active in this
    // game type and gets as far as the report.
    xRecord.xZone.uGameTypeMask = 1u << GLYNT_GAME_TYPE_CTF;
    ServerBay* pxBay = MakeBay(GLYNT_LevelObjectRecords::Write(xRecord), 100260);
    ASSERT_NE(pxBay, nullptr);
    // Set up after the bay is made, so the count covers the updates alone. Five updates must give
    // one report: the bay remembers that it has told this and does not repeat it every frame.
    InputRefusalCapture xCapture;
    for (int i = 0; i < 5; ++i)
        pxBay->Update();
    EXPECT_EQ(xCapture.Count(), 1u);
    EXPECT_TRUE(xCapture.HasMessage("Not a flag bay."));
    EXPECT_EQ(CountPickups(GLYNT_PICKUPITEM_FLAG_BLUE) + CountPickups(GLYNT_PICKUPITEM_FLAG_RED), 0);
}

TEST_F(MPZoneTest, TheClientHalfShowsAndLightsTheBaysOfTheGame)
{
    // The light system has to run before a bay can make its light, and is shut down again at the
    // end of the test.
    Tevra_Photon::Initialise();
    GLYNT_MPFlagBay_CreateData xData;
    // All sixteen low bits are set so that the mask does not hide a bay in any of the multiplayer
    // types tried. What differs between the rows below then comes from the bay's team and the game
    // type.
    xData.m_xZone.m_uGameTypeMask = 0xFFFF;
    xData.m_xZone.m_fRadius = 1.0f;
    std::vector<u8> xBytes(GLYNT_MPFlagBay_CreateData::SIZE);
    // Writes the same data with another team into the shared byte buffer and delivers it to a new
    // client bay. The buffer keeps the last record written, and its length is taken as it stands,
    // which the refusal checks at the end make use of.
    auto Created = [&](u32 uTeam) {
        xData.m_eTeam = uTeam;
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        xData.Write(xWriter);
        auto pxBay = std::make_unique<GLYNT_ClientEntity_MPFlagBay>();
        Deliver(*pxBay, GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_MPFlagBay);
        return pxBay;
    };
    auto pxAlpha = Created(4);
    auto pxNeutral = Created(0);
    EXPECT_EQ(pxAlpha->GetTeam(), 4);
    EXPECT_EQ(GLYNT_ClientEntity_MPFlagBay::FindFlagBayOfTeam(0), pxNeutral.get());
    struct Case
    {
        s32 eGameType;
        bool bAlphaShown;
        u32 uAlphaLight;
        bool bNeutralShown;
        u32 uNeutralLight;
    };
    // The same two bays go through all rows, so lights must also go out again when the type
    // changes. Alpha's colour has 0xFF in its lowest byte, which is blue and becomes 1.0 on the
    // light itself.
    const Case axCases[] = {
        {GLYNT_GAME_TYPE_CTF, true, 0xFF0000FFu, false, 0},
        {GLYNT_GAME_TYPE_FB, true, 0xFF0000FFu, false, 0},
        {GLYNT_GAME_TYPE_TKOTH, false, 0, true, 0xFFC0C0C0u},
        {GLYNT_GAME_TYPE_TAG, false, 0, false, 0},
        {GLYNT_GAME_TYPE_SINGLEPLAYER, false, 0, false, 0},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_Core::SetGameTypeID(rxCase.eGameType);
        pxAlpha->UpdateLight();
        pxNeutral->UpdateLight();
        EXPECT_EQ(pxAlpha->IsActive(), rxCase.bAlphaShown) << rxCase.eGameType;
        EXPECT_EQ(pxNeutral->IsActive(), rxCase.bNeutralShown) << rxCase.eGameType;
        // A colour is read only from a bay that is shown. A hidden one counts as 0, to match the
        // table.
        EXPECT_EQ(pxAlpha->IsActive() ? pxAlpha->GetLightColour() : 0u, rxCase.uAlphaLight);
        EXPECT_EQ(pxNeutral->IsActive() ? pxNeutral->GetLightColour() : 0u, rxCase.uNeutralLight);
        EXPECT_EQ(pxAlpha->GetLight() != nullptr, rxCase.uAlphaLight != 0);
        if (const Tevra_Photon* pxLight = pxAlpha->GetLight())
            EXPECT_EQ(pxLight->m_fBlue, 1.0f);
    }

    // A create record of another size or team is refused.
    AssertCapture xCapture;
    // The buffer still holds the valid record of the bay of no team, so the missing last byte is
    // the only thing wrong with it.
    xBytes.pop_back();
    auto pxShort = std::make_unique<GLYNT_ClientEntity_MPFlagBay>();
    Deliver(*pxShort, GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_MPFlagBay);
    EXPECT_EQ(pxShort->GetGameTypeMask(), 0u);
    // Brings the buffer back to its full size, so that the next record is refused for its team and
    // not for its length.
    xBytes.push_back(0);
    auto pxBadTeam = Created(7);
    EXPECT_EQ(pxBadTeam->GetTeam(), 0);
    EXPECT_EQ(xCapture.Count(), 2u);
    // The alpha bay is destroyed while the light system is still running, since a bay gives up its
    // light through it.
    pxAlpha.reset();
    Tevra_Photon::Shutdown();
}

TEST_F(MPZoneTest, TheHomeMarkerFollowsTheRestingFlagUnderTheCCTFRule)
{
    // The client bay is made from bytes, and further down a server bay in the same process lays
    // the flag it looks for. The marker and the map icon have to change together.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_CTF);
    GLYNT_MPFlagBay_CreateData xData;
    xData.m_xZone.m_uGameTypeMask = 336;
    xData.m_eTeam = 5;
    std::vector<u8> xBytes(GLYNT_MPFlagBay_CreateData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xData.Write(xWriter);
    GLYNT_ClientEntity_MPFlagBay xBay;
    Deliver(xBay, GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_MPFlagBay);
    Tevra_Vector_3 xAt;
    u32 uColour = 0, uSecond = 0;
    f32 fScale = 0.0f, fFill = 0.0f;
    bool bFlag = false;
    // Without the rule the base is always full.
    EXPECT_EQ(xBay.GetMarker(0, xAt, uColour, uSecond, fScale, bFlag, fFill),
              static_cast<s32>(Tevra_HashName("kzv_icon_entity_base.tga")));
    EXPECT_EQ(xBay.GetMapIcon(), 20);
    EXPECT_EQ(fScale, 1.5f);
    // With it, the base is empty until a beta flag rests there.
    GLYNT_Core_Data::Get().SetCCTFScoringRule(true);
    EXPECT_EQ(xBay.GetMarker(0, xAt, uColour, uSecond, fScale, bFlag, fFill),
              static_cast<s32>(Tevra_HashName("kzv_icon_entity_base_empty.tga")));
    EXPECT_EQ(xBay.GetMapIcon(), 21);
    ServerBay* pxServer = MakeBay(5, BAY_BETA_AT, 100270);
    ASSERT_NE(pxServer, nullptr);
    // A limit of 1 makes the update below lay exactly one red flag. That one flag is enough to
    // turn the icon from 21 back to 20.
    Rules(GLYNT_GAME_TYPE_CTF).m_iFlagLimit = 1;
    pxServer->Update();
    EXPECT_EQ(xBay.GetMapIcon(), 20);
}

// ---------------------------------------------------------------------------------------------------------------
// Hills
// ---------------------------------------------------------------------------------------------------------------
namespace
{
using ServerHill = GLYNT_ServerEntity_MPHillZone;

struct HillScores
{
    static inline std::map<s32, f32> s_xTeams;
    static inline std::map<Tevra_Guid, f32> s_xPlayers;
    static void Install()
    {
        s_xTeams.clear();
        s_xPlayers.clear();
        // Starts from the hooks already installed and adds two. Starting from an empty set would
        // lose the player list, and the hills would find nobody.
        GLYNT_MPZone::Hooks xHooks = GLYNT_MPZone::GetHooks();
        // The team gets the points once, and each player named gets the same amount in full rather
        // than a share of it.
        xHooks.pfnAddHillScore = [](s32 iTeam, const Tevra_Guid* puPlayers, u32 uCount, f32 fPoints) {
            s_xTeams[iTeam] += fPoints;
            for (u32 u = 0; u < uCount; ++u)
                s_xPlayers[puPlayers[u]] += fPoints;
        };
        xHooks.pfnDrainTeamScore = [](s32 iTeam, f32 fPoints) { s_xTeams[iTeam] -= fPoints; };
        GLYNT_MPZone::SetHooks(xHooks);
    }
};

// Builds the stream itself instead of going through the fixture's Make. The bytes have to stay
// alive while the hill is read from them, which is why they are held in a local.
ServerHill* MakeHill(const GLYNT_LevelObjectRecords::Hill& xRecord, Tevra_Guid uGuid)
{
    const BayBytes xBytes = GLYNT_LevelObjectRecords::Write(xRecord);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    return dynamic_cast<ServerHill*>(ServerHill::CreateFromChunk(uGuid, xStream));
}
} // namespace

TEST_F(MPZoneTest, AHillScoresForTheTeamWithMorePlayersOnItAndDrainsAnEmptySide)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TKOTH);
    HillScores::Install();
    GLYNT_LevelObjectRecords::Hill xRecord;
    xRecord.xZone.fRadius = 5.0f;
    ServerHill* pxHill = MakeHill(xRecord, 100280);
    ASSERT_NE(pxHill, nullptr);
    const Tevra_Vector_3 xOn(1.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xOff(10.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* pcWhat;
        std::vector<std::pair<s32, Tevra_Vector_3>> xPlayers; // team and place, GUIDs 1000 on
        f32 fAlpha;
        f32 fBeta;
        f32 fFirstPlayer;
        s32 iControlling;
    };
    // The leading team earns 1 point a second however large its lead, and a team with nobody on
    // the hill loses 0.5 a second. Alpha alone for ten steps of 0.1 s gives 1.0 and -0.5. With two
    // beta against one alpha, beta gets 1.0 and alpha keeps 0, because its one player stops the
    // drain. A tie pays nobody.
    const Case axCases[] = {
        {"one alpha alone", {{4, xOn}}, 1.0f, -0.5f, 1.0f, 4},
        {"two against two", {{4, xOn}, {4, xOn}, {5, xOn}, {5, xOn}}, 0.0f, 0.0f, 0.0f, 0},
        {"nobody on it", {{4, xOff}, {5, xOff}}, -0.5f, -0.5f, 0.0f, 0},
        {"two beta against one alpha", {{4, xOn}, {5, xOn}, {5, xOn}}, 0.0f, 1.0f, 0.0f, 5},
    };
    for (const Case& rxCase : axCases)
    {
        // One hill serves all cases, so players and sums are cleared and only the hill's own state
        // carries over. It has to count afresh at each step.
        BayWorld::s_xPlayers.clear();
        HillScores::s_xTeams.clear();
        HillScores::s_xPlayers.clear();
        Tevra_Guid uGuid = 1000;
        for (const auto& rxPlayer : rxCase.xPlayers)
            BayWorld::Add(uGuid++, rxPlayer.first, rxPlayer.second, -1);
        // A second of play in ten steps.
        for (int i = 0; i < 10; ++i)
            pxHill->Score(0.1f);
        // Reading a team or player the hooks did not touch creates an entry of 0, which is the
        // value expected for it. The tolerance is for the rounding in adding 0.1 ten times.
        EXPECT_NEAR(HillScores::s_xTeams[4], rxCase.fAlpha, 1e-4f) << rxCase.pcWhat;
        EXPECT_NEAR(HillScores::s_xTeams[5], rxCase.fBeta, 1e-4f) << rxCase.pcWhat;
        EXPECT_NEAR(HillScores::s_xPlayers[1000], rxCase.fFirstPlayer, 1e-4f) << rxCase.pcWhat;
        EXPECT_EQ(pxHill->GetControllingTeam(), rxCase.iControlling) << rxCase.pcWhat;
    }
    // A player not in play does not count.
    BayWorld::s_xPlayers.clear();
    BayWorld::Add(1000, 4, xOn, -1);
    // He stands on the hill and is alive, so being out of play is the one reason left for not
    // counting him. The case before ended with one alpha player counted, so the 0 must come from a
    // new count.
    BayWorld::s_xPlayers[0].m_bInPlay = false;
    pxHill->Score(0.1f);
    EXPECT_EQ(pxHill->GetAlphaCount(), 0);
}

// The awards ask the host whether a player stands on a hill: only a living one, on any hill, active or not.
TEST_F(MPZoneTest, AHostAnswersWhetherALivingPlayerStandsOnAnyHill)
{
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TKOTH);
    GLYNT_LevelObjectRecords::Hill xRecord;
    xRecord.xZone.fRadius = 5.0f;
    ASSERT_NE(MakeHill(xRecord, 100280), nullptr);
    xRecord.xZone.xStatic.xPhysical.xEngine.m_xPosition = Tevra_Vector_3(40.0f, 0.0f, 0.0f);
    xRecord.xZone.uGameTypeMask = 1u << GLYNT_GAME_TYPE_CTF; // not in play in this game type
    ASSERT_NE(MakeHill(xRecord, 100281), nullptr);
    BayWorld::Add(1000, 4, Tevra_Vector_3(1.0f, 0.0f, 0.0f), -1);  // on the first hill
    BayWorld::Add(1001, 5, Tevra_Vector_3(41.0f, 0.0f, 0.0f), -1); // on the second
    BayWorld::Add(1002, 4, Tevra_Vector_3(20.0f, 0.0f, 0.0f), -1); // between them
    BayWorld::Add(1003, 5, Tevra_Vector_3(0.0f, 0.0f, 1.0f), -1);  // on the first, dead
    // Changes the player added last, so it has to stay directly behind the line that adds the dead
    // one.
    BayWorld::s_xPlayers.back().m_fHealth = 0.0f;
    EXPECT_TRUE(ServerHill::IsPlayerInHillZone(1000));
    EXPECT_TRUE(ServerHill::IsPlayerInHillZone(1001));
    EXPECT_FALSE(ServerHill::IsPlayerInHillZone(1002));
    EXPECT_FALSE(ServerHill::IsPlayerInHillZone(1003));
    EXPECT_FALSE(ServerHill::IsPlayerInHillZone(1004)); // nobody
}

TEST_F(MPZoneTest, HillsOfOldRecordsKeepTheIndexTheirOrderGives)
{
    std::vector<s32> xIndices;
    for (u32 uVersion : {0u, 1u, 1u})
    {
        GLYNT_LevelObjectRecords::Hill xRecord;
        xRecord.uVersion = uVersion;
        // The GUIDs run 100290, 100291 and 100292 with the loop, which lets the search by index at
        // the end be checked against the second hill.
        ServerHill* pxHill = MakeHill(xRecord, 100290 + static_cast<Tevra_Guid>(xIndices.size()));
        ASSERT_NE(pxHill, nullptr);
        xIndices.push_back(pxHill->GetHillIndex());
    }
    EXPECT_EQ(xIndices, (std::vector<s32>{0, 1, 2}));
    GLYNT_LevelObjectRecords::Hill xRecord;
    // The record's own version does carry an index, and it is taken as written, here 3.
    xRecord.iIndex = 3;
    ServerHill* pxNew = MakeHill(xRecord, 100299);
    ASSERT_NE(pxNew, nullptr);
    EXPECT_EQ(pxNew->GetHillIndex(), 3);
    EXPECT_EQ(ServerHill::FindHillByIndex(1)->GetGuid(), 100291u);
}

TEST_F(MPZoneTest, TheHillsMarkerFillsWithAlphasShareOfThePlayersOnTheHill)
{
    GLYNT_MPHillZone_CreateData xData;
    xData.m_xZone.m_uGameTypeMask = 160;
    std::vector<u8> xBytes(xData.GetSize());
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xData.Write(xWriter);
    // Must come before the hill is constructed, as the new client entity takes its GUID from here.
    // The marker below finds the hill by that GUID.
    Tevra_Entity_System::SetPendingClientGuid(100290);
    GLYNT_ClientEntity_MPHillZone xHill;
    Deliver(xHill, GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_MPHillZone);
    GLYNT_HUDItem xRoot(nullptr);
    auto* pxMarker = TEVRA_NEW GLYNT_HUDItem_HillZoneMarker(&xRoot, 0);
    pxMarker->SetZone(xHill.GetGuid());
    // Starting values that no valid answer has, so a result the marker failed to write would show
    // in the comparisons.
    s32 iFirst = -1, iSecond = -1;
    f32 fFill = -1.0f;
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    xHill.UpdateActive();
    EXPECT_FALSE(pxMarker->GetZoneState(iFirst, iSecond, fFill)) << "a hill out of play";

    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TKOTH);
    xHill.UpdateActive();
    ASSERT_TRUE(pxMarker->GetZoneState(iFirst, iSecond, fFill));
    // With nobody there alpha's share would be 0 divided by 0, so the marker reports no teams and
    // an empty fill instead.
    EXPECT_EQ(std::make_tuple(iFirst, iSecond, fFill), std::make_tuple(0, 0, 0.0f)) << "nobody on it";
    // The two bytes are the alpha and beta counts. Three against one gives 3 / 4 = 0.75, which a
    // float holds exactly, so the comparison needs no tolerance.
    Deliver(xHill, TEVRA_MSG_CLIENTUPDATE, {3, 1}, 2.0f, GLYNTEntityClass_MPHillZone);
    ASSERT_TRUE(pxMarker->GetZoneState(iFirst, iSecond, fFill));
    EXPECT_EQ(std::make_tuple(iFirst, iSecond, fFill), std::make_tuple(4, 5, 0.75f));
}

TEST_F(MPZoneTest, TheGamePageGivesItsTwoHillMarkersToTheFirstTwoHillsInPlay)
{
    GLYNT_MPHillZone_CreateData xData;
    xData.m_xZone.m_uGameTypeMask = 160;
    std::vector<u8> xBytes(xData.GetSize());
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xData.Write(xWriter);
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TKOTH);
    std::vector<std::unique_ptr<GLYNT_ClientEntity_MPHillZone>> xHills;
    for (Tevra_Guid uGuid : {100290u, 100291u, 100292u})
    {
        Tevra_Entity_System::SetPendingClientGuid(uGuid);
        xHills.push_back(std::make_unique<GLYNT_ClientEntity_MPHillZone>());
        Deliver(*xHills.back(), GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_MPHillZone);
        xHills.back()->UpdateActive();
    }
    GLYNT_HUDItem xRoot(nullptr);
    auto* pxPage = TEVRA_NEW GLYNT_HUDItem_GamePage(&xRoot, 0, 1);
    pxPage->Open();
    InputRefusalCapture xRefusals;
    xRoot.Update();
    // Two different entries, neither of them the unregistered GUID, mean that both markers are in
    // use and do not share a hill.
    std::set<Tevra_Guid> xMarked;
    for (s32 i = 0; i < GLYNT_HUDItem_GamePage::NUM_HILL_MARKERS; ++i)
        xMarked.insert(pxPage->GetHillMarker(i)->GetZone());
    EXPECT_EQ(xMarked.size(), 2u);
    EXPECT_EQ(xMarked.count(TEVRA_GUID_UNREGISTERED), 0u);
    // The third hill in play gets no marker; the surplus is told once a run.
    EXPECT_LE(xRefusals.Count(), 1u);
}

TEST_F(MPZoneTest, TheHillCreateMessageMustHoldExactlyItsBoxes)
{
    GLYNT_MPHillZone_CreateData xData;
    xData.m_xZone.m_uGameTypeMask = 160;
    xData.m_uAlpha = 2;
    xData.m_uBeta = 1;
    xData.m_iHillIndex = 1;
    xData.m_xBoxes.resize(2);
    xData.m_xBoxes[1].m_xBounds = Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 1.0f, 0.0f, 7.0f);
    std::vector<u8> xBytes(xData.GetSize());
    // The part in front of the boxes takes 96 bytes and each box 40, six bounds and four rotation
    // values of 4 bytes each.
    ASSERT_EQ(xBytes.size(), 96u + 80u);
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    xData.Write(xWriter);
    GLYNT_ClientEntity_MPHillZone xHill;
    Deliver(xHill, GLYNT_MSG_CLIENTCREATE, xBytes, 1.0f, GLYNTEntityClass_MPHillZone);
    EXPECT_EQ(xHill.GetHillIndex(), 1);
    EXPECT_EQ(xHill.GetControllingTeam(), 4);
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_TKOTH);
    // Lies on the far face of the second box, whose z reaches 7, so it also shows that the boxes
    // after the first are read from the message.
    EXPECT_TRUE(xHill.IsPointInZone(Tevra_Vector_3(0.0f, 0.0f, 7.0f)));

    // Counts whose lead stays the same keep the flag; a tie turns it neutral.
    const u32 uChanges = xHill.GetModelChanges();
    Deliver(xHill, TEVRA_MSG_CLIENTUPDATE, {3, 2}, 2.0f, GLYNTEntityClass_MPHillZone);
    EXPECT_EQ(xHill.GetModelChanges(), uChanges);
    Deliver(xHill, TEVRA_MSG_CLIENTUPDATE, {2, 2}, 3.0f, GLYNTEntityClass_MPHillZone);
    // Going from 3 against 2 to 2 against 2 ends alpha's lead, and the flag's model changes
    // exactly once for it.
    EXPECT_EQ(xHill.GetModelChanges(), uChanges + 1);
    EXPECT_EQ(xHill.GetControllingTeam(), 0);

    // A message one byte short of its count, or a count past its bytes, is refused whole.
    AssertCapture xCapture;
    for (u32 uCount : {2u, 3u})
    {
        std::vector<u8> xBad = xBytes;
        // Byte 92 holds the box count. With 2 the message is cut to 175 bytes where 176 are
        // needed; with 3 it keeps its 176 bytes where 216 would be needed.
        xBad[92] = static_cast<u8>(uCount);
        if (uCount == 2)
            xBad.pop_back();
        GLYNT_ClientEntity_MPHillZone xRefused;
        Deliver(xRefused, GLYNT_MSG_CLIENTCREATE, xBad, 1.0f, GLYNTEntityClass_MPHillZone);
        // The message names index 1 and mask 160, so finding both still 0 shows that nothing was
        // taken over before the size was checked.
        EXPECT_EQ(xRefused.GetHillIndex(), 0) << uCount;
        EXPECT_EQ(xRefused.GetGameTypeMask(), 0u) << uCount;
    }
    EXPECT_EQ(xCapture.Count(), 2u);
}
