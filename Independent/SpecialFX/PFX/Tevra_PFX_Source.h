#pragma once
// One emitter of an effect: it releases particles from its volume as its source template says, ages them, moves
// them with the particle step and hands them to the renderer. Particles live in one packed array per source
// (removed by moving the last into the hole), made at the first emission and freed once the source has had no
// particles for a whole update. A source whose templates are missing exists but never emits or draws.
//
// The particle step, in order: integrate; bounce off the effect's collision plane; pull towards the effect's
// attractor or accelerate along the gravity vector; noise turbulence; drag.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Volume.h"

class Tevra_PFX_Effect;
class Tevra_PFX_ParticleTemplate;
class Tevra_PFX_SourceTemplate;

// One particle: 32 bytes. The age runs from 0 at birth to 1 at the end of its life; the seed, fixed at birth,
// varies its size, rotation, life and mirroring.
struct Tevra_PFX_Particle
{
    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_xVelocity; // units per second
    f32 m_fAge = 0.0f;
    f32 m_fSeed = 0.0f;
};

class Tevra_PFX_Source
{
public:
    static constexpr u32 FLAG_EMITTING = 0x1;

    // The templates are looked up by hash; a source found without one is silent.
    Tevra_PFX_Source(Tevra_PFX_Effect* pxEffect, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                     u32 uSourceTemplateHash, const Tevra_PFX_Volume& xVolume);
    ~Tevra_PFX_Source();
    Tevra_PFX_Source(const Tevra_PFX_Source&) = delete;
    Tevra_PFX_Source& operator=(const Tevra_PFX_Source&) = delete;

    // Once a frame: runs the source's time, moves a moving source, ages its particles and, with bEmit, emits,
    // samples its lighting and steps its particles.
    void Update(bool bEmit);
    // Queues the particles for the pass, or draws them at once (bDrawNow, and always in the heat-haze pass).
    void Render(bool bDrawNow);
    // Releases one particle born fAgeOffset seconds ago.
    void EmitParticle(f32 fAgeOffset);
    // Releases what the source would have released over fDuration seconds, fAgeOffset seconds ago.
    void EmitOverTime(f32 fAgeOffset, f32 fDuration);
    // The effect is stopping: the particles go when asked, or when the template clears them on a gentle stop.
    void Stop(bool bImmediately);
    void RemoveParticle(u32 uIndex);
    // Every particle goes; the array is freed.
    void ClearParticles();
    // A random live particle, or null.
    const Tevra_PFX_Particle* GetRandomParticle() const;
    // Grows the world box by everything the source's particles can reach.
    void ComputeExtent(Tevra_BoundingBox& rxBox) const;
    // The particle step over dt seconds (Tevra_PFX_Effect::UpdateParticles gives the effect's part).
    void StepParticles(f32 fDeltaTime, const Tevra_Vector_3* pxPlanePoint, const Tevra_Vector_3* pxPlaneNormal,
                       const Tevra_Vector_3* pxGravityPosition, f32 fSizeScale, f32 fGameTime);
    // Moves every particle by the displacement.
    void ShiftParticles(const Tevra_Vector_3& xDisplacement);

    bool HasTemplates() const { return m_pxTemplate && m_pxParticleTemplate; }
    bool IsHeatHazeSource() const;
    bool IsEmitting() const { return m_uFlags & FLAG_EMITTING; }
    void SetEmitting(bool bEmitting);

    const Tevra_PFX_SourceTemplate* GetTemplate() const { return m_pxTemplate; }
    const Tevra_PFX_ParticleTemplate* GetParticleTemplate() const { return m_pxParticleTemplate; }
    const Tevra_PFX_Particle* GetParticles() const { return m_pxParticles; }
    u32 GetNumParticles() const { return m_uNumParticles; }
    bool HasParticleArray() const { return m_pxParticles != nullptr; }

    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    void SetPosition(const Tevra_Vector_3& xPosition) { m_xPosition = xPosition; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    void SetOrientation(const Tevra_Matrix& xOrientation) { m_xOrientation = xOrientation; }
    const Tevra_Vector_3& GetDirection() const { return m_xDirection; }
    void SetDirection(const Tevra_Vector_3& xDirection) { m_xDirection = xDirection; }
    const Tevra_PFX_Volume& GetVolume() const { return m_xVolume; }

    f32 GetTime() const { return m_fTime; }
    void SetTime(f32 fTime) { m_fTime = fTime; }
    f32 GetActivationTimer() const { return m_fActivationTimer; }
    const Tevra_Vector_4& GetColour() const { return m_xLighting.m_xColour; }

private:
    // The light on a lit source's particles: the colour it gives and the last sample, which a move discards.
    struct Lighting
    {
        Tevra_Vector_4 m_xColour{1.0f, 1.0f, 1.0f, 1.0f};
        Tevra_Vector_3 m_xPosition;
        bool m_bCachedSample = false;
    };

    f32 GetFrameTime() const;
    bool AllocateParticles();
    void UpdateLighting();
    void UpdateActivation(f32 fDeltaTime);

    Tevra_PFX_Effect* m_pxEffect;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xDirection;
    Tevra_PFX_Volume m_xVolume;
    Tevra_PFX_Particle* m_pxParticles = nullptr;
    u32 m_uNumParticles = 0;
    const Tevra_PFX_SourceTemplate* m_pxTemplate = nullptr;
    const Tevra_PFX_ParticleTemplate* m_pxParticleTemplate = nullptr;
    f32 m_fReleaseAccumulator = 0.0f;
    f32 m_fTime = 0.0f;
    f32 m_fActivationTimer = 0.0f;
    bool m_bLit = false;
    Lighting m_xLighting;
    u32 m_uFlags = 0;
};
