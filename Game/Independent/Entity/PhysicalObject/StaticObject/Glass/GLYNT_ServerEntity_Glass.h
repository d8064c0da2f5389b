#pragma once
// GLYNT_ServerEntity_Glass (classification 6): the engine's breakable pane on the game's static object, so that a
// pane also has an explosion type, an aim-assist bit and the game's damage entry. Like the engine's, its server
// half is built on every machine. Every pane operation is the engine glass's; what it declines falls to the static
// object.
//
// A pane whose health reaches 0 shatters: the engine glass's smash tells every client half (which shatter and go)
// and the server half destroys itself, so no machine keeps a pane standing.
//
// Record (level files and saved games): s32 version 0, the engine glass record, the game static object's record.
// Another version is refused whole.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"

class GLYNT_ServerEntity_Glass : public GLYNT_ServerEntity_StaticObject,
                                 public virtual Tevra_ServerEntity_Glass,
                                 public virtual Tevra_ServerEntity_StaticObject,
                                 public virtual Tevra_ServerEntity_PhysicalObject,
                                 public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;

    explicit GLYNT_ServerEntity_Glass(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The game factory's maker for classification 6 (on every machine): none when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override { Tevra_ServerEntity_Glass::Update(); }
    void SendClientUpdate() override { Tevra_ServerEntity_Glass::SendClientUpdate(); }
    void InvalidateClientUpdate() override { Tevra_ServerEntity_Glass::InvalidateClientUpdate(); }
    // The wired destroyed events, then the pane shatters everywhere.
    void OnDestroyed() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }
};
