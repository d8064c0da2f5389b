#pragma once
// GLYNT_Hazard: what the level's hazards (minefields, mortar fields, explosion entities, damage volumes) share: the
// explosions they set off and announce, which the game's start-up supplies (the explosion system lives above the
// entities), and the walk over the host's players and NPCs that they hurt.
//
// Victims. Players and NPCs are the physical objects of their classifications. The walks read the list first, so
// damage that removes or makes objects cannot upset them.

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

class GLYNT_ServerEntity_PhysicalObject;

class GLYNT_Hazard
{
public:
    static constexpr Tevra_Guid NO_OWNER = 999;
    static constexpr u32 WEAPON_NONE = 52;
    // The explosion table's size (types 0..19); the start-up checks it against the table.
    static constexpr u32 NUM_EXPLOSION_TYPES = 20;

    // Left empty, a hazard deals its own damage records but sets off and shows no explosion.
    struct Hooks
    {
        // The blast on the host (area damage), owned by the GUID (999: none), for the weapon type.
        void (*pfnExplode)(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType,
                           u32 uWeaponType) = nullptr;
        // The clients' effects of an explosion.
        void (*pfnSendExplosionMessage)(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                        u32 uExplosionType) = nullptr;
        // A shell on its way to the point (the smoke-trail message), ending in an explosion of the kind.
        void (*pfnSendIncomingShell)(const Tevra_Vector_3& xImpact, u32 uExplosionKind) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    static void Explode(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType, u32 uWeaponType);
    static void SendExplosionMessage(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                     u32 uExplosionType);
    static void SendIncomingShell(const Tevra_Vector_3& xImpact, u32 uExplosionKind);

    // ---- Victims ----
    // The GUIDs of the host's players / NPCs / humans (players and NPCs) now, destroy-pending ones left out.
    static void GetPlayers(std::vector<Tevra_Guid>& rxGuids);
    static void GetNPCs(std::vector<Tevra_Guid>& rxGuids);
    static bool IsPlayer(const GLYNT_ServerEntity_PhysicalObject& rxObject);
    // The live object with the GUID, none when it has gone or is destroy-pending.
    static GLYNT_ServerEntity_PhysicalObject* Find(Tevra_Guid uGuid);
    // Alive: damageable, health above 0, not destroy-pending.
    static bool IsAlive(const GLYNT_ServerEntity_PhysicalObject& rxObject);
    // A player in the level: one who waits to spawn stands at the origin.
    static bool IsPlaced(const GLYNT_ServerEntity_PhysicalObject& rxObject);
    // Campaign rules with the developer's god mode on: the hazards' kills are off.
    static bool AreKillsOff();

    // ---- What fired ----
    // Each hazard that fired (a mine or shell that killed or landed, a charge that went off, a volume that hurt)
    // and how often, for the run reports; the first MAX_FIRED hazards of a run are kept.
    static constexpr u32 MAX_FIRED = 32;
    struct Fired
    {
        Tevra_Guid uHazard = 0;
        const char* pcKind = "";
        u32 uCount = 0;
    };
    static void NoteFired(const char* pcKind, Tevra_Guid uHazard);
    static const Fired* GetFired(u32& ruCount);
    static void ClearFired();

    // The record of a kill outright: the victim's health + 1, no hit location, from the point, no attacker.
    static GLYNT_DamageRecord MakeKillRecord(const GLYNT_ServerEntity_PhysicalObject& rxVictim,
                                             const Tevra_Vector_3& xOrigin, u32 uSubType);
};
