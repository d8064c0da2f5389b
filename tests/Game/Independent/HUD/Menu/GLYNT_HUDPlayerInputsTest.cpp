// The menu input router: key repeat, the hold after the top page changes, the click sounds, moving the focus among
// siblings, and a pad in place of the keyboard.

#include "MenuTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Input/Tevra_PC_Input_Joystick.h"
#include "Support/AssertCapture.h"
#include "Support/CoreDataGuard.h"
#include "Support/VirtualPad.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using Inputs = GLYNT_HUDPlayerInputs;
using Slot = GLYNT_HUDItem_PlayerPauseDesktop;

constexpr f32 FRAME = 0.05f;

class MenuInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_MULTIPLAYER);
        GLYNT_Input::ClearInput();
        m_xSoundPlayer.pfnOneShot = [](s32 eSoundID, f32, void* pUser) {
            static_cast<MenuInput*>(pUser)->m_xSounds.push_back(eSoundID);
        };
        m_xSoundPlayer.pUser = this;
        GLYNT_HUD_Sounds::SetPlayer(&m_xSoundPlayer);
    }
    void TearDown() override
    {
        GLYNT_HUDItem_GameDesktop::Destroy();
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
        if (m_pxPad)
        {
            Tevra_PC_Input_Joystick::Release();
            Tevra_PC_Input_Joystick::DestroyList();
            SDL_JoystickClose(m_pxPad);
            while (SDL_NumJoysticks() > 0)
                SDL_JoystickDetachVirtual(0);
            Tevra_PC_Input::ReleaseDirectInput();
        }
        Tevra_PC_Input::ClearKeys();
        GLYNT_Input::ClearInput();
    }

    // One local player on the Playing page, with a button on it; the menu keys have been seen up.
    RecordingItem* PlayingPageWithButton()
    {
        GLYNT_HUDItem_GameDesktop::Initialise(1);
        // Past the hold of the first page, so that the routers have seen the keys up.
        for (s32 i = 0; i < 8; ++i)
            Frame(Tevra_Input::KEY_ENTER, false);
        GLYNT_HUDItem_GameDesktop& rxDesktop = *GLYNT_HUDItem_GameDesktop::Get();
        GLYNT_HUDItem_MenuPage* pxPlaying = rxDesktop.GetPlayerDesktop(0)->GetPage(Slot::PAGE_PLAYING);
        RecordingItem* pxButton = TEVRA_NEW RecordingItem(pxPlaying, "button");
        rxDesktop.OpenPlayingPage(0);
        return pxButton;
    }

    // A frame with the key held (or released), read the way the game frame reads it.
    static void Frame(u32 uKey, bool bDown)
    {
        if (bDown)
            Tevra_PC_Input::KeyDown(uKey);
        else
            Tevra_PC_Input::KeyUp(uKey);
        Tevra_Input::UpdateKeyStates();
        MenuClock::Frame(FRAME);
        GLYNT_HUDItem_GameDesktop::UpdateDesktop();
    }

    void AttachPad()
    {
        ASSERT_TRUE(Tevra_PC_Input::CreateDirectInput());
        ASSERT_NO_FATAL_FAILURE(AttachVirtualPad(m_pxPad, 2, "Any Pad"));
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    GLYNT_HUD_Sounds::Player m_xSoundPlayer{};
    std::vector<s32> m_xSounds;
    SDL_Joystick* m_pxPad = nullptr;
};
} // namespace

TEST_F(MenuInput, AHeldKeyFiresAtOnceAfterAThirdOfASecondThenEveryTwoFifteenths)
{
    Inputs::ActionRecord xRecord;
    const struct
    {
        bool bDown;
        f32 fFrame;
        bool bFires;
    } axSteps[] = {
        {true, 0.30f, false},    // a new record waits before its first fire: a key held from before is no press
        {true, 0.034f, true},    //
        {false, 0.05f, false},   // released
        {true, 0.05f, true},     // pressed
        {true, 0.30f, false},    // 0.30 s held
        {true, 0.034f, true},    // 1/3 s
        {true, 0.13f, false},    //
        {true, 0.0034f, true},   // 2/15 s later
        {true, 0.1334f, true},   // and again
        {false, 0.05f, false},   // released
        {true, 0.05f, true},     // pressed again: at once
    };
    for (size_t u = 0; u < std::size(axSteps); ++u)
        EXPECT_EQ(Inputs::StepAction(xRecord, axSteps[u].bDown, axSteps[u].fFrame), axSteps[u].bFires) << u;
}

TEST_F(MenuInput, KeysWaitAfterTheTopPageChangesOutsideACampaign)
{
    for (s32 iGameType : {MENU_TEST_GAME_TYPE_MULTIPLAYER, MENU_TEST_GAME_TYPE_CAMPAIGN})
    {
        GLYNT_Core_Data::Get().SetGameType(iGameType);
        RecordingItem* pxButton = PlayingPageWithButton();
        // Enter held from the frame the page opened: the first frame takes the new page.
        s32 iFrames = 0;
        while (pxButton->m_iAccepts == 0 && iFrames < 20)
        {
            Frame(Tevra_Input::KEY_ENTER, true);
            ++iFrames;
        }
        if (iGameType == MENU_TEST_GAME_TYPE_CAMPAIGN)
            EXPECT_EQ(iFrames, 1);
        else
            EXPECT_GE(static_cast<f32>(iFrames - 1) * FRAME, 0.3f - 1e-4f);
        EXPECT_LE(iFrames, 8);
        EXPECT_EQ(pxButton->m_iAccepts, 1);
        EXPECT_TRUE(pxButton->IsFocused());
        // The accept answer climbed to the page, which clicks.
        EXPECT_EQ(m_xSounds, std::vector<s32>{Inputs::SOUND_ACCEPT});
        m_xSounds.clear();
        Frame(Tevra_Input::KEY_ENTER, false);
        GLYNT_HUDItem_GameDesktop::Destroy();
    }
}

TEST_F(MenuInput, HoldingEnterRepeatsTheAcceptAlone)
{
    GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_CAMPAIGN);
    RecordingItem* pxButton = PlayingPageWithButton();
    const Inputs* pxInputs = GLYNT_HUDItem_GameDesktop::Get()->GetPlayerInputs(0);
    // Held 0.55 s: at once, after 1/3 s and 2/15 s later; the other actions on Enter never run.
    std::vector<s32> xActions;
    for (s32 i = 0; i < 12; ++i)
    {
        Frame(Tevra_Input::KEY_ENTER, true);
        xActions.push_back(pxInputs->GetLastAction());
    }
    EXPECT_EQ(pxButton->m_iAccepts, 3);
    for (s32 iAction : xActions)
        EXPECT_EQ(iAction, Inputs::ACTION_ACCEPT);
}

TEST_F(MenuInput, EnterAcceptsAndTabTabsThroughTheRunningGameDesktop)
{
    GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_CAMPAIGN);
    RecordingItem* pxButton = PlayingPageWithButton();
    Frame('\t', true);
    EXPECT_EQ(pxButton->m_iTabs, 1);
    EXPECT_EQ(m_xSounds, std::vector<s32>{Inputs::SOUND_BACK});
    Frame('\t', false);
    Frame(Tevra_Input::KEY_ENTER, true);
    EXPECT_EQ(pxButton->m_iAccepts, 1);
    EXPECT_EQ(pxButton->m_iTabs, 1);
    const Inputs* pxInputs = GLYNT_HUDItem_GameDesktop::Get()->GetPlayerInputs(0);
    EXPECT_EQ(pxInputs->GetFocusedItem(), pxButton);
    EXPECT_EQ(pxInputs->GetInputRoot(), pxButton->GetParent());
}

TEST_F(MenuInput, APadTakesTheJoystickKeys)
{
    AttachPad();
    if (HasFatalFailure())
        return;
    GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_CAMPAIGN);
    RecordingItem* pxButton = PlayingPageWithButton();
    EXPECT_EQ(GLYNT_HUDItem_GameDesktop::GetMenuKey(Inputs::ACTION_ACCEPT), 451);
    EXPECT_EQ(GLYNT_HUDItem_GameDesktop::GetMenuKey(Inputs::ACTION_UP), 433);
    // Enter does nothing; the pad's third button accepts.
    Frame(Tevra_Input::KEY_ENTER, true);
    Frame(Tevra_Input::KEY_ENTER, false);
    EXPECT_EQ(pxButton->m_iAccepts, 0);
    SDL_JoystickSetVirtualButton(m_pxPad, 2, 1);
    SDL_JoystickUpdate();
    Tevra_PC_Input_Joystick::Update();
    Frame('x', false);
    EXPECT_EQ(pxButton->m_iAccepts, 1);
    {
        AssertCapture xCapture;
        EXPECT_EQ(GLYNT_HUDItem_GameDesktop::GetMenuKey(10), 0);
        EXPECT_TRUE(xCapture.HasMessage("Invalid key."));
    }
}

TEST_F(MenuInput, DirectionsMoveTheFocusToTheNearestSiblingAhead)
{
    GLYNT_HUDItem xRoot(nullptr);
    GLYNT_HUDItem* pxPanel = TEVRA_NEW GLYNT_HUDItem(&xRoot);
    auto Button = [](GLYNT_HUDItem* pxParent, const char* pcName, f32 fX, f32 fY) {
        RecordingItem* pxItem = TEVRA_NEW RecordingItem(pxParent, pcName);
        pxItem->MoveTo(GLYNT_HUDRects::Make(fX, fY, 100.0f, 40.0f), true);
        return pxItem;
    };
    RecordingItem* pxStart = Button(pxPanel, "start", 100.0f, 100.0f);
    RecordingItem* pxFarRight = Button(pxPanel, "far right", 400.0f, 100.0f);
    RecordingItem* pxBelowA = Button(pxPanel, "below a", 100.0f, 200.0f);
    Button(pxPanel, "below b", 100.0f, 200.0f);
    RecordingItem* pxElsewhere = Button(&xRoot, "other branch", 205.0f, 100.0f);

    const s32 aiKeys[Inputs::NUM_ACTIONS] = {};
    Inputs xInputs(0, 77, aiKeys);
    xInputs.SetFocus(pxStart);
    EXPECT_TRUE(pxStart->IsFocused());
    // Right: the sibling 200 units away, never the closer item of another branch.
    EXPECT_EQ(xInputs.FindNearest(GLYNT_HUDPoint{1.0f, 0.0f}), pxFarRight);
    // Down: two at the same distance, the first added wins.
    EXPECT_EQ(xInputs.FindNearest(GLYNT_HUDPoint{0.0f, 1.0f}), pxBelowA);
    // Left and up: nothing ahead.
    EXPECT_EQ(xInputs.FindNearest(GLYNT_HUDPoint{-1.0f, 0.0f}), nullptr);
    EXPECT_EQ(xInputs.FindNearest(GLYNT_HUDPoint{0.0f, -1.0f}), nullptr);

    // A sibling 5 units behind the facing edge is close enough whatever the direction.
    RecordingItem* pxClose = Button(pxPanel, "close", 195.0f, 300.0f);
    xInputs.SetFocus(pxFarRight);
    pxFarRight->MoveTo(GLYNT_HUDRects::Make(100.0f, 300.0f, 100.0f, 40.0f), true);
    EXPECT_EQ(xInputs.FindNearest(GLYNT_HUDPoint{1.0f, 0.0f}), pxClose);

    // Applying a move focuses what was found and keeps the focus where nothing is.
    xInputs.Apply(GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_MOVE_RIGHT, nullptr, 0});
    EXPECT_EQ(xInputs.GetFocusedItem(), pxClose);
    EXPECT_FALSE(pxFarRight->IsFocused());
    xInputs.Apply(GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_MOVE_DOWN, nullptr, 0});
    EXPECT_EQ(xInputs.GetFocusedItem(), pxClose);
    EXPECT_FALSE(pxElsewhere->IsFocused());

    // Misuse is reported and ignored.
    AssertCapture xCapture;
    xInputs.Apply(GLYNT_HUDInputResult{9, nullptr, 0});
    EXPECT_EQ(xInputs.Dispatch(10).iOperation, GLYNT_HUDInputResult::OPERATION_NONE);
    EXPECT_TRUE(xCapture.HasMessage("Unhandled operation."));
    EXPECT_TRUE(xCapture.HasMessage("Unhandled action."));
    EXPECT_EQ(xInputs.GetFocusedItem(), pxClose);
}

TEST_F(MenuInput, ADeletedItemLeavesTheRouter)
{
    GLYNT_Core_Data::Get().SetGameType(MENU_TEST_GAME_TYPE_CAMPAIGN);
    RecordingItem* pxButton = PlayingPageWithButton();
    Frame(Tevra_Input::KEY_ENTER, false);
    const Inputs* pxInputs = GLYNT_HUDItem_GameDesktop::Get()->GetPlayerInputs(0);
    ASSERT_EQ(pxInputs->GetFocusedItem(), pxButton);
    TEVRA_DELETE(pxButton);
    EXPECT_EQ(pxInputs->GetFocusedItem(), nullptr);
    Frame(Tevra_Input::KEY_ENTER, true);
}

TEST_F(MenuInput, TheEventFeedLiesLowOrHighAsTheTopPageAsks)
{
    // Low, the feed ends at y 758 of 768, on the screen; high, it lies below the top readouts.
    const struct
    {
        s32 iPlacement;
        f32 afPixels[4]; // left, top, right, bottom on the 1024 x 768 screen
    } axCases[] = {
        {0, {24.0f, 640.0f, 768.0f, 758.0f}},
        {1, {24.0f, 84.0f, 768.0f, 286.0f}},
        {-2, {24.0f, 640.0f, 768.0f, 758.0f}},
        {7, {24.0f, 84.0f, 768.0f, 286.0f}},
    };
    for (const auto& rxCase : axCases)
    {
        f32 afCorners[4];
        Inputs::GetEventFeedCorners(rxCase.iPlacement, afCorners);
        for (s32 i = 0; i < 4; ++i)
            EXPECT_NEAR(afCorners[i], rxCase.afPixels[i] / (i % 2 ? 768.0f : 1024.0f), 1e-6f)
                << rxCase.iPlacement << " corner " << i;
    }

    // On an external network each frame puts the shared feed where the player's top page asks: the join page low,
    // the Playing page high.
    MenuExternalNetwork xNetwork;
    ASSERT_TRUE(xNetwork.IsStarted());
    ASSERT_TRUE(GLYNT_MessageBox_System::Create(1u << GLYNT_MESSAGEBOX_EVENTFEED));
    const GLYNT_MessageBox* pxFeed = GLYNT_MessageBox_System::FindBox(GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT);
    ASSERT_NE(pxFeed, nullptr);
    GLYNT_HUDItem_GameDesktop::Initialise(1);
    const auto ExpectFeedAt = [&](s32 iPlacement) {
        f32 afCorners[4];
        Inputs::GetEventFeedCorners(iPlacement, afCorners);
        for (s32 i = 0; i < 4; ++i)
            EXPECT_EQ(pxFeed->GetRect()[i], afCorners[i]) << iPlacement << " corner " << i;
    };
    GLYNT_HUDItem_GameDesktop::Get()->OpenJoinGamePage(0);
    Frame('x', false);
    Frame('x', false);
    ExpectFeedAt(0);
    GLYNT_HUDItem_GameDesktop::Get()->OpenPlayingPage(0);
    Frame('x', false);
    Frame('x', false);
    ExpectFeedAt(1);
    GLYNT_HUDItem_GameDesktop::Destroy();
    GLYNT_MessageBox_System::Destroy();
}
