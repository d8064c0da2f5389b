#pragma once
// Tevra_NetMsg_System: the entity update packages. On a host whose external network is active, every update
// message (TEVRA_MSG_CLIENTUPDATE, or TEVRA_MSG_PICKUP_CLIENTUPDATE, not guaranteed, for the client halves) is taken
// out of the ordinary message path: the entity's latest record is kept, with the time it was made. Every 0.09 s the
// packages are filled and go as TEVRA_MSG_CLIENTUPDATE_PACKAGE: for each player when distance-based updates ("LOD")
// are in use, else one for every client machine. An entry carries only the fields that changed against what that
// receiver was last sent; a changed field is written again in the receiver's next three entries of the entity, and
// every entity sends all its fields every 5 s on a staggered schedule, so its first update is a full one (and a
// package that meets a new receiver owes it a full update of every entity). A client unpacks each package into a
// full copy of each entity's record and hands the record to the client half as an ordinary message of the
// layout's ID, stamped with the server's time of the record.
//
// Budget: a receiver takes at most MAX_PACKAGES_PER_RECEIVER packages of 1024 bytes a send. The entries it is owed
// go in order of priority, rounds waited over the rounds its distance lets it wait, the nearest first among equals;
// what finds no room stays owed and rises, so nothing is starved and nothing goes whole to every machine.
//
// Distance: an entity at level j for a player (25, 200, 400 and 500 m are the steps; an entity in a module neither
// the player's nor linked to it counts as further) is owed to that player on one record out of j + 1; full updates
// reach every player. A player without a known position (dead, absent) is owed everything.
//
// The network front calls it through its update-package hooks (installed by the entity system); the layouts and
// the wire form of an entry are in Tevra_NetMsg.h and Tevra_NetMsg_States.h. Main thread only.
//
// Received packages are outside input: a package that is too long, cut short, names a field past its layout or
// holds a value cut short is reported (rate-limited) and the rest of it abandoned; an entry that fails leaves the
// entity's record as it was.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;

class Tevra_NetMsg_System
{
public:
    static constexpr f32 RESUME_REDELIVERY_SECONDS = 0.1f; // the previous record is re-delivered this much earlier
    static constexpr u32 RESEND_UPDATES = 3;               // a changed field is written again this many times
    static constexpr u32 MAX_PACKAGES_PER_RECEIVER = 2;    // per send: about 21 kB/s at most at 10 sends a second
    static constexpr u32 STAGGER_BYTES = 200;              // a new phase of full updates per this much new state
    static constexpr u32 STAGGER_STATE_OVERHEAD = 11;
    static constexpr u32 STAGGER_STEP_MS = 100;
    static constexpr u32 STAGGER_MAX_MS = 2000;

    // What the packages ask of the world: where entities are, and the level's modules. Default: nothing is known,
    // so every update reaches every player.
    struct WorldQueries
    {
        // The position of the server physical object with the GUID and whether it is alive (health above 0);
        // false when there is none.
        bool (*pfnGetEntityPosition)(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive) = nullptr;
        // The module that holds the point, trying the hint first; -1 for none.
        s32 (*pfnFindModule)(const Tevra_Vector_3& xPoint, s32 iHint) = nullptr;
        // Whether module iTo is linked to (visible from) module iFrom.
        bool (*pfnIsModuleLinked)(s32 iFrom, s32 iTo) = nullptr;
    };
    static void SetWorldQueries(const WorldQueries& xQueries);
    static const WorldQueries& GetWorldQueries();

    // ---- Life ---------------------------------------------------------------------------------------------
    // The network's start (its update-package hooks): a host makes its packages, as many as the network has
    // players when distance-based updates are allowed (they are then in use), else one.
    static void Initialise();
    // The network's stop: every layout with its states, the packages.
    static void Shutdown();
    // Each level: every layout with its states.
    static void Reset();
    static bool IsInitialised();
    // Hands the network front the update-package hooks (the entity system does, at its start) or takes them back.
    static void InstallNetworkHooks();
    static void RemoveNetworkHooks();

    // ---- Settings -----------------------------------------------------------------------------------------
    // Only before Initialise.
    static void SetLODUpdatesAllowed(bool bAllowed);
    static bool GetLODUpdatesAllowed();
    // Switches distance-based updates at run time (they must be allowed); what the packages hold goes first.
    static void SetUseLOD(bool bUse);
    static bool GetUseLOD();
    // The classification whose entries need no classification bits (the game's players).
    static void SetPlayerEntityClassForProject(u16 uClassification);

    // ---- Server -------------------------------------------------------------------------------------------
    // Every frame, before the server entities send their client updates.
    static void PreparePackages();
    // Every 0.09 s, after them: fills the packages and sends them.
    static void SendPackages();
    // An update message the host relays to the client machines: true when the packages took it (kept for the next
    // send, or dropped with a report); false sends it the ordinary way.
    static bool AddUpdateMessage(Tevra_Message* pxMessage);

    // ---- Client -------------------------------------------------------------------------------------------
    // A received package (the data of TEVRA_MSG_CLIENTUPDATE_PACKAGE) and its sent time.
    static void ProcessPacketOnClient(const u8* pData, u32 uDataSize, f32 fSentTime);

    // ---- Entities -----------------------------------------------------------------------------------------
    // An entity half is gone: its server and client states go from every layout.
    static void ForgetGuid(Tevra_Guid uGuid);

    // ---- Diagnostics --------------------------------------------------------------------------------------
    static u32 GetNumberOfPackagesInUse();
};
