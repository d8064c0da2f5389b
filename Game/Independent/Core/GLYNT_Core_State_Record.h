#pragma once
// The connection record shared by the state machine (GLYNT_Core_State.cpp) and its messages
// (GLYNT_Core_State_Messages.cpp). Not for use elsewhere.

#include "Game/Independent/Core/GLYNT_Core_State.h"

struct GLYNT_Core_State_Record
{
    u32 m_eState = GLYNT_Core_State::GLYNT_GAMECONNECTION_IDLE;
    bool m_bEntryDone = false;
    f32 m_fTimeInState = 0.0f;
    s32 m_iWaitingCount = 0;
    u32 m_uReason = GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE;
    u32 m_uPendingReason = GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE;
    bool m_bDeferTerminations = false;
    u32 m_uTerminatedValue = 0;
    const GLYNT_Mission* m_pxNextMission = nullptr;
    s32 m_iPendingGameMode = 0;
    bool m_bJoinRequestSent = false;
    bool m_bJoinAccepted = false;
    bool m_bNewMissionSent = false;
    bool m_bGameStarted = false;
    bool m_bStartedFromTools = false;
    s32 m_iJoinedCount = 0;
    // The last accepted send times of the terminated, new-mission and acknowledgement messages (clients).
    f32 m_afMessageStamps[3] = {};
    u32 m_uLastAcceptedJoinMs = 0; // 0: no join accepted
    // The wait before a busy server is asked again; below 0 until drawn.
    f32 m_fRetryDelay = -1.0f;
    // The server's own client GUID (999 on a dedicated server), sent to clients with the core data.
    Tevra_Guid m_uLocalClientGuid = TEVRA_GUID_UNREGISTERED;
};

extern GLYNT_Core_State_Record g_xConnection;
