#pragma once
// Tevra_ServerEntity_Actor: a server physical object in a moving dynamics block, for characters. It adds only its
// list by GUID, which doors walk to find what stands in their way. Its own part of the record: s32 version 0.
// Messages go to the physical object.

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

class Tevra_ServerEntity_Actor : public virtual Tevra_ServerEntity_PhysicalObject, public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 CHUNK_BYTES = 4;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    explicit Tevra_ServerEntity_Actor(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~Tevra_ServerEntity_Actor() override;

    virtual void OnActorHook() {}

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Another version is reported and the record given up.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    static const Tevra_HashedList<Tevra_ServerEntity_Actor>& GetList();

private:
    bool m_bListed = false;
};
