/*
 * Shows a hover camera on a client by turning network messages into timed position samples.
 * CreateFromMessage builds the camera and passes it the same message, so creation and later
 * updates both run through HandleMessage. The create message gives the camera its model and first
 * sample; each accepted update adds one more through ApplyUpdate.
 */
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_ClientEntity_HoverCam.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_HoverCamRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_HoverCam, GLYNT_ClientEntity_HoverCam::LIST_LOG2_BUCKETS> s_xClientHoverCams;

constexpr const char* MODEL = "objects/SurveilanceCamera/SurveilanceCamera.TVX";
} // namespace

GLYNT_ClientEntity_HoverCam::GLYNT_ClientEntity_HoverCam()
{
    SetClassification(GLYNTEntityClass_HoverCam);
    if (TEVRA_VERIFY(!s_xClientHoverCams.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xClientHoverCams.Add(this);
        // Pairs with the destructor, which removes only a camera that was really added.
        m_bListed = true;
    }
}

GLYNT_ClientEntity_HoverCam::~GLYNT_ClientEntity_HoverCam()
{
    if (m_bListed)
        s_xClientHoverCams.Remove(this);
}

GLYNT_ClientEntity_HoverCam* GLYNT_ClientEntity_HoverCam::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xClientHoverCams.GetList().FindObject(uGuid, bSkipDestroyPending);
}

// Returns a new camera, or null for a null message, one of another kind or a failed allocation.
// The kind is checked before anything is allocated.
Tevra_Entity_Client* GLYNT_ClientEntity_HoverCam::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE || pxMessage->GetClassification() != GLYNTEntityClass_HoverCam)
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "hover camera create message of another kind");
        return nullptr;
    }
    GLYNT_ClientEntity_HoverCam* pxCamera = TEVRA_NEW GLYNT_ClientEntity_HoverCam();
    if (!TEVRA_VERIFY(pxCamera, "pxObject"))
        return nullptr;
    // The result is not looked at: the camera is returned even if HandleMessage drops the message,
    // and then has no model or sample from it.
    pxCamera->HandleMessage(pxMessage);
    return pxCamera;
}

Tevra_Quat GLYNT_ClientEntity_HoverCam::OrientationOf(f32 fHeading, f32 fPitch)
{
    // A quaternion holds the sine and cosine of half the angle: a heading of 1.5708 gives about
    // (0, 0.707, 0, 0.707), a quarter turn about y.
    const Tevra_Quat xHeading(0.0f, std::sin(fHeading * 0.5f), 0.0f, std::cos(fHeading * 0.5f));
    if (fPitch == 0.0f)
        return xHeading;
    // Rotations do not commute, so swapping heading and pitch here would give a different
    // orientation.
    return xHeading.Multiply(Tevra_Quat(std::sin(fPitch * 0.5f), 0.0f, 0.0f, std::cos(fPitch * 0.5f)));
}

void GLYNT_ClientEntity_HoverCam::ApplyUpdate(const GLYNT_HoverCam_UpdateData& xData, f32 fTime)
{
    AddPositionSample(xData.m_xPosition, OrientationOf(xData.m_fHeading, xData.m_fPitch), fTime);
}

bool GLYNT_ClientEntity_HoverCam::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != TEVRA_MSG_CLIENTUPDATE && uId != GLYNT_MSG_CLIENTCREATE)
        return Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
    // A message that fails the time check is dropped but reported as handled.
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return true;
    // Samples carry the time of sending, so uneven delivery does not change the spacing between
    // them.
    const f32 fTime = pxMessage->GetSentTime();
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_HoverCam_UpdateData xData;
        if (!Tevra_ReadMessageData(*pxMessage, xData))
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "hover camera update of the wrong size"), true;
        ApplyUpdate(xData, fTime);
        return true;
    }
    // Only the presence of data is tested; the position and orientation come from the object
    // itself.
    if (pxMessage->GetDataSize() != 0)
    {
        // The camera shows where it stands until the first update moves it.
        Tevra_Quat xOrientation;
        xOrientation.FromMatrix(GetOrientation());
        AddPositionSample(GetPosition(), xOrientation, fTime);
        // Uses the same time as the sample above, so the model and the first position start
        // together.
        SetShapeAt(Tevra_HashName(MODEL), fTime);
    }
    return true;
}
