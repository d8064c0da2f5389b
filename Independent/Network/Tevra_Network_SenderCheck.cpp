/*
 * Decides on the host whether a message may do what it claims, going by the machine slot it
 * arrived from and not by the From written in it. The checks first reduce the message to a slot
 * through RemoteMachineOf, where -1 means there is no other machine to judge. A slot from 1 up is
 * then held against that machine's player list, and MaySpeakFor extends this to entities by
 * following their owners. MayRoute is the gate before routing, while handlers use the other checks
 * for GUIDs they are about to act on. Nothing is kept here between calls.
 */
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"

namespace
{
// How many owners the check follows from an entity toward a player (a grenade of a player, a vehicle's gun).
constexpr u32 MAX_OWNER_STEPS = 8;

// The sending machine's slot on the host; -1 for a trusted source.
s32 RemoteMachineOf(const Tevra_Message& xMessage)
{
    // A client gets -1 for every message, so the checks below only ever judge on the host.
    if (!Tevra_Network::IsServer() || !xMessage.IsFromRemoteMachine())
        return TEVRA_INVALID_HANDLE;
    // Slot 0 is the host itself, so only slots from 1 up count as another machine: 3 gives 3, 0
    // gives -1.
    return xMessage.GetSourceMachine() > 0 ? xMessage.GetSourceMachine() : TEVRA_INVALID_HANDLE;
}

// Searches the slot's player list, so a machine without players gives false. Callers deal with -1
// beforehand, as it names no slot to look up.
bool IsPlayerOfMachine(s32 iMachine, Tevra_Guid uGuid)
{
    const u32 uCount = Tevra_Network::GetMachinePlayerCount(iMachine);
    for (u32 u = 0; u < uCount; ++u)
    {
        if (Tevra_Network::GetMachinePlayer(iMachine, u) == uGuid)
            return true;
    }
    return false;
}
} // namespace

bool Tevra_Network_SenderCheck::IsTrustedSource(const Tevra_Message& xMessage)
{
    return RemoteMachineOf(xMessage) == TEVRA_INVALID_HANDLE;
}

bool Tevra_Network_SenderCheck::IsSenderPlayer(const Tevra_Message& xMessage, Tevra_Guid uPlayer)
{
    const s32 iMachine = RemoteMachineOf(xMessage);
    // No machine's list is consulted for a message without a remote slot; the GUID only has to
    // satisfy Tevra_IsPlayerGuid.
    if (iMachine == TEVRA_INVALID_HANDLE)
        return Tevra_IsPlayerGuid(uPlayer);
    return IsPlayerOfMachine(iMachine, uPlayer);
}

bool Tevra_Network_SenderCheck::MaySpeakFor(const Tevra_Message& xMessage, Tevra_Guid uGuid)
{
    const s32 iMachine = RemoteMachineOf(xMessage);
    if (iMachine == TEVRA_INVALID_HANDLE)
        return true;
    // 999 is no one's GUID: another machine that writes it claims to be the host.
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return false;
    const Tevra_Network_EntityRouting& xRouting = g_xNetworkSettings.m_xEntityRouting;
    Tevra_Guid uCurrent = uGuid;
    // Step 0 tests the GUID itself and steps 1 to 8 its owners, nine GUIDs at most. A gun owned by
    // a vehicle that the sender's player owns passes at step 2. The bound also ends the walk when
    // owners name each other in a circle.
    for (u32 uStep = 0; uStep <= MAX_OWNER_STEPS; ++uStep)
    {
        // This has to come before the refusal of player GUIDs below, which would otherwise turn
        // away the sender's own players as well.
        if (IsPlayerOfMachine(iMachine, uCurrent))
            return true;
        // Destination kinds and other players are nobody's property.
        if (Tevra_IsDestinationGuid(uCurrent) || Tevra_IsPlayerGuid(uCurrent) || !xRouting.pfnGetOwnerGuid)
            return false;
        const Tevra_Guid uOwner = xRouting.pfnGetOwnerGuid(uCurrent);
        // An owner of 999 ends the chain, and an entity that owns itself would only repeat the
        // same step.
        if (uOwner == TEVRA_GUID_UNREGISTERED || uOwner == uCurrent)
            return false;
        uCurrent = uOwner;
    }
    return false;
}

bool Tevra_Network_SenderCheck::Check(const Tevra_Message& xMessage, Tevra_Guid uGuid)
{
    if (MaySpeakFor(xMessage, uGuid))
        return true;
    // Only another machine's message is refused here.
    Tevra_NetTransport_System::LogRemote("sender may not speak for this GUID: message %u from machine %d names %u",
                                         static_cast<unsigned>(xMessage.GetMessageId()),
                                         static_cast<int>(xMessage.GetSourceMachine()), static_cast<unsigned>(uGuid));
    return false;
}

bool Tevra_Network_SenderCheck::Refuse(const Tevra_Message& xMessage, const char* pcReason)
{
    // Tested first so that a remote message cannot reach the assertion below. This asks the
    // message directly and not RemoteMachineOf, so a client that refuses a message from its host
    // also logs it.
    if (xMessage.IsFromRemoteMachine())
        Tevra_NetTransport_System::LogRemote("%s (message %u from machine %d)", pcReason,
                                             static_cast<unsigned>(xMessage.GetMessageId()),
                                             static_cast<int>(xMessage.GetSourceMachine()));
    else if (Tevra_InputRefusal::IsFileDriven())
        Tevra_InputRefusal::Report("%s (message %u sent by a level's wiring)", pcReason,
                                   static_cast<unsigned>(xMessage.GetMessageId()));
    else
        TEVRA_FAIL(pcReason);
    return false;
}

bool Tevra_Network_SenderCheck::IsHostsOwn(const Tevra_Message& xMessage)
{
    return IsTrustedSource(xMessage) || Refuse(xMessage, "message reserved to the host");
}

Tevra_Guid Tevra_Network_SenderCheck::GetSenderPlayer(const Tevra_Message& xMessage, Tevra_Guid uClaimed)
{
    const s32 iMachine = RemoteMachineOf(xMessage);
    // If machine 2 holds players A and B, a claim of B stays B, while a claim of another machine's
    // player becomes A.
    if (iMachine == TEVRA_INVALID_HANDLE || IsPlayerOfMachine(iMachine, uClaimed))
        return uClaimed;
    return Tevra_Network::GetMachinePlayer(iMachine, 0);
}

bool Tevra_Network_SenderCheck::GetAnswerRecipient(const Tevra_Message& xMessage, Tevra_Guid& ruPlayer)
{
    ruPlayer = GetSenderPlayer(xMessage, xMessage.GetFrom());
    // An answer to 999 would go to every machine.
    if (IsTrustedSource(xMessage) || Tevra_IsPlayerGuid(ruPlayer))
        return true;
    // On failure the caller's variable is left at 999, not at whatever GetSenderPlayer returned.
    ruPlayer = TEVRA_GUID_UNREGISTERED;
    return Refuse(xMessage, "request from a machine without a player to answer");
}

s32 Tevra_Network_SenderCheck::GetSenderMachine(const Tevra_Message& xMessage)
{
    const s32 iMachine = RemoteMachineOf(xMessage);
    // Turns -1 into slot 0, so the result can serve as an index into per-machine state.
    return iMachine == TEVRA_INVALID_HANDLE ? 0 : iMachine;
}

bool Tevra_Network_SenderCheck::MayRoute(const Tevra_Message& xMessage)
{
    if (IsTrustedSource(xMessage))
        return true;
    const Tevra_Guid uTo = xMessage.GetTo();
    // The server and player kinds are let through by name before the general test, because they
    // are destination kinds too. An entity's GUID is no destination kind and passes on to the From
    // check.
    if (uTo != TEVRA_GUID_SERVER && uTo != TEVRA_GUID_PLAYER && Tevra_IsDestinationGuid(uTo))
    {
        Tevra_NetTransport_System::LogRemote("message %u from machine %d addressed to %u, which only the host sends to",
                                             static_cast<unsigned>(xMessage.GetMessageId()),
                                             static_cast<int>(xMessage.GetSourceMachine()),
                                             static_cast<unsigned>(uTo));
        return false;
    }
    // From = To names the entity itself, which is no pass: the machine must own it like any other From.
    if (MaySpeakFor(xMessage, xMessage.GetFrom()))
        return true;
    // The project is asked only after the ownership test has failed. A positive answer admits the
    // message, 0 refuses it, and a negative one, or no hook, leaves the decision to Check.
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    const s32 iVouched = xHooks.pfnVouchForSender ? xHooks.pfnVouchForSender(&xMessage) : -1;
    if (iVouched >= 0)
        return iVouched > 0;
    return Check(xMessage, xMessage.GetFrom());
}
