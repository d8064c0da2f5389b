// The messages that keep clients in step with the server's game - rule state, game clock, settings, speed and
// restart - and the game clock with its time limit and warnings.
//
// Wire forms (little-endian):
//   RESTART, SETTINGSSET  the core-data network chunk (GLYNT_Core_Data::WriteNetworkChunk)
//   CLOCKSET              f32 the game time at which the game clock started
//   STATESET              u8 the rule state; in Debriefing 4 more bytes: u16 the objectives' outcome value,
//                         u8 bit 0 failed / bit 1 complete, u8 0
//   SPEEDSET              u8 the game speed in percent
//   the requests          no data

#include "Game/Independent/Core/GLYNT_Core_Data.h"
#include "Game/Independent/Core/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Game/Independent/Core/GLYNT_Game_State_Record.h"
#include "Game/Independent/Core/GLYNT_Mission_Table.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "PC/Debugging/Tevra_PlatformLogfile.h"

namespace
{
constexpr u32 STATE_BYTES = 1;
constexpr u32 STATE_WITH_OUTCOME_BYTES = 5;
constexpr u32 CLOCK_BYTES = 4;
constexpr u32 SPEED_BYTES = 1;
// The largest value that the single speed byte can hold.
constexpr s32 MAX_SENT_GAME_SPEED = 255;

// Whole seconds left at which the clients are warned, each once per game.
constexpr s32 s_aiWarningSeconds[GLYNT_Game_State::NUM_TIME_WARNINGS] = {599, 299, 179, 119, 59, 29, 9};

// Asks first whether the network is initialised. Without a network the answer is false, so the
// code below then takes the client's path.
bool IsServer()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

bool IsExternalNetworkActive()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive();
}

// Gives the live record and not a copy: the speed message writes through this reference.
GLYNT_Core_Data_GameRules& CurrentRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}

// Gives each message that sets something its own slot in m_afMessageStamps, so a clock message is
// not judged late because a newer state message came first. The requests and reserved 8070 get -1,
// which makes HandleMessage skip the time check.
s32 MessageStampIndex(u16 uMessageId)
{
    switch (uMessageId)
    {
    case GLYNT_MSG_GAME_RESTART:
        return 0;
    case GLYNT_MSG_GAME_CLOCKSET:
        return 1;
    case GLYNT_MSG_GAME_STATESET:
        return 2;
    case GLYNT_MSG_GAME_SETTINGSSET:
        return 3;
    case GLYNT_MSG_GAME_SPEEDSET:
        return 4;
    case GLYNT_MSG_GAME_RESERVED_8071:
        return 5;
    default:
        return -1;
    }
}

// Addressing: every client (To 8, From 0), or the machine of one player (To 11, From the player).
void Address(Tevra_Message* pxMessage, Tevra_Guid uRecipient)
{
    if (uRecipient == TEVRA_GUID_ALLCLIENTS || uRecipient == TEVRA_GUID_ALLREMOTECLIENTS)
    {
        pxMessage->SetTo(uRecipient);
        pxMessage->SetFrom(TEVRA_GUID_SERVER);
    }
    else
    {
        // To is taken up by the constant for a one-player address, so the player's GUID has to
        // travel in From. In a broadcast From names the server instead.
        pxMessage->SetTo(TEVRA_GUID_PLAYERCLIENT);
        pxMessage->SetFrom(uRecipient);
    }
}

// Copies the data into a new message, so callers may pass buffers on their stack. False means that
// no message could be created; true means that it was handed to the network, not that it arrived.
bool Send(u16 uMessageId, const u8* pData, u32 uSize, Tevra_Guid uRecipient, bool bReliable)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    if (!pxMessage)
        return false;
    if (uSize > 0)
    {
        u8* pTarget = static_cast<u8*>(pxMessage->GetData());
        for (u32 u = 0; u < uSize; ++u)
            pTarget[u] = pData[u];
    }
    // The address and the delivery flag are set before the message is handed over in SendToServer.
    Address(pxMessage, uRecipient);
    pxMessage->SetGuaranteed(bReliable);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

// Restart and settings messages carry the same chunk and differ in their ID. A chunk that was not
// written in full is reported and not sent.
bool SendCoreDataChunk(u16 uMessageId, Tevra_Guid uRecipient, bool bReliable)
{
    u8 aucChunk[GLYNT_Core_Data::NETWORK_CHUNK_SIZE];
    const u32 uWritten =
        GLYNT_Core_Data::Get().WriteNetworkChunk(aucChunk, sizeof(aucChunk), Tevra_Network::GetClientID());
    if (!TEVRA_VERIFY(uWritten == GLYNT_Core_Data::NETWORK_CHUNK_SIZE, "Invalid chunk buffer size."))
        return false;
    return Send(uMessageId, aucChunk, uWritten, uRecipient, bReliable);
}

// The core-data chunk of a restart or settings message; false when it is refused.
bool ReadCoreDataChunk(const Tevra_Message& rxMessage)
{
    // A message without data counts as accepted and leaves the core data as it is.
    if (rxMessage.GetDataSize() == 0)
        return true;
    const u32 uRead = GLYNT_Core_Data::Get().ReadNetworkChunk(static_cast<const u8*>(rxMessage.GetConstData()),
                                                              rxMessage.GetDataSize());
    // ReadNetworkChunk gives the number of bytes it used, or 0 when it refuses the chunk. That
    // number must equal the message size, so the 504-byte chunk has to fill its message exactly.
    return TEVRA_VERIFY(uRead != 0 && uRead == rxMessage.GetDataSize(), "Invalid chunk buffer size.");
}

// Prints from the core data, so the chunk must have been applied first. The chunk does not set the
// client's mission, so the map shown is the one the client itself has current.
void PrintSettings()
{
    const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    const GLYNT_Mission* pxMission = rxCoreData.GetCurrentMission();
    const GLYNT_Core_Data_GameRules& rxRules = CurrentRules();
    const char* pcMode = GLYNT_GetGameTypeName(rxRules.m_eMode);
    Tevra_PlatformLogfile::DebugPrintf("Received game info...\n--------------.\n - Game Info - \n"
                                       "------------------------------------------------.\n");
    Tevra_PlatformLogfile::DebugPrintf("Map        : \"%s\".\n", pxMission ? pxMission->m_strName.GetTextOrEmpty() : "");
    // An empty text stands in for a missing name, because a null pointer must not reach %s.
    Tevra_PlatformLogfile::DebugPrintf("GameMode   : %s.\n", pcMode ? pcMode : "");
    Tevra_PlatformLogfile::DebugPrintf("TimeLimit  : %d minutes.\n", static_cast<int>(rxRules.m_iTimeLimit));
    Tevra_PlatformLogfile::DebugPrintf("ScoreLimit : %d points.\n", static_cast<int>(rxRules.m_iScoreLimit));
    Tevra_PlatformLogfile::DebugPrintf("------------------------------------------------.\n");
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Dispatch
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Game_State::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    // These two comparisons bound the group of game messages. An ID inside the range that is not a
    // request goes on to the client handler, whose default branch reports those it does not know.
    if (!TEVRA_VERIFY(uMessageId >= GLYNT_MSG_GAME_RESTART && uMessageId <= GLYNT_MSG_GAME_RESERVED_8071,
                      "Unhandled Message."))
        return false;
    // The server keeps no stamps: only what it sends itself is set here.
    if (!IsServer() && MessageStampIndex(uMessageId) >= 0 &&
        !GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageStamp(uMessageId)))
        return false;
    switch (uMessageId)
    {
    case GLYNT_MSG_GAME_CLOCKREQ:
    case GLYNT_MSG_GAME_STATEREQ:
    case GLYNT_MSG_GAME_SETTINGSREQ:
    case GLYNT_MSG_GAME_SPEEDREQ:
        return HandleServerMessage(pxMessage);
    default:
        return HandleClientMessage(pxMessage);
    }
}

// Returns true even when the request is refused: the result says that the message was dealt with,
// not that an answer was sent.
bool GLYNT_Game_State::HandleServerMessage(Tevra_Message* pxMessage)
{
    const u16 uMessageId = pxMessage->GetMessageId();
    if (!IsServer())
    {
        TEVRA_FAIL(uMessageId == GLYNT_MSG_GAME_CLOCKREQ ? "Can't run from clients." : "Can't run on remote clients.");
        return true;
    }
    // The answer goes to the machine the request names: a client names only itself.
    const Tevra_Guid uRecipient = pxMessage->GetFrom();
    if (!Tevra_Network_SenderCheck::Check(*pxMessage, uRecipient))
        return true;
    // The recipient is a player's GUID, so Address makes each answer a one-player message, and the
    // true asks for guaranteed delivery.
    switch (uMessageId)
    {
    case GLYNT_MSG_GAME_CLOCKREQ:
        SendClock(uRecipient, true);
        break;
    case GLYNT_MSG_GAME_STATEREQ:
        SendState(uRecipient, true);
        break;
    case GLYNT_MSG_GAME_SETTINGSREQ:
        SendSettings(uRecipient, true);
        break;
    case GLYNT_MSG_GAME_SPEEDREQ:
        SendSpeed(uRecipient, true);
        break;
    default:
        TEVRA_FAIL("Invalid message ID.");
        break;
    }
    return true;
}

// Content that fails a check is reported and dropped, and the message still counts as handled. On
// the server nothing is applied, since its own state is where these values came from.
bool GLYNT_Game_State::HandleClientMessage(Tevra_Message* pxMessage)
{
    // The server set these itself.
    if (IsServer())
        return true;
    const u32 uSize = pxMessage->GetDataSize();
    const u8* pData = static_cast<const u8*>(pxMessage->GetConstData());
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_GAME_RESTART:
        // This brings the core data up to date and leaves the rule state alone; the state is moved
        // by the STATESET case below.
        ReadCoreDataChunk(*pxMessage);
        break;
    case GLYNT_MSG_GAME_CLOCKSET:
    {
        if (!TEVRA_VERIFY(uSize >= CLOCK_BYTES && pData, "Empty message."))
            break;
        Tevra_RecordReader xReader(pData, uSize);
        // The start is a moment in the server's global time, and UpdateGameClock subtracts it from
        // the client's own global time, so the two must run in step. A start of 100 read at 130
        // gives 30 seconds elapsed. The elapsed time stays 0 until that next update.
        g_xGameState.m_fClockStart = xReader.ReadF32();
        g_xGameState.m_fClockElapsed = 0.0f;
        break;
    }
    case GLYNT_MSG_GAME_STATESET:
    {
        if (!TEVRA_VERIFY(uSize >= STATE_BYTES && pData, "Empty message."))
            break;
        const u32 uState = pData[0];
        // The byte comes from the network, so its range is checked before it is used as a state.
        if (!TEVRA_VERIFY(uState < GLYNT_NUM_GAME_RULE_STATES, "Invalid game rule state."))
            break;
        if (uState == GLYNT_GAME_RULE_STATE_DEBRIEFING &&
            !TEVRA_VERIFY(uSize >= STATE_WITH_OUTCOME_BYTES, "Empty message."))
            break;
        const u32 uCurrent = g_xGameState.m_eCurrentState;
        // A repeat of the current state is dropped, so a state that is sent again does not start
        // its transition again.
        if (uState == uCurrent)
            break;
        // On an external network a client in Starting, Restarting or Ending ignores the server's
        // state. The message is dropped and not kept, so the client follows the server again only
        // with a later STATESET.
        if (IsExternalNetworkActive() &&
            (uCurrent == GLYNT_GAME_RULE_STATE_STARTING || uCurrent == GLYNT_GAME_RULE_STATE_RESTARTING ||
             uCurrent == GLYNT_GAME_RULE_STATE_ENDING))
            break;
        GLYNT_Game_State_Internal::GoTo(uState);
        break;
    }
    case GLYNT_MSG_GAME_SETTINGSSET:
        // The settings are printed only after the chunk was accepted, so the log does not show old
        // values as newly received.
        if (ReadCoreDataChunk(*pxMessage))
            PrintSettings();
        break;
    case GLYNT_MSG_GAME_SPEEDSET:
        if (!TEVRA_VERIFY(uSize >= SPEED_BYTES && pData, "Empty message."))
            break;
        // The byte is the percentage itself, so 150 means one and a half times normal speed.
        CurrentRules().m_iGameSpeed = pData[0];
        Tevra_PlatformLogfile::DebugPrintf("Received new game speed from server. Game Speed changed to %d%%\n",
                                           static_cast<int>(pData[0]));
        break;
    case GLYNT_MSG_GAME_RESERVED_8070:
    case GLYNT_MSG_GAME_RESERVED_8071:
        TEVRA_FAIL("TO DO : Fix Me!");
        break;
    default:
        TEVRA_FAIL("Can't run from clients.");
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Game_State::SendState(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run from clients."))
        return false;
    // Restarted by every send from a server, an answer to a single player included.
    g_xGameState.m_fStateBroadcastTimer = 0.0f;
    // Zeroed in full, so the four bytes after the state are defined when Debriefing sends all
    // five.
    u8 aucData[STATE_WITH_OUTCOME_BYTES] = {};
    aucData[0] = static_cast<u8>(g_xGameState.m_eCurrentState);
    // The objectives' outcome travels with Debriefing; no outcome is set while there are no objectives.
    const u32 uSize =
        g_xGameState.m_eCurrentState == GLYNT_GAME_RULE_STATE_DEBRIEFING ? STATE_WITH_OUTCOME_BYTES : STATE_BYTES;
    return Send(GLYNT_MSG_GAME_STATESET, aucData, uSize, uRecipient, bReliable);
}

// Sends the moment the clock started and not the time elapsed, so the delay of the message does
// not shift the client's clock.
bool GLYNT_Game_State::SendClock(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run from clients."))
        return false;
    u8 aucData[CLOCK_BYTES];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteF32(g_xGameState.m_fClockStart);
    return Send(GLYNT_MSG_GAME_CLOCKSET, aucData, sizeof(aucData), uRecipient, bReliable);
}

bool GLYNT_Game_State::SendSettings(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    // Address treats whatever is not one of the two broadcast GUIDs as a player, so any other GUID
    // has to be stopped here.
    if (!TEVRA_VERIFY(uRecipient == TEVRA_GUID_ALLCLIENTS || uRecipient == TEVRA_GUID_ALLREMOTECLIENTS ||
                          Tevra_IsPlayerGuid(uRecipient),
                      "bad client GUID"))
        return false;
    return SendCoreDataChunk(GLYNT_MSG_GAME_SETTINGSSET, uRecipient, bReliable);
}

bool GLYNT_Game_State::SendSpeed(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    s32 iSpeed = CurrentRules().GetGameSpeed();
    // Noted before the clamp, so it holds the speed of the rules and not the byte sent: for a
    // speed of 300 it keeps 300 while 255 goes out.
    g_xGameState.m_iLastSentGameSpeed = iSpeed;
    // One byte carries the speed: a faster game is sent as the fastest the byte holds, not as its low byte.
    TEVRA_ASSERT_FORMATTED(iSpeed <= MAX_SENT_GAME_SPEED, ("Game speed > 255%%."));
    // The lower bound matters as well: -1 cast straight to a byte would be sent as 255.
    iSpeed = iSpeed < 0 ? 0 : (iSpeed > MAX_SENT_GAME_SPEED ? MAX_SENT_GAME_SPEED : iSpeed);
    const u8 uSpeed = static_cast<u8>(iSpeed);
    return Send(GLYNT_MSG_GAME_SPEEDSET, &uSpeed, SPEED_BYTES, uRecipient, bReliable);
}

bool GLYNT_Game_State::SendRestart(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    return SendCoreDataChunk(GLYNT_MSG_GAME_RESTART, uRecipient, bReliable);
}

// ---------------------------------------------------------------------------------------------------------------
// The game clock
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Game_State::ResetGameClock()
{
    if (!TEVRA_VERIFY(IsServer(), "Game clock can only be reset from the server."))
        return;
    g_xGameState.m_fClockElapsed = 0.0f;
    g_xGameState.m_fClockStart = Tevra_Timers::GetGlobalTime();
    // The warnings are given once per game, so they must be armed again for the new one.
    for (bool& rbWarning : g_xGameState.m_abTimeWarnings)
        rbWarning = false;
    // Comes last because SendClock reads the start time set above.
    SendClock(TEVRA_GUID_ALLCLIENTS, true);
}

// Returns false only on the server, once the time limit is reached. A client gets true even past
// the limit, so it does not end the game by its own clock.
bool GLYNT_Game_State::UpdateGameClock()
{
    // A start of exactly 0 stands for a clock that is not running, and the elapsed time is then
    // left untouched.
    if (g_xGameState.m_fClockStart == 0.0f)
        return true;
    g_xGameState.m_fClockElapsed = Tevra_Timers::GetGlobalTime() - g_xGameState.m_fClockStart;
    if (!IsServer() || !HasTimeLimit())
        return true;
    const f32 fLimit = GetTimeLimitSeconds();
    if (g_xGameState.m_fClockElapsed >= fLimit)
    {
        // Held at the limit so that GetClockSeconds gives 0 and not a negative time.
        g_xGameState.m_fClockElapsed = fLimit;
        return false;
    }
    // The cast drops the fraction. With a limit of 10 minutes, 0.5 seconds elapsed leaves 599.5,
    // which becomes 599 and matches the first warning. A limit of 5 minutes starts at 300, so its
    // first match is 299.
    const s32 iSecondsLeft = static_cast<s32>(GetClockSeconds());
    for (u32 u = 0; u < NUM_TIME_WARNINGS; ++u)
    {
        // The same whole second is seen by many updates; the flag keeps the warning to the first
        // of them and stays set until ResetGameClock.
        if (iSecondsLeft == s_aiWarningSeconds[u] && !g_xGameState.m_abTimeWarnings[u])
            g_xGameState.m_abTimeWarnings[u] = true;
    }
    return true;
}

// Counts down with a time limit and up without one: after 90 seconds a 10-minute game gives 510,
// an unlimited one 90.
f32 GLYNT_Game_State::GetClockSeconds()
{
    return HasTimeLimit() ? GetTimeLimitSeconds() - g_xGameState.m_fClockElapsed : g_xGameState.m_fClockElapsed;
}

f32 GLYNT_Game_State::GetTimeLimitSeconds()
{
    // The rules hold the limit in minutes.
    return static_cast<f32>(CurrentRules().m_iTimeLimit) * 60.0f;
}

bool GLYNT_Game_State::HasTimeLimit()
{
    // A limit of 0 or below means that the game has no time limit.
    return CurrentRules().m_iTimeLimit > 0;
}

f32 GLYNT_Game_State::GetClockStart()
{
    return g_xGameState.m_fClockStart;
}

f32 GLYNT_Game_State::GetClockElapsed()
{
    return g_xGameState.m_fClockElapsed;
}

bool GLYNT_Game_State::GetTimeWarningShown(u32 uWarning)
{
    // The range test comes first, so a warning number outside the table gives false without
    // reading the array.
    return uWarning < NUM_TIME_WARNINGS && g_xGameState.m_abTimeWarnings[uWarning];
}

// Gives the address of the slot itself, so a caller can change the stored stamp through it.
// HandleMessage asks only for messages that have a slot, since any other ID is reported and gives
// null.
f32* GLYNT_Game_State::GetMessageStamp(u16 uMessageId)
{
    const s32 iIndex = MessageStampIndex(uMessageId);
    if (!TEVRA_VERIFY(iIndex >= 0, "No timestamp for that type of message."))
        return nullptr;
    return &g_xGameState.m_afMessageStamps[iIndex];
}

// Sets the stamps back to 0, so new messages are not measured against send times accepted before
// this call.
void GLYNT_Game_State::ClearMessageStamps()
{
    for (f32& rfStamp : g_xGameState.m_afMessageStamps)
        rfStamp = 0.0f;
}
