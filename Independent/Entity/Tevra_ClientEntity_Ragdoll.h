#pragma once
// Tevra_ClientEntity_Ragdoll: a dead body on a client. A client-only renderable (no server half, no traffic) that
// owns a copy of the body's animation instance and a physics ragdoll (Tevra_Physics_Ragdoll) that moves its bones.
// The game's humans find a body again by its key; weapons test lines against it and push it.
//
// The number of bodies and of moving ragdolls is kept bounded: a new body beyond 18 gives the least noticeable
// one a second to live (beyond 19 destroys it at once), and a fifth moving ragdoll destroys a moving one at once.
// Least noticeable: out of every camera's modules first, then out of every view, then already expiring, then the
// oldest. The body is not in the per-frame update list: its countdown runs as it is drawn.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class Tevra_Animation;
class Tevra_Hierarchy_Skin;
class Tevra_Physics_Ragdoll;
class Tevra_Physics_Ragdoll_Description;

class Tevra_ClientEntity_Ragdoll : public Tevra_Entity_Renderable
{
public:
    static constexpr u32 MAX_BODIES_BEFORE_EXPIRY = 18;
    static constexpr u32 BODIES_DESTROYED_AT_ONCE = 20;
    static constexpr u32 MAX_MOVING_RAGDOLLS = 4;
    static constexpr f32 EXPIRY_TIME = 1.0f;
    static constexpr f32 LINE_TEST_MARGIN = 0.3f;
    static constexpr u32 MAX_CAMERAS = 4;

    // The body of the animation placed at the position and orientation; the animation is copied.
    Tevra_ClientEntity_Ragdoll(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                               const Tevra_Animation& rxAnimation, Tevra_Guid uOwner,
                               const Tevra_Physics_Ragdoll_Description* pxDescription);
    ~Tevra_ClientEntity_Ragdoll() override;

    // A body, then a whole-body impulse and an impulse at a bone.
    static Tevra_ClientEntity_Ragdoll* Create(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                                              const Tevra_Animation& rxAnimation, Tevra_Guid uOwner,
                                              const Tevra_Physics_Ragdoll_Description* pxDescription,
                                              const Tevra_Vector_3& xImpulse, s32 iBone,
                                              const Tevra_Vector_3& xBoneImpulse);
    // The body with the key that is not about to go, or none.
    static Tevra_ClientEntity_Ragdoll* FindByKey(s32 iKey);
    static u32 GetNumberOfRagdolls() { return s_uNumberOfRagdolls; }

    void Update() override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;

    // Spread over the whole body.
    void ApplyImpulse(const Tevra_Vector_3& xImpulse);
    // To the node nearest the bone, then over the whole body; a bone outside the skin pushes the whole body only.
    void ApplyImpulseAtBone(s32 iBone, const Tevra_Vector_3& xImpulse);

    // The physics ragdoll, or none (reported).
    Tevra_Physics_Ragdoll* GetPhysicsRagdoll() const;
    s32 GetPhysicsHandle() const { return m_iPhysicsRagdoll; }
    bool IsPhysicsAwake() const;
    // A body without a lifetime gets one second.
    void ExpireSoon();
    // Wakes the physics ragdoll; rebuilds its bones and puts it to sleep.
    void WakePhysics();
    void SleepPhysics();

    s32 GetKey() const { return m_iKey; }
    Tevra_Guid GetOwner() const { return m_uOwner; }
    f32 GetLifetime() const { return m_fLifetime; }
    u32 GetCreationFrame() const { return m_uCreationFrame; }
    u8 GetVisibility() const { return m_uVisibility; }
    Tevra_Animation* GetAnimation() const { return m_pxAnimation; }
    const Tevra_Hierarchy_Skin* GetSkin() const;
    u32 GetRenderFlags() const { return m_uRenderFlags; }
    void SetRenderFlags(u32 uFlags) { m_uRenderFlags = uFlags; }

    // The queued body drawn by the sorted render queue.
    static Tevra_Animation* QueuedAnimation(void* pRagdoll);
    static void DrawQueued(void* pRagdoll, u32 uCameraMask);

    enum : u8
    {
        VISIBLE_IN_MODULE = 1u << 0,
        VISIBLE_IN_VIEW = 1u << 1,
        VISIBLE_DRAWN = 1u << 2,
    };

private:
    // Destroys (or gives a second to) the least noticeable body; bAwakeOnly: moving ragdolls alone.
    static void Cull(bool bDestroyNow, bool bAwakeOnly);
    void CountDown();
    bool GetBoundingSphere(Tevra_Vector_3& rxCentre, f32& rfRadius) const;
    void UpdateNoticeability();
    void DrawSkin(u32 uCameraMask);

    static Tevra_ClientEntity_Ragdoll* s_pxFirst;
    static u32 s_uNumberOfRagdolls;
    static s32 s_iNextKey;

    Tevra_ClientEntity_Ragdoll* m_pxNext = nullptr;
    Tevra_ClientEntity_Ragdoll* m_pxPrevious = nullptr;
    Tevra_Animation* m_pxAnimation = nullptr;
    s32 m_iPhysicsRagdoll = -1;
    s32 m_iKey = 0;
    s32 m_aiModuleHints[MAX_CAMERAS] = {-1, -1, -1, -1};
    u32 m_uRenderFlags = 0;
    Tevra_Guid m_uOwner = TEVRA_GUID_UNREGISTERED;
    u32 m_uCreationFrame = 0;
    f32 m_fLifetime = -1.0f;
    u8 m_uVisibility = 0;
};
