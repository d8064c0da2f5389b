/*
 * Keeps the host's side of a camera that players can look through: its place in a file-wide list,
 * its view, its create message and its saved record. Construction lists the object and points the
 * view at the camera itself; reading a record may then replace that view. From there the view
 * travels unchanged, over the network behind the static object's create data and into saves ahead
 * of the static object's record. Each layout is a fixed order of fields, so a writer and its
 * reader have to change together.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ServerEntity_SurveilanceCamera.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_CameraViewRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_SurveilanceCamera, GLYNT_ServerEntity_SurveilanceCamera::LIST_LOG2_BUCKETS>
    s_xServerCameras;
} // namespace

// Tevra_Entity_Server and Tevra_ServerEntity_StaticObject are virtual bases, which C++ has the
// most derived class construct; the arguments given here are the ones that count, not those of the
// bases in between.
GLYNT_ServerEntity_SurveilanceCamera::GLYNT_ServerEntity_SurveilanceCamera(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_SurveilanceCamera), Tevra_ServerEntity_StaticObject(true, uGuid),
      GLYNT_ServerEntity_StaticObject(uGuid, GLYNTEntityClass_SurveilanceCamera)
{
    SetClassification(GLYNTEntityClass_SurveilanceCamera);
    if (TEVRA_VERIFY(!s_xServerCameras.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerCameras.Add(this);
        // Stays false when the GUID was already taken, and the destructor goes by it.
        m_bListed = true;
    }
    // It stands still, but a client learns of a level object from its updates: a burst, then (with other
    // machines) a heartbeat, each the static object's update, which the client half takes without effect.
    RequestClientUpdate(false);
    // The default is to look out of this camera; a successfully read record overrides it.
    m_xCameraView.m_uTarget = GetGuid();
    m_xCameraView.m_iMode = 0;
}

GLYNT_ServerEntity_SurveilanceCamera::~GLYNT_ServerEntity_SurveilanceCamera()
{
    // An instance that was never added must not take out the entry of the one that holds its GUID.
    if (m_bListed)
        s_xServerCameras.Remove(this);
}

GLYNT_ServerEntity_SurveilanceCamera* GLYNT_ServerEntity_SurveilanceCamera::FindEntity(Tevra_Guid uGuid,
                                                                                     bool bSkipDestroyPending)
{
    return s_xServerCameras.GetList().FindObject(uGuid, bSkipDestroyPending);
}

Tevra_Entity_Server* GLYNT_ServerEntity_SurveilanceCamera::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_SurveilanceCamera>(uGuid, rxRecord);
}

void GLYNT_ServerEntity_SurveilanceCamera::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, CREATE_DATA_BYTES, GetClassification());
    // Without a message nothing is sent, and the change to the destroyed shape below is skipped as
    // well.
    if (!pxMessage)
        return;
    GLYNT_StaticObject_CreateData xStatic;
    FillCreateData(xStatic);
    // The writer is bounded by the message's 96 bytes: 76 for the static object, then 20 for the
    // view, in the order the client expects.
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), CREATE_DATA_BYTES);
    xStatic.Write(xWriter);
    GLYNT_CameraViewRecord::Write(xWriter, m_xCameraView);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    // The GUID for all client entities passes the check above and is turned into the unregistered
    // one only here; a single receiver goes through as given.
    SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
    // A player who joins after the camera was shot sees it broken, without the effects.
    if (GetHealth() <= 0.0f)
        ReplaceWithDestroyedShape(true);
}

u32 GLYNT_ServerEntity_SurveilanceCamera::GetChunkBufferSize() const
{
    // The 24 own bytes are the 4-byte version and the 20-byte view; the sum has to match what
    // WriteChunkBuffer puts out.
    return OWN_RECORD_BYTES + GetStaticRecordSize();
}

void GLYNT_ServerEntity_SurveilanceCamera::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION;
    GLYNT_CameraViewRecord::Write(rxCursor, m_xCameraView);
    WriteStaticRecord(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_SurveilanceCamera::ReadChunkBuffer
//   A version this reader does not know has a layout it cannot guess: refused rather than read on.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_SurveilanceCamera::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    // The same constant is given as both ends of the accepted range, so version 0 alone passes.
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, CURRENT_VERSION, CURRENT_VERSION, iVersion, "Unknown chunk version!"))
        return;
    // Read into a local first, so a failure in the view or in the static record after it leaves
    // the camera's present view as it was.
    GLYNT_CameraView xView;
    if (!GLYNT_CameraViewRecord::Read(rxCursor, xView) || !ReadStaticRecord(rxCursor))
        return;
    m_xCameraView = xView;
}
