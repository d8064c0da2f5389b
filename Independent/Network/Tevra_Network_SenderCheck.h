#pragma once
// The host's check of who sent a message. A client writes To and From itself, so neither says who it is: the
// host judges a message by the machine it arrived from (Tevra_Message::GetSourceMachine). A machine speaks only
// for its own players and for what they own (an entity whose owner, followed up its owners, is one of them).
// The network front routes another machine's message only when that machine may say it, and every handler that
// acts on a GUID a client names (a From, or a GUID in the data) asks here before it believes it.
//
// Messages made on this machine are trusted, and so is everything a client receives: only the host sends to a
// client.
//
// Refusals of another machine's messages are reported with the transport's rate-limited report of remote input,
// never with an assertion: a peer must not be able to raise an assertion dialog on this machine.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class Tevra_Network_SenderCheck
{
public:
    // Made on this machine, or received by a client (from its host).
    static bool IsTrustedSource(const Tevra_Message& xMessage);

    // Whether the sender may speak for the GUID: a trusted source always; another machine for one of its players
    // and for an entity owned by one of them. 999 speaks for nobody: only this machine sends From 999.
    static bool MaySpeakFor(const Tevra_Message& xMessage, Tevra_Guid uGuid);
    // The same, with a report when it may not ("sender may not speak for this GUID").
    static bool Check(const Tevra_Message& xMessage, Tevra_Guid uGuid);
    // Reports a message that fails a handler's check and returns false: one from another machine with the
    // rate-limited report of remote input (another machine must never raise an assertion), one a level's wiring
    // made here with the report of refused file input, any other made here with an assertion (it is this
    // program's fault).
    static bool Refuse(const Tevra_Message& xMessage, const char* pcReason);
    // For messages only the host may send (commands that change the world): true for a trusted source; another
    // machine's is refused ("message reserved to the host") and false.
    static bool IsHostsOwn(const Tevra_Message& xMessage);
    // Whether the GUID is one of the sending machine's own players (for a trusted source: any player GUID).
    static bool IsSenderPlayer(const Tevra_Message& xMessage, Tevra_Guid uPlayer);
    // The player the message speaks for: the claimed GUID when it is one of the sending machine's players,
    // otherwise that machine's first player. A trusted source keeps the claim. 999 when the machine has none.
    static Tevra_Guid GetSenderPlayer(const Tevra_Message& xMessage, Tevra_Guid uClaimed);
    // The player the answer to a request (a create request, a game-state request) goes to, so that it reaches the
    // asking machine and no other: for another machine its player that From names, otherwise its first player; a
    // trusted source keeps its From. False, after the report, when another machine has no player to answer.
    static bool GetAnswerRecipient(const Tevra_Message& xMessage, Tevra_Guid& ruPlayer);

    // The machine a message speaks from, for state kept per machine: on the host, another machine's slot; for a
    // message made here, this machine (0). Its players are Tevra_Network::GetMachinePlayer(machine, i).
    static s32 GetSenderMachine(const Tevra_Message& xMessage);

    // The front's gate before it routes another machine's message on the host. A client may address the server
    // (To 0), a player's machine (To 3) or an entity (To 12 and up); the kinds that fan out to machines or
    // deliver on this one are the host's own. Its From must be one it may speak for, whatever it addresses: a
    // client half speaks to its server half From the entity only when its player owns that entity, and From its
    // player otherwise. Refused messages are reported.
    static bool MayRoute(const Tevra_Message& xMessage);
};
