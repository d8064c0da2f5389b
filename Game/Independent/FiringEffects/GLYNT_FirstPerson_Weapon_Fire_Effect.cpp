#include "Game/Independent/FiringEffects/GLYNT_FirstPerson_Weapon_Fire_Effect.h"

#include "Game/Independent/HUD/GLYNT_HUD_Weapon.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Info.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Controller.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Owner.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_FirstPerson_Weapon_Fire_Effect::GLYNT_FirstPerson_Weapon_Fire_Effect(
    GLYNT_Weapon_Fire_Effect_Controller* pxController, bool bPrimaryFire)
    : GLYNT_Weapon_Fire_Effect(nullptr, bPrimaryFire), m_pxController(pxController)
{
    TEVRA_ASSERT(m_pxController, "Where's the player?");
    const s32 iPlayer = m_pxController ? m_pxController->GetPlayerIndex() : 0;
    m_uCameraMask = (iPlayer >= 0 && iPlayer < 4) ? 1u << iPlayer : 1u;
}

bool GLYNT_FirstPerson_Weapon_Fire_Effect::UsesLights() const
{
    return true;
}

// On the first shot with an owner: the owner's own effect of this slot is hidden from this player's camera.
void GLYNT_FirstPerson_Weapon_Fire_Effect::Fire(s32 iWeaponType, bool bFire)
{
    if (!m_pxOwner)
    {
        m_pxOwner = GetOwner();
        if (m_pxOwner)
        {
            GLYNT_Weapon_Fire_Effect* pxThirdPerson = m_pxOwner->GetWeaponFireEffects(m_bPrimaryFire);
            if (TEVRA_VERIFY(pxThirdPerson, "Fire effects should be allocated by now"))
                pxThirdPerson->SetCameraMask(~m_uCameraMask & ALL_CAMERAS);
        }
    }
    GLYNT_Weapon_Fire_Effect::Fire(iWeaponType, bFire);
}

GLYNT_Weapon_Fire_Effect_Owner* GLYNT_FirstPerson_Weapon_Fire_Effect::GetOwner() const
{
    return m_pxController ? m_pxController->GetDrivenActor() : nullptr;
}

u32 GLYNT_FirstPerson_Weapon_Fire_Effect::GetMuzzleEffectTemplate() const
{
    const GLYNT_Weapon_Info* pxInfo = GLYNT_Weapon_Info::Get(m_iWeaponType);
    return pxInfo ? pxInfo->m_xVisualEffects.m_uFirstPersonMuzzleEffect : 0;
}

u32 GLYNT_FirstPerson_Weapon_Fire_Effect::GetFlashShapeIndex() const
{
    return 0;
}

bool GLYNT_FirstPerson_Weapon_Fire_Effect::GetMuzzleTransform(Tevra_Vector_3& rxPosition,
                                                              Tevra_Matrix& rxOrientation) const
{
    GLYNT_HUD_Weapon* pxWeapon = m_pxController ? m_pxController->GetHUDWeapon() : nullptr;
    if (!pxWeapon)
        return false;
    const GLYNT_Weapon_Fire_Effect_Owner* pxOwner = GetOwner();
    if (IsFirstPerson() && !(pxOwner && pxOwner->FiresMountedGun()))
        return pxWeapon->GetMuzzle(rxPosition, rxOrientation);
    return GetOwner() && GLYNT_Weapon_Fire_Effect::GetMuzzleTransform(rxPosition, rxOrientation);
}

bool GLYNT_FirstPerson_Weapon_Fire_Effect::IsFirstPerson() const
{
    return m_pxController && m_pxController->IsFirstPersonView();
}
