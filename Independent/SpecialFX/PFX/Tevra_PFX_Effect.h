#pragma once
// The base of every live particle effect that Tevra_PFX_System stores, updates and draws: its ID, its state, its
// flags and the culling that decides in which cameras its particles are drawn. Tevra_PFX_Entity_Effect, built
// from an effect template, is the general kind; other kinds derive from this base the same way.
//
// States: Active (emitting) -> Stopping (no new particles; the live ones run out) -> Finished (kept, dormant) or
// Dead (removed by the system). Updates run while Active or Stopping, drawing in every state but Dead.
//
// Culling: the effect keeps a box around everything its particles can reach. At most once a frame it works out,
// for each camera of its mask, whether the box may be seen (the level modules it overlaps, when the level has
// them) and whether its bounding sphere lies in the camera's view.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Core/Tevra_Vector_4.h"

class Tevra_PFX_ParticleTemplate;
class Tevra_PFX_Source;
struct Tevra_PFX_Particle;

constexpr u32 TEVRA_PFX_INVALID_EFFECT_ID = 0;

class Tevra_PFX_Effect
{
public:
    enum eState : u32
    {
        STATE_ACTIVE = 0,
        STATE_STOPPING = 1,
        STATE_FINISHED = 2,
        STATE_DEAD = 3,
    };
    // Creation flags, kept as the effect's flags.
    enum eFlags : u32
    {
        FLAG_CAMERA_MASK = 0xF,         // bit i lets camera i see the effect
        FLAG_LATE_GROUP = 0x10,         // render group 1
        FLAG_NO_CULLING = 0x20,         // visible in every camera of the mask
        FLAG_NO_PHOTONS = 0x40,
        FLAG_PARTICLES_TRAVEL = 0x80,   // the culling box follows the position
        FLAG_KEEP_WHEN_FINISHED = 0x100,
        FLAG_CREATE_FINISHED = 0x200,   // dormant until restarted
        FLAG_CAMERA_RELATIVE = 0x400,   // positions are offsets from the camera (render group 2)
        FLAG_DEPTH_ALWAYS = 0x800,
        FLAG_ENTITY_EFFECT = 0x1000,
        // An effect that only looks and must leave every other draw of the main random stream where it would be
        // without it (a placed effect): it draws from the particle system's own stream and is kept apart from
        // the other effects (see Tevra_PFX_System).
        FLAG_OWN_RANDOM = 0x2000,
    };
    enum eRenderGroup : u32
    {
        RENDER_GROUP_WORLD = 0,
        RENDER_GROUP_LATE = 1,
        RENDER_GROUP_CAMERA_RELATIVE = 2,
        NUM_RENDER_GROUPS = 3,
    };
    static constexpr u32 MAX_MODULE_LIST = 16;
    static constexpr u16 MODULE_LIST_END = 0xFFFF;
    static constexpr u32 MODULE_REBUILD_LIMIT = 30;     // consecutive rebuilds before the list is suspended
    static constexpr u32 MODULE_SUSPEND_FRAMES = 1200;

    virtual ~Tevra_PFX_Effect();
    Tevra_PFX_Effect(const Tevra_PFX_Effect&) = delete;
    Tevra_PFX_Effect& operator=(const Tevra_PFX_Effect&) = delete;

    virtual void Render() = 0;
    virtual void Update() = 0;
    // The plane particles bounce off (a point on it and its normal); false when there is none.
    virtual bool GetCollisionPlane(Tevra_Vector_3* pxPosition, Tevra_Vector_3* pxDirection) const;
    // The point particles are pulled towards; false when there is none.
    virtual bool GetGravityPosition(Tevra_Vector_3* pxPosition) const;
    virtual const Tevra_Matrix* GetOrientation() const;
    virtual Tevra_PFX_Source* GetSource(u32 uSourceNum);

    u32 GetID() const { return m_uEffectID; }
    eState GetState() const { return m_eState; }
    void SetState(eState eNewState) { m_eState = eNewState; }
    u32 GetFlags() const { return m_uFlags; }
    bool IsEntityEffect() const { return m_uFlags & FLAG_ENTITY_EFFECT; }
    bool HasOwnRandom() const { return m_uFlags & FLAG_OWN_RANDOM; }
    // False when the system's table had no room for the effect (its creator then deletes it).
    bool IsRegistered() const { return m_bRegistered; }

    void SetCullingDisabled(bool bDisabled);
    void SetCameraRelative(bool bCameraRelative);
    void SetCameraMask(u32 uMask);
    // 0..1; a value outside is reported and clamped.
    void SetReleaseRateScale(f32 fScale);
    f32 GetReleaseRateScale() const { return m_fReleaseRateScale; }
    void SetSpeedScale(f32 fScale) { m_fSpeedScale = fScale; }
    f32 GetSpeedScale() const { return m_fSpeedScale; }
    void SetSizeScale(f32 fScale) { m_fSizeScale = fScale; }
    f32 GetSizeScale() const { return m_fSizeScale; }
    // 1 with flag 0x10, else 2 when camera-relative, else 0.
    u32 GetRenderGroup() const;

    // The effect's movement of the last position change (zero after a teleport).
    const Tevra_Vector_3& GetMovement() const { return m_xMovement; }

    // Stores a new culling box (nothing happens when it is the valid box already): the module list is rebuilt and
    // the visibility worked out again at the next look.
    void SetBoundingBox(const Tevra_BoundingBox& xBox);
    const Tevra_BoundingBox& GetBoundingBox() const { return m_xCullingBox; }
    f32 GetCullingRadius() const { return m_fCullingRadius; }
    bool HasBoundingBox() const { return m_uCullingFlags & CULLING_BOX_VALID; }

    // The cameras whose view holds the effect's sphere (bInView) or that may see its box, worked out at most once
    // a frame.
    u32 GetVisibilityMask(bool bInView);

    // Hands particles to the platform's particle pass when some camera has the effect in view.
    void DrawParticles(const Tevra_PFX_Particle* pxParticles, u32 uCount, const Tevra_PFX_ParticleTemplate& rxTemplate,
                       const Tevra_Vector_4& rxColour);
    // Runs the particle step of a source with this effect's plane, attractor, frame time and size scale.
    void UpdateParticles(Tevra_PFX_Source& rxSource);

protected:
    // Registers the effect with the system, which issues its ID.
    explicit Tevra_PFX_Effect(u32 uFlags);

    static constexpr u32 CULLING_BOX_VALID = 0x1;
    static constexpr u32 CULLING_MODULES_SUSPENDED = 0x2;
    static constexpr u32 CULLING_MODULES_VALID = 0x4;

    void EvaluateVisibility(u32 uFrame);
    bool IsVisibleFrom(u32 uCamera, u32 uFrame);

    eState m_eState = STATE_ACTIVE;
    Tevra_Vector_3 m_xMovement;
    u32 m_uFlags;
    u8 m_uInViewMask = 0xFF;
    u8 m_uVisibleMask = 0xFF;
    u32 m_uEffectID = TEVRA_PFX_INVALID_EFFECT_ID;
    Tevra_BoundingBox m_xCullingBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_fCullingRadius = 0.0f;
    f32 m_fSpeedScale = 1.0f;
    f32 m_fSizeScale = 1.0f;
    f32 m_fReleaseRateScale = 1.0f;
    s32 m_aiLastVisibleModule[4] = {-1, -1, -1, -1};
    u16 m_auModuleList[MAX_MODULE_LIST] = {};
    u32 m_uNumModules = 0;
    u32 m_uLastEvaluatedFrame = 0; // frame + 1; 0 before the first evaluation
    u32 m_uModuleListResumeFrame = 0;
    u32 m_uLastModuleListFrame = 0; // frame + 1; 0 before the first rebuild
    u32 m_uConsecutiveRebuilds = 0;
    u32 m_uCullingFlags = 0;
    bool m_bRegistered = false;
};
