#pragma once
// GLYNT_PFX_BloodSpurt: the drops that burst from a person hit by a bullet. It is a particle effect that owns its
// few particles itself (no sources, no templates but the one it draws with): 3 to 5 drops leave the hit point
// against the shot's direction, the first at 4 m/s and each next one 0.1 slower, fall, and die at once when they
// touch the level; untouched they live about 1.43 s. The drops take the colour of the level's light where the
// spurt starts. Once created the particle system owns the effect and deletes it when it is dead.

#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"

class GLYNT_PFX_BloodSpurt : public Tevra_PFX_Effect
{
public:
    static constexpr u32 PARTICLE_TEMPLATE = 0xC5FF12A1;
    static constexpr u32 MIN_DROPS = 3;
    static constexpr u32 MAX_DROPS = 5;
    static constexpr f32 FIRST_DROP_SPEED = 4.0f;
    static constexpr f32 SPEED_STEP = 0.1f;
    static constexpr f32 GRAVITY = 5.0f;    // +y is down
    static constexpr f32 AGE_RATE = 0.7f;   // of the normalised age, per second
    static constexpr f32 RESTITUTION = 0.1f;

    // False when the particle system has no room for another effect; otherwise the spurt lives on its own.
    // The direction must be unit length (a direction that is not is reported).
    static bool Create(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection);

    ~GLYNT_PFX_BloodSpurt() override;
    void Render() override;
    void Update() override;

    u32 GetNumParticles() const { return m_uNumParticles; }
    const Tevra_PFX_Particle* GetParticles() const { return m_pxParticles; }
    // Red, green and blue 0..255 from the level's light, alpha 255.
    const Tevra_Vector_4& GetColour() const { return m_xColour; }

private:
    GLYNT_PFX_BloodSpurt(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection);

    Tevra_PFX_Particle* m_pxParticles = nullptr;
    u32 m_uNumParticles = 0;
    Tevra_Vector_4 m_xColour;
};
