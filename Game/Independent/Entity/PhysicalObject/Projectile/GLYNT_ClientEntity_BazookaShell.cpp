/*
 * Adds a motor sound and a tail position to the common client projectile. Update moves the sound
 * with the shell, counts down the delay before it starts, then hands over to the base for scaling
 * and the smoke trail, which asks GetEffectPosition where to sit.
 */
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_BazookaShell.h"

#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectiles.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Sound/Tevra_Sound_System.h"

GLYNT_ClientEntity_BazookaShell::GLYNT_ClientEntity_BazookaShell()
    : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_BazookaShell), m_xMotor(true)
{
}

Tevra_Vector_3 GLYNT_ClientEntity_BazookaShell::GetEffectPosition()
{
    return GLYNT_Projectile_TailPosition(GetPosition(), GetOrientation());
}

void GLYNT_ClientEntity_BazookaShell::ApplyCreateExtra(const GLYNT_Projectile_CreateData& rxData)
{
    m_bWeaponType31 = rxData.m_bWeaponType31;
}

void GLYNT_ClientEntity_BazookaShell::StartMotorSound()
{
    if (!Tevra_Sound_System::IsInitialised())
        return;
    m_xMotor.PlaySound3D(static_cast<s32>(MOTOR_SOUND), GetPosition(), true, 2.0f, 100.0f, 0.0f);
}

void GLYNT_ClientEntity_BazookaShell::Update()
{
    if (m_xMotor.HasSound())
        m_xMotor.SetPosition(GetPosition());
    if (m_fMotorDelay > 0.0f)
    {
        m_fMotorDelay -= Tevra_Timers::GetFrameTime();
        if (m_fMotorDelay <= 0.0f)
        {
            StartMotorSound();
            // This value is below zero, so the countdown is not entered again. HasMotorStarted
            // compares with it exactly, and it is set even when StartMotorSound found no sound
            // system.
            m_fMotorDelay = MOTOR_STARTED;
        }
    }
    GLYNT_ClientEntity_Projectile::Update();
}
