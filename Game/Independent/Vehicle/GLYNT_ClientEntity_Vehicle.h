#pragma once
// GLYNT_ClientEntity_Vehicle: the presenting half of every vehicle on every machine. It mirrors the host's seats
// (from the seat messages 0x8041 and 0x8042 and from the creation record), animates the vehicle's skin, places the
// client halves of the seated actors on their seat markers ("bloke1".."bloke6") every frame and gives a seated
// player's camera the transform of his seat. A seat message older than the last one applied of its kind is
// dropped; one of the wrong size is refused with a report.
//
// Vehicle part of every vehicle kind's creation record (GLYNT_VehicleCreatePart, 32 bytes, little-endian): the
// actor word (not written), the vehicle this one is mounted in (999 none), the six seats' GUIDs (999 empty).

#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Independent/Core/Tevra_RecordBytes.h"

class GLYNT_SoundController;
class Tevra_Animation;

struct GLYNT_VehicleCreatePart
{
    static constexpr u32 SIZE = 32;
    static constexpr s32 SEATS = 6;
    u32 m_uActorWord = 0;
    Tevra_Guid m_uAttachedTo = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_auSeats[SEATS] = {TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED,
                                   TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED};

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short or when a seat names the vehicle it belongs to.
    bool Read(Tevra_RecordReader& rxReader, Tevra_Guid uVehicle);
};

class GLYNT_ClientEntity_Vehicle : public GLYNT_ClientEntity_Actor
{
public:
    static constexpr s32 MAX_SEATS = 6;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;
    static constexpr u32 FULL_UPDATE_FLAG = 0x1000000u;
    static constexpr u32 ATTACH_DATA_BYTES = 8;
    static constexpr u32 DETACH_DATA_BYTES = 4;
    static constexpr u32 EXHAUST_EFFECT = 0x5A41BE90u;
    static constexpr f32 ENGINE_PITCH_VARIATION = 0.05f;

    GLYNT_ClientEntity_Vehicle();
    ~GLYNT_ClientEntity_Vehicle() override;

    // ---- The vehicle's own interface ----
    // The gun turret and the helicopter clamp the aim of their seat here.
    virtual void ClampAim(f32& /*rfElevation*/, f32& /*rfHeading*/) const {}
    virtual bool KeepsPlayersCrouched() const { return false; }
    virtual bool AllowsMountedTurretUse() const { return true; }
    // The kinds set their animation states here, before each animation update.
    virtual void UpdateAnimationState() {}

    // ---- Actor and entity ----
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SetTemplateTransform(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation, u32 uFlags) override;
    void Render() override;
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;

    // Animates the skin at the transform (none: the entity's own) and places the seated actors on their markers.
    void UpdateAnimation(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation, u32 uFlags);

    // ---- Seats ----
    void AttachActor(Tevra_Guid uActor, s32 iSeat);
    void DetachActor(Tevra_Guid uActor);
    void DetachDeletedActor(Tevra_Guid uActor);
    Tevra_Guid GetAttachedActorGuid(s32 iSeat) const;
    // The GUID is in a seat, or in the seat of a vehicle mounted in one.
    bool IsActorInside(Tevra_Guid uGuid) const;
    // The seat of the actor in the world (with bVehicleBase, a gun turret's own transform); false before the first
    // animation update or without the marker.
    bool GetSeatTransform(Tevra_Guid uActor, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                          bool bVehicleBase);
    // The vehicle part of a creation record: the mount, then every seat holding a GUID.
    void ApplyCreatePart(const GLYNT_VehicleCreatePart& xPart);

    // ---- Engine sound and exhaust, for the kinds ----
    // The engine loop at the vehicle (paused by the caller as it likes).
    void PlayEngineSound(s32 eSoundID, f32 fInnerRadius, f32 fOuterRadius, f32 fVolume);
    // Pitch (value - low) x factor + the vehicle's own base, held within a quarter of the base when asked; applied
    // to the engine loop and answered.
    f32 SetEnginePitch(f32 fLow, f32 fValue, f32 fFactor, bool bClamp);
    GLYNT_SoundController& GetEngineSound() { return *m_pxEngineSound; }
    f32 GetEnginePitchBase() const { return m_fEnginePitchBase; }
    // The two exhaust effects on the skin's "exhaust" and "exhaust2" markers; stopped while dead or hidden.
    void UpdateExhaust();
    u32 GetExhaustEffect(s32 iIndex) const { return iIndex >= 0 && iIndex < 2 ? m_auExhaustEffects[iIndex] : 0; }
    // A marker of the skin in the world, from the transform the animation was last placed at.
    bool GetMarkerWorld(u32 uMarkerHash, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    // The engine loop follows the vehicle and pauses while it is hidden.
    void Update() override;
    void Destroy() override;

    Tevra_Animation* GetAnimation() const { return m_pxAnimation; }
    bool IsFirstUpdate() const { return m_bFirstUpdate; }

    static GLYNT_ClientEntity_Vehicle* FindEntity(Tevra_Guid uGuid);

protected:
    // The vehicle's skinned animation (owned); made once by the kind from its creation record.
    void SetAnimation(Tevra_Animation* pxAnimation);
    // The seat marker of the skin in the world, from the transform the animation was last placed at.
    bool GetSeatMarkerWorld(s32 iSeat, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                            Tevra_Vector_3& rxSeat, Tevra_Matrix& rxSeatOrientation) const;

private:
    Tevra_Guid m_auAttachedActors[MAX_SEATS];
    bool m_bFirstUpdate = true;
    Tevra_Animation* m_pxAnimation = nullptr;
    GLYNT_SoundController* m_pxEngineSound = nullptr;
    f32 m_fEnginePitchBase = 1.0f;
    u32 m_auExhaustEffects[2] = {};
    Tevra_Vector_3 m_xAnimatedPosition;
    Tevra_Matrix m_xAnimatedOrientation;
    f32 m_fAttachStamp = 0.0f;
    f32 m_fDetachStamp = 0.0f;
    bool m_bListed = false;
};
