#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_Actor, Tevra_ServerEntity_Actor::LIST_LOG2_BUCKETS> s_xActors;
} // namespace

Tevra_ServerEntity_Actor::Tevra_ServerEntity_Actor(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid)
{
    AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    if (TEVRA_VERIFY(!s_xActors.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xActors.Add(this);
        m_bListed = true;
    }
}

Tevra_ServerEntity_Actor::~Tevra_ServerEntity_Actor()
{
    if (m_bListed)
        s_xActors.Remove(this);
}

const Tevra_HashedList<Tevra_ServerEntity_Actor>& Tevra_ServerEntity_Actor::GetList()
{
    return s_xActors.GetList();
}

void Tevra_ServerEntity_Actor::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION;
}

void Tevra_ServerEntity_Actor::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (!rxCursor.HasFailed() && !TEVRA_VERIFY(iVersion == CURRENT_VERSION, "xData.m_iVersion == ChunkData::CURRENT_VERSION"))
        Tevra_EntityRecord::Refuse(rxCursor);
}
