#pragma once
// GLYNT_Controller_LOSManager: what one local player's crosshair is on. On every other frame it casts the aim line
// (100 m, level and entities) from the player's camera and runs the aim-assist query while it does, so the
// entities the line passes can slow the player's turning over them (stickiness) and name a target for the weapons;
// from the hit it takes the aim point, the friendly or hostile actor under the crosshair and the NPC a squad
// command would go to. The aim line asks the entities' bounding volumes (the query's coarse flag), as the crosshair
// needs no finer answer. Every frame it finds the use target: the nearest thing within 3.5 m, not behind the wall
// the aim line met, that offers a use (GLYNT_UseTarget).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Controller_LOSManager
{
public:
    static constexpr f32 AIM_LINE_LENGTH = 100.0f;
    static constexpr f32 DEFAULT_AIM_DISTANCE = 10.0f;
    static constexpr f32 USE_DISTANCE = 3.5f;
    static constexpr f32 CAMERA_USE_DISTANCE = 20.0f;
    static constexpr f32 COMMAND_DISTANCE = 10.0f;
    static constexpr f32 TARGET_POSITION_DISTANCE = 150.0f;
    static constexpr f32 NO_HIT = 1e30f;

    // What the manager needs to know of an actor the aim line met: its team, and whether it is a gun turret
    // nobody mans (team 0), which is neither friend nor foe. The game's start-up installs the client actors' answer
    // (GLYNT_UseLinks); without one no actor counts as a target.
    using ActorLookup = bool (*)(Tevra_Guid uGuid, s32& riTeam, bool& rbUnmannedTurret);
    static void SetActorLookup(ActorLookup pfnLookup);

    explicit GLYNT_Controller_LOSManager(Tevra_Guid uOwner);
    void Reset();

    // Once per frame with the current weapon's aim-assist range; bOwnerSeated: the player sits in a vehicle and
    // has no use target. The player's camera must be current.
    void Update(f32 fAimAssistRange, bool bOwnerSeated);
    void UpdateUseTarget(bool bOwnerSeated);
    // The point a squad position command names: where the view meets the level within 150 m.
    Tevra_Vector_3 GetTargetPosition() const;

    Tevra_Guid GetOwner() const { return m_uOwner; }
    f32 GetAimDistance() const { return m_fAimDistance; }
    Tevra_Guid GetUseTarget() const { return m_uUseTarget; }
    s32 GetUseTargetKind() const { return m_iUseTargetKind; }
    Tevra_Guid GetCommandTarget() const { return m_uCommandTarget; }
    const Tevra_Vector_3& GetAimPoint() const { return m_xAimPoint; }
    Tevra_Guid GetFriendlyTarget() const { return m_uFriendlyTarget; }
    Tevra_Guid GetHostileTarget() const { return m_uHostileTarget; }
    f32 GetTargetDistance() const { return m_fTargetDistance; }
    f32 GetAimLineHitDistance() const { return m_fAimLineHitDistance; }
    f32 GetLookSpeedScale() const { return m_fLookSpeedScale; }
    Tevra_Guid GetAimAssistTarget() const { return m_uAimAssistTarget; }
    bool IsFriendlyUnderCrosshair() const { return m_bFriendlyUnderCrosshair; }
    void SetDeadBodySearch(bool bSearch) { m_bDeadBodySearch = bSearch; }

private:
    void ClearResults();

    Tevra_Guid m_uOwner;
    f32 m_fAimDistance;
    Tevra_Guid m_uUseTarget;
    s32 m_iUseTargetKind;
    Tevra_Guid m_uCommandTarget;
    Tevra_Vector_3 m_xAimPoint;
    Tevra_Guid m_uFriendlyTarget;
    Tevra_Guid m_uHostileTarget;
    f32 m_fTargetDistance;
    f32 m_fAimLineHitDistance;
    f32 m_fLookSpeedScale;
    Tevra_Guid m_uAimAssistTarget;
    bool m_bFriendlyUnderCrosshair;
    bool m_bDeadBodySearch;
};
