// The connection's messages: the join handshake, terminations, map changes, and the engine's player connected
// and disconnected messages on the server. Their data: GLYNT_Core_State_Messages.h.

#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Core_State_Messages.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_NetworkChunk.h"
#include "Game/Independent/Startup/GLYNT_Core_State_Record.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_NetworkMessages.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// ---------------------------------------------------------------------------------------------------------------
// The records
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ClientTerminatedData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uReason);
    // The value is optional on the wire and nothing marks its absence but the length: reason 4
    // alone is 4 bytes, reason 4 with value 7 is 8 bytes. The message size must therefore come
    // from GetSize() of the same record, after m_bHasValue has been set.
    if (m_bHasValue)
        rxWriter.WriteU32(m_uValue);
}

// Works out from the bytes left whether a value follows the reason. After a 4-byte reason, no
// remaining bytes means no value and m_uValue becomes 0; 4 more bytes are the value. With 12 bytes
// in all, 4 are left over and the final check rejects the record.
bool GLYNT_ClientTerminatedData::Read(Tevra_RecordReader& rxReader)
{
    m_uReason = rxReader.ReadU32();
    m_bHasValue = rxReader.GetRemaining() > 0;
    m_uValue = m_bHasValue ? rxReader.ReadU32() : 0;
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

// The mission ID is written even when it is 0, which stands for no mission, so the record is the
// same 6 bytes each time (1 + 1 + 4) and can be created with a constant size.
void GLYNT_NewMissionData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_uUnused);
    rxWriter.WriteU8(m_uGameMode);
    rxWriter.WriteU32(m_uMission);
}

// Takes two lengths: the 6 bytes that Write produces, or just the 2 leading bytes, which read as
// mission 0. A partial mission ID or trailing bytes make it return false, and the fields may then
// already be changed, so a caller must look at the result first.
bool GLYNT_NewMissionData::Read(Tevra_RecordReader& rxReader)
{
    m_uUnused = rxReader.ReadU8();
    m_uGameMode = rxReader.ReadU8();
    m_uMission = 0;
    if (!rxReader.Failed() && !rxReader.IsAtEnd())
        m_uMission = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_JoinRetryData::Write(Tevra_RecordWriter& rxWriter) const
{
    // The reason travels as one byte here, but as 32 bits in the terminated message. A reason sent
    // this way has to be below 256, or the cast at the sender cuts it.
    rxWriter.WriteU8(m_uReason);
}

bool GLYNT_JoinRetryData::Read(Tevra_RecordReader& rxReader)
{
    m_uReason = rxReader.ReadU8();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

namespace
{
using GLYNT_NetworkRole::IsServer;

// A message of the connection with a record as its data; none when the pool is empty.
template <class Record> Tevra_Message* CreateRecordMessage(u16 uMessageId, const Record& xRecord, u32 uSize)
{
    // uSize must be the size the record really writes, since the buffer is allocated before the
    // record is written into it. If the write fails, the message goes back with FreeMessage
    // instead of leaking, and the caller sees the same null as for an empty pool.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    if (pxMessage && !TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, xRecord), "Invalid chunk buffer size."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return nullptr;
    }
    return pxMessage;
}

// The stamp of the connection messages a client keeps; none for the others.
f32* MessageStamp(u16 uMessageId)
{
    // Each of these message types has a stamp of its own, so the time of one type is not compared
    // with that of another. A new case needs its own index in m_afMessageStamps; the join request
    // and the retry get no stamp.
    switch (uMessageId)
    {
    case GLYNT_MSG_CLIENT_TERMINATED:
        return &g_xConnection.m_afMessageStamps[0];
    case GLYNT_MSG_NEW_MISSION:
        return &g_xConnection.m_afMessageStamps[1];
    case GLYNT_MSG_JOINGAME_SERVERACK:
        return &g_xConnection.m_afMessageStamps[2];
    default:
        return nullptr;
    }
}

// pcFormat must hold exactly three %s, filled in this order: pcFirst, the reason's name, the
// reason's text. The text is converted from UTF-16 into a fixed 256-byte buffer, and is empty
// while the game's texts are not loaded.
void PrintNamedReason(const char* pcFormat, const char* pcFirst, u32 uReason)
{
    char acText[256];
    Tevra_String::WideToUTF8(GLYNT_Core_State::GetReasonText(uReason), acText, sizeof(acText));
    Tevra_PlatformLogfile::DebugPrintf(pcFormat, pcFirst, GLYNT_Core_State::GetReasonNameNarrow(uReason), acText);
}
} // namespace

// Works in two steps. The engine's two player messages are dealt with first and return without a
// time-stamp check; the connection messages then pass that check on a client before they go to
// their handler. True means the message is used up, which includes many that were refused with a
// report.
bool GLYNT_Core_State::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    switch (uMessageId)
    {
    case TEVRA_MSG_PLAYERCONNECTED:
        // A new machine needs no work here on the server: the join begins only when the client
        // sends its own request.
        if (!IsServer())
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on remote clients.");
        return true;
    case TEVRA_MSG_PLAYERDISCONNECTED:
    {
        if (!IsServer())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on remote clients."), true;
        // The player's entity goes with its machine, and its join with it.
        Tevra_Network_PlayerDisconnectedData xLeft;
        if (Tevra_ReadMessageData(*pxMessage, xLeft))
        {
            // The records are searched by player, as the message is read for the player and not
            // for a machine slot. Clearing the record also clears m_bAccepted; if it stayed set, a
            // later join under the same GUID in that slot would be dropped as a repeat.
            for (GLYNT_Core_State_JoinRecord& rxJoin : g_xConnection.m_axJoins)
            {
                if (rxJoin.m_uPlayer == xLeft.m_uPlayer)
                    rxJoin = GLYNT_Core_State_JoinRecord{};
            }
            // The entity is removed by a destruct message addressed to the player's GUID, sent in
            // the server's name. When no message can be created this step is skipped, and the
            // disconnect still counts as handled.
            Tevra_Message* pxDestroy = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, 0);
            if (pxDestroy)
            {
                pxDestroy->SetTo(xLeft.m_uPlayer);
                pxDestroy->SetFrom(TEVRA_GUID_SERVER);
                Tevra_Network::SendToServer(pxDestroy, true, true);
            }
        }
        return true;
    }
    default:
        break;
    }

    // The server skips the time-stamp check through the short circuit. On a client a message that
    // fails it is left unhandled and reaches no handler, so it cannot change the connection's
    // state.
    if (!IsServer() && !GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, MessageStamp(uMessageId)))
        return false;
    switch (uMessageId)
    {
    case GLYNT_MSG_CLIENT_TERMINATED:
        return HandleClientTerminated(pxMessage);
    case GLYNT_MSG_NEW_MISSION:
        return HandleNewMission(pxMessage);
    case GLYNT_MSG_JOINGAME_CLIENTREQ:
        return HandleJoinRequest(pxMessage);
    case GLYNT_MSG_JOINGAME_SERVERACK:
        return HandleJoinAccept(pxMessage);
    case GLYNT_MSG_JOINGAME_RETRYREQ:
        return HandleJoinRetry(pxMessage);
    default:
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message ID.");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The server's side of the join
// ---------------------------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Core_State::HandleJoinRequest
//   Join work is bounded per machine, so that a machine that floods join requests delays only itself: each
//   machine's requests are handled at most once per busy interval (the rest are dropped with a report), and a
//   player whose join was accepted in this level is not joined again (a second acceptance would send it the
//   world again and keep every other machine busy).
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The join record of the machine that sent a request from another machine; none for this machine's own.
GLYNT_Core_State_JoinRecord* JoinRecordOf(const Tevra_Message& xMessage, Tevra_Guid uPlayer)
{
    // A join from this machine itself, such as a single-player game joining its own server, gets
    // no record. The per-machine limits in HandleJoinRequest then do not apply to it, but the busy
    // interval shared by all joins still does.
    if (!xMessage.IsFromRemoteMachine())
        return nullptr;
    const s32 iMachine = Tevra_Network_SenderCheck::GetSenderMachine(xMessage);
    // The sender's machine number indexes a fixed array, so it is checked at both ends. The
    // negative test must come first, because the cast would turn -1 into a huge unsigned number.
    if (iMachine < 0 || static_cast<u32>(iMachine) >= GLYNT_JOIN_RECORDS)
        return nullptr;
    GLYNT_Core_State_JoinRecord& rxJoin = g_xConnection.m_axJoins[iMachine];
    // Another player in the slot: a machine that came after the one recorded.
    if (rxJoin.m_uPlayer != uPlayer)
    {
        rxJoin = GLYNT_Core_State_JoinRecord{};
        rxJoin.m_uPlayer = uPlayer;
    }
    return &rxJoin;
}
} // namespace

// Runs its checks from the narrowest to the widest: the player exists, the sender owns it, this
// machine has not joined or asked too recently, the server is not resting after another join, and
// last the game rules. The result is an accept, a retry, a termination, or no answer at all.
bool GLYNT_Core_State::HandleJoinRequest(Tevra_Message* pxMessage)
{
    if (!IsServer())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on remote clients.");
    const Tevra_Guid uPlayer = pxMessage->GetFrom();
    if (Tevra_Network::FindMachineOfPlayer(uPlayer, false) < 0)
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "join request from non-existent player");
        return true;
    }
    // The join speaks for the player From: only that player's machine may send it.
    if (!Tevra_Network_SenderCheck::Check(*pxMessage, uPlayer))
        return true;

    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    // Looked up only after the sender check. JoinRecordOf clears the slot when the player differs
    // from the recorded one, so an earlier call would let a request that names someone else's
    // player wipe the record.
    GLYNT_Core_State_JoinRecord* pxJoin = JoinRecordOf(*pxMessage, uPlayer);
    if (pxJoin)
    {
        if (pxJoin->m_bAccepted)
        {
            Tevra_NetTransport_System::LogRemote("join request from player %u, who has joined already",
                                                 static_cast<unsigned>(uPlayer));
            return true;
        }
        // The millisecond clock can read lower than the stored time, for example after the 32-bit
        // counter wraps. The old time then says nothing about the interval, so it is put back to
        // 0, which means no earlier request.
        if (uNow < pxJoin->m_uLastHandledMs)
            pxJoin->m_uLastHandledMs = 0;
        // With a request handled at 5000 ms, one at 5060 is dropped and one at 5100 goes on. A
        // dropped request does not move the stored time, so a steady stream still gets one request
        // through per interval. It gets no reply either, unlike the busy case below.
        if (pxJoin->m_uLastHandledMs != 0 && uNow - pxJoin->m_uLastHandledMs < JOIN_BUSY_MS)
        {
            Tevra_NetTransport_System::LogRemote("join request from player %u too soon after its last",
                                                 static_cast<unsigned>(uPlayer));
            return true;
        }
        // 0 is kept for "none yet", so a request at clock 0 is stored as 1. The time is set before
        // the shared busy test, so a request answered with a retry counts too; the client's wait
        // of at least 500 ms is well past the 100 ms limit.
        pxJoin->m_uLastHandledMs = uNow != 0 ? uNow : 1;
    }

    if (uNow < rxConnection.m_uLastAcceptedJoinMs)
        rxConnection.m_uLastAcceptedJoinMs = 0;
    // This interval is shared by all machines. If one join is accepted at 2000 ms, a request from
    // another machine at 2080 is told to ask again, and one at 2100 is looked at.
    if (rxConnection.m_uLastAcceptedJoinMs != 0 && uNow - rxConnection.m_uLastAcceptedJoinMs < JOIN_BUSY_MS)
    {
        GLYNT_JoinRetryData xRetry;
        xRetry.m_uReason = static_cast<u8>(GLYNT_CONNECTION_PROBLEM_SERVER_BUSY);
        Tevra_Message* pxRetry = CreateRecordMessage(GLYNT_MSG_JOINGAME_RETRYREQ, xRetry, GLYNT_JoinRetryData::SIZE);
        if (pxRetry)
        {
            // For a message to one client, To holds the general player-client GUID and From holds
            // the player it is meant for, not its sender. SendJoinAccept and SendClientTerminated
            // address a single player in the same way.
            pxRetry->SetTo(TEVRA_GUID_PLAYERCLIENT);
            pxRetry->SetFrom(uPlayer);
            pxRetry->SetGuaranteed(true);
            Tevra_Network::SendToServer(pxRetry, true, true);
        }
        return true;
    }

    u32 uReason = GLYNT_CONNECTION_PROBLEM_NONE;
    u32 uValue = 0;
    if (GLYNT_Game_State::CheckJoinRequest(*pxMessage, uReason, uValue))
    {
        // Only an accepted join starts the shared rest. A refused one leaves the time alone, so it
        // does not make other machines wait.
        rxConnection.m_uLastAcceptedJoinMs = uNow != 0 ? uNow : 1;
        if (pxJoin)
            pxJoin->m_bAccepted = true;
        SendJoinAccept(uPlayer);
    }
    else
    {
        // The refusal only tells the client why; unlike TerminateClient, it does not remove the
        // player from the network here.
        SendClientTerminated(uReason, uValue, uPlayer, true);
    }
    return true;
}

bool GLYNT_Core_State::SendJoinAccept(Tevra_Guid uPlayer)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    if (!TEVRA_VERIFY(Tevra_Network::FindMachineOfPlayer(uPlayer, false) >= 0, "No player."))
        return false;
    const GLYNT_PlayerJoin& rxJoin = GLYNT_PlayerJoin::Get();
    // The buffer is sized from the join block's current packed size, so the block must not change
    // between this line and Pack.
    const u32 uSize = GLYNT_Core_Data_NetworkChunk::SIZE + rxJoin.GetPackedSize();
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_JOINGAME_SERVERACK, uSize, 0);
    if (!pxMessage)
        return false;
    // The core-data network chunk, then the join block.
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), uSize);
    GLYNT_Core_Data::Get().MakeNetworkChunk(g_xConnection.m_uLocalClientGuid).Write(xWriter);
    rxJoin.Pack(xWriter);
    // The two parts must fill the buffer exactly. Too few bytes are as wrong as too many: the
    // client would get a tail that was never written, so the message is freed and not sent.
    if (!TEVRA_VERIFY(!xWriter.Failed() && xWriter.GetRemaining() == 0, "Invalid chunk buffer size."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return false;
    }
    pxMessage->SetTo(TEVRA_GUID_PLAYERCLIENT);
    pxMessage->SetFrom(uPlayer);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    Tevra_Network::FlushPending();
    return true;
}

bool GLYNT_Core_State::SendClientTerminated(u32 uReason, u32 uValue, Tevra_Guid uPlayer, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    GLYNT_ClientTerminatedData xTerminated;
    xTerminated.m_uReason = uReason;
    // A value of 0 is sent as no value, which shortens the message to the reason alone. The client
    // then leaves its m_uTerminatedValue as it was, so 0 cannot be used to reset it.
    xTerminated.m_bHasValue = uValue != 0;
    xTerminated.m_uValue = uValue;
    Tevra_Message* pxMessage = CreateRecordMessage(GLYNT_MSG_CLIENT_TERMINATED, xTerminated, xTerminated.GetSize());
    if (!pxMessage)
        return false;
    const bool bAllClients = uPlayer == TEVRA_GUID_ALLREMOTECLIENTS;
    pxMessage->SetTo(bAllClients ? TEVRA_GUID_ALLREMOTECLIENTS : TEVRA_GUID_PLAYERCLIENT);
    pxMessage->SetFrom(bAllClients ? TEVRA_GUID_SERVER : uPlayer);
    pxMessage->SetGuaranteed(bReliable);

    char acName[64] = "All clients";
    if (!bAllClients)
    {
        const char16_t* pwcName = Tevra_Network::GetPlayerName(uPlayer);
        // The log needs some name for the player: one without a name, or with an empty one,
        // appears by number, as "Player 3".
        if (pwcName && pwcName[0])
            Tevra_String::WideToUTF8(pwcName, acName, sizeof(acName));
        else
            Tevra_String::Printf(acName, "Player %u", sizeof(acName), true, static_cast<unsigned>(uPlayer));
    }
    PrintNamedReason("%s terminated. (%s, \"%s\")\n", acName, uReason);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

void GLYNT_Core_State::TerminateClient(Tevra_Guid uPlayer, u32 uReason, u32 uValue, bool bReliable)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return;
    // A player on its way out has been told why already.
    if (Tevra_Network::IsPlayerLeaving(uPlayer))
        return;
    // The message goes before the removal because both its address and the name in the log are
    // found through the player's GUID, which RemovePlayer takes out of the session.
    SendClientTerminated(uReason, uValue, uPlayer, bReliable);
    Tevra_Network::RemovePlayer(uPlayer, uReason);
}

bool GLYNT_Core_State::SendNewMission()
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on remote clients."))
        return false;
    GLYNT_NewMissionData xNewMission;
    // The pending mode is cut to one byte, so -1 would travel as 255. The client compares the byte
    // with the number of playable modes before it uses it.
    xNewMission.m_uGameMode = static_cast<u8>(g_xConnection.m_iPendingGameMode);
    // 0 tells the clients that no next mission is set; they then keep the one they have.
    xNewMission.m_uMission = g_xConnection.m_pxNextMission ? g_xConnection.m_pxNextMission->m_uMissionID : 0;
    Tevra_Message* pxMessage = CreateRecordMessage(GLYNT_MSG_NEW_MISSION, xNewMission, GLYNT_NewMissionData::SIZE);
    if (!pxMessage)
        return false;
    pxMessage->SetTo(TEVRA_GUID_ALLREMOTECLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    pxMessage->SetGuaranteed(true);
    Tevra_PlatformLogfile::DebugPrintf("Next mission message Sent\n");
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The client's side
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Core_State::HandleJoinAccept(Tevra_Message* pxMessage)
{
    // What the host sends is another machine's input: a message at the wrong time is refused with a report.
    if (IsServer() && Tevra_Network::IsDedicatedServer())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on dedicated server.");
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    // Tested before the state, so that a second accept is reported as a repeat and counted as
    // handled, whatever state the connection has reached since the first.
    if (rxConnection.m_bJoinAccepted)
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "Game already joined.");
        return true;
    }
    if (rxConnection.m_eState != GLYNT_GAMECONNECTION_JOINGAME)
        return Tevra_Network_SenderCheck::Refuse(
            *pxMessage, "HandleMessage_JoinTheGameResponse() : Invalid state. can't process the message.");
    u32 uReason = GLYNT_CONNECTION_PROBLEM_NONE;
    u32 uValue = 0;
    // A failed accept ends the connection with the reason that ApplyJoinAccept filled in, and
    // m_bJoinAccepted stays false.
    if (!GLYNT_Game_State::ApplyJoinAccept(*pxMessage, uReason, uValue))
    {
        Tevra_PlatformLogfile::DebugPrintf("Join the game failed.\n");
        TerminateConnection(uReason);
        return true;
    }
    // Only the flag is set; the state remains JOINGAME when this handler returns.
    rxConnection.m_bJoinAccepted = true;
    // A server that joins its own game sent this message by its own clock, so there is nothing to
    // adjust.
    if (!IsServer())
    {
        // The client's clock follows the server's from here.
        Tevra_PlatformLogfile::DebugPrintf("Synching Global Timers : Local(%.3f). Server(%.3f).\n",
                                           static_cast<double>(Tevra_Timers::GetGlobalTime()),
                                           static_cast<double>(pxMessage->GetSentTime()));
        Tevra_Timers::AddFrameTimeSample(pxMessage->GetSentTime(), 1.0f, true);
        Tevra_Timers::InvalidateFrameTimeAverage();
        Tevra_PlatformLogfile::DebugPrintf("Synched Global Timers : Time is now %.3f\n",
                                           static_cast<double>(Tevra_Timers::GetGlobalTime()));
    }
    return true;
}

bool GLYNT_Core_State::HandleJoinRetry(Tevra_Message* pxMessage)
{
    if (IsServer())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on server.");
    if (g_xConnection.m_eState != GLYNT_GAMECONNECTION_JOINGAME)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Not in join game state.");
    GLYNT_JoinRetryData xRetry;
    if (!Tevra_ReadMessageData(*pxMessage, xRetry))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Empty message.");
    const u32 uReason = xRetry.m_uReason;
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    // While a reason is already recorded, another busy answer is left unhandled. It would
    // otherwise reset m_fRetryDelay and start the wait over.
    if (uReason == GLYNT_CONNECTION_PROBLEM_SERVER_BUSY && rxConnection.m_uReason != GLYNT_CONNECTION_PROBLEM_NONE)
        return false;
    rxConnection.m_uReason = uReason;
    // -1 lies outside the 0.5 to 1 s that a real delay can have, so no delay from an earlier
    // attempt is carried over.
    rxConnection.m_fRetryDelay = -1.0f;
    char acText[256];
    Tevra_String::WideToUTF8(GetReasonText(uReason), acText, sizeof(acText));
    Tevra_PlatformLogfile::DebugPrintf("Join the game attempt failed. (%s, \"%s\")\n", GetReasonNameNarrow(uReason),
                                       acText);
    return true;
}

bool GLYNT_Core_State::HandleClientTerminated(Tevra_Message* pxMessage)
{
    if (IsServer())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on server.");
    const u32 uSize = pxMessage->GetDataSize();
    if (uSize == 0 || !pxMessage->GetConstData())
        return true;
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    // The first reason stands: once the connection is in TERMINATED, a later message can change
    // neither the reason nor the value.
    if (rxConnection.m_eState == GLYNT_GAMECONNECTION_TERMINATED)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "We are already shutting down. can't shut down twice.");
    GLYNT_ClientTerminatedData xTerminated;
    if (!Tevra_ReadMessageData(*pxMessage, xTerminated))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Empty message.");
    const u32 uReason = xTerminated.m_uReason;
    if (xTerminated.m_bHasValue)
        rxConnection.m_uTerminatedValue = xTerminated.m_uValue;
    rxConnection.m_uReason = uReason;
    // A busy server only leaves its reason in the record, and the connection goes on. Outside
    // JOINGAME the message is reported as well, but the reason has been stored by then.
    if (uReason == GLYNT_CONNECTION_PROBLEM_SERVER_BUSY)
    {
        // Not an end: the join is asked again.
        if (rxConnection.m_eState != GLYNT_GAMECONNECTION_JOINGAME)
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Not in join the game state.");
        return true;
    }
    // This only adds a report. A full server ends the connection in any state, through the call
    // below.
    if (uReason == TEVRA_NDR_SERVERFULL && rxConnection.m_eState != GLYNT_GAMECONNECTION_GUID)
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "Not in connection state.");
    TerminateConnection(uReason);
    return true;
}

// Takes over the server's choice of mode and mission, each checked on its own: a bad mode does not
// stop a known mission from being used, nor the other way round. Whatever is refused keeps its
// earlier value.
bool GLYNT_Core_State::HandleNewMission(Tevra_Message* pxMessage)
{
    if (IsServer())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Can't run on server.");
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    GLYNT_NewMissionData xNewMission;
    if (Tevra_ReadMessageData(*pxMessage, xNewMission))
    {
        // The mode comes from an unsigned byte and cannot be negative, so the upper bound is the
        // only test it needs.
        const s32 eMode = xNewMission.m_uGameMode;
        // The mode selects a rules record: a value that names none is not taken.
        if (eMode < GLYNT_NUM_PLAYABLE_GAME_TYPES)
            rxConnection.m_iPendingGameMode = eMode;
        else
            Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid game type.");
        // The host's next mission, when this machine's table holds it: without one the client has no map to go to.
        if (xNewMission.m_uMission != 0)
        {
            if (const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMission(xNewMission.m_uMission))
                rxConnection.m_pxNextMission = pxMission;
            else
                Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unknown mission.");
        }
    }
    if (rxConnection.m_pxNextMission)
        Tevra_PlatformLogfile::DebugPrintf("Received new mission \"%s\" : \"%s\"\n",
                                           rxConnection.m_pxNextMission->m_strName.GetTextOrEmpty(),
                                           GLYNT_GetGameTypeName(rxConnection.m_iPendingGameMode)
                                               ? GLYNT_GetGameTypeName(rxConnection.m_iPendingGameMode)
                                               : "*UNKNOWN");
    // Entered even when the data could not be read or was refused, with the mode and mission
    // already held. Entering also clears the entry-done flag and the time in state, so a second
    // message starts LOADINGMAP from the beginning.
    EnterState(GLYNT_GAMECONNECTION_LOADINGMAP);
    return true;
}
