#include "Game/Independent/Entity/Actor/GLYNT_ServerActor_InventoryOwner.h"

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include <cmath>

s32 GLYNT_ServerActor_InventoryOwner::GetTeam() const
{
    return m_rxActor.GetTeam();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerActor_InventoryOwner::GetTargetInfo
//   The target is any server body: a player, another NPC, a vehicle. Its world box (the shape it collides with,
//   where its body stands now) gives the middle the round is aimed at and the sizes the odds and a miss read. A
//   target without a body here, or one whose box is not set up yet, is no target: the round then takes the
//   ordinary cone.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerActor_InventoryOwner::GetTargetInfo(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition, f32& rfDiagonal,
                                                     f32& rfExtentX, f32& rfExtentZ, f32& rfHeight) const
{
    if (uEntity == TEVRA_GUID_UNREGISTERED || uEntity == m_rxActor.GetGuid())
        return false;
    const auto* pxBody = dynamic_cast<const Tevra_ServerEntity_PhysicalObject*>(
        Tevra_Entity_System::FindServerEntity(uEntity));
    const Tevra_Dynamic_Object* pxBlock = pxBody ? pxBody->GetDynamicsBlock() : nullptr;
    if (!pxBlock)
        return false;
    const Tevra_BoundingBox& rxBox = pxBlock->GetWorldBox();
    if (!(rxBox.MaxX >= rxBox.MinX && rxBox.MaxY >= rxBox.MinY && rxBox.MaxZ >= rxBox.MinZ))
        return false;
    rfExtentX = rxBox.MaxX - rxBox.MinX;
    rfExtentZ = rxBox.MaxZ - rxBox.MinZ;
    rfHeight = rxBox.MaxY - rxBox.MinY;
    rfDiagonal = std::sqrt(rfExtentX * rfExtentX + rfHeight * rfHeight + rfExtentZ * rfExtentZ);
    rxPosition = Tevra_Vector_3(0.5f * (rxBox.MinX + rxBox.MaxX), 0.5f * (rxBox.MinY + rxBox.MaxY),
                                0.5f * (rxBox.MinZ + rxBox.MaxZ));
    return true;
}
