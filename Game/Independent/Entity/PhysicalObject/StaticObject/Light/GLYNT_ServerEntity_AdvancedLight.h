#pragma once
// GLYNT_ServerEntity_AdvancedLight (classification 17): a lamp that flickers, cycles its colour and range and can
// follow another entity (the engine's advanced light) on the game's lamp. Its clients are made by the engine's
// create message 57; shot to zero health it sets off its explosion and is removed from every machine (it leaves no
// destroyed model).
//
// Record (level files and saved games): s32 version 0, the engine advanced light's record (200 bytes), the game
// lamp's record (GLYNT_ServerEntity_DestructibleLight). Another version is refused whole.
// State and create records: GLYNT_LightRecords.h (messages 39, 124 bytes, and 57, 268 bytes).

#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_DestructibleLight.h"
#include "Independent/Entity/Light/Tevra_ServerEntity_AdvancedLight.h"

class GLYNT_ServerEntity_AdvancedLight : public GLYNT_ServerEntity_DestructibleLight,
                                         public virtual Tevra_ServerEntity_AdvancedLight,
                                         public virtual Tevra_ServerEntity_DestructibleLight,
                                         public virtual Tevra_ServerEntity_StaticObject,
                                         public virtual Tevra_ServerEntity_PhysicalObject,
                                         public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;

    explicit GLYNT_ServerEntity_AdvancedLight(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The game factory's maker for classification 17: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // The engine advanced light's messages (switching, create requests), then the static object's.
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    void OnDestroyed() override;
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override {}
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void SendCreateMessage(Tevra_Guid uTo) override { WriteCreateMessage(uTo); }

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override
    {
        Tevra_ServerEntity_AdvancedLight::WriteToStream(rxStream);
    }
};
