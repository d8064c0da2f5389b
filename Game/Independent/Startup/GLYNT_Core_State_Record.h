#pragma once
// The connection record shared by the state machine (GLYNT_Core_State.cpp) and its messages
// (GLYNT_Core_State_Messages.cpp). Not for use elsewhere.

#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

// The server's joins, per machine slot: the player that asked, when its request was last handled, and whether
// its join was accepted in this level.
struct GLYNT_Core_State_JoinRecord
{
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    u32 m_uLastHandledMs = 0; // 0: never
    bool m_bAccepted = false;
};
constexpr u32 GLYNT_JOIN_RECORDS = TEVRA_NETTRANSPORT_MAX_MACHINES + 1;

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
    GLYNT_Core_State_JoinRecord m_axJoins[GLYNT_JOIN_RECORDS];
    // The wait before a busy server is asked again; below 0 until drawn.
    f32 m_fRetryDelay = -1.0f;
    // The server's own client GUID (999 on a dedicated server), sent to clients with the core data.
    Tevra_Guid m_uLocalClientGuid = TEVRA_GUID_UNREGISTERED;
};

extern GLYNT_Core_State_Record g_xConnection;
