#pragma once
// What the AI inventory of a server actor (an NPC, a manned gun) asks of the one who holds it: its team, and the
// bodies its rounds are aimed at. The holder lives inside its actor and goes with it.

#include "Game/Independent/Entity/Actor/GLYNT_Inventory_Owner.h"

class GLYNT_ServerEntity_Actor;

class GLYNT_ServerActor_InventoryOwner : public GLYNT_Inventory_Owner
{
public:
    explicit GLYNT_ServerActor_InventoryOwner(const GLYNT_ServerEntity_Actor& rxActor) : m_rxActor(rxActor) {}

    s32 GetTeam() const override;
    // The entity the actor shoots at, by its server body's box: its middle, the box's diagonal, X and Z extents
    // and height. The hit odds of a bullet gun are weighed on them. Never the actor itself.
    bool GetTargetInfo(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition, f32& rfDiagonal, f32& rfExtentX,
                       f32& rfExtentZ, f32& rfHeight) const override;

protected:
    const GLYNT_ServerEntity_Actor& GetActor() const { return m_rxActor; }

private:
    const GLYNT_ServerEntity_Actor& m_rxActor;
};
