/*
 * Draws a pane of glass on the client, tests lines against it and breaks it when a message says
 * so. The pane arrives as a record, through ReadCreateData and SetRecord or from the server entity
 * in CopyFromServer; both ways end in RecomputeDerivedData, since the centre, radius and box
 * follow from the pane. Render works out which cameras see it, then draws it or queues it. The
 * drawing itself and the smash effect are left to hooks shared by all panes; with none set, those
 * steps do nothing.
 */
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Glass/Tevra_GlassMessages.h"
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
Tevra_ClientEntity_Glass::Hooks s_xHooks;

// A message's record, or a report when its size is not the record's.
template <class Record> bool ReadRecord(const Tevra_Message& rxMessage, Record& rxRecord, const char* pcWhat)
{
    // The size is compared first, so a short message is never read into the record.
    if (rxMessage.GetDataSize() == Record::SIZE && Tevra_ReadMessageData(rxMessage, rxRecord))
        return true;
    return Tevra_Network_SenderCheck::Refuse(rxMessage, pcWhat);
}
} // namespace

void Tevra_ClientEntity_Glass::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const Tevra_ClientEntity_Glass::Hooks& Tevra_ClientEntity_Glass::GetHooks()
{
    return s_xHooks;
}

Tevra_ClientEntity_Glass::Tevra_ClientEntity_Glass()
{
    SetClassification(TevraEntityClass_Glass);
    RecomputeDerivedData();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_Glass::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_Glass::HandleMessage(Tevra_Message* pxMessage)
{
    // A pane already waiting to be destroyed swallows every message, so a second smash cannot play
    // the sound and effect again.
    if (IsDestroyPending())
        return true;
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_GLASS_SMASH:
    {
        Tevra_GlassSmash xSmash;
        if (ReadRecord(*pxMessage, xSmash, "glass smash of the wrong size"))
        {
            // This smash gives no point of impact, so the pane breaks from its middle (0.5, 0.5),
            // along its third axis or against it.
            const Tevra_Vector_3 xNormal = m_xPane.GetAxis(2);
            Shatter(xSmash.m_fStrength, 0.5f, 0.5f, xSmash.IsAlongNormal() ? xNormal : xNormal * -1.0f, true);
        }
        return true;
    }
    case TEVRA_MSG_GLASS_BREAKAT:
        return true;
    case TEVRA_MSG_GLASS_BREAKWITHIMPULSE:
    {
        Tevra_GlassBreakWithImpulse xBreak;
        if (ReadRecord(*pxMessage, xBreak, "glass break of the wrong size"))
            Shatter(xBreak.m_fStrength, xBreak.m_fU, xBreak.m_fV, xBreak.m_xDirection, false);
        return true;
    }
    case TEVRA_MSG_GLASS_COPYFROMSERVER:
        CopyFromServer();
        return true;
    default:
        return Tevra_ClientEntity_StaticObject::HandleMessage(pxMessage);
    }
}

// The sound of the glass's shape sound entry, then the effect; the pane goes.
void Tevra_ClientEntity_Glass::Shatter(f32 fStrength, f32 fU, f32 fV, const Tevra_Vector_3& xDirection, bool bWholePane)
{
    static const u32 s_uSmashSoundHash = Tevra_HashName(SMASH_SOUND_NAME);
    // A missing sound entry only makes the break silent; the effect and the removal still follow.
    if (const Tevra_Shapes::ShapeSound* pxSound = Tevra_Shapes::FindShapeSound(s_uSmashSoundHash))
        Tevra_Sound_System::PlayOneShotSound3D(static_cast<s32>(pxSound->uSoundID), &m_xCentre, -1.0f, -1.0f, 1.0f, 1.0f);
    // Runs before Destroy because the hook is handed the pane itself.
    if (s_xHooks.pfnSmashEffect)
        s_xHooks.pfnSmashEffect(*this, fStrength, fU, fV, xDirection, bWholePane);
    Destroy();
}

void Tevra_ClientEntity_Glass::CopyFromServer()
{
    // Without a server entity of this GUID the pane keeps its present values, and the derived data
    // is simply worked out from them again.
    if (const Tevra_ServerEntity_Glass* pxServer = Tevra_ServerEntity_Glass::FindEntity(GetGuid(), true))
    {
        const Tevra_GlassRecord& rxRecord = pxServer->GetRecord();
        m_xPane = rxRecord.m_xPane;
        m_iGlassValue = rxRecord.m_iGlassValue;
        m_uColour = rxRecord.m_uColour;
        std::copy(std::begin(rxRecord.m_afU), std::end(rxRecord.m_afU), m_afU);
        std::copy(std::begin(rxRecord.m_afV), std::end(rxRecord.m_afV), m_afV);
        m_iTexture = Tevra_TextureManagement::RequestTexture(rxRecord.m_xTextureName.GetText(),
                                                             Tevra_TextureManagement::GetLoadGroup());
    }
    RecomputeDerivedData();
}

void Tevra_ClientEntity_Glass::SetRecord(const Tevra_GlassRecord& xRecord)
{
    m_xPane = xRecord.m_xPane;
    m_iGlassValue = xRecord.m_iGlassValue;
    m_uColour = xRecord.m_uColour;
    std::copy(std::begin(xRecord.m_afU), std::end(xRecord.m_afU), m_afU);
    std::copy(std::begin(xRecord.m_afV), std::end(xRecord.m_afV), m_afV);
    TakeTexture(xRecord.m_xTextureName);
    RecomputeDerivedData();
}

// A texture seen for the first time is loaded at once: the pane is drawn from its first frame.
void Tevra_ClientEntity_Glass::TakeTexture(const Tevra_String& xName)
{
    // Stays at -1, no texture, when the name is empty.
    m_iTexture = -1;
    if (xName.IsEmpty())
        return;
    bool bIsNew = false;
    m_iTexture = Tevra_TextureManagement::RequestTexture(xName.GetText(), Tevra_TextureManagement::GetLoadGroup(), &bIsNew);
    if (bIsNew)
        Tevra_TextureManagement::LoadPendingTextures();
}

bool Tevra_ClientEntity_Glass::ReadCreateData(Tevra_RecordReader& rxReader)
{
    const u32 uBytes = rxReader.GetRemaining();
    const u8* pucData = rxReader.ReadSpan(uBytes);
    if (!pucData)
        return false;
    // The stream covers all the bytes left in the reader. The record is read into a local and
    // handed on only if the read succeeds, so a failed one leaves the pane unchanged.
    Tevra_Chunk_MemoryStream xStream(uBytes, static_cast<const void*>(pucData));
    Tevra_GlassRecord xRecord;
    const bool bRead = xRecord.Read(xStream);
    xStream.Abandon();
    if (!bRead)
        return false;
    SetRecord(xRecord);
    return true;
}

void Tevra_ClientEntity_Glass::RecomputeDerivedData()
{
    m_xCentre = m_xPane.GetCentre();
    // The distance from the centre to the pane's origin. With the origin at a corner of a 4 by 3
    // pane this is 2.5, half the diagonal, so the sphere reaches all four corners.
    m_fRadius = (m_xPane.m_xOrigin - m_xCentre).Magnitude();
    Tevra_Vector_3 axCorners[4];
    m_xPane.GetCorners(axCorners);
    // Starts as a box of no size on the first corner; starting from the world origin would stretch
    // it to include that point.
    m_xBoundingBox = Tevra_BoundingBox(axCorners[0].x, axCorners[0].x, axCorners[0].y, axCorners[0].y, axCorners[0].z,
                                       axCorners[0].z);
    for (const Tevra_Vector_3& rxCorner : axCorners)
        m_xBoundingBox.AddPoint(rxCorner);
    // Forgets the module index that Render passes on, since it belonged to the earlier centre.
    m_iModule = -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_Glass::Render
//   A camera sees the pane when the sphere around it is in its frustum and a module visible to it holds the
//   centre; each camera is made current for its test and the current one is restored.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_Glass::Render()
{
    const u32 uCurrentCamera = Tevra_Camera::GetCurrentCameraIndex();
    const Tevra_BoundingBox xCentreBox(m_xCentre.x, m_xCentre.x, m_xCentre.y, m_xCentre.y, m_xCentre.z, m_xCentre.z);
    u32 uMask = 0;
    bool bSwitched = false;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras() && uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        if (!Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        // The tests below take no camera index, so the camera has to be current. Switching only
        // when it differs saves the restore when no switch took place.
        if (uCamera != Tevra_Camera::GetCurrentCameraIndex())
        {
            Tevra_Camera::SetCurrentCamera(uCamera);
            bSwitched = true;
        }
        // The frustum test comes first, so the module search is skipped for a camera that cannot
        // see the sphere. Cameras 0 and 2 seeing the pane give a mask of 1 + 4 = 5.
        if (Tevra_Camera::IsSphereInFrustum(m_xCentre, m_fRadius) &&
            Tevra_Module_System::FindModuleContaining(xCentreBox, m_iModule))
            uMask |= 1u << uCamera;
    }
    if (bSwitched && uCurrentCamera < TEVRA_MAX_NO_OF_CAMERAS)
        Tevra_Camera::SetCurrentCamera(uCurrentCamera);
    // Stored before the early return, so a pane that no camera sees records 0 and not an earlier
    // mask.
    m_uLastCameraMask = uMask;
    if (uMask == 0)
        return;
    // With sorted rendering active the pane is only queued with its mask; DrawQueuedGlass is the
    // way back to DrawPane.
    if (Tevra_SortedRender::IsActive())
        Tevra_SortedRender::AddGlass(this, uMask);
    else
        DrawPane(uMask);
}

void Tevra_ClientEntity_Glass::DrawPane(u32 uCameraMask)
{
    if (s_xHooks.pfnDrawPane)
        s_xHooks.pfnDrawPane(*this, uCameraMask);
}

Tevra_Vector_3 Tevra_ClientEntity_Glass::QueuedGlassCentre(const void* pGlass)
{
    // The pointer must have been made from a Tevra_ClientEntity_Glass pointer: a cast back from
    // void does not adjust an address taken from a base class.
    return pGlass ? static_cast<const Tevra_ClientEntity_Glass*>(pGlass)->m_xCentre : Tevra_Vector_3();
}

void Tevra_ClientEntity_Glass::DrawQueuedGlass(void* pGlass, u32 uCameraMask)
{
    if (pGlass)
        static_cast<Tevra_ClientEntity_Glass*>(pGlass)->DrawPane(uCameraMask);
}

bool Tevra_ClientEntity_Glass::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    // The pane itself is tested, not its bounding box, and the GUID goes along to identify this
    // entity.
    return m_xPane.TestLine(xQuery, rxResult, GetGuid());
}
