// The readers of the animation chunks: HANM (plain) and HCAN (compressed); layouts in Tevra_Chunk_Hierarchy.h.

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Chunk_Hierarchy.h"
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Animation/Tevra_HierarchyChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstring>

namespace
{
// Brackets allocations with a resource type.
class ResourceScope
{
public:
    // Pushed in the constructor and popped in the destructor, so the type comes off again on each
    // return path of a reader, the early failures included.
    explicit ResourceScope(u32 uType) { Tevra_ResourceAllocator::PushResourceType(uType); }
    ~ResourceScope() { Tevra_ResourceAllocator::PopResourceType(); }
    // A copy would pop a second time for one push and leave the resource type stack out of step,
    // so copying is ruled out.
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;
};

// A stored loop start held to 0..1 (anything that is not a number reads as 0).
f32 ClampLoopStart(f32 fLoopStart)
{
    if (fLoopStart > 1.0f)
        return 1.0f;
    // The test asks for greater than zero rather than less than zero because a NaN fails both
    // comparisons and must land on 0. So 1.5 gives 1, -0.25 gives 0, 0.4 stays 0.4.
    return fLoopStart > 0.0f ? fLoopStart : 0.0f;
}

// The parts after the tracks that HANM and HCAN share: bone lengths, trigger ranges, box, loop start, sound
// events (each only where the version and flags have it).
struct TailLayout
{
    s32 iTriggerCount = -1;     // from the header (HCAN); -1: read from the body (HANM, versions that have them)
    bool bTriggers = false;
    // Says that the version may hold a box. ReadTail also wants the box flag of the header before
    // it reads one.
    bool bBox = false;
    bool bLoopStart = false;
    bool bSoundEvents = false;
};

// The parts follow one another with no tags between them, so each starts where the last one ended
// and the order here is the stored order. A wrong entry in rxLayout shifts everything after it.
// False means a count that does not fit or storage that could not be had; a plain value cut short
// is left for Finish to catch.
bool ReadTail(Tevra_Chunk_HierarchyReader& rxReader, Tevra_Hierarchy_Animation& rxAnim, s32 iFlags,
              const TailLayout& rxLayout)
{
    if (iFlags & TEVRA_CHUNK_ANIM_FLAG_BONE_LENGTHS)
    {
        // One 4-byte float for each bone. The count here is bones, not the track count used for
        // the tracks.
        if (!rxReader.CheckCount(rxAnim.NumberOfBones, 4, "bone length count"))
            return false;
        rxAnim.BoneLengths = TEVRA_NEW_ARRAY(f32, static_cast<u32>(rxAnim.NumberOfBones));
        // A null array counts as a failure only when something was to be stored in it; a count of
        // zero passes.
        if (rxAnim.NumberOfBones && !rxAnim.BoneLengths)
            return false;
        for (s32 i = 0; i < rxAnim.NumberOfBones; ++i)
            rxReader >> rxAnim.BoneLengths[i];
    }
    if (rxLayout.bTriggers)
    {
        s32 iCount = rxLayout.iTriggerCount;
        // HCAN brings its count from the header and has none in the body, so reading one there
        // would swallow the first four bytes of the first trigger.
        if (iCount < 0)
            rxReader >> iCount;
        if (!rxReader.CheckCount(iCount, TEVRA_CHUNK_TRIGGER_BYTES, "trigger range count"))
            return false;
        rxAnim.Triggers = TEVRA_NEW_ARRAY(Tevra_Hierarchy_AnimEvent, static_cast<u32>(iCount));
        if (iCount && !rxAnim.Triggers)
            return false;
        // Set once the array is known to exist, so the count does not speak for storage that is
        // not there.
        rxAnim.NumberOfTriggers = iCount;
        for (s32 i = 0; i < iCount; ++i)
            rxReader >> rxAnim.Triggers[i].TriggerBits >> rxAnim.Triggers[i].StartTime >> rxAnim.Triggers[i].EndTime;
    }
    // With the flag clear no box bytes are stored, so nothing is skipped either.
    if (rxLayout.bBox && (iFlags & TEVRA_CHUNK_ANIM_FLAG_BOX))
    {
        Tevra_BoundingBox xBox;
        rxReader >> xBox;
        rxAnim.SetBoundingBox(&xBox);
    }
    if (rxLayout.bLoopStart)
    {
        // Starts at 0 so that a failed read still gives ClampLoopStart a defined value. In
        // versions without the field, LoopStart keeps what the constructor gave it.
        f32 fLoopStart = 0.0f;
        rxReader >> fLoopStart;
        rxAnim.LoopStart = ClampLoopStart(fLoopStart);
    }
    if (rxLayout.bSoundEvents)
    {
        s32 iCount = 0;
        rxReader >> iCount;
        // Checked before the allocation, so a damaged count cannot ask for more records than the
        // rest of the chunk could hold.
        if (!rxReader.CheckCount(iCount, TEVRA_CHUNK_SOUND_EVENT_BYTES, "sound event count"))
            return false;
        rxAnim.SoundEvents = TEVRA_NEW_ARRAY(Tevra_Hierarchy_SoundEvent, static_cast<u32>(iCount));
        if (iCount && !rxAnim.SoundEvents)
            return false;
        rxAnim.NumberOfSoundEvents = iCount;
        for (s32 i = 0; i < iCount; ++i)
            rxReader >> rxAnim.SoundEvents[i].Time >> rxAnim.SoundEvents[i].SoundKey;
    }
    return true;
}

// One plain track of HANM.
bool ReadPlainTrack(Tevra_Chunk_HierarchyReader& rxReader, Tevra_Hierarchy_BoneAnim& rxTrack, s32 iVersion)
{
    // Two layouts exist. Old versions store the key count and then position, rotation and time
    // together for each key. Newer ones store the count, a byte telling whether one position
    // serves the whole track, then all rotations with their times, then the position or positions.
    s32 iKeys = 0;
    rxReader >> iKeys;
    if (iVersion < TEVRA_CHUNK_HANM_SINGLE_POSITION_VERSION)
    {
        if (!rxReader.CheckCount(iKeys, TEVRA_CHUNK_OLD_KEY_BYTES, "key count"))
            return false;
    }
    else
    {
        u8 uSinglePosition = 0;
        rxReader >> uSinglePosition;
        rxTrack.SinglePosition = uSinglePosition != 0;
        // With a single position the per-key size leaves the position out, and the Fits call below
        // adds it once. Ten keys then need ten key frames and one position; without it they need
        // ten of both. The product cannot overflow, since CheckCount has already shown that the
        // key frames fit in what is left.
        const u32 uPositionBytes = rxTrack.SinglePosition ? 0 : TEVRA_CHUNK_POSITION_BYTES;
        if (!rxReader.CheckCount(iKeys, TEVRA_CHUNK_KEY_FRAME_BYTES + uPositionBytes, "key count") ||
            (iKeys && rxTrack.SinglePosition &&
             !rxReader.Fits(1, static_cast<u32>(iKeys) * TEVRA_CHUNK_KEY_FRAME_BYTES + TEVRA_CHUNK_POSITION_BYTES)))
        {
            // Fits says nothing by itself, so a track that lacks room only for its one position is
            // reported here.
            rxReader.ReportCutShort();
            return false;
        }
    }
    // An empty track gets no arrays, and no position is read for it even when its single position
    // byte is set.
    if (iKeys == 0)
        return true;

    const u32 uKeys = static_cast<u32>(iKeys);
    rxTrack.KeyFrames = TEVRA_NEW_ARRAY(Tevra_Hierarchy_KeyFrame, uKeys);
    // Code that uses Positions must look at SinglePosition first: when it is set, index 0 is the
    // only element.
    rxTrack.Positions = TEVRA_NEW_ARRAY(Tevra_Vector_3, rxTrack.SinglePosition ? 1u : uKeys);
    if (!rxTrack.KeyFrames || !rxTrack.Positions)
        return false;
    rxTrack.NumberOfKeyFrames = iKeys;
    if (iVersion < TEVRA_CHUNK_HANM_SINGLE_POSITION_VERSION)
    {
        // The old form puts the position before the rotation and time of the same key, so the two
        // loops of the newer form cannot serve here.
        for (u32 k = 0; k < uKeys; ++k)
            rxReader >> rxTrack.Positions[k] >> rxTrack.KeyFrames[k].Rotation >> rxTrack.KeyFrames[k].Time;
        return true;
    }
    for (u32 k = 0; k < uKeys; ++k)
        rxReader >> rxTrack.KeyFrames[k].Rotation >> rxTrack.KeyFrames[k].Time;
    // Positions come after all the key frames, not between them. One pass when the track shares a
    // position, otherwise one for each key.
    for (u32 k = 0; k < (rxTrack.SinglePosition ? 1u : uKeys); ++k)
        rxReader >> rxTrack.Positions[k];
    return true;
}

// HANM body after the name, length and bone count.
bool ReadPlainAnimation(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_HierarchyReader& rxReader,
                        Tevra_Hierarchy_Animation& rxAnim)
{
    const s32 iVersion = rxHeader.m_iVersion;
    const s32 iFlags = rxHeader.m_iFlags;
    // The animation itself is asked for its track count, so Process must have filled in its fields
    // before calling this.
    const s32 iTracks = rxAnim.GetNumberOfTracks();
    // Four bytes is the least a track can take, its key count alone. This bounds the allocation;
    // ReadPlainTrack checks the real size of each track.
    if (!rxReader.CheckCount(iTracks, 4, "track count"))
        return false;
    rxAnim.BoneAnims = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BoneAnim, static_cast<u32>(iTracks));
    if (iTracks && !rxAnim.BoneAnims)
        return false;
    for (s32 t = 0; t < iTracks; ++t)
        if (!ReadPlainTrack(rxReader, rxAnim.BoneAnims[t], iVersion))
            return false;
    // Older versions store neither value, and the animation keeps those it was constructed with.
    if (iVersion >= TEVRA_CHUNK_HANM_MOVEMENT_VERSION)
        rxReader >> rxAnim.NaturalMovementSpeed >> rxAnim.MovementHeading;

    // The trigger count stays at -1, which tells ReadTail to take it from the body.
    TailLayout xLayout;
    xLayout.bTriggers = iVersion >= TEVRA_CHUNK_HANM_TRIGGERS_VERSION;
    xLayout.bBox = iVersion >= TEVRA_CHUNK_HANM_BOX_VERSION;
    xLayout.bLoopStart = iVersion >= TEVRA_CHUNK_HANM_LOOP_START_VERSION;
    xLayout.bSoundEvents = iVersion >= TEVRA_CHUNK_HANM_SOUND_EVENTS_VERSION;
    if (!ReadTail(rxReader, rxAnim, iFlags, xLayout))
        return false;

    // These bone extras are not kept, but they are read past so that Finish does not report them
    // as leftover bytes. Each bone has four bytes in a first block and a string in a second, and
    // eight bytes is the least the two can take.
    if (iVersion >= TEVRA_CHUNK_HANM_BONE_EXTRAS_VERSION && (iFlags & TEVRA_CHUNK_HANM_FLAG_BONE_EXTRAS))
    {
        if (!rxReader.CheckCount(rxAnim.NumberOfBones, 8, "bone count"))
            return false;
        rxReader.Skip(static_cast<u32>(rxAnim.NumberOfBones) * 4u);
        // Stops at the first failed read, so a cut body does not cost a pass for each remaining
        // bone.
        for (s32 i = 0; i < rxAnim.NumberOfBones && !rxReader.HasFailed(); ++i)
        {
            Tevra_String xUnused;
            rxReader >> xUnused;
        }
    }
    return true;
}

// Reports a name that is loaded already; the first animation of a name stays.
void ReportDuplicate(const Tevra_String& rxName, bool bNewLine)
{
    // The two messages differ only in the closing line break. HANM chunks with the old fixed-size
    // name and all HCAN chunks get the one with it.
    if (bNewLine)
        Tevra_InputRefusal::Report("Anim with name \"%s\" already loaded. Check they are the same anim.\n",
                                   rxName.GetTextOrEmpty());
    else
        Tevra_InputRefusal::Report("Anim with name \"%s\" already loaded. Check they are the same anim.",
                                   rxName.GetTextOrEmpty());
}

// A 16-byte track record as stored.
struct LongTrackRecord
{
    // The record names two runs in arrays shared by all tracks of the chunk: a count and a first
    // index for keys, and the same for positions. Twelve keys from index 40 are keys 40 to 51.
    u32 m_uNumberOfKeyFrames = 0;
    u32 m_uFirstKeyFrameIndex = 0;
    u32 m_uNumberOfBoneOffsets = 0;
    u32 m_uFirstBoneOffsetIndex = 0;
};

// Each value of a 16-byte track record must fit 16 bits: one that does not is refused rather than cut to its low
// bits, which would make the track read another track's keys.
bool NarrowTrack(const LongTrackRecord& rxRecord, Tevra_Hierarchy_CompressedBoneAnim& rxTrack)
{
    // An empty track is reset whole and its other three values are not looked at, so odd numbers
    // in them do not refuse the animation.
    if (rxRecord.m_uNumberOfKeyFrames == 0)
    {
        rxTrack = Tevra_Hierarchy_CompressedBoneAnim();
        return true;
    }
    const LongTrackRecord* pxOldBone = &rxRecord;
    // 65535 is the largest value that passes. Without the test, 65537 would become 1 in the casts
    // below and look like a valid entry.
    if (!Tevra_InputRefusal::Verify(pxOldBone->m_uNumberOfKeyFrames < 65536, "too many keyframes") ||
        !Tevra_InputRefusal::Verify(pxOldBone->m_uFirstKeyFrameIndex < 65536, "animation value out of range") ||
        !Tevra_InputRefusal::Verify(pxOldBone->m_uNumberOfBoneOffsets < 65536, "animation value out of range") ||
        !Tevra_InputRefusal::Verify(pxOldBone->m_uFirstBoneOffsetIndex < 65536, "animation value out of range"))
        return false;
    rxTrack.m_uNumberOfKeyFrames = static_cast<u16>(pxOldBone->m_uNumberOfKeyFrames);
    rxTrack.m_uFirstKeyFrameIndex = static_cast<u16>(pxOldBone->m_uFirstKeyFrameIndex);
    rxTrack.m_uNumberOfBoneOffsets = static_cast<u16>(pxOldBone->m_uNumberOfBoneOffsets);
    rxTrack.m_uFirstBoneOffsetIndex = static_cast<u16>(pxOldBone->m_uFirstBoneOffsetIndex);
    return true;
}

// A track must name keys and positions inside the chunk's arrays: one position for all keys or one per key.
bool CheckCompressedTrack(const Tevra_Hierarchy_CompressedBoneAnim& rxTrack, u32 uKeys, u32 uPositions)
{
    // The indices of an empty track are not checked, so code using the track must test the key
    // count before it touches them.
    const u32 uCount = rxTrack.m_uNumberOfKeyFrames;
    if (uCount == 0)
        return true;
    const u32 uOffsets = rxTrack.m_uNumberOfBoneOffsets;
    // With 12 keys from index 40 the chunk needs at least 52 keys, and the track must have 1 or 12
    // positions; 5 would be refused. The sums are formed in 32 bits from 16-bit values, at most
    // 131070, so they cannot wrap.
    return Tevra_InputRefusal::Verify(rxTrack.m_uFirstKeyFrameIndex + uCount <= uKeys &&
                                          (uOffsets == 1 || uOffsets == uCount) &&
                                          rxTrack.m_uFirstBoneOffsetIndex + uOffsets <= uPositions,
                                      "Compressed track runs beyond the animation's keys - refusing the animation.");
}

// HCAN body after the name.
bool ReadCompressedAnimation(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_HierarchyReader& rxReader,
                             Tevra_Hierarchy_Animation& rxAnim)
{
    // The body holds the track records, then all keys, all times, all positions and the tail. The
    // key and position totals are not in the body: Process has copied them from the header into
    // the animation, and the track checks rely on them.
    const s32 iVersion = rxHeader.m_iVersion;
    const s32 iFlags = rxHeader.m_iFlags;
    const s32 iTracks = rxAnim.GetNumberOfTracks();
    // Short records already hold 16-bit values and go straight into the track. Long ones hold
    // 32-bit values and pass through NarrowTrack first.
    const bool bShortTracks = (iFlags & TEVRA_CHUNK_HCAN_FLAG_SHORT_TRACKS) != 0;
    if (!rxReader.CheckCount(iTracks, bShortTracks ? TEVRA_CHUNK_SHORT_TRACK_BYTES : TEVRA_CHUNK_LONG_TRACK_BYTES,
                             "track count"))
        return false;
    rxAnim.CompressedBoneAnims = TEVRA_NEW_ARRAY(Tevra_Hierarchy_CompressedBoneAnim, static_cast<u32>(iTracks));
    if (iTracks && !rxAnim.CompressedBoneAnims)
        return false;
    for (s32 t = 0; t < iTracks; ++t)
    {
        Tevra_Hierarchy_CompressedBoneAnim& rxTrack = rxAnim.CompressedBoneAnims[t];
        if (bShortTracks)
        {
            rxReader >> rxTrack.m_uNumberOfKeyFrames >> rxTrack.m_uFirstKeyFrameIndex >>
                rxTrack.m_uNumberOfBoneOffsets >> rxTrack.m_uFirstBoneOffsetIndex;
        }
        else
        {
            LongTrackRecord xRecord;
            rxReader >> xRecord.m_uNumberOfKeyFrames >> xRecord.m_uFirstKeyFrameIndex >>
                xRecord.m_uNumberOfBoneOffsets >> xRecord.m_uFirstBoneOffsetIndex;
            if (!NarrowTrack(xRecord, rxTrack))
                return false;
        }
        // Run for both record forms, and before the key arrays exist, so a bad track is refused
        // before that storage is made.
        if (!CheckCompressedTrack(rxTrack, rxAnim.m_uTotalNumberOfCompressedKeyFrames,
                                  rxAnim.m_uTotalNumberOfCompressedBoneOffsets))
            return false;
    }

    const u32 uKeys = rxAnim.m_uTotalNumberOfCompressedKeyFrames;
    const u32 uPositions = rxAnim.m_uTotalNumberOfCompressedBoneOffsets;
    // Six bytes for each key: four of packed rotation and two of time. The sum is formed in 64
    // bits because the totals are raw header words: 800000000 keys need 4800000000 bytes, which in
    // 32 bits would wrap to 505032704 and could seem to fit.
    const u64 uArrayBytes = static_cast<u64>(uKeys) * 6u + static_cast<u64>(uPositions) * TEVRA_CHUNK_POSITION_BYTES;
    if (rxReader.HasFailed() || uArrayBytes > rxReader.Left())
    {
        rxReader.ReportCutShort();
        return false;
    }
    rxAnim.CompressedKeys = TEVRA_NEW_ARRAY(u32, uKeys);
    rxAnim.CompressedTimes = TEVRA_NEW_ARRAY(u16, uKeys);
    rxAnim.CompressedPositions = TEVRA_NEW_ARRAY(Tevra_Vector_3, uPositions);
    if ((uKeys && (!rxAnim.CompressedKeys || !rxAnim.CompressedTimes)) || (uPositions && !rxAnim.CompressedPositions))
        return false;
    for (u32 k = 0; k < uKeys; ++k)
    {
        u32 uKey = 0;
        rxReader >> uKey;
        // An old key has the same 32-bit size as a packed one, so the size check above holds for
        // both. Unpacking and packing again leaves CompressedKeys in one form, and its users need
        // not know the version.
        if (iVersion < TEVRA_CHUNK_HCAN_PACKED_KEYS_VERSION)
        {
            Tevra_Quat xRotation;
            xRotation.Decompress(uKey);
            uKey = xRotation.Compress32();
        }
        rxAnim.CompressedKeys[k] = uKey;
    }
    // Times form a run of their own after the last key, so this loop cannot be merged with the one
    // above.
    for (u32 k = 0; k < uKeys; ++k)
        rxReader >> rxAnim.CompressedTimes[k];
    for (u32 p = 0; p < uPositions; ++p)
        rxReader >> rxAnim.CompressedPositions[p];

    TailLayout xLayout;
    // HCAN keeps its trigger count in the header, and its triggers are present in each version
    // that is accepted, so only the three other parts depend on the version.
    xLayout.iTriggerCount = static_cast<s32>(rxHeader.GetWord(TEVRA_CHUNK_HCAN_TRIGGERS_OFFSET));
    xLayout.bTriggers = true;
    xLayout.bBox = iVersion >= TEVRA_CHUNK_HCAN_BOX_VERSION;
    xLayout.bLoopStart = iVersion >= TEVRA_CHUNK_HCAN_LOOP_START_VERSION;
    xLayout.bSoundEvents = iVersion >= TEVRA_CHUNK_HCAN_SOUND_EVENTS_VERSION;
    return ReadTail(rxReader, rxAnim, iFlags, xLayout);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchyAnim::Process (HANM)
//   An animation whose name is loaded already is reported and the rest of the chunk passed over; the first stays.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchyAnim::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // The template parameter's type picks the overload that takes a body in memory, so this does
    // not call itself. The body is freed when that call returns, so nothing in the loaded
    // animation may point into it.
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchyAnim::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchyAnim::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    // The result is not used: a newer version is reported and then read as the newest known
    // layout.
    Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_HIERARCHY_ANIM_VERSION, "Unknown chunk version");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HANM, pucBody, uBodyBytes);
    Tevra_String xName;
    s32 iNumberOfBones = 0;
    f32 fLength = 0.0f;
    if (Version < TEVRA_CHUNK_HANM_NAME_STRING_VERSION)
    {
        // The extra zeroed byte ends the string even when the stored name fills its whole field.
        char acName[TEVRA_CHUNK_HANM_OLD_NAME_BYTES + 1] = {};
        if (xReader.Read(TEVRA_CHUNK_HANM_OLD_NAME_BYTES, acName) != TEVRA_CHUNK_HANM_OLD_NAME_BYTES)
        {
            xReader.ReportCutShort();
            return false;
        }
        xName = acName;
        xReader >> iNumberOfBones >> fLength;
    }
    else
    {
        // The newer form puts the name last; the old one has it before the bone count and length.
        xReader >> iNumberOfBones >> fLength >> xName;
    }
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    const u32 uHash = Tevra_HashName(xName.GetText());
    // Looked up before anything is allocated, so a duplicate leaves nothing to undo. It returns
    // true, since a name already present is not a refusal.
    if (Tevra_Hierarchy_System::FindAnimation(uHash))
    {
        ReportDuplicate(xName, Version < TEVRA_CHUNK_HANM_NAME_STRING_VERSION);
        Tevra_PlatformLogfile::DebugPrintf("WARNING: Anim \"%s\" already loaded.\n", xName.GetTextOrEmpty());
        return true;
    }
    // Every track holds at least its key count.
    if (!xReader.CheckCount(iNumberOfBones, 4, "bone count"))
        return false;

    // Opened after the early checks and kept to the end, so the animation and the arrays made by
    // ReadPlainAnimation carry the same resource type.
    ResourceScope xScope(TEVRA_HIERARCHY_RESOURCE_TYPE);
    Tevra_Hierarchy_Animation* pxAnim = TEVRA_NEW Tevra_Hierarchy_Animation();
    if (!pxAnim)
        return false;
    pxAnim->Name = xName;
    pxAnim->NameHash = uHash;
    pxAnim->NumberOfBones = iNumberOfBones;
    pxAnim->NaturalLength = fLength;
    pxAnim->m_bHasMotionTrack = (rxHeader.m_iFlags & TEVRA_CHUNK_ANIM_FLAG_MOTION_TRACK) != 0;
    pxAnim->Additive = (rxHeader.m_iFlags & TEVRA_CHUNK_ANIM_FLAG_ADDITIVE) != 0;
    // The order matters: the animation is registered only after its body was read and Finish found
    // no failed read. Until AddAnimation succeeds it belongs to this function, which is why each
    // failure deletes it.
    if (!ReadPlainAnimation(rxHeader, xReader, *pxAnim) || !xReader.Finish() ||
        !Tevra_Animation_System::AddAnimation(pxAnim))
    {
        TEVRA_DELETE(pxAnim);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchyCompressedAnim::Process (HCAN)
//   Versions below 5 store their keys in the older form; each is converted to the packed form as it is read. A
//   version this code does not know is refused.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchyCompressedAnim::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchyCompressedAnim::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchyCompressedAnim::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody,
                                                  u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    // Unlike HANM, where an unknown version is only reported, the chunk ends here before any of
    // its body is read.
    if (!Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_HIERARCHY_COMPRESSEDANIM_VERSION, "Unknown chunk version"))
        return false;

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HCAN, pucBody, uBodyBytes);
    Tevra_String xName;
    xReader >> xName;
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    const u32 uHash = Tevra_HashName(xName.GetText());
    if (Tevra_Hierarchy_System::FindAnimation(uHash))
    {
        ReportDuplicate(xName, true);
        return true;
    }
    // The bone count comes from the header, so it has to be held against the body before it is
    // used. Eight bytes is the short record size; ReadCompressedAnimation checks again with the
    // size the flag calls for.
    const s32 iNumberOfBones = static_cast<s32>(rxHeader.GetWord(TEVRA_CHUNK_HCAN_BONES_OFFSET));
    // Every track holds at least an 8-byte record.
    if (!xReader.CheckCount(iNumberOfBones, TEVRA_CHUNK_SHORT_TRACK_BYTES, "bone count"))
        return false;

    ResourceScope xScope(TEVRA_HIERARCHY_RESOURCE_TYPE);
    Tevra_Hierarchy_Animation* pxAnim = TEVRA_NEW Tevra_Hierarchy_Animation();
    if (!pxAnim)
        return false;
    pxAnim->Name = xName;
    pxAnim->NameHash = uHash;
    pxAnim->NumberOfBones = iNumberOfBones;
    const u32 uLength = rxHeader.GetWord(TEVRA_CHUNK_HCAN_LENGTH_OFFSET);
    const u32 uSpeed = rxHeader.GetWord(TEVRA_CHUNK_HCAN_SPEED_OFFSET);
    const u32 uHeading = rxHeader.GetWord(TEVRA_CHUNK_HCAN_HEADING_OFFSET);
    // The header words hold the bits of floats, so they are copied and not converted: 0x3F800000
    // must become 1.0, while a cast would give 1065353216.0.
    std::memcpy(&pxAnim->NaturalLength, &uLength, 4);
    std::memcpy(&pxAnim->NaturalMovementSpeed, &uSpeed, 4);
    std::memcpy(&pxAnim->MovementHeading, &uHeading, 4);
    // Both totals must be in place before ReadCompressedAnimation, which checks each track against
    // them and sizes its arrays by them.
    pxAnim->m_uTotalNumberOfCompressedKeyFrames = rxHeader.GetWord(TEVRA_CHUNK_HCAN_KEYS_OFFSET);
    pxAnim->m_uTotalNumberOfCompressedBoneOffsets = rxHeader.GetWord(TEVRA_CHUNK_HCAN_POSITIONS_OFFSET);
    pxAnim->m_bHasMotionTrack = (rxHeader.m_iFlags & TEVRA_CHUNK_ANIM_FLAG_MOTION_TRACK) != 0;
    pxAnim->Additive = (rxHeader.m_iFlags & TEVRA_CHUNK_ANIM_FLAG_ADDITIVE) != 0;
    if (!ReadCompressedAnimation(rxHeader, xReader, *pxAnim) || !xReader.Finish() ||
        !Tevra_Animation_System::AddAnimation(pxAnim))
    {
        TEVRA_DELETE(pxAnim);
        return false;
    }
    return true;
}
