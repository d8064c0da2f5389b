/*
 * Counts how many local cameras look at a point and tells the server half when the number changes.
 * The entity asks for its setup when made and repeats the request from Update until HandleMessage
 * has stored one; only then does the check timer run. When it expires, Count puts the player and
 * camera pairs to CameraLooks and hands a changed total to ReportChange. Requests and reports both
 * leave through SendToServerHalf, which fills in the addresses.
 */
#include "Independent/Entity/Triggers/Tevra_ClientEntity_LookAtTrigger.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

Tevra_ClientEntity_LookAtTrigger::Tevra_ClientEntity_LookAtTrigger()
{
    // The classification must be set before RequestSetup, which copies it into the message. The
    // update registration is what lets a request be repeated.
    SetClassification(TevraEntityClass_LookAtTrigger);
    Tevra_Entity_System::AddClientUpdateable(this);
    RequestSetup();
}

void Tevra_ClientEntity_LookAtTrigger::RequestSetup()
{
    if (GetGuid() == TEVRA_GUID_UNREGISTERED)
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_REQUESTCREATE, 0, GetClassification());
    // Giving up here is harmless to the exchange: Update asks again when the request timer next
    // expires.
    if (!pxMessage)
        return;
    pxMessage->SetGuaranteed(true);
    SendToServerHalf(pxMessage);
}

bool Tevra_ClientEntity_LookAtTrigger::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (IsDestroyPending())
        return true;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        // An update that arrives before the setup only changes the default record, and the setup's
        // own active flag then replaces it.
        Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
        const u8 uActive = xReader.ReadU8();
        if (TEVRA_VERIFY(!xReader.Failed(), "Invalid message size."))
            m_xSetup.m_bActive = uActive != 0;
        return true;
    }
    case TEVRA_MSG_LOOKAT_SETUP:
    {
        // Reading into a local keeps the present setup whole when the message is malformed.
        Tevra_LookAtSetupMessage xSetup;
        if (!TEVRA_VERIFY(xSetup.ReadMessage(*pxMessage), "Invalid message size."))
            return true;
        m_xSetup = xSetup;
        // A random part of the interval spreads the first checks, so triggers set up in the same
        // frame do not all test together. A unit value of 0.25 gives a first wait of 0.05 s.
        m_fCheckTimer = Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary()) * CHECK_SECONDS;
        m_bSetupReceived = true;
        return true;
    }
    default:
        return Tevra_Entity_Client::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_LookAtTrigger::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_LookAtTrigger::Update()
{
    if (IsDestroyPending())
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (!m_bSetupReceived)
    {
        m_fRequestTimer -= fFrameTime;
        if (m_fRequestTimer <= 0.0f)
        {
            m_fRequestTimer = REQUEST_SECONDS;
            RequestSetup();
        }
        return;
    }
    if (!m_xSetup.m_bActive || m_xSetup.m_iWho == Tevra_LookAtSetupMessage::WHO_NO_PLAYERS)
        return;
    m_fCheckTimer -= fFrameTime;
    if (m_fCheckTimer > 0.0f)
        return;
    // The timer restarts at the full interval and drops any overshoot, so a long frame gives one
    // check: with 0.05 s left, a 0.3 s frame counts once and then waits 0.2 s.
    m_fCheckTimer = CHECK_SECONDS;
    Count();
}

void Tevra_ClientEntity_LookAtTrigger::Count()
{
    const s32 iOld = m_iLookers;
    m_iLookers = 0;
    // CameraLooks may switch the current camera for its projection, so the index is remembered
    // here and put back after the loop.
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
    {
        const Tevra_Entity* pxPlayer = Tevra_Entity_System::GetPlayer(u);
        // The first index without a player ends the loop, so players are taken to fill the indices
        // from 0 without gaps.
        if (!pxPlayer)
            break;
        // Widening to 64 bits keeps the sum from overflowing, whatever number the message carried.
        // With first player GUID 1000, a setup naming player 2 matches GUID 1002.
        const bool bThisPlayer = m_xSetup.m_iWho == Tevra_LookAtSetupMessage::WHO_ANY_PLAYER ||
                                 static_cast<s64>(pxPlayer->GetGuid()) ==
                                     static_cast<s64>(m_xSetup.m_iWho) + TEVRA_GUID_FIRST_PLAYER;
        if (bThisPlayer && CameraLooks(u))
            ++m_iLookers;
    }
    if (uCurrent < TEVRA_MAX_NO_OF_CAMERAS)
        Tevra_Camera::SetCurrentCamera(uCurrent);
    if (m_iLookers != iOld)
        ReportChange(iOld, m_iLookers);
}

bool Tevra_ClientEntity_LookAtTrigger::CameraLooks(u32 uCamera) const
{
    // The tests run in sequence and the first failure ends them, so the line test is asked only
    // for a camera that has passed the rest.
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(uCamera);
    Tevra_Vector_3 xDirection;
    f32 fDistance = 0.0f;
    Tevra_LookAtConditions::ToPoint(rxCamera.m_xPosition, m_xSetup.m_xPosition, xDirection, fDistance);

    f32 fMin = m_xSetup.m_fMinDistance;
    f32 fMax = m_xSetup.m_fMaxDistance;
    // A scale of 0.5 turns a range of 2 to 10 into 4 to 20. A scale of zero or less leaves the
    // range alone, which also avoids a division by zero.
    if (m_xSetup.m_bZoomScaling && rxCamera.m_fLODScale > 0.0f)
    {
        fMin /= rxCamera.m_fLODScale;
        fMax /= rxCamera.m_fLODScale;
    }
    if (fDistance < fMin || fDistance > fMax)
        return false;

    if (!m_xSetup.m_bUseScreenArea)
    {
        const Tevra_Matrix& xOrientation = rxCamera.m_xOrientation;
        const Tevra_Vector_3 xLook(xOrientation.Get(0, 2), xOrientation.Get(1, 2), xOrientation.Get(2, 2));
        // Both directions point away from the camera, so looking straight at the point gives 1.
        // With A = 0.9 and B = 1, a camera 20 degrees off (0.94) passes and one 30 degrees off
        // (0.87) fails.
        const f32 fCosine = xDirection.DotProduct(xLook);
        if (fCosine < m_xSetup.m_fValueA || fCosine > m_xSetup.m_fValueB)
            return false;
    }
    else
    {
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Vector_3 xScreen = m_xSetup.m_xPosition;
        Tevra_Camera::ProjectToScreen(xScreen, false);
        if (xScreen.z < 0.0f)
            return false;
        const f32 fX = std::fabs(xScreen.x - 0.5f);
        const f32 fY = std::fabs(xScreen.y - 0.5f);
        // Both limits are half-widths measured from the screen centre at 0.5. With A = 0.2 the
        // live half-width is 0.4, so x and y must lie in 0.1 to 0.9. With B = 0.5 the centre
        // half-width is 0.25: (0.6, 0.6) is rejected, while (0.6, 0.8) passes because only one
        // axis is inside the centre.
        const f32 fLive = (1.0f - m_xSetup.m_fValueA) * 0.5f;
        const f32 fCentre = m_xSetup.m_fValueB * 0.5f;
        if (fX > fLive || fY > fLive || (fX < fCentre && fY < fCentre))
            return false;
    }

    if (!Tevra_LookAtConditions::IsOnFacingSide(m_xSetup.m_fFacingCosine, xDirection, m_xSetup.m_xFacingDirection))
        return false;
    return !m_xSetup.m_bLineOfSight ||
           !Tevra_LookAtConditions::IsLineBlocked(rxCamera.m_xPosition, xDirection, fDistance);
}

void Tevra_ClientEntity_LookAtTrigger::ReportChange(s32 iOld, s32 iNew)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_LOOKAT_COUNTCHANGE, Tevra_LookAtCountChangeMessage::DATA_BYTES,
                                     GetClassification());
    if (!pxMessage)
        return;
    Tevra_LookAtCountChangeMessage xChange;
    xChange.m_iOldCount = iOld;
    xChange.m_iNewCount = iNew;
    // The message was created with exactly the record's size, which the record's ReadMessage
    // insists on.
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), pxMessage->GetDataSize());
    xChange.Write(xWriter);
    pxMessage->SetGuaranteed(true);
    SendToServerHalf(pxMessage);
}

void Tevra_ClientEntity_LookAtTrigger::SendToServerHalf(Tevra_Message* pxMessage)
{
    // The message must not be null; both callers test it first. The two halves share one GUID, so
    // the entity's own GUID addresses its server half.
    pxMessage->SetTo(GetGuid());
    pxMessage->SetFrom(Tevra_Network::GetClientGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}
