/*
 * Turns the checked actor records of a cutscene into live actors and moves them along their
 * tracks. An actor is made by Create, filled by ReadRecord, put in its first state by Start, then
 * driven by Update with a time step until Finish. FollowTracks moves the local clock, picks the
 * current track and sets the position; cameras, characters and props add their orientation after
 * it, so it has to run first. Cameras write the result to the engine's camera, characters hand
 * theirs to an animation instance, and props draw a shape. A character's animation runs on the
 * cutscene's timer, not on the actor's local clock.
 */
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Attachment.h"
#include "Independent/Cutscene/Tevra_Cutscene_Event.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <algorithm>
#include <cmath>

Tevra_Cutscene_Actor* Tevra_Cutscene_Actor::Create(s32 iType, Tevra_Cutscene* pxCutscene)
{
    // The project is asked first, so a game can add actor types and also replace the four built in
    // here; null from it means the engine's own types apply. The caller gets a new object, or null
    // for a type that neither side knows.
    if (Tevra_Cutscene_Actor* pxActor = Tevra_Project_Cutscene::CreateActor(iType, pxCutscene))
        return pxActor;
    switch (iType)
    {
    case CAMERA:
        return TEVRA_NEW Tevra_Cutscene_CameraActor(pxCutscene);
    case MARKER:
        return TEVRA_NEW Tevra_Cutscene_Actor(MARKER, pxCutscene);
    case CHARACTER:
        return TEVRA_NEW Tevra_Cutscene_CharacterActor(pxCutscene);
    case PROP:
        return TEVRA_NEW Tevra_Cutscene_PropActor(pxCutscene);
    default:
        Tevra_InputRefusal::Report("Unknown actor type %d", static_cast<int>(iType));
        return nullptr;
    }
}

Tevra_Cutscene_Actor::Tevra_Cutscene_Actor(s32 iType, Tevra_Cutscene* pxCutscene) : m_iType(iType), m_pxCutscene(pxCutscene)
{
}

Tevra_Cutscene_Actor::~Tevra_Cutscene_Actor() = default;

// A refused track does not stop the read: the others are still added, and the false result tells
// the caller that something was left out.
bool Tevra_Cutscene_Actor::ReadRecord(const Tevra_CutsceneActorRecord& rxRecord)
{
    m_xName = rxRecord.m_xName;
    m_uGuid = rxRecord.m_uGUID;
    // 999 stands for no linked entity, and a record's 0 is turned into it so that ShowLinkedEntity
    // has one value to test.
    m_uLinkedEntityGuid = rxRecord.m_uLinkedEntityGUID == 0 ? 999 : rxRecord.m_uLinkedEntityGUID;
    m_uFlags = rxRecord.m_uFlags;
    bool bAll = true;
    for (const Tevra_CutsceneTrackRecord& rxTrack : rxRecord.m_xTracks)
    {
        auto pxTrack = std::make_unique<Tevra_Cutscene_Track>();
        if (!pxTrack->SetFromRecord(rxTrack))
        {
            Tevra_InputRefusal::Report("Cutscene actor '%s': a track without pivots is refused", m_xName.c_str());
            bAll = false;
            continue;
        }
        AddTrack(std::move(pxTrack));
    }
    return bAll;
}

void Tevra_Cutscene_Actor::AddTrack(std::unique_ptr<Tevra_Cutscene_Track> pxTrack)
{
    // Null tracks and tracks without points are dropped here.
    if (pxTrack && pxTrack->GetNumberOfPoints() > 0)
        m_xTracks.push_back(std::move(pxTrack));
}

f32 Tevra_Cutscene_Actor::GetLength() const
{
    // The end of the last track counts as the end of the actor, which relies on the tracks having
    // been added in order of time.
    return m_xTracks.empty() ? 0.0f : m_xTracks.back()->GetEndTime();
}

const Tevra_Cutscene_Track* Tevra_Cutscene_Actor::GetCurrentTrack() const
{
    return m_uCurrentTrack < m_xTracks.size() ? m_xTracks[m_uCurrentTrack].get() : nullptr;
}

const Tevra_Cutscene_Track* Tevra_Cutscene_Actor::GetNextTrack() const
{
    return m_uCurrentTrack + 1 < m_xTracks.size() ? m_xTracks[m_uCurrentTrack + 1].get() : nullptr;
}

// A level object the actor stands in for is hidden while the cutscene plays (on the machine that has its server
// half); a GUID that names none here is passed over.
void Tevra_Cutscene_Actor::ShowLinkedEntity(bool bShow) const
{
    if (m_uLinkedEntityGuid == 999 || !Tevra_Network::IsServer())
        return;
    if (Tevra_ServerEntity_PhysicalObject* pxObject = Tevra_ServerEntity_PhysicalObject::FindEntity(m_uLinkedEntityGuid))
        pxObject->SetHiddenState(!bShow);
}

void Tevra_Cutscene_Actor::Start()
{
    // Everything FollowTracks carries from one update to the next is reset, so a cutscene can be
    // started again. NOWHERE marks an actor that has not been placed yet; the camera tests for it
    // before it looks at a target.
    m_uCurrentTrack = 0;
    m_xOrientation.SetIdentity();
    m_xPosition = Tevra_Vector_3(NOWHERE, NOWHERE, NOWHERE);
    m_bHidden = false;
    m_fLocalTime = 0.0f;
    ShowLinkedEntity(false);
}

void Tevra_Cutscene_Actor::Finish()
{
    ShowLinkedEntity(true);
}

void Tevra_Cutscene_Actor::FollowTracks(f32 fStep)
{
    // Without tracks the position stays as Start left it, and the callers test for the same case
    // before they use the current track.
    if (m_xTracks.empty())
        return;
    // A frozen actor keeps its local time and track, but its position is still read from the track
    // below.
    if (!(m_uFlags & FLAG_FROZEN))
    {
        const f32 fNewTime = m_fLocalTime + fStep;
        // A negative step can lead back into an earlier track, and the loop below only walks
        // forward, so the search begins again at the first. With tracks that begin at 0, 4 and 9,
        // a step of -5 from 9.5 gives 4.5: the index goes to 0 and then up to 1.
        if (fNewTime < m_fLocalTime)
            m_uCurrentTrack = 0;
        m_fLocalTime = fNewTime;
        // A loop and not a single test, because one long step may pass over a whole track: with
        // tracks beginning at 0, 4 and 9, a step of 6 from 3.5 gives 9.5 and moves the index from
        // 0 to 2.
        while (m_uCurrentTrack + 1 < m_xTracks.size() && m_fLocalTime >= m_xTracks[m_uCurrentTrack + 1]->GetFirstTime())
            ++m_uCurrentTrack;
    }
    // The clock above runs on while the actor is hidden, so once shown again it takes up its track
    // at the current time and not where it vanished.
    if (!m_bHidden)
        GetCurrentTrack()->GetPosition(m_fLocalTime, m_xPosition, GetNextTrack());
}

void Tevra_Cutscene_Actor::UpdateOrientation()
{
    if (const Tevra_Cutscene_Track* pxTrack = GetCurrentTrack())
        pxTrack->GetOrientation(m_fLocalTime, m_xOrientation, GetNextTrack());
}

void Tevra_Cutscene_Actor::Update(f32 fStep)
{
    // The base update sets no orientation, so a plain marker keeps the identity that Start gave
    // it.
    FollowTracks(fStep);
}

// ---------------------------------------------------------------------------------------------------------------
// Camera
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Cutscene_CameraActor::ReadRecord(const Tevra_CutsceneActorRecord& rxRecord)
{
    m_xTargetName = rxRecord.m_xTargetName;
    // Records from before version 13 carry 0 here, and a field of view that is not above 0 is
    // replaced by the project's default.
    m_fFieldOfView = rxRecord.m_fFieldOfView > 0.0f ? rxRecord.m_fFieldOfView : Tevra_Project_Cutscene::GetDefaultFieldOfView();
    return Tevra_Cutscene_Actor::ReadRecord(rxRecord);
}

void Tevra_Cutscene_CameraActor::Start()
{
    Tevra_Cutscene_Actor::Start();
    m_fCurrentFieldOfView = m_fFieldOfView;
    m_pxCameraAnimation = nullptr;
    // The target is looked up by name at each start; a camera with no target name, or whose target
    // is not found, follows the orientation of its own track.
    m_pxTarget = m_xTargetName.empty() ? nullptr : m_pxCutscene->FindActor(m_xTargetName.c_str());
    // The first camera to start takes the view when the cutscene has no current camera; later ones
    // find it taken and leave it alone.
    if (!m_pxCutscene->GetCurrentCameraActor())
        m_pxCutscene->SetCameraActor(this);
}

void Tevra_Cutscene_CameraActor::Update(f32 fStep)
{
    if (m_xTracks.empty())
        return;
    FollowTracks(fStep);
    // A target that has not moved yet this start (it updates after the camera) stands nowhere: the camera keeps to
    // its own track until it has a place to look at. A camera animation takes the view over unless it keeps the
    // target.
    const bool bLooks = !m_pxCameraAnimation || (m_uCameraAnimationFlags & CAMERA_ANIMATION_KEEP_TARGET);
    if (bLooks && m_pxTarget && m_pxTarget->GetNumberOfTracks() > 0 && m_pxTarget->GetPosition().x != NOWHERE)
    {
        const Tevra_Vector_3 xTarget = m_pxTarget->GetPosition();
        // With target and camera in the same place there is no direction to look in, so the last
        // orientation is kept.
        if (xTarget != m_xPosition)
            m_xOrientation.FromDirection(xTarget - m_xPosition);
        // A track that rolls lends the look its roll.
        const Tevra_Cutscene_Track* pxTrack = GetCurrentTrack();
        if (pxTrack && (pxTrack->GetTrackFlags() & Tevra_Cutscene_Track::FLAG_TRAVEL_WITH_ROLL))
        {
            Tevra_Matrix xTrackOrientation;
            pxTrack->GetOrientation(m_pxCutscene->GetTimer(), xTrackOrientation);
            // Only the z angle of the track's orientation is taken, so where the camera looks is
            // still decided by the target.
            const Tevra_Matrix xRoll = Tevra_Maths::MatrixOf(Tevra_Euler_3(0.0f, 0.0f, Tevra_Maths::AnglesOf(xTrackOrientation).z));
            m_xOrientation.Multiply(xRoll, m_xOrientation);
        }
    }
    else if (!m_bHidden)
        UpdateOrientation();
    // Runs after the look, because the offset is turned by the finished orientation, and before
    // WriteCamera, so that the engine's camera gets the moved view.
    if (m_pxCameraAnimation)
        ApplyCameraAnimation();
    // Cameras that are not current still follow their tracks, so a cut to one of them finds it in
    // the right place.
    if (m_pxCutscene->GetCurrentCameraActor() == this)
        WriteCamera();
}

void Tevra_Cutscene_CameraActor::SetCameraAnimation(s32 iNameIndex, f32 fStartTime, u32 uFlags)
{
    const std::string& rxName = m_pxCutscene->GetNameList(Tevra_CutsceneRecord::ANIMATION_NAMES).GetName(iNameIndex);
    m_pxCameraAnimation = rxName.empty() ? nullptr : Tevra_Hierarchy_System::FindAnimationByName(rxName.c_str());
    const f32 fTimer = m_pxCutscene->GetTimer();
    // The animation's age is measured from its start time, not from this call. With a start at 5.0
    // and the timer at 5.1 it begins 0.1 in; if the timer is at 5.35 at the next update, 0.25 is
    // added and the age is 0.35.
    m_fCameraAnimationTime = fTimer - fStartTime;
    m_fCameraAnimationLastStep = fTimer;
    m_uCameraAnimationFlags = uFlags;
}

// The animation's first bone moves the camera on from where its track and look put it.
void Tevra_Cutscene_CameraActor::ApplyCameraAnimation()
{
    const f32 fTimer = m_pxCutscene->GetTimer();
    m_fCameraAnimationTime += fTimer - m_fCameraAnimationLastStep;
    m_fCameraAnimationLastStep = fTimer;
    const f32 fDuration = m_pxCameraAnimation->NaturalLength;
    // The test for a finite time is needed because fmod of an infinity gives NaN, which the clamp
    // below would let through.
    if (fDuration > 0.0f && (m_uCameraAnimationFlags & CAMERA_ANIMATION_LOOP) && std::isfinite(m_fCameraAnimationTime))
        m_fCameraAnimationTime = std::fmod(m_fCameraAnimationTime, fDuration);
    // Bones are sampled by a fraction of the length. At time 5 in an animation of length 2, a
    // looping one has been wrapped to 1 and gives 0.5, while one that does not loop is held at its
    // end by 1.0. A length of 0 is replaced by 1 to avoid dividing by it.
    const f32 fU = std::clamp(m_fCameraAnimationTime / (fDuration > 0.0f ? fDuration : 1.0f), 0.0f, 1.0f);
    Tevra_Vector_3 xOffset(0.0f, 0.0f, 0.0f);
    Tevra_Quat xTurn;
    Tevra_Hierarchy_System::SampleBone(*m_pxCameraAnimation, 0, fU, &xOffset, &xTurn);
    m_xPosition += m_xOrientation.Transform(xOffset);
    Tevra_Matrix xTurnMatrix;
    xTurn.ToMatrix(xTurnMatrix);
    m_xOrientation.Multiply(xTurnMatrix, m_xOrientation);
}

void Tevra_Cutscene_CameraActor::WriteCamera() const
{
    if (Tevra_Camera::GetCurrentCameraIndex() == Tevra_Camera::NO_CURRENT_CAMERA)
        Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition(m_xPosition);
    Tevra_Camera::SetOrientation(m_xOrientation);
    // The letterbox scale applies only to a cutscene that has the control flag; otherwise the zoom
    // is 1.
    const f32 fZoom = (m_pxCutscene->GetFlags() & Tevra_Cutscene::FLAG_CONTROLS_CAMERA) ? Tevra_Cutscene_Event::GetLetterboxScale() : 1.0f;
    Tevra_Camera::SetProjectionHorizontal(m_fCurrentFieldOfView, fZoom);
}

// ---------------------------------------------------------------------------------------------------------------
// Character
// ---------------------------------------------------------------------------------------------------------------
Tevra_Cutscene_CharacterActor::Tevra_Cutscene_CharacterActor(Tevra_Cutscene* pxCutscene) : Tevra_Cutscene_Actor(CHARACTER, pxCutscene)
{
}

Tevra_Cutscene_CharacterActor::~Tevra_Cutscene_CharacterActor()
{
    // The attachments are destroyed while the animation instance still exists, since they belong
    // to the character that holds it.
    m_xAttachments.clear();
    TEVRA_DELETE(m_pxAnimation);
}

bool Tevra_Cutscene_CharacterActor::ReadRecord(const Tevra_CutsceneActorRecord& rxRecord)
{
    // The reader checked both indices against the cutscene's lists; a list of this cutscene is checked again, as
    // the actor may be read into another.
    const Tevra_CutsceneNameList& rxSkins = m_pxCutscene->GetNameList(Tevra_CutsceneRecord::SKIN_NAMES);
    const Tevra_CutsceneNameList& rxAnimations = m_pxCutscene->GetNameList(Tevra_CutsceneRecord::ANIMATION_NAMES);
    m_iSkinIndex = rxSkins.IsValidIndex(rxRecord.m_iSkinIndex) ? rxRecord.m_iSkinIndex : -1;
    m_iAnimationIndex = rxAnimations.IsValidIndex(rxRecord.m_iAnimationIndex) ? rxRecord.m_iAnimationIndex : -1;
    m_uAnimationFlags = rxRecord.m_uAnimationFlags;
    m_fTweenTime = rxRecord.m_fTweenTime;
    m_uRenderFlags = rxRecord.m_uRenderFlags;
    m_uTextureHash = rxRecord.m_uTextureHash;
    m_xAttachments.clear();
    // An attachment that cannot be made is passed over and does not change the result, which tells
    // only of the tracks.
    for (const Tevra_CutsceneAttachmentRecord& rxAttachment : rxRecord.m_xAttachments)
        if (Tevra_Cutscene_Attachment* pxAttachment = Tevra_Cutscene_Attachment::Create(this, rxAttachment.m_iType))
        {
            pxAttachment->ReadRecord(rxAttachment);
            m_xAttachments.emplace_back(pxAttachment);
        }
    return Tevra_Cutscene_Actor::ReadRecord(rxRecord);
}

void Tevra_Cutscene_CharacterActor::PostStart()
{
    // Start does not do this. A caller that leaves this step out would have attachments updated
    // and finished that were never started.
    for (const auto& rxAttachment : m_xAttachments)
        rxAttachment->Start();
}

Tevra_Cutscene_Attachment* Tevra_Cutscene_CharacterActor::FindAttachment(u32 uAttachmentID) const
{
    // If two attachments share an ID, the first in record order is found. An unknown ID gives
    // null, and SetAttachmentActive then does nothing.
    for (const auto& rxAttachment : m_xAttachments)
        if (rxAttachment->GetID() == uAttachmentID)
            return rxAttachment.get();
    return nullptr;
}

void Tevra_Cutscene_CharacterActor::SetAttachmentActive(u32 uAttachmentID, bool bActive)
{
    if (Tevra_Cutscene_Attachment* pxAttachment = FindAttachment(uAttachmentID))
        pxAttachment->SetActive(bActive);
}

const std::string& Tevra_Cutscene_CharacterActor::GetSkinName() const
{
    return m_pxCutscene->GetNameList(Tevra_CutsceneRecord::SKIN_NAMES).GetName(m_iSkinIndex);
}

void Tevra_Cutscene_CharacterActor::Start()
{
    Tevra_Cutscene_Actor::Start();
    if (!m_xTracks.empty())
    {
        // Replaces NOWHERE with the beginning of the first track, so that a camera can look at the
        // character before its first update. This comes before the skin tests below, so a figure
        // without a skin is placed as well.
        m_xTracks[0]->GetPosition(0.0f, m_xPosition);
        m_xTracks[0]->GetOrientation(0.0f, m_xOrientation);
    }
    m_bManualClock = false;
    const std::string& rxSkin = GetSkinName();
    if (rxSkin.empty())
        return;
    // The skin comes from the level's files: one they do not hold is refused, and the figure only follows its
    // tracks.
    if (!Tevra_InputRefusal::Verify(Tevra_Hierarchy_System::FindSkinByName(rxSkin.c_str()) != nullptr,
                                    "Cutscene actor '%s': no skin '%s'", m_xName.c_str(), rxSkin.c_str()))
        return;
    if (!m_pxAnimation)
        m_pxAnimation = TEVRA_NEW Tevra_Animation(rxSkin.c_str());
    // An instance without a skin is thrown away, so the rest of the class can take a non-null
    // pointer to mean a usable figure.
    if (!TEVRA_VERIFY(m_pxAnimation && m_pxAnimation->GetSkin(), "Animation"))
    {
        TEVRA_DELETE(m_pxAnimation);
        m_pxAnimation = nullptr;
        return;
    }
    (void)m_uTextureHash; // the skin's own texture: no override texture is kept by the instance here
    // The animation clock counts from 0 on the cutscene's timer. If the timer reads 12 at the
    // first advance, the animation is moved on by the full 12 at once.
    m_fLastAnimTimer = 0.0f;
    const std::string& rxAnimation = m_pxCutscene->GetNameList(Tevra_CutsceneRecord::ANIMATION_NAMES).GetName(m_iAnimationIndex);
    if (!rxAnimation.empty())
    {
        const u32 uFlags = m_uAnimationFlags & ANIMATION_FLAGS_MASK;
        m_pxAnimation->SetPrimaryAnimationByName(rxAnimation.c_str(), (uFlags & TevraAnimationFlag_Loop) != 0, m_fTweenTime,
                                                 (uFlags & TevraAnimationFlag_Reversed) != 0, 0.0f);
        m_bManualClock = (m_uAnimationFlags & ANIMATION_MANUAL_CLOCK) != 0;
    }
}

void Tevra_Cutscene_CharacterActor::Finish()
{
    Tevra_Cutscene_Actor::Finish();
    // Attachments are finished before the instance is deleted, so they can still reach it. The
    // pointer is then set to null so that the next Start makes a new one.
    for (const auto& rxAttachment : m_xAttachments)
        rxAttachment->Finish();
    TEVRA_DELETE(m_pxAnimation);
    m_pxAnimation = nullptr;
}

// Brings the animation up to the cutscene's timer. PrepareRender shares m_fLastAnimTimer, so no
// time is counted twice: with the last value at 1.96 and the timer at 2.0, this advances by 0.04,
// and PrepareRender at the same timer advances by 0.
void Tevra_Cutscene_CharacterActor::SyncAnimationClock()
{
    if (m_xTracks.empty() || !m_pxAnimation)
        return;
    const f32 fTimer = m_pxCutscene->GetTimer();
    TEVRA_ASSERT(fTimer >= m_fLastAnimTimer, "Cutscene->Timer>=LastAnimTimer");
    if (fTimer == m_fLastAnimTimer)
        return;
    // The track's speed is set before the advance, so that the time about to be added is played at
    // that speed.
    m_pxAnimation->SetAnimationMovementSpeed(GetCurrentTrack()->GetSpeed(m_fLocalTime), TEVRA_PRIMARY_ANIMATION_HANDLE);
    // The clamp keeps a timer that has gone back from running the animation in reverse; the clock
    // below still takes the earlier value and counts on from there.
    m_pxAnimation->AdvanceTime(std::max(0.0f, fTimer - m_fLastAnimTimer));
    m_fLastAnimTimer = fTimer;
}

void Tevra_Cutscene_CharacterActor::Update(f32 fStep)
{
    FollowTracks(fStep);
    if (!m_bHidden)
        UpdateOrientation();
    // With the manual clock neither the animation's time nor its motion is applied here; the time
    // then moves on in PrepareRender, which does not test the flag. The attachments are updated
    // either way.
    if (!m_pxAnimation || m_bManualClock)
        return UpdateAttachments(fStep);
    SyncAnimationClock();
    // A figure standing on its track is carried by its animation's own motion.
    Tevra_Vector_3 xOffset;
    Tevra_Quat xTurn;
    // Used only where the track's speed is exactly 0: on a moving track the track already supplies
    // the travel, and adding the animation's motion would move the figure twice.
    if (GetCurrentTrack() && GetCurrentTrack()->GetSpeed(m_fLocalTime) == 0.0f && m_pxAnimation->GetMotionTransform(xOffset, xTurn))
        m_xPosition += m_xOrientation.Transform(xOffset);
    UpdateAttachments(fStep);
}

void Tevra_Cutscene_CharacterActor::UpdateAttachments(f32 fStep)
{
    for (const auto& rxAttachment : m_xAttachments)
        rxAttachment->Update(fStep);
}

u32 Tevra_Cutscene_CharacterActor::GetTransformFlags() const
{
    // The two starting values differ in the bit 0x20000000, set by the cutscene's render flag; the
    // record's two lowest render bits add one bit each. With the render flag and record flags 3,
    // the result is 0x63000000.
    u32 uFlags = (m_pxCutscene->GetFlags() & Tevra_Cutscene::FLAG_RENDER) ? 0x21000000u : 0x1000000u;
    if (m_uRenderFlags & 0x1)
        uFlags |= 0x40000000u;
    if (m_uRenderFlags & 0x2)
        uFlags |= 0x2000000u;
    return uFlags;
}

void Tevra_Cutscene_CharacterActor::PrepareRender()
{
    // A hidden character leaves its animation clock as it is here, and its attachments are not
    // prepared either.
    if (m_bHidden || m_xTracks.empty() || !m_pxAnimation)
        return;
    const f32 fTimer = m_pxCutscene->GetTimer();
    TEVRA_ASSERT(fTimer >= m_fLastAnimTimer, "Cutscene->Timer>=LastAnimTimer");
    if (fTimer != m_fLastAnimTimer)
        m_pxAnimation->SetAnimationMovementSpeed(GetCurrentTrack()->GetSpeed(m_fLocalTime), TEVRA_PRIMARY_ANIMATION_HANDLE);
    // Catches up with whatever Update has not already advanced, before the pose is placed and the
    // attachments are prepared from it.
    m_pxAnimation->AdvanceTime(std::max(0.0f, fTimer - m_fLastAnimTimer));
    m_pxAnimation->SetTransform(m_xPosition, m_xOrientation, GetTransformFlags());
    m_fLastAnimTimer = fTimer;
    for (const auto& rxAttachment : m_xAttachments)
        rxAttachment->PrepareRender();
}

u32 Tevra_Cutscene_CharacterActor::GetAnimationTriggers() const
{
    return m_pxAnimation ? m_pxAnimation->GetAllAnimationTriggers() : 0;
}

void Tevra_Cutscene_CharacterActor::SetPrimaryAnimationByName(s32 iNameIndex, f32 fEventTime, u32 uFlags, f32 fTween)
{
    const std::string& rxName = m_pxCutscene->GetNameList(Tevra_CutsceneRecord::ANIMATION_NAMES).GetName(iNameIndex);
    if (!m_pxAnimation || rxName.empty())
        return;
    TEVRA_ASSERT(m_pxCutscene->GetTimer() >= fEventTime, "Cutscene->Timer>=time");
    m_pxAnimation->SetPrimaryAnimationByName(rxName.c_str(), (uFlags & TevraAnimationFlag_Loop) != 0, fTween,
                                             (uFlags & TevraAnimationFlag_Reversed) != 0,
                                             std::max(0.0f, fEventTime - m_fLastAnimTimer));
}

s32 Tevra_Cutscene_CharacterActor::AddSecondaryAnimation(s32 iNameIndex, f32 fEventTime, u32 uFlags, f32 fWeight, f32 fTween,
                                                         bool bAdd)
{
    const std::string& rxName = m_pxCutscene->GetNameList(Tevra_CutsceneRecord::ANIMATION_NAMES).GetName(iNameIndex);
    // -1 tells the caller that nothing was added, so there is no handle to remove later.
    if (!m_pxAnimation || rxName.empty())
        return -1;
    TEVRA_ASSERT(m_pxCutscene->GetTimer() >= fEventTime, "Cutscene->Timer>=fTime");
    const s32 iHandle = m_pxAnimation->AddSecondaryAnimationByName(rxName.c_str(), fWeight, bAdd ? (uFlags | 0x8u) : uFlags,
                                                                   std::max(0.0f, fEventTime - m_fLastAnimTimer));
    // The tween belongs to one secondary animation, so it can be set only once a valid handle has
    // come back.
    if (iHandle >= 0)
        m_pxAnimation->SetTweenDuration(fTween, iHandle);
    return iHandle;
}

void Tevra_Cutscene_CharacterActor::RemoveSecondaryAnimation(s32 iHandle)
{
    if (TEVRA_VERIFY(m_pxAnimation, "Animation"))
        m_pxAnimation->RemoveSecondaryAnimation(iHandle);
}

void Tevra_Cutscene_CharacterActor::SetTextureAnimation(u32 uSequence, f32 fSpeed, u32 uWhich)
{
    if (!m_pxAnimation)
        return;
    // Bit 0 of uWhich sets the sequence and bit 1 the speed, each on its own: 3 changes both, and
    // 2 changes the speed while the sequence stays.
    if (uWhich & 0x1)
        Tevra_TextureAnimation::SetSequence(m_pxAnimation->GetTextureAnimationState(), static_cast<s32>(uSequence));
    if (uWhich & 0x2)
        m_pxAnimation->GetTextureAnimationState().m_fSpeed = fSpeed;
}

// ---------------------------------------------------------------------------------------------------------------
// Prop
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Cutscene_PropActor::ReadRecord(const Tevra_CutsceneActorRecord& rxRecord)
{
    m_uShapeID = rxRecord.m_uShapeID;
    m_uPropFlags = rxRecord.m_uPropFlags;
    return Tevra_Cutscene_Actor::ReadRecord(rxRecord);
}

void Tevra_Cutscene_PropActor::Start()
{
    Tevra_Cutscene_Actor::Start();
    m_xShapeInstance.SetShape(m_uShapeID);
    // The shape instance is a member that lasts from one start to the next, so the flag is cleared
    // as well as set and cannot be left over.
    if (m_uPropFlags & 0x1)
        m_xShapeInstance.m_uFlags |= Tevra_ShapeInstance::FLAG_NO_SHADOW;
    else
        m_xShapeInstance.m_uFlags &= ~Tevra_ShapeInstance::FLAG_NO_SHADOW;
}

void Tevra_Cutscene_PropActor::Update(f32 fStep)
{
    FollowTracks(fStep);
    if (!m_bHidden)
        UpdateOrientation();
}

void Tevra_Cutscene_PropActor::PrepareRender()
{
    // A prop without tracks is never moved from NOWHERE, so it is not drawn.
    if (m_bHidden || m_xTracks.empty())
        return;
    // Set or cleared again at each call, so a change of the cutscene's render flag while it plays
    // takes effect at the next draw.
    if (m_pxCutscene->GetFlags() & Tevra_Cutscene::FLAG_RENDER)
        m_xShapeInstance.m_uFlags |= Tevra_ShapeInstance::FLAG_IGNORE_MODULES;
    else
        m_xShapeInstance.m_uFlags &= ~Tevra_ShapeInstance::FLAG_IGNORE_MODULES;
    m_xShapeInstance.SetTransform(m_xPosition, m_xOrientation);
    m_xShapeInstance.Render(0);
}
