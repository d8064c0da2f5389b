/*
 * Runs the animations of one skinned instance as a linked list of statuses: older primaries still
 * blending out, then the current primary, then secondaries in non-decreasing priority. The setters
 * look an animation up, check its bone count against the skin and then change the primary or
 * insert a secondary, which callers address by handle. Update drives a frame: it advances the
 * clocks once, hands the transform to the hierarchy system and the attachments, and plays the
 * sound events passed. The trigger and movement queries read the same list. Constructors run
 * Initialise, which creates the primary the rest relies on.
 */
#include "Independent/Animation/Tevra_Animation.h"

#include "Independent/Animation/Tevra_AnimationAttachment.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"

#include <cmath>

namespace
{
// These flags describe a status that runs beside a primary, so the primary setters assert on them
// and clear them before the word reaches ChangePrimary.
constexpr u32 PRIMARY_REFUSED_FLAGS =
    TevraAnimationFlag_AutoRemove | TevraAnimationFlag_SyncWithPrimary | TevraAnimationFlag_TweenOut;
constexpr u32 ANIMATED_TWEEN_FLAGS = TevraAnimationFlag_AnimatedTween | TevraAnimationFlag_AnimatedTween_SyncTimers;
// Cleared as one group when there is nothing to tween from, and for secondaries that start at a
// given time.
constexpr u32 TWEEN_FLAGS = TevraAnimationFlag_Tween | ANIMATED_TWEEN_FLAGS;
// In seconds; used where the caller gives only a yes or no for the tween, and for secondaries when
// they are added.
constexpr f32 DEFAULT_TWEEN_DURATION = 0.2f;
// A move of this much (squared) makes the ground offset stale.
constexpr f32 GROUND_MOVE_SQUARED = 1e-4f;

s32 CurrentFrame()
{
    return static_cast<s32>(Tevra_Timers::GetFrameCount());
}

// Instances look their modules up again on frames spread over the cache's life, not all on the same frame.
s32 NextModuleCacheFrame()
{
    static s32 s_iNext = 0;
    s_iNext = (s_iNext + 1) % Tevra_Animation::ModuleCache::VALID_FRAMES;
    return s_iNext;
}

bool InUnitRange(f32 fValue)
{
    // Both ends count as inside. A NaN fails the comparisons and so counts as out of range.
    return fValue >= 0.0f && fValue <= 1.0f;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction and lifetime
// ---------------------------------------------------------------------------------------------------------------
Tevra_Animation::Tevra_Animation(u32 uSkinNameHash)
{
    // The skin goes first because Initialise sizes the pose arrays from its bone count.
    SetSkin(uSkinNameHash);
    Initialise();
}

Tevra_Animation::Tevra_Animation(const char* pcSkinName)
{
    SetSkinByName(pcSkinName);
    Initialise();
}

Tevra_Animation::Tevra_Animation(const Tevra_Animation& rxOther)
{
    // With the skin taken over first, Initialise allocates arrays of the right size and CopyFrom
    // finds equal skins. Of the statuses only the primary is copied. The copy has no parent and no
    // registered owner, since Initialise clears both and CopyFrom leaves them alone.
    Skin = rxOther.Skin;
    Initialise();
    CopyFrom(rxOther, false, false, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::~Tevra_Animation
//   A child leaves its parent's list first. Then every attachment may destroy what it owns, and is unlinked (those
//   linked to be deleted with this instance go with it).
// ---------------------------------------------------------------------------------------------------------------
Tevra_Animation::~Tevra_Animation()
{
    FreeAllStatuses();
    if (m_pxParentAnimation)
        m_pxParentAnimation->DetachChildAnimation(this);
    // PreDestroy runs for the whole list before anything is unlinked. The loop after it ends only
    // because Unlink takes the head off m_pxAttachments.
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
        pxAttachment->PreDestroy();
    while (m_pxAttachments)
        m_pxAttachments->Unlink();
    m_xTweenStorage.Free();
    TEVRA_DELETE(m_pxLightingSolution);
}

Tevra_Animation* Tevra_Animation::CopyConstruct() const
{
    return TEVRA_NEW Tevra_Animation(*this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::Initialise
//   An instance without a skin is reported; it still gets its primary status, so that every operation finds one.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::Initialise()
{
    TEVRA_ASSERT(Skin, "Tevra_Animation::Initialise() called with no skin.");
    // Freeing first lets Initialise run again on an instance in use, as CopyFrom does when it ends
    // up without a primary.
    FreeAllStatuses();
    // Set to -1 so that the first AdvanceTime is not taken for a repeat within the same frame.
    m_iLastAdvanceFrame = -1;
    m_iLastPoseFrame = -1;
    m_pxPrimaryAnimation = Tevra_Animation_System::AllocateStatus();
    // The pool can run dry. The primary pointer is then null, and the primary setters,
    // AddSecondaryAnimation and AdvanceTime return without effect.
    if (m_pxPrimaryAnimation)
    {
        m_pxPrimaryAnimation->m_bPrimary = true;
        m_pxPrimaryAnimation->m_uHandle = TEVRA_PRIMARY_ANIMATION_HANDLE;
        m_pxPrimaryAnimation->Initialise(nullptr, 0, 0.0f);
    }
    m_pxFirstAnimation = m_pxPrimaryAnimation;
    m_bAdvanceBeforeTransform = false;
    m_xModuleCache.Clear();
    m_xModuleCache.iValidUntilFrame = NextModuleCacheFrame();
    // Without a skin the storage is sized to 0 bones, which Resize accepts as success and which
    // leaves no arrays.
    m_xTweenStorage.Resize(Skin ? Skin->NumberOfBones : 0);
    m_fFadeValue = 1.0f;
    m_iFurtherValue = -1;
    m_uOwnerGuid = TEVRA_GUID_UNREGISTERED;
    m_pxParentAnimation = nullptr;
    m_xPosition.Zero();
    m_xOrientation.SetIdentity();
    m_uObjectFlags = 0;
    m_xTextureAnimation = Tevra_TextureAnimationState();
    m_fGroundOffset = 0.0f;
    m_iGroundMaterial = NO_GROUND_MATERIAL;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::CopyFrom
//   Skins of different bone counts cannot share statuses or poses: unless the skin is copied too, such a copy is
//   refused before anything changes. The pose storage takes the source's size, so the copy never runs past
//   either.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Animation::CopyFrom(const Tevra_Animation& rxSource, bool bCopySkin, bool bCopyAllStatuses,
                               bool bCopyAttachments)
{
    if (&rxSource == this)
        return true;
    const Tevra_Animation* pxSrcAnim = &rxSource;
    // Different skins are accepted if the caller passes bCopySkin, or if both exist and have equal
    // bone counts. Two instances on the same skin need no check.
    if (Skin != pxSrcAnim->Skin && !bCopySkin &&
        !TEVRA_VERIFY(Skin && pxSrcAnim->Skin && Skin->NumberOfBones == pxSrcAnim->Skin->NumberOfBones,
                      "Skins of different bone counts - the copy is refused."))
        return false;

    // These two calls do not depend on bCopyAllStatuses or bCopyAttachments: the target gives up
    // its own secondaries and attachments either way. Old primaries that are still blending out go
    // with the secondaries, which leaves the primary alone in the list.
    RemoveAllSecondaryAnimations();
    RemoveAllAttachments(false);
    TEVRA_ASSERT(m_pxFirstAnimation == m_pxPrimaryAnimation && !m_pxPrimaryAnimation->m_pxNextAnimStatus,
                 "Only the primary should be left");
    if (Skin != pxSrcAnim->Skin)
        Skin = pxSrcAnim->Skin;

    // With the frame stamp copied, a copy made after the source has advanced does not advance a
    // second time in that frame.
    m_iLastAdvanceFrame = pxSrcAnim->m_iLastAdvanceFrame;
    m_iLastPoseFrame = pxSrcAnim->m_iLastPoseFrame;
    m_fFadeValue = pxSrcAnim->m_fFadeValue;
    m_iFurtherValue = pxSrcAnim->m_iFurtherValue;
    m_xPosition = pxSrcAnim->m_xPosition;
    m_xOrientation = pxSrcAnim->m_xOrientation;
    m_uObjectFlags = pxSrcAnim->m_uObjectFlags;
    // The ground-valid flag comes over with the flags, so the ground it vouches for comes too: the copy stands
    // where the source stands.
    m_fGroundOffset = pxSrcAnim->m_fGroundOffset;
    m_iGroundMaterial = pxSrcAnim->m_iGroundMaterial;
    m_xTextureAnimation = pxSrcAnim->m_xTextureAnimation;
    // Resize makes the bone counts equal, as the storage's CopyFrom requires. If the memory cannot
    // be had, arrays for the skin are tried instead, without a valid pose to tween from.
    if (!m_xTweenStorage.Resize(pxSrcAnim->m_xTweenStorage.m_iNumberOfBones) ||
        !m_xTweenStorage.CopyFrom(pxSrcAnim->m_xTweenStorage))
        m_xTweenStorage.Resize(Skin ? Skin->NumberOfBones : 0);

    if (bCopyAllStatuses)
    {
        FreeAllStatuses();
        // ppxLink is the link to fill next: first the list head, then the next pointer of the last
        // copy. This keeps the source's order and needs no special case for the first status.
        Tevra_AnimStatus** ppxLink = &m_pxFirstAnimation;
        for (const Tevra_AnimStatus* pxStatus = pxSrcAnim->m_pxFirstAnimation; pxStatus;
             pxStatus = pxStatus->m_pxNextAnimStatus)
        {
            Tevra_AnimStatus* pxCopy = Tevra_Animation_System::AllocateStatus();
            if (!pxCopy)
                break;
            *pxCopy = *pxStatus;
            // The assignment above also copied the source's next pointer. Clearing it keeps this
            // list from running into the source's statuses if the pool is empty on the next round.
            pxCopy->m_pxNextAnimStatus = nullptr;
            *ppxLink = pxCopy;
            ppxLink = &pxCopy->m_pxNextAnimStatus;
        }
    }
    else if (m_pxPrimaryAnimation && pxSrcAnim->m_pxPrimaryAnimation)
    {
        // The assignment of the whole status would replace this list's own link with the source's,
        // so the link is saved and put back.
        Tevra_AnimStatus* pxNext = m_pxPrimaryAnimation->m_pxNextAnimStatus;
        *m_pxPrimaryAnimation = *pxSrcAnim->m_pxPrimaryAnimation;
        m_pxPrimaryAnimation->m_pxNextAnimStatus = pxNext;
    }

    // The copies carry their primary bit, so the primary is found again by a scan. It can be
    // missing when the pool ran out first, for example while copying old primaries in front of it;
    // Initialise then builds a bare one.
    m_pxPrimaryAnimation = nullptr;
    for (Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
        if (pxStatus->m_bPrimary)
            m_pxPrimaryAnimation = pxStatus;
    if (!m_pxPrimaryAnimation)
    {
        TEVRA_FAIL("Animation has no primary anim status");
        Initialise();
    }

    // The copies are this instance's: deleted with it, each with its own child or corona.
    if (bCopyAttachments && pxSrcAnim->m_pxAttachments)
    {
        m_pxAttachments = pxSrcAnim->m_pxAttachments->Clone(this);
        for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
             pxAttachment = pxAttachment->GetNext())
            pxAttachment->AddFlags(Tevra_AnimationAttachment::FLAG_DELETE_WHEN_UNLINKED |
                                   Tevra_AnimationAttachment::FLAG_OWNS_PAYLOAD);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Skins
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::SetSkin(u32 uSkinNameHash)
{
    // Hash 0 takes the skin away. A hash that names no skin is reported below, and the current
    // skin stays.
    if (uSkinNameHash == 0)
    {
        Skin = nullptr;
        return;
    }
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkin(uSkinNameHash);
    if (!pxSkin)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Skin '%s' not found", "unknown"));
        return;
    }
    // This has to run before Skin is replaced, because a marker's name is read from the old skin.
    // If marker 4 there is marker 7 in the new skin, the attachment is given index 7.
    if (Skin && Skin != pxSkin)
        RebindAttachmentMarkers(*Skin, *pxSkin);
    Skin = pxSkin;
    // The arrays only grow here: going from 30 to 45 bones reallocates them and loses the stored
    // poses, while going from 45 to 30 keeps all 45 records.
    if (Skin->NumberOfBones > m_xTweenStorage.m_iNumberOfBones)
        m_xTweenStorage.Resize(Skin->NumberOfBones);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::RebindAttachmentMarkers
//   An attachment on a marker follows the marker's name to its index in the new skin.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::RebindAttachmentMarkers(const Tevra_Hierarchy_Skin& rxOldSkin, const Tevra_Hierarchy_Skin& rxNewSkin)
{
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        const s32 iOldIndex = pxAttachment->GetMarkerIndex();
        // An index outside the old skin's markers has no name to follow, so it is left as it is.
        if (iOldIndex < 0 || iOldIndex >= rxOldSkin.NumberOfMarkerPoints)
            continue;
        const u32 uMarkerHash = rxOldSkin.MarkerPoints[iOldIndex].NameHash;
        s32 iNewIndex = -1;
        for (s32 i = 0; i < rxNewSkin.NumberOfMarkerPoints && iNewIndex < 0; ++i)
            if (rxNewSkin.MarkerPoints[i].NameHash == uMarkerHash)
                iNewIndex = i;
        if (iNewIndex >= 0)
        {
            pxAttachment->SetMarkerIndex(iNewIndex);
            continue;
        }
        TEVRA_ASSERT_FORMATTED(false, ("ERROR in SetSkin: New skin ('%s') doesn't have a marker point with hash ID "
                                       "'%x'.\n\n \t\t\t\t\t\t\t\t\t\t   Attachment ID '%d''s marker point is no "
                                       "longer valid.",
                                       rxNewSkin.Name.GetTextOrEmpty(), uMarkerHash,
                                       static_cast<int>(pxAttachment->GetID())));
    }
}

void Tevra_Animation::SetSkinByName(const char* pcSkinName)
{
    const u32 uHash = Tevra_HashName(pcSkinName);
    // The skin is looked up here as well as in SetSkin so that the report can give the name, where
    // SetSkin has only the hash. A name that hashes to 0 goes through and takes the skin away.
    if (uHash && !Tevra_Hierarchy_System::FindSkin(uHash))
    {
        TEVRA_ASSERT_FORMATTED(false, ("Skin '%s' not found", pcSkinName ? pcSkinName : "unknown"));
        return;
    }
    SetSkin(uHash);
}

// ---------------------------------------------------------------------------------------------------------------
// Look-ups shared by the setters
// ---------------------------------------------------------------------------------------------------------------
Tevra_Hierarchy_Animation* Tevra_Animation::FindAnimationReported(u32 uAnimId, const char* pcName) const
{
    // pcName serves only the report; callers that have just an ID pass null and the text says
    // "unknown". A null result has been reported already, so callers simply return.
    Tevra_Hierarchy_Animation* pxAnimation = Tevra_Hierarchy_System::FindAnimation(uAnimId);
    if (!pxAnimation)
        TEVRA_ASSERT_FORMATTED(false, ("Anim '%s' not found", pcName ? pcName : "unknown"));
    return pxAnimation;
}

// An animation may move fewer bones than the skin has, never more.
bool Tevra_Animation::CheckBoneCount(const Tevra_Hierarchy_Animation* pxAnimation) const
{
    // A null animation passes, since it is how the primary is cleared. Skin is read without a
    // test, so callers check it first. On a 50-bone skin a 40-bone animation is accepted and a
    // 60-bone one is refused.
    if (!pxAnimation || pxAnimation->NumberOfBones <= Skin->NumberOfBones)
        return true;
    TEVRA_ASSERT_FORMATTED(false, ("skin %s (%d bones) has fewer bones than anim %s (%d bones)",
                                   Skin->Name.GetTextOrEmpty(), static_cast<int>(Skin->NumberOfBones),
                                   pxAnimation->Name.GetTextOrEmpty(), static_cast<int>(pxAnimation->NumberOfBones)));
    return false;
}

Tevra_AnimStatus* Tevra_Animation::FindStatus(s32 iHandle) const
{
    // Handles are unique within the list, so the first match is the right one. Old primaries that
    // still blend out are found too, under the handle ChangePrimary gave them.
    for (Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
        if (pxStatus->m_uHandle == iHandle)
            return pxStatus;
    return nullptr;
}

Tevra_AnimStatus* Tevra_Animation::GetStatusChecked(s32 iHandle) const
{
    // The primary's handle is as valid here as a secondary's. Handles are reused: if 3 is the
    // largest in use and its status goes, AllocateHandle gives out 3 again. A handle therefore
    // holds only while its status is in the list, and automatic removal ends it without telling
    // the holder.
    Tevra_AnimStatus* pxStatus = iHandle >= 0 ? FindStatus(iHandle) : nullptr;
    TEVRA_ASSERT(pxStatus, "Invalid secondary animation handle");
    return pxStatus;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::AllocateHandle
//   One above the largest handle in use while that fits; otherwise the lowest free one.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Animation::AllocateHandle() const
{
    // A handle is in use exactly while a status in the list carries it; nothing else records it.
    // With 0, 1 and 2 in use the answer is 3. With 0, 1 and 255 in use, 256 is past the limit
    // named in the message below, so the lowest gap, 2, is returned.
    s32 iLargest = -1;
    bool abUsed[TEVRA_MAX_NO_OF_RUNNING_ANIMATIONS] = {};
    for (const Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
    {
        abUsed[pxStatus->m_uHandle] = true;
        iLargest = pxStatus->m_uHandle > iLargest ? pxStatus->m_uHandle : iLargest;
    }
    if (iLargest + 1 < TEVRA_MAX_NO_OF_RUNNING_ANIMATIONS)
        return iLargest + 1;
    for (s32 i = 0; i < TEVRA_MAX_NO_OF_RUNNING_ANIMATIONS; ++i)
        if (!abUsed[i])
            return i;
    TEVRA_FAIL("Reached maximum number of simultaneous animations (256). Cannot create new ones");
    return TEVRA_INVALID_HANDLE;
}

// ---------------------------------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::RemoveStatus(Tevra_AnimStatus* pxStatus)
{
    if (!TEVRA_VERIFY(pxStatus != m_pxPrimaryAnimation, "Deleting primary anim?"))
        return;
    // Walking by the address of each link lets the head be taken out in the same way as a later
    // status. A status that is not in the list is not freed.
    for (Tevra_AnimStatus** ppxLink = &m_pxFirstAnimation; *ppxLink; ppxLink = &(*ppxLink)->m_pxNextAnimStatus)
    {
        if (*ppxLink == pxStatus)
        {
            *ppxLink = pxStatus->m_pxNextAnimStatus;
            Tevra_Animation_System::FreeStatus(pxStatus);
            return;
        }
    }
}

void Tevra_Animation::InsertByPriority(Tevra_AnimStatus* pxStatus)
{
    // The walk starts at the primary, so a secondary cannot land among the old primaries in front
    // of it. Equal priorities are passed as well: adding priority 0 to a list of 0, 0, 3 puts the
    // new status third, before the 3.
    Tevra_AnimStatus* pxPrevious = m_pxPrimaryAnimation;
    while (pxPrevious->m_pxNextAnimStatus &&
           pxPrevious->m_pxNextAnimStatus->m_iOneShotAnimPriority <= pxStatus->m_iOneShotAnimPriority)
        pxPrevious = pxPrevious->m_pxNextAnimStatus;
    pxStatus->m_pxNextAnimStatus = pxPrevious->m_pxNextAnimStatus;
    pxPrevious->m_pxNextAnimStatus = pxStatus;
}

void Tevra_Animation::FreeAllStatuses()
{
    // Afterwards there is no primary, so a caller that goes on using the instance has to make one,
    // as Initialise and CopyFrom do.
    while (m_pxFirstAnimation)
    {
        Tevra_AnimStatus* pxNext = m_pxFirstAnimation->m_pxNextAnimStatus;
        Tevra_Animation_System::FreeStatus(m_pxFirstAnimation);
        m_pxFirstAnimation = pxNext;
    }
    m_pxPrimaryAnimation = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::ChangePrimary
//   An animated tween keeps the current primary playing underneath: it moves back behind a new primary status
//   and blends out as the new one tweens in. With nothing to blend from, the change is a plain switch.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::ChangePrimary(Tevra_Hierarchy_Animation* pxAnimation, u32 uFlags, f32 fTweenDuration,
                                    f32 fStartDelay)
{
    Tevra_AnimStatus* pxOldPrimary = m_pxPrimaryAnimation;
    // Read before Initialise runs, because the old primary may be reused in place and would then
    // be set up afresh.
    const f32 fOldTime = pxOldPrimary->m_fTime;
    if (uFlags & ANIMATED_TWEEN_FLAGS)
    {
        // An animated tween still at progress 0, as after two changes in one frame, has not begun
        // to blend in. Its status is overwritten and not kept underneath, so quick changes do not
        // pile up old primaries.
        const bool bFreshTween = pxOldPrimary->m_uAnimatedTween && pxOldPrimary->m_fTweenProgress == 0.0f;
        if (pxOldPrimary->m_pxAnimation && !bFreshTween)
        {
            // The old primary needs an ordinary handle because the primary handle passes to the
            // new status. If no handle or no status is to be had, pxNew stays null and the old
            // primary is overwritten below.
            const s32 iHandle = AllocateHandle();
            Tevra_AnimStatus* pxNew = iHandle >= 0 ? Tevra_Animation_System::AllocateStatus() : nullptr;
            if (pxNew)
            {
                // The new status goes directly behind the old one: old, secondary becomes old,
                // new, secondary. Old primaries thus stay in front and secondaries behind.
                pxNew->m_pxNextAnimStatus = pxOldPrimary->m_pxNextAnimStatus;
                pxOldPrimary->m_pxNextAnimStatus = pxNew;
                pxOldPrimary->m_bPrimary = false;
                pxOldPrimary->m_uHandle = static_cast<u8>(iHandle);
                pxNew->m_bPrimary = true;
                pxNew->m_uHandle = TEVRA_PRIMARY_ANIMATION_HANDLE;
                m_pxPrimaryAnimation = pxNew;
            }
        }
        // No status in front means nothing to blend from: the old primary had no animation, was a
        // fresh tween with nothing before it, or could not be moved back. Left in, the tween flags
        // would blend the new animation in over nothing.
        if (m_pxFirstAnimation == m_pxPrimaryAnimation)
        {
            uFlags &= ~TWEEN_FLAGS;
            fTweenDuration = 0.0f;
        }
    }

    Tevra_AnimStatus* pxPrimary = m_pxPrimaryAnimation;
    pxPrimary->Initialise(pxAnimation, uFlags, fTweenDuration);
    pxPrimary->m_fStartDelay = fStartDelay;
    if (pxPrimary->m_uAnimatedTween)
    {
        const bool bSyncTimers = (uFlags & TevraAnimationFlag_AnimatedTween_SyncTimers) != 0;
        // Both times are set so that taking over the old clock does not look like time passed,
        // which would raise the triggers and sound events in between.
        if (bSyncTimers)
            pxPrimary->m_fTime = pxPrimary->m_fPreviousTime = fOldTime;
        // Each status in front is either tied to the new primary's clock or released to its own,
        // so a tie from an earlier change does not last into an unsynchronised tween.
        for (Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus != pxPrimary;
             pxStatus = pxStatus->m_pxNextAnimStatus)
            pxStatus->m_uSyncWithPrimary = bSyncTimers;
    }
    // Taken at the moment of the change, while the stored primary pose is still the one of the
    // outgoing animation.
    if (pxPrimary->m_bTweenFromStoredPose)
        m_xTweenStorage.Snapshot();
}

// ---------------------------------------------------------------------------------------------------------------
// The primary animation
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::SetPrimaryAnimationWithFlags(u32 uAnimId, u32 uFlags, f32 fTweenDuration, f32 fStartDelay)
{
    if (!Skin || !m_pxPrimaryAnimation)
        return;
    TEVRA_ASSERT(!(uFlags & PRIMARY_REFUSED_FLAGS), "Invalid flag");
    uFlags &= ~PRIMARY_REFUSED_FLAGS;
    // ID 0 leaves pxAnimation null and so clears the primary. An unknown ID, or an animation with
    // too many bones, returns before ChangePrimary, and what was playing goes on.
    Tevra_Hierarchy_Animation* pxAnimation = nullptr;
    if (uAnimId)
    {
        pxAnimation = FindAnimationReported(uAnimId, nullptr);
        if (!pxAnimation || !CheckBoneCount(pxAnimation))
            return;
    }
    ChangePrimary(pxAnimation, uFlags, fTweenDuration, fStartDelay);
}

void Tevra_Animation::SetPrimaryAnimation(u32 uAnimId, bool bLoop, bool bTween, bool bReversed)
{
    const u32 uFlags = (bLoop ? TevraAnimationFlag_Loop : 0u) | (bTween ? TevraAnimationFlag_Tween : 0u) |
                       (bReversed ? TevraAnimationFlag_Reversed : 0u);
    SetPrimaryAnimationWithFlags(uAnimId, uFlags, DEFAULT_TWEEN_DURATION, 0.0f);
}

void Tevra_Animation::SetPrimaryAnimation(u32 uAnimId, bool bLoop, f32 fTweenDuration, bool bReversed,
                                          f32 fStartDelay)
{
    // Here the length itself switches the tween: 0 or less sets no tween flag, 0.5 gives a tween
    // of half a second.
    const u32 uFlags = (bLoop ? TevraAnimationFlag_Loop : 0u) |
                       (fTweenDuration > 0.0f ? TevraAnimationFlag_Tween : 0u) |
                       (bReversed ? TevraAnimationFlag_Reversed : 0u);
    SetPrimaryAnimationWithFlags(uAnimId, uFlags, fTweenDuration, fStartDelay);
}

void Tevra_Animation::SetPrimaryAnimationByName(const char* pcName, bool bLoop, bool bTween, bool bReversed)
{
    const u32 uHash = Tevra_HashName(pcName);
    // Checked here first so that a failed look-up is reported with its name. A hash of 0 skips the
    // check and reaches the setter as "no animation".
    if (uHash && !FindAnimationReported(uHash, pcName))
        return;
    SetPrimaryAnimation(uHash, bLoop, bTween, bReversed);
}

void Tevra_Animation::SetPrimaryAnimationByName(const char* pcName, bool bLoop, f32 fTweenDuration, bool bReversed,
                                                f32 fStartDelay)
{
    const u32 uHash = Tevra_HashName(pcName);
    if (uHash && !FindAnimationReported(uHash, pcName))
        return;
    SetPrimaryAnimation(uHash, bLoop, fTweenDuration, bReversed, fStartDelay);
}

void Tevra_Animation::SetPrimaryAnimationAtTime(u32 uAnimId, f32 fStartTime, f32 fEndTime, u32 uFlags,
                                                f32 fTweenDuration)
{
    if (!Skin || !m_pxPrimaryAnimation)
        return;
    if (!TEVRA_VERIFY(InUnitRange(fStartTime), "Start time should be between 0 and 1"))
        return;
    TEVRA_ASSERT(!(uFlags & PRIMARY_REFUSED_FLAGS), "Invalid flag");
    // The old primary's clock replaces the requested start. It has to be read before
    // ChangePrimary, after which m_pxPrimaryAnimation may be another status.
    if (uFlags & TevraAnimationFlag_AnimatedTween_SyncTimers)
        fStartTime = m_pxPrimaryAnimation->m_fTime;
    uFlags &= ~PRIMARY_REFUSED_FLAGS;
    const bool bLoop = (uFlags & TevraAnimationFlag_Loop) != 0;
    if (!bLoop)
    {
        // Without a loop the two times decide the direction and the caller's reversed flag is
        // ignored: 0.8 to 0.3 plays backwards, 0.3 to 0.8 forwards, and equal times count as
        // forwards. A loop keeps the caller's direction and does not use fEndTime.
        uFlags &= ~static_cast<u32>(TevraAnimationFlag_Reversed);
        if (fEndTime < fStartTime)
            uFlags |= TevraAnimationFlag_Reversed;
    }
    Tevra_Hierarchy_Animation* pxAnimation = nullptr;
    if (uAnimId)
    {
        pxAnimation = FindAnimationReported(uAnimId, nullptr);
        if (!pxAnimation || !CheckBoneCount(pxAnimation))
            return;
    }
    ChangePrimary(pxAnimation, uFlags, fTweenDuration, 0.0f);
    // Written after ChangePrimary, which sets the status up afresh and would undo an earlier
    // write.
    m_pxPrimaryAnimation->m_fTime = m_pxPrimaryAnimation->m_fPreviousTime = fStartTime;
    if (!bLoop)
        m_pxPrimaryAnimation->m_fEndTime = fEndTime;
}

void Tevra_Animation::SetPrimaryAnimationAtTimeByName(const char* pcName, f32 fStartTime, f32 fEndTime, u32 uFlags,
                                                      f32 fTweenDuration)
{
    const u32 uHash = Tevra_HashName(pcName);
    if (uHash && !FindAnimationReported(uHash, pcName))
        return;
    SetPrimaryAnimationAtTime(uHash, fStartTime, fEndTime, uFlags, fTweenDuration);
}

void Tevra_Animation::SetPrimaryAnimationToTime(u32 uAnimId, f32 fEndTime, f32 fTweenDuration)
{
    if (!Skin || !m_pxPrimaryAnimation)
        return;
    const f32 distance = fEndTime;
    if (!TEVRA_VERIFY(distance >= 0 && distance <= 1, "End time should be between 0 and 1"))
        return;
    Tevra_Hierarchy_Animation* pxAnimation = nullptr;
    if (uAnimId)
    {
        pxAnimation = FindAnimationReported(uAnimId, nullptr);
        if (!pxAnimation || !CheckBoneCount(pxAnimation))
            return;
    }
    // Neither the loop nor the reversed flag is passed, so this is a single forward pass, and the
    // line below moves its end to fEndTime.
    ChangePrimary(pxAnimation, fTweenDuration > 0.0f ? TevraAnimationFlag_Tween : 0u, fTweenDuration, 0.0f);
    m_pxPrimaryAnimation->m_fEndTime = fEndTime;
}

void Tevra_Animation::SetPrimaryAnimationToTimeByName(const char* animName, f32 fEndTime, f32 fTweenDuration)
{
    if (!TEVRA_VERIFY(animName, "No animation name"))
        return;
    const u32 uHash = Tevra_HashName(animName);
    // There is no way round the look-up for a hash of 0 here, unlike in the other primary setters
    // by name: the name has to resolve to an animation.
    if (!FindAnimationReported(uHash, animName))
        return;
    SetPrimaryAnimationToTime(uHash, fEndTime, fTweenDuration);
}

u32 Tevra_Animation::GetPrimaryAnimationId() const
{
    // 0 stands both for a missing primary and for a primary without an animation.
    return m_pxPrimaryAnimation && m_pxPrimaryAnimation->m_pxAnimation ? m_pxPrimaryAnimation->m_pxAnimation->NameHash
                                                                       : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Secondary animations
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Animation::AddSecondaryAnimation(Tevra_Hierarchy_Animation* pxAnimation, f32 fWeight, u32 uFlags,
                                           f32 fStartDelay)
{
    TEVRA_ASSERT(!(uFlags & ANIMATED_TWEEN_FLAGS), "Invalid flag for secondary animation");
    uFlags &= ~ANIMATED_TWEEN_FLAGS;
    // The order counts: CheckBoneCount reads Skin and the animation, so both are tested before it.
    // Nothing has been taken yet, so a refusal has nothing to give back.
    if (!TEVRA_VERIFY(this->Skin != nullptr, "Invalid Skin pointer") || !m_pxPrimaryAnimation ||
        !TEVRA_VERIFY(pxAnimation, "No animation to add") || !CheckBoneCount(pxAnimation))
        return TEVRA_INVALID_HANDLE;
    // A weight out of range is reported and clamped, 1.5 to 1 and -0.2 to 0, and the animation is
    // still added. AddSecondaryAnimationAtTime refuses such a weight.
    if (!TEVRA_VERIFY(InUnitRange(fWeight), "Invalid weight value"))
        fWeight = fWeight > 1.0f ? 1.0f : 0.0f;
    // The handle needs no release if AllocateStatus fails, because it counts as taken only once
    // its status is in the list.
    const s32 iHandle = AllocateHandle();
    if (iHandle == TEVRA_INVALID_HANDLE)
        return TEVRA_INVALID_HANDLE;
    Tevra_AnimStatus* pxStatus = Tevra_Animation_System::AllocateStatus();
    if (!pxStatus)
        return TEVRA_INVALID_HANDLE;
    pxStatus->m_uHandle = static_cast<u8>(iHandle);
    pxStatus->Initialise(pxAnimation, uFlags, DEFAULT_TWEEN_DURATION);
    pxStatus->m_fWeight = fWeight;
    pxStatus->m_fStartDelay = fStartDelay;
    // The primary's clock is taken over at once, so a pose built before the next step already
    // matches it.
    if (pxStatus->m_uSyncWithPrimary)
        pxStatus->SyncWithPrimary(m_pxPrimaryAnimation);
    InsertByPriority(pxStatus);
    return iHandle;
}

s32 Tevra_Animation::AddSecondaryAnimationById(u32 uAnimId, f32 fWeight, u32 uFlags, f32 fStartDelay)
{
    Tevra_Hierarchy_Animation* pxAnimation = FindAnimationReported(uAnimId, nullptr);
    return pxAnimation ? AddSecondaryAnimation(pxAnimation, fWeight, uFlags, fStartDelay) : TEVRA_INVALID_HANDLE;
}

s32 Tevra_Animation::AddSecondaryAnimationByName(const char* szAnimName, f32 fWeight, u32 uFlags, f32 fStartDelay)
{
    if (!TEVRA_VERIFY(szAnimName, "No animation name"))
        return TEVRA_INVALID_HANDLE;
    Tevra_Hierarchy_Animation* pxAnimation = FindAnimationReported(Tevra_HashName(szAnimName), szAnimName);
    return pxAnimation ? AddSecondaryAnimation(pxAnimation, fWeight, uFlags, fStartDelay) : TEVRA_INVALID_HANDLE;
}

s32 Tevra_Animation::AddSecondaryAnimationByName(const char* szAnimName, f32 fWeight, bool bLoop, bool bAutoRemove,
                                                 f32 fStartDelay)
{
    const u32 uFlags = (bLoop ? TevraAnimationFlag_Loop : 0u) | (bAutoRemove ? TevraAnimationFlag_AutoRemove : 0u);
    return AddSecondaryAnimationByName(szAnimName, fWeight, uFlags, fStartDelay);
}

s32 Tevra_Animation::AddSecondaryAnimationAtTime(u32 uAnimId, f32 fWeight, f32 fStartTime, f32 fEndTime, u32 uFlags)
{
    if (!TEVRA_VERIFY(InUnitRange(fStartTime), "Start time should be between 0 and 1") ||
        !TEVRA_VERIFY(InUnitRange(fWeight), "Invalid weight value"))
        return TEVRA_INVALID_HANDLE;
    TEVRA_ASSERT(!(uFlags & (TevraAnimationFlag_SyncWithPrimary | ANIMATED_TWEEN_FLAGS)), "Invalid flag");
    // A synchronised status would lose its given start to the primary's clock, so that flag is
    // refused. The plain tween flag is cleared too, without a report.
    uFlags &= ~(TevraAnimationFlag_SyncWithPrimary | TWEEN_FLAGS);
    const bool bLoop = (uFlags & TevraAnimationFlag_Loop) != 0;
    if (!bLoop)
    {
        // As for the primary, the two times set the direction: start 0.9 and end 0.2 play
        // backwards.
        uFlags &= ~static_cast<u32>(TevraAnimationFlag_Reversed);
        if (fStartTime > fEndTime)
            uFlags |= TevraAnimationFlag_Reversed;
    }
    const s32 iHandle = AddSecondaryAnimationById(uAnimId, fWeight, uFlags, 0.0f);
    // The add returns only a handle, so the status is looked up again to set its times. After a
    // failed add pxStatus is null and the invalid handle is passed on.
    if (Tevra_AnimStatus* pxStatus = iHandle >= 0 ? FindStatus(iHandle) : nullptr)
    {
        pxStatus->m_fTime = pxStatus->m_fPreviousTime = fStartTime;
        if (!bLoop)
            pxStatus->m_fEndTime = fEndTime;
    }
    return iHandle;
}

s32 Tevra_Animation::AddSecondaryAnimationAtTimeByName(const char* szAnimName, f32 fWeight, f32 fStartTime,
                                                       f32 fEndTime, u32 uFlags)
{
    if (!TEVRA_VERIFY(szAnimName, "No animation name"))
        return TEVRA_INVALID_HANDLE;
    const u32 uHash = Tevra_HashName(szAnimName);
    if (!FindAnimationReported(uHash, szAnimName))
        return TEVRA_INVALID_HANDLE;
    return AddSecondaryAnimationAtTime(uHash, fWeight, fStartTime, fEndTime, uFlags);
}

void Tevra_Animation::RemoveSecondaryAnimation(s32 iHandle)
{
    if (!TEVRA_VERIFY(iHandle != TEVRA_INVALID_HANDLE, "invalid handle") ||
        !TEVRA_VERIFY(iHandle != TEVRA_PRIMARY_ANIMATION_HANDLE, "Removing the primary animation isn't allowed"))
        return;
    Tevra_AnimStatus* pxStatus = FindStatus(iHandle);
    // A status that was removed automatically is no longer in the list, so removing it by its old
    // handle ends here with a report, unless the handle has been given out again.
    if (!TEVRA_VERIFY(pxStatus, "Failed to find secondary animation to remove"))
        return;
    RemoveStatus(pxStatus);
}

void Tevra_Animation::RemoveAllSecondaryAnimations()
{
    Tevra_AnimStatus* pxStatus = m_pxFirstAnimation;
    // The next pointer is read before RemoveStatus gives the status back to the pool. The test is
    // on the handle, so old primaries that still blend out, which carry ordinary handles, go as
    // well.
    while (pxStatus)
    {
        Tevra_AnimStatus* pxNext = pxStatus->m_pxNextAnimStatus;
        if (pxStatus->m_uHandle != TEVRA_PRIMARY_ANIMATION_HANDLE)
            RemoveStatus(pxStatus);
        pxStatus = pxNext;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::ChangeOneShotAnimPriority
//   The status moves behind every status of its new priority or lower, so the list stays in non-decreasing
//   priority behind the primary and the newest of a priority is blended last.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::ChangeOneShotAnimPriority(s32 iHandle, s32 iPriority)
{
    if (!TEVRA_VERIFY(iHandle != TEVRA_INVALID_HANDLE, "invalid handle") || !m_pxPrimaryAnimation)
        return;
    TEVRA_ASSERT(iPriority >= -8 && iPriority <= 7, "Priority out of range.");
    // After the report the value is still used, clamped: 12 becomes 7.
    iPriority = iPriority < -8 ? -8 : (iPriority > 7 ? 7 : iPriority);

    Tevra_AnimStatus* pxPrevious = m_pxPrimaryAnimation;
    // The search starts behind the primary, so neither the primary nor an old primary in front of
    // it can be given a priority.
    while (pxPrevious->m_pxNextAnimStatus && pxPrevious->m_pxNextAnimStatus->m_uHandle != iHandle)
        pxPrevious = pxPrevious->m_pxNextAnimStatus;
    Tevra_AnimStatus* pxStatus = pxPrevious->m_pxNextAnimStatus;
    if (!TEVRA_VERIFY(pxStatus, "Tevra_Animation::ChangeOneShotAnimPriority failed to find animation to change "
                                "priority"))
        return;
    // Unlinked first, so that InsertByPriority does not meet the status itself in the list. The
    // clock and weight stay as they are. Giving the first of two statuses at priority 0 the
    // priority 0 again still moves it behind the second.
    pxPrevious->m_pxNextAnimStatus = pxStatus->m_pxNextAnimStatus;
    pxStatus->m_iOneShotAnimPriority = static_cast<s8>(iPriority);
    InsertByPriority(pxStatus);

    for (const Tevra_AnimStatus* pxCheck = m_pxPrimaryAnimation->m_pxNextAnimStatus;
         pxCheck && pxCheck->m_pxNextAnimStatus; pxCheck = pxCheck->m_pxNextAnimStatus)
        TEVRA_ASSERT(pxCheck->m_iOneShotAnimPriority <= pxCheck->m_pxNextAnimStatus->m_iOneShotAnimPriority,
                     "Secondary animations are out of priority order");
}

// ---------------------------------------------------------------------------------------------------------------
// Per-status operations
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::SetWeight(f32 fWeight, s32 iHandle)
{
    // A bad weight leaves the old one in place, where AddSecondaryAnimation would clamp it.
    if (!TEVRA_VERIFY(InUnitRange(fWeight), "Invalid weight value"))
        return;
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_fWeight = fWeight;
}

f32 Tevra_Animation::GetWeight(s32 iHandle) const
{
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    // An unknown handle also gives 0, which cannot be told from a real weight of 0 except by the
    // report.
    return pxStatus ? pxStatus->m_fWeight : 0.0f;
}

f32 Tevra_Animation::GetNormalisedTime(s32 iHandle) const
{
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    return pxStatus ? pxStatus->m_fTime : 0.0f;
}

void Tevra_Animation::SetNormalisedTime(f32 fTimer, s32 iHandle)
{
    if (!TEVRA_VERIFY(fTimer >= 0.0f && fTimer <= 1.0f, "Time out of range"))
        return;
    Tevra_AnimStatus* pxAnimStatus = GetStatusChecked(iHandle);
    // A synchronised status is given the primary's clock at each step, so a time set here would be
    // overwritten.
    if (!pxAnimStatus || !TEVRA_VERIFY(!pxAnimStatus->m_uSyncWithPrimary, "A synchronised status follows the primary"))
        return;
    // Jumping from 0.2 to 0.7 sets both times to 0.7, so an event at 0.5 does not count as passed.
    pxAnimStatus->m_fTime = pxAnimStatus->m_fPreviousTime = fTimer;
}

void Tevra_Animation::SetLooping(bool bLoop, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->SetLooping(bLoop);
}

bool Tevra_Animation::IsLooping(s32 iHandle) const
{
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    return pxStatus && pxStatus->m_bLoop;
}

void Tevra_Animation::SetAutoRemove(bool bAutoRemove, s32 iHandle)
{
    // AdvanceTime acts on this flag and passes over the current primary. The status goes when a
    // step finds it finished.
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_bAutoRemove = bAutoRemove;
}

void Tevra_Animation::SetSyncWithPrimary(bool bSync, s32 iHandle)
{
    // Unlike AddSecondaryAnimation, this does not take over the primary's clock at once; the
    // status follows it from its next step.
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_uSyncWithPrimary = bSync;
}

void Tevra_Animation::SetTweenOutAtEnd(bool bTweenOut, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_bTweenOutAtEnd = bTweenOut;
}

void Tevra_Animation::SetPaused(bool bPaused, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_bPaused = bPaused;
}

bool Tevra_Animation::IsPaused(s32 iHandle) const
{
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    return pxStatus && pxStatus->m_bPaused;
}

void Tevra_Animation::SetMovementContributor(bool bMovement, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_bMovement = bMovement;
}

bool Tevra_Animation::IsMovementContributor(s32 iHandle) const
{
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    return pxStatus && pxStatus->m_bMovement;
}

void Tevra_Animation::SetDuration(f32 fDuration, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->SetDuration(fDuration);
}

void Tevra_Animation::SetTweenDuration(f32 fTweenDuration, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->SetTweenDuration(fTweenDuration);
}

void Tevra_Animation::SetStartDelay(f32 fStartDelay, s32 iHandle)
{
    // The new delay replaces what is left of the old one: with 0.5 seconds left, a call with 2
    // leaves 2.
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->m_fStartDelay = fStartDelay;
}

void Tevra_Animation::SetAnimationMovementSpeed(f32 fSpeed, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->SetMovementSpeed(fSpeed);
}

void Tevra_Animation::SetAnimationSpeed(f32 fSpeed, s32 iHandle)
{
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->SetSpeed(fSpeed);
}

void Tevra_Animation::StartTweenOut(f32 fTweenDuration, s32 iHandle)
{
    // Starting the tween does not take the status out of the list; AdvanceTime does that once it
    // is finished, and only if it is marked for automatic removal.
    if (Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle))
        pxStatus->StartTweenOut(fTweenDuration);
}

u32 Tevra_Animation::GetAnimationId(s32 iHandle) const
{
    // The invalid handle is answered quietly with 0, so the result of a failed add can be passed
    // in without the report GetStatusChecked would make.
    if (iHandle == TEVRA_INVALID_HANDLE)
        return 0;
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    return pxStatus && pxStatus->m_pxAnimation ? pxStatus->m_pxAnimation->NameHash : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::Update(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation, f32 fTime,
                             u32 uRenderFlags)
{
    // Read before AdvanceTime stamps the frame. A second Update in the same frame still places and
    // transforms the instance, but neither moves the clocks nor plays the sounds again.
    const bool bFirstAdvance = m_iLastAdvanceFrame != CurrentFrame();
    // Advancing first lets the transform work with this frame's clocks; in the other order it
    // works with those of the step before.
    if (m_bAdvanceBeforeTransform)
    {
        AdvanceTime(fTime);
        SetTransform(rxPosition, rxOrientation, uRenderFlags);
    }
    else
    {
        SetTransform(rxPosition, rxOrientation, uRenderFlags);
        AdvanceTime(fTime);
    }
    // Sounds come last in both orders, because they need the times passed in this frame's step and
    // the position stored by SetTransform.
    if (bFirstAdvance)
        PlaySoundEvents();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::AdvanceTime
//   The primary first (statuses that follow its clock read it), then the others in list order; finished statuses
//   marked for removal go. Old primaries go once nothing blends from them: everything in front of the last status,
//   up to the primary, that is not an animated tween.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::AdvanceTime(f32 fTime)
{
    if (m_iLastAdvanceFrame == CurrentFrame() || !m_pxPrimaryAnimation)
        return;
    m_iLastAdvanceFrame = CurrentFrame();
    // Exactly -1 asks for the timer's frame time. Any other negative step, such as -0.5, is
    // reported and becomes 0, and the frame still counts as advanced.
    if (fTime == -1.0f)
        fTime = Tevra_Timers::GetFrameTime();
    const f32 time = fTime;
    if (!TEVRA_VERIFY(time >= 0, "Negative time step"))
        fTime = 0.0f;

    m_pxPrimaryAnimation->AdvanceTime(fTime, m_pxPrimaryAnimation);
    Tevra_AnimStatus* pxStatus = m_pxFirstAnimation;
    while (pxStatus)
    {
        // Read before the step, since RemoveStatus may give this status back to the pool.
        Tevra_AnimStatus* pxNext = pxStatus->m_pxNextAnimStatus;
        if (pxStatus != m_pxPrimaryAnimation)
        {
            pxStatus->AdvanceTime(fTime, m_pxPrimaryAnimation);
            if (pxStatus->m_bFinished && pxStatus->m_bAutoRemove)
                RemoveStatus(pxStatus);
        }
        pxStatus = pxNext;
    }

    if (m_pxFirstAnimation != m_pxPrimaryAnimation)
    {
        // Take a list of old, middle, primary. While the primary tweens and middle no longer does,
        // pxKeep ends at middle and only old goes. Once the primary's flag is clear, pxKeep is the
        // primary and both go. If all three still have the flag, pxKeep stays null and nothing is
        // removed.
        Tevra_AnimStatus* pxKeep = nullptr;
        for (Tevra_AnimStatus* pxCheck = m_pxFirstAnimation;; pxCheck = pxCheck->m_pxNextAnimStatus)
        {
            if (!pxCheck->m_uAnimatedTween)
                pxKeep = pxCheck;
            if (pxCheck == m_pxPrimaryAnimation)
                break;
        }
        while (pxKeep && m_pxFirstAnimation != pxKeep)
            RemoveStatus(m_pxFirstAnimation);
    }

    // Attachments get the step after its correction above, not the -1 that may have been passed
    // in.
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
        pxAttachment->Update(fTime);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::SetTransform
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::SetTransform(const Tevra_Vector_3& rxPosition, const Tevra_Matrix& rxOrientation,
                                   u32 uRenderFlags)
{
    SetPosition(rxPosition);
    m_xOrientation.FromMatrix(rxOrientation);
    // The object's own bits are added to the caller's flags, and the combined word goes to the
    // hierarchy system as well as to each attachment's Apply.
    if (m_uObjectFlags & OBJECT_FLAG_PASS_TO_ATTACHMENTS)
        uRenderFlags |= Tevra_Hierarchy_System::RENDER_PASS_TO_ATTACHMENTS;
    if (m_uObjectFlags & OBJECT_FLAG_NO_FRUSTUM_TEST)
        uRenderFlags |= Tevra_Hierarchy_System::RENDER_NO_FRUSTUM_TEST;
    Tevra_Hierarchy_System::TransformAnimation(*this, rxPosition, rxOrientation, uRenderFlags);
    Tevra_AnimationAttachment* pxAttachment = m_pxAttachments;
    while (pxAttachment)
    {
        // Fetched before Apply, so the walk does not depend on the attachment still being linked
        // afterwards.
        Tevra_AnimationAttachment* pxNext = pxAttachment->GetNext();
        pxAttachment->Apply(uRenderFlags);
        pxAttachment = pxNext;
    }
}

void Tevra_Animation::SetPosition(const Tevra_Vector_3& rxPosition)
{
    if (!m_xPosition.IsWithinDistance(rxPosition, GROUND_MOVE_SQUARED))
        m_uObjectFlags &= static_cast<u8>(~OBJECT_FLAG_GROUND_VALID);
    // Stored last, because the test above compares the new position with the old one.
    m_xPosition = rxPosition;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Animation::PlaySoundEvents
//   A sound key is looked up in the skin's definitions first, then in the animation's. Positioned sounds may
//   select cameras as listeners: the current camera is restored afterwards.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Animation::PlaySoundEvents()
{
    const u32 uCamera = Tevra_Camera::GetCurrentCameraIndex();
    // No test of the weight is made, so a status at weight 0 still sounds its events.
    for (const Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
        PlaySoundEventsOf(*pxStatus);
    // A child's events are played through its parent's call, and each child looks its sounds up
    // from its own skin and statuses.
    for (const Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
        if (Tevra_Animation* pxChild = pxAttachment->GetChildAnimation())
            pxChild->PlaySoundEvents();
    if (uCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uCamera)
        Tevra_Camera::SetCurrentCamera(uCamera);
}

void Tevra_Animation::PlaySoundEventsOf(const Tevra_AnimStatus& rxStatus)
{
    const Tevra_Hierarchy_Animation* pxAnimation = rxStatus.m_pxAnimation;
    // The clock stands during a plain tween in, so its events wait until the tween is over. An
    // animated tween keeps its clock running, so its events count.
    if (!pxAnimation || !pxAnimation->NumberOfSoundEvents || (rxStatus.m_bTweeningIn && !rxStatus.m_uAnimatedTween))
        return;
    for (s32 i = 0; i < pxAnimation->NumberOfSoundEvents; ++i)
    {
        const Tevra_Hierarchy_SoundEvent& rxEvent = pxAnimation->SoundEvents[i];
        if (!rxStatus.HasPassedTime(rxEvent.Time))
            continue;
        const s32 iKey = static_cast<s32>(rxEvent.SoundKey);
        const Tevra_Hierarchy_SoundDefn* pxDefn = Skin ? Skin->FindSoundDefn(iKey) : nullptr;
        // The skins of attached children are tried between the instance's own skin and the
        // animation, so their definition of a key wins over the animation's.
        if (!pxDefn)
            pxDefn = FindChildSoundDefn(iKey);
        if (!pxDefn)
            pxDefn = pxAnimation->FindSoundDefn(iKey);
        if (!pxDefn)
            continue;
        // An ID of 0 is skipped without a report. The sound is placed at the instance's position,
        // not at a bone.
        const u32 uSoundID = Tevra_Animation_System::GetSoundIDFromNameHash(pxDefn->SoundNameHash);
        if (uSoundID)
            Tevra_Animation_System::PlayOneShotSound3D(uSoundID, m_xPosition, pxDefn->OuterRadius, pxDefn->InnerRadius,
                                                       pxDefn->Volume, pxDefn->Pitch);
    }
}

const Tevra_Hierarchy_SoundDefn* Tevra_Animation::FindChildSoundDefn(s32 iKey) const
{
    for (const Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
    {
        const Tevra_Animation* pxChild = pxAttachment->GetChildAnimation();
        if (!pxChild)
            continue;
        // The search goes depth first: the child's own skin, then what hangs from that child, and
        // only then the next attachment. The first definition found wins.
        const Tevra_Hierarchy_SoundDefn* pxDefn = pxChild->Skin ? pxChild->Skin->FindSoundDefn(iKey) : nullptr;
        if (!pxDefn)
            pxDefn = pxChild->FindChildSoundDefn(iKey);
        if (pxDefn)
            return pxDefn;
    }
    return nullptr;
}

u32 Tevra_Animation::GetAnimationTriggers(s32 iHandle) const
{
    const Tevra_AnimStatus* pxStatus = GetStatusChecked(iHandle);
    return pxStatus ? pxStatus->GetTriggers() : 0;
}

u32 Tevra_Animation::GetAllAnimationTriggers() const
{
    u32 uBits = 0;
    // The bits of old primaries, the primary and the secondaries are merged, so 0x1 from one and
    // 0x4 from another give 0x5. Which status raised a bit can be asked per handle with
    // GetAnimationTriggers.
    for (const Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
        uBits |= pxStatus->GetTriggers();
    return uBits;
}

// ---------------------------------------------------------------------------------------------------------------
// Movement: the contributing statuses in list order, each following one blended in by its effective weight.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Animation::GetMovementVelocity(Tevra_Vector_3& rxVelocity) const
{
    bool bAny = false;
    Tevra_Vector_3 xDirection;
    f32 fSpeed = 0.0f;
    for (const Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
    {
        if (!pxStatus->m_bMovement)
            continue;
        Tevra_Vector_3 xVelocity;
        // A contributor without a velocity counts as standing still: blended in at weight 0.25 it
        // takes a speed of 4 down to 3.
        if (!pxStatus->GetMovementVelocity(xVelocity))
            xVelocity.Zero();
        // Normalise returns the length, so direction and speed can be blended apart. Two
        // velocities of 2 at right angles, blended at 0.5, keep the speed 2; blending the vectors
        // themselves would give about 1.41.
        const f32 fOwnSpeed = xVelocity.Normalise();
        // The first contributor is the base and its own weight is not applied: alone at weight 0.3
        // it still gives its full velocity.
        if (!bAny)
        {
            xDirection = xVelocity;
            fSpeed = fOwnSpeed;
            bAny = true;
            continue;
        }
        const f32 f = pxStatus->GetEffectiveWeight();
        xDirection += (xVelocity - xDirection) * f;
        fSpeed += (fOwnSpeed - fSpeed) * f;
    }
    if (!bAny)
        return false;
    // The blend can shorten the direction, so it is brought back to unit length before the speed
    // is applied.
    xDirection.Normalise();
    rxVelocity = xDirection * fSpeed;
    return true;
}

bool Tevra_Animation::GetMovementTurn(Tevra_Vector_3& rxAxis, f32& rfAngle) const
{
    bool bAny = false;
    for (const Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
    {
        if (!pxStatus->m_bMovement)
            continue;
        Tevra_Vector_3 xAxis;
        f32 fAngle;
        pxStatus->GetMovementTurn(xAxis, fAngle);
        if (!bAny)
        {
            rxAxis = xAxis;
            rfAngle = fAngle;
            bAny = true;
            continue;
        }
        // Both turns scaled into a quarter turn's range, blended along the arc and scaled back.
        const f32 d = (rfAngle < 0.0f ? -rfAngle : rfAngle) + (fAngle < 0.0f ? -fAngle : fAngle);
        // With no turn on either side there is nothing to blend, and the divisions below would be
        // by zero.
        if (d == 0.0f)
            continue;
        Tevra_Quat xFrom;
        Tevra_Quat xTo;
        // d is the sum of both absolute angles, so each scaled angle is at most 1 radian, and even
        // turns of more than a full circle keep their size. Turns of 0.6 and 0.2 about one axis
        // give d = 0.8 and scaled angles of 0.75 and 0.25; at weight 0.5 they blend to 0.5, which
        // scales back to 0.4.
        xFrom.FromAxisAngle(rfAngle / d, rxAxis);
        xTo.FromAxisAngle(fAngle / d, xAxis);
        Tevra_Quat xBlend;
        xBlend.Slerp(xFrom, xTo, pxStatus->GetEffectiveWeight());
        Tevra_Vector_3 xVector(xBlend.x, xBlend.y, xBlend.z);
        // The length of the vector part is the sine of half the blended angle, hence the asin and
        // the factor 2 below. A negative turn comes out as a flipped axis with a positive angle.
        const f32 fLength = xVector.Normalise();
        // Opposite turns can cancel out and leave no axis, so a unit axis is supplied with an
        // angle of 0.
        if (fLength == 0.0f)
        {
            rxAxis = {0.0f, 1.0f, 0.0f};
            rfAngle = 0.0f;
            continue;
        }
        rxAxis = xVector;
        // Rounding can put the length just above 1, where asin gives NaN, so it is cut off there.
        rfAngle = 2.0f * d * std::asin(fLength > 1.0f ? 1.0f : fLength);
    }
    return bAny;
}

bool Tevra_Animation::GetMotionTransform(Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation) const
{
    bool bAny = false;
    for (const Tevra_AnimStatus* pxStatus = m_pxFirstAnimation; pxStatus; pxStatus = pxStatus->m_pxNextAnimStatus)
    {
        Tevra_Vector_3 xPosition;
        Tevra_Quat xRotation;
        // Unlike in GetMovementVelocity, a contributor without a motion transform is left out and
        // not blended in as standing still. If none is left, the outputs stay unwritten and the
        // result is false.
        if (!pxStatus->m_bMovement || !pxStatus->GetMotionTransform(xPosition, xRotation))
            continue;
        if (!bAny)
        {
            rxPosition = xPosition;
            rxRotation = xRotation;
            bAny = true;
            continue;
        }
        // Each step moves the result so far towards this status: positions 0 and 10 at weight 0.25
        // give 2.5, and a third at 20 with weight 0.5 gives 11.25. The order of the list therefore
        // changes the result.
        const f32 f = pxStatus->GetEffectiveWeight();
        rxPosition += (xPosition - rxPosition) * f;
        rxRotation.Slerp(rxRotation, xRotation, f);
    }
    return bAny;
}

void Tevra_Animation::SetFadeValue(f32 fValue, bool bPassOn)
{
    m_fFadeValue = fValue;
    // Without bPassOn only this instance changes. With it, the flag is handed on along with the
    // value, so an attachment can pass both further down.
    if (!bPassOn)
        return;
    for (Tevra_AnimationAttachment* pxAttachment = m_pxAttachments; pxAttachment;
         pxAttachment = pxAttachment->GetNext())
        pxAttachment->SetFadeValue(fValue, bPassOn);
}

Tevra_Guid Tevra_Animation::GetOwnerGuid() const
{
    const Tevra_Animation* pxAnimation = this;
    // The nearest registered owner wins, starting with the instance's own. If the top of the chain
    // has none either, TEVRA_GUID_UNREGISTERED is returned.
    while (pxAnimation->m_uOwnerGuid == TEVRA_GUID_UNREGISTERED && pxAnimation->m_pxParentAnimation)
        pxAnimation = pxAnimation->m_pxParentAnimation;
    return pxAnimation->m_uOwnerGuid;
}
