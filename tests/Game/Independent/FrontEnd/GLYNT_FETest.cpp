// The front end's screen stack, transitions, fades and results, and its menus, over small layouts built in code
// and frames of a fixed length with keys pressed the way the game frame reads them.

#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ControlScreens.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_OptionScreens.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_Screen.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"
#include "Game/Independent/HUD/Menu/MenuTestSupport.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_System.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_UI_TXMLWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using Node = Tevra_UI_TXMLWriter::Node;
// The waits in these tests are counts of this step, so changing it shifts their timing. The 0.5 s
// fade is 10 frames and the 0.2 s enter or leave of a screen is 4.
constexpr f32 FRAME = 0.05f;

// Adds a child of the given type and name with a rect of fixed size, and returns it so that the
// caller can hang further elements under it. Only the y differs between callers: items 50 apart
// and 40 high do not overlap.
Node& Element(Node& rxParent, const char* pcType, const char* pcName, f32 fY = 0.0f)
{
    Node& rxElement = rxParent.Child("UIElement").Attribute("type", pcType).Attribute("name", pcName);
    rxElement.Child("rect").Attribute("x", 100.0f).Attribute("y", fY).Attribute("w", 200.0f).Attribute("h", 40.0f);
    return rxElement;
}

// A page with a menu element of the name, holding items (groups, each with a Text part) named so.
void LoadPage(const char* pcPage, const char* pcMenu, std::initializer_list<const char*> xItems)
{
    // The page is built as a node tree, written to bytes and then read back by the UI system, so
    // the menus under test run on elements that came through the real loader.
    Node xDocument;
    Node& rxRoot = xDocument.Child("UIElement").Attribute("type", "root").Attribute("name", pcPage);
    rxRoot.Child("rect").Attribute("x", 0.0f).Attribute("y", 0.0f).Attribute("w", 1024.0f).Attribute("h", 768.0f);
    Node& rxMenu = Element(rxRoot, "group", pcMenu);
    f32 fY = 0.0f;
    for (const char* pcItem : xItems)
    {
        Node& rxItem = Element(rxMenu, "group", pcItem, fY);
        Element(rxItem, "text", "Text");
        Element(rxItem, "text", "Value");
        fY += 50.0f;
    }
    const std::vector<u8> xBlob = Tevra_UI_TXMLWriter::Write(xDocument);
    // The mark is on for this one load and off again afterwards, so that a later load does not
    // carry it unasked.
    Tevra_UI_System::SetFrontEndMark(true);
    ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBlob.data(), static_cast<u32>(xBlob.size())));
    Tevra_UI_System::SetFrontEndMark(false);
}

// Each test starts from the pages, mission and entry mode loaded here and then calls
// GLYNT_FE::Initialise itself, with false to open the entry screen or true for the in-game set,
// where Start names the screen to open. Tests that need other pages load them before Initialise.
class FrontEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The front end's own layout files are not there: what it needs is loaded below.
        Tevra_FileAccess::Initialise();
        // The UI system has to be up before the first LoadPage below, which loads into it.
        Tevra_UI_System::Initialise();
        // The one mission in the table. With campaign order 0 it is the first of the campaign,
        // which is what the demo menu's Start is expected to choose.
        GLYNT_Mission* pxMission = GLYNT_Mission::Create();
        pxMission->m_uMissionID = 2;
        pxMission->m_strName = "Depot";
        pxMission->m_uCategoryMask = 1u;
        pxMission->m_uCampaignOrder = 0;
        GLYNT_Mission_Table::AddMission(pxMission);
        // Clearing the keys and then sampling them once leaves no key held over from an earlier
        // test, which could otherwise hide or fake the first press.
        Tevra_PC_Input::ClearKeys();
        Tevra_Input::UpdateKeyStates();
        // The order of the items matters: tests reach them by counting arrow presses or by index,
        // here Start 0, Options 1 and Quit 2.
        LoadPage("DemoMenu", "menu", {"Start", "Options", "Quit"});
        LoadPage("OptionsMenu", "menu", {"Audio", "back"});
        LoadPage("PauseMenu", "Menu", {"Resume", "Restart", "Options", "Quit"});
        // "no" is last, at index 1, which is where the box puts its selection when it opens.
        LoadPage("MessageBoxYesNo", "menu", {"yes", "no"});
        LoadPage("EndScreen", "menu", {"Website"});
        // An empty set of hooks replaces whatever an earlier test installed.
        GLYNT_FE::SetHooks(GLYNT_FE::Hooks());
        GLYNT_FE::SetEntryMode(GLYNT_FE::ENTRY_DEMO_MENU);
    }
    // The front end is reset while the UI system still holds the pages its menus use; only then is
    // the UI system shut down. The entry mode and the input mask are process-wide state, so they
    // are put back for the tests that follow.
    void TearDown() override
    {
        GLYNT_FE::Reset();
        GLYNT_FE::SetEntryMode(GLYNT_FE::ENTRY_SPLASH);
        Tevra_UI_System::Shutdown();
        Tevra_PC_Input::ClearKeys();
        Tevra_Input::UpdateKeyStates();
        GLYNT_Input::EnableInputMask(GLYNT_Input::ALL_BITS);
        GLYNT_Mission_Table::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // A frame with nothing pressed, or with one key going down (and up again on the next frame).
    static void Frame(u32 uKey = 0)
    {
        // The key goes down before the states are sampled, so this frame's Update sees it. It goes
        // up after Update, so the release is first sampled on the next frame. Two calls in a row
        // with the same key therefore have no sampled release between them and do not make two
        // presses: put an empty Frame between them. Different keys may follow each other directly.
        if (uKey)
            Tevra_PC_Input::KeyDown(uKey);
        Tevra_Input::UpdateKeyStates();
        // The clock moves on before Update, so the front end sees the new time in the same frame
        // as the new key.
        MenuClock::Frame(FRAME);
        GLYNT_FE::Update();
        if (uKey)
            Tevra_PC_Input::KeyUp(uKey);
    }
    static void Frames(u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            Frame();
    }
    // The cast is unchecked: the id must be that of a menu screen which exists now. GetScreen
    // gives null for a screen that was not made, such as the demo menu after Initialise(true).
    // Fetch the menu again after a Reset and a new Initialise.
    static GLYNT_FE_Menu& MenuOf(s32 iScreen)
    {
        return static_cast<GLYNT_FE_MenuScreen*>(GLYNT_FE_ScreenList::GetScreen(iScreen))->GetMenu();
    }

    // As fixture members these are built before SetUp and destroyed after TearDown, so they span
    // both.
    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
};

// Codes as KeyDown takes them. Letters are passed as their lower-case character, as in Frame('t').
constexpr u32 KEY_DOWN = 296;
constexpr u32 KEY_ENTER = 13;
constexpr u32 KEY_ESCAPE = 27;
} // namespace

// The frames before the first arrow add up to 14, that is 0.7 s: the 0.5 s fade followed by the
// 0.2 s enter. The other tests wait Frames(14) after opening a screen for the same reason.
TEST_F(FrontEnd, APushPlaysTheOldScreensLeaveThenTheNewScreensEnterAndEnterDuringATransitionDoesNothing)
{
    GLYNT_FE::Initialise(false);
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_DEMO_MENU);
    EXPECT_EQ(GLYNT_FE::GetEntryMode(), GLYNT_FE::ENTRY_DEMO_MENU);
    Frames(1);
    GLYNT_FE_Screen* pxDemo = GLYNT_FE_ScreenList::GetScreen(GLYNT_FE_ScreenList::SCREEN_DEMO_MENU);
    EXPECT_TRUE(pxDemo->IsInTransition());
    // Enter while the menu fades and enters: nothing is started.
    Frame(KEY_ENTER);
    EXPECT_EQ(GLYNT_FE::GetTopIndex(), 0);
    // The opening fade is still running 0.1 s in, so IsFading alone would prove nothing. It is the
    // result that tells a fade out to a mission from the fade in.
    EXPECT_FALSE(GLYNT_FE::IsFading() && GLYNT_FE::GetResult() == GLYNT_FE::RESULT_START_MISSION);
    Frames(12); // past the 0.5 s fade and the 0.2 s enter
    ASSERT_FALSE(pxDemo->IsInTransition());
    ASSERT_FALSE(GLYNT_FE::IsBusy());

    Frame(KEY_DOWN); // Options
    EXPECT_EQ(MenuOf(GLYNT_FE_ScreenList::SCREEN_DEMO_MENU).GetSelected(), 1);
    // The push changes the top of the stack in this same frame, while the shown index follows only
    // when the old screen has left: still 0 after 0.15 s of the leave, and 1 by 0.25 s. Code that
    // asks which screen is open and code that asks which is drawn get different answers in
    // between.
    Frame(KEY_ENTER);
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_OPTIONS);
    EXPECT_EQ(GLYNT_FE::GetShownIndex(), 0) << "the demo menu is still shown while it leaves";
    Frame();
    EXPECT_TRUE(pxDemo->IsInTransition());
    Frames(2); // 0.15 s of the 0.2 s leave
    EXPECT_EQ(GLYNT_FE::GetShownIndex(), 0);
    Frames(2);
    EXPECT_EQ(GLYNT_FE::GetShownIndex(), 1) << "the options screen comes after the leave";
    GLYNT_FE_Screen* pxOptions = GLYNT_FE_ScreenList::GetScreen(GLYNT_FE_ScreenList::SCREEN_OPTIONS);
    EXPECT_TRUE(pxOptions->IsInTransition());
    Frame(KEY_ESCAPE); // in its enter transition: ignored
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_OPTIONS);
    Frames(4);
    EXPECT_FALSE(pxOptions->IsInTransition());
    // The same key as before, now that the enter is over: it pops the options screen, and the top
    // is the demo menu again at once, before any leave has played.
    Frame(KEY_ESCAPE);
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_DEMO_MENU);
}

TEST_F(FrontEnd, StartChoosesTheCampaignsFirstMissionAndLeavesWithResultFiveBehindABlackFade)
{
    GLYNT_FE::Initialise(false);
    Frames(14);
    // Start is the selected item when the menu opens, so Enter needs no arrow first.
    Frame(KEY_ENTER);
    EXPECT_TRUE(GLYNT_FE::IsFading());
    // Nine frames after the press are 0.45 s, just short of the fade; the two that follow make
    // 0.55 s, just past it. The request must not be given out before the screen is black.
    Frames(9);
    EXPECT_FALSE(GLYNT_FE::ConsumeRequest()) << "the fade takes 0.5 s";
    Frames(2);
    EXPECT_TRUE(GLYNT_FE::ConsumeRequest());
    // Taking the request clears it, so a caller that polls each frame acts on it a single time.
    // The result and the chosen mission can still be read afterwards.
    EXPECT_FALSE(GLYNT_FE::ConsumeRequest()) << "once";
    EXPECT_EQ(GLYNT_FE::GetResult(), GLYNT_FE::RESULT_START_MISSION);
    EXPECT_EQ(GLYNT_FE::GetChosenMission(), GLYNT_Mission_Table::FindMission(2));
    EXPECT_FALSE(GLYNT_FE::IsActive());
    EXPECT_EQ(GLYNT_FE::GetTopIndex(), -1);
}

TEST_F(FrontEnd, PoppingTheLastScreenLeavesWithResultZeroWithoutBlackAndThePauseMenuResumesOnEscape)
{
    // In a game Initialise opens nothing by itself; the stack stays empty until Start names a
    // screen.
    GLYNT_FE::Initialise(true);
    EXPECT_EQ(GLYNT_FE_ScreenList::GetScreen(GLYNT_FE_ScreenList::SCREEN_DEMO_MENU), nullptr) << "none in a game";
    GLYNT_FE::Start(GLYNT_FE_ScreenList::SCREEN_PAUSE_MENU, false);
    Frames(14);
    Frame(KEY_ESCAPE);
    Frames(11);
    EXPECT_TRUE(GLYNT_FE::ConsumeRequest());
    EXPECT_EQ(GLYNT_FE::GetResult(), GLYNT_FE::RESULT_RESUME);

    // Start works again after the front end has left, without another Initialise.
    GLYNT_FE::Start(GLYNT_FE_ScreenList::SCREEN_OPTIONS, false);
    Frames(14);
    // A pop from code takes the same way out as Escape. The stack is empty at once, but the
    // request comes only after the fade, which 11 frames (0.55 s) cover.
    GLYNT_FE::PopScreen();
    EXPECT_EQ(GLYNT_FE::GetTopIndex(), -1) << "never below -1";
    Frames(11);
    EXPECT_TRUE(GLYNT_FE::ConsumeRequest());
    EXPECT_EQ(GLYNT_FE::GetResult(), GLYNT_FE::RESULT_RESUME);
}

TEST_F(FrontEnd, MissingScreensAndAFullStackAreReportedAndLeaveTheStackAsItWas)
{
    GLYNT_FE::Initialise(true);
    GLYNT_FE::Start(GLYNT_FE_ScreenList::SCREEN_OPTIONS, false);
    {
        // The inner scope ends this capture before the second one below is made, so each message
        // is looked for in its own capture.
        AssertCapture xAsserts;
        GLYNT_FE::PushScreen(15);
        EXPECT_TRUE(xAsserts.HasMessage("FE screen stack - Trying to push a missing screen!"));
        EXPECT_EQ(GLYNT_FE::GetTopIndex(), 0);
    }
    // Counts from 1 because Start has already put one screen on the stack. The same screen may be
    // pushed repeatedly; the stack is then full at index 9, which makes MAX_SCREENS 10, and the
    // push after the loop is the one too many.
    for (u32 u = 1; u < GLYNT_FE::MAX_SCREENS; ++u)
        GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_OPTIONS);
    AssertCapture xAsserts;
    GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_OPTIONS);
    EXPECT_TRUE(xAsserts.HasMessage("FE screen stack overflow!"));
    EXPECT_EQ(GLYNT_FE::GetTopIndex(), 9);
}

TEST_F(FrontEnd, AnEntryModeWithoutAScreenOpensTheDemoMenuInsteadOfAnEmptyStack)
{
    // Replaces the mode chosen in SetUp, and has to come before Initialise, which opens the screen
    // the mode stands for.
    GLYNT_FE::SetEntryMode(1);
    GLYNT_FE::Initialise(false);
    EXPECT_TRUE(GLYNT_FE::IsActive());
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_DEMO_MENU);
}

TEST_F(FrontEnd, RestartingFromACheckpointThatDoesNotExistIsReportedAndLoadsNothing)
{
    // The hooks are lambdas without captures, so what they count and answer has to live in
    // statics. Statics outlast the test body, hence the reset here and again before each case.
    static u32 s_uLoads = 0;
    static u32 s_uRestarts = 0;
    static bool s_bHasCheckpoint = false;
    s_uLoads = s_uRestarts = 0;
    GLYNT_FE::Hooks xHooks;
    xHooks.pfnHasCheckpoint = [] { return s_bHasCheckpoint; };
    xHooks.pfnLoadCheckpoint = [] {
        ++s_uLoads;
        return true;
    };
    xHooks.pfnRestartMission = [] { ++s_uRestarts; };
    GLYNT_FE::SetHooks(xHooks);
    GLYNT_FE::Initialise(true);

    // A restart prefers the checkpoint: with one it loads it, without one it restarts the mission.
    // Asking for the checkpoint outright has no such fallback, so without one neither hook is
    // called and the refusal is reported.
    const struct
    {
        s32 iResult;
        bool bCheckpoint;
        u32 uLoads;
        u32 uRestarts;
        bool bReported;
    } axCases[] = {
        {GLYNT_FE::RESULT_LOAD_CHECKPOINT, false, 0, 0, true},
        {GLYNT_FE::RESULT_LOAD_CHECKPOINT, true, 1, 0, false},
        {GLYNT_FE::RESULT_RESTART, true, 1, 0, false},
        {GLYNT_FE::RESULT_RESTART, false, 0, 1, false},
    };
    for (const auto& rxCase : axCases)
    {
        // The trace number is ten times the result, plus 1 when there is a checkpoint, so a
        // failure names its case.
        SCOPED_TRACE(rxCase.iResult * 10 + rxCase.bCheckpoint);
        s_uLoads = s_uRestarts = 0;
        s_bHasCheckpoint = rxCase.bCheckpoint;
        // Made anew for each case, so the refusal reported in the first case cannot be found in
        // the later ones.
        InputRefusalCapture xRefusals;
        GLYNT_FE::Start(GLYNT_FE_ScreenList::SCREEN_PAUSE_MENU, false);
        // Exit is called directly with the result, in place of choosing a menu item. The hook
        // counts are read only after the fade and ConsumeRequest, so the test does not pin down
        // which of the two calls the hooks.
        GLYNT_FE::Exit(rxCase.iResult, true);
        Frames(11);
        EXPECT_TRUE(GLYNT_FE::ConsumeRequest());
        EXPECT_EQ(s_uLoads, rxCase.uLoads);
        EXPECT_EQ(s_uRestarts, rxCase.uRestarts);
        EXPECT_EQ(xRefusals.HasMessage("No checkpoint save to restart from!"), rxCase.bReported);
    }
}

TEST_F(FrontEnd, AMenuWithEveryItemDisabledReportsOnTheFirstArrowAndKeepsItsSelection)
{
    GLYNT_FE::Initialise(false);
    Frames(14);
    GLYNT_FE_Menu& rxMenu = MenuOf(GLYNT_FE_ScreenList::SCREEN_DEMO_MENU);
    for (const char* pcItem : {"Start", "Options", "Quit"})
        rxMenu.SetItemEnabled(pcItem, false);
    AssertCapture xAsserts;
    // The search for an enabled item goes 0, 1, 2 and back to 0, then gives up. Without that limit
    // a menu with nothing enabled would keep the search going round.
    Frame(KEY_DOWN);
    EXPECT_TRUE(xAsserts.HasMessage("ChangeSelection failed - No enabled menu items!"));
    EXPECT_EQ(rxMenu.GetSelected(), 0) << "three steps from 0 come back to 0";
    // The selection still rests on Start, whose Enter would begin the fade to the mission if the
    // item were enabled.
    Frame(KEY_ENTER);
    EXPECT_FALSE(GLYNT_FE::IsFading()) << "a disabled item does nothing";
}

TEST_F(FrontEnd, TheYesNoBoxAnswersAndPopsAndStartsOnItsLastItem)
{
    GLYNT_FE::Initialise(true);
    GLYNT_FE::Start(GLYNT_FE_ScreenList::SCREEN_OPTIONS, false);
    Frames(14);
    GLYNT_FE::ShowMessageBoxYesNo(u"Title", u"Message");
    EXPECT_EQ(GLYNT_FE::GetMessageBoxAnswer(), GLYNT_FE::MESSAGE_BOX_OPEN);
    // Half a second covers the options screen's leave and the box's enter, 0.2 s each; Enter
    // during either would be ignored.
    Frames(10);
    EXPECT_EQ(MenuOf(GLYNT_FE_ScreenList::SCREEN_MESSAGE_BOX_YES_NO).GetSelected(), 1) << "no";
    // The answer is stored and the box popped in the same frame, so whoever opened the box can
    // read the answer once it is on top again. "no" gives 0 and "yes" gives 1.
    Frame(KEY_ENTER);
    EXPECT_EQ(GLYNT_FE::GetMessageBoxAnswer(), 0u);
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_OPTIONS);
}

// The codes are taken from the ends of the runs and from outside them: the number pad runs from
// 352 to 361 (352 + 9) and the function keys from 368 to 383 (368 + 15). A letter is shown in
// upper case though its code is lower case, and a code with no name gives UNKNOWN, not an empty
// string.
TEST(FrontEndControls, KeyNamesFollowTheTable)
{
    const struct
    {
        s32 iCode;
        const char* pcName;
    } axCases[] = {{0, "VOID"},    {27, "ESC"},   {293, "L-ARROW"}, {'r', "R"},  {';', ";"},        {352, "NUM0"},
                   {361, "NUM9"},  {368, "F1"},   {383, "F16"},     {425, "LMB"}, {431, "WHEEL DOWN"}, {256, "UNKNOWN"},
                   {500, "UNKNOWN"}};
    for (const auto& rxCase : axCases)
    {
        char acName[32];
        GLYNT_FE_ControlScreens::GetKeyName(rxCase.iCode, acName, sizeof(acName));
        EXPECT_STREQ(acName, rxCase.pcName) << rxCase.iCode;
    }
}

// Bind returns the index of the action that lost its key, or -1 when the key was free. The swap
// means no action is left without a key and no key serves two of the actions involved.
TEST(FrontEndControls, AKeyAnotherActionUsesIsSwappedWithIt)
{
    GLYNT_ControlBindings xBindings;
    xBindings.SetDefaults(true);
    // Reload (29, R) takes E from Action (32), which gets R.
    EXPECT_EQ(GLYNT_FE_ControlScreens::Bind(xBindings, 29, 'e'), 32);
    EXPECT_EQ(xBindings.m_aiBindings[29], 'e');
    EXPECT_EQ(xBindings.m_aiBindings[32], 'r');
    // A free key changes nothing else.
    GLYNT_ControlBindings xBefore = xBindings;
    EXPECT_EQ(GLYNT_FE_ControlScreens::Bind(xBindings, 29, 't'), -1);
    xBefore.m_aiBindings[29] = 't';
    EXPECT_EQ(std::memcmp(&xBefore, &xBindings, sizeof(xBindings)), 0);
}

TEST_F(FrontEnd, ACaptureSpansFramesEscapeKeepsTheKeyAndLeavingWithAYesWritesTheProfilesRecord)
{
    for (const char* pcPage : {"ControlsMenu"})
        LoadPage(pcPage, "menu", {"Move", "Shoot", "Interact", "Defaults", "Apply", "back"});
    LoadPage("ShootControlsMenu", "menu", {"FirePrimary", "NextWeapon", "PreviousWeapon", "Reload", "Grenades", "Zoom"});
    GLYNT_FE::Initialise(true);
    // Takes the working copy from the profile's bindings. The screens edit that copy, and the
    // profile keeps its own until the changes are applied.
    GLYNT_FE_ControlScreens::BeginEditing();
    GLYNT_FE::Start(GLYNT_FE_ControlScreens::SCREEN_CONTROLS, false);
    Frames(14);
    Frame(KEY_DOWN); // Shoot
    Frame(KEY_ENTER);
    Frames(10);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ControlScreens::SCREEN_SHOOT);
    // Reload is the fourth item of the page, at index 3, so three presses of Down reach it from
    // FirePrimary.
    for (int i = 0; i < 3; ++i)
    {
        Frame(KEY_DOWN); // to Reload, a press at a time
        Frame();
    }
    Frame(KEY_ENTER);
    // 30 frames are 1.5 s: the capture has no short timeout and takes no key by itself.
    Frames(30); // the capture waits, frame after frame
    // While a capture waits it takes Escape for itself, so the screen does not see the key and
    // stays open.
    Frame(KEY_ESCAPE);
    EXPECT_EQ(GLYNT_FE_ControlScreens::GetWorking().m_aiBindings[29], 'r') << "Escape keeps the key";
    EXPECT_FALSE(GLYNT_FE_ControlScreens::HasUnappliedChanges());
    EXPECT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ControlScreens::SCREEN_SHOOT) << "Escape only ended the capture";

    Frame(KEY_ENTER);
    Frames(5);
    // The element is looked up once and read again after the key is bound: the same element's text
    // goes from the dots to the key's name.
    const Tevra_UI_Element* pxValue = MenuOf(GLYNT_FE_ControlScreens::SCREEN_SHOOT).GetPartElement("Reload.Value");
    ASSERT_NE(pxValue, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const Tevra_UI_TextElement*>(pxValue)->GetText()), u"...");
    Frame('t');
    EXPECT_EQ(GLYNT_FE_ControlScreens::GetWorking().m_aiBindings[29], 't');
    EXPECT_EQ(std::u16string(static_cast<const Tevra_UI_TextElement*>(pxValue)->GetText()), u"T");
    EXPECT_TRUE(GLYNT_FE_ControlScreens::HasUnappliedChanges());
    EXPECT_EQ(GLYNT_Core_Data::Get().GetProfileControls().m_aiBindings[29], 'r') << "not applied yet";

    // Leaving the shoot screen asks nothing and keeps the working copy. The question belongs to
    // the controls screen, from which all of its sub-screens are edited.
    Frame(KEY_ESCAPE); // back to the controls screen
    Frames(10);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ControlScreens::SCREEN_CONTROLS);
    Frame(KEY_ESCAPE); // unapplied changes: the question
    Frames(10);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_MESSAGE_BOX_YES_NO);
    EXPECT_EQ(GLYNT_FE::GetMessageBoxAnswer(), GLYNT_FE::MESSAGE_BOX_OPEN);
    Frame(294); // up: from "no" to "yes"
    Frame(KEY_ENTER);
    Frames(12);
    EXPECT_EQ(GLYNT_FE::GetMessageBoxAnswer(), 1u);
    EXPECT_EQ(GLYNT_Core_Data::Get().GetProfileControls().m_aiBindings[29], 't') << "yes applies to the profile";
    // With the answer taken the controls screen pops as well. It was started alone, so the stack
    // is then empty and the fade out has to run before the request is there.
    Frames(12);
    EXPECT_TRUE(GLYNT_FE::ConsumeRequest()) << "the controls screen was the last: the front end has left";
}

namespace
{
// A page whose items hold the named parts (each a text element), for the option screens' arrows and ticks.
void LoadOptionPage(const char* pcPage, std::initializer_list<const char*> xItems,
                    std::initializer_list<const char*> xParts)
{
    // The same build as LoadPage, except that the caller names the parts and the menu is called
    // "menu". Each item gets all the parts, whether or not its screen uses them; a part is later
    // found as "Item.Part", for example "Resolution.Value".
    Node xDocument;
    Node& rxRoot = xDocument.Child("UIElement").Attribute("type", "root").Attribute("name", pcPage);
    rxRoot.Child("rect").Attribute("x", 0.0f).Attribute("y", 0.0f).Attribute("w", 1024.0f).Attribute("h", 768.0f);
    Node& rxMenu = Element(rxRoot, "group", "menu");
    f32 fY = 0.0f;
    for (const char* pcItem : xItems)
    {
        Node& rxItem = Element(rxMenu, "group", pcItem, fY);
        for (const char* pcPart : xParts)
            Element(rxItem, "text", pcPart);
        fY += 50.0f;
    }
    const std::vector<u8> xBlob = Tevra_UI_TXMLWriter::Write(xDocument);
    Tevra_UI_System::SetFrontEndMark(true);
    ASSERT_TRUE(Tevra_UI_System::LoadFromChunk(xBlob.data(), static_cast<u32>(xBlob.size())));
    Tevra_UI_System::SetFrontEndMark(false);
}

// A missing part gives "(none)", so the comparison fails with a readable difference instead of a
// null being followed. The cast holds because the page helpers make each part a text element.
std::u16string PartText(GLYNT_FE_Menu& rxMenu, const char* pcPart)
{
    const Tevra_UI_Element* pxPart = rxMenu.GetPartElement(pcPart);
    return pxPart ? std::u16string(static_cast<const Tevra_UI_TextElement*>(pxPart)->GetText()) : u"(none)";
}

bool IsPartOn(GLYNT_FE_Menu& rxMenu, const char* pcPart)
{
    return rxMenu.IsPartEnabled(pcPart);
}

constexpr u32 OPTION_KEY_LEFT = 293;
constexpr u32 OPTION_KEY_RIGHT = 295;
} // namespace

// The chosen mode is the last of the present size; Right goes to the next size, Left to the last mode of the size
// before, and neither goes past the ends (whose arrows go off).
TEST_F(FrontEnd, TheResolutionStepsBySizeFromTheLastModeOfThePresentSize)
{
    LoadOptionPage("GraphicsOptionsMenu", {"Resolution", "ShaderQuality", "Shadows", "Brightness", "Defaults", "Apply", "back"},
                   {"Text", "Left", "Value", "Right", "Tick"});
    GLYNT_FE::Initialise(true);
    GLYNT_FE_Screen* pxGraphics = GLYNT_FE_ScreenList::GetScreen(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
    ASSERT_NE(pxGraphics, nullptr);
    // Modes of one size lie side by side, as a display lists a size once for each of its variants.
    // The present size, 800x600, is at 1 and 2, so the choice starts at 2.
    const GLYNT_FE_OptionScreens::DisplayMode axModes[] = {{640, 480},  {800, 600},  {800, 600},
                                                           {1024, 768}, {1024, 768}, {1280, 720}};
    GLYNT_FE_OptionScreens::SetModes(pxGraphics, axModes, 6, 800, 600);
    GLYNT_FE::Start(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS, false);
    Frames(14);
    GLYNT_FE_Menu& rxMenu = MenuOf(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
    EXPECT_EQ(GLYNT_FE_OptionScreens::GetChosenMode(pxGraphics), 2);
    EXPECT_EQ(PartText(rxMenu, "Resolution.Value"), u"800x600");
    // Right from 2 gives 3, the first 1024x768, and then passes over 4 to 5. Left from 5 gives 4,
    // the last 1024x768, then passes over 3 to 2 and over 1 to 0. A size with two modes is
    // therefore entered at a different index from each side, and the repeated steps at 5 and 0
    // check that the ends hold.
    const struct
    {
        u32 uKey;
        s32 iChosen;
        bool bLeftOn;
        bool bRightOn;
    } axSteps[] = {{OPTION_KEY_RIGHT, 3, true, true}, {OPTION_KEY_RIGHT, 5, true, false},
                   {OPTION_KEY_RIGHT, 5, true, false}, {OPTION_KEY_LEFT, 4, true, true},
                   {OPTION_KEY_LEFT, 2, true, true},   {OPTION_KEY_LEFT, 0, false, true},
                   {OPTION_KEY_LEFT, 0, false, true}};
    for (const auto& rxStep : axSteps)
    {
        Frame(rxStep.uKey);
        Frame();
        EXPECT_EQ(GLYNT_FE_OptionScreens::GetChosenMode(pxGraphics), rxStep.iChosen);
        EXPECT_EQ(IsPartOn(rxMenu, "Resolution.Left"), rxStep.bLeftOn) << rxStep.iChosen;
        EXPECT_EQ(IsPartOn(rxMenu, "Resolution.Right"), rxStep.bRightOn) << rxStep.iChosen;
    }
    EXPECT_EQ(PartText(rxMenu, "Resolution.Value"), u"640x480");
}

// Brightness and shadows change only the screen's values until Apply, which writes them with the mode; leaving
// with changes asks first, and a no keeps the core data as it was.
TEST_F(FrontEnd, GraphicsChangesReachTheSettingsOnApplyAndANoDiscardsThem)
{
    LoadOptionPage("GraphicsOptionsMenu", {"Resolution", "ShaderQuality", "Shadows", "Brightness", "Defaults", "Apply", "back"},
                   {"Text", "Left", "Value", "Right", "Tick"});
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // Starts from the defaults, and the values are then read rather than written into the test, so
    // the checks below are relative to them.
    rxData.SetGraphicsDefaults();
    const f32 fBrightness = rxData.GetDisplayOptions().m_fBrightness;
    const u32 uShadows = rxData.GetDisplayOptions().m_uShadows;
    GLYNT_FE::Initialise(true);
    GLYNT_FE_Screen* pxGraphics = GLYNT_FE_ScreenList::GetScreen(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
    const GLYNT_FE_OptionScreens::DisplayMode axModes[] = {{640, 480}, {800, 600}};
    GLYNT_FE_OptionScreens::SetModes(pxGraphics, axModes, 2, 640, 480);
    GLYNT_FE::Start(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS, false);
    Frames(14);
    GLYNT_FE_Menu& rxMenu = MenuOf(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
    EXPECT_FALSE(rxMenu.IsItemEnabled("Apply"));
    Frame(OPTION_KEY_RIGHT); // 800 x 600
    Frame();
    // Down passes over the disabled item, from Resolution at 0 to Shadows at 2. The Enter that
    // follows gives Down a frame in which its release is sampled, so the next Down needs no empty
    // frame.
    Frame(KEY_DOWN); // Shadows (shader quality is not offered in a game)
    Frame(KEY_ENTER);
    Frame(KEY_DOWN); // Brightness
    Frame(OPTION_KEY_RIGHT);
    Frame();
    EXPECT_TRUE(rxMenu.IsItemEnabled("Apply"));
    EXPECT_EQ(PartText(rxMenu, "Shadows.Tick"), uShadows ? u"[ ]" : u"[X]");
    EXPECT_EQ(rxData.GetDisplayOptions().m_fBrightness, fBrightness) << "not applied yet";

    Frame(KEY_ESCAPE);
    Frames(12);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_MESSAGE_BOX_YES_NO);
    // The box opens on "no", so Enter alone discards. The 24 frames, 1.2 s, let the box close and
    // the graphics screen leave before the settings are checked.
    Frame(KEY_ENTER); // "no"
    Frames(24);
    EXPECT_EQ(rxData.GetDisplayOptions().m_fBrightness, fBrightness);
    EXPECT_EQ(rxData.GetDisplayOptions().m_uShadows, uShadows);

    // A second run from fresh screens. The screen pointer, its modes and the menu are all fetched
    // or set again, since those from before the Reset belong to the old screens.
    GLYNT_FE::Reset();
    GLYNT_FE::Initialise(true);
    pxGraphics = GLYNT_FE_ScreenList::GetScreen(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
    GLYNT_FE_OptionScreens::SetModes(pxGraphics, axModes, 2, 640, 480);
    GLYNT_FE::Start(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS, false);
    Frames(14);
    GLYNT_FE_Menu& rxAgain = MenuOf(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
    Frame(OPTION_KEY_RIGHT);
    Frame();
    Frame(KEY_DOWN);
    Frame();
    Frame(KEY_DOWN); // Brightness
    Frame(OPTION_KEY_RIGHT);
    Frame();
    // Chosen by index, not by arrows: in the page's order Resolution is 0 and Apply is 5, disabled
    // items counted.
    rxAgain.SetSelection(5); // Apply
    Frame(KEY_ENTER);
    // Once applied, the screen's values match the settings again, so there is nothing left to
    // apply and the item goes off.
    EXPECT_FALSE(rxAgain.IsItemEnabled("Apply"));
    EXPECT_NEAR(rxData.GetDisplayOptions().m_fBrightness, fBrightness + 0.1f, 0.001f);
    EXPECT_EQ(rxData.GetDisplayOptions().m_uWidth, 800u);
    EXPECT_EQ(rxData.GetDisplayOptions().m_uHeight, 600u);
}

// The HUD intensity steps in tenths of 255 and is applied truncated; a trip to the colour selector and back
// keeps the values not applied yet.
TEST_F(FrontEnd, TheGameScreenKeepsItsValuesOverTheColourSelectorAndAppliesTheIntensity)
{
    LoadOptionPage("GameOptionsMenu", {"HUDIntensity", "HUDColor", "Defaults", "Apply", "back"},
                   {"Text", "Left", "Value", "Right", "ColorSelector"});
    LoadPage("ColorSelector", "menu", {"Red"});
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // 255 is ten steps of 25.5, so the screen opens at its top value: it shows 10 and the Right
    // arrow is off.
    rxData.SetHUDIntensity(0, 255);
    GLYNT_FE::Initialise(true);
    GLYNT_FE::Start(GLYNT_FE_OptionScreens::SCREEN_GAME, false);
    Frames(14);
    GLYNT_FE_Menu& rxMenu = MenuOf(GLYNT_FE_OptionScreens::SCREEN_GAME);
    EXPECT_EQ(PartText(rxMenu, "HUDIntensity.Value"), u"10");
    EXPECT_FALSE(IsPartOn(rxMenu, "HUDIntensity.Right"));
    Frame(OPTION_KEY_LEFT);
    Frame();
    EXPECT_EQ(PartText(rxMenu, "HUDIntensity.Value"), u"9");
    Frame(KEY_DOWN); // HUDColor
    // Enter on the colour item pushes the selector over this screen. The game screen stays on the
    // stack beneath it, and coming back must not read the values from the core data afresh.
    Frame(KEY_ENTER);
    Frames(12);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ScreenList::SCREEN_COLOR_SELECTOR);
    Frame(KEY_ESCAPE);
    Frames(12);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_OptionScreens::SCREEN_GAME);
    EXPECT_EQ(PartText(rxMenu, "HUDIntensity.Value"), u"9") << "kept over the selector";
    EXPECT_TRUE(rxMenu.IsItemEnabled("Apply"));
    rxMenu.SetSelection(3); // Apply
    Frame(KEY_ENTER);
    EXPECT_EQ(rxData.GetPlayerSettings(0).m_uHUDIntensity, 229u) << "9 x 25.5, truncated";
}

// The look screen's invert and sensitivity are working values the controls screen's Apply writes to the profile.
TEST_F(FrontEnd, TheLookScreensValuesReachThePlayerOnApply)
{
    // This page puts Look first, so Enter opens it without an arrow, and Apply is at index 5.
    LoadPage("ControlsMenu", "menu", {"Look", "Move", "Shoot", "Interact", "Defaults", "Apply", "back"});
    LoadOptionPage("LookControlsMenu", {"InvertMouse", "MouseSensitivity", "back"},
                   {"Text", "Left", "Value", "Right", "Tick"});
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // Set before BeginEditing, so that the working values start from them: not inverted, and a
    // sensitivity of 0.5, shown as 5.
    rxData.SetInvertMouse(0, false);
    rxData.SetLookSensitivity(0, 0.5f);
    GLYNT_FE::Initialise(true);
    GLYNT_FE_ControlScreens::BeginEditing();
    GLYNT_FE::Start(GLYNT_FE_ControlScreens::SCREEN_CONTROLS, false);
    Frames(14);
    Frame(KEY_ENTER); // Look
    Frames(12);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ControlScreens::SCREEN_LOOK);
    GLYNT_FE_Menu& rxLook = MenuOf(GLYNT_FE_ControlScreens::SCREEN_LOOK);
    EXPECT_EQ(PartText(rxLook, "MouseSensitivity.Value"), u"5");
    Frame(KEY_ENTER); // invert
    Frame(KEY_DOWN);
    // Five presses take the value from 5 to 10 and the last two must change nothing. The empty
    // frame lets each press count as a new one.
    for (int i = 0; i < 7; ++i)
    {
        Frame(OPTION_KEY_RIGHT);
        Frame();
    }
    EXPECT_EQ(PartText(rxLook, "MouseSensitivity.Value"), u"10") << "no further than 1";
    EXPECT_FALSE(IsPartOn(rxLook, "MouseSensitivity.Right"));
    EXPECT_EQ(PartText(rxLook, "InvertMouse.Tick"), u"[X]");
    EXPECT_TRUE(GLYNT_FE_ControlScreens::HasUnappliedChanges());
    EXPECT_FALSE(rxData.GetPlayerSettings(0).m_bInvertY) << "not applied yet";
    Frame(KEY_ESCAPE);
    Frames(12);
    ASSERT_EQ(GLYNT_FE::GetTopScreenID(), GLYNT_FE_ControlScreens::SCREEN_CONTROLS);
    MenuOf(GLYNT_FE_ControlScreens::SCREEN_CONTROLS).SetSelection(5); // Apply
    Frame(KEY_ENTER);
    EXPECT_TRUE(rxData.GetPlayerSettings(0).m_bInvertY);
    // Compared with a tolerance because the value is reached in float steps of a tenth, which need
    // not add up to exactly 1.
    EXPECT_NEAR(rxData.GetPlayerSettings(0).m_fLookSensitivity, 1.0f, 0.001f);
}
