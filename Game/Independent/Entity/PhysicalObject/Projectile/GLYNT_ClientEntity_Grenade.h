#pragma once
// GLYNT_ClientEntity_Grenade (classification 0x8009): the client half of a hand grenade. When its update says the
// smoke started, the smoke cloud effect (0x62F9873E) and the looping hiss (sound 1660) start at the grenade; the
// hiss stops after 20 s of smoke, the cloud stays until the grenade goes. While the smoke burns the grenade is seen
// by lines of sight as its cloud.

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"

class GLYNT_ClientEntity_Grenade : public GLYNT_ClientEntity_Projectile
{
public:
    static constexpr u32 TRAIL = 0xFFA8E155u;
    static constexpr u32 SMOKE_EFFECT = 0x62F9873Eu;
    static constexpr u32 SMOKE_SOUND = 1660;
    static constexpr f32 HISS_SECONDS = 20.0f;

    GLYNT_ClientEntity_Grenade() : GLYNT_ClientEntity_Projectile(GLYNTEntityClass_Grenade) {}
    ~GLYNT_ClientEntity_Grenade() override;

    bool PlaysBounceSounds() const override { return true; }
    bool ScalesWithDistance() const override { return true; }
    bool IsLiveOrdnance() const override { return true; }
    bool GetTrailEffectTemplate(u32& ruTemplate) const override
    {
        ruTemplate = TRAIL;
        return true;
    }
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;

    bool IsSmokeBurning() const { return m_bSmokeBurning; }
    f32 GetSmokeTime() const { return m_fSmokeTime; }
    bool HasSmokeSound() const { return m_iSmokeSound >= 0; }
    // Stops the smoke effect emitting and forgets it.
    void StopSmoke();

protected:
    void ApplyKindUpdate(const GLYNT_Projectile_UpdateData& rxData) override;
    void UpdateKind(f32 fFrameTime) override;

private:
    void StartSmoke();

    u32 m_uSmokeEffect = 0;
    f32 m_fSmokeTime = 0.0f;
    bool m_bSmokeBurning = false;
    s32 m_iSmokeSound = -1;
};
