#pragma once
// GLYNT_AI_SensesWorld: what the senses ask of the world about the actors they look at and listen to, by guid.
// The game installs the one that reads the server entity system, the collision's line of sight and the squad
// managers (GLYNT_AI_SensesWorld_Game); tests install a small stand-in. Main thread only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_SensesSystem;
class GLYNT_AI_SenseKnowledge;

class GLYNT_AI_SensesWorld
{
public:
    // Vision kinds of an actor.
    enum Vision : s32
    {
        VISION_NONE = 0,
        VISION_PLAYERS = 1,
        VISION_PLAYERS_AND_NPCS = 2,
    };
    enum Posture : s32
    {
        POSTURE_STANDING = 0,
        POSTURE_CROUCHED = 1,
        POSTURE_PRONE = 2,
    };

    struct SightResult
    {
        bool m_bEntityHit = false; // the entity was among the hits
        f32 m_fWeight = 0.0f;      // cumulative penetration weight in front of the entity (all hits when not hit)
        f32 m_fMaxDistance = 0.0f; // the line-of-sight system's maximum distance
    };

    virtual ~GLYNT_AI_SensesWorld() = default;

    // Once a frame, before the vision manager chooses: a world that keeps lists of the actors renews them.
    virtual void Refresh() {}

    // The server actor list without players (destroyed ones left out), and the server player list.
    virtual u32 GetNumActors() const = 0;
    virtual Tevra_Guid GetActor(u32 uIndex) const = 0;
    virtual u32 GetNumPlayers() const = 0;
    virtual Tevra_Guid GetPlayer(u32 uIndex) const = 0;

    // The senses of an AI actor, null for one without an AI system.
    virtual GLYNT_AI_SensesSystem* GetSenses(Tevra_Guid uActor) const = 0;
    virtual GLYNT_AI_SenseKnowledge* GetKnowledge(Tevra_Guid uActor) const = 0;

    virtual bool Exists(Tevra_Guid uActor) const = 0;
    virtual bool IsPlayer(Tevra_Guid uActor) const { return Tevra_IsPlayerGuid(uActor); }
    virtual bool IsAlive(Tevra_Guid uActor) const = 0;
    virtual bool IsNPC(Tevra_Guid uActor) const = 0;
    virtual s32 GetTeam(Tevra_Guid uActor) const = 0;
    virtual Tevra_Vector_3 GetPosition(Tevra_Guid uActor) const = 0;
    // Actor flags: bit 0 may look, bit 1 conspicuous.
    virtual u32 GetActorFlags(Tevra_Guid uActor) const = 0;
    virtual s32 GetVisionKind(Tevra_Guid uActor) const = 0;
    virtual bool CanHear(Tevra_Guid uActor) const = 0;
    virtual s32 GetViewConeType(Tevra_Guid uActor) const = 0;
    virtual bool IsInVehicle(Tevra_Guid uActor) const = 0;
    // Whether another actor's look may consider this one (vehicles only when flagged to be seen).
    virtual bool IsWorthLookingAt(Tevra_Guid uActor) const = 0;
    virtual bool AreEnemies(Tevra_Guid uViewer, Tevra_Guid uEntity) const = 0;
    virtual bool AreHostile(Tevra_Guid uViewer, Tevra_Guid uEntity) const = 0;
    virtual bool IsHostileToCivilians(Tevra_Guid uActor) const = 0;
    // The guid the actor's AI aims at (999 without an AI system).
    virtual Tevra_Guid GetTargetGuid(Tevra_Guid uActor) const = 0;
    // A player's overall forward axis.
    virtual Tevra_Vector_3 GetForward(Tevra_Guid uActor) const = 0;
    virtual s32 GetPosture(Tevra_Guid uActor) const = 0;
    virtual f32 GetPlayerVisibility(Tevra_Guid uPlayer) const = 0;
    virtual s32 GetPerceptionGrade(Tevra_Guid uNPC) const = 0;
    virtual void RaiseAlertLevel(Tevra_Guid uNPC, s32 iLevel) = 0;
    virtual void ReactToShot(Tevra_Guid uActor) = 0;
    // The movement's heading (radians) and its in-front test against the reference orientation.
    virtual f32 GetHeading(Tevra_Guid uActor) const = 0;
    virtual bool IsInFront(Tevra_Guid uActor, const Tevra_Vector_3& xPosition) const = 0;
    virtual f32 GetSightRangeFactor() const = 0;
    virtual SightResult TestSight(const Tevra_Vector_3& xEye, Tevra_Guid uEntity, Tevra_Guid uIgnore) const = 0;

    // Free-AI flag bit 13 (near an armed trembler bomb) of an NPC with a free-AI system.
    virtual bool HasFreeAI(Tevra_Guid uNPC) const = 0;
    virtual void SetNearTremblerBomb(Tevra_Guid uNPC, bool bNear) = 0;
    virtual bool IsArmedTremblerBombWithin(const Tevra_Vector_3& xPosition, f32 fDistanceSquared) const = 0;

    // Uniform in [0, 1), and an integer in 0..uCount-1.
    virtual f32 RandomUnit() = 0;
    virtual u32 RandomInt(u32 uCount) = 0;

    static void Install(GLYNT_AI_SensesWorld* pxWorld);
    static GLYNT_AI_SensesWorld* Get();
};
