#pragma once
// GLYNT_ServerEntity_Switch (classification 23): the engine's switch (enable, disable, fire, toggle, the use timer
// and its two message blocks) on the game's static object. A switch cannot be damaged: damage still raises the
// damage events, but never lowers its health.
//
// Record (level files and saved games): s32 version 0, the engine switch's 24-byte record, the game static
// object's record. Another version is refused whole.
// State and create records: GLYNT_SwitchRecords.h (messages 39 and 60).

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"

class GLYNT_ServerEntity_Switch : public GLYNT_ServerEntity_StaticObject,
                                  public virtual Tevra_ServerEntity_Switch,
                                  public virtual Tevra_ServerEntity_StaticObject,
                                  public virtual Tevra_ServerEntity_PhysicalObject,
                                  public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;

    explicit GLYNT_ServerEntity_Switch(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The game factory's maker for classification 23: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // The engine switch's messages (its commands and create requests), then the static object's.
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override {}
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void SendCreateMessage(Tevra_Guid uClient) override { WriteCreateMessage(uClient); }

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }
};
