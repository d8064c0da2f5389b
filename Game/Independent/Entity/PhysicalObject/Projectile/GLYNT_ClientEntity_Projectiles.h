#pragma once
// The client halves of the projectile kinds that add nothing to the base but their answers:
//                      bounce sounds   distance scale   live ordnance   trail        effect position
//   launched grenade   no              yes              yes             0xFFA8E155   the tail
//   claymore           no              no               no              none         the position
//   satchel charge     yes             no               no              none         the position
//   ammo pack          yes             yes              no              none         the position
//   medipack           yes             no               no              none         the position
// A claymore also keeps its owner from the create data.

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"

// The point 0.1 behind a projectile's nose and 0.05 above it, where rockets and launched grenades trail from.
Tevra_Vector_3 GLYNT_Projectile_TailPosition(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);

class GLYNT_ClientEntity_M203Grenade : public GLYNT_ClientEntity_Projectile
{
public:
    static constexpr u32 TRAIL = 0xFFA8E155u;
    GLYNT_ClientEntity_M203Grenade() : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_M203Grenade) {}
    bool ScalesWithDistance() const override { return true; }
    bool IsLiveOrdnance() const override { return true; }
    bool GetTrailEffectTemplate(u32& ruTemplate) const override
    {
        ruTemplate = TRAIL;
        return true;
    }
    Tevra_Vector_3 GetEffectPosition() override { return GLYNT_Projectile_TailPosition(GetPosition(), GetOrientation()); }
};

class GLYNT_ClientEntity_Claymore : public GLYNT_ClientEntity_Projectile
{
public:
    GLYNT_ClientEntity_Claymore() : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_Claymore) {}
    Tevra_Guid GetOwner() const { return m_uOwner; }

protected:
    void ApplyCreateExtra(const GLYNT_Projectile_CreateData& rxData) override;

private:
    Tevra_Guid m_uOwner = TEVRA_GUID_UNREGISTERED;
};

class GLYNT_ClientEntity_SatchelCharge : public GLYNT_ClientEntity_Projectile
{
public:
    GLYNT_ClientEntity_SatchelCharge() : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_SatchelCharge) {}
    bool PlaysBounceSounds() const override { return true; }
};

class GLYNT_ClientEntity_AmmoPack : public GLYNT_ClientEntity_Projectile
{
public:
    GLYNT_ClientEntity_AmmoPack() : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_AmmoPack) {}
    bool PlaysBounceSounds() const override { return true; }
    bool ScalesWithDistance() const override { return true; }
};

class GLYNT_ClientEntity_Medipack : public GLYNT_ClientEntity_Projectile
{
public:
    GLYNT_ClientEntity_Medipack() : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_Medipack) {}
    bool PlaysBounceSounds() const override { return true; }
};
