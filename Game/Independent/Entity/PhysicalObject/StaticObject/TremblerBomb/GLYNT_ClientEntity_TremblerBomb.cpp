/*
 * Shows a trembler bomb where the host reports it, with no movement worked out here. Creation
 * applies the static object's data; each update carries a bare position, which places the shape
 * and is added as a timed sample. Both kinds pass a time stamp check and then a size check before
 * anything is changed, and other messages go to the static object. Living instances are kept in a
 * file-wide list that the lookups read.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ClientEntity_TremblerBomb.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectClientCreate.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_TremblerBombRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_TremblerBomb, GLYNT_ClientEntity_TremblerBomb::LIST_LOG2_BUCKETS>
    s_xClientTremblers;
} // namespace

GLYNT_ClientEntity_TremblerBomb::GLYNT_ClientEntity_TremblerBomb()
    : GLYNT_ClientEntity_StaticObject(GLYNTEntityClass_TremblerBomb)
{
    AddRenderFlags(STATE_FLAG);
    if (TEVRA_VERIFY(!s_xClientTremblers.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientTremblers.Add(this);
        // Set only after a successful add, so that the destructor removes nothing for an instance
        // whose GUID was already listed.
        m_bListed = true;
    }
}

GLYNT_ClientEntity_TremblerBomb::~GLYNT_ClientEntity_TremblerBomb()
{
    if (m_bListed)
        s_xClientTremblers.Remove(this);
}

GLYNT_ClientEntity_TremblerBomb* GLYNT_ClientEntity_TremblerBomb::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientTremblers.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ClientEntity_TremblerBomb>& GLYNT_ClientEntity_TremblerBomb::GetList()
{
    return s_xClientTremblers.GetList();
}

Tevra_Entity_Client* GLYNT_ClientEntity_TremblerBomb::CreateFromMessage(Tevra_Message* pxMessage)
{
    // The last argument lists the accepted data sizes, here just that of the create record; the
    // two texts are the reports for a wrong kind and a wrong size.
    return GLYNT_StaticObjectClientCreate::Create<GLYNT_ClientEntity_TremblerBomb>(pxMessage, GLYNTEntityClass_TremblerBomb, "trembler bomb create message of another kind", "trembler bomb create data of the wrong size", {GLYNT_TremblerBomb_CreateData::SIZE});
}

bool GLYNT_ClientEntity_TremblerBomb::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
    // A message that fails the check counts as handled: it is dropped here and not offered to the
    // static object.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return true;
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == GLYNT_MSG_CLIENTCREATE)
    {
        GLYNT_TremblerBomb_CreateData xData;
        // The record is read into a local, so one of the wrong size leaves the bomb untouched.
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "trembler bomb create data of the wrong size"), true;
        ApplyCreateData(xData.m_xStatic, fTime);
        // Set again after the create data, so the flag holds whatever ApplyCreateData did to the
        // render flags.
        AddRenderFlags(STATE_FLAG);
        return true;
    }
    GLYNT_TremblerBomb_UpdateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "trembler bomb update of the wrong size"), true;
    const Tevra_Vector_3& rxPosition = xData.m_xPosition;
    // Three floats can hold NaN or infinity and still have the right size. One bad component, as
    // in (1, NaN, 3), refuses the whole position before it reaches the shape or the samples, and
    // the bomb keeps its last good one.
    if (!std::isfinite(rxPosition.x) || !std::isfinite(rxPosition.y) || !std::isfinite(rxPosition.z))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "trembler bomb position that is not a point"), true;
    // The update carries no rotation, so the shape gets an identity matrix and the sample an
    // identity quaternion; the two must describe the same unturned pose.
    Tevra_Matrix xIdentity;
    xIdentity.SetIdentity();
    GetEntityShape().SetTransform(rxPosition, xIdentity);
    // Stamped with the time the host sent it, not the time it is handled, so the spacing of
    // samples follows the host's sending.
    AddPositionSample(rxPosition, Tevra_Maths::QUAT_IDENTITY, fTime);
    return true;
}
