/*
 * Runs the host's half of a hover camera: it builds the body, announces it to the client entities,
 * reports its place and angles, and saves its view. Movement messages go to the command half, and
 * other messages go to the physical object half. Health gates the running camera: at 0 or below it
 * neither updates nor takes damage. Creation, updates and destruction are all sent guaranteed, and
 * the create message holds no position, so clients depend on the update that follows.
 */
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_CameraViewRecord.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_HoverCamRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

GLYNT_ServerEntity_HoverCam::GLYNT_ServerEntity_HoverCam(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                                         const Tevra_Matrix& xOrientation)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_HoverCam), GLYNT_ServerEntity_PhysicalObject(uGuid, GLYNTEntityClass_HoverCam)
{
    // The classification is set before WriteCreateMessage, which puts it into the message.
    SetClassification(GLYNTEntityClass_HoverCam);
    // The body flies on its commands: it steps up as a player's does.
    if (AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC))
        GetDynamicsBlock()->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, true);
    RequestClientUpdate(true);
    m_xCameraView.m_uTarget = GetGuid();
    m_xCameraView.m_iMode = 1;
    // The model is only shown: the body collides with the box of small objects.
    SetShape(Tevra_HashName(MODEL));
    // The block allocation above may have failed and the box may be missing, so each is tested; in
    // either case the collision object is left as it is.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
        if (Tevra_Collision_Object* pxBox = GLYNT_BoundingBox_System::GetBoundingBoxForObject(BOX_KIND, 0, GetGuid()))
            pxBlock->SetCollisionObject(pxBox);
    // The message goes out before the position is set, which is harmless to its content because it
    // carries none; the update requested above delivers the position.
    WriteCreateMessage(TEVRA_GUID_CLIENTENTITIES);
    SetPosition(xPosition);
    SetOrientation(xOrientation);
}

GLYNT_ServerEntity_HoverCam::~GLYNT_ServerEntity_HoverCam()
{
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_DESTRUCT, 0, GetClassification()))
    {
        // Nothing repeats this message, so if it were lost the clients would keep a camera the
        // host no longer has.
        pxMessage->SetGuaranteed(true);
        SendToClientEntities(pxMessage);
    }
}

Tevra_Entity_Server* GLYNT_ServerEntity_HoverCam::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_HoverCam>(uGuid, rxRecord);
}

bool GLYNT_ServerEntity_HoverCam::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    // These are the same two ids that MayCommand accepts, so a further kind of movement message
    // has to be added in both places. The class is named in the call because both halves have a
    // HandleMessage.
    if (uId == TEVRA_MSG_CLIENTUPDATE || uId == TEVRA_MSG_PLAYER_UPDATEPACKAGE)
        return GLYNT_ServerEntity_NetworkFPSHoverCam::HandleMessage(pxMessage);
    return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
}

void GLYNT_ServerEntity_HoverCam::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // Once the health is used up, later hits stop here and do not reach the base class's damage
    // handling again.
    if (GetHealth() <= 0.0f)
        return;
    GLYNT_ServerEntity_PhysicalObject::ApplyDamage(rxRecord);
}

void GLYNT_ServerEntity_HoverCam::Update()
{
    // The call names the Tevra_ class itself, so an Update in GLYNT_ServerEntity_PhysicalObject
    // would not be run by it.
    if (GetHealth() > 0.0f)
        Tevra_ServerEntity_PhysicalObject::Update();
}

void GLYNT_ServerEntity_HoverCam::FillUpdate(GLYNT_HoverCam_UpdateData& rxData) const
{
    rxData.m_xPosition = GetPosition();
    Tevra_Euler_3 xAngles;
    // Without a body no orientation is read, and the angles stay as Tevra_Euler_3 constructs them.
    // Only heading and pitch are sent; the roll is left out.
    if (GetDynamicsBlock())
        xAngles.SetFromMatrix(GetOrientation());
    rxData.m_fHeading = xAngles.y;
    rxData.m_fPitch = xAngles.x;
}

void GLYNT_ServerEntity_HoverCam::SendClientUpdate()
{
    if (Tevra_Message* pxMessage =
            Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_HoverCam_UpdateData::SIZE, GetClassification()))
    {
        GLYNT_HoverCam_UpdateData xData;
        FillUpdate(xData);
        Tevra_WriteMessageData(*pxMessage, xData);
        pxMessage->SetGuaranteed(true);
        SendToClientEntities(pxMessage);
    }
    // Each update asks for the next one. The request stands outside the condition, so a message
    // that could not be created does not end the chain.
    RequestClientUpdate(true);
}

void GLYNT_ServerEntity_HoverCam::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, CREATE_DATA_BYTES, GetClassification());
    if (!pxMessage)
        return;
    // The data only says that the message carries some: the first update places the camera.
    const u8 aucNothing[CREATE_DATA_BYTES] = {};
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), CREATE_DATA_BYTES);
    xWriter.WriteBytes(aucNothing, CREATE_DATA_BYTES);
    pxMessage->SetGuaranteed(true);
    // The constructor comes this way, to reach all client entities; another guid addresses a
    // single receiver. An unregistered receiver is reported below, but the message is still sent.
    if (uReceiver == TEVRA_GUID_CLIENTENTITIES)
    {
        SendToClientEntities(pxMessage);
        return;
    }
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}

u32 GLYNT_ServerEntity_HoverCam::GetChunkBufferSize() const
{
    // This has to cover what WriteChunkBuffer writes: the camera's own part and then the base
    // record. A field added there needs its bytes counted here.
    return OWN_RECORD_BYTES + GLYNT_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

void GLYNT_ServerEntity_HoverCam::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The version leads so that ReadChunkBuffer can refuse a record before reading anything that
    // depends on the layout.
    rxCursor << CURRENT_VERSION;
    GLYNT_CameraViewRecord::Write(rxCursor, m_xCameraView);
    GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_HoverCam::ReadChunkBuffer
//   A version this reader does not know has a layout it cannot guess: refused rather than read on.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_HoverCam::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, CURRENT_VERSION, CURRENT_VERSION, iVersion, "Unknown chunk version!"))
        return;
    // The view is read into a local and taken over only once the base record has been read without
    // refusal, so a refused record leaves the camera's present view untouched.
    GLYNT_CameraView xView;
    if (!GLYNT_CameraViewRecord::Read(rxCursor, xView))
        return;
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_xCameraView = xView;
}
