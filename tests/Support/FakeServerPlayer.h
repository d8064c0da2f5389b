#pragma once
// Test support: actors on the host for the systems that ask the server player and the actors (shot validation,
// the server inventory): a player, NPC or vehicle with a team, a position and a health, that records the damage
// it is given and answers the server player's questions from fields a test sets.

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"

#include <utility>
#include <vector>

class FakeServerActor : public GLYNT_ServerEntity_Actor, public GLYNT_ServerPlayerLink
{
public:
    FakeServerActor(Tevra_Guid uGuid, s32 iTeam, u16 uClassification = GLYNTEntityClass_Player,
                    const Tevra_Vector_3& xPosition = Tevra_Vector_3(0.0f, 0.0f, 0.0f))
        : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_Actor(uGuid, uClassification), m_iTeam(iTeam)
    {
        SetPosition(xPosition);
        SetHealth(100.0f);
    }

    s32 GetTeam() const override { return m_iTeam; }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (GLYNT_ServerPlayerLink::RelayToOwningClient(pxMessage, GetGuid()))
            return true;
        return GLYNT_ServerEntity_Actor::HandleMessage(pxMessage);
    }
    using GLYNT_ServerEntity_PhysicalObject::ApplyDamage;
    void ApplyDamage(const GLYNT_DamageRecord& rxRecord) override { m_xDamage.push_back(rxRecord); }

    Tevra_Guid GetPlayerGuid() const override { return GetGuid(); }
    Tevra_Vector_3 GetNetworkPosition() const override { return GetPosition(); }
    s32 GetPlayerTeam() const override { return m_iTeam; }
    s32 GetPlayerSkill() const override { return m_iSkill; }
    s32 GetPlayerStateValue() const override { return m_iState; }
    bool IsPlayerInPlay(bool) const override { return m_iState == 3 || m_iState == 4; }
    void RequestPlayerState(s32 iState, s32 iParameter) override { m_xRequests.emplace_back(iState, iParameter); }
    f32 GetPlayerHealth() const override { return GetHealth(); }
    f32 GetPlayerMaxHealth() const override { return 100.0f; }
    void RaisePlayerHealth(f32 fHealth) override { SetHealth(fHealth); }
    void CountShot(bool bEnemyHit) override
    {
        ++m_uShots;
        m_uEnemyHits += bEnemyHit ? 1 : 0;
    }
    void RaiseVisibility(f32, f32) override { ++m_uVisibilityRaises; }

    s32 m_iTeam;
    s32 m_iSkill = 1;
    s32 m_iState = 4;
    std::vector<GLYNT_DamageRecord> m_xDamage;
    std::vector<std::pair<s32, s32>> m_xRequests;
    u32 m_uShots = 0;
    u32 m_uEnemyHits = 0;
    u32 m_uVisibilityRaises = 0;
};
