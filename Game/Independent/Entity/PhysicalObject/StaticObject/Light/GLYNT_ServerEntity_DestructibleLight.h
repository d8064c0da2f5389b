#pragma once
// GLYNT_ServerEntity_DestructibleLight (classification 9): a lamp. The engine's destructible light (its photon's
// parameters and corona) on the game's static object, so that a lamp can be shot out, explode, leave its destroyed
// model and be an aim-assist zone. Its clients light the photon while its health is above 0.
//
// Record (level files and saved games): s32 version 0, the engine light's record (60 bytes, Tevra_LightRecords.h),
// the game static object's record. Another version is refused whole. A lamp without a model (no shape, or an
// animation without its skin) stands out of the dynamics world's collisions.
// State and create records: GLYNT_LightRecords.h (messages 39, 120 bytes, and 0x802E, 132 bytes).

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Independent/Entity/Light/Tevra_ServerEntity_DestructibleLight.h"

struct GLYNT_Light_UpdateData;

class GLYNT_ServerEntity_DestructibleLight : public GLYNT_ServerEntity_StaticObject,
                                             public virtual Tevra_ServerEntity_DestructibleLight,
                                             public virtual Tevra_ServerEntity_StaticObject,
                                             public virtual Tevra_ServerEntity_PhysicalObject,
                                             public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;

    explicit GLYNT_ServerEntity_DestructibleLight(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                                  u16 uClassification = TevraEntityClass_DestructibleLight);

    // The game factory's maker for classification 9: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override { return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage); }
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override {}
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override
    {
        Tevra_ServerEntity_DestructibleLight::WriteToStream(rxStream);
    }

    void FillUpdate(GLYNT_Light_UpdateData& rxData) const;

protected:
    // The lamp's part after a derived kind's: version, engine light record, static object's record.
    bool ReadLightRecord(Tevra_Chunk_Stream& rxCursor);
    void WriteLightRecord(Tevra_Chunk_Stream& rxCursor) const;
    u32 GetLightRecordSize() const { return GetKindRecordSize(Tevra_LightParameters::CHUNK_BYTES); }
};
