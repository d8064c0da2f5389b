/*
 * Lets a client have one console line run on the server. RemoteCmd stores the line as pending and
 * sends the request; HandleMessage then passes each arriving message to its handler, alternating
 * between server and client: OnRequest, OnChallenge, OnCommand, OnReply. The server keeps its
 * issued challenges in a list, while the client keeps a single pending command whose first
 * character doubles as the busy flag. Both roles share the password buffer, and Update ages both
 * kinds of waiting state. Initialise has to run first, since it registers the command, the
 * variable and the message handlers.
 */
#include "Independent/Console/Tevra_CommandConsole_Remote.h"

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_Parts.h"
#include "Independent/Console/Tevra_CommandConsole_RemoteMessages.h"
#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Tevra_LinkList.h"
#include "Independent/Core/Tevra_MD5.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

using namespace Tevra_CommandConsole_Text;

namespace
{
using Tevra_CommandConsole_Parts::INPUT_SIZE;

// "%i%s%s": a signed 32-bit number, a password of 15 and a command of 127 characters, and the terminator.
constexpr u32 DIGEST_TEXT_SIZE = 153;

// One challenge the server has issued and not yet seen answered.
struct Challenge
{
    u32 uChallenge;
    Tevra_Guid uPlayer;
    f32 fIssued;
    // Compares the player only, so a lookup needs no challenge or time, and the list holds at most
    // one entry for each player because OnRequest looks before it adds.
    bool operator==(const Challenge& xOther) const { return uPlayer == xOther.uPlayer; }
};

// The storage behind con_szRemoteCmdPassword. While it is empty, RemoteCmd sends nothing and the
// server denies requests.
char16_t s_awcPassword[Tevra_CommandConsole_Remote::PASSWORD_CAPACITY] = {};
// Server: while a remote administrator's line runs.
bool s_bRunningRemoteLine = false;

// Client: the command that waits for the server, since when, and whether its challenge was answered.
char16_t s_awcPendingCommand[INPUT_SIZE] = {};
// Has a meaning only while s_awcPendingCommand is not empty.
f32 s_fPendingSince = 0.0f;
bool s_bDigestSent = false;

// Server.
Tevra_LinkList<Challenge>* s_pxChallenges = nullptr;
// The player whose line is running. The output function is given only the text, so OnCommand
// leaves the addressee here before it runs the line.
Tevra_Guid s_uReplyPlayer = TEVRA_GUID_UNREGISTERED;
bool s_bReplySent = false;

f32 Now()
{
    return Tevra_Timers::GetRealTime();
}

// Creates the list on first use. Only OnRequest needs it to exist; the other users test the
// pointer and treat a missing list as an empty one.
Tevra_LinkList<Challenge>& Challenges()
{
    if (!s_pxChallenges)
        s_pxChallenges = TEVRA_NEW Tevra_LinkList<Challenge>();
    return *s_pxChallenges;
}

// The zeros in the search value are placeholders that the comparison ignores. Callers must expect
// null, both for a missing list and for a player without a challenge.
Tevra_LinkList<Challenge>::Element* FindChallenge(Tevra_Guid uPlayer)
{
    return s_pxChallenges ? s_pxChallenges->Find(Challenge{0, uPlayer, 0.0f}) : nullptr;
}

// Sends one of the console's messages, guaranteed and stamped, with a record as its data (none without).
template <class Record>
void SendRecord(u16 uMessageId, const Record* pxRecord, u32 uNumBytes, Tevra_Guid uTo, Tevra_Guid uFrom)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uNumBytes, 0);
    // With no message there is nothing to free, and the send is dropped silently; a waiting client
    // is then released by its time-out.
    if (!pxMessage)
        return;
    // uNumBytes has to equal what the record's Write produces. On a mismatch the message is still
    // owned here and must be freed, whereas after a send it belongs to the network.
    if (pxRecord && !TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, *pxRecord), "remote console message size"))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetGuaranteed(true);
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uFrom);
    // The server's answers take this call too; the To field set above decides where a message ends
    // up.
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// Server: a line of text to the machine of a player.
void SendReply(Tevra_Guid uPlayer, const char16_t* pwcText)
{
    Tevra_CommandConsole_RemoteReply xReply;
    xReply.SetText(pwcText);
    // The player goes into From, not To: To holds the fixed GUID for a player's machine, and From
    // says which player is meant.
    SendRecord(TEVRA_MSG_REMOTECONSOLE_73, &xReply, xReply.GetSize(), TEVRA_GUID_PLAYERCLIENT, uPlayer);
}

// The output function of a remotely run line: its first printed line goes back to the requester.
void SendReplyLine(const char16_t* pwcLine)
{
    // Marks the command as answered, so OnCommand does not add its empty reply.
    s_bReplySent = true;
    SendReply(s_uReplyPlayer, pwcLine);
}

// A player counts as known with both a machine (-1 means none) and a name. OnCommand relies on
// this when it later prints the name without a null test.
bool IsKnownPlayer(Tevra_Guid uPlayer)
{
    return Tevra_Network::FindMachineOfPlayer(uPlayer, false) != -1 && Tevra_Network::GetPlayerName(uPlayer);
}

// Tells the requester and the server's own console. It needs only a machine, not a name, so a
// missing name is printed as an empty text; a player without a machine gets no reply and no log
// line.
void DenyAccess(Tevra_Guid uPlayer)
{
    if (Tevra_Network::FindMachineOfPlayer(uPlayer, false) == -1)
        return;
    SendReply(uPlayer, u"Access denied.");
    const char16_t* pwcName = Tevra_Network::GetPlayerName(uPlayer);
    Tevra_CommandConsole::Printf(u"[R %s] Access denied.", pwcName ? pwcName : u"");
}

// ---- Client ----------------------------------------------------------------------------------------------------

bool RemoteCmd(const char16_t* pwcLine, bool bNoParam, bool bHelp)
{
    // Both cases print the usage, but only a request for help counts as success; a missing
    // parameter returns false.
    if (bHelp || bNoParam)
    {
        Tevra_CommandConsole::Printf(u"Executes the command on the server, provided you have set the");
        Tevra_CommandConsole::Printf(u"con_szRemoteCmdPassword variable first.");
        return bHelp;
    }
    if (!Tevra_Network::IsNetworkInitialised() || Tevra_Network::IsServer())
    {
        Tevra_CommandConsole::Printf(u"This command can only be used from a client.");
        return false;
    }
    if (!Tevra_CommandConsole_Remote::IsConnected())
    {
        Tevra_CommandConsole::Printf(u"Not connected.");
        return false;
    }
    if (s_awcPassword[0] == 0)
    {
        Tevra_CommandConsole::Printf(u"Need to set con_szRemoteCmdPassword first.");
        return false;
    }
    // There is one pending buffer. A second command would overwrite the text that the challenge
    // still on its way is to be answered with.
    if (s_awcPendingCommand[0] != 0)
    {
        Tevra_CommandConsole::Printf(u"Still executing previous command.");
        return false;
    }
    // At most INPUT_SIZE characters are looked at, so an overlong line yields exactly INPUT_SIZE
    // and is refused. With a buffer of 128, a line of 127 characters passes and one of 128 or more
    // does not.
    const u32 uLength = BoundedLength(pwcLine, INPUT_SIZE);
    if (!TEVRA_VERIFY(uLength < INPUT_SIZE, "wcslen(wszCmd) < TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE"))
        return false;

    // The pending state is complete before the request leaves, because OnChallenge ignores a
    // challenge when no command is pending.
    CopyText(s_awcPendingCommand, INPUT_SIZE, pwcLine, uLength);
    s_fPendingSince = Now();
    s_bDigestSent = false;
    // The record type is named only because a null pointer gives the template nothing to deduce it
    // from. The true returned below means that the request was made, not that the command ran.
    SendRecord<Tevra_CommandConsole_RemoteReply>(TEVRA_MSG_REMOTECONSOLE_70, nullptr, 0, TEVRA_GUID_SERVER,
                                                 Tevra_Network::GetClientID());
    return true;
}

// 71: the server's challenge for the pending command, answered with the digest and the command.
void OnChallenge(const Tevra_Message& xMessage)
{
    Tevra_CommandConsole_RemoteChallenge xChallenge;
    // Drops a challenge nobody asked for, a second one for the same command, and a malformed one.
    // In the last case the command stays pending until it times out.
    if (s_awcPendingCommand[0] == 0 || s_bDigestSent || !Tevra_ReadMessageData(xMessage, xChallenge))
        return;
    Tevra_CommandConsole_RemoteCommand xCommand;
    CopyText(xCommand.m_awcCommand, INPUT_SIZE, s_awcPendingCommand, TextLength(s_awcPendingCommand));
    // Hashes the same text that is sent, since the server computes its digest from the command it
    // receives.
    Tevra_CommandConsole_Remote::ComputeDigest(static_cast<s32>(xChallenge.m_uChallenge), s_awcPassword,
                                               s_awcPendingCommand, xCommand.m_auDigest);
    // The command stays pending until its reply or the time-out.
    s_bDigestSent = true;
    SendRecord(TEVRA_MSG_REMOTECONSOLE_72, &xCommand, xCommand.GetSize(), TEVRA_GUID_SERVER,
               Tevra_Network::GetClientID());
}

// 73: a line of the server's output.
void OnReply(const Tevra_Message& xMessage)
{
    Tevra_CommandConsole_RemoteReply xReply;
    if (!Tevra_ReadMessageData(xMessage, xReply))
        return;
    Tevra_CommandConsole::Printf(u"[R] %s", xReply.m_awcText);
    // The first reply frees the client for its next command. Further lines are still printed, as
    // printing does not depend on a pending command.
    s_awcPendingCommand[0] = 0;
    s_bDigestSent = false;
}

// ---- Server ----------------------------------------------------------------------------------------------------

// 70: a player asks to run a command; it gets a fresh challenge.
void OnRequest(const Tevra_Message& xMessage)
{
    const Tevra_Guid uPlayer = Tevra_Network_SenderCheck::GetSenderPlayer(xMessage, xMessage.GetFrom());
    if (s_awcPassword[0] == 0)
    {
        DenyAccess(uPlayer);
        return;
    }
    // Looked up before the player is checked, so that the entry of a player who is no longer known
    // can be removed below.
    Tevra_LinkList<Challenge>::Element* pxEntry = FindChallenge(uPlayer);
    if (!IsKnownPlayer(uPlayer))
    {
        if (pxEntry)
            s_pxChallenges->Remove(pxEntry);
        return;
    }
    u32 uChallenge = 0;
    if (!Tevra_PlatformRandom::GetSecureU32(uChallenge))
    {
        // Without an unpredictable challenge nothing may be answered.
        if (pxEntry)
            s_pxChallenges->Remove(pxEntry);
        DenyAccess(uPlayer);
        return;
    }
    // A repeated request reuses the player's entry and overwrites its challenge, so an answer to
    // the earlier one no longer matches.
    if (!pxEntry)
        pxEntry = Challenges().AddBack(Challenge{0, uPlayer, 0.0f});
    if (!pxEntry)
        return;
    pxEntry->GetValue().uChallenge = uChallenge;
    // The lifetime counts from here, so the journey to the client and back is part of it.
    pxEntry->GetValue().fIssued = Now();

    Tevra_CommandConsole_RemoteChallenge xChallenge;
    xChallenge.m_uChallenge = uChallenge;
    SendRecord(TEVRA_MSG_REMOTECONSOLE_71, &xChallenge, Tevra_CommandConsole_RemoteChallenge::SIZE,
               TEVRA_GUID_PLAYERCLIENT, uPlayer);
}

// 72: the digest and the command; the command runs when the digest proves the password.
void OnCommand(const Tevra_Message& xMessage)
{
    const Tevra_Guid uPlayer = Tevra_Network_SenderCheck::GetSenderPlayer(xMessage, xMessage.GetFrom());
    Tevra_LinkList<Challenge>::Element* pxEntry = FindChallenge(uPlayer);
    // No outstanding challenge means no answer at all, not even a denial.
    if (!pxEntry)
        return;
    // A challenge answers once, and only within its time.
    const Challenge xChallenge = pxEntry->GetValue();
    // Removed before anything is checked: a late, malformed or wrong answer uses up the challenge
    // as well, and the client has to start again with a new request. The values needed below were
    // copied first.
    s_pxChallenges->Remove(pxEntry);
    const f32 fAge = Now() - xChallenge.fIssued;
    // A negative age means the clock was reset. An age of exactly 2.0 seconds is still accepted,
    // 2.1 is not.
    if (fAge < 0.0f || fAge > Tevra_CommandConsole_Remote::CHALLENGE_LIFETIME)
        return;
    if (!IsKnownPlayer(uPlayer))
        return;

    Tevra_CommandConsole_RemoteCommand xCommand;
    if (!Tevra_ReadMessageData(xMessage, xCommand))
    {
        DenyAccess(uPlayer);
        return;
    }
    const char16_t* awcCommand = xCommand.m_awcCommand;
    u8 auExpected[Tevra_CommandConsole_Remote::DIGEST_BYTES];
    Tevra_CommandConsole_Remote::ComputeDigest(static_cast<s32>(xChallenge.uChallenge), s_awcPassword, awcCommand,
                                               auExpected);
    // The password is tested again because it may have been emptied after the challenge was
    // issued; a digest over an empty password must not count as proof.
    if (s_awcPassword[0] == 0 || !MD5::Equal(auExpected, xCommand.m_auDigest))
    {
        DenyAccess(uPlayer);
        return;
    }

    const char16_t* pwcName = Tevra_Network::GetPlayerName(uPlayer);
    // A secret set from afar would have travelled in the clear: the password is changed on its own machine.
    if (Tevra_CommandConsole::LineSetsSecret(awcCommand))
    {
        SendReply(uPlayer, u"Secret variables can't be set remotely.");
        Tevra_CommandConsole::Printf(u"[R %s] refused to set a secret variable.", pwcName);
        return;
    }
    // The reply state has to be set before the line runs, because SendReplyLine uses it during
    // ExecuteLine.
    s_uReplyPlayer = uPlayer;
    s_bReplySent = false;
    bool bResult = false;
    s_bRunningRemoteLine = true;
    Tevra_CommandConsole::ExecuteLine(awcCommand, bResult, &SendReplyLine);
    s_bRunningRemoteLine = false;
    // A command that printed nothing still answers, so that the client does not wait for a time-out.
    if (!s_bReplySent)
        SendReply(uPlayer, u"");
    Tevra_CommandConsole::Printf(u"[R %s] %s", pwcName, awcCommand);
}
} // namespace

void Tevra_CommandConsole_Remote::Initialise()
{
    Reset();
    Tevra_CommandConsole::AddCmdWideString(u"RemoteCmd", &RemoteCmd, 0, 0);
    // Emptied before it is registered, so each initialisation starts with remote commands disabled
    // until a password is set.
    s_awcPassword[0] = 0;
    Tevra_CommandConsole::AddVarString(u"con_szRemoteCmdPassword", s_awcPassword, PASSWORD_CAPACITY, 0, 0);
    Tevra_CommandConsole::SetVarSecret(u"con_szRemoteCmdPassword");
    // Relies on the four message IDs being consecutive, as does the loop in Shutdown.
    for (u16 uMessageId = TEVRA_MSG_REMOTECONSOLE_70; uMessageId <= TEVRA_MSG_REMOTECONSOLE_73; ++uMessageId)
        Tevra_Network::SetEngineMessageHandler(uMessageId, &HandleMessage);
}

// Leaves the password, the registered command and the message handlers alone, so remote commands
// keep working after a console reset.
void Tevra_CommandConsole_Remote::Reset()
{
    s_awcPendingCommand[0] = 0;
    s_bDigestSent = false;
    if (s_pxChallenges)
        TEVRA_DELETE(s_pxChallenges);
    s_uReplyPlayer = TEVRA_GUID_UNREGISTERED;
}

void Tevra_CommandConsole_Remote::Shutdown()
{
    Reset();
    for (u16 uMessageId = TEVRA_MSG_REMOTECONSOLE_70; uMessageId <= TEVRA_MSG_REMOTECONSOLE_73; ++uMessageId)
        Tevra_Network::SetEngineMessageHandler(uMessageId, nullptr);
}

void Tevra_CommandConsole_Remote::Update()
{
    const f32 fNow = Now();
    // A command pending since 10.0 still waits at 12.0 and is given up just after. The request is
    // not sent again.
    if (s_awcPendingCommand[0] != 0)
    {
        if (fNow < s_fPendingSince)
        {
            s_awcPendingCommand[0] = 0; // the clock was reset
            s_bDigestSent = false;
        }
        else if (fNow > s_fPendingSince + REPLY_TIMEOUT)
        {
            Tevra_CommandConsole::Printf(u"Remote command execution timed out.");
            s_awcPendingCommand[0] = 0;
            s_bDigestSent = false;
        }
    }
    if (!s_pxChallenges)
        return;
    for (Tevra_LinkList<Challenge>::Element* pxEntry = s_pxChallenges->GetFront(); pxEntry;)
    {
        // The successor is fetched first, because the entry may be gone after Remove.
        Tevra_LinkList<Challenge>::Element* pxNext = pxEntry->GetNext();
        const f32 fIssued = pxEntry->GetValue().fIssued;
        // The same limits as in OnCommand, so an entry is not dropped here while it could still be
        // answered.
        if (fIssued > fNow || fNow - fIssued > CHALLENGE_LIFETIME)
            s_pxChallenges->Remove(pxEntry);
        pxEntry = pxNext;
    }
}

// The result tells only whether the ID belongs here. A message that its handler ignored or denied
// still returns true.
bool Tevra_CommandConsole_Remote::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_REMOTECONSOLE_70:
        OnRequest(*pxMessage);
        return true;
    case TEVRA_MSG_REMOTECONSOLE_71:
        OnChallenge(*pxMessage);
        return true;
    case TEVRA_MSG_REMOTECONSOLE_72:
        OnCommand(*pxMessage);
        return true;
    case TEVRA_MSG_REMOTECONSOLE_73:
        OnReply(*pxMessage);
        return true;
    default:
        TEVRA_FAIL("Why's this msg been routed to here then?");
        return false;
    }
}

bool Tevra_CommandConsole_Remote::IsConnected()
{
    return Tevra_Network::IsConnected();
}

// Both machines must build exactly the same text. Challenge 4294967295 becomes -1 as a signed
// number, so with password "abc" and command "quit" the text is "-1abcquit": 9 characters, hashed
// as 18 bytes.
void Tevra_CommandConsole_Remote::ComputeDigest(s32 iChallenge, const char16_t* pwcPassword,
                                                const char16_t* pwcCommand, u8 auDigest[DIGEST_BYTES])
{
    char16_t awcText[DIGEST_TEXT_SIZE];
    const u32 uLength = Tevra_String::PrintfWide(awcText, u"%i%s%s", DIGEST_TEXT_SIZE, true, iChallenge, pwcPassword,
                                                 pwcCommand);
    u8 auBytes[DIGEST_TEXT_SIZE * 2];
    for (u32 u = 0; u < uLength; ++u)
    {
        // Low byte first, whatever the processor's byte order: 'A' (0x0041) gives 0x41, 0x00.
        // Copying the memory directly would tie the digest to the machine.
        auBytes[2 * u] = static_cast<u8>(awcText[u]);
        auBytes[2 * u + 1] = static_cast<u8>(awcText[u] >> 8);
    }
    MD5::Digest(auBytes, uLength * 2, auDigest);
}

bool Tevra_CommandConsole_Remote::IsRunningRemoteLine()
{
    return s_bRunningRemoteLine;
}

bool Tevra_CommandConsole_Remote::IsCommandPending()
{
    return s_awcPendingCommand[0] != 0;
}

// Expired challenges count until the next Update or an answer removes them.
u32 Tevra_CommandConsole_Remote::GetNumChallenges()
{
    return s_pxChallenges ? s_pxChallenges->GetCount() : 0;
}
