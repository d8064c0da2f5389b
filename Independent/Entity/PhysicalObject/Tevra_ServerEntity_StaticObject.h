#pragma once
// Tevra_ServerEntity_StaticObject (classification 7): a physical object that does not move. It lives in a static
// dynamics block and tells its client halves its state once (TEVRA_MSG_CLIENTUPDATE with the physical object's
// 56-byte record) instead of streaming it: again only after InvalidateClientUpdate, every time once its health is 0
// (guaranteed), and every time in games over an external network. Glass, pickups, switches and lights derive from
// it, and so do the game's scenery and level objects.
//
// Its own part of the record: s32 version 0. Messages it does not answer go to the physical object.

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

class Tevra_ServerEntity_StaticObject : public virtual Tevra_ServerEntity_PhysicalObject,
                                        public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 CHUNK_BYTES = 4;

    // The entity base takes the GUID and classification 7 when this is the most derived class. With bAllocateBlock,
    // a static block (flag 0x400). Object flags 0 and 1 set.
    explicit Tevra_ServerEntity_StaticObject(bool bAllocateBlock = true, Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    void SendClientUpdate() override;
    void InvalidateClientUpdate() override { m_bClientUpdateSent = false; }

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Another version is reported and the record given up.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

private:
    bool m_bClientUpdateSent = false;
};
