#pragma once
// GLYNT_ClientEntity_StaticObject: the client half of a game static object (classification 7) and of every game
// level object that stands still. It follows the state its server half reports until the object is replaced by
// its destroyed model; from then on it keeps that model for good and ignores state updates.
//
// Messages from the host (each but the create message checked against the time stamp of its kind, so that an
// older one never undoes a newer one; a record of the wrong size is refused with a report):
//   GLYNT_MSG_CLIENTCREATE (76 bytes)           explosion type, aim-assist zone, then the state
//   TEVRA_MSG_CLIENTUPDATE (64 bytes)           the state
//   GLYNT_MSG_TARGETASSIST_ON / _OFF            the aim-assist zone on / off
//   GLYNT_MSG_DESTROY_STATICOBJECT              the destruction effects, then the client half goes
//   GLYNT_MSG_REPLACE_STATICOBJECT (12 bytes)   the destroyed model (with effects and sound unless instant), stamped
//                                               10 s ahead so that the updates sent meanwhile cannot undo it
// Others go to the engine static object and physical object (destruct, hide, animation).
//
// The destruction effects (the explosion's effects, which the effects system supplies as a hook) play once.
//
// An object whose aim-assist zone is on takes part in a local player's aim query while the aim line is tested
// against it: an upright 1.5 m segment above its position stands for the target, so the crosshair slows over it
// and the weapons may aim at it, whether or not the line meets the model itself. Not within 2 m of the viewer.

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"

class Tevra_Message;
struct GLYNT_StaticObject_CreateData;
struct Tevra_PhysicalObjectUpdate;

class GLYNT_ClientEntity_StaticObject : public GLYNT_ClientEntity_PhysicalObject,
                                        public virtual Tevra_ClientEntity_StaticObject,
                                        public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    static constexpr s32 MAP_ICON = 14;
    static constexpr f32 REPLACE_STAMP_AHEAD = 10.0f;
    static constexpr f32 INSTANT_ANIMATION_START = 300.0f;
    static constexpr f32 AIM_ZONE_NEAREST_SQUARED = 4.0f;
    static constexpr f32 AIM_ZONE_RISE = 0.2f;
    static constexpr f32 AIM_ZONE_HEIGHT = 1.5f;
    // A model whose line test must not answer from its bounding volume, and which cannot be an aim-assist zone.
    static constexpr u32 FINE_TEST_SHAPE = 0x14F7E77D;

    struct Hooks
    {
        // The explosion's effects at a point in a direction (type 0 plays nothing).
        void (*pfnPlayExplosionEffects)(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                        u32 uExplosionType) = nullptr;
        // The shape's own destruction sound at the object.
        void (*pfnPlayShapeSound)(Tevra_ClientEntity_PhysicalObject& rxObject) = nullptr;
        // The pieces the shape shown breaks into, thrown off from where it stands.
        void (*pfnBreakShape)(const Tevra_ShapeInstance& rxInstance) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    // A derived kind passes its own classification.
    explicit GLYNT_ClientEntity_StaticObject(u16 uClassification = TevraEntityClass_StaticObject);
    ~GLYNT_ClientEntity_StaticObject() override;

    // The client creation hook's maker for classification 7: the create message must be GLYNT_MSG_CLIENTCREATE of
    // a static object; the new half is handed the message. None when it is not.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);
    // For the untargeted-message hook: true (taken, nothing to do) for the level objects' messages that may find
    // no client half (a machine that never made it, or made it gone): aim-assist, destruction, replacement and a
    // pickup's collect record.
    static bool IsDroppedWithoutClientHalf(u16 uMessageId);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The 76-byte create data at server time 0.
    bool ReadCreateData(Tevra_RecordReader& rxReader) override;
    // The health reached 0: the destruction effects (once).
    void OnDestroyed() override;
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    s32 GetMapIcon() const override { return MAP_ICON; }
    // The engine's line test, with the aim-assist zone's reports to a running aim query.
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;

    // The destroyed model of a GLYNT_MSG_REPLACE_STATICOBJECT (a kind may add to it).
    virtual void ReplaceFromMessage(const Tevra_Message& rxMessage);

    void ApplyCreateData(const GLYNT_StaticObject_CreateData& xData, f32 fTime);
    // The engine state, unless the object has been replaced.
    void ApplyState(const Tevra_PhysicalObjectUpdate& xObject, f32 fTime);
    void PlayDestructionEffects();

    u32 GetExplosionType() const { return m_uExplosionType; }
    bool IsReplaced() const { return m_bReplaced; }
    bool IsAimAssistZone() const { return m_bAimAssistZone; }

protected:
    // The game messages of the static object (true: handled), for kinds that put their own in front.
    bool HandleStaticMessage(Tevra_Message& rxMessage);

private:
    u32 m_uExplosionType = 0;
    bool m_bReplaced = false;
    bool m_bAimAssistZone = false;
    bool m_bEffectsPlayed = false;
    f32 m_fDestroyTimeStamp = 0.0f;
    f32 m_fReplaceTimeStamp = 0.0f;
};
