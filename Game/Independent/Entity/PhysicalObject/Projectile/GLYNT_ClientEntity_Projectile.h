#pragma once
// GLYNT_ClientEntity_Projectile: the client half of every projectile kind. It follows its server half with the short
// time lag of fast objects, draws small shapes larger with distance so they stay visible, plays an impact sound when
// its path turns sharply or stops, and drags a trail effect behind live ordnance while it flies. The kinds answer
// the questions below; the base answers false.
//
// Messages from the host (records in GLYNT_ProjectileRecords.h; outside input, refused with a report when the size
// is not the kind's):
//   GLYNT_MSG_CLIENTCREATE   the create data: the state, the velocity and the kind's extra (read by the maker;
//                            taken and ignored by a client half that exists)
//   TEVRA_MSG_CLIENTUPDATE   the state (checked against its time stamp); the projectile is shown again
// Others go to the engine's physical object (destruct, hide, animation).

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"

class Tevra_Message;
struct GLYNT_Projectile_CreateData;
struct GLYNT_Projectile_UpdateData;

class GLYNT_ClientEntity_Projectile : public GLYNT_ClientEntity_PhysicalObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 4;
    static constexpr s32 TIME_LAG_TYPE = 2;
    static constexpr f32 IMPACT_CHECK_INTERVAL = 0.1f;
    static constexpr f32 MIN_SOUND_GAP = 0.1f;
    static constexpr u32 IMPACT_SOUND_A = 1520;
    static constexpr u32 IMPACT_SOUND_B = 1521;
    static constexpr u32 TRAIL_FLAGS = 15;
    static constexpr u32 LIVE_TRAIL_FLAGS = 47;

    explicit GLYNT_ClientEntity_Projectile(u16 uClassification);
    ~GLYNT_ClientEntity_Projectile() override;

    // The client creation hook's maker for the seven projectile classifications: a create message of another
    // classification or of the wrong size is refused with a report and makes nothing.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    // ---- The kinds' answers ---------------------------------------------------------------------------------
    virtual bool PlaysBounceSounds() const { return false; }
    virtual bool ScalesWithDistance() const { return false; }
    virtual bool IsLiveOrdnance() const { return false; }
    virtual bool GetTrailEffectTemplate(u32& /*ruTemplate*/) const { return false; }
    // Where effects attach: the position (rockets and launched grenades: their tail).
    virtual Tevra_Vector_3 GetEffectPosition();

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Every frame: the drawing flags and scale, the impact sounds and the trail.
    void Update() override;
    // A kind that scales with distance is drawn where it is this frame, its orientation scaled by the frame's
    // drawing scale; the others as any physical object.
    void Render() override;

    // The drawing scale of a shape at a distance from the camera, with that many cameras active.
    static f32 GetDistanceScale(u32 uActiveCameras, f32 fDistance);
    // Whether the velocity now, after the earlier one, is an impact (the cosine of the turn in rfCosine); and the
    // volume of the impact sound.
    static bool IsImpact(const Tevra_Vector_3& xNow, const Tevra_Vector_3& xBefore, f32& rfCosine);
    static f32 GetImpactVolume(f32 fCosine, const Tevra_Vector_3& xBefore);

    f32 GetTimeAlive() const { return m_fTimeAlive; }
    f32 GetDrawScale() const { return m_fDrawScale; }
    u32 GetTrailEffect() const { return m_uTrailEffect; }

    static GLYNT_ClientEntity_Projectile* FindProjectile(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ClientEntity_Projectile>& GetList();

protected:
    // The kind's own part of an update and of the create data.
    virtual void ApplyKindUpdate(const GLYNT_Projectile_UpdateData& /*rxData*/) {}
    virtual void ApplyCreateExtra(const GLYNT_Projectile_CreateData& /*rxData*/) {}
    // A positioned one-shot at the projectile.
    virtual void PlayImpactSound(u32 uSoundID, f32 fVolume);
    // The frame's own work of a kind, after the base's.
    virtual void UpdateKind(f32 /*fFrameTime*/) {}

private:
    void ApplyUpdate(const GLYNT_Projectile_UpdateData& rxData, f32 fTime);
    void UpdateImpactSounds(f32 fFrameTime, const Tevra_Vector_3& xVelocity);
    void UpdateTrail(const Tevra_Vector_3& xVelocity);

    f32 m_fTimeAlive = 0.0f;
    f32 m_fImpactCheckTimer = 0.0f;
    Tevra_Vector_3 m_xPreviousVelocity;
    f32 m_fTimeSinceImpactSound = MIN_SOUND_GAP;
    u32 m_uTrailEffect = 0;
    f32 m_fDrawScale = 1.0f;
    bool m_bListed = false;
};
