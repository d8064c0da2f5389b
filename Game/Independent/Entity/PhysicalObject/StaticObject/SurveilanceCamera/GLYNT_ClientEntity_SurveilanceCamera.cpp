/*
 * Keeps the client half of a surveillance camera and offers it to the player as something to use.
 * CreateFromMessage makes the object, and HandleMessage fills in its static state and camera view
 * from the create record. GetInteraction weighs the camera against other targets by distance and
 * aim, GetMarker supplies its prompt, and UseTarget tells whether it can still be used and what
 * space it takes up. The constructor and destructor keep the list that finds cameras by GUID.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ClientEntity_SurveilanceCamera.h"

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectClientCreate.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_CameraViewRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_SurveilanceCamera, GLYNT_ClientEntity_SurveilanceCamera::LIST_LOG2_BUCKETS>
    s_xClientCameras;
} // namespace

GLYNT_ClientEntity_SurveilanceCamera::GLYNT_ClientEntity_SurveilanceCamera()
    : GLYNT_ClientEntity_StaticObject(GLYNTEntityClass_SurveilanceCamera)
{
    // A camera whose GUID is already listed stays out, and m_bListed keeps the destructor from
    // removing an entry it never made.
    if (TEVRA_VERIFY(!s_xClientCameras.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientCameras.Add(this);
        m_bListed = true;
    }
}

GLYNT_ClientEntity_SurveilanceCamera::~GLYNT_ClientEntity_SurveilanceCamera()
{
    if (m_bListed)
        s_xClientCameras.Remove(this);
}

GLYNT_ClientEntity_SurveilanceCamera* GLYNT_ClientEntity_SurveilanceCamera::FindEntity(Tevra_Guid uGuid,
                                                                                     bool bSkipDestroyPending)
{
    return s_xClientCameras.GetList().FindObject(uGuid, bSkipDestroyPending);
}

const Tevra_HashedList<GLYNT_ClientEntity_SurveilanceCamera>& GLYNT_ClientEntity_SurveilanceCamera::GetList()
{
    return s_xClientCameras.GetList();
}

Tevra_Entity_Client* GLYNT_ClientEntity_SurveilanceCamera::CreateFromMessage(Tevra_Message* pxMessage)
{
    // Size 0 is listed beside the full record; HandleMessage likewise accepts an empty create
    // message, without reading a view from it.
    return GLYNT_StaticObjectClientCreate::Create<GLYNT_ClientEntity_SurveilanceCamera>(pxMessage, GLYNTEntityClass_SurveilanceCamera, "surveillance camera create message of another kind", "surveillance camera create data of the wrong size", {0, CREATE_DATA_BYTES});
}

bool GLYNT_ClientEntity_SurveilanceCamera::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
    // Checked before the contents are looked at: a message that fails the time check is left
    // unhandled and changes nothing.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    if (uId == TEVRA_MSG_CLIENTUPDATE || pxMessage->GetDataSize() == 0)
        return true;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    GLYNT_StaticObject_CreateData xStatic;
    GLYNT_CameraView xView;
    // The view follows the static part in the same reader, so the order is fixed. Both go into
    // locals and are applied only when the whole record was read with no bytes over, so a bad one
    // leaves the camera as it was.
    const bool bRead = xStatic.ReadPart(xReader);
    GLYNT_CameraViewRecord::Read(xReader, xView);
    if (!bRead || xReader.Failed() || !xReader.IsAtEnd())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "surveillance camera create data of the wrong size"), true;
    ApplyCreateData(xStatic, pxMessage->GetSentTime());
    m_xCameraView = xView;
    return true;
}

GLYNT_ClientEntity_PhysicalObject::eInteraction
GLYNT_ClientEntity_SurveilanceCamera::GetInteraction(const Tevra_Vector_3& xEye, const Tevra_Vector_3& xView,
                                                     f32& rfBestDistance)
{
    if (IsHidden())
        return 0;
    Tevra_Vector_3 xToCamera = GetPosition() - xEye;
    const f32 fDistance = std::sqrt(xToCamera.DotProduct(xToCamera));
    // Guards the division. With the eye exactly at the camera the vector stays zero, its dot
    // product is 0, and the cone test below turns the camera away.
    if (fDistance > 0.0f)
        xToCamera = xToCamera * (1.0f / fDistance);
    if (fDistance > rfBestDistance)
        return 0;
    // The cone is kept as it has always been tuned: the dot product is compared with 0.5235988 (about 58 degrees).
    if (xView.DotProduct(xToCamera) <= USE_CONE_DOT)
        return 0;
    // Lowered only once distance and aim have both passed, so a later candidate must be no farther
    // than this one. After a camera at 4, one at 5 is passed over, while another at 4 may still
    // win.
    rfBestDistance = fDistance;
    return GLYNT_UseTarget::USE_WATCH_CAMERA;
}

s32 GLYNT_ClientEntity_SurveilanceCamera::GetMarker(Tevra_Guid /*uViewer*/, Tevra_Vector_3& rxPosition, u32& ruColour,
                                                    u32& ruSecondColour, f32& rfScale, bool& rbRevive, f32& rfDamage)
{
    const Tevra_Vector_3& xPosition = GetPosition();
    rxPosition = Tevra_Vector_3(xPosition.x, xPosition.y - PROMPT_RISE, xPosition.z);
    ruColour = 0xFFFFFFFFu;
    ruSecondColour = 0xFFFFFFFFu;
    rfScale = 0.5f;
    rfDamage = 0.0f;
    rbRevive = true;
    return static_cast<s32>(PROMPT_SPRITE);
}

bool GLYNT_ClientEntity_SurveilanceCamera::UseTarget::IsUsable() const
{
    return m_rxCamera.GetHealth() > 0.0f && !m_rxCamera.IsDestroyPending();
}

// The space around the camera: the aim need only pass near it.
bool GLYNT_ClientEntity_SurveilanceCamera::UseTarget::GetUseBox(Tevra_BoundingBox& rxBox) const
{
    const Tevra_Vector_3& xAt = m_rxCamera.GetPosition();
    // A cube along the world axes, centred on the camera's position; the way the camera is turned
    // plays no part.
    rxBox = Tevra_BoundingBox(xAt.x - USE_BOX_HALF_SIZE, xAt.x + USE_BOX_HALF_SIZE, xAt.y - USE_BOX_HALF_SIZE,
                              xAt.y + USE_BOX_HALF_SIZE, xAt.z - USE_BOX_HALF_SIZE, xAt.z + USE_BOX_HALF_SIZE);
    return true;
}
