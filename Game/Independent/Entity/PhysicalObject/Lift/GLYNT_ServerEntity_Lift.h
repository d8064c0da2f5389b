#pragma once
// GLYNT_ServerEntity_Lift (classification 21): the engine's lift joined to the game's physical object, so that a
// lift is in the game's lists, takes damage and the game's messages, and carries the game's records. The engine
// lift keeps its stops, movement and messages.
//
// Record (level files and saved games), little-endian 32-bit words:
//   0  s32 version 0
//   4  the engine lift's record, then the game physical object's record
// Another version is refused whole and the lift is not made.
//
// Update (TEVRA_MSG_CLIENTUPDATE, 64 bytes):   0 u32 game word 0     4 the engine lift's 60-byte update
// Create (TEVRA_MSG_LIFT_CREATE, 80 bytes):    0 the engine lift's 72-byte create record   72 u32 game word 0
//                                              76 reserved

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"

class Tevra_Chunk_Stream;

class GLYNT_ServerEntity_Lift : public GLYNT_ServerEntity_PhysicalObject,
                                public virtual Tevra_ServerEntity_Lift,
                                public virtual Tevra_ServerEntity_PhysicalObject,
                                public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 UPDATE_BYTES = 64;
    static constexpr u32 CREATE_BYTES = 80;

    explicit GLYNT_ServerEntity_Lift(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The game factory's maker for classification 21: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // Engine lift messages (its commands and create requests) first, then the game physical object's.
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void SendCreateMessage(Tevra_Guid uClient) override { WriteCreateMessage(uClient); }

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }
};
