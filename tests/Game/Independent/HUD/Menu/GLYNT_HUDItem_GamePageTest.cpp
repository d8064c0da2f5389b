// The game page and its widgets: what the page holds for one player and for a split screen, the game-info copy
// opening from the middle, the zone marker's bar, an entity marker's place on the screen, the chat line's cursor
// and the vote notice.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GamePage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameTextKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Markers.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TeamCounter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ZoneMarkers.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Support/CoreDataGuard.h"

#include "MenuTestSupport.h"
#include "MenuWidgetFixture.h"

#include <string>

namespace
{
// Builds the game page and its widgets on a root item, runs frames and reads back rectangles,
// colours, visibility and text. The fixture sets a multiplayer game type before each test, because
// the page chooses its widgets from the game type as well as from the class and player count it is
// given. Message boxes and voting are static systems, so each teardown empties them and one test's
// boxes, votes or hooks do not reach the next. Tests that need a network start one in their own
// scope, and the order matters: it runs before the page or vote that depends on it.
class GamePage : public MenuWidgetFixture
{
protected:
    void SetUp() override
    {
        MenuWidgetFixture::SetUp();
        GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_MULTIPLAYER);
    }
    void TearDown() override
    {
        GLYNT_MessageBox_System::Destroy();
        GLYNT_Multiplayer_Voting_System::Reset();
        // Default-built hooks replace those a test installed, so its lambda does not answer in a
        // later test.
        GLYNT_Multiplayer_Voting_System::SetHooks(GLYNT_VotingHooks());
        MenuWidgetFixture::TearDown();
    }
    // A member of the fixture, so it is built before SetUp changes the game type and destroyed
    // after TearDown.
    CoreDataGuard m_xCoreData;
};

// A zone marker whose zone state the test sets.
class GamePageTestZone : public GLYNT_HUDItem_ZoneMarker
{
public:
    using GLYNT_HUDItem_ZoneMarker::GLYNT_HUDItem_ZoneMarker;
    bool IsShown() const override { return m_bKnown; }
    // Fills all three outputs even while the state is unknown and tells through its result whether
    // they count, so the marker has to go by the result and not by the values.
    bool GetZoneState(s32& riFirst, s32& riSecond, f32& rfFill) const override
    {
        riFirst = m_iFirst;
        riSecond = m_iSecond;
        rfFill = m_fFill;
        return m_bKnown;
    }
    // Starts as unknown, so a test can look at the marker as it was made before any side holds the
    // zone.
    bool m_bKnown = false;
    s32 m_iFirst = 0;
    s32 m_iSecond = 0;
    f32 m_fFill = 0.0f;
};

// A missing box and a box without text both give an empty string, so a comparison with an empty
// text cannot tell them apart.
std::u16string GamePageText(const GLYNT_HUDItem_TextButton* pxBox)
{
    return pxBox && pxBox->GetText() ? std::u16string(pxBox->GetText()) : std::u16string();
}
} // namespace

TEST_F(GamePage, ASplitScreenHasBandsAndTheFeedCopyOnePlayerTheTalkersInfoCopyAndVoteNotice)
{
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    struct Case
    {
        s32 iPlayers;
        // Goes both to the page and to GetUnitSize, so the expected band height follows the unit
        // of the same class.
        s32 iClass;
        s32 iBands;
    };
    // Three players leave one quarter of the screen empty, which is why only that case expects a
    // second band.
    for (const Case& rxCase : {Case{2, 1, 1}, Case{3, 2, 2}, Case{4, 2, 1}})
    {
        GLYNT_HUDItem_GamePage xPage(m_pxRoot.get(), rxCase.iClass, rxCase.iPlayers);
        ASSERT_NE(xPage.GetBand(0), nullptr) << rxCase.iPlayers;
        const f32 fUnit = GLYNT_HUD_Settings::GetUnitSize(rxCase.iClass).fY;
        // The band is one unit high and centred on the middle of a 768 high screen, so its top is
        // 384 less half a unit.
        ExpectRect(xPage.GetBand(0)->GetRect(), {0.0f, 384.0f - fUnit * 0.5f, 1024.0f, fUnit}, "the middle band");
        EXPECT_EQ(xPage.GetBand(0)->GetColour(), GLYNT_HUDItem_GamePage::BAND_COLOUR);
        EXPECT_EQ(xPage.GetBand(1) != nullptr, rxCase.iBands == 2) << rxCase.iPlayers;
        if (xPage.GetBand(1))
            ExpectRect(xPage.GetBand(1)->GetRect(), {512.0f, 384.0f, 512.0f, 384.0f}, "the empty quarter");
        EXPECT_NE(xPage.GetEventFeedCopy(), nullptr);
        EXPECT_EQ(xPage.GetTalker(0), nullptr);
        EXPECT_EQ(xPage.GetGameInfoCopy(), nullptr);
        EXPECT_EQ(xPage.GetPlayerCountIndex(), rxCase.iPlayers);
    }
    // The same band in plain numbers, so a wrong unit size cannot hide behind the computed
    // rectangle: 38 high gives a top of 384 - 19 = 365. The temporary page lives to the end of the
    // statement, long enough for its band to be read.
    ExpectRect(GLYNT_HUDItem_GamePage(m_pxRoot.get(), 1, 2).GetBand(0)->GetRect(), {0.0f, 365.0f, 1024.0f, 38.0f});

    GLYNT_HUDItem_GamePage xSingle(m_pxRoot.get(), 0, 1);
    EXPECT_EQ(xSingle.GetBand(0), nullptr);
    EXPECT_EQ(xSingle.GetEventFeedCopy(), nullptr);
    EXPECT_NE(xSingle.GetGameInfoCopy(), nullptr);
    EXPECT_NE(xSingle.GetVoteNotice(), nullptr);
    for (s32 i = 0; i < GLYNT_HUDItem_GamePage::NUM_TALKERS; ++i)
        EXPECT_NE(xSingle.GetTalker(i), nullptr) << i;
    EXPECT_NE(xSingle.GetClock(), nullptr);
    EXPECT_EQ(xSingle.GetPlayer(), static_cast<s32>(Tevra_Network::GetClientGuid()));

    // A campaign game on a network has nothing on its page.
    GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_CAMPAIGN);
    GLYNT_HUDItem_GamePage xCampaign(m_pxRoot.get(), 0, 1);
    // The single-player page above had a clock with the same arguments on the same network, so the
    // game type alone accounts for the missing one.
    EXPECT_EQ(xCampaign.GetClock(), nullptr);
    EXPECT_EQ(xCampaign.GetHillMarker(0), nullptr);
}

TEST_F(GamePage, TheBombModesShowBothSidesSiteCountsAndTheFeedCopyEndsLeftOfThem)
{
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SAD);
    // Never deleted here, since the root owns it.
    auto* pxPage = TEVRA_NEW GLYNT_HUDItem_GamePage(m_pxRoot.get(), 1, 2);
    pxPage->Open();
    for (s32 i = 0; i < 5; ++i)
        Frame();
    GLYNT_HUDItem_BombSiteCounter* pxAlpha = pxPage->GetBombSiteCounter(0);
    GLYNT_HUDItem_BombSiteCounter* pxBeta = pxPage->GetBombSiteCounter(1);
    ASSERT_NE(pxAlpha, nullptr);
    ASSERT_NE(pxBeta, nullptr);
    EXPECT_EQ(pxAlpha->GetTeam(), GLYNT_TEAM_MP_ALPHA);
    EXPECT_EQ(pxBeta->GetTeam(), GLYNT_TEAM_MP_BETA);
    EXPECT_TRUE(pxAlpha->IsVisible());
    EXPECT_TRUE(pxBeta->IsVisible());
    EXPECT_EQ(pxPage->GetCountersShown(), 2);
    EXPECT_EQ(pxAlpha->GetCount(), 0) << "no sites on this machine";
    ExpectRect(pxAlpha->GetRect(), {834.0f, 364.0f, 40.0f, 40.0f}, "side 4's counter");
    // One counter's width and the gap to the left of the first: 834 - 40 - 3 = 791.
    ExpectRect(pxBeta->GetRect(), {791.0f, 364.0f, 40.0f, 40.0f}, "side 5's, its width and a gap further left");
    // The feed copy stops a step short of each counter shown (the hill's step is 40 + 3).
    const GLYNT_HUDRect xCopy = pxPage->GetEventFeedCopy()->GetRect();
    // Two counters take 86 off, so the right edge is at 834 - 86 = 748, clear of the second
    // counter at 791.
    EXPECT_FLOAT_EQ(xCopy.fX + xCopy.fWidth, 834.0f - 2.0f * 43.0f);

    GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_TDM);
    // The page is not rebuilt. It takes up the new game type during these frames, hides both
    // counters and gives the feed copy their room back.
    for (s32 i = 0; i < 5; ++i)
        Frame();
    EXPECT_FALSE(pxAlpha->IsVisible());
    EXPECT_FALSE(pxBeta->IsVisible());
    const GLYNT_HUDRect xWide = pxPage->GetEventFeedCopy()->GetRect();
    EXPECT_FLOAT_EQ(xWide.fX + xWide.fWidth, 834.0f);
}

TEST_F(GamePage, TheGameInfoCopyOpensFromTheMiddleWhenALineArrives)
{
    // With no local player there is no game-info box: the search for one ends at the shared feed.
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(1u << GLYNT_MESSAGEBOX_EVENTFEED));
    auto* pxPage = TEVRA_NEW GLYNT_HUDItem_GamePage(m_pxRoot.get(), 0, 1);
    pxPage->Open();
    GLYNT_HUDItem_ValueText* pxCopy = pxPage->GetGameInfoCopy();
    ASSERT_NE(pxCopy, nullptr);
    for (s32 i = 0; i < 10; ++i)
        Frame();
    // Closed means 2 wide about the middle of the screen: 512 - 1 = 511. The height is already the
    // full 48, so only the width opens.
    ExpectRect(pxCopy->GetRect(), {511.0f, 628.0f, 2.0f, 48.0f}, "closed with no line");
    EXPECT_FALSE(pxCopy->IsVisible());

    ASSERT_TRUE(GLYNT_MessageBox_System::ShowText(u"Alpha holds the hill", GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT, 0.0f));
    Frame();
    EXPECT_TRUE(pxCopy->IsVisible());
    EXPECT_EQ(GamePageText(pxCopy), u"Alpha holds the hill");
    // Bounds instead of an exact width, so the check does not depend on how fast the box opens.
    EXPECT_GT(pxCopy->GetRect().fWidth, 2.0f);
    EXPECT_LT(pxCopy->GetRect().fWidth, 512.0f) << "it grows, not jumps";
    for (s32 i = 0; i < 10; ++i)
        Frame();
    // Fully open it keeps the same middle, 256 + 512 / 2 = 512, which shows that it grew to both
    // sides equally.
    ExpectRect(pxCopy->GetRect(), {256.0f, 628.0f, 512.0f, 48.0f}, "open");
}

TEST_F(GamePage, AZoneMarkersBarTakesTheTeamsColoursAndTheFillOnlyWhileItsStateIsKnown)
{
    auto* pxMarker = TEVRA_NEW GamePageTestZone(m_pxRoot.get(), 0);
    pxMarker->MoveTo({100.0f, 100.0f, 56.0f, 56.0f}, true);
    const u32 uPlain = GLYNT_Font_System::GetColour(3, 1.0f);
    Frame();
    EXPECT_EQ(pxMarker->GetPart(0)->GetColour(), uPlain) << "unknown: as made";
    EXPECT_EQ(pxMarker->GetFill(), 0.0f);

    // Three alpha players and one beta on a hill.
    pxMarker->m_bKnown = true;
    // The side numbers are also the text types whose colours the two parts must take, as the
    // expectations below show.
    pxMarker->m_iFirst = 4;
    pxMarker->m_iSecond = 5;
    // Three of four players gives 3 / 4 = 0.75. Nothing is counted here; the marker has to pass on
    // the fill it is handed.
    pxMarker->m_fFill = 0.75f;
    Frame();
    EXPECT_EQ(pxMarker->GetPart(0)->GetColour(), GLYNT_Font_System::GetTextTypeColour(4, 1.0f));
    EXPECT_EQ(pxMarker->GetPart(1)->GetColour(), GLYNT_Font_System::GetTextTypeColour(5, 1.0f));
    EXPECT_EQ(pxMarker->GetFill(), 0.75f);
    // The bar is inset by three margins a side; the emblem lies in front of it and the rim behind.
    DrawRoot();
    EXPECT_EQ(pxMarker->GetEmblem()->GetLayer(), GLYNT_HUDItem_ZoneMarker::LAYER_EMBLEM);
    EXPECT_EQ(pxMarker->GetRim()->GetLayer(), GLYNT_HUDItem_ZoneMarker::LAYER_RIM);
    // An inset of 0.29 on each side leaves 1 - 2 * 0.29 = 0.42 of the marker. For 56 that is a
    // start at 100 + 16.24 and a size of 23.52.
    ExpectRect(pxMarker->GetRim()->GetAbsoluteRect(), {100.0f + 56.0f * 0.29f, 100.0f + 56.0f * 0.29f,
                                                       56.0f * 0.42f, 56.0f * 0.42f}, "the rim");

    // A marker that moves without changing its size takes its bar along.
    pxMarker->MoveTo({300.0f, 100.0f, 56.0f, 56.0f}, true);
    Frame();
    DrawRoot();
    // The size stayed 56 by 56 on purpose: a bar placed again only on a change of size would be
    // left behind and fail here.
    EXPECT_NEAR(pxMarker->GetPart(1)->GetAbsoluteRect().fX, 300.0f, 1e-3f);
}

TEST_F(GamePage, AnEntityMarkerStandsOnItsPointAndIsLeftOutNearBehindOrFarOffTheAxis)
{
    // The camera table is static, so the test starts from a reset one and resets it again at the
    // end.
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetAspectRatio(4.0f / 3.0f);
    Tevra_Camera::SetViewport(1.0f, 1.0f, 0.0f, 0.0f);
    Tevra_Camera::SetProjectionVertical(Tevra_Camera::DEFAULT_VERTICAL_FOV, 1.0f);
    // At the origin with no rotation, a point's coordinates are its offsets from the camera, with
    // positive z ahead.
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
    // Read after the projection is set, because the expected width of the first case is computed
    // from it.
    const f32 fCot = Tevra_Camera::GetCurrent().m_fCotHalfHorizontal;
    struct Case
    {
        const char* pcWhat;
        Tevra_Vector_3 xPoint;
        f32 fSize;
        bool bShown;
        f32 fWidth;
    };
    // The width shrinks with distance but is held between 16 and 48. The last point is atan(10 /
    // 5), about 63 degrees, off the axis and so just outside the limit of 60.
    const Case axCases[] = {
        {"ahead", {0.0f, 0.0f, 20.0f}, 1.0f, true, 768.0f * fCot / 20.0f},
        {"far: the least width", {0.0f, 0.0f, 200.0f}, 1.0f, true, 16.0f},
        {"near: the greatest width", {0.0f, 0.0f, 2.0f}, 1.5f, true, 48.0f},
        {"one unit away", {0.0f, 0.0f, 1.0f}, 1.0f, false, 0.0f},
        {"behind", {0.0f, 0.0f, -20.0f}, 1.0f, false, 0.0f},
        {"more than 60 degrees off", {10.0f, 0.0f, 5.0f}, 1.0f, false, 0.0f},
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_HUDRect xRect{};
        ASSERT_EQ(GLYNT_HUDItem_EntityMarker::PlaceOnScreen(rxCase.xPoint, rxCase.fSize, xRect), rxCase.bShown)
            << rxCase.pcWhat;
        if (!rxCase.bShown)
            continue;
        // A square standing on the middle of the screen.
        EXPECT_NEAR(xRect.fWidth, rxCase.fWidth, 1e-3f) << rxCase.pcWhat;
        EXPECT_NEAR(xRect.fHeight, xRect.fWidth, 1e-3f) << rxCase.pcWhat;
        EXPECT_NEAR(xRect.fX + xRect.fWidth * 0.5f, 512.0f, 1e-2f) << rxCase.pcWhat;
        EXPECT_NEAR(xRect.fY + xRect.fHeight, 384.0f, 1e-2f) << rxCase.pcWhat;
    }
    // In the top half of a split screen the point ahead stands in the middle of that half.
    Tevra_Camera::SetViewport(1.0f, 0.5f, 0.0f, 0.0f);
    GLYNT_HUDRect xSplit{};
    ASSERT_TRUE(GLYNT_HUDItem_EntityMarker::PlaceOnScreen({0.0f, 0.0f, 20.0f}, 1.0f, xSplit));
    EXPECT_NEAR(xSplit.fX + xSplit.fWidth * 0.5f, 512.0f, 1e-2f);
    // The upper half is 384 high, so its middle is at 192. It keeps the full width, so x stays at
    // 512.
    EXPECT_NEAR(xSplit.fY + xSplit.fHeight, 192.0f, 1e-2f);
    Tevra_Camera::ResetTable();
}

TEST_F(GamePage, TheChatLineShowsItsCursorUnlessTooLongForTheMarks)
{
    auto* pxInput = TEVRA_NEW GLYNT_HUDItem_ChatInput(m_pxRoot.get(), 0, 10);
    struct Case
    {
        const char16_t* pwcLine;
        u32 uCursor;
        std::u16string xShown;
    };
    // One mark shows a cursor inside the line; at the end two more follow it. With a capacity of
    // 10, six characters and three marks make 9 and fit, while seven would make 10, so the marks
    // are dropped.
    const Case axCases[] = {
        {u"", 0, u"\uEAA1\uEA90\uEAA0"},
        {u"abcdef", 6, u"abcdef\uEAA1\uEA90\uEAA0"},
        {u"abcdefg", 7, u"abcdefg"}, // capacity - 3: no room for the marks
        {u"abcdef", 2, u"ab\uEAA1cdef"},
        {u"%s%n", 4, u"%s%n\uEAA1\uEA90\uEAA0"}, // never read as a format
    };
    for (const Case& rxCase : axCases)
    {
        // One widget goes through all the cases, so each call has to replace the whole earlier
        // text, marks included.
        pxInput->ShowLine(rxCase.pwcLine, rxCase.uCursor);
        EXPECT_EQ(GamePageText(pxInput), rxCase.xShown);
    }
    // A null line clears the text altogether, unlike the empty line above, which still shows the
    // cursor marks.
    pxInput->ShowLine(nullptr, 0);
    EXPECT_EQ(GamePageText(pxInput), u"");
}

TEST_F(GamePage, TheVoteNoticeShowsText1046OnlyWhileAVoteRuns)
{
    WriteTexts({{GLYNT_HUDItem_VoteNotice::TEXT_VOTE, u"Vote in progress"}});
    auto* pxNotice = TEVRA_NEW GLYNT_HUDItem_VoteNotice(m_pxRoot.get());
    Frame();
    EXPECT_FALSE(pxNotice->IsVisible());
    EXPECT_FALSE(GLYNT_HUDItem_VoteNotice::IsShown());

    // A host's player asks to vote another off.
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    GLYNT_VotingHooks xHooks;
    // Counts every player as one of the server's, whatever the guid. Without a capture the lambda
    // converts to the plain function pointer the hook needs.
    xHooks.pfnIsServerPlayer = [](Tevra_Guid) { return true; };
    GLYNT_Multiplayer_Voting_System::SetHooks(xHooks);
    GLYNT_Multiplayer_Voting_System::AddVoter(1000);
    GLYNT_Multiplayer_Voting_System::AddVoter(1001);
    GLYNT_Multiplayer_Voting_System::StartPlayerVote(1000, 1001);
    // Asks the voting state and not this notice. The test stops here if no vote began, since the
    // text below would then mean nothing.
    ASSERT_TRUE(GLYNT_HUDItem_VoteNotice::IsShown());
    pxNotice->SetVisible(true, true);
    Frame();
    EXPECT_TRUE(pxNotice->IsVisible());
    EXPECT_EQ(GamePageText(pxNotice), u"Vote in progress");
}

TEST_F(GamePage, ATalkerSlotShowsWithoutANetworkAndOnANetworkOnlyWhileSomeoneTalks)
{
    // Made before the network starts, so one slot is seen in both states.
    auto* pxTalker = TEVRA_NEW GLYNT_HUDItem_VoiceTalker(m_pxRoot.get(), 0, 0);
    EXPECT_TRUE(pxTalker->IsShown()) << "no network: the page shows its talkers";
    EXPECT_EQ(pxTalker->GetShownPlayer(), TEVRA_GUID_UNREGISTERED);

    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    Frame();
    EXPECT_EQ(GamePageText(pxTalker), u"\uE887");
    EXPECT_FALSE(pxTalker->IsFocused());
    // Only one frame has run, so a slot begins as long silent and does not first show for a while.
    EXPECT_GT(pxTalker->GetSilenceTime(), GLYNT_HUDItem_VoiceTalker::SILENCE_START_SECONDS);
    EXPECT_FALSE(pxTalker->IsShown()) << "long silent";
}
