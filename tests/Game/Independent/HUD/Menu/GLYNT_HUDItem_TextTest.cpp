// Text buttons and boxes: fitting the text to its rectangle, the buffered box's capacity, the localised box's
// lookup, the game clock, and the announcement ticker's queue and player names.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextKinds.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include "MenuTestSupport.h"
#include "MenuWidgetFixture.h"

#include <string>

namespace
{
using MenuText = MenuWidgetFixture;
} // namespace

TEST_F(MenuText, TextShrinksToFitButNotBelowItsMinimum)
{
    auto* pxBox = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(m_pxRoot.get(), 64);
    pxBox->m_xMargins = {0.0f, 0.0f};
    pxBox->m_fTextScale = 1.0f;
    struct Case
    {
        const char* pcWhat;
        f32 fWidth;
        u32 uExtraFlags;
        f32 fScale;
    };
    // 10 pixels a character, 16 high, no spacing.
    const Case axCases[] = {
        {"fits", 400.0f, 0, 1.0f},
        {"half", 50.0f, 0, 0.5f},
        {"far too long", 10.0f, 0, 0.3f},
        {"not fitted", 10.0f, GLYNT_HUDItem_TextButton::FLAG_NO_FIT, 1.0f},
    };
    for (const Case& rxCase : axCases)
    {
        pxBox->m_uFlags = GLYNT_HUDItem_TextButton::DEFAULT_FLAGS | rxCase.uExtraFlags;
        pxBox->MoveTo({0.0f, 0.0f, rxCase.fWidth, 40.0f}, true);
        pxBox->SetText(u"%s", u"ABCDEFGHIJ");
        Frame();
        DrawRoot();
        EXPECT_NEAR(pxBox->m_fDrawnScale, rxCase.fScale, 1e-4f) << rxCase.pcWhat;
        EXPECT_FALSE(m_xQuads.empty()) << rxCase.pcWhat;
    }
    // Growing is bounded by the maximum.
    pxBox->m_uFlags = (GLYNT_HUDItem_TextButton::DEFAULT_FLAGS & ~GLYNT_HUDItem_TextButton::FLAG_SHRINK) |
                      GLYNT_HUDItem_TextButton::FLAG_GROW;
    pxBox->MoveTo({0.0f, 0.0f, 1000.0f, 700.0f}, true);
    Frame();
    DrawRoot();
    EXPECT_FLOAT_EQ(pxBox->m_fDrawnScale, 3.0f);
    // Hidden text draws nothing.
    pxBox->m_uFlags |= GLYNT_HUDItem_TextButton::FLAG_HIDDEN;
    DrawRoot();
    EXPECT_TRUE(m_xQuads.empty());
}

TEST_F(MenuText, ABufferedBoxKeepsToItsCapacity)
{
    auto* pxEmpty = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(m_pxRoot.get(), 0);
    pxEmpty->SetText(u"%d", 12345);
    EXPECT_EQ(pxEmpty->GetText(), nullptr);
    pxEmpty->ClearText();
    auto* pxBox = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(m_pxRoot.get(), 6);
    pxBox->MoveTo({0.0f, 0.0f, 500.0f, 40.0f}, true);
    pxBox->SetText(u"%d-%s", 12345, u"six");
    EXPECT_EQ(std::u16string(pxBox->GetText()), u"12345");
    pxBox->SetLiteralText(u"%s%n");
    EXPECT_EQ(std::u16string(pxBox->GetText()), u"%s%n") << "a literal text is never read as a format";
    pxBox->ClearText();
    EXPECT_EQ(std::u16string(pxBox->GetText()), u"");
    Frame();
    DrawRoot();
    EXPECT_TRUE(m_xQuads.empty()) << "neither an empty text nor a box without a buffer draws";
}

TEST_F(MenuText, ALocalisedBoxShowsItsGameText)
{
    WriteTexts({{1037, u"Rookie"}});
    auto* pxBox = TEVRA_NEW GLYNT_HUDItem_LocalisedTextBox(m_pxRoot.get(), 1037, 0);
    EXPECT_EQ(std::u16string(pxBox->GetText()), u"Rookie");
    pxBox->ClearText();
    EXPECT_EQ(std::u16string(pxBox->GetText()), u" ") << "text 0 is a single space";
    // A page the text files did not bring is reported, not asserted, and shows nothing.
    pxBox->SetTextID(1, 0x5EB5EB5E);
    const u32 uReports = Tevra_InputRefusal::GetReportCount();
    EXPECT_EQ(std::u16string(pxBox->GetText()), u"");
    EXPECT_GT(Tevra_InputRefusal::GetReportCount(), uReports);
}

TEST_F(MenuText, TheClockWarnsForTheLastHalfMinuteOfATimeLimit)
{
    auto* pxClock = TEVRA_NEW GLYNT_HUDItem_GameClock(m_pxRoot.get());
    const u32 uPlain = GLYNT_Font_System::GetColour(5, 1.0f);
    struct Case
    {
        f32 fSeconds;
        bool bTimeLimit;
        const char16_t* pwcText;
        bool bWarning;
    };
    const Case axCases[] = {
        {29.5f, true, u"\uE872 0:00:29", true},
        {30.0f, true, u"\uE872 0:00:30", false},
        {29.5f, false, u"\uE872 0:00:29", false},
        {3725.9f, false, u"\uE872 1:02:05", false},
    };
    for (const Case& rxCase : axCases)
    {
        pxClock->ShowClock(rxCase.fSeconds, rxCase.bTimeLimit);
        EXPECT_EQ(std::u16string(pxClock->GetText()), rxCase.pwcText);
        EXPECT_EQ(pxClock->m_uColour, rxCase.bWarning ? 0xFFFFFFFFu : uPlain) << rxCase.fSeconds;
        EXPECT_EQ(pxClock->IsFocused(), rxCase.bWarning) << rxCase.fSeconds;
    }
}

TEST_F(MenuText, ALoneAnnouncementShowsFourSecondsAndAQueuedOneTwo)
{
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    WriteTexts({{1290, u"Alpha holds"}, {1295, u"Bravo holds"}, {1299, u"Overtime"}, {1300, u"Sudden death"}});
    auto* pxTicker = TEVRA_NEW GLYNT_HUDItem_AnnouncementTicker(m_pxRoot.get(), 0);

    // Frames of 0.1 s until the front announcement changes: how long it was shown, to a frame.
    const auto ShownFor = [&]() {
        const s32 iFront = pxTicker->GetQueuedText(0);
        f32 fSeconds = 0.0f;
        while (pxTicker->GetQueuedText(0) == iFront && fSeconds < 10.0f)
        {
            Frame(100);
            fSeconds += 0.1f;
        }
        return fSeconds;
    };
    pxTicker->Post(1299, 0);
    Frame(0);
    EXPECT_EQ(std::u16string(pxTicker->GetText()), u"Overtime");
    EXPECT_NEAR(ShownFor(), 4.0f, 0.11f) << "alone";

    pxTicker->Post(1299, 0);
    pxTicker->Post(1300, 0);
    EXPECT_NEAR(ShownFor(), 2.0f, 0.11f) << "with another waiting";
    EXPECT_NEAR(ShownFor(), 4.0f, 0.11f) << "the last one alone again";

    // A replacing group keeps one place in the queue.
    pxTicker->Post(1295, 0);
    pxTicker->Post(1299, 0);
    pxTicker->Post(1290, 0);
    ASSERT_EQ(pxTicker->GetQueuedCount(), 2u);
    EXPECT_EQ(pxTicker->GetQueuedText(0), 1290) << "took 1295's place";
    EXPECT_TRUE(pxTicker->IsActive());
    pxTicker->ClearText();
    EXPECT_FALSE(pxTicker->IsActive());

    // The queue holds sixteen; the seventeenth is reported and dropped, and the game goes on.
    for (s32 i = 0; i < 16; ++i)
        pxTicker->Post(1299, 0);
    const u32 uReports = Tevra_InputRefusal::GetReportCount();
    pxTicker->Post(1300, 0);
    EXPECT_EQ(pxTicker->GetQueuedCount(), 16u);
    EXPECT_GT(Tevra_InputRefusal::GetReportCount(), uReports);
}

TEST_F(MenuText, AnnouncementsAreQueuedOnlyOnAnExternalNetwork)
{
    auto* pxTicker = TEVRA_NEW GLYNT_HUDItem_AnnouncementTicker(m_pxRoot.get(), 0);
    pxTicker->Post(1299, 0);
    pxTicker->SetPersistentText(1300);
    EXPECT_FALSE(pxTicker->IsActive());
}

TEST_F(MenuText, APlayersDeedGoesToTheEventFeedAndIsNeverQueued)
{
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(1u << GLYNT_MESSAGEBOX_EVENTFEED));
    WriteTexts({{592, u"%s scored"}});
    auto* pxTicker = TEVRA_NEW GLYNT_HUDItem_AnnouncementTicker(m_pxRoot.get(), 0);
    // Nobody present answers to the GUID: no line, and nothing waits in the ticker.
    pxTicker->Post(592, 1000 - TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(pxTicker->GetQueuedCount(), 0u);
    EXPECT_EQ(std::u16string(GLYNT_MessageBox_System::GetBoxText(5, TEVRA_GUID_CLIENT, 0)), u"");
    // The feed takes the lines the ticker hands it.
    EXPECT_TRUE(GLYNT_GameContext::ShowEventFeedText(u"Bravo scored"));
    EXPECT_EQ(std::u16string(GLYNT_MessageBox_System::GetBoxText(5, TEVRA_GUID_CLIENT, 0)), u"Bravo scored");
    GLYNT_MessageBox_System::Destroy();
    EXPECT_FALSE(GLYNT_GameContext::ShowEventFeedText(u"Bravo scored again"));
}

TEST_F(MenuText, AnAnnouncementNamesItsPlayerByGuidLess999)
{
    // The parameter packs the GUID as the message boxes do, so GUIDs up to 999 + 65535 fit in its 16 bits.
    struct Case
    {
        Tevra_Guid uGuid;
        s32 iTeam;
    };
    for (const Case& rxCase : {Case{1000, 4}, Case{65535, 5}, Case{66000, 4}, Case{66534, 5}})
    {
        const u32 uParameter = (static_cast<u32>(rxCase.iTeam) << 16) | (rxCase.uGuid - TEVRA_GUID_UNREGISTERED);
        EXPECT_EQ(GLYNT_HUDItem_AnnouncementTicker::UnpackPlayer(uParameter), rxCase.uGuid);
        EXPECT_EQ(GLYNT_HUDItem_AnnouncementTicker::UnpackTeam(uParameter), rxCase.iTeam);
    }
    // A player who is not present gives the empty text; a text without a player is shown as it stands.
    WriteTexts({{610, u"%s took the flag"}, {1299, u"Overtime"}});
    char16_t awcText[64] = u"unchanged";
    GLYNT_HUDItem_AnnouncementTicker::Format(610, 66000 - TEVRA_GUID_UNREGISTERED, awcText, 64);
    EXPECT_EQ(std::u16string(awcText), u"");
    GLYNT_HUDItem_AnnouncementTicker::Format(1299, 5, awcText, 64);
    EXPECT_EQ(std::u16string(awcText), u"Overtime");
    GLYNT_HUDItem_AnnouncementTicker::Format(0, 5, awcText, 64);
    EXPECT_EQ(std::u16string(awcText), u"");
}
