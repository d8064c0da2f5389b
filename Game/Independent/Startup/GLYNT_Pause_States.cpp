#include "Game/Independent/Startup/GLYNT_Pause_States.h"

#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/UI/Tevra_UI_System.h"

namespace
{
constexpr u32 GLYNT_PAUSE_BINDING = 39; // the "Pause" word of the control bindings
u32 s_eCurrentPauseState = GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE;
s32 s_iPausingPlayer = 0;

using GLYNT_NetworkRole::IsExternalNetworkActive;

// Every sound holds while paused, at its own pitch (not the stopped game's); resuming follows the game time
// scale again.
void PauseSounds()
{
    Tevra_Sound_System::PauseAllSounds();
    Tevra_Sound_System::SetPitchScale(false, 1.0f);
}

void ResumeSounds()
{
    Tevra_Sound_System::UnpauseAllSounds();
    Tevra_Sound_System::SetPitchScale(true, 1.0f);
}

// The world stops for a pause only when no other machine plays in it.
void FreezeGameTime()
{
    if (!IsExternalNetworkActive())
        Tevra_Timers::SetGameTimeScale(0.0f);
}

// The pause menu is the front end started over the game: its layouts are loaded for it and go with it.
void OpenPauseMenu()
{
    GLYNT_FE::Initialise(true);
    GLYNT_FE::Start(GLYNT_FE_ScreenList::SCREEN_PAUSE_MENU, false);
}

void ClosePauseMenu()
{
    GLYNT_FE::Reset();
    Tevra_UI_System::UnloadLayouts(true);
}

// The local player's pause key (the "Pause" binding, Escape unless changed) went down in a game of the campaign.
bool IsPauseRequested()
{
    if (GLYNT_Core::GetCoreState() != GLYNT_Core::GLYNT_CORE_STATE_INGAME || !GLYNT_Core::GetIsCampaign() ||
        IsExternalNetworkActive() || GLYNT_FE::IsActive())
        return false;
    const s32 iKey = GLYNT_Core_Data::Get().GetPlayerSettings(0).m_xControls.m_aiBindings[GLYNT_PAUSE_BINDING];
    return iKey > 0 && iKey < static_cast<s32>(Tevra_Input::NUM_KEYS) &&
           Tevra_Input::IsKeyNewlyPressed(static_cast<u32>(iKey));
}

// The pause key (Escape unless changed) went down in a game while a camera cutscene plays: no pause is taken
// during a cutscene, the key skips it instead (on every machine of a network game).
bool IsCutsceneSkipRequested()
{
    if (GLYNT_Core::GetCoreState() != GLYNT_Core::GLYNT_CORE_STATE_INGAME || GLYNT_FE::IsActive() ||
        !Tevra_Cutscene_System::IsCameraCutscenePlaying())
        return false;
    const s32 iKey = GLYNT_Core_Data::Get().GetPlayerSettings(0).m_xControls.m_aiBindings[GLYNT_PAUSE_BINDING];
    return iKey > 0 && iKey < static_cast<s32>(Tevra_Input::NUM_KEYS) &&
           Tevra_Input::IsKeyNewlyPressed(static_cast<u32>(iKey));
}

// The pause menu has faded out: its result ends the pause.
void TakePauseMenuResult()
{
    const s32 iResult = GLYNT_FE::GetResult();
    ClosePauseMenu();
    GLYNT_Pause_States::SetPauseState(GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE, 0);
    if (iResult == GLYNT_FE::RESULT_QUIT_GAME)
        GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
}

void LeaveState()
{
    switch (s_eCurrentPauseState)
    {
    case GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE:
        break;
    case GLYNT_Pause_States::GLYNT_PAUSE_STATE_PLAYER:
        if (GLYNT_FE::IsActive())
            ClosePauseMenu();
        ResumeSounds();
        break;
    case GLYNT_Pause_States::GLYNT_PAUSE_STATE_SYSTEM:
        ResumeSounds();
        break;
    default:
        TEVRA_FAIL("Unhandled pause state");
        break;
    }
}
} // namespace

void GLYNT_Pause_States::Init()
{
    s_eCurrentPauseState = GLYNT_PAUSE_STATE_NO_PAUSE;
    s_iPausingPlayer = 0;
}

void GLYNT_Pause_States::Start()
{
    Init();
}

f32 GLYNT_Pause_States::GetRulesTimeScale()
{
    return static_cast<f32>(GLYNT_Core_Data::Get().GetCurrentGameRules().GetGameSpeed()) * 0.01f;
}

void GLYNT_Pause_States::SetPauseState(u32 uState, s32 iPlayer)
{
    LeaveState();
    s_iPausingPlayer = iPlayer;
    s_eCurrentPauseState = uState;
    switch (uState)
    {
    case GLYNT_PAUSE_STATE_NO_PAUSE:
        break;
    case GLYNT_PAUSE_STATE_PLAYER:
        FreezeGameTime();
        PauseSounds();
        GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
        OpenPauseMenu();
        break;
    case GLYNT_PAUSE_STATE_SYSTEM:
        FreezeGameTime();
        PauseSounds();
        GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
        GLYNT_Core_State::TerminateConnection(GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
        break;
    default:
        TEVRA_FAIL("Unhandled pause state");
        break;
    }
}

void GLYNT_Pause_States::EnterFailurePause()
{
    TEVRA_ASSERT(s_eCurrentPauseState == GLYNT_PAUSE_STATE_NO_PAUSE, "Unexpected state");
    SetPauseState(GLYNT_PAUSE_STATE_SYSTEM, 0);
}

void GLYNT_Pause_States::Update()
{
    if (Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsDedicatedServer())
        return;
    switch (s_eCurrentPauseState)
    {
    case GLYNT_PAUSE_STATE_NO_PAUSE:
        Tevra_Timers::SetGameTimeScale(GetRulesTimeScale());
        if (IsCutsceneSkipRequested())
            GLYNT_CutsceneHooks::SkipCutscenes();
        else if (IsPauseRequested())
            SetPauseState(GLYNT_PAUSE_STATE_PLAYER, 0);
        break;
    case GLYNT_PAUSE_STATE_PLAYER:
        GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
        GLYNT_Input::EnableInputMask(GLYNT_Input::MENU_BITS);
        FreezeGameTime();
        if (GLYNT_FE::ConsumeRequest())
            TakePauseMenuResult();
        break;
    case GLYNT_PAUSE_STATE_SYSTEM:
        break;
    default:
        TEVRA_FAIL("Unhandled pause state");
        break;
    }
}

u32 GLYNT_Pause_States::GetPauseState()
{
    return s_eCurrentPauseState;
}

s32 GLYNT_Pause_States::GetPausingPlayer()
{
    return s_iPausingPlayer;
}
