/*
 * Opens and closes the player's hover camera on the server, tells his machine which camera to look
 * through, and forwards his steering messages to it. The camera's GUID in m_uHoverCamera ties
 * these together: the unregistered value means there is none, and SteerHoverCamera resets it when
 * the entity has gone. Messages to the player's machine are held back by SendToClientHalf until
 * that client is ready.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

// ---------------------------------------------------------------------------------------------------------------
// The hover camera
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::ToggleHoverCamera()
{
    // One call closes an open camera and the next opens a new one. A false result means that
    // nothing was opened and the player's camera state is unchanged.
    if (m_uHoverCamera != TEVRA_GUID_UNREGISTERED)
    {
        if (Tevra_Entity_Server* pxCamera = Tevra_Entity_System::FindServerEntity(m_uHoverCamera))
            pxCamera->Destroy();
        m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
        m_bHoverCameraMode = false;
        SendHoverCamera();
        return true;
    }
    Tevra_Vector_3 xFacing = GetFacing();
    // A facing without length gives no direction to test or to place the camera in.
    if (xFacing.Normalise() <= 0.0f)
        return false;
    Tevra_Vector_3 xFrom;
    GetPosition(xFrom);
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xFrom, xFacing, GetGuid(), HOVER_CAMERA_CLEARANCE);
    // Anything hit nearer than the clearance refuses the camera, so it does not start inside a
    // wall or another entity.
    if (Tevra_LOS::TestEnvironmentAndEntities(xQuery).m_fDistance < HOVER_CAMERA_CLEARANCE)
        return false;
    // The facing is now of unit length, so the camera starts exactly one unit ahead of the
    // player's position.
    GLYNT_ServerEntity_HoverCam* pxCamera =
        TEVRA_NEW GLYNT_ServerEntity_HoverCam(TEVRA_GUID_UNREGISTERED, xFrom + xFacing, GetOrientation());
    if (!pxCamera)
        return false;
    // The operator is set before the player's machine hears of the camera.
    pxCamera->SetOperator(GetGuid());
    m_uHoverCamera = pxCamera->GetGuid();
    m_bHoverCameraMode = true;
    SendHoverCamera();
    return true;
}

// The player's machine looks through the camera, or stops.
void GLYNT_ServerEntity_Player::SendHoverCamera()
{
    // Four bytes hold the one GUID; after closing, it is the unregistered value that tells the
    // machine to stop.
    u8 aucData[4];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xWriter.WriteU32(m_uHoverCamera);
    SendToOwningClient(GLYNT_MSG_HOVERCAM_SET, aucData, sizeof(aucData));
}

void GLYNT_ServerEntity_Player::SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize)
{
    // A message for a client that is not ready is dropped, not queued.
    if (IsOwningClientReady(GetGuid()))
        GLYNT_ServerEntity_NetworkFPSPlayer::SendToClientHalf(uMessageId, pucData, uSize);
}

bool GLYNT_ServerEntity_Player::SteerHoverCamera(const Tevra_Message& rxMessage)
{
    // The camera can vanish without ToggleHoverCamera, so the stale GUID is forgotten here and the
    // next toggle opens a new camera.
    if (!Tevra_Entity_System::FindServerEntity(m_uHoverCamera))
    {
        m_uHoverCamera = TEVRA_GUID_UNREGISTERED;
        return false;
    }
    // The camera takes commands only from its operator's server half on this machine.
    const u32 uSize = rxMessage.GetDataSize();
    // A direct command (local play) or a package of them (internet play), passed on as it came.
    Tevra_Message* pxCommand = Tevra_Network::CreateMessage(rxMessage.GetMessageId(), uSize, GLYNTEntityClass_HoverCam);
    if (!pxCommand)
        return false;
    // Keeps the time of the original command, so forwarding does not make it look newer.
    pxCommand->SetSentTime(rxMessage.GetSentTime());
    if (uSize > 0)
    {
        const u8* pSource = static_cast<const u8*>(rxMessage.GetConstData());
        u8* pDestination = static_cast<u8*>(pxCommand->GetData());
        for (u32 u = 0; u < uSize; ++u)
            pDestination[u] = pSource[u];
    }
    pxCommand->SetTo(m_uHoverCamera);
    // The sender becomes this player, the same GUID that was given to the camera as its operator.
    pxCommand->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxCommand, true, true);
    return true;
}
