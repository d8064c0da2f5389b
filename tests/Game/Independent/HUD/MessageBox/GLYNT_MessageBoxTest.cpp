// Message boxes: lines that rise into place, fade and expire; a busy box cutting its head short; the two clocks;
// finding boxes and the table of text entries; announcements; packing two GUIDs; the host's message 0x8066 sent
// and received, and refused when it is malformed.

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentChunks.h"

#include "../../Interface/GameFontFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr f32 FRAME = 0.1f;

class MessageBoxes : public GameFontFixture
{
protected:
    void SetUp() override
    {
        GameFontFixture::SetUp();
        GLYNT_HUD_Sounds::SetPlayer(&m_xSounds);
    }
    void TearDown() override
    {
        GLYNT_MessageBox_System::Destroy();
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
        if (m_bTexts)
            Tevra_LocalisedText::Shutdown();
        GameFontFixture::TearDown();
    }

    // The game's texts: every ID reads "#<ID>" but the few given.
    void LoadTexts(const std::vector<std::pair<s32, std::u16string>>& xGiven)
    {
        std::vector<std::u16string> xTexts(GLYNT_Text_Enums::GLYNT_TEXT_ID_NUM_TAGS, u"");
        for (const auto& [iID, xText] : xGiven)
            xTexts[static_cast<std::size_t>(iID)] = xText;
        Tevra_ChunkWriter xWriter;
        Tevra_ContentChunks::WriteLocalText(xWriter, xTexts);
        xWriter.WriteEndMarker();
        ASSERT_TRUE(xWriter.SaveToFile(m_xTexts / "texts.tvx"));
        ASSERT_TRUE(Tevra_LocalisedText::Initialise((m_xTexts / "texts.tvx").c_str(), 6));
        m_bTexts = true;
    }

    static GLYNT_MessageBox_FrameTimes Times(f32 fReal, f32 fGame)
    {
        GLYNT_MessageBox_FrameTimes xTimes;
        xTimes.fReal = fReal;
        xTimes.fGame = fGame;
        return xTimes;
    }
    // One frame of a box: its update, then its draw.
    static void Frame(GLYNT_MessageBox& rxBox, f32 fReal = FRAME, f32 fGame = FRAME)
    {
        rxBox.Update(Times(fReal, fGame));
        rxBox.Draw(Times(fReal, fGame));
    }
    static bool Show(GLYNT_MessageBox& rxBox, const char16_t* pwcText, s32 iSound = 0)
    {
        GLYNT_MessageBox_TextEntry xEntry;
        xEntry.m_pwcText = pwcText;
        xEntry.m_xStyle.m_iSound = iSound;
        return rxBox.AddLine(xEntry, 0, 0.0f);
    }

    TempFolder m_xTexts;
    bool m_bTexts = false;
    std::vector<s32> m_xPlayed;
    GLYNT_HUD_Sounds::Player m_xSounds = {
        [](s32 eSound, f32, void* pUser) { static_cast<MessageBoxes*>(pUser)->m_xPlayed.push_back(eSound); },
        [](s32, void*) { return -1; }, [](s32, void*) {}, this};
};

// A plain box with the default style (scrolling, fading in and out) over the top half of the safe area.
class PlainBox : public GLYNT_MessageBox
{
public:
    PlainBox() : GLYNT_MessageBox(3, TEVRA_GUID_CLIENT)
    {
        const f32 afRect[4] = {0.1f, 0.1f, 0.9f, 0.5f};
        SetRect(afRect);
    }
};
} // namespace

TEST_F(MessageBoxes, ANewLineRisesFromTheBottomAtASteadyRateAndFadesIn)
{
    PlainBox xBox;
    Frame(xBox); // empty: a new line starts at the bottom edge
    const f32 fHeight = xBox.GetRect()[3] - xBox.GetRect()[1];
    ASSERT_TRUE(Show(xBox, u"Rising"));
    const GLYNT_MessageBox_TextDynamic* pxLine = xBox.GetLine(0);
    EXPECT_FLOAT_EQ(pxLine->GetY(), fHeight);
    EXPECT_FLOAT_EQ(pxLine->GetAlpha(), 0.0f);
    Frame(xBox);
    EXPECT_NEAR(pxLine->GetY(), fHeight - 0.3f * FRAME, 1e-5f);
    Frame(xBox);
    EXPECT_NEAR(pxLine->GetY(), fHeight - 0.6f * FRAME, 1e-5f);
    EXPECT_NEAR(pxLine->GetAlpha(), 0.4f, 1e-5f); // 0.2 s of the 0.5 s fade-in
    for (u32 u = 0; u < 20; ++u)
        Frame(xBox);
    EXPECT_FLOAT_EQ(pxLine->GetY(), 0.0f);
    EXPECT_FLOAT_EQ(pxLine->GetAlpha(), 1.0f);

    // Without scrolling a line stands at its place at once.
    PlainBox xStill;
    GLYNT_MessageBox_TextStyle xStyle = xStill.GetStyle();
    xStyle.m_uDisplayFlags = GLYNT_MessageBox_TextStyle::FLAG_FADE_IN | GLYNT_MessageBox_TextStyle::FLAG_FADE_OUT;
    xStill.SetStyle(xStyle);
    Frame(xStill);
    ASSERT_TRUE(Show(xStill, u"Still"));
    Frame(xStill);
    EXPECT_FLOAT_EQ(xStill.GetLine(0)->GetY(), 0.0f);
}

TEST_F(MessageBoxes, FadesAndGrowthFollowTheLinesTimer)
{
    struct Case
    {
        u32 uFlags;
        f32 fElapsed;
        f32 fAlpha;
        f32 fScale;
    };
    const Case axCases[] = {
        {0x18, 0.0f, 0.0f, 1.0f}, {0x18, 0.5f, 1.0f, 1.0f}, {0x18, 4.5f, 1.0f, 1.0f}, {0x18, 4.75f, 0.5f, 1.0f},
        {0x18, 5.0f, 0.0f, 1.0f},  // gone at the end of its 5 s
        {0x40, 4.9f, 1.0f, 1.8f},  // grows as it fades out
        {0x20, 0.25f, 1.0f, 0.5f}, // grows in over the first half second
        {0x60, 0.25f, 1.0f, 0.5f}, // both: grow-in decides while the line is young
    };
    for (const Case& rxCase : axCases)
    {
        GLYNT_MessageBox_TextEntry xEntry;
        xEntry.m_pwcText = u"Line";
        GLYNT_MessageBox_TextStyle xBox = GLYNT_MessageBox_TextStyle::Default();
        xBox.m_uDisplayFlags = rxCase.uFlags;
        GLYNT_MessageBox_TextDynamic xLine(xEntry, xBox, 0, 0.0f);
        xLine.Tick(0.0f, Times(rxCase.fElapsed, rxCase.fElapsed));
        EXPECT_NEAR(xLine.GetAlpha(), rxCase.fAlpha, 1e-5f) << rxCase.uFlags << " at " << rxCase.fElapsed;
        EXPECT_NEAR(xLine.GetScale(), rxCase.fScale, 1e-5f)
            << rxCase.uFlags << " at " << rxCase.fElapsed;
    }
}

TEST_F(MessageBoxes, AFullFeedDrawsWhatFitsAndCutsItsHeadShort)
{
    GLYNT_MessageBox_EventFeed xFeed(TEVRA_GUID_CLIENT);
    EXPECT_EQ(xFeed.GetLinesToFit(), 4);
    Frame(xFeed);
    for (char16_t wc = u'A'; wc < u'A' + 6; ++wc)
    {
        const char16_t awcText[2] = {wc, 0};
        ASSERT_TRUE(Show(xFeed, awcText));
    }
    Frame(xFeed, 0.0f, 0.0f);
    EXPECT_EQ(xFeed.GetVisibleCount(), 4);
    EXPECT_EQ(std::u16string(xFeed.GetLineText(3)), u"D");
    EXPECT_EQ(std::u16string(xFeed.GetLineText(4)), u""); // not drawn
    Frame(xFeed, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(xFeed.GetLine(0)->GetTimer(), 1.2f); // 3 s cut to its linger time
    EXPECT_FLOAT_EQ(xFeed.GetLine(4)->GetTimer(), 3.0f); // undrawn lines wait with their whole time
    EXPECT_FLOAT_EQ(xFeed.GetLine(5)->GetTimer(), 3.0f);
    // The head leaves after its 1.2 s and the next one moves up.
    for (u32 u = 0; u < 13; ++u)
        Frame(xFeed);
    EXPECT_EQ(xFeed.GetLineCount(), 5);
    EXPECT_EQ(std::u16string(xFeed.GetLine(0)->GetText()), u"B");
}

TEST_F(MessageBoxes, GameTimeLinesWaitWhileTheGameStandsAndRealTimeLinesRun)
{
    GLYNT_MessageBox_EventFeed xFeed(TEVRA_GUID_CLIENT); // real time
    PlainBox xSubtitles;                                 // game time, as the subtitles count
    GLYNT_MessageBox_TextStyle xStyle = xSubtitles.GetStyle();
    xStyle.m_uDisplayFlags |= GLYNT_MessageBox_TextStyle::FLAG_GAME_TIME;
    xSubtitles.SetStyle(xStyle);
    ASSERT_TRUE(Show(xFeed, u"Feed"));
    ASSERT_TRUE(Show(xSubtitles, u"Speech"));
    for (u32 u = 0; u < 10; ++u)
    {
        Frame(xFeed, FRAME, 0.0f);
        Frame(xSubtitles, FRAME, 0.0f);
    }
    EXPECT_NEAR(xFeed.GetLine(0)->GetTimer(), 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(xSubtitles.GetLine(0)->GetTimer(), 5.0f);
}

TEST_F(MessageBoxes, LinesPlayTheirSoundWhenTheyBecomeTheHeadAndABoxHoldsAtMost32)
{
    PlainBox xBox;
    ASSERT_TRUE(Show(xBox, u"First", 4003));
    ASSERT_TRUE(Show(xBox, u"Second", 4004));
    EXPECT_EQ(m_xPlayed, std::vector<s32>{4003});
    for (u32 u = 0; u < 60 && xBox.GetLineCount() == 2; ++u)
        Frame(xBox);
    EXPECT_EQ(m_xPlayed, (std::vector<s32>{4003, 4004}));

    AssertCapture xAsserts;
    while (xBox.GetLineCount() < GLYNT_MessageBox::MAX_LINES)
        ASSERT_TRUE(Show(xBox, u"More"));
    EXPECT_FALSE(Show(xBox, u"One too many"));
    EXPECT_TRUE(xAsserts.HasMessage("Can't cache the messagebox text."));
    EXPECT_EQ(xBox.GetLineCount(), GLYNT_MessageBox::MAX_LINES);
}

TEST_F(MessageBoxes, ShowingMessagesFindsTheBoxOfTheirKindOrAnnouncesThem)
{
    LoadTexts({{528, u"%s joined the game"}, {19, u"Game info"}});
    // A game without local players (a host's shared boxes): the event feed and the bulletin.
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(0x28));
    EXPECT_EQ(GLYNT_MessageBox_System::GetNumBoxes(), 2);
    // Kind 1 has no box of its own here: its line falls back to the shared feed.
    EXPECT_TRUE(GLYNT_MessageBox_System::ShowMessage(19, 0, TEVRA_GUID_CLIENT));
    // A player who is not known reads with an empty name.
    EXPECT_TRUE(GLYNT_MessageBox_System::ShowMessage(528, 5000, TEVRA_GUID_CLIENT));
    GLYNT_MessageBox* pxFeed = GLYNT_MessageBox_System::FindBox(GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT);
    ASSERT_TRUE(pxFeed);
    EXPECT_EQ(std::u16string(GLYNT_MessageBox_System::GetBoxText(5, TEVRA_GUID_CLIENT, 0)), u"Game info");
    EXPECT_EQ(std::u16string(GLYNT_MessageBox_System::GetBoxText(5, TEVRA_GUID_CLIENT, 1)), u" joined the game");
    EXPECT_EQ(std::u16string(GLYNT_MessageBox_System::GetBoxText(5, TEVRA_GUID_CLIENT, 3)), u"");
    EXPECT_EQ(GLYNT_MessageBox_System::GetLineSpace(5, TEVRA_GUID_CLIENT), 2);

    // Announcements never become lines.
    EXPECT_TRUE(GLYNT_MessageBox_System::ShowMessage(1218, 7, TEVRA_GUID_CLIENT));
    EXPECT_EQ(pxFeed->GetLineCount(), 2);
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(GLYNT_MessageBox_System::ShowMessage(500, 0, TEVRA_GUID_CLIENT));
        EXPECT_TRUE(xAsserts.HasMessage("Can't find text entry."));
    }
    // Clearing by kind and player: the shared feed belongs to player 1, so only 999 (everyone) reaches it.
    GLYNT_MessageBox_System::ClearBoxes(0x20, 1234);
    EXPECT_EQ(pxFeed->GetLineCount(), 2);
    GLYNT_MessageBox_System::ClearBoxes(0x20, TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxFeed->GetLineCount(), 0);
}

TEST_F(MessageBoxes, TwoPlayerGUIDsPackIntoOneWordOnlyWhenBothFit)
{
    EXPECT_EQ(GLYNT_MessageBox_System::PackPlayerGUIDs(1000, 1001), 0x00010002u);
    EXPECT_EQ(GLYNT_MessageBox_System::UnpackFirstPlayerGUID(0x00010002u), 1000u);
    EXPECT_EQ(GLYNT_MessageBox_System::UnpackSecondPlayerGUID(0x00010002u), 1001u);
    EXPECT_EQ(GLYNT_MessageBox_System::UnpackSecondPlayerGUID(GLYNT_MessageBox_System::PackPlayerGUIDs(1000, 66533)),
              66533u);
    // GUIDs beyond 16 bits (the host's GUIDs go to 99999) would turn into another player: refused.
    for (const auto& [uFirst, uSecond] : {std::pair<u32, u32>{66534, 1000}, {1000, 99999}, {999, 1000}})
    {
        AssertCapture xAsserts;
        u32 uPacked = 1;
        EXPECT_FALSE(GLYNT_MessageBox_System::PackPlayerGUIDs(uFirst, uSecond, uPacked)) << uFirst << " " << uSecond;
        EXPECT_EQ(uPacked, 0u);
        EXPECT_TRUE(xAsserts.HasMessage("Guid too big"));
    }
}

namespace
{
struct Received
{
    u16 uId;
    Tevra_Guid uTo;
};
std::vector<Received> s_xReceived;
std::vector<std::vector<u8>> s_xReceivedData;
bool Receive(Tevra_Message* pxMessage)
{
    s_xReceived.push_back({pxMessage->GetMessageId(), pxMessage->GetTo()});
    const u8* pucData = static_cast<const u8*>(pxMessage->GetConstData());
    s_xReceivedData.emplace_back(pucData, pucData + pxMessage->GetDataSize());
    return true;
}
bool Ignore(Tevra_Message*)
{
    return true;
}
} // namespace

TEST_F(MessageBoxes, TheHostsMessageCarriesTheIDAndParameterToEveryClient)
{
    s_xReceived.clear();
    s_xReceivedData.clear();
    ASSERT_TRUE(Tevra_Network::Start(false, true, Ignore, Receive, 1, 8, 1, nullptr));
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(0x20));
    EXPECT_TRUE(GLYNT_MessageBox_System::BroadcastMessage(1218, 0x12345678, true));
    Tevra_Network::FlushPending();
    Tevra_Network::Update();
    ASSERT_EQ(s_xReceived.size(), 1u);
    EXPECT_EQ(s_xReceived[0].uId, GLYNT_MSG_MESSAGEBOX);
    EXPECT_EQ(s_xReceived[0].uTo, static_cast<Tevra_Guid>(TEVRA_GUID_CLIENT));
    GLYNT_MessageBox_Message xRecord;
    ASSERT_TRUE(xRecord.Read(s_xReceivedData[0].data(), static_cast<u32>(s_xReceivedData[0].size())));
    EXPECT_EQ(xRecord.uParameter, 0x12345678u);
    EXPECT_EQ(xRecord.uMessageID, 1218u);
    Tevra_Network::Stop();
}

TEST_F(MessageBoxes, AClientRefusesAMessageOfAnotherSizeOrAnUnknownText)
{
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(0x20));
    GLYNT_MessageBox* pxFeed = GLYNT_MessageBox_System::FindBox(GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT);
    struct Case
    {
        std::vector<u8> xData;
        bool bHandled;
    };
    const Case axCases[] = {
        {{0, 0, 0, 0, 0xC2, 0x04, 0}, false},          // 7 bytes
        {{0, 0, 0, 0, 0xC2, 0x04, 0, 0, 0}, false},    // 9 bytes
        {{0, 0, 0, 0, 0xF4, 0x01, 0, 0}, false},       // 500: no such text
        {{7, 0, 0, 0, 0xC2, 0x04, 0, 0}, true},        // 1218: an announcement
    };
    for (const Case& rxCase : axCases)
    {
        RemoteReportCapture xReports;
        std::vector<u8> xData = rxCase.xData;
        Tevra_Message xMessage;
        xMessage.Describe(GLYNT_MSG_MESSAGEBOX, 0, TEVRA_GUID_CLIENT, 0, 0.0f, xData.data(),
                          static_cast<u32>(xData.size()), false);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        EXPECT_EQ(GLYNT_MessageBox_System::HandleMessage(&xMessage), rxCase.bHandled) << xData.size();
        EXPECT_EQ(xReports.Count(), rxCase.bHandled ? 0u : 1u) << xData.size();
    }
    EXPECT_EQ(pxFeed->GetLineCount(), 0);
}

TEST_F(MessageBoxes, AFeedDrawsItsLinesInsideItsRectangle)
{
    GLYNT_MessageBox_EventFeed xFeed(TEVRA_GUID_CLIENT);
    ASSERT_TRUE(Show(xFeed, u"Player joined"));
    m_xQuads.clear();
    Frame(xFeed);
    ASSERT_FALSE(m_xQuads.empty());
    GLYNT_Font_System::Rect xPixels;
    const GLYNT_Font_System::Rect xBox{xFeed.GetRect()[0], xFeed.GetRect()[1], xFeed.GetRect()[2], xFeed.GetRect()[3]};
    GLYNT_Font_System::SafeRectToPixels(xBox, xPixels);
    for (const RecordedQuad& rxQuad : m_xQuads)
    {
        EXPECT_GE(rxQuad.fLeft, xPixels.fLeft - 1.0f);
        EXPECT_GE(rxQuad.fTop, xPixels.fTop - 1.0f);
        EXPECT_LE(rxQuad.fTop, xPixels.fBottom);
    }
}

// Only the host speaks for players: a client's message box for another machine's player (To 3, From that player)
// is refused at the host's gate with the rate-limited report; for its own player it goes through.
TEST_F(MessageBoxes, TheHostsGateRefusesAClientsBoxForAnotherPlayer)
{
    FakeNetworkTransport xTransport;
    ASSERT_TRUE(Tevra_Network::Start(true, true, Ignore, Ignore, 1, 8, 4, nullptr));
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    ASSERT_EQ(iMachine, 1);
    Tevra_Network::OnMachineConnected(1, 1, 0x7F000001, 4000, nullptr, 0);
    const Tevra_Guid uClientsPlayer = 1001;
    ASSERT_EQ(Tevra_Network::FindMachineOfPlayer(uClientsPlayer, false), 1);
    std::vector<u8> xData = {7, 0, 0, 0, 0x10, 0x02, 0, 0}; // 528 "joined"
    const auto Route = [&](Tevra_Guid uFrom) {
        Tevra_Message xMessage;
        xMessage.Describe(GLYNT_MSG_MESSAGEBOX, 0, TEVRA_GUID_PLAYER, uFrom, 0.0f, xData.data(),
                          static_cast<u32>(xData.size()), true);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 1);
        return Tevra_Network_SenderCheck::MayRoute(xMessage);
    };
    RemoteReportCapture xReports;
    EXPECT_FALSE(Route(TEVRA_GUID_FIRST_PLAYER));
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
    EXPECT_TRUE(Route(uClientsPlayer));
    Tevra_Network::Stop();
}
