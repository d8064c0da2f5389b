#pragma once
// The game's level kinds are made from their level records the same way: the kind is built for the GUID and reads
// its record; a record the kind gave up (or read past) refuses the entity, which is reported and destroyed again.

#include "Independent/Core/Memory/Tevra_New.h"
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
    Tevra_EntityRecord::ReportBadRecord(pxEntity->GetClassification(), uGuid);
    pxEntity->Destroy();
    return nullptr;
}
