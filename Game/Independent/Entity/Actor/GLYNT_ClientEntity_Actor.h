#pragma once
// GLYNT_ClientEntity_Actor: the client half of every actor (humans and vehicles). Besides the client physical
// object it plays the animation-template sequences its server half announces (GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE,
// resent every 0.2 s): a sequence whose start lies ahead waits as the pending one; once the template clock reaches
// it, it becomes current; it ends when its template has no entry any more, or when the server's update reports no
// sequence. While a sequence plays the actor stands where the template puts it (UpdateTemplatePlacement) and a
// human plays the template's animations (UpdateSequenceAnimation).
//
// Messages: 0x800B (u32 value, to the kind); 0x804D, the 24-byte sequence record or its 13-byte packed form
// (GLYNT_AnimationSequenceData); anything else goes to the client physical object. Each passes the time-stamp
// check of its own stamp first; a sequence message of another size is refused with a report.
//
// An actor that fires (a human, a mounted gun) has a weapon fire effect per fire slot, made by the kind with
// CreateFireEffects: the muzzle particles and flash shape seen at its muzzle by every camera. The actor moves them
// with itself each frame and draws their flash where it draws itself.

#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect_Owner.h"

class GLYNT_AnimationTemplate;
class GLYNT_SoundController;
class GLYNT_Weapon_Fire_Effect;
class Tevra_Animation;

class GLYNT_ClientEntity_Actor : public GLYNT_ClientEntity_PhysicalObject, public GLYNT_Weapon_Fire_Effect_Owner
{
public:
    static constexpr f32 SEQUENCE_BLEND_RATE = 2.0f; // a sequence's placement blends in over 0.5 s
    static constexpr u32 PACKED_SEQUENCE_SIZE = 13;  // 103 bits

    GLYNT_ClientEntity_Actor();
    ~GLYNT_ClientEntity_Actor() override;

    bool IsActor() const override { return true; }
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The sequences, then the placement.
    void Update() override;

    // ---- The actor's own interface ----
    virtual bool GetMuzzleTransform(Tevra_Vector_3& /*rxPosition*/, Tevra_Matrix& /*rxOrientation*/) { return false; }
    // A vehicle's own gun (a gun turret, a gun helicopter): where the fire slot's muzzle is in the world; false
    // for a vehicle without one. A human seated at such a gun fires from it.
    virtual bool GetWeaponTransform(bool /*bPrimaryFire*/, Tevra_Vector_3& /*rxPosition*/,
                                    Tevra_Matrix& /*rxOrientation*/)
    {
        return false;
    }
    // Each shot fired from the vehicle's gun (its seated gunner's, or its own).
    virtual void OnFire(s32 /*iWeaponType*/, bool /*bPrimaryFire*/) {}
    // Where the actor stands this frame (none: where it is), handed to the kind's animation.
    virtual void SetTemplateTransform(const Tevra_Vector_3* pxPosition, const Tevra_Matrix* pxOrientation,
                                      u32 uFlags) = 0;
    virtual void SetVehicleAttachedTo(Tevra_Guid uVehicle) { m_uVehicleAttachedTo = uVehicle; }
    virtual void EjectShellCase(s32 /*iType*/) {}
    virtual void SetHeldWeapon(s32 /*iType*/, bool /*bFire*/, f32 /*fTime*/) {}
    virtual s32 GetTeam() = 0;
    // The value of message 0x800B.
    virtual void OnClientValue(u32 /*uValue*/) {}
    // The firer's notice of its own attack (weapon type, fire slot, time); by default the held weapon shows it.
    virtual void NotifyAttack(s32 iWeaponType, bool /*bPrimaryFire*/, f32 fTime) { SetHeldWeapon(iWeaponType, true, fTime); }

    // ---- GLYNT_Weapon_Fire_Effect_Owner (a vehicle's gun has a muzzle per fire slot; others share one) ----
    f32 GetHealth() const override { return Tevra_ClientEntity_PhysicalObject::GetHealth(); }
    bool GetMuzzle(bool bPrimaryFire, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const override;
    GLYNT_Weapon_Fire_Effect* GetWeaponFireEffects(bool bPrimaryFire) override;
    // The fire effects follow the muzzle (each frame, after the actor has moved) and draw their flash.
    void UpdateFireEffects();
    void RenderFireEffects();
    // Frames since the actor was made (a newly made actor may fire before its weapon is placed).
    u32 GetFramesAlive() const { return m_uFrameCount; }

    // The actor level of an update record: bit 0 clear ends both sequences.
    void ApplyActorBits(u32 uBits);

    // The sequences on the template clock (outside the frame for tests: Update passes the clock and frame time).
    void AdvanceSequences(f32 fClock, f32 fFrameTime);
    void UpdateTemplatePlacement(f32 fClock);
    // The sequence message's record (either form) at the template clock; false when refused.
    bool ReadAnimationSequence(const Tevra_Message& rxMessage, f32 fClock);
    // Plays the current sequence's template on the animation (the human's primary animation).
    void UpdateSequenceAnimation(Tevra_Animation& rxAnimation, f32 fClock, f32 fFrameTime);
    void ClearSequence();

    bool HasCurrentSequence() const { return m_xCurrentSequence.HasSequence(); }
    const GLYNT_AnimSequenceRecord& GetCurrentSequence() const { return m_xCurrentSequence; }
    const GLYNT_AnimSequenceRecord& GetPendingSequence() const { return m_xPendingSequence; }
    Tevra_Guid GetVehicleAttachedTo() const { return m_uVehicleAttachedTo; }
    bool IsRidingVehicle() const { return m_uVehicleAttachedTo != TEVRA_GUID_UNREGISTERED; }
    GLYNT_SoundController& GetSoundController() { return *m_pxSoundController; }

    // The developer switch AIRender: off, only players' halves are placed by their sequences.
    static void SetAIRender(bool bOn);
    static bool GetAIRender();

protected:
    // The template of a sequence ID, or none.
    static const GLYNT_AnimationTemplate* FindTemplate(u32 uSequenceID);
    // The two fire slots' effects (primary, secondary), seen by every camera.
    void CreateFireEffects();

private:
    void ClearPlayback();

    Tevra_Guid m_uVehicleAttachedTo = TEVRA_GUID_UNREGISTERED;
    GLYNT_AnimSequenceRecord m_xCurrentSequence;
    GLYNT_AnimSequenceRecord m_xPendingSequence;
    // Playback of the current sequence.
    f32 m_fIdleCountdown = 0.0f;
    f32 m_fHoldTime = 0.0f;
    const void* m_pLastNode = nullptr;
    const GLYNT_AnimationTemplate* m_pxIdleTemplate = nullptr;
    GLYNT_SoundController* m_pxSoundController = nullptr;
    GLYNT_Weapon_Fire_Effect* m_apxFireEffects[2] = {};
    f32 m_fClientValueStamp = 0.0f;
    f32 m_fSequenceStamp = 0.0f;
    f32 m_fAccumulatedTime = 0.0f;
    u32 m_uFrameCount = 0;
};
