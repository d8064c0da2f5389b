#pragma once
// The game's level kinds are made from their level records the same way: the kind is built for the GUID and reads
// its record; a record the kind gave up (or read past) refuses the entity, which is reported and destroyed again.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

template <class T> Tevra_Entity_Server* GLYNT_CreateFromRecord(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    T* pxEntity = TEVRA_NEW T(uGuid);
    if (!pxEntity)
        return nullptr;
    pxEntity->ReadChunkBuffer(rxRecord);
    if (!Tevra_EntityRecord::IsRefused(rxRecord))
        return pxEntity;
    TEVRA_ASSERT_FORMATTED(false, ("Bad record for entity type %u (Guid %u) - refused",
                                   static_cast<unsigned>(pxEntity->GetClassification()), static_cast<unsigned>(uGuid)));
    pxEntity->Destroy();
    return nullptr;
}
