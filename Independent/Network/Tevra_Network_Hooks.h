#pragma once
// What the network front asks of the systems around it. Each system fills its own part when it starts; a null
// member gives the default answer written beside it, so the front runs with none of them present (a tool, a
// test, a program without entities).
//
// The entity system delivers the messages routed to entities and players, and names the owner of an entity for
// the host's sender check. The game answers the project questions (the network hooks of the game and its
// client layer's name table and relevance test). The multiplayer chat reads its chat lines. The entity
// update-package system takes part in the send.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

// Deliveries of the destination kinds that reach entities (the entity system's).
struct Tevra_Network_EntityRouting
{
    // To 2: the client half with GUID From. Default: not delivered.
    bool (*pfnDeliverToClientEntity)(Tevra_Message* pxMessage) = nullptr;
    // To 12 and up on the host: the server half with GUID To. Default: not delivered.
    bool (*pfnDeliverToServerEntity)(Tevra_Message* pxMessage) = nullptr;
    // To 3 and 4 once To = From: the player entity with GUID To. Default: not delivered.
    bool (*pfnDeliverToPlayer)(Tevra_Message* pxMessage) = nullptr;
    // To 5: every player entity; To 6: every player entity but From. Default: not delivered.
    bool (*pfnDeliverToAllPlayers)(Tevra_Message* pxMessage) = nullptr;
    bool (*pfnDeliverToOtherPlayers)(Tevra_Message* pxMessage) = nullptr;
    // The host's per-frame client updates of every server entity, a flush pass every 0.09 s. Default: none.
    void (*pfnSendAllClientUpdates)(bool bFlushPass) = nullptr;
    // The GUID that owns an entity (a player, or another entity that has an owner), 999 for none. The sender
    // check follows owners up to a player. Default: no entity has an owner.
    Tevra_Guid (*pfnGetOwnerGuid)(Tevra_Guid uEntity) = nullptr;
};

// The game's answers.
struct Tevra_Network_ProjectHooks
{
    // Before a message reaches the client handler or client halves: false swallows it. Default: accept.
    bool (*pfnAcceptMessage)(const Tevra_Message* pxMessage) = nullptr;
    // Whether a GUID that no machine holds is a player of this machine. Default: no.
    bool (*pfnIsLocalPlayerGuid)(Tevra_Guid uPlayer) = nullptr;
    // A kick of a GUID that no machine holds; true when the game removed it. Default: false.
    bool (*pfnOnPlayerRemoved)(Tevra_Guid uPlayer) = nullptr;
    // The listing of the players on a machine with local players; true when a line was printed. Default: false.
    bool (*pfnListPlayers)() = nullptr;
    // The listing of the game's own players on a dedicated host; true when a line was printed. Default: false.
    bool (*pfnListClientPlayers)() = nullptr;
    // Whether a message is of use to a player of a remote machine; a message no player of the machine wants is
    // not sent there. Default: yes.
    bool (*pfnMayReceiveMessage)(const Tevra_Message* pxMessage, Tevra_Guid uPlayer) = nullptr;
    // The game's name table. Defaults: 999 and none.
    Tevra_Guid (*pfnFindPlayerByName)(const char16_t* pcName, bool bFlag) = nullptr;
    const char16_t* (*pfnGetPlayerName)(Tevra_Guid uPlayer) = nullptr;
    // A player joined (host: address and port of its machine, 0 for the host's own) or left. Default: nothing.
    void (*pfnOnPlayerConnected)(u32 uAddress, u16 uPort, Tevra_Guid uPlayer, const u8* pConnectData,
                                 u32 uConnectDataSize) = nullptr;
    void (*pfnOnPlayerDisconnected)(Tevra_Guid uPlayer) = nullptr;
    // One line of console output. Default: the debugger output.
    void (*pfnPrintLine)(const char16_t* pcLine) = nullptr;
    // Host: a message from another machine whose From names an entity that machine does not own (a medic's notice
    // to his patient's machine), which the game may vouch for: 1 vouched, 0 refused (the game reported why), -1 not
    // a message the game speaks for (the sender check decides). Default: -1.
    s32 (*pfnVouchForSender)(const Tevra_Message* pxMessage) = nullptr;
};

// The chat lines, which the multiplayer chat reads and binds when it starts. Default: no
// chat line is passed on.
struct Tevra_Network_ChatHooks
{
    // Host: binds a received chat line to the machine it came from (its sender becomes that machine's player,
    // its text is terminated); false refuses it.
    bool (*pfnBindSender)(Tevra_Message* pxMessage) = nullptr;
    // The player a bound tell line is for; 999 when it names none.
    Tevra_Guid (*pfnGetRecipient)(const Tevra_Message* pxMessage) = nullptr;
};

// The entity update packages. Defaults: no packages; update messages travel as ordinary messages.
struct Tevra_Network_UpdatePackageHooks
{
    // The external network starts and stops.
    void (*pfnStart)() = nullptr;
    void (*pfnStop)() = nullptr;
    // Host, every frame before the server entities' client updates; and every 0.09 s after them.
    void (*pfnPreparePackages)() = nullptr;
    void (*pfnSendPackages)() = nullptr;
    // Host: an unguaranteed message it relays to the client machines (To the client entities, all players or all
    // other players), offered once before it fans out; true when the packages took it.
    bool (*pfnTakeMessage)(Tevra_Message* pxMessage) = nullptr;
    // A received update package (TEVRA_MSG_CLIENTUPDATE_PACKAGE).
    void (*pfnReceivePackage)(const u8* pData, u32 uDataSize, f32 fSentTime) = nullptr;
};
