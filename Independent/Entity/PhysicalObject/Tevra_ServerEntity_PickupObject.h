#pragma once
// Tevra_ServerEntity_PickupObject (classification 8): a static object that can be collected. The engine keeps a
// 32-bit value for the game (what a pickup gives is the game's business), saves it and sends it to the client
// halves in the pickup's own update (TEVRA_MSG_PICKUP_CLIENTUPDATE, Tevra_PickupRecords.h). The game's pickup
// classes derive from it, look for collectors in UpdateAvailable and call Collect.
//
// States: 0 collected and removed (destroy-pending); 1 available; 2 playing the collect animation, removed at its
// end; 3 playing the collect animation, available again at its end. Every collection sends the collect record
// (message 56) to the client halves before the pickup goes, so that they always hear of it.
//
// Its own part of the record, little-endian (version 2 written):
//   0  s32 version     4  u32 pickup value     8  u32 collect animation ID (from version 1)
//   12 u32 collect animation value (from version 2)
// Version 0 has no collect animation, version 1 no animation value (0). Another version is refused whole.
//
// Messages it does not answer itself go to the physical object (destruct, hide, collision).

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"

class Tevra_ServerEntity_PickupObject : public Tevra_ServerEntity_StaticObject
{
public:
    static constexpr s32 CURRENT_VERSION = 2;
    static constexpr u32 CHUNK_BYTES = 16;
    static constexpr u32 COLLECT_ANIM_FLAGS = 2;
    static constexpr f32 COLLECT_ANIM_TWEEN = 0.2f;

    enum ePickupState : s32
    {
        PICKUP_STATE_REMOVED = 0,
        PICKUP_STATE_AVAILABLE = 1,
        PICKUP_STATE_COLLECTING_REMOVE = 2,
        PICKUP_STATE_COLLECTING_RESPAWN = 3,
    };

    // The entity base takes the GUID and classification 8 when this is the most derived class.
    explicit Tevra_ServerEntity_PickupObject(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The value and collect animation; with an animation the object takes the skin and animation and then the shape
    // as the skin's shape, else the plain shape.
    virtual void SetPickupData(u32 uValue, u32 uShapeID, u32 uSkinID, u32 uAnimID, u32 uAnimValue, u32 uCollectAnimID,
                               u32 uCollectAnimValue);
    // Collected by the collector (999: none); destroy removes the pickup, else it becomes available again after its
    // collect animation. True.
    virtual bool Collect(Tevra_Guid uCollector, bool bDestroy);
    // Called each frame while available and alive: the game's class looks for collectors here.
    virtual void UpdateAvailable() = 0;

    void Update() override;
    void SendClientUpdate() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    // The static object's word (the stream form keeps no pickup state).
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override
    {
        Tevra_ServerEntity_StaticObject::WriteChunkBuffer(rxStream);
    }

    // The layout of the pickup update, made once for every classification (classification 0); true once it exists.
    static bool RegisterUpdateMessage(u16 uMessageId);

    u32 GetPickupValue() const { return m_uPickupValue; }
    void SetPickupValue(u32 uValue) { m_uPickupValue = uValue; }
    u32 GetCollectAnimID() const { return m_uCollectAnimID; }
    u32 GetCollectAnimValue() const { return m_uCollectAnimValue; }
    ePickupState GetPickupState() const { return m_ePickupState; }
    f32 GetStateTime() const { return m_fStateTime; }

private:
    void SendCollectRecord(Tevra_Guid uCollector, bool bDestroy);

    u32 m_uPickupValue = 0;
    u32 m_uCollectAnimID = 0;
    u32 m_uCollectAnimValue = 0;
    ePickupState m_ePickupState = PICKUP_STATE_AVAILABLE;
    f32 m_fStateTime = 0.0f;
};
