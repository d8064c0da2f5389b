#pragma once
// Entity and player identifiers, and the message destinations that share their number space.
//
// A GUID is 32 bits. 999 is none (or all, where a caller says so). Players hold 1000..99999 (1000 and 1001 are
// the first two players of a campaign), the level's entity file 100000..149999, cutscene files 150000..189999,
// entities made while the game runs 200000 and up.
//
// A message's To below 12 names a destination kind, not an entity; the network front routes every kind
// (Tevra_Network::SendToServer).

#include "Independent/Core/Tevra_Types.h"

using Tevra_Guid = u32;

constexpr Tevra_Guid TEVRA_GUID_UNREGISTERED = 999;

constexpr Tevra_Guid TEVRA_GUID_FIRST_PLAYER = 1000;
constexpr Tevra_Guid TEVRA_GUID_LAST_PLAYER = 99999;
// The last player GUID a host hands out: a GUID less 999 then fits in 16 bits, so that score and kill messages
// can carry two of them in one word. 32 players whose GUIDs rest 30 s after they leave never need more.
constexpr Tevra_Guid TEVRA_GUID_LAST_ISSUED_PLAYER = TEVRA_GUID_UNREGISTERED + 65534;
constexpr Tevra_Guid TEVRA_GUID_FIRST_ENTITY_FILE = 100000;
constexpr Tevra_Guid TEVRA_GUID_LAST_ENTITY_FILE = 149999;
constexpr Tevra_Guid TEVRA_GUID_FIRST_CUTSCENE_FILE = 150000;
constexpr Tevra_Guid TEVRA_GUID_LAST_CUTSCENE_FILE = 189999;
constexpr Tevra_Guid TEVRA_GUID_FIRST_RUNTIME = 200000;

// Destination kinds (To values below TEVRA_GUID_NUM_DESTINATIONS).
enum eTevra_GuidDestination : Tevra_Guid
{
    TEVRA_GUID_SERVER = 0,               // the server's message handler; from a client, sent to the host
    TEVRA_GUID_CLIENT = 1,               // this machine's client message handler
    TEVRA_GUID_CLIENTENTITIES = 2,       // the client halves of the entity From (relayed by a host)
    TEVRA_GUID_PLAYER = 3,               // the player entity From, on whichever machine holds it
    TEVRA_GUID_LOCALPLAYER = 4,          // the player entity From on this machine
    TEVRA_GUID_ALLPLAYERS = 5,           // every player entity (relayed by a host)
    TEVRA_GUID_ALLOTHERPLAYERS = 6,      // every player entity but From (relayed by a host)
    TEVRA_GUID_SERVERANDALLCLIENTS = 7,  // host only: the server handler, then as 8
    TEVRA_GUID_ALLCLIENTS = 8,           // host only: every client handler, this machine's included
    TEVRA_GUID_ALLREMOTECLIENTS = 9,     // host only: every remote machine's client handler
    TEVRA_GUID_ALLOTHERCLIENTS = 10,     // host only: every client handler but the one of the machine holding From
    TEVRA_GUID_PLAYERCLIENT = 11,        // host only: the client handler of the machine holding player From
    TEVRA_GUID_NUM_DESTINATIONS = 12,
};

// The names the entity system uses for the same kinds.
constexpr Tevra_Guid TEVRA_GUID_SENDERPLAYER = TEVRA_GUID_PLAYER;
constexpr Tevra_Guid TEVRA_GUID_LOCALSENDERPLAYER = TEVRA_GUID_LOCALPLAYER;
constexpr Tevra_Guid TEVRA_GUID_OTHERPLAYERS = TEVRA_GUID_ALLOTHERPLAYERS;
constexpr Tevra_Guid TEVRA_GUID_SERVERANDCLIENTS = TEVRA_GUID_SERVERANDALLCLIENTS;
constexpr Tevra_Guid TEVRA_GUID_REMOTECLIENTS = TEVRA_GUID_ALLREMOTECLIENTS;
constexpr Tevra_Guid TEVRA_GUID_OTHERCLIENTS = TEVRA_GUID_ALLOTHERCLIENTS;
constexpr Tevra_Guid TEVRA_GUID_SENDERCLIENT = TEVRA_GUID_PLAYERCLIENT;

inline bool Tevra_IsDestinationGuid(Tevra_Guid uGuid)
{
    return uGuid < TEVRA_GUID_NUM_DESTINATIONS;
}

inline bool Tevra_IsPlayerGuid(Tevra_Guid uGuid)
{
    return uGuid >= TEVRA_GUID_FIRST_PLAYER && uGuid <= TEVRA_GUID_LAST_PLAYER;
}
