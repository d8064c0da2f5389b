#include "Game/Independent/Player/Server/GLYNT_Projectile_GameHooks.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"

namespace
{
// The host's world of the server inventories: the projectile factory, the satchel charges, the level's sea and what
// the damage rules ask of the NPCs. The inventory gives the launch direction; the projectile starts facing it, and
// one fired from a vehicle passes through that vehicle.
class ProjectileInventoryWorld : public GLYNT_ServerInventory_World
{
public:
    // Every NPC fights with the ordinary skill: nothing in a level or its start points sets another.
    s32 GetNPCCombatSkill(Tevra_Guid uNPC) const override
    {
        return GLYNT_ServerEntity_NPC::FindEntity(uNPC) ? COMBAT_SKILL_ORDINARY : COMBAT_SKILL_NOT_AN_NPC;
    }
    u32 GetNPCFlags(Tevra_Guid uNPC) const override
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
        return pxNPC ? pxNPC->GetNPCFlags() : 0u;
    }
    bool IsCivilian(Tevra_Guid uHuman) const override
    {
        const GLYNT_ServerEntity_Human* pxHuman = GLYNT_ServerEntity_Human::FindHuman(uHuman);
        return pxHuman && pxHuman->IsCivilian();
    }
    bool GetSeaLevel(f32& rfSeaLevel) const override { return GLYNT_GlobalParameters::GetSeaLevel(rfSeaLevel); }
    void CreateProjectile(u16 uClassification, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection,
                          f32 fSpeed, Tevra_Guid uOwner, Tevra_Guid /*uTarget*/, GLYNT_Weapon_Type eWeapon) override
    {
        Tevra_Matrix xOrientation;
        if (xDirection.MagnitudeSquared() > 0.0f)
            xOrientation.FromDirection(xDirection);
        const GLYNT_ServerEntity_Actor* pxOwner = GLYNT_ServerEntity_Actor::FindActor(uOwner);
        const Tevra_Guid uVehicle = pxOwner ? pxOwner->GetVehicleAttachedTo() : TEVRA_GUID_UNREGISTERED;
        GLYNT_ServerEntity_Projectile::Create(uClassification, xStart, xOrientation, fSpeed, uOwner, uVehicle,
                                              static_cast<s32>(eWeapon));
    }
    void DetonateSatchels(Tevra_Guid uOwner) override { GLYNT_ServerEntity_Projectile::DetonateSatchels(uOwner); }
    // A bullet the host accepted, for the AI to hear: loud at the muzzle, quieter where it struck, and a near miss
    // along its path.
    void AddBulletSound(u32 uList, Tevra_Guid uFirer, const Tevra_Vector_3& xFirer, const Tevra_Vector_3& xHit) override
    {
        GLYNT_AI_BulletRecord xBullet;
        xBullet.m_xStart.m_uSource = uFirer;
        xBullet.m_xStart.m_xPosition = xFirer;
        xBullet.m_xStart.m_fRangeSquared = BULLET_MUZZLE_RANGE * BULLET_MUZZLE_RANGE;
        xBullet.m_xStart.m_iKind = 1;
        xBullet.m_xEnd = xHit;
        xBullet.m_fEndRangeSquared = BULLET_IMPACT_RANGE * BULLET_IMPACT_RANGE;
        xBullet.m_fPathRangeSquared = BULLET_PATH_RANGE * BULLET_PATH_RANGE;
        GLYNT_AI_SoundLists::AddBullet(uList, xBullet);
        // The squad chatter hears who was shot at.
        const GLYNT_ServerEntity_Actor* pxFirer = GLYNT_ServerEntity_Actor::FindActor(uFirer);
        const GLYNT_ActorInventory* pxInventory = pxFirer ? pxFirer->GetAIInventory() : nullptr;
        const Tevra_Guid uTarget = pxInventory ? pxInventory->GetTargetGuid() : TEVRA_GUID_UNREGISTERED;
        if (uTarget != TEVRA_GUID_UNREGISTERED && GLYNT_Actor_Hooks::Get().pfnChatEvent)
            GLYNT_Actor_Hooks::Get().pfnChatEvent(0, uFirer, uTarget);
    }

private:
    static constexpr f32 BULLET_MUZZLE_RANGE = 50.0f;
    static constexpr f32 BULLET_IMPACT_RANGE = 10.0f;
    static constexpr f32 BULLET_PATH_RANGE = 16.0f;
};
ProjectileInventoryWorld s_xWorld;

bool GetPlayerWeapon(Tevra_Guid uPlayer, s32& riWeaponType, f32& rfWeaponTimer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    const GLYNT_ServerInventory_System* pxInventory = pxPlayer ? pxPlayer->GetInventory() : nullptr;
    if (!pxInventory)
        return false;
    riWeaponType = static_cast<s32>(pxInventory->GetCurrentWeapon());
    rfWeaponTimer = pxInventory->GetTimeSinceDetonatorSelected();
    return true;
}

// A pack thrown to a player refills him from his loadout.
void CollectAmmoPack(Tevra_Guid uPlayer)
{
    if (GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        pxPlayer->RefillAmmo();
}

// The pickup kind of health.
constexpr s32 HEALTH_PICKUP = 0;

// A medipack is a health pickup to the player: whether he may take one, and whether he took this one.
bool CanCollectMedipack(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    return pxPlayer && pxPlayer->CanPickUp(HEALTH_PICKUP);
}

bool UseMedipack(Tevra_Guid uPlayer, Tevra_Guid uMedipack)
{
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    return pxPlayer && pxPlayer->PickUp(uMedipack, HEALTH_PICKUP, 0, false);
}
} // namespace

void GLYNT_Projectile_GameHooks::Install()
{
    GLYNT_ServerInventory_World::Set(&s_xWorld);
    GLYNT_ServerEntity_Projectile::Hooks xHooks = GLYNT_ServerEntity_Projectile::GetHooks();
    xHooks.pfnGetPlayerWeapon = &GetPlayerWeapon;
    xHooks.pfnCollectAmmoPack = &CollectAmmoPack;
    xHooks.pfnCanCollectMedipack = &CanCollectMedipack;
    xHooks.pfnUseMedipack = &UseMedipack;
    GLYNT_ServerEntity_Projectile::SetHooks(xHooks);
}

void GLYNT_Projectile_GameHooks::Remove()
{
    GLYNT_ServerInventory_World::Set(nullptr);
    GLYNT_ServerEntity_Projectile::Hooks xHooks = GLYNT_ServerEntity_Projectile::GetHooks();
    xHooks.pfnGetPlayerWeapon = nullptr;
    xHooks.pfnCollectAmmoPack = nullptr;
    xHooks.pfnCanCollectMedipack = nullptr;
    xHooks.pfnUseMedipack = nullptr;
    GLYNT_ServerEntity_Projectile::SetHooks(xHooks);
}
