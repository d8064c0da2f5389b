#pragma once
// The general particle effect, built from an effect template: one source per source entry of the template, and
// when the template asks for them dynamic lights (photons) and a sound. Other systems create one with
// CreateEffect, keep the ID it answers, and look the effect up each frame (Tevra_PFX_System::GetEffect) to move,
// stop or restart it; null means it is gone.
//
// Culling box: without flag 0x80 the effect's box covers where it has been over the last particle life (a swept
// window of positions, renewed each time that life has passed), grown by everything the particles can reach
// from a position (the particle bounds).

#include "Independent/SpecialFX/PFX/Tevra_PFX_Effect.h"

class Tevra_PFX_EffectTemplate;
class Tevra_PFX_Volume;

class Tevra_PFX_Entity_Effect : public Tevra_PFX_Effect
{
public:
    enum eEntityFlags : u32
    {
        ENTITY_FLAG_VOLUME_GIVEN = 0x1, // every source sits at the effect's origin with the given volume
        ENTITY_FLAG_COLLISION_PLANE = 0x2,
        ENTITY_FLAG_KEEP_WHEN_FINISHED = 0x4,
        ENTITY_FLAG_SWEPT_BOX_ACTIVE = 0x8,
        ENTITY_FLAG_PREWARM_PENDING = 0x10,
    };

    // Makes an effect from the template of the hash; its ID, or 0 when the table is full or the effect is dead at
    // once (no template, or no source with both its templates). A dead effect stays in the table until the
    // system's next sweep.
    static u32 CreateEffect(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation, u32 uTemplateHash,
                            const Tevra_PFX_Volume* pxVolume, u32 uCreationFlags);
    // The same with the orientation whose forward axis is the direction.
    static u32 CreateEffect(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection, u32 uTemplateHash,
                            const Tevra_PFX_Volume* pxVolume, u32 uCreationFlags);

    ~Tevra_PFX_Entity_Effect() override;

    void Render() override;
    void Update() override;
    bool GetCollisionPlane(Tevra_Vector_3* pxPosition, Tevra_Vector_3* pxDirection) const override;
    bool GetGravityPosition(Tevra_Vector_3* pxPosition) const override;
    const Tevra_Matrix* GetOrientation() const override { return &m_xOrientation; }
    Tevra_PFX_Source* GetSource(u32 uSourceNum) override;

    // Moves the effect and its sources (and, as the flags say, its particles); a teleport gives new particles
    // no share of the move.
    void SetPosition(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation, bool bTeleport);
    // True ends the effect now; false stops emission and lets the live particles run out.
    void SetStopped(bool bImmediately);
    // From the start: time 0, the sources back at their places, then started.
    void Restart();
    // Starts the effect part-way through: effect time t (0..1), each source at the matching time.
    void SetTime(f32 fTime);
    // Re-orients the sources of an attachment group; group 0 also turns the effect.
    void SetSourceOrientation(const Tevra_Matrix& xOrientation, u32 uAttachmentGroup);
    void SetSourceOrientation(const Tevra_Vector_3& xDirection, u32 uAttachmentGroup);
    // Releases uCount particles of age 0 from one source at once.
    void EmitParticles(u32 uSourceNum, u32 uCount);
    u32 GetNumParticles() const;
    // The movement of a frame at this velocity.
    void SetVelocity(const Tevra_Vector_3& xVelocity);
    // Ends the effect now without touching the sources.
    void Finish();
    // The plane particles of sources with a collision plane bounce off.
    void SetCollisionPlane(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xNormal);

    const Tevra_PFX_EffectTemplate* GetTemplate() const { return m_pxTemplate; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    f32 GetEffectTime() const { return m_fEffectTime; }
    u32 GetEntityFlags() const { return m_uEntityFlags; }
    u32 GetNumPhotons() const { return m_uNumPhotons; }
    s32 GetSoundHandle() const { return m_iSoundHandle; }
    const Tevra_BoundingBox& GetParticleBounds() const { return m_xParticleBounds; }

private:
    Tevra_PFX_Entity_Effect(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation, u32 uTemplateHash,
                            const Tevra_PFX_Volume* pxVolume, u32 uCreationFlags);

    void Start();
    void StartSound();
    void StopSound();
    void UpdatePhotons();
    void ReleasePhotons();
    // Ends the effect: Finished when it is kept, else Dead; photons and sound go.
    void End();
    void ComputeBoundingBox();
    void PlaceSources(const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation);
    void UpdateSweptWindow();

    const Tevra_PFX_EffectTemplate* m_pxTemplate = nullptr;
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xPlanePoint;
    Tevra_Vector_3 m_xPlaneNormal;
    void** m_ppxPhotons = nullptr;
    u32 m_uPhotonSlots = 0;
    u32 m_uNumPhotons = 0;
    s32 m_iSoundHandle = -1;
    f32 m_fEffectTime = 0.0f;
    Tevra_BoundingBox m_xParticleBounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Tevra_BoundingBox m_xSweptBox;
    Tevra_BoundingBox m_xPreviousSweptBox;
    f32 m_fLongestParticleLife = 0.0f;
    f32 m_fWindowTimer = 0.0f;
    u32 m_uEntityFlags = 0;
    Tevra_PFX_Source** m_ppxSources = nullptr;
    u32 m_uNumSources = 0;
};
