#pragma once
// GLYNT_AI_StrategyWorld_Game: the strategies' world in a running game, installed at start-up. It answers from the
// strategy's AI system's actor and from the server's players: the actor's team, vehicle and gun turret, position,
// whether it is a civilian NPC and how it behaves, the living players near it, how long its movement object has
// stood still, and the actor's sense links in the knowledge store of its squad manager.
//
// The squad's best target is the squad manager's weighted search over the actor's links. The inventory's reload
// wish, the combat stance, the turret's gunner and the NPC's dialogue belong to systems that answer through their own
// parts; until they do, the neutral answers of GLYNT_AI_StrategyWorld stand.

#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"

class GLYNT_ServerEntity_Actor;

class GLYNT_AI_StrategyWorld_Game : public GLYNT_AI_StrategyWorld
{
public:
    static GLYNT_AI_StrategyWorld_Game& Instance();

    bool FindBestTarget(const GLYNT_AI_Strategy& xStrategy, GLYNT_AI_StrategyLink& rxLink, bool& rbConfirmed) override;
    bool GetSenseLink(const GLYNT_AI_Strategy& xStrategy, Tevra_Guid uGuid, GLYNT_AI_StrategyLink& rxLink) override;
    bool IsAttachedToVehicle(const GLYNT_AI_Strategy& xStrategy) override;
    bool IsOnGunTurret(const GLYNT_AI_Strategy& xStrategy) override;
    bool HasCountingGunner(const GLYNT_AI_Strategy& xStrategy) override;
    s32 GetTeam(const GLYNT_AI_Strategy& xStrategy) override;
    f32 GetTimeSinceMoved(const GLYNT_AI_Strategy& xStrategy) override;
    bool GetPosition(const GLYNT_AI_Strategy& xStrategy, Tevra_Vector_3& rxPosition) override;
    bool IsNPC(const GLYNT_AI_Strategy& xStrategy) override;
    bool IsCivilian(const GLYNT_AI_Strategy& xStrategy) override;
    s32 GetCivilianBehaviour(const GLYNT_AI_Strategy& xStrategy) override;
    u32 FindLivingPlayersNear(const GLYNT_AI_Strategy& xStrategy, f32 fRangeSquared, Tevra_Guid* puPlayers,
                              u32 uMax) override;
    bool GetPlayerPosition(Tevra_Guid uPlayer, Tevra_Vector_3& rxPosition) override;

private:
    static GLYNT_ServerEntity_Actor* GetOwner(const GLYNT_AI_Strategy& xStrategy);
};
