/*
 * Keeps actors in one file-wide hashed list keyed by GUID, which other code reads through GetList.
 * An actor joins it while being constructed and leaves it on destruction, and m_bListed remembers
 * whether it got in. Its own part of the record is a lone version number.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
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
    // Two records may name one GUID: the second actor is reported and left off the list.
    if (Tevra_InputRefusal::Verify(!s_xActors.GetList().FindObject(GetGuid()), "actor %u already exists in list",
                                   static_cast<unsigned>(GetGuid())))
    {
        s_xActors.Add(this);
        m_bListed = true;
    }
}

Tevra_ServerEntity_Actor::~Tevra_ServerEntity_Actor()
{
    // An actor turned away for a duplicate GUID was never added, so it must not be removed.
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
    // The failure test comes first because iVersion starts at 0, which is also the current
    // version.
    if (!rxCursor.HasFailed() &&
        !Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION,
                                    "Unsupported actor chunk version %d", static_cast<int>(iVersion)))
        Tevra_EntityRecord::Refuse(rxCursor);
}
