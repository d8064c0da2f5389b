// Tevra_ClientEntity_Ragdoll: a dead body, its culling by noticeability, its drawing and line tests.

#include "Independent/Entity/Tevra_ClientEntity_Ragdoll.h"

#include "Independent/Animation/Tevra_AnimTweenStorage.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Independent/Rendering/Tevra_SortedRender.h"
#include "Independent/World/Tevra_Module_System.h"

#include <algorithm>

// Head of a doubly linked list with the newest body in front. The constructor links each body in
// and the destructor unlinks it, so Cull and FindByKey can walk the bodies without a separate
// container.
Tevra_ClientEntity_Ragdoll* Tevra_ClientEntity_Ragdoll::s_pxFirst = nullptr;
// Goes up in the constructor and down in the destructor, so a body waiting to be destroyed still
// counts towards the limits.
u32 Tevra_ClientEntity_Ragdoll::s_uNumberOfRagdolls = 0;
s32 Tevra_ClientEntity_Ragdoll::s_iNextKey = 0;

namespace
{
// Whether the candidate is less noticeable than the current choice.
bool IsLessNoticeable(const Tevra_ClientEntity_Ragdoll& rxCandidate, const Tevra_ClientEntity_Ragdoll& rxChoice)
{
    // The tests run from the strongest to the weakest and the first difference decides. A body
    // outside every module therefore goes before one inside a module, even if the latter is
    // already expiring and older.
    for (u8 uBit : {Tevra_ClientEntity_Ragdoll::VISIBLE_IN_MODULE, Tevra_ClientEntity_Ragdoll::VISIBLE_IN_VIEW})
    {
        const bool bCandidate = (rxCandidate.GetVisibility() & uBit) != 0;
        const bool bChoice = (rxChoice.GetVisibility() & uBit) != 0;
        if (bCandidate != bChoice)
            return !bCandidate;
    }
    // A lifetime of 0 or more means the countdown has started; such a body is preferred as the
    // victim because it is on its way out already.
    const bool bCandidateExpiring = rxCandidate.GetLifetime() >= 0.0f;
    const bool bChoiceExpiring = rxChoice.GetLifetime() >= 0.0f;
    if (bCandidateExpiring != bChoiceExpiring)
        return bCandidateExpiring;
    // The older body goes first. On an equal frame the answer is false, so Cull keeps the choice
    // it met earlier in the list.
    return rxCandidate.GetCreationFrame() < rxChoice.GetCreationFrame();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction: counted first, so that the cull sees the new total; the body joins the list only after the cull,
// so it is never its own victim.
// ---------------------------------------------------------------------------------------------------------------
Tevra_ClientEntity_Ragdoll::Tevra_ClientEntity_Ragdoll(const Tevra_Vector_3& xPosition,
                                                       const Tevra_Matrix& xOrientation,
                                                       const Tevra_Animation& rxAnimation, Tevra_Guid uOwner,
                                                       const Tevra_Physics_Ragdoll_Description* pxDescription)
{
    ++s_uNumberOfRagdolls;
    // At the limit of awake ragdolls, one awake body is destroyed at once. Otherwise, past
    // MAX_BODIES_BEFORE_EXPIRY, one body from the whole list is set to expire, or is destroyed
    // once the total reaches BODIES_DESTROYED_AT_ONCE. Only one branch runs, so a new body dooms
    // at most one older body.
    if (Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls() >= MAX_MOVING_RAGDOLLS)
        Cull(true, true);
    else if (s_uNumberOfRagdolls > MAX_BODIES_BEFORE_EXPIRY)
        Cull(s_uNumberOfRagdolls >= BODIES_DESTROYED_AT_ONCE, false);

    SetClassification(TevraEntityClass_Ragdoll);
    // The body works on its own copy, which the destructor deletes, so the caller's animation is
    // neither kept nor changed here.
    m_pxAnimation = rxAnimation.CopyConstruct();
    m_iKey = s_iNextKey++;
    m_pxNext = s_pxFirst;
    if (s_pxFirst)
        s_pxFirst->m_pxPrevious = this;
    s_pxFirst = this;

    // Both an animation and a description are needed for physics. The ragdoll is handed the body's
    // own copy of the animation, so that copy must be made first.
    if (m_pxAnimation && pxDescription)
        m_iPhysicsRagdoll = Tevra_Physics_Ragdoll::Create(pxDescription, m_pxAnimation, xPosition, xOrientation);
    m_uOwner = uOwner;
    // Negative means that no countdown is running; ExpireSoon starts one.
    m_fLifetime = -1.0f;
    m_uVisibility &= static_cast<u8>(~VISIBLE_DRAWN);
    m_uCreationFrame = Tevra_Timers::GetFrameCount();
    SetPosAndOri(xPosition, xOrientation);
}

Tevra_ClientEntity_Ragdoll::~Tevra_ClientEntity_Ragdoll()
{
    // The physics ragdoll was created with this body's animation, so it goes before the animation
    // is deleted below.
    if (m_iPhysicsRagdoll >= 0)
        Tevra_Physics_Ragdoll::Destroy(m_iPhysicsRagdoll);
    // A body with no predecessor is normally the head; the head moves on only if it really is this
    // body.
    if (m_pxPrevious)
        m_pxPrevious->m_pxNext = m_pxNext;
    else if (s_pxFirst == this)
        s_pxFirst = m_pxNext;
    if (m_pxNext)
        m_pxNext->m_pxPrevious = m_pxPrevious;
    --s_uNumberOfRagdolls;
    TEVRA_DELETE(m_pxAnimation);
}

Tevra_ClientEntity_Ragdoll* Tevra_ClientEntity_Ragdoll::Create(
    const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation, const Tevra_Animation& rxAnimation,
    Tevra_Guid uOwner, const Tevra_Physics_Ragdoll_Description* pxDescription, const Tevra_Vector_3& xImpulse,
    s32 iBone, const Tevra_Vector_3& xBoneImpulse)
{
    Tevra_ClientEntity_Ragdoll* pxBody =
        TEVRA_NEW Tevra_ClientEntity_Ragdoll(xPosition, xOrientation, rxAnimation, uOwner, pxDescription);
    // The impulses act on the physics ragdoll, which exists only once the constructor has run.
    pxBody->ApplyImpulse(xImpulse);
    pxBody->ApplyImpulseAtBone(iBone, xBoneImpulse);
    return pxBody;
}

Tevra_ClientEntity_Ragdoll* Tevra_ClientEntity_Ragdoll::FindByKey(s32 iKey)
{
    // A body waiting to be destroyed is treated as gone, so a caller holding its key gets null
    // even while it is still in the list.
    for (Tevra_ClientEntity_Ragdoll* pxBody = s_pxFirst; pxBody; pxBody = pxBody->m_pxNext)
        if (pxBody->m_iKey == iKey && !pxBody->IsDestroyPending())
            return pxBody;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// The physics ragdoll
// ---------------------------------------------------------------------------------------------------------------
Tevra_Physics_Ragdoll* Tevra_ClientEntity_Ragdoll::GetPhysicsRagdoll() const
{
    // Asserts when there is no physics ragdoll, so this is for callers that expect one.
    // IsPhysicsAwake, GetBoundingSphere and TestLineOfSight look up the handle themselves, because
    // for them a missing ragdoll is an ordinary answer.
    Tevra_Physics_Ragdoll* pxRagdoll =
        m_iPhysicsRagdoll >= 0 ? Tevra_Physics_Ragdoll::FindByHandle(m_iPhysicsRagdoll) : nullptr;
    TEVRA_ASSERT(pxRagdoll, "No ragdoll pointer.");
    return pxRagdoll;
}

bool Tevra_ClientEntity_Ragdoll::IsPhysicsAwake() const
{
    const Tevra_Physics_Ragdoll* pxRagdoll =
        m_iPhysicsRagdoll >= 0 ? Tevra_Physics_Ragdoll::FindByHandle(m_iPhysicsRagdoll) : nullptr;
    return pxRagdoll && !pxRagdoll->IsAsleep();
}

void Tevra_ClientEntity_Ragdoll::ExpireSoon()
{
    // A countdown that is already running is left alone, so repeated calls cannot prolong a body's
    // life.
    if (m_fLifetime < 0.0f)
        m_fLifetime = EXPIRY_TIME;
}

void Tevra_ClientEntity_Ragdoll::WakePhysics()
{
    if (Tevra_Physics_Ragdoll* pxRagdoll = GetPhysicsRagdoll())
        pxRagdoll->Wake();
}

void Tevra_ClientEntity_Ragdoll::SleepPhysics()
{
    if (Tevra_Physics_Ragdoll* pxRagdoll = GetPhysicsRagdoll())
    {
        pxRagdoll->PutToSleep();
    }
}

const Tevra_Hierarchy_Skin* Tevra_ClientEntity_Ragdoll::GetSkin() const
{
    return m_pxAnimation ? m_pxAnimation->GetSkin() : nullptr;
}

void Tevra_ClientEntity_Ragdoll::ApplyImpulse(const Tevra_Vector_3& xImpulse)
{
    if (Tevra_Physics_Ragdoll* pxRagdoll = GetPhysicsRagdoll())
        pxRagdoll->ApplyImpulse(xImpulse);
}

void Tevra_ClientEntity_Ragdoll::ApplyImpulseAtBone(s32 iBone, const Tevra_Vector_3& xImpulse)
{
    const Tevra_Hierarchy_Skin* pxSkin = GetSkin();
    Tevra_Physics_Ragdoll* pxRagdoll = GetPhysicsRagdoll();
    if (!pxRagdoll)
        return;
    // The bone must lie within the skin before it is used to look up a node or a pose; a negative
    // index names no bone.
    if (pxSkin && iBone >= 0 && iBone < pxSkin->NumberOfBones)
    {
        // Where the bone stands now: its node, else the animation's pose placed in the world.
        Tevra_Vector_3 xBone;
        // A negative node means that the description has no node for this bone. The pose is tried
        // next, and the root node is the last resort, so that the impulse has a point to act on.
        const s32 iNode = pxRagdoll->GetDescription()->GetNodeOfBone(iBone);
        Tevra_Matrix xUnused;
        if (iNode >= 0)
            pxRagdoll->GetNodePosition(static_cast<u32>(iNode), xBone);
        else if (!m_pxAnimation->GetBoneTransform(iBone, xBone, xUnused, true))
            pxRagdoll->GetRootNodePosition(xBone);
        pxRagdoll->ApplyImpulseAtPoint(xBone, xImpulse);
    }
    pxRagdoll->ApplyImpulse(xImpulse);
}

// ---------------------------------------------------------------------------------------------------------------
// Culling
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_Ragdoll::GetBoundingSphere(Tevra_Vector_3& rxCentre, f32& rfRadius) const
{
    const Tevra_Physics_Ragdoll* pxRagdoll =
        m_iPhysicsRagdoll >= 0 ? Tevra_Physics_Ragdoll::FindByHandle(m_iPhysicsRagdoll) : nullptr;
    if (!pxRagdoll || pxRagdoll->GetNumberOfNodes() == 0)
        return false;
    const Tevra_BoundingBox& rxBox = pxRagdoll->GetBoundingBox();
    rxCentre = rxBox.GetCentre();
    // Half the box's diagonal, so the sphere reaches the corners: a box of 2 by 1 by 2 has a
    // diagonal of 3 and gives a radius of 1.5.
    rfRadius = Tevra_Vector_3(rxBox.MaxX - rxBox.MinX, rxBox.MaxY - rxBox.MinY, rxBox.MaxZ - rxBox.MinZ).Magnitude() * 0.5f;
    return true;
}

void Tevra_ClientEntity_Ragdoll::UpdateNoticeability()
{
    // Cleared before the bounds are asked for, so a body without bounds counts as neither in a
    // module nor in view and is among the first to be culled.
    m_uVisibility &= static_cast<u8>(~(VISIBLE_IN_MODULE | VISIBLE_IN_VIEW));
    Tevra_Vector_3 xCentre;
    f32 fRadius;
    if (!GetBoundingSphere(xCentre, fRadius))
        return;
    // The lookup needs no null check, because GetBoundingSphere has just succeeded with the same
    // handle.
    const Tevra_BoundingBox& rxBox = Tevra_Physics_Ragdoll::FindByHandle(m_iPhysicsRagdoll)->GetBoundingBox();
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    const u32 uCameras = std::min(Tevra_Camera::GetNumberOfCameras(), MAX_CAMERAS);
    for (u32 u = 0; u < uCameras; ++u)
    {
        // The activity and frustum tests below work on the current camera, so each one is made
        // current in turn and the caller's camera is put back after the loop.
        Tevra_Camera::SetCurrentCamera(u);
        if (!Tevra_Camera::GetCurrent().m_bActive)
            continue;
        if (!Tevra_Module_System::FindModuleContaining(rxBox, m_aiModuleHints[u]))
            continue;
        // The bits add up over the cameras, so one camera is enough to set them. The view bit is
        // reached only after the module bit, so a body is never marked in view without also being
        // in a module.
        m_uVisibility |= VISIBLE_IN_MODULE;
        if (Tevra_Camera::IsSphereInFrustum(xCentre, fRadius))
            m_uVisibility |= VISIBLE_IN_VIEW;
    }
    // Restored only if the index read at the start was a valid one.
    if (uCurrent < TEVRA_MAX_NO_OF_CAMERAS)
        Tevra_Camera::SetCurrentCamera(uCurrent);
}

void Tevra_ClientEntity_Ragdoll::Cull(bool bDestroyNow, bool bAwakeOnly)
{
    Tevra_ClientEntity_Ragdoll* pxChoice = nullptr;
    for (Tevra_ClientEntity_Ragdoll* pxBody = s_pxFirst; pxBody; pxBody = pxBody->m_pxNext)
    {
        // Bodies already waiting to be destroyed are passed over; choosing one again would free
        // nothing. With bAwakeOnly, sleeping bodies are passed over too, since removing them would
        // not lower the number of awake ragdolls.
        if (pxBody->IsDestroyPending() || (bAwakeOnly && !pxBody->IsPhysicsAwake()))
            continue;
        // Refreshed right before the comparison. The current choice had its refresh earlier in
        // this same walk, so both sides are compared on fresh bits.
        pxBody->UpdateNoticeability();
        if (!pxChoice || IsLessNoticeable(*pxBody, *pxChoice))
            pxChoice = pxBody;
    }
    // If no body qualifies, nothing is removed and the new body is still created.
    if (!pxChoice)
        return;
    if (bDestroyNow)
        pxChoice->Destroy();
    else
        pxChoice->ExpireSoon();
}

// ---------------------------------------------------------------------------------------------------------------
// The countdown and drawing
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_Ragdoll::Update()
{
    CountDown();
}

void Tevra_ClientEntity_Ragdoll::CountDown()
{
    if (m_fLifetime < 0.0f || IsDestroyPending())
        return;
    m_fLifetime -= Tevra_Timers::GetFrameTime();
    if (m_fLifetime < 0.0f)
    {
        // Set back to 0 because a negative lifetime would read as no countdown: 0.01 s left and a
        // frame of 0.016 s would otherwise leave -0.006.
        m_fLifetime = 0.0f;
        Destroy();
    }
}

void Tevra_ClientEntity_Ragdoll::Render()
{
    CountDown();
    if (IsHidden() || IsDestroyPending())
        return;
    Tevra_Vector_3 xCentre;
    f32 fRadius;
    if (!GetBoundingSphere(xCentre, fRadius))
        return;
    // One bit per camera that sees the sphere: cameras 0 and 2 give 1 + 4 = 5. The same mask goes
    // to the direct and the queued drawing.
    u32 uCameraMask = 0;
    const u32 uCurrent = Tevra_Camera::GetCurrentCameraIndex();
    const u32 uCameras = std::min(Tevra_Camera::GetNumberOfCameras(), MAX_CAMERAS);
    for (u32 u = 0; u < uCameras; ++u)
    {
        Tevra_Camera::SetCurrentCamera(u);
        if (Tevra_Camera::GetCurrent().m_bActive && Tevra_Camera::IsSphereInFrustum(xCentre, fRadius))
            uCameraMask |= 1u << u;
    }
    if (uCurrent < TEVRA_MAX_NO_OF_CAMERAS)
        Tevra_Camera::SetCurrentCamera(uCurrent);
    if (uCameraMask == 0)
    {
        // The drawn bit records the outcome of this visibility test; a body that no camera sees
        // skips the bone update and the drawing.
        m_uVisibility &= static_cast<u8>(~VISIBLE_DRAWN);
        return;
    }
    m_uVisibility |= VISIBLE_DRAWN;
    // Done before the two drawing paths split, so the bones are up to date for both. The call
    // needs no null check, since GetBoundingSphere found the ragdoll above.
    GetPhysicsRagdoll()->UpdateBoneMatrices();
    // Stored in the animation because DrawSkin reads the sphere from there; a queued draw receives
    // only the body and the mask.
    m_pxAnimation->SetBoundingSphere(xCentre, fRadius);
    // While the sorted renderer collects, the body is only queued here; DrawQueued is the entry
    // that draws it from a bare pointer.
    if (Tevra_Hierarchy_Render::IsSortedRenderCollecting())
    {
        Tevra_SortedRender::AddRagdoll(this, xCentre, uCameraMask);
        return;
    }
    DrawSkin(uCameraMask);
}

// The pose is in the world: each bone's transform goes to the hierarchy system as it stands.
void Tevra_ClientEntity_Ragdoll::DrawSkin(u32 uCameraMask)
{
    const Tevra_Hierarchy_Skin* pxSkin = GetSkin();
    const Tevra_AnimTweenStorage& rxStorage = m_pxAnimation->GetTweenStorage();
    // A pose relative to the body would be drawn around the world's origin, since no body
    // transform is applied below; such a pose is refused.
    if (!pxSkin || !TEVRA_VERIFY(rxStorage.m_pxOutputPose && rxStorage.m_bPositionDataInWorldspace,
                                 "Can't render ragdoll without bone positions stored in tween storage"))
        return;
    // Zero position and identity orientation, because the bones already hold their world places
    // and a real body transform would be applied on top of them.
    Tevra_Hierarchy_System::MakeCurrent(*m_pxAnimation, Tevra_Vector_3(), Tevra_Matrix::Identity);
    // The smaller count keeps the loop inside both the skin's bones and the stored pose.
    const s32 iBones = std::min(pxSkin->NumberOfBones, rxStorage.m_iNumberOfBones);
    for (s32 i = 0; i < iBones; ++i)
    {
        Tevra_Matrix xRotation;
        rxStorage.m_pxOutputPose[i].Rotation.ToMatrix(xRotation);
        Tevra_Hierarchy_System::SetWorldSpaceBoneTransform(i, rxStorage.m_pxOutputPose[i].Position, xRotation);
    }
    const Tevra_Vector_3& rxCentre = m_pxAnimation->GetBoundingSphereCentre();
    const f32 fRadius = m_pxAnimation->GetBoundingSphereRadius();
    Tevra_Hierarchy_Render::UpdateLighting(*m_pxAnimation, m_uRenderFlags);
    // Only the character path takes the animation's fade value.
    if (pxSkin->IsCharacter())
        Tevra_Hierarchy_Render::DrawCharacter(*m_pxAnimation, uCameraMask, m_uRenderFlags, rxCentre, fRadius,
                                              m_pxAnimation->GetFadeValue());
    else
        Tevra_Hierarchy_Render::DrawObjectHierarchy(*m_pxAnimation, uCameraMask, m_uRenderFlags, rxCentre, fRadius);
}

Tevra_Animation* Tevra_ClientEntity_Ragdoll::QueuedAnimation(void* pRagdoll)
{
    // The pointer must have been a Tevra_ClientEntity_Ragdoll pointer when it became void; a cast
    // from void cannot adjust a pointer to a base class. Null gives null.
    return pRagdoll ? static_cast<Tevra_ClientEntity_Ragdoll*>(pRagdoll)->m_pxAnimation : nullptr;
}

void Tevra_ClientEntity_Ragdoll::DrawQueued(void* pRagdoll, u32 uCameraMask)
{
    if (pRagdoll)
        static_cast<Tevra_ClientEntity_Ragdoll*>(pRagdoll)->DrawSkin(uCameraMask);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_Ragdoll::TestLineOfSight
//   The body's box grown by 0.3 first; a coarse query stops there. Otherwise each bone's active section box is
//   tested in the bone's frame, the pose being the world-space one the physics wrote.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ClientEntity_Ragdoll::TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult)
{
    const Tevra_Physics_Ragdoll* pxRagdoll =
        m_iPhysicsRagdoll >= 0 ? Tevra_Physics_Ragdoll::FindByHandle(m_iPhysicsRagdoll) : nullptr;
    if (!pxRagdoll || pxRagdoll->GetNumberOfNodes() == 0)
        return false;
    const Tevra_BoundingBox& rxBox = pxRagdoll->GetBoundingBox();
    const Tevra_BoundingBox xGrown(rxBox.MinX - LINE_TEST_MARGIN, rxBox.MaxX + LINE_TEST_MARGIN,
                                   rxBox.MinY - LINE_TEST_MARGIN, rxBox.MaxY + LINE_TEST_MARGIN,
                                   rxBox.MinZ - LINE_TEST_MARGIN, rxBox.MaxZ + LINE_TEST_MARGIN);
    f32 fDistance = 0.0f;
    // rxResult carries the nearest hit so far, so a box no nearer than that is dropped before any
    // bone is tested. The result is left untouched on a miss.
    if (!Tevra_LOS::SegmentIntersectsBox(xQuery.m_xStart, xQuery.m_xDirection, xGrown, &fDistance) ||
        !(fDistance < rxResult.m_fDistance) || fDistance > xQuery.m_fMaxDistance)
        return false;
    if (xQuery.m_bCoarse)
    {
        // A coarse hit reports the distance to the grown box and no bone, and names the owner as
        // the entity hit.
        rxResult.m_fDistance = fDistance;
        rxResult.m_uEntity = m_uOwner;
        rxResult.m_iBone = -1;
        rxResult.m_iAttachment = -1;
        rxResult.m_bLevelHit = false;
        return true;
    }
    const Tevra_Hierarchy_Skin* pxSkin = GetSkin();
    const Tevra_AnimTweenStorage& rxStorage = m_pxAnimation->GetTweenStorage();
    if (!pxSkin || !pxSkin->m_pxSectionBoundingBoxData || !rxStorage.m_pxOutputPose ||
        !rxStorage.m_bPositionDataInWorldspace)
        return false;
    bool bHit = false;
    const s32 iBones = std::min(pxSkin->NumberOfBones, rxStorage.m_iNumberOfBones);
    for (s32 i = 0; i < iBones; ++i)
    {
        const Tevra_Hierarchy_SectionBoundingBox& rxSection = pxSkin->m_pxSectionBoundingBoxData[i];
        if (!(rxSection.Flags & Tevra_Hierarchy_SectionBoundingBox::FLAG_ACTIVE))
            continue;
        Tevra_Matrix xRotation;
        rxStorage.m_pxOutputPose[i].Rotation.ToMatrix(xRotation);
        // The transposed rotation is the inverse of the bone's rotation, so this takes the start
        // into the bone's frame. The direction is only rotated, as it has no position. Rotation
        // keeps lengths, so distances found here compare directly with those in the world.
        const Tevra_Vector_3 xStart = xRotation.TransformTransposed(xQuery.m_xStart - rxStorage.m_pxOutputPose[i].Position);
        const Tevra_Vector_3 xDirection = xRotation.TransformTransposed(xQuery.m_xDirection);
        f32 fBone = 0.0f;
        Tevra_Vector_3 xNormal;
        if (!Tevra_LOS::SegmentIntersectsBox(xStart, xDirection, rxSection.Box, &fBone, nullptr, nullptr, &xNormal) ||
            !(fBone < rxResult.m_fDistance) || fBone > xQuery.m_fMaxDistance)
            continue;
        // Each accepted hit lowers the limit for the bones after it, so the nearest one remains:
        // starting from 5.0, hits at 4.2 and then 3.9 are both taken, and a later one at 4.0 is
        // skipped.
        rxResult.m_fDistance = fBone;
        rxResult.m_iBone = i;
        rxResult.m_iAttachment = -1;
        // The box test gives the normal in the bone's frame; it is turned back into the world for
        // the caller.
        rxResult.m_xNormal = xRotation.Transform(xNormal);
        rxResult.m_uEntity = m_uOwner;
        rxResult.m_bLevelHit = false;
        bHit = true;
    }
    return bHit;
}
