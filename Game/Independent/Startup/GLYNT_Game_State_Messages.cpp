// The messages that keep clients in step with the server's game - rule state, game clock, settings, speed and
// restart - and the game clock with its time limit and warnings. Their data: GLYNT_Game_State_Messages.h.

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_NetworkChunk.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Messages.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Record.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// ---------------------------------------------------------------------------------------------------------------
// The records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_GameClockData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_fClockStart);
}

// The data must fit exactly: too few bytes and bytes left over both fail. The member is written
// either way, so a caller must check the result before using it.
bool GLYNT_GameClockData::Read(Tevra_RecordReader& rxReader)
{
    m_fClockStart = rxReader.ReadF32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

// Decides the length of the record as well as its meaning. Write and Read both go by it, so sender
// and receiver agree on the layout from the state byte alone.
bool GLYNT_GameStateData::HasOutcome() const
{
    return m_uState == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_DEBRIEFING;
}

// One byte for most states; five in Debriefing: state 1, outcome 2, flags 1 and a zero byte of
// padding.
void GLYNT_GameStateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_uState);
    if (!HasOutcome())
        return;
    rxWriter.WriteU16(m_uOutcome);
    rxWriter.WriteU8(m_uOutcomeFlags);
    rxWriter.WriteZeros(1);
}

bool GLYNT_GameStateData::Read(Tevra_RecordReader& rxReader)
{
    // Has to come first, because HasOutcome looks at m_uState to tell whether more bytes follow.
    m_uState = rxReader.ReadU8();
    // Without an outcome both members are set to zero, so nothing is left from an earlier use of
    // the record.
    m_uOutcome = HasOutcome() ? rxReader.ReadU16() : 0;
    m_uOutcomeFlags = HasOutcome() ? rxReader.ReadU8() : 0;
    // Steps over the padding byte; otherwise the end-of-data test below would fail for each
    // Debriefing record.
    if (HasOutcome())
        rxReader.Skip(1);
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_GameSpeedData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_uSpeed);
}

bool GLYNT_GameSpeedData::Read(Tevra_RecordReader& rxReader)
{
    m_uSpeed = rxReader.ReadU8();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

namespace
{
// The largest value GLYNT_GameSpeedData can carry in its one byte.
constexpr s32 MAX_SENT_GAME_SPEED = 255;

// Whole seconds left at which the clients are warned, each once per game.
constexpr s32 s_aiWarningSeconds[GLYNT_Game_State::NUM_TIME_WARNINGS] = {599, 299, 179, 119, 59, 29, 9};

using GLYNT_NetworkRole::IsServer;
using GLYNT_NetworkRole::IsExternalNetworkActive;

// Hands out the live rules, not a copy: the speed message writes its new value through this
// reference.
GLYNT_Core_Data_GameRules& CurrentRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}

// Maps the messages a client takes from the server to their places in m_afMessageStamps. The
// requests give -1 and so skip the stamp check in HandleMessage. A new index needs a matching
// entry in that array.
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
        // Anything but the two group GUIDs is taken to be a player's; no check is made here.
        pxMessage->SetTo(TEVRA_GUID_PLAYERCLIENT);
        pxMessage->SetFrom(uRecipient);
    }
}

// Sends a record as a message's whole data.
template <class Record>
bool Send(u16 uMessageId, const Record& xRecord, u32 uSize, Tevra_Guid uRecipient, bool bReliable)
{
    // uSize has to agree with what the record writes, so a record of varying length must be filled
    // in before its size is asked for.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    if (!pxMessage)
        return false;
    // Until it is handed to SendToServer the message belongs to this function, so a failed write
    // has to free it.
    if (!TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, xRecord), "Invalid chunk buffer size."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return false;
    }
    Address(pxMessage, uRecipient);
    pxMessage->SetGuaranteed(bReliable);
    // Addressing and the guaranteed flag have to be set before this point, where the message
    // passes to the network.
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

bool SendCoreDataChunk(u16 uMessageId, Tevra_Guid uRecipient, bool bReliable)
{
    // Built from the core data as it stands at each send, so settings and restart messages carry
    // the current rules.
    const GLYNT_Core_Data_NetworkChunk xChunk = GLYNT_Core_Data::Get().MakeNetworkChunk(Tevra_Network::GetClientID());
    return Send(uMessageId, xChunk, GLYNT_Core_Data_NetworkChunk::SIZE, uRecipient, bReliable);
}

// The core-data chunk of a restart or settings message, the message's whole data; false when it is refused.
bool ReadCoreDataChunk(const Tevra_Message& rxMessage)
{
    // A message without data is accepted and changes nothing: true means not refused, not that
    // something was applied.
    if (rxMessage.GetDataSize() == 0)
        return true;
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_Core_Data_NetworkChunk xChunk;
    // Reading, checking and the end-of-data test all come before ApplyNetworkChunk, so a refused
    // message leaves the core data as it was.
    if (!xChunk.Read(xReader))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Core data network chunk too short");
    if (!rxCoreData.CheckNetworkChunk(xChunk))
        return false;
    if (!xReader.IsAtEnd())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid chunk buffer size.");
    rxCoreData.ApplyNetworkChunk(xChunk);
    // The host's rules say which message boxes its game shows.
    GLYNT_MessageBox_System::FollowKindMask(
        static_cast<u32>(rxCoreData.GetCurrentGameRules().m_iMessageBoxCapacity));
    return true;
}

void PrintSettings()
{
    const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    // There may be no mission or mode name; both fall back to an empty text because %s must not be
    // given a null pointer.
    const GLYNT_Mission* pxMission = rxCoreData.GetCurrentMission();
    const GLYNT_Core_Data_GameRules& rxRules = CurrentRules();
    const char* pcMode = GLYNT_GetGameTypeName(rxRules.m_eMode);
    Tevra_PlatformLogfile::DebugPrintf("Received game info...\n--------------.\n - Game Info - \n"
                                       "------------------------------------------------.\n");
    Tevra_PlatformLogfile::DebugPrintf("Map        : \"%s\".\n", pxMission ? pxMission->m_strName.GetTextOrEmpty() : "");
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
    // The test treats the game messages as one unbroken range of IDs; a new message has to lie
    // between these two ends to get through.
    if (uMessageId < GLYNT_MSG_GAME_RESTART || uMessageId > GLYNT_MSG_GAME_RESERVED_8071)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unhandled Message.");
    // The server keeps no stamps: only what it sends itself is set here.
    if (!IsServer() && MessageStampIndex(uMessageId) >= 0 &&
        !GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageStamp(uMessageId)))
        return false;
    // The four requests go to the server's handler; every other ID in the range goes to the
    // client's.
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

// Returns true for refused requests as well: the result says that the message was dealt with, not
// that it was answered.
bool GLYNT_Game_State::HandleServerMessage(Tevra_Message* pxMessage)
{
    const u16 uMessageId = pxMessage->GetMessageId();
    if (!IsServer())
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, uMessageId == GLYNT_MSG_GAME_CLOCKREQ ? "Can't run from clients."
                                                                                : "Can't run on remote clients.");
        return true;
    }
    // The answer goes to the asking machine alone: another machine's request is answered to the player of its own
    // that From names, or else to its first player, never to the players or machines a From may name.
    Tevra_Guid uRecipient = TEVRA_GUID_UNREGISTERED;
    // With no recipient to be found nothing is sent, and the message still counts as handled.
    if (!Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uRecipient))
        return true;
    // Each answer is sent as guaranteed, through the same functions the server uses for its own
    // broadcasts.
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
        // Reached only if HandleMessage routes a further request here without a case for it.
        TEVRA_FAIL("Invalid message ID.");
        break;
    }
    return true;
}

bool GLYNT_Game_State::HandleClientMessage(Tevra_Message* pxMessage)
{
    // The server set these itself.
    if (IsServer())
        return true;
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_GAME_RESTART:
        // A restart may come without data; the spawn system then starts with the rules the client
        // already has.
        ReadCoreDataChunk(*pxMessage);
        GLYNT_Multiplayer_SpawnSystem::Start();
        break;
    case GLYNT_MSG_GAME_CLOCKSET:
    {
        GLYNT_GameClockData xClock;
        if (!Tevra_ReadMessageData(*pxMessage, xClock))
        {
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Empty message.");
            break;
        }
        // The start is a reading of the global timer, from which UpdateGameClock works out the
        // elapsed time. Until its next call the elapsed time shows zero.
        g_xGameState.m_fClockStart = xClock.m_fClockStart;
        g_xGameState.m_fClockElapsed = 0.0f;
        break;
    }
    case GLYNT_MSG_GAME_STATESET:
    {
        GLYNT_GameStateData xState;
        if (!Tevra_ReadMessageData(*pxMessage, xState))
        {
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Empty message.");
            break;
        }
        const u32 uState = xState.m_uState;
        // The byte can hold values beyond the known states, so it is checked before it is stored
        // or passed to GoTo.
        if (uState >= GLYNT_NUM_GAME_RULE_STATES)
        {
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid game rule state.");
            break;
        }
        // The rule states run only while joined. Before that (a join still being answered, or a host that is
        // busy with another player's) the host's state is kept as the one to take: the first frame of the joined
        // game changes to it, once the join's settings and clock have arrived.
        if (GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED)
        {
            g_xGameState.m_eRequestedState = uState;
            break;
        }
        // The server may repeat its state; going to the current one again would run the change a
        // second time.
        const u32 uCurrent = g_xGameState.m_eCurrentState;
        if (uState == uCurrent)
            break;
        // In an external game a client that is starting, restarting or ending finishes that on its
        // own. The server's state is dropped here, not kept in m_eRequestedState.
        if (IsExternalNetworkActive() &&
            (uCurrent == GLYNT_GAME_RULE_STATE_STARTING || uCurrent == GLYNT_GAME_RULE_STATE_RESTARTING ||
             uCurrent == GLYNT_GAME_RULE_STATE_ENDING))
            break;
        GLYNT_Game_State_Internal::GoTo(uState);
        break;
    }
    case GLYNT_MSG_GAME_SETTINGSSET:
        // Nothing is printed for a refused message, as the rules have not changed.
        if (ReadCoreDataChunk(*pxMessage))
            PrintSettings();
        break;
    case GLYNT_MSG_GAME_SPEEDSET:
    {
        GLYNT_GameSpeedData xSpeed;
        if (!Tevra_ReadMessageData(*pxMessage, xSpeed))
        {
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Empty message.");
            break;
        }
        // A percentage from 0 to 255, already limited by the sender in SendSpeed.
        CurrentRules().m_iGameSpeed = xSpeed.m_uSpeed;
        Tevra_PlatformLogfile::DebugPrintf("Received new game speed from server. Game Speed changed to %d%%\n",
                                           static_cast<int>(xSpeed.m_uSpeed));
        break;
    }
    case GLYNT_MSG_GAME_RESERVED_8070:
    case GLYNT_MSG_GAME_RESERVED_8071:
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "TO DO : Fix Me!");
        break;
    default:
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run from clients.");
        break;
    }
    // Messages refused above also end here: true means handled, not applied.
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Game_State::SendState(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run from clients."))
        return false;
    // Any state send restarts this timer, including an answer to a single player.
    g_xGameState.m_fStateBroadcastTimer = 0.0f;
    // The objectives' outcome travels with Debriefing; no outcome is set while there are no objectives.
    GLYNT_GameStateData xState;
    xState.m_uState = static_cast<u8>(g_xGameState.m_eCurrentState);
    // The size is asked for only after m_uState is set, because a Debriefing record is longer than
    // the others.
    return Send(GLYNT_MSG_GAME_STATESET, xState, xState.GetSize(), uRecipient, bReliable);
}

bool GLYNT_Game_State::SendClock(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run from clients."))
        return false;
    GLYNT_GameClockData xClock;
    // The start is sent instead of the elapsed time, so a delay on the way does not shift the
    // clock: the receiver subtracts the start from the global time when it needs it.
    xClock.m_fClockStart = g_xGameState.m_fClockStart;
    return Send(GLYNT_MSG_GAME_CLOCKSET, xClock, GLYNT_GameClockData::SIZE, uRecipient, bReliable);
}

bool GLYNT_Game_State::SendSettings(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    // Address would treat any unknown GUID as a player's, so one that is neither a group of
    // clients nor a player is stopped here.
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
    // Remembers the speed before it is limited: at 300 percent, 300 is kept here while 255 is
    // sent.
    g_xGameState.m_iLastSentGameSpeed = iSpeed;
    // One byte carries the speed: a faster game is sent as the fastest the byte holds, not as its low byte.
    TEVRA_ASSERT_FORMATTED(iSpeed <= MAX_SENT_GAME_SPEED, ("Game speed > 255%%."));
    // Without the limits the cast to a byte would wrap: 300 would arrive as 44 and -5 as 251. They
    // arrive as 255 and 0.
    iSpeed = iSpeed < 0 ? 0 : (iSpeed > MAX_SENT_GAME_SPEED ? MAX_SENT_GAME_SPEED : iSpeed);
    GLYNT_GameSpeedData xSpeed;
    xSpeed.m_uSpeed = static_cast<u8>(iSpeed);
    return Send(GLYNT_MSG_GAME_SPEEDSET, xSpeed, GLYNT_GameSpeedData::SIZE, uRecipient, bReliable);
}

bool GLYNT_Game_State::SendRestart(Tevra_Guid uRecipient, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    // Carries the same data as a settings message, so clients restart under the host's current
    // rules; only the message ID differs.
    return SendCoreDataChunk(GLYNT_MSG_GAME_RESTART, uRecipient, bReliable);
}

// ---------------------------------------------------------------------------------------------------------------
// The game clock
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Game_State::ResetGameClock()
{
    if (!TEVRA_VERIFY(IsServer(), "Game clock can only be reset from the server."))
        return;
    // The elapsed time is cleared along with the start, so the clock reads correctly even before
    // the next UpdateGameClock.
    g_xGameState.m_fClockElapsed = 0.0f;
    g_xGameState.m_fClockStart = Tevra_Timers::GetGlobalTime();
    // The flags stay set once raised, so a new game has to clear them before its warnings can be
    // marked again.
    for (bool& rbWarning : g_xGameState.m_abTimeWarnings)
        rbWarning = false;
    // Comes after the new start is stored, because SendClock reads it from g_xGameState.
    SendClock(TEVRA_GUID_ALLCLIENTS, true);
}

// Returns false only on the server and only once the time limit is reached; in every other case
// the game goes on.
bool GLYNT_Game_State::UpdateGameClock()
{
    // A start of exactly zero stands for a clock that has not been started, and the elapsed time
    // is left alone.
    if (g_xGameState.m_fClockStart == 0.0f)
        return true;
    g_xGameState.m_fClockElapsed = Tevra_Timers::GetGlobalTime() - g_xGameState.m_fClockStart;
    // Clients keep the elapsed time up to date but do not judge the limit; that the time is up is
    // the server's decision.
    if (!IsServer() || !HasTimeLimit())
        return true;
    const f32 fLimit = GetTimeLimitSeconds();
    if (g_xGameState.m_fClockElapsed >= fLimit)
    {
        // Held at the limit so that GetClockSeconds gives exactly zero and not a negative time.
        g_xGameState.m_fClockElapsed = fLimit;
        return false;
    }
    // Uses the elapsed time set above and drops the fraction: with a limit of 10 minutes and 0.5
    // seconds gone, 599.5 becomes 599 and matches the first warning. Under a 5-minute limit the
    // first warning is never matched.
    const s32 iSecondsLeft = static_cast<s32>(GetClockSeconds());
    for (u32 u = 0; u < NUM_TIME_WARNINGS; ++u)
    {
        // The flag keeps a warning from being raised again in the further frames that fall within
        // the same second.
        if (iSecondsLeft == s_aiWarningSeconds[u] && !g_xGameState.m_abTimeWarnings[u])
            g_xGameState.m_abTimeWarnings[u] = true;
    }
    return true;
}

f32 GLYNT_Game_State::GetClockSeconds()
{
    // Counts down with a time limit and up without one. A client's elapsed time is not held at the
    // limit, so its countdown can pass below zero.
    return HasTimeLimit() ? GetTimeLimitSeconds() - g_xGameState.m_fClockElapsed : g_xGameState.m_fClockElapsed;
}

f32 GLYNT_Game_State::GetTimeLimitSeconds()
{
    // The rules hold the limit in minutes: 15 gives 900 seconds.
    return static_cast<f32>(CurrentRules().m_iTimeLimit) * 60.0f;
}

bool GLYNT_Game_State::HasTimeLimit()
{
    // Zero or a negative limit means an unlimited game; UpdateGameClock then never ends it.
    return CurrentRules().m_iTimeLimit > 0;
}

f32 GLYNT_Game_State::GetClockStart()
{
    return g_xGameState.m_fClockStart;
}

f32 GLYNT_Game_State::GetClockElapsed()
{
    // The value from the last UpdateGameClock, not a fresh reading of the timer.
    return g_xGameState.m_fClockElapsed;
}

bool GLYNT_Game_State::GetTimeWarningShown(u32 uWarning)
{
    // The range is tested first, so an index past the end gives false without touching the array.
    return uWarning < NUM_TIME_WARNINGS && g_xGameState.m_abTimeWarnings[uWarning];
}

f32* GLYNT_Game_State::GetMessageStamp(u16 uMessageId)
{
    const s32 iIndex = MessageStampIndex(uMessageId);
    // HandleMessage looks at the index before it calls this, so requests, which have no stamp, do
    // not set off the check here.
    if (!TEVRA_VERIFY(iIndex >= 0, "No timestamp for that type of message."))
        return nullptr;
    // Points into the shared game state, so whatever is written through it stays for the next
    // message with the same ID.
    return &g_xGameState.m_afMessageStamps[iIndex];
}

void GLYNT_Game_State::ClearMessageStamps()
{
    // Puts every stamp back to zero, so that no time from earlier messages is carried over.
    for (f32& rfStamp : g_xGameState.m_afMessageStamps)
        rfStamp = 0.0f;
}
