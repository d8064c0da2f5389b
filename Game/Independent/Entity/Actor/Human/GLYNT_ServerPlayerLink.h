#pragma once
// What the host's systems below the server player (shot validation, the server inventory, the explosions, the
// multiplayer services) ask of a player's server half. The server player implements it; a player is found by its
// GUID in the server's physical-object list, so there is one list of entities and no second registry to keep in
// step. Tests give their own small players.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;

class GLYNT_ServerPlayerLink
{
public:
    virtual ~GLYNT_ServerPlayerLink() = default;

    virtual Tevra_Guid GetPlayerGuid() const = 0;
    // Where the host has the player now: the position of its networked movement body.
    virtual Tevra_Vector_3 GetNetworkPosition() const = 0;
    virtual s32 GetPlayerTeam() const = 0;
    // The multiplayer skill of the player's info (0 medic).
    virtual s32 GetPlayerSkill() const = 0;
    // The player state 0..8 and whether it counts as in play.
    virtual s32 GetPlayerStateValue() const = 0;
    virtual bool IsPlayerInPlay(bool bAllowRespawning) const = 0;
    // A request to the player's state machine (its RequestState).
    virtual void RequestPlayerState(s32 iState, s32 iParameter) = 0;
    virtual f32 GetPlayerHealth() const = 0;
    virtual f32 GetPlayerMaxHealth() const = 0;
    virtual void RaisePlayerHealth(f32 fHealth) = 0;
    // The shot statistics of the server player: the shot counter, and the enemy-hit counter with it.
    virtual void CountShot(bool bEnemyHit) = 0;
    // The visibility record's noise and flash levels.
    virtual void RaiseVisibility(f32 fNoise, f32 fFlash) = 0;
    // The state machine learns that the player attacked (it ends spawn protection).
    virtual void NoteAttack() {}

    // The live (not destroyed) server player with the GUID; none for any other GUID.
    static GLYNT_ServerPlayerLink* Find(Tevra_Guid uGuid);
    // A player waits at the origin until he is placed in the level (spawned).
    static bool IsPlacedAt(const Tevra_Vector_3& xPosition)
    {
        return !(xPosition.x == 0.0f && xPosition.y == 0.0f && xPosition.z == 0.0f);
    }

    // What the host's systems send a player entity for its own client (inventory answers, collected items and
    // weapons, weapon pickups, the host's notice) goes on to the player's machine unchanged. Only the host's own
    // messages are relayed: another machine cannot reach a client through the host this way.
    static bool IsRelayedToOwningClient(u16 uMessageId);
    // True when the message was one of those (relayed, or refused with a report).
    static bool RelayToOwningClient(Tevra_Message* pxMessage, Tevra_Guid uPlayer);
    // Whether the player's own machine can take messages for it: another machine's connection always does; on
    // this machine only the local player's entity, once it is there (messages before it are dropped unsent).
    static bool IsOwningClientReady(Tevra_Guid uPlayer);
};
