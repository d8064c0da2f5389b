// The flow's answers to the game context: each is the flow's own query, asked where it lives.

#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"

bool GLYNT_GameContext::GetIsCampaign()
{
    return GLYNT_Core::GetIsCampaign();
}

s32 GLYNT_GameContext::GetGameTypeID()
{
    return GLYNT_Core::GetGameTypeID();
}

bool GLYNT_GameContext::GetShouldUseVoiceChat()
{
    return GLYNT_Core::GetShouldUseVoiceChat();
}

// No copy is made: the caller gets a non-const reference to the object GLYNT_Core hands out, so
// writes through it change that object for its other users too.
GLYNT_Core_Data& GLYNT_GameContext::GetCoreData()
{
    return GLYNT_Core::GetCoreData();
}

u32 GLYNT_GameContext::GetNumberLocalPlayers()
{
    return GLYNT_Game_Core::GetNumberLocalPlayers();
}

GLYNT_ControllerEntity* GLYNT_GameContext::GetLocalPlayer(u32 uIndex)
{
    return GLYNT_Game_Core::GetLocalPlayer(uIndex);
}

s32 GLYNT_GameContext::GetLocalPlayerIndex(Tevra_Guid uPlayer)
{
    return GLYNT_Game_Core::GetLocalPlayerIndex(uPlayer);
}

GLYNT_ControllerEntity* GLYNT_GameContext::GetLocalPlayerForEntity(Tevra_Guid uPlayer)
{
    return GLYNT_Game_Core::GetLocalPlayerForEntity(uPlayer);
}

bool GLYNT_GameContext::IsLocalPlayerEntity(Tevra_Guid uPlayer)
{
    return GLYNT_Game_Core::IsLocalPlayerEntity(uPlayer);
}

// The rule state is the state number of GLYNT_Game_State, not that of GLYNT_Core_State, which
// serves only the connection calls below.
u32 GLYNT_GameContext::GetRuleState()
{
    return GLYNT_Game_State::GetState();
}

bool GLYNT_GameContext::HasGameStarted()
{
    return GLYNT_Game_State::HasGameStarted();
}

bool GLYNT_GameContext::HasGameEnded()
{
    return GLYNT_Game_State::HasGameEnded();
}

f32 GLYNT_GameContext::GetClockElapsed()
{
    return GLYNT_Game_State::GetClockElapsed();
}

f32 GLYNT_GameContext::GetClockSeconds()
{
    return GLYNT_Game_State::GetClockSeconds();
}

bool GLYNT_GameContext::HasTimeLimit()
{
    return GLYNT_Game_State::HasTimeLimit();
}

bool GLYNT_GameContext::TerminateConnection(u32 uReason)
{
    return GLYNT_Core_State::TerminateConnection(uReason);
}

// Nothing is set here: after the call, ruReason and ruValue hold what GLYNT_Game_State wrote, or
// else what the caller had in them. Give them starting values if they are read whatever the
// result.
bool GLYNT_GameContext::CheckJoinMission(Tevra_Guid uPlayer, u32 uMissionID, u32& ruReason, u32& ruValue)
{
    return GLYNT_Game_State::CheckJoinMission(uPlayer, uMissionID, ruReason, ruValue);
}

bool GLYNT_GameContext::ValidateSpawnParams(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo)
{
    return GLYNT_Game_State::ValidateSpawnParams(uPlayer, rxInfo);
}

// Connection messages go to GLYNT_Core_State, while the next method sends its messages to
// GLYNT_Game_State. Both take the same message type, so the compiler cannot catch a mix-up.
bool GLYNT_GameContext::HandleConnectionMessage(Tevra_Message* pxMessage)
{
    return GLYNT_Core_State::HandleMessage(pxMessage);
}

bool GLYNT_GameContext::HandleGameStateMessage(Tevra_Message* pxMessage)
{
    return GLYNT_Game_State::HandleMessage(pxMessage);
}

// The buffer and its capacity are passed on unchanged, with no check here, so uCapacity must match
// the real size of pwcOut.
void GLYNT_GameContext::FormatPlayerName(Tevra_Guid uPlayer, char16_t* pwcOut, u32 uCapacity, s32 iRank,
                                         char16_t wcColour)
{
    GLYNT_Game_State::FormatPlayerName(uPlayer, pwcOut, uCapacity, iRank, wcColour);
}

void GLYNT_GameContext::FormatTextWithName(const char16_t* pwcText, const char16_t* pwcName, char16_t* pwcOut,
                                           u32 uCapacity)
{
    GLYNT_Game_State::FormatTextWithName(pwcText, pwcName, pwcOut, uCapacity);
}

bool GLYNT_GameContext::ShowEventFeedText(const char16_t* pwcText)
{
    // Exists is asked first, and the && keeps ShowText from being called without a message box
    // system. False therefore covers both a missing system and a refusal by ShowText.
    return GLYNT_MessageBox_System::Exists() &&
           GLYNT_MessageBox_System::ShowText(pwcText, GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT, 0.0f);
}

// The [4] does not bind the caller: the parameter is a plain pointer, so a shorter array would
// compile.
bool GLYNT_GameContext::PlaceEventFeed(const f32 afCorners[4])
{
    return GLYNT_MessageBox_System::Exists() &&
           GLYNT_MessageBox_System::SetBoxRect(GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT, afCorners);
}

const char16_t* GLYNT_GameContext::GetMessageBoxText(s32 iKind, u32 uPlayer, s32 iLine)
{
    // Null is the answer when there is no message box system, so callers must test the pointer
    // before reading text.
    return GLYNT_MessageBox_System::Exists() ? GLYNT_MessageBox_System::GetBoxText(iKind, uPlayer, iLine) : nullptr;
}
