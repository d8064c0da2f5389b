#pragma once
// Tevra_ClientEntity_PhysicalObject: the client half of a physical object. It shows what its server half reports:
// health, shape or animated skin, flags and place, each change stamped with the server's time so that an older
// report never undoes a newer one. Every client physical object is in one list by GUID.
//
// Create data (from the server half's create message; outside input, read through the bounded reader), after the
// parts a derived kind puts in front: s32 version 12, then the first 72 bytes of the level record after its
// version (Tevra_PhysicalObjectRecord.h: position, orientation, health, shape, skin, animation and the rest).
//
// Messages from the host: 2 destruct; 8 change animation (16 bytes); 26 texture animation (12 bytes); 27 / 28
// hidden by message set / cleared; 51 hidden by the server (1 byte). A message of the wrong size is refused with a
// report and changes nothing.
//
// What it shows (Tevra_EntityShape) follows the shape or skin, render flags, colour and place it is given; it is
// drawn while no hidden reason is set and answers line tests with the shape's own mesh or the skin's boxes.

#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

class Tevra_RecordReader;
struct Tevra_PhysicalObjectUpdate;

class Tevra_ClientEntity_PhysicalObject : public Tevra_Entity_Renderable
{
public:
    static constexpr s32 CREATE_DATA_VERSION = 12;
    static constexpr u32 CREATE_DATA_BYTES = 4 + 72;
    static constexpr f32 CREATE_SAMPLE_TIME = 0.01f;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    // Render flags of the shape instance taken from the object flags.
    enum : u8
    {
        RENDER_FLAG_OWN_COLOUR = 0x1,
        RENDER_FLAG_2 = 0x2,
        RENDER_FLAG_40 = 0x40,
        RENDER_FLAG_80 = 0x80,
    };

    Tevra_ClientEntity_PhysicalObject();
    ~Tevra_ClientEntity_PhysicalObject() override;

    // A moving object is placed where it is this frame first; a hidden one is not drawn.
    void Render() override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // False while hidden or when the query ignores this object; a hit names this object.
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override;
    // A plain shape is placed where it stopped, and looks for its level module again when it starts moving.
    void SetEntityCurrentlyMoving(bool bMoving) override;

    // False (nothing applied) for another version or data cut short.
    virtual bool ReadCreateData(Tevra_RecordReader& rxReader);
    // The reaction to the health reaching 0, and to any other change of it.
    virtual void OnDestroyed() {}
    virtual void OnHealthChanged(f32 /*fHealth*/) {}

    // The physical object's part of an update or create record at a server time.
    void ApplyClientUpdate(const Tevra_PhysicalObjectUpdate& xRecord, f32 fTime, bool bAddSample);

    // The health at a server time, unless a newer one was applied (equal times apply): a drop from above 0 to 0 or
    // below stores 0 and runs OnDestroyed; any other change runs OnHealthChanged.
    void SetHealthAt(f32 fHealth, f32 fTime);
    // A plain shape, or an animated skin, at a server time unless a newer one was applied.
    void SetShapeAt(u32 uShapeID, f32 fTime);
    void SetSkinAndAnimationAt(u32 uSkinID, u32 uAnimID, u32 uAnimFlags, f32 fAnimTime, f32 fTime);
    // Tells the server half (To and From this object) and hides or shows the object as the server would.
    void SetHiddenState(bool bHidden);
    void SetColour(u32 uColour, bool bEnable);

    f32 GetHealth() const { return m_fHealth; }
    u32 GetShapeID() const { return m_uShapeID; }
    u32 GetSkinID() const { return m_uSkinID; }
    u32 GetAnimID() const { return m_uAnimID; }
    u32 GetAnimFlags() const { return m_uAnimFlags; }
    u8 GetRenderFlags() const { return m_ucRenderFlags; }
    // Flags a kind sets on its shape itself every frame (the next update from the server recomputes them).
    void AddRenderFlags(u8 ucFlags) { m_ucRenderFlags = static_cast<u8>(m_ucRenderFlags | ucFlags); }
    u32 GetColour() const { return m_uColour; }
    f32 GetTextureAnimSpeed() const { return m_fTextureAnimSpeed; }
    u8 GetTextureAnimSequence() const { return m_ucTextureAnimSequence; }
    bool IsPlaced() const { return m_bPlaced; }
    Tevra_EntityShape& GetEntityShape() { return m_xShape; }

    static Tevra_ClientEntity_PhysicalObject* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);

private:
    Tevra_EntityShape m_xShape;
    f32 m_fHealth = 0.0f;
    f32 m_fHealthTime = 0.0f;
    f32 m_fShapeTime = 0.0f;
    u32 m_uShapeID = 0;
    u32 m_uSkinID = 0;
    u32 m_uAnimID = 0;
    u32 m_uAnimFlags = 0;
    u32 m_uColour = 0;
    f32 m_fTextureAnimSpeed = 1.0f;
    u8 m_ucTextureAnimSequence = 0;
    u8 m_ucRenderFlags = 0;
    bool m_bPlaced = false;
    bool m_bAnimationChanged = false;
    bool m_bListed = false;
};
