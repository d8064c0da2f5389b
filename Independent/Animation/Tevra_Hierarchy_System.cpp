/*
 * Poses, places and draws one animated instance at a time through shared static state: the current
 * skin, its pose storage, its placement and two file-local arrays of bone transforms. BuildPose
 * fills an instance's output pose from the rest pose and its animation statuses; MakeCurrent
 * selects an instance, CalculateBoneTransforms turns its pose into model-space transforms, and the
 * bone getters then read them. Since the arrays are shared, what the getters return holds only
 * until another instance is made current or calculated. The remaining functions create and find
 * skins and animations in the registry and read key tracks, including the motion track at index
 * NumberOfBones.
 */
#include "Independent/Animation/Tevra_Hierarchy_System.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_PosableAnimation.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

// The skin and the pose storage are borrowed from the current animation and not owned. BuildPose
// sets these two but leaves the position and orientation below alone, so after it the placement
// may still be another instance's.
const Tevra_Hierarchy_Skin* Tevra_Hierarchy_System::s_pxSkin = nullptr;
Tevra_AnimTweenStorage* Tevra_Hierarchy_System::s_pxTweenStorage = nullptr;
Tevra_Vector_3 Tevra_Hierarchy_System::s_xPosition;
Tevra_Matrix Tevra_Hierarchy_System::s_xOrientation;
bool Tevra_Hierarchy_System::s_bWorldSpace = false;
bool Tevra_Hierarchy_System::s_bCurrentCameraOnly = false;
bool Tevra_Hierarchy_System::s_bDrawAlways = false;
s32 Tevra_Hierarchy_System::s_iCharactersRendered = 0;
s32 Tevra_Hierarchy_System::s_iObjectHierarchiesRendered = 0;

namespace
{
// The current instance's bone transforms in model space (or world space once written so).
Tevra_Vector_3 s_axBonePosition[TEVRA_MAX_NO_OF_BONES_PER_MODEL];
// A child's entry is built from its parent's, so entries are filled in ascending bone order.
Tevra_Matrix s_axBoneRotation[TEVRA_MAX_NO_OF_BONES_PER_MODEL];

// The motion-track segment that holds the time: keys i and i + 1 with their stored times e and f (the first and
// last keys' stored times count here, unlike in sampling).
void FindMotionSegment(const Tevra_Hierarchy_Animation& rxAnimation, s32 iTrack, s32 iKeys, f32 fTime, s32& riKey,
                       f32& rfStart, f32& rfEnd)
{
    // Needs at least two keys. A time equal to a key's belongs to the segment that starts there,
    // and a time at or past the last key stays in the last segment. With keys at 0, 0.25, 0.5 and
    // 1, time 0.3 moves on once and gives key 1 with 0.25 to 0.5; time 1 stops at key 2 with 0.5
    // to 1.
    riKey = 0;
    rfStart = rxAnimation.GetKeyTime(iTrack, 0);
    rfEnd = rxAnimation.GetKeyTime(iTrack, 1);
    while (riKey < iKeys - 2 && !(rfEnd > fTime))
    {
        // The index still names the old segment here, so the new segment's end is two keys on; the
        // loop's limit of iKeys - 2 keeps that read within the track.
        rfStart = rfEnd;
        rfEnd = rxAnimation.GetKeyTime(iTrack, riKey + 2);
        ++riKey;
    }
}

// The checks shared by the motion-track rates: a motion track, an output, a duration; the time held to 0..1.
bool CheckMotionRequest(const Tevra_Hierarchy_Animation& rxAnimation, const void* pOutput, f32 fDuration,
                        f32& rfTime)
{
    // An animation without a motion track, or a null output, is refused quietly, while a zero
    // duration is reported, since the rates divide by it.
    if (!rxAnimation.HasMotionTrack() || !pOutput)
        return false;
    if (!TEVRA_VERIFY(fDuration != 0.0f, "Can't get velocity without a duration"))
        return false;
    const f32 fTimer = rfTime;
    TEVRA_ASSERT(fTimer >= 0.0f && fTimer <= 1.0f, "Time out of range");
    // Clamped as well as asserted: if execution goes on after the assertion, a time of 1.02 is
    // used as 1. The caller's variable is changed, which is why the rate functions pass their own
    // by-value copy.
    rfTime = fTimer < 0.0f ? 0.0f : (fTimer > 1.0f ? 1.0f : fTimer);
    return true;
}
} // namespace

// The three hook functions call the project's hooks first and the renderer's second, shutdown
// included.
void Tevra_Hierarchy_System::InitialiseHooks()
{
    Tevra_Project_Hierarchy::InitialiseHooks();
    Tevra_Hierarchy_Render::InitialiseHooks();
}

void Tevra_Hierarchy_System::ShutdownHooks()
{
    Tevra_Project_Hierarchy::ShutdownHooks();
    Tevra_Hierarchy_Render::ShutdownHooks();
}

void Tevra_Hierarchy_System::ResetHooks()
{
    Tevra_Project_Hierarchy::ResetHooks();
    Tevra_Hierarchy_Render::ResetHooks();
}

// ---------------------------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Hierarchy_System::CreateSkin(const char* pcName, Tevra_Hierarchy_Skin*& rpxSkin)
{
    const u32 uHash = Tevra_HashName(pcName);
    // False has two meanings, told apart by the output: a skin already registered under this hash
    // is handed back through it, while after a failed registration it stays null. True means that
    // the skin is new and still to be filled.
    rpxSkin = Tevra_Animation_System::FindSkin(uHash);
    if (rpxSkin)
        return false;
    Tevra_Hierarchy_Skin* pxSkin = TEVRA_NEW Tevra_Hierarchy_Skin();
    pxSkin->Name = pcName;
    pxSkin->NameHash = uHash;
    // Until the registry accepts the skin it belongs to this function, so a refusal deletes it
    // here. The output is set only afterwards and never points at the deleted skin.
    if (!Tevra_Animation_System::AddSkin(pxSkin))
    {
        TEVRA_DELETE(pxSkin);
        return false;
    }
    rpxSkin = pxSkin;
    return true;
}

// Works as CreateSkin does: false with a non-null output means that the animation already existed,
// false with null that it could not be registered.
bool Tevra_Hierarchy_System::CreateAnimation(const char* pcName, Tevra_Hierarchy_Animation*& rpxAnimation)
{
    const u32 uHash = Tevra_HashName(pcName);
    rpxAnimation = Tevra_Animation_System::FindAnimation(uHash);
    if (rpxAnimation)
        return false;
    Tevra_Hierarchy_Animation* pxAnimation = TEVRA_NEW Tevra_Hierarchy_Animation();
    pxAnimation->Name = pcName;
    pxAnimation->NameHash = uHash;
    if (!Tevra_Animation_System::AddAnimation(pxAnimation))
    {
        TEVRA_DELETE(pxAnimation);
        return false;
    }
    rpxAnimation = pxAnimation;
    return true;
}

Tevra_Hierarchy_Skin* Tevra_Hierarchy_System::FindSkin(u32 uNameHash)
{
    return Tevra_Animation_System::FindSkin(uNameHash);
}

Tevra_Hierarchy_Skin* Tevra_Hierarchy_System::FindSkinByName(const char* szSearchName)
{
    if (!TEVRA_VERIFY(szSearchName, "No name to search for"))
        return nullptr;
    return FindSkin(Tevra_HashName(szSearchName));
}

Tevra_Hierarchy_Animation* Tevra_Hierarchy_System::FindAnimation(u32 uNameHash)
{
    return Tevra_Animation_System::FindAnimation(uNameHash);
}

Tevra_Hierarchy_Animation* Tevra_Hierarchy_System::FindAnimationByName(const char* pcName)
{
    return FindAnimation(Tevra_HashName(pcName));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::SampleBone
//   Bisects over the keys with the first and last taken at times 0 and 1, then blends the two keys of the
//   segment: rotations along the shorter arc, positions linearly.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_System::SampleBone(const Tevra_Hierarchy_Animation& rxAnimation, s32 iBone, f32 fTime,
                                        Tevra_Vector_3* pxPosition, Tevra_Quat* pxRotation)
{
    // The limit is the number of tracks rather than of bones, because GetAnimationTransform passes
    // NumberOfBones to reach the motion track. A refused index or an empty track leaves both
    // outputs as they were.
    if (!TEVRA_VERIFY(iBone >= 0 && iBone < rxAnimation.GetNumberOfTracks(), "Invalid bone index"))
        return;
    const s32 iKeys = rxAnimation.GetNumberOfKeyFrames(iBone);
    if (iKeys <= 0)
        return;
    if (iKeys == 1)
    {
        // Either output may be null when the caller wants only the other. A single key holds for
        // the whole duration.
        if (pxRotation)
            *pxRotation = rxAnimation.GetRotationKey(iBone, 0);
        if (pxPosition)
            *pxPosition = rxAnimation.GetPositionKey(iBone, 0);
        return;
    }

    // The bisection keeps the time between the low and the high key. The middle read in the loop
    // lies strictly between them, so the stored times of the first and last keys are never
    // consulted. With five keys, the inner ones at 0.2, 0.5 and 0.7, time 0.6 tries key 2 and
    // raises the low end, tries key 3 and lowers the high end, and stops at keys 2 and 3 with a
    // blend of 0.1 / 0.2 = 0.5.
    s32 iLow = 0;
    s32 iHigh = iKeys - 1;
    f32 fLowTime = 0.0f;
    f32 fHighTime = 1.0f;
    s32 iMid = iHigh / 2;
    // The middle equals the low key only once the two ends are neighbours, so this ends with
    // exactly one segment. Two keys are neighbours from the start and skip the loop.
    while (iMid != iLow)
    {
        const f32 fMidTime = rxAnimation.GetKeyTime(iBone, iMid);
        if (fMidTime > fTime)
        {
            iHigh = iMid;
            fHighTime = fMidTime;
        }
        else
        {
            iLow = iMid;
            fLowTime = fMidTime;
        }
        iMid = (iLow + iHigh) / 2;
    }
    // Keys that share the time of the segment's end give no span: the later key holds.
    const f32 fSpan = fHighTime - fLowTime;
    // A zero span arises, for instance, when the last but one key is stored at time 1 and the
    // sample is taken at 1. The clamp below makes times outside 0 to 1 hold the first or last key
    // instead of extrapolating.
    f32 f = fSpan > 0.0f ? (fTime - fLowTime) / fSpan : 1.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    if (pxRotation)
        pxRotation->Slerp(rxAnimation.GetRotationKey(iBone, iLow), rxAnimation.GetRotationKey(iBone, iHigh), f);
    if (pxPosition)
        *pxPosition =
            rxAnimation.GetPositionKey(iBone, iLow) * (1.0f - f) + rxAnimation.GetPositionKey(iBone, iHigh) * f;
}

// True says only that there is a motion track: if that track has no keys, SampleBone writes
// neither output.
bool Tevra_Hierarchy_System::GetAnimationTransform(const Tevra_Hierarchy_Animation& rxAnimation, f32 fTime,
                                                   Tevra_Vector_3& rxPosition, Tevra_Quat& rxRotation)
{
    if (!rxAnimation.HasMotionTrack())
        return false;
    SampleBone(rxAnimation, rxAnimation.NumberOfBones, fTime, &rxPosition, &rxRotation);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::GetMarkerVelocity
//   The displacement across the motion track's segment over the segment's share of the duration.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Hierarchy_System::GetMarkerVelocity(const Tevra_Hierarchy_Animation& rxAnimation, f32 fTime,
                                               f32 fDuration, Tevra_Vector_3* pxVelocity)
{
    if (!CheckMotionRequest(rxAnimation, pxVelocity, fDuration, fTime))
        return false;
    const s32 iTrack = rxAnimation.NumberOfBones;
    const s32 iKeys = rxAnimation.GetNumberOfKeyFrames(iTrack);
    // Zeroed before the keys are counted, so a track with fewer than two keys, or a segment
    // without length in time, succeeds with no velocity.
    pxVelocity->Zero();
    if (iKeys < 2)
        return true;
    s32 iKey;
    f32 fStart;
    f32 fEnd;
    FindMotionSegment(rxAnimation, iTrack, iKeys, fTime, iKey, fStart, fEnd);
    // Key times are fractions of the duration. A segment from 0.25 to 0.5 of a 2 second animation
    // lasts 0.5 seconds, so a displacement of 1 unit gives a speed of 2. The result is constant
    // within a segment and changes in a step at the keys.
    const f32 fSeconds = (fEnd - fStart) * fDuration;
    if (fSeconds != 0.0f)
        *pxVelocity = (rxAnimation.GetPositionKey(iTrack, iKey + 1) - rxAnimation.GetPositionKey(iTrack, iKey)) *
                      (1.0f / fSeconds);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::GetMotionTurn
//   The turn from one key of the segment to the next (conjugate of the first times the second), as an axis and
//   an angle over the segment's share of the duration.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Hierarchy_System::GetMotionTurn(const Tevra_Hierarchy_Animation& rxAnimation, f32 fTime, f32 fDuration,
                                           Tevra_Vector_3* pxAxis, f32* pfAngularSpeed)
{
    // The shared check takes one output pointer, so the second is tested here, before anything is
    // written.
    if (!pfAngularSpeed || !CheckMotionRequest(rxAnimation, pxAxis, fDuration, fTime))
        return false;
    const s32 iTrack = rxAnimation.NumberOfBones;
    const s32 iKeys = rxAnimation.GetNumberOfKeyFrames(iTrack);
    *pxAxis = {0.0f, 1.0f, 0.0f};
    *pfAngularSpeed = 0.0f;
    // The vertical axis and zero speed set above remain the answer whenever no turn can be
    // measured, so the axis is never a zero vector on success.
    if (iKeys < 2)
        return true;
    s32 iKey;
    f32 fStart;
    f32 fEnd;
    FindMotionSegment(rxAnimation, iTrack, iKeys, fTime, iKey, fStart, fEnd);
    Tevra_Quat xFrom = rxAnimation.GetRotationKey(iTrack, iKey);
    // The conjugate undoes a rotation only for a unit quaternion, so the keys must be normalised.
    xFrom = {-xFrom.x, -xFrom.y, -xFrom.z, xFrom.w};
    const Tevra_Quat xTurn = xFrom.Multiply(rxAnimation.GetRotationKey(iTrack, iKey + 1));
    Tevra_Vector_3 xVector(xTurn.x, xTurn.y, xTurn.z);
    // The vector part of a unit quaternion is the axis times the sine of half the angle, hence the
    // doubled arcsine below. A quarter turn has length 0.707, giving 2 * 0.785 = 1.571 radians;
    // over 0.5 seconds that is about 3.14 radians per second. The cap at 1 keeps a rounding excess
    // from making the arcsine a NaN.
    const f32 fLength = xVector.Normalise();
    const f32 fSeconds = (fEnd - fStart) * fDuration;
    // Equal rotations have no axis to normalise, and a segment of no duration has no rate; both
    // keep the defaults.
    if (fLength == 0.0f || fSeconds == 0.0f)
        return true;
    *pxAxis = xVector;
    *pfAngularSpeed = 2.0f * std::asin(fLength > 1.0f ? 1.0f : fLength) / fSeconds;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::BuildPose
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_System::BuildPose(Tevra_Animation& rxAnimation, s32 iFirstBone, s32 iLastBone)
{
    // The bone range includes both ends, so the copies below add 1 to the last bone. Bones outside
    // the range keep what an earlier call built, which lets a pose be built in parts.
    const Tevra_Hierarchy_Skin* pxSkin = rxAnimation.GetSkin();
    Tevra_AnimTweenStorage& rxStorage = rxAnimation.GetTweenStorage();
    if (!pxSkin || !TEVRA_VERIFY(iFirstBone >= 0, "iFirstBone>=0") ||
        !TEVRA_VERIFY(iLastBone < pxSkin->NumberOfBones, "iLastBone<pxAnimation->Skin->NumberOfBones") ||
        !TEVRA_VERIFY(iLastBone < rxStorage.m_iNumberOfBones, "pose storage smaller than the skin"))
        return;
    // Set before the statuses are applied, and still set after the return.
    s_pxSkin = pxSkin;
    s_pxTweenStorage = &rxStorage;
    // Starting from the rest pose gives a defined value to bones that no status writes, and
    // discards the previous pose of the range.
    std::copy(pxSkin->BoneRestPose + iFirstBone, pxSkin->BoneRestPose + iLastBone + 1,
              rxStorage.m_pxOutputPose + iFirstBone);
    // List order matters: the statuses are applied one after another to the same instance's pose.
    for (const Tevra_AnimStatus* pxStatus = rxAnimation.GetFirstStatus(); pxStatus;
         pxStatus = pxStatus->m_pxNextAnimStatus)
    {
        if (pxStatus->m_pxAnimation)
            pxStatus->ApplyToPose(iFirstBone, iLastBone);
        // The primary pose is a snapshot taken right after the primary status, so later statuses
        // do not show in it. If several are marked primary, the last one's snapshot remains; if
        // none is, the old primary pose is left untouched.
        if (pxStatus->m_bPrimary)
            std::copy(rxStorage.m_pxOutputPose + iFirstBone, rxStorage.m_pxOutputPose + iLastBone + 1,
                      rxStorage.m_pxPrimaryPose + iFirstBone);
    }
    // Posing comes after every status, so that none is applied over it, and the primary pose does
    // not include it.
    if (rxAnimation.IsPosable())
        PosePosable(static_cast<Tevra_PosableAnimation&>(rxAnimation), iFirstBone, iLastBone);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::PosePosable
//   The posing step turns bones against their parents as they are built, so it runs on the call that builds
//   every bone but the root (the root is built alone first); a range starting at the root is built without it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_System::PosePosable(Tevra_PosableAnimation& rxAnimation, s32 iFirstBone, s32 iLastBone)
{
    if (iFirstBone == 0)
    {
        TEVRA_ASSERT(iLastBone == 0, "changed behaviour");
        return;
    }
    // Pose takes no range, so the range is checked here: the bones from the turret to the head
    // must have been built by this call. Without an index array there is nothing to check.
    if (const s32* piPosableBoneIndexArray = rxAnimation.GetPosableBoneIndices())
        TEVRA_ASSERT(iFirstBone <= piPosableBoneIndexArray[TEVRA_ANIMATION_POSABLE_BONE_TURRET] &&
                         iLastBone >= piPosableBoneIndexArray[TEVRA_ANIMATION_POSABLE_BONE_HEAD],
                     "unexpected number of bones to update for posable animation");
    rxAnimation.Pose();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::RenderAnimation
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Hierarchy_System::RenderAnimation(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                            const Tevra_Matrix& rxOrientation, u32 uCameraMask, u32 uRenderFlags,
                                            const Tevra_Vector_3& rxCentre, f32 fRadius, bool bMakeCurrent)
{
    // Without bMakeCurrent the instance must already be current: the placement passed in then
    // reaches only the sorted list, while the bone getters use the stored one.
    if (bMakeCurrent)
        MakeCurrent(rxAnimation, rxPosition, rxOrientation);
    if (!TEVRA_VERIFY(s_pxSkin, "s_pxSkin"))
        return 0;
    // While a sorted pass is collecting, the instance is only queued: no bones are calculated and
    // no counter moves.
    if (Tevra_Hierarchy_Render::IsSortedRenderCollecting())
    {
        Tevra_Hierarchy_Render::AddSortedAnimation(rxAnimation, rxPosition, rxOrientation, uCameraMask, uRenderFlags,
                                                   rxCentre, fRadius);
        return 0;
    }
    // Must come before the lighting and the draw, since until now the shared arrays may hold
    // another instance's bones.
    CalculateBoneTransforms();
    Tevra_Hierarchy_Render::UpdateLighting(rxAnimation, uRenderFlags);
    if (s_pxSkin->IsCharacter())
    {
        Tevra_Project_Hierarchy::RenderCharacter(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
        // Returns the running count including this instance, so the first one drawn after a clear
        // gives 1, and 0 is left to mean that nothing was drawn. Characters and object hierarchies
        // are counted separately.
        return ++s_iCharactersRendered;
    }
    Tevra_Project_Hierarchy::RenderObjectHierarchy(rxAnimation, uCameraMask, uRenderFlags, rxCentre, fRadius);
    return ++s_iObjectHierarchiesRendered;
}

// Selects an instance without calculating its bones: until CalculateBoneTransforms runs, the
// arrays still describe the earlier one. The placement is copied, but the skin and pose storage
// are kept by pointer and must outlive their use here.
void Tevra_Hierarchy_System::MakeCurrent(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                                         const Tevra_Matrix& rxOrientation)
{
    s_pxSkin = rxAnimation.GetSkin();
    s_pxTweenStorage = &rxAnimation.GetTweenStorage();
    s_xPosition = rxPosition;
    s_xOrientation = rxOrientation;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_System::CalculateBoneTransforms
//   Each bone's model transform is its parent's followed by its own pose; parents come first. The skin chunk
//   refuses a parent outside the bones before its child, so the check below only guards skins made otherwise: such
//   a bone is placed from the model's origin.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_System::CalculateBoneTransforms()
{
    // With no skin or pose the arrays and the world-space flag stay as they were.
    if (!s_pxSkin || !s_pxTweenStorage || !s_pxTweenStorage->m_pxOutputPose)
        return;
    // The smaller count keeps the loop within both the skin's parent table and the pose storage.
    const s32 iBones = std::min(s_pxSkin->NumberOfBones, s_pxTweenStorage->m_iNumberOfBones);
    const Tevra_Hierarchy_BonePose* pxPose = s_pxTweenStorage->m_pxOutputPose;
    for (s32 iBone = 0; iBone < iBones; ++iBone)
    {
        Tevra_Matrix xLocal;
        pxPose[iBone].Rotation.ToMatrix(xLocal);
        // The root's parent entry is never read, so its value does not matter.
        const s32 iParentIndex = iBone == 0 ? -1 : s_pxSkin->ParentBone[iBone];
        if (iBone == 0 || !TEVRA_VERIFY(0 <= iParentIndex && iParentIndex < iBone, "Bone parent out of range"))
        {
            s_axBonePosition[iBone] = pxPose[iBone].Position;
            s_axBoneRotation[iBone] = xLocal;
            continue;
        }
        // The offset is turned by the parent's finished rotation before the parent's position is
        // added. With a parent at (0, 1, 0) turned half way round the vertical axis, a child
        // offset of (1, 0, 0) becomes (-1, 0, 0) and the child lands at (-1, 1, 0).
        Tevra_Vector_3 xPosition = pxPose[iBone].Position;
        xPosition.MultiplyByMatrix(s_axBoneRotation[iParentIndex]);
        s_axBonePosition[iBone] = s_axBonePosition[iParentIndex] + xPosition;
        s_axBoneRotation[iParentIndex].Multiply(xLocal, s_axBoneRotation[iBone]);
    }
    // The arrays hold model-space values again, so the getters must go back to applying the
    // instance's placement.
    s_bWorldSpace = false;
}

// Gives a world position whichever space the arrays are in; an invalid index yields the model's
// own position. Model-space values are rotated first and then moved, as a child is by its parent.
Tevra_Vector_3 Tevra_Hierarchy_System::GetBonePosition(s32 iBoneIdx)
{
    if (!TEVRA_VERIFY(s_pxSkin && 0 <= iBoneIdx && iBoneIdx < s_pxSkin->NumberOfBones, "Invalid bone index"))
        return s_xPosition;
    if (s_bWorldSpace)
        return s_axBonePosition[iBoneIdx];
    Tevra_Vector_3 xPosition = s_axBonePosition[iBoneIdx];
    xPosition.MultiplyByMatrix(s_xOrientation);
    return xPosition + s_xPosition;
}

Tevra_Matrix Tevra_Hierarchy_System::GetBoneOrientation(s32 iBoneIdx)
{
    if (!TEVRA_VERIFY(s_pxSkin && 0 <= iBoneIdx && iBoneIdx < s_pxSkin->NumberOfBones, "Invalid bone index"))
        return s_xOrientation;
    if (s_bWorldSpace)
        return s_axBoneRotation[iBoneIdx];
    Tevra_Matrix xOrientation;
    // The model's orientation stands on the left, as a parent's rotation does in
    // CalculateBoneTransforms; swapping the factors would give a different rotation.
    s_xOrientation.Multiply(s_axBoneRotation[iBoneIdx], xOrientation);
    return xOrientation;
}

void Tevra_Hierarchy_System::SetWorldSpaceBoneTransform(s32 iBoneIdx, const Tevra_Vector_3& rxPosition,
                                                        const Tevra_Matrix& rxOrientation)
{
    // Checked against the array size and not the skin's bone count, so this works without a
    // current skin.
    if (!TEVRA_VERIFY(0 <= iBoneIdx && iBoneIdx < TEVRA_MAX_NO_OF_BONES_PER_MODEL, "Invalid bone index"))
        return;
    s_axBonePosition[iBoneIdx] = rxPosition;
    s_axBoneRotation[iBoneIdx] = rxOrientation;
    // One flag covers the whole array: from here the getters return each bone as stored, so the
    // other bones must also be written in world space before they are read. The next
    // CalculateBoneTransforms clears the flag and overwrites the current skin's bones.
    s_bWorldSpace = true;
}

// Restarts the counts that RenderAnimation returns, so the next instance of either kind is number
// 1 again.
void Tevra_Hierarchy_System::ClearRenderStatistics()
{
    s_iCharactersRendered = 0;
    s_iObjectHierarchiesRendered = 0;
}
