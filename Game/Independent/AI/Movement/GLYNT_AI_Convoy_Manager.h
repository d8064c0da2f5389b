#pragma once
// GLYNT_AI_Convoy_Manager: the scripted vehicles and NPCs that move together (a convoy) must not drive into each
// other. It keeps the guids of every actor whose movement is marked as a convoy member and answers, for a proposed
// move, whether another member stands in the way. Membership is refreshed by every movement update and load, so
// it holds no frame state of its own.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

inline constexpr u32 GLYNT_AI_MAX_NUM_CONVOY_MEMBERS = 32;

class GLYNT_AI_Convoy_Manager
{
public:
    // The actor kind of humans (NPCs and players); every other kind counts as a vehicle.
    static constexpr u32 HUMAN_ACTOR_KIND = 2;
    // Squared horizontal clearances: human from human, human from vehicle (either way), vehicle from vehicle.
    static constexpr f32 CLEARANCE_HUMAN_HUMAN = 2.25f;
    static constexpr f32 CLEARANCE_HUMAN_VEHICLE = 36.0f;
    static constexpr f32 CLEARANCE_VEHICLE_VEHICLE = 64.0f;

    static void Reset();
    // Lists or drops the actor. A 33rd member is refused with a report (the list stays as it was).
    static void SetConvoyMember(bool bIsMember, Tevra_Guid uGuid);
    // Whether a listed member, living and other than the mover, stands within its clearance of the position and
    // the move from the position to the target heads towards it.
    static bool IsBlocked(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xTarget, u32 uMoverKind);

    static u32 GetNumMembers() { return s_uNumberConvoyMembers; }
    static Tevra_Guid GetMember(u32 uIndex);
    static bool IsMember(Tevra_Guid uGuid);
    static f32 GetClearanceSquared(u32 uMoverKind, u32 uMemberKind);

private:
    static Tevra_Guid s_auConvoyMembers[GLYNT_AI_MAX_NUM_CONVOY_MEMBERS];
    static u32 s_uNumberConvoyMembers;
};
