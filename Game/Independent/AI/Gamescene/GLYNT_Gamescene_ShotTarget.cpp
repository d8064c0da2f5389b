/*
 * Makes a shot target from its level record, files it in a hashed list of its own and answers a
 * GUID with the point to aim at. The constructor lists the target and the destructor takes it out
 * again. FindEntity and GetTargetPosition both go through that list, so they find a listed target
 * until it is destroyed.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Memory/Tevra_New.h"

Tevra_HashedList<GLYNT_Gamescene_ShotTarget> GLYNT_Gamescene_ShotTarget::s_xShotTargetList;

GLYNT_Gamescene_ShotTarget::GLYNT_Gamescene_ShotTarget(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneWidget2), GLYNT_Gamescene_Widget(uGuid)
{
    SetClassification(GLYNTEntityClass_GamesceneWidget2);
    m_bShotTargetListed = List(s_xShotTargetList, LOG2_BUCKETS, this);
}

GLYNT_Gamescene_ShotTarget::~GLYNT_Gamescene_ShotTarget()
{
    // Only a target that List accepted is taken out again.
    if (m_bShotTargetListed)
        Unlist(s_xShotTargetList, this);
}

Tevra_Entity_Server* GLYNT_Gamescene_ShotTarget::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!CheckGuidFree(uGuid, rxRecord))
        return nullptr;
    GLYNT_Gamescene_ShotTarget* pxTarget = TEVRA_NEW GLYNT_Gamescene_ShotTarget(uGuid);
    pxTarget->ReadWidgetPart(rxRecord);
    return FinishMaking(pxTarget, rxRecord);
}

// Scripted fire aims at the point; the target has nothing to answer (another machine's message is reported).
bool GLYNT_Gamescene_ShotTarget::HandleMessage(Tevra_Message* pxMessage)
{
    if (pxMessage)
        IsPeerMessage(*pxMessage);
    return true;
}

GLYNT_Gamescene_ShotTarget* GLYNT_Gamescene_ShotTarget::FindEntity(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    return s_xShotTargetList.FindObject(uGuid, true);
}

bool GLYNT_Gamescene_ShotTarget::GetTargetPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition)
{
    const GLYNT_Gamescene_ShotTarget* pxTarget = FindEntity(uGuid);
    // rxPosition keeps its old value when there is no target, so the caller has to look at the
    // result first.
    if (!pxTarget)
        return false;
    rxPosition = pxTarget->GetPosition();
    return true;
}
