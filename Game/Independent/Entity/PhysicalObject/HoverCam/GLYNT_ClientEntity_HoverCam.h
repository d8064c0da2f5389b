#pragma once
// GLYNT_ClientEntity_HoverCam (classification 0x8027): the client half of a hover camera. It shows the camera's
// model where its server half says the camera is, and is the body a player's view looks out of while he flies it.
//
// Messages from the host (each checked against the time stamp of its kind):
//   GLYNT_MSG_CLIENTCREATE                the model at the camera's present place (its data means nothing)
//   TEVRA_MSG_CLIENTUPDATE (24 bytes)     place, heading and pitch (GLYNT_HoverCamRecords.h); another size is
//                                         refused with a report
// Others go to the engine physical object (destruct, hide).

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"

class Tevra_Message;
struct GLYNT_HoverCam_UpdateData;

class GLYNT_ClientEntity_HoverCam : public GLYNT_ClientEntity_PhysicalObject
{
public:
    static constexpr u32 LIST_LOG2_BUCKETS = 3;

    GLYNT_ClientEntity_HoverCam();
    ~GLYNT_ClientEntity_HoverCam() override;

    // The client creation hook's maker: the create message must be GLYNT_MSG_CLIENTCREATE of a hover camera (else
    // refused with a report, nothing made); the new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    // The orientation of a heading (about y) followed by a pitch (about x).
    static Tevra_Quat OrientationOf(f32 fHeading, f32 fPitch);
    void ApplyUpdate(const GLYNT_HoverCam_UpdateData& xData, f32 fTime);

    static GLYNT_ClientEntity_HoverCam* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);

private:
    bool m_bListed = false;
};
