#pragma once
// The rule-state record shared by the state machine (GLYNT_Game_State.cpp) and its messages and clock
// (GLYNT_Game_State_Messages.cpp). Not for use elsewhere.

#include "Game/Independent/Startup/GLYNT_Game_State.h"

struct GLYNT_Game_State_Record
{
    u32 m_eCurrentState = GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO;
    u32 m_eRequestedState = GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO;
    f32 m_fTimeInState = 0.0f;
    f32 m_fGameTimeInState = 0.0f;
    f32 m_fStateBroadcastTimer = 0.0f;
    bool m_bQuitToFrontEndRequest = false;
    bool m_bNextMapRequest = false;
    bool m_bStartPlaying = false;
    s32 m_iConnectionProblemCount = 0;
    s32 m_iLastSentGameSpeed = 0;
    f32 m_fClockStart = 0.0f; // game time; 0: the clock has not started
    f32 m_fClockElapsed = 0.0f;
    f32 m_afMessageStamps[GLYNT_Game_State::NUM_MESSAGE_STAMPS] = {};
    bool m_abTimeWarnings[GLYNT_Game_State::NUM_TIME_WARNINGS] = {};
};

extern GLYNT_Game_State_Record g_xGameState;

namespace GLYNT_Game_State_Internal
{
// The change itself (a forced change's steps): timers, exit action, entry action, and the server's broadcast.
void GoTo(u32 uState);
void EnterState(u32 uState);
void ExitState();
} // namespace GLYNT_Game_State_Internal
