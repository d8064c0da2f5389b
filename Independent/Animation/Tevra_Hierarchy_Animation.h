#pragma once
// Tevra_Hierarchy_Animation: the key frames that move a skin's bones. Each bone has a track of keys (a rotation
// and a position at a normalised time 0..1, in ascending time); a track without keys leaves its bone alone. An
// animation with a motion track has one track more than it has bones: the displacement and turn of the whole
// object. Besides its tracks an animation holds its natural length and movement, trigger ranges, sound events
// and their sound definitions, an optional box and the time to which a looping play returns.
//
// Tracks come plain (a record per key, a position per key or one for all) or compressed: rotations packed into
// 32 bits (Tevra_Quat::Compress32), times into 16, and each track a range of the shared key and position arrays
// named by four 16-bit numbers. The chunk reader checks every range against the arrays, so the accessors read
// without checks.

#include "Independent/Animation/Tevra_Hierarchy_SoundDefn.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"

struct Tevra_Hierarchy_KeyFrame
{
    Tevra_Quat Rotation;
    f32 Time = 0.0f;
};

// One plain track.
struct Tevra_Hierarchy_BoneAnim
{
    s32 NumberOfKeyFrames = 0;
    bool SinglePosition = false; // one position for every key
    Tevra_Hierarchy_KeyFrame* KeyFrames = nullptr;
    Tevra_Vector_3* Positions = nullptr;
};

// One compressed track: a range of the compressed keys and times, and one of the compressed positions (one
// position for all keys, or one per key). A track without keys is all zeros.
struct Tevra_Hierarchy_CompressedBoneAnim
{
    u16 m_uNumberOfKeyFrames = 0;
    u16 m_uFirstKeyFrameIndex = 0;
    u16 m_uNumberOfBoneOffsets = 0;
    u16 m_uFirstBoneOffsetIndex = 0;
};

// A trigger range: its bits are reported while the clock is inside it, or, for an instant (start equal to end),
// in the frame that passes it.
struct Tevra_Hierarchy_AnimEvent
{
    u32 TriggerBits = 0;
    f32 StartTime = 0.0f;
    f32 EndTime = 0.0f;
};

struct Tevra_Hierarchy_SoundEvent
{
    f32 Time = 0.0f;
    u32 SoundKey = 0;
};

class Tevra_Hierarchy_Animation
{
public:
    // 1 / 65535: a stored 16-bit time as a normalised time.
    static constexpr f32 COMPRESSED_TIME_SCALE = 1.5259022e-05f;

    Tevra_Hierarchy_Animation() = default;
    ~Tevra_Hierarchy_Animation();
    Tevra_Hierarchy_Animation(const Tevra_Hierarchy_Animation&) = delete;
    Tevra_Hierarchy_Animation& operator=(const Tevra_Hierarchy_Animation&) = delete;

    // The bone tracks and, with a motion track, one more (at index NumberOfBones).
    s32 GetNumberOfTracks() const { return NumberOfBones + (m_bHasMotionTrack ? 1 : 0); }
    bool HasMotionTrack() const { return m_bHasMotionTrack; }
    bool HasCompressedKeyFrames() const { return m_uTotalNumberOfCompressedKeyFrames != 0; }

    // Key accessors of track t (below GetNumberOfTracks()) and key k (below its key count).
    s32 GetNumberOfKeyFrames(s32 t) const
    {
        if (BoneAnims)
            return BoneAnims[t].NumberOfKeyFrames;
        return CompressedBoneAnims ? CompressedBoneAnims[t].m_uNumberOfKeyFrames : 0;
    }
    Tevra_Quat GetRotationKey(s32 t, s32 k) const
    {
        if (BoneAnims)
            return BoneAnims[t].KeyFrames[k].Rotation;
        Tevra_Quat xRotation;
        xRotation.Decompress32(CompressedKeys[CompressedBoneAnims[t].m_uFirstKeyFrameIndex + k]);
        return xRotation;
    }
    const Tevra_Vector_3& GetPositionKey(s32 t, s32 k) const
    {
        if (BoneAnims)
            return BoneAnims[t].Positions[BoneAnims[t].SinglePosition ? 0 : k];
        const Tevra_Hierarchy_CompressedBoneAnim& rxTrack = CompressedBoneAnims[t];
        return CompressedPositions[rxTrack.m_uFirstBoneOffsetIndex + (rxTrack.m_uNumberOfBoneOffsets == 1 ? 0 : k)];
    }
    f32 GetKeyTime(s32 t, s32 k) const
    {
        if (BoneAnims)
            return BoneAnims[t].KeyFrames[k].Time;
        return static_cast<f32>(CompressedTimes[CompressedBoneAnims[t].m_uFirstKeyFrameIndex + k]) *
               COMPRESSED_TIME_SCALE;
    }

    // With a box: keeps a copy and half its diagonal as the radius; with none: no box and radius 0.
    void SetBoundingBox(const Tevra_BoundingBox* pxBox);

    const Tevra_Hierarchy_SoundDefn* FindSoundDefn(s32 iKey) const
    {
        return Tevra_Hierarchy_FindSoundDefn(m_pxSoundDefns, m_iNumberOfSoundDefns, iKey);
    }

    Tevra_String Name;
    u32 NameHash = 0;
    s32 NumberOfBones = 1;
    f32 NaturalLength = 0.0f;          // seconds at speed 1
    f32 NaturalMovementSpeed = 0.0f;   // distance per second, for animations without a motion track
    f32 MovementHeading = 0.0f;        // radians about the vertical axis: direction (sin, 0, cos)
    bool Additive = false;
    Tevra_Hierarchy_BoneAnim* BoneAnims = nullptr; // plain tracks; none when compressed
    f32* BoneLengths = nullptr;        // NumberOfBones lengths at which the animation was made, or none
    s32 NumberOfTriggers = 0;
    Tevra_Hierarchy_AnimEvent* Triggers = nullptr;
    s32 NumberOfSoundEvents = 0;
    Tevra_Hierarchy_SoundEvent* SoundEvents = nullptr;
    s32 m_iNumberOfSoundDefns = 0;
    Tevra_Hierarchy_SoundDefn* m_pxSoundDefns = nullptr;
    bool m_bHasMotionTrack = false;
    Tevra_Hierarchy_CompressedBoneAnim* CompressedBoneAnims = nullptr;
    u32 m_uTotalNumberOfCompressedKeyFrames = 0;
    u32 m_uTotalNumberOfCompressedBoneOffsets = 0;
    u32* CompressedKeys = nullptr;     // Tevra_Quat::Compress32 words
    u16* CompressedTimes = nullptr;    // normalised time x 65535
    Tevra_Vector_3* CompressedPositions = nullptr;
    Tevra_BoundingBox* BoundingBox = nullptr;
    f32 BoundingRadius = 0.0f;
    f32 LoopStart = 0.0f;              // 0..1: where a looping play returns to
};
