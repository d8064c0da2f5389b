#include "Game/Independent/AI/Movement/GLYNT_AI_Convoy_Manager.h"

#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Closer than this (squared) the target is where the mover already stands.
constexpr f32 CONVOY_SAME_POINT_SQUARED = 0.000001f;
// Closer than this (squared, horizontal) the member is the mover itself.
constexpr f32 CONVOY_SELF_SQUARED = 0.0001f;
} // namespace

Tevra_Guid GLYNT_AI_Convoy_Manager::s_auConvoyMembers[GLYNT_AI_MAX_NUM_CONVOY_MEMBERS] = {};
u32 GLYNT_AI_Convoy_Manager::s_uNumberConvoyMembers = 0;

void GLYNT_AI_Convoy_Manager::Reset()
{
    s_uNumberConvoyMembers = 0;
}

Tevra_Guid GLYNT_AI_Convoy_Manager::GetMember(u32 uIndex)
{
    return uIndex < s_uNumberConvoyMembers ? s_auConvoyMembers[uIndex] : TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_AI_Convoy_Manager::IsMember(Tevra_Guid uGuid)
{
    for (u32 uIndex = 0; uIndex < s_uNumberConvoyMembers; ++uIndex)
        if (s_auConvoyMembers[uIndex] == uGuid)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Convoy_Manager::SetConvoyMember
//   A member that leaves gives its slot to the last one (the order is not kept); a new member is appended while
//   there is room.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Convoy_Manager::SetConvoyMember(bool bIsMember, Tevra_Guid uGuid)
{
    for (u32 uIndex = 0; uIndex < s_uNumberConvoyMembers; ++uIndex)
    {
        if (s_auConvoyMembers[uIndex] != uGuid)
            continue;
        if (!bIsMember)
        {
            if (!TEVRA_VERIFY(s_uNumberConvoyMembers > 0, "Sanity check"))
                return;
            s_auConvoyMembers[uIndex] = s_auConvoyMembers[s_uNumberConvoyMembers - 1];
            --s_uNumberConvoyMembers;
        }
        return;
    }
    if (!bIsMember)
        return;
    if (!TEVRA_VERIFY(s_uNumberConvoyMembers < GLYNT_AI_MAX_NUM_CONVOY_MEMBERS,
                      "Too many  convoy members. Increase GLYNT_AI_MAX_NUM_CONVOY_MEMBERS."))
        return;
    s_auConvoyMembers[s_uNumberConvoyMembers++] = uGuid;
}

f32 GLYNT_AI_Convoy_Manager::GetClearanceSquared(u32 uMoverKind, u32 uMemberKind)
{
    const bool bMoverHuman = uMoverKind == HUMAN_ACTOR_KIND;
    const bool bMemberHuman = uMemberKind == HUMAN_ACTOR_KIND;
    if (bMoverHuman && bMemberHuman)
        return CLEARANCE_HUMAN_HUMAN;
    if (bMoverHuman || bMemberHuman)
        return CLEARANCE_HUMAN_VEHICLE;
    return CLEARANCE_VEHICLE_VEHICLE;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Convoy_Manager::IsBlocked
//   Horizontal only (x and z): a member within the clearance of the mover's kind and its own blocks a move that
//   heads towards it; a move away from it, or sideways, goes on.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Convoy_Manager::IsBlocked(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xTarget, u32 uMoverKind)
{
    const f32 fMoveX = xTarget.x - xPosition.x;
    const f32 fMoveY = xTarget.y - xPosition.y;
    const f32 fMoveZ = xTarget.z - xPosition.z;
    if (fMoveX * fMoveX + fMoveY * fMoveY + fMoveZ * fMoveZ < CONVOY_SAME_POINT_SQUARED)
        return false;

    for (u32 uIndex = 0; uIndex < s_uNumberConvoyMembers; ++uIndex)
    {
        const Tevra_Guid uGuid = s_auConvoyMembers[uIndex];
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            continue;
        const GLYNT_ServerEntity_Actor* pxMember = GLYNT_ServerEntity_Actor::FindActor(uGuid);
        if (!pxMember || pxMember->GetHealth() <= 0.0f)
            continue;
        const Tevra_Vector_3 xMember = pxMember->GetPosition();
        const f32 fToX = xMember.x - xPosition.x;
        const f32 fToZ = xMember.z - xPosition.z;
        const f32 fDistanceSquared = fToX * fToX + fToZ * fToZ;
        if (fDistanceSquared < CONVOY_SELF_SQUARED)
            continue;
        const u32 uMemberKind = GLYNT_ActorRules::GetActorKind(pxMember->GetClassification());
        if (fDistanceSquared < GetClearanceSquared(uMoverKind, uMemberKind) && fMoveX * fToX + fMoveZ * fToZ > 0.0f)
            return true;
    }
    return false;
}
