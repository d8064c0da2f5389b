#pragma once
// The explosions' world in the running game: the local players are the game core's controllers (camera, shakes,
// screen flash), the client players are the network's players that have a client half here; the chained
// explosion entities are the level's directional charges; the bomb sites hear of every object the blast damages.
// The debris fragments are local pieces of explosion debris; ragdolls keep the default.

#include "Game/Independent/Damage/GLYNT_Explosion_World.h"

class GLYNT_Explosion_GameWorld : public GLYNT_Explosion_World
{
public:
    u32 GetNumLocalPlayers() const override;
    // A player whose controller has a player state may be flashed only while he can act (spawn protection or
    // playing); without one (the state machine not in use) always.
    bool GetLocalPlayerView(u32 uPlayer, LocalPlayerView& rxView) override;
    void SetLocalPlayerFlash(u32 uPlayer, f32 fFlash) override;
    u32 GetClientPlayerPositions(Tevra_Vector_3* pxPositions, u32 uMax) const override;
    void SetOffChainedExplosions(const Tevra_Vector_3& xPosition) override;
    void OnObjectDamaged(Tevra_Guid uObject, const GLYNT_DamageRecord& xRecord) override;
    // Speeds and scales: the smallest and largest of each (fA, fB speeds; fC, fD scales).
    void SpawnFragment(const Tevra_Vector_3& xPosition, f32 fA, f32 fB, f32 fC, f32 fD, u32 uFlags) override;

    static GLYNT_Explosion_GameWorld& GetInstance();
};
