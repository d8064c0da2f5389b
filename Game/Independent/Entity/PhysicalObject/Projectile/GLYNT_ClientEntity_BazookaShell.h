#pragma once
// GLYNT_ClientEntity_BazookaShell (classification 0x800D): the client half of a rocket. Its motor sound (1658,
// looping, radii 2 and 100) starts 1 s after the shell is made on this machine and follows the shell; the shell
// trails smoke (0x6A533C30) from its tail while it flies.

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"
#include "Game/Independent/Sound/GLYNT_SoundController.h"

class GLYNT_ClientEntity_BazookaShell : public GLYNT_ClientEntity_Projectile
{
public:
    static constexpr u32 TRAIL = 0x6A533C30u;
    static constexpr u32 MOTOR_SOUND = 1658;
    static constexpr f32 MOTOR_DELAY = 1.0f;
    static constexpr f32 MOTOR_STARTED = -100.0f;

    GLYNT_ClientEntity_BazookaShell();

    bool ScalesWithDistance() const override { return true; }
    bool IsLiveOrdnance() const override { return true; }
    bool GetTrailEffectTemplate(u32& ruTemplate) const override
    {
        ruTemplate = TRAIL;
        return true;
    }
    Tevra_Vector_3 GetEffectPosition() override;
    void Update() override;

    bool IsWeaponType31() const { return m_bWeaponType31; }
    bool HasMotorStarted() const { return m_fMotorDelay == MOTOR_STARTED; }

protected:
    void ApplyCreateExtra(const GLYNT_Projectile_CreateData& rxData) override;
    virtual void StartMotorSound();

private:
    bool m_bWeaponType31 = false;
    GLYNT_SoundController m_xMotor;
    f32 m_fMotorDelay = MOTOR_DELAY;
};
