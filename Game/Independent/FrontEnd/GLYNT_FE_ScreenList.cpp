/*
 * Holds the front end's screens in a table indexed by screen ID and implements the simpler ones:
 * splash, demo menu, options, audio, pause, message box, colour selector and end. Create fills the
 * table for the menu or for a running game, and Destroy frees it. Each screen's HandleInput
 * updates its menu first and then turns presses into pushes, pops or an exit of the front end. The
 * yes/no box hands its answer back through the front end, which the asking screen polls; the
 * colour selector leaves its result in two statics here. Saving settings and asking for the
 * campaign state go through hooks that the game may install.
 */
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"

#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ControlScreens.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_OptionScreens.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_Screen.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"

#include <initializer_list>

namespace
{
// The table owns its screens. A slot is null until Create fills it, and stays null for screens not
// made in the current mode.
GLYNT_FE_Screen* s_apxScreens[GLYNT_FE_ScreenList::NUM_SCREENS] = {};
GLYNT_FE_ScreenList::Hooks s_xScreenHooks;
// Both colour values lie outside the screen objects, so Destroy and Create leave them as they are;
// ClearChosenColour resets them.
bool s_bColourChosen = false;
u32 s_uChosenColour = 0xFFFFFFFFu;

void SaveSettingsIfChanged()
{
    // Without a hook nothing is saved, which lets the screens run on their own.
    if (s_xScreenHooks.pfnSaveSettingsIfChanged)
        s_xScreenHooks.pfnSaveSettingsIfChanged();
}

// The campaign's first mission: the lowest campaign order there is, else the first single-player level that is
// not the front end's own.
const GLYNT_Mission* FirstCampaignMission()
{
    // Orders are tried upwards from 0 to 63 and gaps are skipped, so the first hit is the lowest
    // order in that range.
    for (u32 u = 0; u < 64; ++u)
        if (const GLYNT_Mission* pxMission = GLYNT_Mission_Table::GetCampaignMission(u))
            return pxMission;
    // If there is no such mission this is null, and the loop below then takes the first mission it
    // gets.
    const GLYNT_Mission* pxFrontEnd = GLYNT_Mission_Table::FindMissionByName("FrontEnd");
    for (u32 u = 0; u < GLYNT_Mission_Table::GetNumMissions(GLYNT_GAME_TYPE_SINGLEPLAYER); ++u)
    {
        const GLYNT_Mission* pxMission = GLYNT_Mission_Table::GetMission(GLYNT_GAME_TYPE_SINGLEPLAYER, u);
        if (pxMission && pxMission != pxFrontEnd)
            return pxMission;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// 1: the splash sequence. Each picture fades in over 0.5 s, stays 2 s and fades out over 0.5 s; a missing one is
// passed over. After the last, or at any key, the demo menu comes.
// ---------------------------------------------------------------------------------------------------------------
class Screen_Splash : public GLYNT_FE_MenuScreen
{
public:
    static constexpr u32 NUM_PICTURES = 4;
    static constexpr f32 FADE_SECONDS = 0.5f;
    static constexpr f32 HOLD_SECONDS = 2.0f;

    Screen_Splash() : GLYNT_FE_MenuScreen("SplashMenu", "menu")
    {
        static const char* const s_apcPictures[NUM_PICTURES] = {"Splash_Calderwyn", "Splash_Vemlo",
                                                                  "Splash_Tolvarent", "Splash_Brindlemark"};
        for (u32 u = 0; u < NUM_PICTURES; ++u)
        {
            // Missing pictures stay null here and are skipped by NextPicture. The others start
            // transparent, so none shows before its turn.
            m_apxPictures[u] = m_pxLayout ? m_pxLayout->FindElement(s_apcPictures[u]) : nullptr;
            if (m_apxPictures[u])
                m_apxPictures[u]->SetAlpha(0.0f);
        }
    }

    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        // Input is still handled while the screen fades out. Without this guard a key held during
        // the fade would push the demo menu again.
        if (m_bDone)
            return;
        if (bFirstFrame)
        {
            // Starting from -1 lets NextPicture find the first picture there is. If there is none
            // the index stays -1, and the test below finishes at once.
            m_iPicture = -1;
            NextPicture();
        }
        if (m_iPicture < 0 || Tevra_Input::IsAnyKeyDown())
        {
            Finish();
            return;
        }
        m_fTimer -= Tevra_Timers::GetFrameTime();
        // The index is valid and the picture not null, because NextPicture stops only on a picture
        // that was found.
        Tevra_UI_Element* pxPicture = m_apxPictures[m_iPicture];
        switch (m_iPhase)
        {
        case 0:
            // The timer runs from 0.5 down to 0, so the alpha rises from 0 to 1; at 0.25 s left it
            // is 0.5. The factor 2 is one over FADE_SECONDS and must change with it. The clamp
            // keeps a timer that ran past 0 from pushing the alpha above 1.
            pxPicture->SetAlpha(1.0f - 2.0f * (m_fTimer > 0.0f ? m_fTimer : 0.0f));
            if (m_fTimer <= 0.0f)
            {
                m_iPhase = 1;
                // Each phase starts with its full length; time by which the last one overran is
                // not carried over.
                m_fTimer = HOLD_SECONDS;
            }
            break;
        case 1:
            pxPicture->SetAlpha(1.0f);
            if (m_fTimer <= 0.0f)
            {
                m_iPhase = 2;
                m_fTimer = FADE_SECONDS;
            }
            break;
        default:
            // The fade in reversed: 0.5 s left gives 1, 0.2 s left gives 0.4.
            pxPicture->SetAlpha(2.0f * (m_fTimer > 0.0f ? m_fTimer : 0.0f));
            if (m_fTimer <= 0.0f)
            {
                pxPicture->SetAlpha(0.0f);
                NextPicture();
                if (m_iPicture < 0)
                    Finish();
            }
            break;
        }
    }

private:
    // Moves to the next picture that exists, or to -1 after the last. With picture 1 missing, the
    // step from 0 goes to 2. Phase and timer are reset in either case.
    void NextPicture()
    {
        s32 iNext = m_iPicture + 1;
        while (iNext < static_cast<s32>(NUM_PICTURES) && !m_apxPictures[iNext])
            ++iNext;
        m_iPicture = iNext < static_cast<s32>(NUM_PICTURES) ? iNext : -1;
        m_iPhase = 0;
        m_fTimer = FADE_SECONDS;
    }
    void Finish()
    {
        m_bDone = true;
        GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_DEMO_MENU);
    }

    Tevra_UI_Element* m_apxPictures[NUM_PICTURES] = {};
    s32 m_iPicture = -1;
    // 0 fades in, 1 holds, and other values fade out.
    s32 m_iPhase = 0;
    f32 m_fTimer = 0.0f;
    bool m_bDone = false;
};

// 2: the demo menu.
class Screen_DemoMenu : public GLYNT_FE_MenuScreen
{
public:
    Screen_DemoMenu() : GLYNT_FE_MenuScreen("DemoMenu", "menu")
    {
        // The notice is optional in the layout and hidden until there is something to tell.
        m_pxNotice = m_pxLayout ? m_pxLayout->FindText("Notice") : nullptr;
        if (m_pxNotice)
            m_pxNotice->SetVisible(false);
    }

    void HandleInput(bool bFirstFrame) override
    {
        // A save file the game could not use: the player hears of it on the menu, once.
        if (bFirstFrame && m_pxNotice && GLYNT_LoadAndSave::WasSaveFileRefused())
        {
            m_pxNotice->SetText(u"The save file could not be used: default settings (the old file is kept as .bad)");
            m_pxNotice->SetVisible(true);
            // Clearing the mark makes the message appear once. It is cleared only where the notice
            // could be shown, so a layout without one keeps it.
            GLYNT_LoadAndSave::ClearSaveFileRefused();
        }
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        if (m_xMenu.IsItemPressed("Start"))
        {
            GLYNT_FE::SaveScreenStack();
            const GLYNT_Mission* pxMission = FirstCampaignMission();
            // Without a mission to play the menu stays: starting would load nothing.
            if (!TEVRA_VERIFY(pxMission, "NULL mission"))
                return;
            // The mission is set before Exit, so that it is in place when the start is asked for.
            GLYNT_FE::SetChosenMission(pxMission);
            GLYNT_FE::Exit(GLYNT_FE::RESULT_START_MISSION, true);
        }
        else if (m_xMenu.IsItemPressed("NetworkGame"))
        {
            GLYNT_FE::Exit(GLYNT_FE::RESULT_NETWORK_GAME, true);
        }
        else if (m_xMenu.IsItemPressed("Options"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_OPTIONS);
        }
        else if (m_xMenu.IsItemPressed("Quit"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_END);
        }
    }

private:
    Tevra_UI_TextElement* m_pxNotice = nullptr;
};

// 24: the end screen. A click anywhere ends the program; "Website" opens the customer's page first.
class Screen_End : public GLYNT_FE_MenuScreen
{
public:
    Screen_End() : GLYNT_FE_MenuScreen("EndScreen", "menu") {}

    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        bool bLeave = false;
        // Tested before the plain click, because the click that presses this item also counts as a
        // mouse press and would otherwise end the program without opening the page.
        if (m_xMenu.IsItemPressed("Website"))
        {
            GLYNT_FE::OpenWebPage("/glynt/game.html");
            bLeave = true;
        }
        else if (!GLYNT_FE::IsBusy() && Tevra_Input::IsKeyNewlyPressed(Tevra_Input::KEY_MOUSE_BUTTON_0))
        {
            bLeave = true;
        }
        if (bLeave)
        {
            GLYNT_FE::SetEntryMode(GLYNT_FE::ENTRY_OPTIONS_RESTORED);
            GLYNT_FE::Exit(GLYNT_FE::RESULT_QUIT_PROGRAM, true);
        }
    }
};

// 22: the yes/no box.
class Screen_MessageBoxYesNo : public GLYNT_FE_MenuScreen
{
public:
    Screen_MessageBoxYesNo() : GLYNT_FE_MenuScreen("MessageBoxYesNo", "menu") {}

    // Null texts become empty ones, so the texts of an earlier question do not remain.
    void SetTexts(const char16_t* pwcTitle, const char16_t* pwcMessage)
    {
        if (!m_pxLayout)
            return;
        if (Tevra_UI_TextElement* pxTitle = m_pxLayout->FindText("Title"))
            pxTitle->SetText(pwcTitle ? pwcTitle : u"");
        if (Tevra_UI_TextElement* pxMessage = m_pxLayout->FindText("Message"))
            pxMessage->SetText(pwcMessage ? pwcMessage : u"");
    }

    void HandleInput(bool bFirstFrame) override
    {
        // Selects the last item in the layout's order each time the box opens, whatever was
        // selected before. It runs ahead of the menu's update, so keys and mouse can still move
        // the selection in this frame.
        if (bFirstFrame)
            m_xMenu.Activate(true, 1);
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        // Going back counts as a no. The answer is stored before the pop, so it is there when the
        // asking screen looks for it.
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("no"))
        {
            GLYNT_FE::SetMessageBoxAnswer(0);
            GLYNT_FE::PopScreen();
        }
        else if (m_xMenu.IsItemPressed("yes"))
        {
            GLYNT_FE::SetMessageBoxAnswer(1);
            GLYNT_FE::PopScreen();
        }
    }
};

// 23: the colour selector: a click on a part chooses its colour.
class Screen_ColorSelector : public GLYNT_FE_MenuScreen
{
public:
    // Colouring is off because the parts' own colours are the choices; the menu would otherwise
    // repaint them in its normal and selected colours.
    Screen_ColorSelector() : GLYNT_FE_MenuScreen("ColorSelector", "menu", false) {}

    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        const s32 iPart = m_xMenu.GetClickedPart();
        if (iPart >= 0)
        {
            // The index comes from GetClickedPart, so the element exists and needs no null test.
            s_uChosenColour = m_xMenu.GetPartElement(iPart)->GetDrawColour();
            s_bColourChosen = true;
            GLYNT_FE::PopScreen();
        }
        else if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK))
        {
            // Backing out leaves flag and colour untouched. A caller that wants to tell this from
            // a choice has to clear them before opening the screen.
            GLYNT_FE::PopScreen();
        }
    }
};

// 13: the pause menu.
class Screen_PauseMenu : public GLYNT_FE_MenuScreen
{
public:
    Screen_PauseMenu() : GLYNT_FE_MenuScreen("PauseMenu", "Menu") {}

    void HandleInput(bool bFirstFrame) override
    {
        if (bFirstFrame)
        {
            // Restarting is offered in a campaign only.
            const bool bCampaign = s_xScreenHooks.pfnIsCampaign && s_xScreenHooks.pfnIsCampaign();
            // Without the hook the item is disabled too. The state is read on the first frame only
            // and holds for the rest of the visit.
            m_xMenu.SetItemEnabled("Restart", bCampaign);
        }
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("Resume"))
        {
            GLYNT_FE::Exit(GLYNT_FE::RESULT_RESUME, false);
        }
        else if (m_xMenu.IsItemPressed("Restart"))
        {
            GLYNT_FE::Exit(GLYNT_FE::RESULT_RESTART, true);
        }
        else if (m_xMenu.IsItemPressed("Options"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_OPTIONS);
        }
        else if (m_xMenu.IsItemPressed("Quit"))
        {
            GLYNT_FE::SetEntryMode(GLYNT_FE::ENTRY_OPTIONS_RESTORED);
            GLYNT_FE::Exit(GLYNT_FE::RESULT_QUIT_GAME, true);
        }
    }
};

// 4: the options screen.
class Screen_Options : public GLYNT_FE_MenuScreen
{
public:
    Screen_Options() : GLYNT_FE_MenuScreen("OptionsMenu", "menu") {}

    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("back"))
        {
            // The data is marked before the hook is called, so leaving this screen asks for a save
            // even if no option was touched.
            GLYNT_Core_Data::Get().MarkChanged();
            SaveSettingsIfChanged();
            GLYNT_FE::PopScreen();
        }
        else if (m_xMenu.IsItemPressed("Controls"))
        {
            // Editing is begun before the push, so it is under way when the controls screen takes
            // over.
            GLYNT_FE_ControlScreens::BeginEditing();
            GLYNT_FE::PushScreen(GLYNT_FE_ControlScreens::SCREEN_CONTROLS);
        }
        else if (m_xMenu.IsItemPressed("Graphics"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_OptionScreens::SCREEN_GRAPHICS);
        }
        else if (m_xMenu.IsItemPressed("Audio"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ScreenList::SCREEN_AUDIO_OPTIONS);
        }
        else if (m_xMenu.IsItemPressed("Game"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_OptionScreens::SCREEN_GAME);
        }
    }
};

// 11: the audio options: music and effects levels 0..10, applied to the settings on "Apply" or on leaving with
// a yes to the question.
class Screen_AudioOptions : public GLYNT_FE_MenuScreen
{
public:
    Screen_AudioOptions() : GLYNT_FE_MenuScreen("AudioOptionsMenu", "menu") {}

    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        // While the question is open, nothing else here reacts. This stands ahead of the reload
        // below, so the unsaved levels are still there when a yes applies them.
        if (m_bAsked)
        {
            if (GLYNT_FE::GetMessageBoxAnswer() == GLYNT_FE::MESSAGE_BOX_OPEN)
                return;
            if (GLYNT_FE::GetMessageBoxAnswer() == 1)
                Apply();
            // Yes and no both leave the screen; clearing the flag lets the next visit start
            // normally.
            m_bAsked = false;
            GLYNT_FE::PopScreen();
            return;
        }
        const bool bDefaults = m_xMenu.IsItemPressed("Defaults");
        // Defaults go into the core data at once, without Apply. The working levels are then read
        // back below, and nothing counts as changed any more.
        if (bDefaults)
            GLYNT_Core_Data::Get().SetAudioDefaults();
        if (bFirstFrame || bDefaults)
        {
            m_bChanged = false;
            m_xMenu.SetItemEnabled("Apply", false);
            const GLYNT_SaveData& rxData = GLYNT_Core_Data::Get().GetSaveData();
            m_aiLevel[0] = Level(rxData.m_xAudio.m_fMusicVolume);
            m_aiLevel[1] = Level(rxData.m_xAudio.m_fSFXVolume);
            Refresh();
        }
        static const char* const s_apcItems[2] = {"Music", "SFX"};
        for (u32 u = 0; u < 2; ++u)
        {
            char acRight[32];
            char acLeft[32];
            Tevra_String::Printf(acRight, "%s.Right", sizeof(acRight), true, s_apcItems[u]);
            Tevra_String::Printf(acLeft, "%s.Left", sizeof(acLeft), true, s_apcItems[u]);
            // A click on the arrow part and the key on the selected item do the same. The limit of
            // 10 is needed here although Refresh disables the Right part, because the key path
            // does not look at the part. An item moves by one step a frame at most.
            if ((m_xMenu.IsPartClicked(acRight) || m_xMenu.IsItemActivatedBy(s_apcItems[u], GLYNT_FE::ACTION_RIGHT)) &&
                m_aiLevel[u] < 10)
                Change(u, +1);
            else if ((m_xMenu.IsPartClicked(acLeft) ||
                      m_xMenu.IsItemActivatedBy(s_apcItems[u], GLYNT_FE::ACTION_LEFT)) &&
                     m_aiLevel[u] > 1)
                Change(u, -1);
        }
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("back"))
        {
            // The question is asked only for unapplied changes. Without a layout there is no page
            // to take texts from, and the screen leaves without applying.
            if (m_bChanged && m_pxLayout)
            {
                const Tevra_UI_Element* pxRoot = m_pxLayout->GetRoot();
                const Tevra_UI_Root* pxPage =
                    pxRoot && pxRoot->GetType() == Tevra_UI_Element::TYPE_ROOT ? static_cast<const Tevra_UI_Root*>(pxRoot)
                                                                               : nullptr;
                m_bAsked = true;
                GLYNT_FE::ShowMessageBoxYesNo(pxPage ? pxPage->GetPageText(103) : u"",
                                              pxPage ? pxPage->GetPageText(104) : u"");
            }
            else
            {
                GLYNT_FE::PopScreen();
            }
        }
        else if (m_xMenu.IsItemPressed("Apply") && m_bChanged)
        {
            Apply();
        }
    }

    // Two values, music first and effects second, in the order of the item names.
    const s32* GetLevels() const { return m_aiLevel; }

private:
    static s32 Level(f32 fVolume)
    {
        // Turns a volume of 0..1 into a whole level. The cast cuts off decimals, and the small
        // addition makes up for rounding: 0.29995 gives 2.9995, then 3.0005, so level 3 and not 2.
        // A volume of 1.2 is held at 10.
        const s32 iLevel = static_cast<s32>(fVolume * 10.0f + 0.001f);
        return iLevel < 0 ? 0 : (iLevel > 10 ? 10 : iLevel);
    }
    // The caller checks the range first. Stepping up and down again still counts as a change,
    // since the levels are not compared with the stored ones.
    void Change(u32 uItem, s32 iStep)
    {
        m_aiLevel[uItem] += iStep;
        m_bChanged = true;
        m_xMenu.SetItemEnabled("Apply", true);
        Refresh();
    }
    // Brings the shown values and arrow parts in line with the levels, and so must follow each
    // change to them.
    void Refresh()
    {
        static const char* const s_apcItems[2] = {"Music", "SFX"};
        for (u32 u = 0; u < 2; ++u)
        {
            char acPart[32];
            char acValue[16];
            Tevra_String::Printf(acPart, "%s.Value", sizeof(acPart), true, s_apcItems[u]);
            Tevra_String::Printf(acValue, "%d", sizeof(acValue), true, m_aiLevel[u]);
            m_xMenu.SetPartText(acPart, acValue);
            Tevra_String::Printf(acPart, "%s.Left", sizeof(acPart), true, s_apcItems[u]);
            m_xMenu.SetPartEnabled(acPart, m_aiLevel[u] > 0);
            Tevra_String::Printf(acPart, "%s.Right", sizeof(acPart), true, s_apcItems[u]);
            m_xMenu.SetPartEnabled(acPart, m_aiLevel[u] < 10);
        }
    }
    void Apply()
    {
        GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        // The reverse of Level: level 7 is stored as a volume of 0.7.
        rxData.SetMusicVolume(static_cast<f32>(m_aiLevel[0]) * 0.1f);
        rxData.SetSFXVolume(static_cast<f32>(m_aiLevel[1]) * 0.1f);
        m_bChanged = false;
        m_xMenu.SetItemEnabled("Apply", false);
        // The data has to be marked before the save hook runs, as that one saves only if something
        // changed.
        rxData.MarkChanged();
        SaveSettingsIfChanged();
    }

    s32 m_aiLevel[2] = {};
    bool m_bChanged = false;
    bool m_bAsked = false;
};

// Writes the slot without a range check and without freeing what was there, so the ID must be
// below NUM_SCREENS and its slot empty.
template <class T> void Make(s32 iID)
{
    s_apxScreens[iID] = TEVRA_NEW T();
}
} // namespace

// The hooks are copied and looked up at each use, so new ones also apply to screens already made.
void GLYNT_FE_ScreenList::SetHooks(const Hooks& rxHooks)
{
    s_xScreenHooks = rxHooks;
}

const GLYNT_FE_ScreenList::Hooks& GLYNT_FE_ScreenList::GetHooks()
{
    return s_xScreenHooks;
}

void GLYNT_FE_ScreenList::Create(bool bInGame)
{
    // Frees the earlier set first; filling the table again would otherwise lose those screens.
    Destroy();
    // In a game the splash and demo menu are not made, and GetScreen gives null for them.
    if (!bInGame)
    {
        Make<Screen_Splash>(SCREEN_SPLASH);
        Make<Screen_DemoMenu>(SCREEN_DEMO_MENU);
    }
    Make<Screen_Options>(SCREEN_OPTIONS);
    // These screens come from their own factories, but the table owns them like the rest and
    // Destroy frees them.
    for (const s32 iID : {GLYNT_FE_ControlScreens::SCREEN_CONTROLS, GLYNT_FE_ControlScreens::SCREEN_LOOK,
                          GLYNT_FE_ControlScreens::SCREEN_MOVE, GLYNT_FE_ControlScreens::SCREEN_SHOOT,
                          GLYNT_FE_ControlScreens::SCREEN_INTERACT})
        s_apxScreens[iID] = GLYNT_FE_ControlScreens::Make(iID);
    for (const s32 iID : {GLYNT_FE_OptionScreens::SCREEN_GRAPHICS, GLYNT_FE_OptionScreens::SCREEN_GAME})
        s_apxScreens[iID] = GLYNT_FE_OptionScreens::Make(iID);
    Make<Screen_AudioOptions>(SCREEN_AUDIO_OPTIONS);
    Make<Screen_PauseMenu>(SCREEN_PAUSE_MENU);
    Make<Screen_MessageBoxYesNo>(SCREEN_MESSAGE_BOX_YES_NO);
    Make<Screen_ColorSelector>(SCREEN_COLOR_SELECTOR);
    Make<Screen_End>(SCREEN_END);
}

void GLYNT_FE_ScreenList::Destroy()
{
    // The loop takes references, so the macro works on the table's own pointers and not on copies.
    for (GLYNT_FE_Screen*& rpxScreen : s_apxScreens)
        TEVRA_DELETE(rpxScreen);
}

// Gives null both for an ID out of range and for a screen that was not made, so callers have to
// test the result.
GLYNT_FE_Screen* GLYNT_FE_ScreenList::GetScreen(s32 iID)
{
    return iID >= 0 && iID < NUM_SCREENS ? s_apxScreens[iID] : nullptr;
}

void GLYNT_FE_ScreenList::SetMessageBoxTexts(const char16_t* pwcTitle, const char16_t* pwcMessage)
{
    // The cast holds because Create puts no other type in this slot. Before Create the texts are
    // dropped.
    if (GLYNT_FE_Screen* pxScreen = GetScreen(SCREEN_MESSAGE_BOX_YES_NO))
        static_cast<Screen_MessageBoxYesNo*>(pxScreen)->SetTexts(pwcTitle, pwcMessage);
}

bool GLYNT_FE_ScreenList::WasColourChosen()
{
    return s_bColourChosen;
}

// Tells a choice only while WasColourChosen is true; before that it is the start value.
u32 GLYNT_FE_ScreenList::GetChosenColour()
{
    return s_uChosenColour;
}

void GLYNT_FE_ScreenList::ClearChosenColour()
{
    s_bColourChosen = false;
    s_uChosenColour = 0xFFFFFFFFu;
}
