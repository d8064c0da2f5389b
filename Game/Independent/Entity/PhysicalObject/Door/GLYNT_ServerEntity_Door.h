#pragma once
// GLYNT_ServerEntity_Door (classification 19): the engine's door joined to the game's physical object, so that a
// door is in the game's lists, takes damage and the game's messages, and carries the game's records. The engine
// door keeps its states, movement, group and messages.
//
// Record (level files and saved games), little-endian 32-bit words:
//   0  s32 version 0 or 1 (1 written)
//   4  u32 extra word                       (version 1; stored and written back, read by nothing)
//   .. the engine door's record, then the game physical object's record
// Another version is refused whole and the door is not made.
//
// Update (TEVRA_MSG_CLIENTUPDATE, 64 bytes):   0 u32 game word 0     4 the engine door's 60-byte update
// Create (TEVRA_MSG_DOOR_CREATE, 104 bytes):   0 the engine door's 96-byte create record   96 u32 game word 0
//                                              100 reserved

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"

class Tevra_Chunk_Stream;

class GLYNT_ServerEntity_Door : public GLYNT_ServerEntity_PhysicalObject,
                                public virtual Tevra_ServerEntity_Door,
                                public virtual Tevra_ServerEntity_PhysicalObject,
                                public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 1;
    static constexpr u32 UPDATE_BYTES = 64;
    static constexpr u32 CREATE_BYTES = 104;

    explicit GLYNT_ServerEntity_Door(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The game factory's maker for classification 19: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // Engine door messages (its commands and create requests) first, then the game physical object's.
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    void SendCreateMessage(Tevra_Guid uClient) override { WriteCreateMessage(uClient); }

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    u32 GetExtraWord() const { return m_uExtraWord; }
    void SetExtraWord(u32 uWord) { m_uExtraWord = uWord; }

private:
    u32 m_uExtraWord = 0;
};
