#pragma once
// The three kinds of template every particle effect is built from. An effect template names its sources and
// where they sit; a source template says how one emitter releases and moves particles; a particle template says
// how one particle looks over its life. Templates are read from FXPT, FXST and FXET chunks (Tevra_Chunk_PFX),
// kept by Tevra_PFX_System in three tables keyed by name hash, never change after loading, and are shared by
// every effect that uses them.

#include "Independent/Core/Tevra_Graph.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Volume.h"

struct Tevra_PFX_RenderQueueEntry;

// One rectangle of the particle texture atlas and the normalised particle age at which it starts.
struct Tevra_PFX_TextureFrame
{
    f32 m_fLeftU = 0.0f;
    f32 m_fTopV = 0.0f;
    f32 m_fRightU = 1.0f;
    f32 m_fBottomV = 1.0f;
    f32 m_fStartTime = 0.0f;
};

class Tevra_PFX_ParticleTemplate
{
public:
    enum eFlags : u32
    {
        FLAG_LIT = 0x1,
        FLAG_VELOCITY_STRETCHED = 0x2,
        FLAG_RANDOM_ROTATION_EVERY_FRAME = 0x4,
        FLAG_FRAMES_LOOP = 0x8,
        FLAG_FRAMES_AT_FRAME_RATE = 0x10,
        FLAG_MIRROR_VARIANTS = 0x100,
        FLAG_TUMBLE = 0x200,
        FLAG_REVERSE_HALF = 0x400,
        FLAG_PLANE_YZ = 0x1000,
        FLAG_PLANE_XZ = 0x2000,
        FLAG_PLANE_XY = 0x4000,
        FLAG_FIXED_ROTATION = 0x8000,
        FLAG_NEAR_FADE = 0x10000,
        FLAG_RANDOM_LIFE = 0x20000,
        FLAG_SIZE_SCALED = 0x40000,
        FLAG_LIGHT_ONCE = 0x80000,
        FLAG_FAR_FADE = 0x100000,
        FLAG_CROSSFADE = 0x200000,
    };
    static constexpr u32 BLEND_MODE_HEAT_HAZE = 11;
    static constexpr f32 DEFAULT_FAR_FADE_FULL = 100.0f;
    static constexpr f32 DEFAULT_FAR_FADE_ZERO = 200.0f;
    static constexpr f32 DEFAULT_FRAME_RATE = 1.0f;

    Tevra_PFX_ParticleTemplate();
    ~Tevra_PFX_ParticleTemplate();
    Tevra_PFX_ParticleTemplate(const Tevra_PFX_ParticleTemplate&) = delete;
    Tevra_PFX_ParticleTemplate& operator=(const Tevra_PFX_ParticleTemplate&) = delete;

    Tevra_Graph m_xColourGraph{4};
    Tevra_Graph m_xSizeGraph{1};
    Tevra_Graph m_xRotationGraph{1};
    Tevra_Graph m_xSizeVariationGraph{1};
    u32 m_uBlendMode = 0;
    f32 m_fLife = 1.0f;
    f32 m_fLifeVariation = 0.0f;
    u32 m_uNumTextureFrames = 0;
    f32 m_fMaxTrailTime = 0.0f;
    f32 m_fFixedAngle = 0.0f;
    f32 m_fLightingAmount = 1.0f;
    u32 m_uAngleSteps = 0;
    f32 m_fNearFadeFullDistance = 0.0f;
    f32 m_fNearFadeZeroDistance = 0.0f;
    f32 m_fFarFadeFullDistance = DEFAULT_FAR_FADE_FULL;
    f32 m_fFarFadeZeroDistance = DEFAULT_FAR_FADE_ZERO;
    f32 m_fFrameRate = DEFAULT_FRAME_RATE;
    Tevra_PFX_TextureFrame* m_pxTextureFrames = nullptr;
    u32 m_uFlags = 0;
    // The particle system's queue of batches of this template (run time only).
    mutable Tevra_PFX_RenderQueueEntry* m_pxRenderQueueHead = nullptr;

    // Makes room for uCount frames; false when storage could not be had.
    bool SetNumTextureFrames(u32 uCount);

    bool IsHeatHaze() const { return m_uBlendMode == BLEND_MODE_HEAT_HAZE; }
    // The life of a particle of this seed: the life, plus its share of the variation with random life.
    f32 GetParticleLife(f32 fSeed) const;
    // The longest life any particle can have.
    f32 GetLongestLife() const;

    // The frame shown at a normalised particle age.
    const Tevra_PFX_TextureFrame& GetTextureFrame(f32 fAge) const;
    // For cross-fades: the two frames at the age and the weight of the first. Needs two frames at least.
    void GetCrossfadeFrames(f32 fAge, const Tevra_PFX_TextureFrame*& rpxFirst, const Tevra_PFX_TextureFrame*& rpxSecond,
                            f32& rfFirstWeight) const;
};

class Tevra_PFX_SourceTemplate
{
public:
    enum eFlags : u32
    {
        FLAG_COLLISION_PLANE = 0x2,
        FLAG_MOVING_SOURCE = 0x4,
        FLAG_TIME_SCALE = 0x8,
        FLAG_EFFECT_SPACE = 0x10,
        FLAG_BURST = 0x20,
        FLAG_TURBULENCE = 0x80,
        FLAG_SIZE_DRAG = 0x100,
        FLAG_CONSTANT_DRAG = 0x200,
        FLAG_GRAVITY_VECTOR = 0x400,
        FLAG_ATTRACTOR = 0x800,
        FLAG_INHERIT_VELOCITY = 0x1000,
        FLAG_DISTANCE_ACTIVATION = 0x2000,
        FLAG_SPEED_SCALED = 0x8000,
        FLAG_CLEAR_ON_GENTLE_STOP = 0x10000,
    };
    static constexpr s32 NO_SIBLING = -1;

    Tevra_Graph m_xSpeedGraph{1};
    Tevra_Graph m_xDirectionGraph{3};
    Tevra_Graph m_xSpeedVariationGraph{1};
    Tevra_Graph m_xSpreadGraph{3};
    Tevra_Graph m_xReleaseRateGraph{1};
    Tevra_Graph m_xEmissionProbabilityGraph{1};
    Tevra_Graph m_xAccelerationGraph{1};
    Tevra_Graph m_xTurbulenceGraph{1};
    Tevra_Vector_3 m_xGravityVector;
    u32 m_uParticleTemplate = 0;
    f32 m_fDuration = 0.0f;
    f32 m_fDrag = 0.0f;
    f32 m_fRestitution = 0.0f;
    f32 m_fMovingSourceRestitution = 0.0f;
    f32 m_fFriction = 0.0f;
    f32 m_fTimeScale = 1.0f;
    f32 m_fInheritedVelocityFactor = 0.0f;
    f32 m_fTurbulenceFrequency = 0.0f;
    f32 m_fActivationNearDistance = 0.0f;
    f32 m_fActivationFarDistance = 0.0f;
    f32 m_fActivationDelay = 0.0f;
    u32 m_uMaxParticles = 0;
    s32 m_iSiblingSource = NO_SIBLING;
    u32 m_uFlags = 0;
};

// Where one source of an effect sits, in the effect's space.
struct Tevra_PFX_EffectSourceEntry
{
    u32 m_uSourceTemplate = 0;
    Tevra_Vector_3 m_xOffset;
    Tevra_Matrix m_xOrientation;
    Tevra_Vector_3 m_xDirection; // the velocity of a moving source
    f32 m_fStartDelay = 0.0f;
    Tevra_PFX_Volume m_xVolume;
    u32 m_uAttachmentGroup = 0;
};

struct Tevra_PFX_EffectSound
{
    Tevra_PFX_EffectSound() = default;
    ~Tevra_PFX_EffectSound();
    Tevra_PFX_EffectSound(const Tevra_PFX_EffectSound&) = delete;
    Tevra_PFX_EffectSound& operator=(const Tevra_PFX_EffectSound&) = delete;

    // Makes room for uCount name hashes; false when storage could not be had.
    bool SetCount(u32 uCount);

    u32 m_uCount = 0;
    u32* m_puNameHashes = nullptr;
    f32 m_fPitchMin = 1.0f;
    f32 m_fPitchMax = 1.0f;
    f32 m_fInnerRadius = 1.0f;
    f32 m_fOuterRadius = 20.0f;
    f32 m_fVolume = 1.0f;
};

class Tevra_PFX_EffectTemplate
{
public:
    enum eFlags : u32
    {
        FLAG_PHOTONS = 0x1,
        FLAG_LOOPING = 0x2,
        FLAG_DRAW_AT_ONCE = 0x4,
        FLAG_PARTICLES_FOLLOW = 0x8,
        FLAG_SOUND = 0x20,
        FLAG_PREWARM = 0x40,
        FLAG_SOUND_LOOPS = 0x80,
        FLAG_PHOTON_PER_PARTICLE = 0x100,
        FLAG_LATE_GROUP = 0x200,
        FLAG_SOUND_RECORD_LEVELS = 0x400,
    };

    Tevra_PFX_EffectTemplate();
    ~Tevra_PFX_EffectTemplate();
    Tevra_PFX_EffectTemplate(const Tevra_PFX_EffectTemplate&) = delete;
    Tevra_PFX_EffectTemplate& operator=(const Tevra_PFX_EffectTemplate&) = delete;

    // Makes room for uCount source entries; false when storage could not be had.
    bool SetNumSources(u32 uCount);

    u32 m_uNumSources = 0;
    Tevra_PFX_EffectSourceEntry* m_pxSources = nullptr;
    Tevra_Graph m_xLightColourGraph{4};
    Tevra_Graph m_xLightRadiusGraph{1};
    f32 m_fLifeTime = 0.0f;
    Tevra_PFX_EffectSound* m_pxSound = nullptr;
    u32 m_uFlags = 0;

    // Live effects built from this template.
    u32 GetNumInstances() const { return m_uNumInstances; }
    void AddInstance() { ++m_uNumInstances; }
    // Reports a release with no instance counted.
    void RemoveInstance();

private:
    u32 m_uNumInstances = 0;
};
