/*
 * Keeps at most two ambient streams matched to where the listener stands. Update drives it: it
 * reads camera 0, has AmbientReselect gather the default ambience and the box sounds into two
 * candidates and close or open slots to match, then works out a volume for each slot in use. Slots
 * and candidates are matched by name hash, not by index, so a stream can pass from one box to
 * another of the same name. The state is the single s_xAmbient record. A level's data must be
 * given after Reset, which clears it, and Unload deletes the tree handed over through LoadSounds.
 */
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <utility>

namespace
{
using AmbientSystem = Tevra_StreamingBackgroundSound_System;

// A sound that should be playing, as found by one reselection. The weight only ranks candidates;
// the volume is worked out again from the listener's position in each Update.
struct AmbientCandidate
{
    s32 iIndex = AmbientSystem::NO_SOUND_INDEX;
    f32 fWeight = 0.0f;
    u32 uNameHash = 0;
};

struct AmbientState
{
    std::string xDefaultName;
    u32 uDefaultHash = 0;
    f32 fDefaultVolume = 1.0f;
    u32 uAmbientFlags = 0;
    std::vector<Tevra_StreamingBackgroundSound> xSounds;
    // Owned from LoadSounds until Unload deletes it. The object numbers it reports are indices
    // into xSounds, so the two must be replaced together.
    Tevra_AABB_Tree* pxTree = nullptr;
    AmbientSystem::Slot axSlots[AmbientSystem::NUM_SLOTS];
    AmbientCandidate axCandidates[AmbientSystem::NUM_SLOTS];
    Tevra_Vector_3 xListener;
    // Seconds until the next reselection. It does not run down while ducking or while open music
    // tracks hold the ambience closed.
    f32 fReselectTimer = 0.0f;
    bool bDucking = false;
    f32 fDuckTimer = 0.0f;
    AmbientSystem::Queries xQueries;
};

AmbientState s_xAmbient;

// False for both negative markers, so a true answer means that the index may be used on xSounds.
bool AmbientIsBoxSound(s32 iIndex)
{
    return iIndex >= 0 && iIndex < static_cast<s32>(s_xAmbient.xSounds.size());
}

// The faces count as inside. A point on the outer face therefore passes this test, and gets its
// zero weight from the fall-off instead.
bool AmbientIsInside(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPoint)
{
    return xPoint.x >= xBox.MinX && xPoint.x <= xBox.MaxX && xPoint.y >= xBox.MinY && xPoint.y <= xBox.MaxY &&
           xPoint.z >= xBox.MinZ && xPoint.z <= xBox.MaxZ;
}

// The value must already lie within the outer range. That also keeps the divisors from being zero:
// a value past the inner edge but not past the outer one proves that the edges differ. With an
// inner maximum of 10 and an outer one of 20, 15 gives (20 - 15) / (20 - 10) = 0.5.
f32 AmbientAxisWeight(f32 fValue, f32 fInnerMin, f32 fInnerMax, f32 fOuterMin, f32 fOuterMax)
{
    if (fValue > fInnerMax)
        return (fOuterMax - fValue) / (fOuterMax - fInnerMax);
    if (fValue < fInnerMin)
        return (fOuterMin - fValue) / (fOuterMin - fInnerMin);
    return 1.0f;
}

// Can be called on a free slot, where it changes nothing that matters. The volume and fade-in are
// left as they were, because AmbientOpenSlot sets both again.
void AmbientCloseSlot(AmbientSystem::Slot& rxSlot)
{
    if (rxSlot.m_iHandle >= 0)
        Tevra_Sound_System::DestroyStreamingSound(rxSlot.m_iHandle);
    rxSlot.m_iHandle = -1;
    rxSlot.m_iIndex = AmbientSystem::NO_SOUND_INDEX;
    rxSlot.m_uNameHash = 0;
}

// Goes by the index and not the handle, since an unnamed sound holds a slot without a stream.
bool AmbientSlotInUse(const AmbientSystem::Slot& rxSlot)
{
    return rxSlot.m_iIndex != AmbientSystem::NO_SOUND_INDEX;
}

void AmbientOpenSlot(AmbientSystem::Slot& rxSlot, const char* pcPath, s32 iIndex, u32 uNameHash)
{
    if (!TEVRA_VERIFY(rxSlot.m_iIndex == AmbientSystem::NO_SOUND_INDEX, "This sound slot is already in use"))
        AmbientCloseSlot(rxSlot);
    rxSlot.m_iIndex = iIndex;
    rxSlot.m_uNameHash = uNameHash;
    // Matches the volume given to the stream below. Update writes a volume only when it differs
    // from this one, so the two must agree from the start.
    rxSlot.m_fVolume = 1.0f;
    rxSlot.m_fFadeIn = AmbientSystem::FADE_IN_TIME;
    rxSlot.m_iHandle = -1;
    if (!pcPath)
        return;
    // A stream that does not open leaves the slot taken without one until its sound drops out.
    rxSlot.m_iHandle = Tevra_Sound_System::CreateStreamingSound(pcPath, 0);
    if (rxSlot.m_iHandle < 0)
        return;
    Tevra_Sound_System::PlayStreamingSound(rxSlot.m_iHandle, true, 0.0f);
    Tevra_Sound_System::SetStreamingSoundVolume(rxSlot.m_iHandle, 1.0f);
}

void AmbientStartSound(const AmbientCandidate& xCandidate)
{
    // A slot already playing this name keeps its stream and only takes the new index. Walking
    // between two boxes of the same name thus causes no restart and no second fade-in, while the
    // volume follows the new box.
    for (AmbientSystem::Slot& rxSlot : s_xAmbient.axSlots)
        if (AmbientSlotInUse(rxSlot) && rxSlot.m_uNameHash == xCandidate.uNameHash)
        {
            rxSlot.m_iIndex = xCandidate.iIndex;
            return;
        }
    // AmbientReselect has closed the unwanted slots by now, and the candidates have different
    // hashes, so there is a free slot for a candidate that no slot plays.
    for (AmbientSystem::Slot& rxSlot : s_xAmbient.axSlots)
        if (!AmbientSlotInUse(rxSlot))
        {
            const std::string& rxName = xCandidate.iIndex == AmbientSystem::DEFAULT_SOUND_INDEX
                                            ? s_xAmbient.xDefaultName
                                            : s_xAmbient.xSounds[static_cast<size_t>(xCandidate.iIndex)].m_xName;
            // The path lies in a buffer that the next GetStreamPath call overwrites, so it is
            // passed on at once and not kept.
            const char* pcPath =
                rxName.empty() ? nullptr : Tevra_Platform_StreamingBackgroundSound_System::GetStreamPath(rxName.c_str());
            AmbientOpenSlot(rxSlot, pcPath, xCandidate.iIndex, xCandidate.uNameHash);
            return;
        }
}

// Offers a box sound for the two candidate places. Boxes of one name share a place, held by the
// one with the greater weight; unnamed boxes share hash 0 and so one place as well.
void AmbientConsider(s32 iIndex, f32 fWeight)
{
    AmbientCandidate* pxCandidates = s_xAmbient.axCandidates;
    const u32 uHash = s_xAmbient.xSounds[static_cast<size_t>(iIndex)].m_uNameHash;
    for (s32 i = 0; i < AmbientSystem::NUM_SLOTS; ++i)
        if (pxCandidates[i].iIndex != AmbientSystem::NO_SOUND_INDEX && pxCandidates[i].uNameHash == uHash)
        {
            if (fWeight > pxCandidates[i].fWeight)
            {
                pxCandidates[i].iIndex = iIndex;
                pxCandidates[i].fWeight = fWeight;
            }
            return;
        }
    // A newcomer that beats the first place pushes its holder into the second. With only the
    // default (weight 0) present, a box of 0.3 gives box, default; another of 0.6 then gives 0.6,
    // 0.3 and the default drops out.
    for (s32 i = 0; i < AmbientSystem::NUM_SLOTS; ++i)
        if (pxCandidates[i].iIndex == AmbientSystem::NO_SOUND_INDEX || pxCandidates[i].fWeight < fWeight)
        {
            if (i == 0)
                pxCandidates[1] = pxCandidates[0];
            pxCandidates[i] = AmbientCandidate{iIndex, fWeight, uHash};
            return;
        }
}

void AmbientReselect()
{
    for (AmbientCandidate& rxCandidate : s_xAmbient.axCandidates)
        rxCandidate = AmbientCandidate{};
    // Weight 0 lets any box sound that is heard outrank the default, as AmbientConsider is called
    // only with weights above 0.
    if (!s_xAmbient.xDefaultName.empty())
        s_xAmbient.axCandidates[0] = AmbientCandidate{AmbientSystem::DEFAULT_SOUND_INDEX, 0.0f, s_xAmbient.uDefaultHash};
    if (s_xAmbient.pxTree)
    {
        const Tevra_Vector_3& rxAt = s_xAmbient.xListener;
        // The listener as a box of no size, so the query asks for the boxes around a single point.
        const Tevra_BoundingBox xPoint(rxAt.x, rxAt.x, rxAt.y, rxAt.y, rxAt.z, rxAt.z);
        s_xAmbient.pxTree->Query(
            xPoint,
            [](u32 uObject, void*) {
                if (!TEVRA_VERIFY(uObject < s_xAmbient.xSounds.size(), "Invalid sound index"))
                    return true;
                const f32 fWeight = AmbientSystem::GetWeight(s_xAmbient.xSounds[uObject], s_xAmbient.xListener);
                if (fWeight > 0.0f)
                    AmbientConsider(static_cast<s32>(uObject), fWeight);
                return true;
            },
            nullptr);
    }
    // Unwanted slots are closed before anything opens, because a new sound needs the slot, and
    // perhaps the stream, that an old one holds.
    for (AmbientSystem::Slot& rxSlot : s_xAmbient.axSlots)
    {
        if (!AmbientSlotInUse(rxSlot))
            continue;
        bool bWanted = false;
        for (const AmbientCandidate& rxCandidate : s_xAmbient.axCandidates)
            bWanted = bWanted || (rxCandidate.iIndex != AmbientSystem::NO_SOUND_INDEX && rxCandidate.uNameHash == rxSlot.m_uNameHash);
        if (!bWanted)
            AmbientCloseSlot(rxSlot);
    }
    for (const AmbientCandidate& rxCandidate : s_xAmbient.axCandidates)
        if (rxCandidate.iIndex != AmbientSystem::NO_SOUND_INDEX)
            AmbientStartSound(rxCandidate);
}

// The slot must hold a box sound: the index is used unchecked, so callers test AmbientIsBoxSound
// first.
f32 AmbientSlotWeight(const AmbientSystem::Slot& rxSlot)
{
    return AmbientSystem::GetWeight(s_xAmbient.xSounds[static_cast<size_t>(rxSlot.m_iIndex)], s_xAmbient.xListener);
}

// The volume before fades and clamping. The default gives way to a box in the other slot: at
// volume 0.8 beside a box of weight 0.25 it plays at 0.8 * 0.75 = 0.6.
f32 AmbientSlotVolume(const AmbientSystem::Slot& rxSlot, const AmbientSystem::Slot& rxOther)
{
    const bool bOtherIsBox = AmbientIsBoxSound(rxOther.m_iIndex);
    if (rxSlot.m_iIndex == AmbientSystem::DEFAULT_SOUND_INDEX)
        return bOtherIsBox ? s_xAmbient.fDefaultVolume * (1.0f - AmbientSlotWeight(rxOther)) : s_xAmbient.fDefaultVolume;
    if (!AmbientIsBoxSound(rxSlot.m_iIndex))
        return 0.0f;
    const Tevra_StreamingBackgroundSound& rxSound = s_xAmbient.xSounds[static_cast<size_t>(rxSlot.m_iIndex)];
    const f32 fWeight = AmbientSlotWeight(rxSlot);
    f32 fVolume = fWeight * rxSound.m_fVolume;
    // One stream stands for both the box and the default here, so it blends their volumes. With
    // weight 0.25, box volume 0.8 and default volume 0.4 it gives 0.2 + 0.3 = 0.5, and reaches the
    // plain default volume at the box's edge.
    if (rxSound.m_uNameHash == s_xAmbient.uDefaultHash && !bOtherIsBox)
        fVolume += (1.0f - fWeight) * s_xAmbient.fDefaultVolume;
    // Only an unnamed box quietens another box; two named ones play side by side at their own
    // volumes.
    if (bOtherIsBox && s_xAmbient.xSounds[static_cast<size_t>(rxOther.m_iIndex)].m_uNameHash == 0)
        fVolume *= 1.0f - AmbientSlotWeight(rxOther);
    return fVolume;
}
} // namespace

// Neither Initialise nor Reset clears the queries, so they outlast a change of level.
void Tevra_StreamingBackgroundSound_System::SetQueries(const Queries& xQueries)
{
    s_xAmbient.xQueries = xQueries;
}

// Overwrites the slots without closing their streams, so Unload has to come first when any may be
// open, as in Reset. The zero timer makes the next Update reselect as soon as some frame time has
// passed.
void Tevra_StreamingBackgroundSound_System::Initialise()
{
    s_xAmbient.xDefaultName.clear();
    s_xAmbient.uDefaultHash = 0;
    s_xAmbient.fDefaultVolume = 1.0f;
    s_xAmbient.uAmbientFlags = 0;
    for (Slot& rxSlot : s_xAmbient.axSlots)
        rxSlot = Slot{};
    s_xAmbient.fReselectTimer = 0.0f;
    s_xAmbient.bDucking = false;
    s_xAmbient.fDuckTimer = 0.0f;
}

void Tevra_StreamingBackgroundSound_System::Unload()
{
    for (Slot& rxSlot : s_xAmbient.axSlots)
        AmbientCloseSlot(rxSlot);
    s_xAmbient.xSounds.clear();
    if (s_xAmbient.pxTree)
    {
        TEVRA_DELETE(s_xAmbient.pxTree);
        s_xAmbient.pxTree = nullptr;
    }
}

void Tevra_StreamingBackgroundSound_System::Reset()
{
    Unload();
    Initialise();
}

// Silences the ambience but keeps the level's data, so a later reselection can open the streams
// again, with a new fade-in.
void Tevra_StreamingBackgroundSound_System::CloseAll()
{
    for (Slot& rxSlot : s_xAmbient.axSlots)
        AmbientCloseSlot(rxSlot);
    s_xAmbient.bDucking = false;
    s_xAmbient.fDuckTimer = 0.0f;
}

void Tevra_StreamingBackgroundSound_System::Update()
{
    if (s_xAmbient.xDefaultName.empty() && s_xAmbient.xSounds.empty())
        return;
    if (Tevra_Sound_System::AreSoundSourcesSuspended() ||
        (s_xAmbient.xQueries.pfnIsPlayingSoundTrack && s_xAmbient.xQueries.pfnIsPlayingSoundTrack()))
    {
        CloseAll();
        return;
    }
    // The listener is camera 0 whatever the number of views, and it has to be made current before
    // its position is read.
    Tevra_Camera::SetCurrentCamera(0);
    s_xAmbient.xListener = Tevra_Camera::GetCurrent().m_xPosition;

    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    if (!s_xAmbient.bDucking)
    {
        if ((s_xAmbient.uAmbientFlags & FLAG_GIVE_WAY_TO_MUSIC) != 0 && Tevra_Music::GetNumberOfOpenTracks() != 0)
            CloseAll();
        else
        {
            bool bLeftBox = false;
            for (const Slot& rxSlot : s_xAmbient.axSlots)
                bLeftBox = bLeftBox || (AmbientIsBoxSound(rxSlot.m_iIndex) &&
                                        !AmbientIsInside(s_xAmbient.xSounds[static_cast<size_t>(rxSlot.m_iIndex)].m_xOuterBox,
                                                  s_xAmbient.xListener));
            s_xAmbient.fReselectTimer -= fFrameTime;
            if (bLeftBox || s_xAmbient.fReselectTimer < 0.0f)
            {
                AmbientReselect();
                s_xAmbient.fReselectTimer = RESELECT_TIME;
            }
        }
    }

    for (s32 i = 0; i < NUM_SLOTS; ++i)
    {
        Slot& rxSlot = s_xAmbient.axSlots[i];
        if (!AmbientSlotInUse(rxSlot))
            continue;
        // The other slot is 1 - i, which holds only while NUM_SLOTS is 2.
        f32 fVolume = AmbientSlotVolume(rxSlot, s_xAmbient.axSlots[1 - i]);
        if (rxSlot.m_fFadeIn > 0.0f)
        {
            // The factor 2 is 1 / FADE_IN_TIME and must change with it: with 0.5 s left the volume
            // is 0, with 0.25 s left it is half.
            fVolume = (FADE_IN_TIME - rxSlot.m_fFadeIn) * fVolume * 2.0f;
            rxSlot.m_fFadeIn -= fFrameTime;
        }
        // Runs from full at 0.5 s left down to nothing, and multiplies with a fade-in still under
        // way, so a duck never makes a new stream jump up.
        if (s_xAmbient.bDucking)
            fVolume = s_xAmbient.fDuckTimer * fVolume * 2.0f;
        // The stream takes volumes in 0..1; the level's volumes (and boxes at the edge of the float range) may leave it.
        fVolume = !(fVolume > 0.0f) ? 0.0f : (fVolume > 1.0f ? 1.0f : fVolume);
        if (fVolume != rxSlot.m_fVolume && rxSlot.m_iHandle >= 0)
        {
            rxSlot.m_fVolume = fVolume;
            Tevra_Sound_System::SetStreamingSoundVolume(rxSlot.m_iHandle, fVolume);
        }
    }

    // CloseAll also ends the duck. From the next Update on, the test for open tracks is what keeps
    // the ambience closed.
    if (s_xAmbient.bDucking && s_xAmbient.fDuckTimer > 0.0f)
    {
        s_xAmbient.fDuckTimer -= fFrameTime;
        if (s_xAmbient.fDuckTimer <= 0.0f)
            CloseAll();
    }
}

void Tevra_StreamingBackgroundSound_System::MakeRoomForMusic(bool)
{
    Slot* pxSlots = s_xAmbient.axSlots;
    const s32 iOpen = (pxSlots[0].m_iHandle >= 0 ? 1 : 0) + (pxSlots[1].m_iHandle >= 0 ? 1 : 0);
    if (iOpen == 0)
        return;
    // Without a free stream the track could not open, so one is given up at once, without a fade.
    // If only one ambient stream is open it is that one; of two, the quieter goes, and slot 1 on a
    // tie.
    if (Tevra_Music::GetNumberOfOpenTracks() == 0 &&
        Tevra_Sound_System::GetNumberOfStreamingSounds() == Tevra_Sound_System::GetMaxStreamingSounds())
    {
        if (iOpen == 1)
        {
            CloseAll();
            return;
        }
        AmbientCloseSlot(pxSlots[0].m_fVolume < pxSlots[1].m_fVolume ? pxSlots[0] : pxSlots[1]);
    }
    // A duck already running is not started again, which would bring the volume back up.
    if ((s_xAmbient.uAmbientFlags & FLAG_GIVE_WAY_TO_MUSIC) != 0 && !s_xAmbient.bDucking)
    {
        s_xAmbient.bDucking = true;
        s_xAmbient.fDuckTimer = DUCK_TIME;
    }
}

// Null or an empty name means no default. A default already playing under another name goes at the
// next reselection, when its hash no longer matches.
void Tevra_StreamingBackgroundSound_System::SetDefaultSound(const char* pcName, f32 fVolume)
{
    s_xAmbient.xDefaultName = pcName ? pcName : "";
    s_xAmbient.uDefaultHash = s_xAmbient.xDefaultName.empty() ? 0 : Tevra_HashName(s_xAmbient.xDefaultName.c_str());
    s_xAmbient.fDefaultVolume = fVolume;
}

void Tevra_StreamingBackgroundSound_System::SetAmbientFlags(u32 uFlags)
{
    s_xAmbient.uAmbientFlags = uFlags;
}

// Takes ownership of the tree. The default sound and the flags are not touched, so they may be set
// before or after this call.
void Tevra_StreamingBackgroundSound_System::LoadSounds(std::vector<Tevra_StreamingBackgroundSound>&& xSounds,
                                                       Tevra_AABB_Tree* pxTree)
{
    Unload();
    s_xAmbient.xSounds = std::move(xSounds);
    s_xAmbient.pxTree = pxTree;
}

s32 Tevra_StreamingBackgroundSound_System::GetNumberOfSounds()
{
    return static_cast<s32>(s_xAmbient.xSounds.size());
}

f32 Tevra_StreamingBackgroundSound_System::GetWeight(const Tevra_StreamingBackgroundSound& xSound,
                                                     const Tevra_Vector_3& xPoint)
{
    Tevra_Vector_3 xAt = xPoint;
    const Tevra_Quat& rxQ = xSound.m_xRotation;
    if (rxQ.w != 1.0f)
    {
        // Into the box's own frame: about the outer box's centre by the conjugate rotation.
        const Tevra_Vector_3 xCentre = xSound.m_xOuterBox.GetCentre();
        const Tevra_Vector_3 xD(xAt.x - xCentre.x, xAt.y - xCentre.y, xAt.z - xCentre.z);
        const Tevra_Vector_3 xU(-rxQ.x, -rxQ.y, -rxQ.z);
        const f32 fDot = xU.x * xD.x + xU.y * xD.y + xU.z * xD.z;
        const Tevra_Vector_3 xCross(xU.y * xD.z - xU.z * xD.y, xU.z * xD.x - xU.x * xD.z, xU.x * xD.y - xU.y * xD.x);
        const f32 fScale = rxQ.w * rxQ.w - 0.5f;
        // Rotates by a unit quaternion as (2ww - 1)d + 2(u.d)u + 2w(u x d). For a box turned 90
        // degrees about z, w and z are about 0.707, and an offset of (1, 0, 0) becomes (0, -1, 0).
        xAt = Tevra_Vector_3(xCentre.x + 2.0f * (fScale * xD.x + fDot * xU.x + rxQ.w * xCross.x),
                             xCentre.y + 2.0f * (fScale * xD.y + fDot * xU.y + rxQ.w * xCross.y),
                             xCentre.z + 2.0f * (fScale * xD.z + fDot * xU.z + rxQ.w * xCross.z));
    }
    const Tevra_BoundingBox& rxIn = xSound.m_xInnerBox;
    const Tevra_BoundingBox& rxOut = xSound.m_xOuterBox;
    if (AmbientIsInside(rxIn, xAt))
        return 1.0f;
    if (!AmbientIsInside(rxOut, xAt))
        return 0.0f;
    return AmbientAxisWeight(xAt.x, rxIn.MinX, rxIn.MaxX, rxOut.MinX, rxOut.MaxX) *
           AmbientAxisWeight(xAt.y, rxIn.MinY, rxIn.MaxY, rxOut.MinY, rxOut.MaxY) *
           AmbientAxisWeight(xAt.z, rxIn.MinZ, rxIn.MaxZ, rxOut.MinZ, rxOut.MaxZ);
}

// Any number other than 1 gives slot 0, so the index cannot run out of range.
const Tevra_StreamingBackgroundSound_System::Slot& Tevra_StreamingBackgroundSound_System::GetSlot(s32 iSlot)
{
    return s_xAmbient.axSlots[iSlot == 1 ? 1 : 0];
}

bool Tevra_StreamingBackgroundSound_System::IsDucking()
{
    return s_xAmbient.bDucking;
}
