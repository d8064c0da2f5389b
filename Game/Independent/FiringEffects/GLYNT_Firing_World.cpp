#include "Game/Independent/FiringEffects/GLYNT_Firing_World.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
GLYNT_Firing_World s_xDefault;
GLYNT_Firing_World* s_pxWorld = nullptr;
} // namespace

// The weapon table's bullet, fire and model records give what they hold: tracers from the bullet record, the fire
// sound block from the fire record's firing effect and count, a shell case when the model names one. Bullet
// weapons raise near-miss effects; the impact shake is the plain factor 1.
bool GLYNT_Firing_World::GetWeaponEffects(u32 uWeaponType, WeaponEffects& rxEffects) const
{
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(uWeaponType));
    if (!pxProperties)
        return false;
    rxEffects = WeaponEffects();
    if (const GLYNT_Weapon_BulletProperties* pxBullet = pxProperties->m_pxBulletProperties)
    {
        rxEffects.bHasBallistics = true;
        rxEffects.fImpactShakeFactor = 1.0f;
        rxEffects.bTracers = pxBullet->m_bTracer;
        rxEffects.bNearMissEffects = true;
    }
    if (const GLYNT_Weapon_FireProperties* pxFire = pxProperties->m_pxFireProperties)
    {
        rxEffects.iFireSoundBase = static_cast<s32>(pxFire->m_uFiringEffect);
        rxEffects.uFireSoundCount = pxFire->m_uFiringEffectCount;
    }
    rxEffects.uShellCaseKind = pxProperties->m_pxModelProperties->m_uShellCaseModel != 0 ? 1 : 0;
    return true;
}

void GLYNT_Firing_World::PlaySound3D(s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuterRadius,
                                     f32 fInnerRadius, f32 fVolume, f32 fPitch)
{
    Tevra_Sound_System::PlayOneShotSound3D(iSoundID, &xPosition, fOuterRadius, fInnerRadius, fVolume, fPitch);
}

void GLYNT_Firing_World::PlaySound2D(s32 iSoundID, f32 fVolume)
{
    Tevra_Sound_System::PlayOneShotSound(iSoundID, fVolume);
}

GLYNT_Firing_World& GLYNT_Firing_World::Get()
{
    return s_pxWorld ? *s_pxWorld : s_xDefault;
}

void GLYNT_Firing_World::Set(GLYNT_Firing_World* pxWorld)
{
    s_pxWorld = pxWorld;
}
