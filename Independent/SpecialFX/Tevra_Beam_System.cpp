/*
 * Keeps the live beams in a fixed pool, moves and fades them each update and draws them for each
 * active camera that may see them. s_axBeams holds the records and s_apxBeams orders pointers to
 * them: the first s_uBeamCount are live and the rest are free. Creating a beam takes the first
 * free pointer, and removing one swaps pointers. Initialise must run before the first CreateBeam,
 * because the pointers are null until EmptyTable sets them. Beams come from local calls or from
 * HandleBeamMessage, which checks a message's data and then uses the same CreateBeam.
 */
#include "Independent/SpecialFX/Tevra_Beam_System.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/Tevra_Beam.h"
#include "Independent/SpecialFX/Tevra_BeamCreateData.h"
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

#include <cmath>

namespace
{
Tevra_Beam s_axBeams[TEVRA_MAX_NO_OF_BEAMS];
Tevra_Beam* s_apxBeams[TEVRA_MAX_NO_OF_BEAMS];
u32 s_uBeamCount = 0;
u32 s_uNextBeamID = 1;
s32 s_iBeamTexture = Tevra_TextureManagement::TEVRA_TEXTURE_NONE;
Tevra_Beam_System::ProjectHooks s_xBeamHooks;

// The position of a live beam in the table, or the count when it is not there.
u32 FindIndex(u32 uBeamID)
{
    for (u32 u = 0; u < s_uBeamCount; ++u)
        if (s_apxBeams[u]->m_uBeamID == uBeamID)
            return u;
    return s_uBeamCount;
}

// Swaps with the last live entry, so the order of live beams changes.
void RemoveAt(u32 uIndex)
{
    // Pointers are swapped, not records: a beam from a message points at the template inside its
    // own record, and a creator's pointer must stay on its beam. With 5 live beams, removing index
    // 1 puts the fifth beam at 1 and the freed record at 4, where the next CreateBeam finds it.
    Tevra_Beam* pxBeam = s_apxBeams[uIndex];
    pxBeam->m_uBeamID = 0;
    pxBeam->m_pxTemplate = nullptr;
    --s_uBeamCount;
    s_apxBeams[uIndex] = s_apxBeams[s_uBeamCount];
    s_apxBeams[s_uBeamCount] = pxBeam;
}

// Resets every record, live or not, and points each table entry at its own record again, undoing
// the swaps of RemoveAt. A beam pointer kept from before now leads to a cleared record.
void EmptyTable()
{
    for (u32 u = 0; u < TEVRA_MAX_NO_OF_BEAMS; ++u)
    {
        s_axBeams[u] = Tevra_Beam();
        s_apxBeams[u] = &s_axBeams[u];
    }
    s_uBeamCount = 0;
}

u32 TakeBeamID()
{
    const u32 uID = s_uNextBeamID++;
    if (s_uNextBeamID == 0) // after four billion beams: 0 means none
        s_uNextBeamID = 1;
    return uID;
}
} // namespace

void Tevra_Beam_System::SetProjectHooks(const ProjectHooks& rxHooks)
{
    s_xBeamHooks = rxHooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Beam_System::Initialise
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Beam_System::Initialise()
{
    // A failed load is reported but does not stop the start-up. GetLastTextureLoaded has to follow
    // the load directly, since another load in between would change its answer.
    if (TEVRA_VERIFY(Tevra_TextureManagement::LoadFileInGroup(BEAM_TILE_FILE, Tevra_TextureManagement::LOAD_GROUP_PERMANENT),
                     "Failed to load beams tiled texture file."))
        s_iBeamTexture = Tevra_TextureManagement::GetLastTextureLoaded();
    else
        s_iBeamTexture = Tevra_TextureManagement::TEVRA_TEXTURE_NONE;
    // Fills the pointer table, so it comes before the handler that can create beams is registered.
    ResetLevel();
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_BEAM_CREATE, &HandleBeamMessage);
    if (s_xBeamHooks.pfnInitialiseBeamTemplates)
        s_xBeamHooks.pfnInitialiseBeamTemplates();
}

void Tevra_Beam_System::Shutdown()
{
    ResetLevel();
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_BEAM_CREATE, nullptr);
    s_iBeamTexture = Tevra_TextureManagement::TEVRA_TEXTURE_NONE;
}

void Tevra_Beam_System::ResetLevel()
{
    // The hook runs first, while the game can still find its beams by ID.
    if (s_xBeamHooks.pfnResetLevel)
        s_xBeamHooks.pfnResetLevel();
    EmptyTable();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Beam_System::InitialiseTemplates
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Beam_System::InitialiseTemplates(Tevra_BeamTemplate* pxTemplates, u32 uNumTemplates)
{
    for (u32 u = 0; pxTemplates && u < uNumTemplates; ++u)
    {
        TEVRA_ASSERT(pxTemplates[u].iTileHandle == Tevra_BeamTemplate::INVALID_TILE,
                     "This beam template has been given its tile already.");
        // A failed lookup leaves INVALID_TILE in the template, which is what CreateBeam tests to
        // refuse it.
        pxTemplates[u].iTileHandle = Tevra_TiledTextureManagement::FindTile(pxTemplates[u].m_uTileKey);
        TEVRA_ASSERT_FORMATTED(pxTemplates[u].iTileHandle != Tevra_BeamTemplate::INVALID_TILE,
                               ("Failed to find tile info for tile with hash ID 0x%08X. No beams using this template "
                                "can be created.",
                                pxTemplates[u].m_uTileKey));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Beam_System::CreateBeam
// ---------------------------------------------------------------------------------------------------------------
Tevra_Beam* Tevra_Beam_System::CreateBeam(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd,
                                          const Tevra_BeamTemplate& rxTemplate)
{
    if (!TEVRA_VERIFY(s_uBeamCount < TEVRA_MAX_NO_OF_BEAMS,
                      "Too many beams! Consider increasing your project's/platform's TEVRA_MAX_NO_OF_BEAMS value."))
        return nullptr;
    if (rxTemplate.iTileHandle == Tevra_BeamTemplate::INVALID_TILE)
        return nullptr;
    const Tevra_Vector_3 xSpan = xEnd - xStart;
    // The limit is on the squared length, so 1e-6 stands for 1 mm. It also keeps Normalise below
    // away from a zero vector, and a NaN coordinate fails it, as comparisons with NaN are false.
    if (!TEVRA_VERIFY(xSpan.MagnitudeSquared() >= 1e-6f, "Tried to create a zero length beam."))
        return nullptr;

    // A slot and an ID are taken only after the checks have passed, so a refused beam uses up
    // neither. The record is reset whole because it may still hold the scales and viewers of the
    // beam before.
    Tevra_Beam* pxBeam = s_apxBeams[s_uBeamCount++];
    *pxBeam = Tevra_Beam();
    // The template is kept by address, so it must outlive the beam, and later changes to its
    // speeds, widths or colours show in live beams. The fade rate is copied below, so a later
    // change to that reaches new beams only.
    pxBeam->m_pxTemplate = &rxTemplate;
    pxBeam->m_xStart = xStart;
    pxBeam->m_xDirection = xSpan;
    // Normalise scales the direction to unit length in place and returns the length it had: a span
    // of (3, 0, 4) becomes (0.6, 0, 0.8) with length 5.
    pxBeam->m_fLength = pxBeam->m_xDirection.Normalise();
    TEVRA_ASSERT(pxBeam->m_fLength > 0.f, "Zero length beam");
    pxBeam->m_fFadeRate = rxTemplate.m_fFadeRate;
    pxBeam->m_uBeamID = TakeBeamID();
    return pxBeam;
}

void Tevra_Beam_System::DestroyBeam(u32 uBeamID)
{
    if (uBeamID == 0)
        return;
    // An ID below the next one but not in the table belongs to a beam that has already gone; that
    // is normal, and the call then does nothing.
    TEVRA_ASSERT(uBeamID < s_uNextBeamID, "Invalid beam ID.");
    const u32 uIndex = FindIndex(uBeamID);
    if (uIndex < s_uBeamCount)
        RemoveAt(uIndex);
}

void Tevra_Beam_System::AdvanceBeam(u32 uBeamID, f32 fSeconds)
{
    if (uBeamID == 0)
        return;
    TEVRA_ASSERT(uBeamID < s_uNextBeamID, "Unexpected beam ID");
    const u32 uIndex = FindIndex(uBeamID);
    if (uIndex >= s_uBeamCount)
        return;
    Tevra_Beam* pxBeam = s_apxBeams[uIndex];
    // A negative value means no time is pending. Calls before the next update add up: 0.1 and then
    // 0.2 make 0.3 s. Passing 0 alone holds the beam still for that one update.
    if (pxBeam->m_fPendingTime < 0.0f)
        pxBeam->m_fPendingTime = 0.0f;
    pxBeam->m_fPendingTime += fSeconds;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Beam_System::Update
//   A beam whose life runs out is removed; the beam swapped into its place is looked at next.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Beam_System::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    u32 u = 0;
    while (u < s_uBeamCount)
    {
        Tevra_Beam* pxBeam = s_apxBeams[u];
        f32 fTime = fFrameTime;
        if (pxBeam->m_fPendingTime >= 0.0f)
        {
            fTime = pxBeam->m_fPendingTime;
            pxBeam->m_fPendingTime = -1.0f;
        }
        // With a fade rate of 4 and a 0.05 s frame, life falls by 0.2, from 1 to 0.8. At a rate of
        // 0 the beam stays until it is destroyed or the table is emptied.
        pxBeam->m_fLife -= pxBeam->m_fFadeRate * fTime;
        if (pxBeam->m_fLife <= 0.0f)
        {
            RemoveAt(u);
            continue;
        }
        // The end point is not stored, so the length changes by the end's move less the start's.
        // At speeds of 100 and 300 over 0.05 s the start moves 5, the end 15, and the length grows
        // by 10.
        const f32 fStartMove = pxBeam->m_pxTemplate->m_fStartSpeed * pxBeam->m_fSpeedScale * fTime;
        pxBeam->m_xStart += pxBeam->m_xDirection * fStartMove;
        pxBeam->m_fLength += pxBeam->m_pxTemplate->m_fEndSpeed * pxBeam->m_fSpeedScale * fTime - fStartMove;
        ++u;
    }
}

bool Tevra_Beam_System::IsVisibleTo(const Tevra_Beam& rxBeam, Tevra_Guid uCameraIgnore)
{
    if (rxBeam.m_bHidden || uCameraIgnore == rxBeam.m_uHiddenFromGuid)
        return false;
    // An unregistered viewer puts no limit on who sees the beam; any other viewer shows it just to
    // cameras that ignore that entity.
    return rxBeam.m_uViewerGuid == TEVRA_GUID_UNREGISTERED || rxBeam.m_uViewerGuid == uCameraIgnore;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Beam_System::Render
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Beam_System::Render()
{
    if (s_uBeamCount == 0)
        return;
    // The loop below changes the current camera, which other code shares, so the index is kept
    // here and put back at the end.
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    Tevra_Platform_Beam::BeginBeams(s_iBeamTexture);
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        Tevra_Camera::SetCurrentCamera(uCamera);
        if (!Tevra_Camera::IsCameraActive())
            continue;
        Tevra_Platform_Beam::SetCamera();
        const Tevra_Guid uIgnore = Tevra_Camera::GetCurrent().m_uEntityToIgnore;
        for (u32 u = 0; u < s_uBeamCount; ++u)
            if (IsVisibleTo(*s_apxBeams[u], uIgnore))
                Tevra_Platform_Beam::DrawBeam(*s_apxBeams[u]);
    }
    Tevra_Platform_Beam::EndBeams();
    if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Beam_System::HandleBeamMessage
//   The beam takes its own copy of the template (the message goes back to the pool once handled) and finds its
//   tile by the key on this machine.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Beam_System::HandleBeamMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != TEVRA_MSG_BEAM_CREATE)
        return false;
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "beam message from a client");
    Tevra_BeamCreateData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
    // Finite coordinates can still give an infinite square: 1e20 squared is past the largest f32,
    // about 3.4e38.
    const f32 fSpanSquared = (xData.m_xEnd - xData.m_xStart).MagnitudeSquared();
    if (!std::isfinite(fSpanSquared))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "beam message with points out of range");
    // What CreateBeam asserts on is the sender's fault here.
    if (fSpanSquared < 1e-6f)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "beam message with a zero length beam");
    if (s_uBeamCount >= TEVRA_MAX_NO_OF_BEAMS)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "beam message past the most beams this machine holds");
    xData.m_xTemplate.iTileHandle = Tevra_TiledTextureManagement::FindTile(xData.m_xTemplate.m_uTileKey);
    if (xData.m_xTemplate.iTileHandle == Tevra_BeamTemplate::INVALID_TILE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "beam message names no beam tile");
    Tevra_Beam* pxBeam = CreateBeam(xData.m_xStart, xData.m_xEnd, xData.m_xTemplate);
    if (!pxBeam)
        return true;
    // CreateBeam left m_pxTemplate on the local xData, which ends with this function, so it has to
    // be moved to the beam's own copy before returning. The copy comes after CreateBeam because
    // that resets the record.
    pxBeam->m_xOwnTemplate = xData.m_xTemplate;
    pxBeam->m_pxTemplate = &pxBeam->m_xOwnTemplate;
    if (xData.m_fFadeRate > 0.0f)
        pxBeam->m_fFadeRate = xData.m_fFadeRate;
    return true;
}

void Tevra_Beam_System::SendCreateBeam(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd,
                                       const Tevra_BeamTemplate& rxTemplate, Tevra_Guid uSender, f32 fFadeRate)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_BEAM_CREATE, Tevra_BeamCreateData::BYTES, 0);
    // When no message can be had, the beam is not sent and the caller is not told.
    if (!pxMessage)
        return;
    Tevra_BeamCreateData xData;
    xData.m_xStart = xStart;
    xData.m_xEnd = xEnd;
    xData.m_xTemplate = rxTemplate;
    xData.m_fFadeRate = fFadeRate;
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetTo(TEVRA_GUID_ALLOTHERCLIENTS);
    pxMessage->SetFrom(uSender);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

u32 Tevra_Beam_System::GetNumBeams()
{
    return s_uBeamCount;
}

Tevra_Beam* Tevra_Beam_System::GetBeamAt(u32 uIndex)
{
    return uIndex < s_uBeamCount ? s_apxBeams[uIndex] : nullptr;
}

Tevra_Beam* Tevra_Beam_System::FindBeam(u32 uBeamID)
{
    // The count stands for not found, as in FindIndex, so ID 0 and a beam that has gone both give
    // null.
    const u32 uIndex = uBeamID ? FindIndex(uBeamID) : s_uBeamCount;
    return uIndex < s_uBeamCount ? s_apxBeams[uIndex] : nullptr;
}

u32 Tevra_Beam_System::GetNextBeamID()
{
    return s_uNextBeamID;
}

s32 Tevra_Beam_System::GetBeamTexture()
{
    return s_iBeamTexture;
}
