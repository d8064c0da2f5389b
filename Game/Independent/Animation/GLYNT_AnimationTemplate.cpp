/*
 * Works out what a scripted animation sequence is doing at a given moment, and packs the record
 * that tells other machines which sequence an actor plays. A template owns a linked list of
 * entries; time queries walk it from the front, taking tween-ins and lengths off the time asked
 * for until none is left. Nothing is remembered between calls, so any moment can be asked for in
 * any order. Fidget templates use the list as a weighted set instead.
 */
#include "Game/Independent/Animation/GLYNT_AnimationTemplate.h"

#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <bit>

// ---------------------------------------------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------------------------------------------
GLYNT_AnimationTemplate::~GLYNT_AnimationTemplate()
{
    while (m_pxFirstEntry)
    {
        // The link is read before the delete, because the entry that holds it is gone afterwards.
        GLYNT_AnimationTemplateEntry* pxNext = m_pxFirstEntry->m_pxNext;
        TEVRA_DELETE(m_pxFirstEntry);
        m_pxFirstEntry = pxNext;
    }
}

// Entries play in the order they are added. The destructor deletes them, so pxEntry must not be in
// a list already: clearing its link would cut off the entries behind it there.
void GLYNT_AnimationTemplate::AddEntry(GLYNT_AnimationTemplateEntry* pxEntry)
{
    if (!pxEntry)
        return;
    pxEntry->m_pxNext = nullptr;
    if (m_pxLastEntry)
        m_pxLastEntry->m_pxNext = pxEntry;
    else
        m_pxFirstEntry = pxEntry;
    m_pxLastEntry = pxEntry;
}

u32 GLYNT_AnimationTemplate::GetNumberOfEntries() const
{
    u32 uCount = 0;
    for (const GLYNT_AnimationTemplateEntry* pxEntry = m_pxFirstEntry; pxEntry; pxEntry = pxEntry->m_pxNext)
        ++uCount;
    return uCount;
}

f32 GLYNT_AnimationTemplate::GetAnimationLength(const GLYNT_AnimationTemplateEntry& rxEntry)
{
    const Tevra_Hierarchy_Animation* pxHierAnim = Tevra_Hierarchy_System::FindAnimation(rxEntry.m_uAnimationID);
    if (!Tevra_InputRefusal::Verify(pxHierAnim, "This should have been included in level export!"))
        return 0.0f;
    return pxHierAnim->NaturalLength;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AnimationTemplate::GetEntryAtTime
//   Each entry takes its tween-in, then its length: one pass, a number of passes, a time, or for ever.
// ---------------------------------------------------------------------------------------------------------------
const GLYNT_AnimationTemplateEntry* GLYNT_AnimationTemplate::GetEntryAtTime(f32 fTime) const
{
    // x is the time left after the entries passed so far. A tweened entry looping 3 passes of a 1
    // s animation covers 3.2 s: at 2 s, x is 1.8 after the tween-in and -1.2 after the passes, so
    // that entry is returned. An x of exactly 0 still belongs to the entry that is ending.
    f32 x = fTime;
    for (const GLYNT_AnimationTemplateEntry* pxEntry = m_pxFirstEntry; pxEntry; pxEntry = pxEntry->m_pxNext)
    {
        if (pxEntry->IsTweened())
        {
            x -= TWEEN_SECONDS;
            if (x <= 0.0f)
                return pxEntry;
        }
        if (pxEntry->IsLooping())
        {
            if (!Tevra_InputRefusal::Verify(m_eTemplateType == GLYNT_ATT_STATIC || m_eTemplateType == GLYNT_ATT_LOOPINGMOVEMENT,
                                            "Sanity check"))
                return pxEntry;
            // Tested before the subtraction, since a loop value of 0 would otherwise take no time
            // and the endless loop would be passed over. Entries behind it are not reached.
            if (pxEntry->m_fLoopValue == 0.0f)
                return pxEntry;
            if (pxEntry->m_uFlags & GLYNT_AnimationTemplateEntry::FLAG_LOOP_IN_SECONDS)
                x -= pxEntry->m_fLoopValue;
            else
                x -= GetAnimationLength(*pxEntry) * pxEntry->m_fLoopValue;
        }
        else
        {
            x -= GetAnimationLength(*pxEntry);
        }
        if (x <= 0.0f)
            return pxEntry;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Fidgets. The total weighting is the stored one, not a sum of the weights.
// ---------------------------------------------------------------------------------------------------------------
const GLYNT_AnimationTemplateEntry* GLYNT_AnimationTemplate::ChooseFidget() const
{
    return ChooseFidgetForDraw(Tevra_Random::ToUnitFloat(Tevra_Random::Next()));
}

const GLYNT_AnimationTemplateEntry* GLYNT_AnimationTemplate::ChooseFidgetForDraw(f32 fDraw) const
{
    if (!m_pxFirstEntry)
    {
        Tevra_InputRefusal::Report("Failed to choose a fidget");
        return nullptr;
    }
    Tevra_InputRefusal::Verify(m_fTotalWeighting > 0.0f, "m_fTotalWeighting > 0.0f");
    // r counts down through the weights. With weights 1 and 3 and a total of 4, a draw of 0.2
    // gives 0.8, then -0.2, and picks the first entry; a draw of 0.25 gives 1, then 0, then -3,
    // and picks the second.
    f32 r = fDraw * m_fTotalWeighting;
    for (const GLYNT_AnimationTemplateEntry* pxEntry = m_pxFirstEntry; pxEntry; pxEntry = pxEntry->m_pxNext)
    {
        Tevra_InputRefusal::Verify(pxEntry->m_fFidgetWeight >= 0.0f, "pxEntry->m_fFidgetWeight >= 0.0f");
        r -= pxEntry->m_fFidgetWeight;
        if (r < 0.0f)
            return pxEntry;
    }
    // A stored total above the sum of the weights favours the last entry: weights 1 and 1 with a
    // total of 4 give it every draw from 0.25 up.
    return m_pxLastEntry;
}

void GLYNT_AnimationTemplate::GetMotionTransform(f32, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    rxPosition.Zero();
    rxOrientation.SetIdentity();
}

bool GLYNT_AnimationTemplate::IsMarkerReached(f32) const
{
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AnimationTemplate_Movement::GetMotionTransform
//   Each entry in turn adds the root motion of its animation at the share of it played, turned by the motion so
//   far; a very large time gives the motion of the whole template.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AnimationTemplate_Movement::GetMotionTransform(f32 fTime, Tevra_Vector_3& rxPosition,
                                                          Tevra_Matrix& rxOrientation) const
{
    Tevra_Vector_3 xPosition;
    Tevra_Quat xRotation;
    f32 x = fTime;
    for (const GLYNT_AnimationTemplateEntry* pxCurrent = m_pxFirstEntry; pxCurrent; pxCurrent = pxCurrent->m_pxNext)
    {
        if (pxCurrent->IsTweened())
        {
            x -= TWEEN_SECONDS;
            // During a tween-in the motion stays where the earlier entries left it.
            if (x <= 0.0f)
                break;
        }
        const bool bLoop = pxCurrent->IsLooping();
        Tevra_InputRefusal::Verify(!bLoop, "This type shouldn't loop!");
        const Tevra_Hierarchy_Animation* pxHierAnim = Tevra_Hierarchy_System::FindAnimation(pxCurrent->m_uAnimationID);
        // A missing animation adds no motion and takes no time beyond its tween-in.
        if (!Tevra_InputRefusal::Verify(pxHierAnim, "This should have been included in level export!"))
            continue;
        const f32 fLength = pxHierAnim->NaturalLength;
        // With two untweened 1 s entries, 1.5 s gives the first a share of 1.5, clamped to 1, and
        // the second 0.5. An animation without length counts as fully played, which also avoids
        // dividing by zero.
        f32 fShare = fLength > 0.0f ? x / fLength : 1.0f;
        fShare = fShare < 0.0f ? 0.0f : (fShare > 1.0f ? 1.0f : fShare);
        Tevra_Vector_3 xMotion;
        Tevra_Quat xTurn;
        if (Tevra_Hierarchy_System::GetAnimationTransform(*pxHierAnim, fShare, xMotion, xTurn))
        {
            // The position must be updated before the rotation: an entry's motion is relative to
            // the facing at its start, so it is turned by the earlier entries' turns and not by
            // its own.
            xPosition += xRotation.Rotate(xMotion);
            xRotation = xRotation.Multiply(xTurn);
        }
        x -= fLength;
        if (x < 0.0f)
            break;
    }
    rxPosition = xPosition;
    xRotation.ToMatrix(rxOrientation);
}

bool GLYNT_AnimationTemplate_Movement::IsMarkerReached(f32 fTime) const
{
    f32 x = fTime;
    for (const GLYNT_AnimationTemplateEntry* pxCurrent = m_pxFirstEntry; pxCurrent; pxCurrent = pxCurrent->m_pxNext)
    {
        if (pxCurrent->IsTweened())
        {
            x -= TWEEN_SECONDS;
            if (x <= 0.0f)
                return false;
        }
        // The flag is tested after the tween-in and before the length comes off, so a marker is
        // reached when its entry starts to play, not when it ends. Behind an untweened 1 s entry,
        // a tweened marker entry is reached just after 1.2 s.
        if (pxCurrent->m_uFlags & GLYNT_AnimationTemplateEntry::FLAG_MARKER)
            return true;
        x -= GetAnimationLength(*pxCurrent);
        if (x < 0.0f)
            return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AnimationSequenceData
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AnimationSequenceData::Pack(Tevra_BitPacker& rxPacker) const
{
    GLYNT_CompressedPosition xPosition;
    GLYNT_Message_Compression::CompressPosition(m_xStartPosition, xPosition);
    GLYNT_Message_Compression::PackPosition(rxPacker, xPosition);
    u16 uYaw = 0;
    GLYNT_Message_Compression::CompressAngle(m_fStartYaw, uYaw);
    rxPacker.Pack(uYaw, GLYNT_Message_Compression::ANGLE_BITS);
    const s32 iTemplateID = static_cast<s32>(m_uAnimTemplateSequenceID);
    // The cast above turns NO_TEMPLATE into -1. The upper limit is 254 because 255 stands for
    // none; an ID of 300 fails here and goes out as 255, still in 8 bits, so the start time keeps
    // its place.
    const bool bFits = iTemplateID >= -1 && iTemplateID < 255;
    TEVRA_ASSERT(bFits, "Not enough bits allocated to store template ID. Increase - Do not ignore!");
    u8 uPacked = 255;
    if (bFits)
        GLYNT_Message_Compression::CompressTemplateID(iTemplateID, uPacked);
    rxPacker.Pack(uPacked, GLYNT_Message_Compression::TEMPLATE_ID_BITS);
    rxPacker.Pack(std::bit_cast<u32>(m_fStartTime), 32);
    return bFits;
}

bool GLYNT_AnimationSequenceData::Unpack(Tevra_BitUnpacker& rxUnpacker)
{
    if (rxUnpacker.GetNumBitsRemaining() < PACKED_BITS)
        return false;
    GLYNT_CompressedPosition xPosition;
    GLYNT_Message_Compression::UnpackPosition(rxUnpacker, xPosition);
    const u16 uYaw = static_cast<u16>(rxUnpacker.Unpack(GLYNT_Message_Compression::ANGLE_BITS));
    const u8 uTemplateID = static_cast<u8>(rxUnpacker.Unpack(GLYNT_Message_Compression::TEMPLATE_ID_BITS));
    const u32 uTime = rxUnpacker.Unpack(32);
    // The fields are read into locals, in the order and widths Pack writes them, and the members
    // are set only after this check, so a failed read cannot leave the record half changed.
    if (rxUnpacker.Failed())
        return false;
    GLYNT_Message_Compression::DecompressPosition(xPosition, m_xStartPosition);
    GLYNT_Message_Compression::DecompressAngle(uYaw, m_fStartYaw);
    s32 iTemplateID = -1;
    GLYNT_Message_Compression::DecompressTemplateID(uTemplateID, iTemplateID);
    m_uAnimTemplateSequenceID = static_cast<u32>(iTemplateID);
    m_fStartTime = std::bit_cast<f32>(uTime);
    return true;
}
