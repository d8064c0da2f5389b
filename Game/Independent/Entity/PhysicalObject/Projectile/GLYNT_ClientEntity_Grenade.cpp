/*
 * Gives the common client projectile its smoke. The host's update turns the smoke on through
 * ApplyKindUpdate, UpdateKind then ages it and keeps effect and hiss at the grenade, and
 * TestLineOfSight uses the same age to test against the cloud.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Grenade.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"

GLYNT_ClientEntity_Grenade::~GLYNT_ClientEntity_Grenade()
{
    if (m_iSmokeSound >= 0 && Tevra_Sound_System::IsInitialised())
        Tevra_Sound_System::DestroySound(m_iSmokeSound);
}

void GLYNT_ClientEntity_Grenade::ApplyKindUpdate(const GLYNT_Projectile_UpdateData& rxData)
{
    // Updates repeat the flag, so the smoke starts only on the change from off to on; otherwise
    // each update would make another effect and sound and set the age back to zero.
    if (rxData.m_bSmokeBurning && !m_bSmokeBurning)
        StartSmoke();
    m_bSmokeBurning = rxData.m_bSmokeBurning;
}

void GLYNT_ClientEntity_Grenade::StartSmoke()
{
    const Tevra_Vector_3 xPosition = GetPosition();
    if (Tevra_PFX_System::IsInitialised())
        m_uSmokeEffect = Tevra_PFX_Entity_Effect::CreateEffect(xPosition, Tevra_Matrix::Identity, SMOKE_EFFECT, nullptr,
                                                               TRAIL_FLAGS);
    if (Tevra_Sound_System::IsInitialised())
    {
        m_iSmokeSound = Tevra_Sound_System::CreateSound3D(static_cast<s32>(SMOKE_SOUND), &xPosition, -1.0f, -1.0f);
        if (m_iSmokeSound >= 0)
            Tevra_Sound_System::PlaySound(m_iSmokeSound, true);
    }
    m_fSmokeTime = 0.0f;
}

void GLYNT_ClientEntity_Grenade::StopSmoke()
{
    // Only the effect is let go: the hiss, the smoke's age and the burning flag stay as they are,
    // so lines of sight still meet the cloud.
    if (m_uSmokeEffect != 0 && Tevra_PFX_System::IsInitialised())
        Tevra_PFX_System::SetEffectStopped(m_uSmokeEffect, false);
    m_uSmokeEffect = 0;
}

void GLYNT_ClientEntity_Grenade::UpdateKind(f32 fFrameTime)
{
    if (!m_bSmokeBurning)
        return;
    m_fSmokeTime += fFrameTime;
    if (m_fSmokeTime > HISS_SECONDS && m_iSmokeSound >= 0 && Tevra_Sound_System::IsInitialised())
        Tevra_Sound_System::DestroySound(m_iSmokeSound);
    // The handle is forgotten even if the sound system is gone, so neither a later frame nor the
    // destructor destroys the sound again.
    if (m_fSmokeTime > HISS_SECONDS)
        m_iSmokeSound = -1;
    if (m_uSmokeEffect == 0 || !Tevra_PFX_System::IsInitialised())
        return;
    // The effect can end on its own; its handle is then dropped.
    if (!Tevra_PFX_System::GetEffect(m_uSmokeEffect))
    {
        m_uSmokeEffect = 0;
        return;
    }
    const Tevra_Vector_3 xPosition = GetPosition();
    Tevra_PFX_System::SetEffectPosition(m_uSmokeEffect, xPosition, &Tevra_Matrix::Identity);
    if (m_iSmokeSound >= 0)
        Tevra_Sound_System::SetSoundPosition(m_iSmokeSound, xPosition);
}

bool GLYNT_ClientEntity_Grenade::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // Tested before IsHidden, so a hidden grenade's smoke still counts for lines of sight.
    if (m_bSmokeBurning)
        return GLYNT_LOS_Penetration::IntersectSmoke(xQuery, rxResult, GetPosition(), m_fSmokeTime);
    if (IsHidden())
        return false;
    return GLYNT_ClientEntity_Projectile::TestLineOfSight(xQuery, rxResult);
}
