#pragma once
// GLYNT_AI_SensesWorld_Game: the senses' world in the running game: the server actors and players, the actors'
// own answers, the AI sight test through smoke and the squad managers' knowledge stores. Installed with the game's
// links at start-up. Answers for a guid that names no actor (gone since the lists were made) are harmless: not
// alive, nowhere, no team.

#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"

#include <vector>

class GLYNT_AI_SensesWorld_Game : public GLYNT_AI_SensesWorld
{
public:
    static void InstallGameWorld();
    static void RemoveGameWorld();

    void Refresh() override;
    u32 GetNumActors() const override { return static_cast<u32>(m_xActors.size()); }
    Tevra_Guid GetActor(u32 uIndex) const override;
    u32 GetNumPlayers() const override { return static_cast<u32>(m_xPlayers.size()); }
    Tevra_Guid GetPlayer(u32 uIndex) const override;

    GLYNT_AI_SensesSystem* GetSenses(Tevra_Guid uActor) const override;
    GLYNT_AI_SenseKnowledge* GetKnowledge(Tevra_Guid uActor) const override;

    bool Exists(Tevra_Guid uActor) const override;
    bool IsAlive(Tevra_Guid uActor) const override;
    bool IsNPC(Tevra_Guid uActor) const override;
    s32 GetTeam(Tevra_Guid uActor) const override;
    Tevra_Vector_3 GetPosition(Tevra_Guid uActor) const override;
    u32 GetActorFlags(Tevra_Guid uActor) const override;
    s32 GetVisionKind(Tevra_Guid uActor) const override;
    bool CanHear(Tevra_Guid uActor) const override;
    bool IsMannedByNPC(Tevra_Guid uActor) const;
    s32 GetViewConeType(Tevra_Guid uActor) const override;
    bool IsInVehicle(Tevra_Guid uActor) const override;
    bool IsWorthLookingAt(Tevra_Guid uActor) const override;
    bool AreEnemies(Tevra_Guid uViewer, Tevra_Guid uEntity) const override;
    bool AreHostile(Tevra_Guid uViewer, Tevra_Guid uEntity) const override;
    bool IsHostileToCivilians(Tevra_Guid uActor) const override;
    Tevra_Guid GetTargetGuid(Tevra_Guid uActor) const override;
    Tevra_Vector_3 GetForward(Tevra_Guid uActor) const override;
    s32 GetPosture(Tevra_Guid uActor) const override;
    f32 GetPlayerVisibility(Tevra_Guid uPlayer) const override;
    s32 GetPerceptionGrade(Tevra_Guid uNPC) const override;
    void RaiseAlertLevel(Tevra_Guid uNPC, s32 iLevel) override;
    void ReactToShot(Tevra_Guid uActor) override;
    f32 GetHeading(Tevra_Guid uActor) const override;
    bool IsInFront(Tevra_Guid uActor, const Tevra_Vector_3& xPosition) const override;
    f32 GetSightRangeFactor() const override { return 1.0f; }
    SightResult TestSight(const Tevra_Vector_3& xEye, Tevra_Guid uEntity, Tevra_Guid uIgnore) const override;
    bool HasFreeAI(Tevra_Guid uNPC) const override;
    void SetNearTremblerBomb(Tevra_Guid uNPC, bool bNear) override;
    bool IsArmedTremblerBombWithin(const Tevra_Vector_3& xPosition, f32 fDistanceSquared) const override;
    f32 RandomUnit() override;
    u32 RandomInt(u32 uCount) override;

private:
    std::vector<Tevra_Guid> m_xActors;
    std::vector<Tevra_Guid> m_xPlayers;
};
