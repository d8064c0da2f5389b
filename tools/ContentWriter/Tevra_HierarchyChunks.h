#pragma once
// Writers of the hierarchy chunks, each matching its reader (Tevra_Chunk_Hierarchy): HSKN (skin), HSKL (lower
// level of detail), HSBB (section boxes), HSND (sound definitions), HANM (plain animation), HCAN (compressed
// animation, in the packed rotation form or, before version 5, the older one) and HMPT (marker points). The
// layouts are drawn in Independent/Animation/Tevra_Chunk_Hierarchy.h; every version the readers know can be
// written. Besides the writers: code-made skins and animations for tests, benchmarks and the demo.

#include "Independent/Animation/Tevra_HierarchyChunkFormat.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace Tevra_HierarchyChunks
{
struct Bone
{
    s32 iParent = -1; // bone 0's entry is not used
    Tevra_Vector_3 xPosition; // rest position relative to the parent
    Tevra_Quat xRotation;     // rest rotation relative to the parent
};

struct Skin
{
    std::string xName;
    s32 iCharacterSections = 0; // each writes 72 zero bytes
    std::vector<Bone> xBones;
    // Per-bone collision-mesh data (flag 0x1): one entry per bone, empty for a bone without a mesh.
    std::vector<std::vector<u8>> xBoneMeshes;
    std::optional<Tevra_BoundingBox> xCollisionBox; // flag 0x2 (version 5 on)
    std::optional<std::vector<u8>> xCollisionMesh;  // flag 0x4 (version 6 on)
};

// HSKN. iBoneCount other than -1 writes that count in the header (for tests of the reader's limits); iFlags
// other than -1 writes those flags instead of the ones the skin's parts call for.
void WriteSkin(Tevra_ChunkWriter& rxWriter, const Skin& rxSkin, s32 iVersion = TEVRA_CHUNK_HIERARCHY_SKIN_VERSION,
               s32 iBoneCount = -1, s32 iFlags = -1);
// HSKL.
void WriteSkeleton(Tevra_ChunkWriter& rxWriter, const std::string& xRootName, const std::string& xName,
                   s32 iCharacterSections, f32 fDistance, s32 iVersion = TEVRA_CHUNK_HIERARCHY_SKELETON_VERSION);

struct SectionBox
{
    Tevra_BoundingBox xBox;
    u32 uFlags = 1; // active
};
// HSBB. iBoneCount other than -1 writes that count instead of the number of boxes.
void WriteSectionBoxes(Tevra_ChunkWriter& rxWriter, const std::string& xSkinName, const std::vector<SectionBox>& xBoxes,
                       s32 iBoneCount = -1, s32 iVersion = TEVRA_CHUNK_HIERARCHY_SECTIONBBS_VERSION);

struct SoundDefn
{
    s32 iKey = 0;
    f32 fVolume = 1.0f;
    f32 fInnerRadius = 1.0f;
    f32 fOuterRadius = 10.0f;
    f32 fPitch = 1.0f;
    std::string xSound;
};
// HSND for a skin, or with bAnimation for an animation; the fields a version lacks are left out.
void WriteSounds(Tevra_ChunkWriter& rxWriter, const std::string& xName, bool bAnimation,
                 const std::vector<SoundDefn>& xDefns, s32 iVersion = TEVRA_CHUNK_HIERARCHY_SOUNDS_VERSION);

struct MarkerPoint
{
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xRotation;
    s32 iBone = -1;
    std::string xName;
};
// A marker point of a bone (-1: the model's origin) at a position, with the rotation left as it is made.
inline MarkerPoint Marker(const std::string& xName, s32 iBone, const Tevra_Vector_3& xPosition)
{
    MarkerPoint xMarker;
    xMarker.xName = xName;
    xMarker.iBone = iBone;
    xMarker.xPosition = xPosition;
    return xMarker;
}
// HMPT.
void WriteMarkerPoints(Tevra_ChunkWriter& rxWriter, const std::string& xSkinName,
                       const std::vector<MarkerPoint>& xMarkers,
                       s32 iVersion = TEVRA_CHUNK_HIERARCHY_MARKERPOINTS_VERSION);

struct Key
{
    Tevra_Quat xRotation;
    Tevra_Vector_3 xPosition;
    f32 fTime = 0.0f;
};

struct Track
{
    std::vector<Key> xKeys;
    bool bSinglePosition = false; // the first key's position stands for all
};

struct Trigger
{
    u32 uBits = 0;
    f32 fStart = 0.0f;
    f32 fEnd = 0.0f;
};

struct SoundEvent
{
    f32 fTime = 0.0f;
    u32 uKey = 0;
};

struct Animation
{
    std::string xName;
    f32 fLength = 1.0f;
    f32 fSpeed = 0.0f;
    f32 fHeading = 0.0f;
    bool bAdditive = false;
    std::vector<Track> xTracks;           // one per bone
    std::optional<Track> xMotionTrack;
    std::vector<f32> xBoneLengths;        // empty: none
    std::vector<Trigger> xTriggers;
    std::optional<Tevra_BoundingBox> xBox;
    f32 fLoopStart = 0.0f;
    std::vector<SoundEvent> xSoundEvents;
};

// HANM: the parts each version has; version 11 with bBoneExtras adds the skipped per-bone data.
void WriteAnimation(Tevra_ChunkWriter& rxWriter, const Animation& rxAnimation,
                    s32 iVersion = TEVRA_CHUNK_HIERARCHY_ANIM_VERSION, bool bBoneExtras = false);

// The compressed form of an animation as HCAN stores it.
struct CompressedTrack
{
    u32 uKeys = 0;
    u32 uFirstKey = 0;
    u32 uPositions = 0;
    u32 uFirstPosition = 0;
};

struct CompressedAnimation
{
    std::string xName;
    f32 fLength = 1.0f;
    f32 fSpeed = 0.0f;
    f32 fHeading = 0.0f;
    bool bAdditive = false;
    s32 iBones = 0;
    bool bMotionTrack = false;
    std::vector<CompressedTrack> xTracks; // iBones, and one more with the motion track
    std::vector<u32> xKeys;               // in the version's rotation form
    std::vector<u16> xTimes;
    std::vector<Tevra_Vector_3> xPositions;
    std::vector<f32> xBoneLengths;
    std::vector<Trigger> xTriggers;
    std::optional<Tevra_BoundingBox> xBox;
    f32 fLoopStart = 0.0f;
    std::vector<SoundEvent> xSoundEvents;
};

// Packs an animation's tracks into the compressed arrays, rotations in the form of the version (the packed form
// from version 5, the older form before) and times as normalised time x 65535.
CompressedAnimation Compress(const Animation& rxAnimation, s32 iVersion = TEVRA_CHUNK_HIERARCHY_COMPRESSEDANIM_VERSION);
// HCAN, with 8-byte track records or (bLongTracks) 16-byte ones.
void WriteCompressedAnimation(Tevra_ChunkWriter& rxWriter, const CompressedAnimation& rxAnimation,
                              s32 iVersion = TEVRA_CHUNK_HIERARCHY_COMPRESSEDANIM_VERSION, bool bLongTracks = false);

// A rotation in the older 32-bit form (the inverse of Tevra_Quat::Decompress, to its precision).
u32 PackOldForm(const Tevra_Quat& rxRotation);

// ---- Code-made content ----
// A chain of bones, each one unit below its parent along y (bone 0 at the origin), with a section box per bone.
Skin MakeChainSkin(const std::string& xName, s32 iBones);
// A 34-bone standing figure on the human skeleton (the pelvis its root, spine, neck and head with points of the face,
// two arms with hands and fingers, two legs with feet and toes, and a weapon bone) about 1.8 units tall, y down, x to
// its right, holding a long weapon at the ready.
Skin MakeFigureSkin(const std::string& xName);
// Boxes for every bone of a skin: a small cube about each bone's origin, all active.
std::vector<SectionBox> MakeSectionBoxes(const Skin& rxSkin);
// A looping sway of every bone: iKeys keys per track evenly spread over 0..1, each bone turning about its own axis
// by up to fAmplitude radians, phases staggered along the bones.
Animation MakeSwayAnimation(const std::string& xName, const Skin& rxSkin, s32 iKeys, f32 fAmplitude, f32 fLength);
} // namespace Tevra_HierarchyChunks
