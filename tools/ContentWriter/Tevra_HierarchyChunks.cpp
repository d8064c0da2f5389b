/*
 * Writes skins, skeletons, section boxes, sounds, marker points and animations as chunks through a
 * Tevra_ChunkWriter, and makes simple skins and animations in code. Each chunk writer opens its
 * chunk, puts out fields in a fixed order and closes it; the version decides which fields exist,
 * and flags announce optional parts. Animations take one of two paths: WriteAnimation stores
 * tracks key by key, while Compress flattens them into shared arrays for WriteCompressedAnimation.
 * Those two calls need versions with the same rotation form, because the writer does not convert
 * keys. Skins made here can feed MakeSectionBoxes and MakeSwayAnimation.
 */
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <cmath>
#include <cstring>

namespace Tevra_HierarchyChunks
{
namespace
{
void WriteVector(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& rxVector)
{
    rxWriter.WriteF32(rxVector.x);
    rxWriter.WriteF32(rxVector.y);
    rxWriter.WriteF32(rxVector.z);
}

void WriteQuat(Tevra_ChunkWriter& rxWriter, const Tevra_Quat& rxQuat)
{
    rxWriter.WriteF32(rxQuat.x);
    rxWriter.WriteF32(rxQuat.y);
    rxWriter.WriteF32(rxQuat.z);
    rxWriter.WriteF32(rxQuat.w);
}

// Minimum and maximum are paired axis by axis, not written as two corner points.
void WriteBox(Tevra_ChunkWriter& rxWriter, const Tevra_BoundingBox& rxBox)
{
    for (f32 fValue : {rxBox.MinX, rxBox.MaxX, rxBox.MinY, rxBox.MaxY, rxBox.MinZ, rxBox.MaxZ})
        rxWriter.WriteF32(fValue);
}

// The byte count goes first, so an empty mesh takes one zero word and nothing more.
void WriteMeshData(Tevra_ChunkWriter& rxWriter, const std::vector<u8>& xData)
{
    rxWriter.WriteU32(static_cast<u32>(xData.size()));
    rxWriter.WriteBytes(xData.data(), xData.size());
}

// Keeps the float's bit pattern so that it can travel in a u32 header word: 1.0f becomes
// 0x3F800000, whereas a cast would give 1 and lose any fraction.
u32 AsWord(f32 fValue)
{
    u32 uBits;
    std::memcpy(&uBits, &fValue, sizeof(uBits));
    return uBits;
}

// Serves both the bone tracks and the motion track of WriteAnimation, so a layout change here
// affects both.
void WritePlainTrack(Tevra_ChunkWriter& rxWriter, const Track& rxTrack, s32 iVersion)
{
    rxWriter.WriteS32(static_cast<s32>(rxTrack.xKeys.size()));
    // Versions below this one interleave position, rotation and time, and have no single-position
    // byte. Every key therefore carries its position, even when bSinglePosition is set.
    if (iVersion < TEVRA_CHUNK_HANM_SINGLE_POSITION_VERSION)
    {
        for (const Key& rxKey : rxTrack.xKeys)
        {
            WriteVector(rxWriter, rxKey.xPosition);
            WriteQuat(rxWriter, rxKey.xRotation);
            rxWriter.WriteF32(rxKey.fTime);
        }
        return;
    }
    // The byte is written for an empty track too, which then consists of only its zero count and
    // this flag.
    rxWriter.WriteU8(rxTrack.bSinglePosition ? 1 : 0);
    if (rxTrack.xKeys.empty())
        return;
    for (const Key& rxKey : rxTrack.xKeys)
    {
        WriteQuat(rxWriter, rxKey.xRotation);
        rxWriter.WriteF32(rxKey.fTime);
    }
    // Positions form their own block after all rotations and times, so that one can stand for the
    // whole track. Five keys take 5 x 20 bytes and then 12 bytes for a single position, or 60 for
    // separate ones.
    for (const Key& rxKey : rxTrack.xKeys)
    {
        WriteVector(rxWriter, rxKey.xPosition);
        if (rxTrack.bSinglePosition)
            break;
    }
}

// Writes no count of its own: WriteAnimation puts it just before the call, and
// WriteCompressedAnimation puts it in the chunk header. A new caller must store it as well.
void WriteTriggers(Tevra_ChunkWriter& rxWriter, const std::vector<Trigger>& xTriggers)
{
    for (const Trigger& rxTrigger : xTriggers)
    {
        rxWriter.WriteU32(rxTrigger.uBits);
        rxWriter.WriteF32(rxTrigger.fStart);
        rxWriter.WriteF32(rxTrigger.fEnd);
    }
}

// Unlike WriteTriggers, this puts the count in front of the records, so callers must not add one.
void WriteSoundEvents(Tevra_ChunkWriter& rxWriter, const std::vector<SoundEvent>& xEvents)
{
    rxWriter.WriteS32(static_cast<s32>(xEvents.size()));
    for (const SoundEvent& rxEvent : xEvents)
    {
        rxWriter.WriteF32(rxEvent.fTime);
        rxWriter.WriteU32(rxEvent.uKey);
    }
}

// Takes the axis by value because Normalise changes it in place; callers may pass an axis of any
// non-zero length.
Tevra_Quat AxisAngle(f32 fAngle, Tevra_Vector_3 xAxis)
{
    xAxis.Normalise();
    Tevra_Quat xQuat;
    xQuat.FromAxisAngle(fAngle, xAxis);
    return xQuat;
}
} // namespace

void WriteSkin(Tevra_ChunkWriter& rxWriter, const Skin& rxSkin, s32 iVersion, s32 iBoneCount, s32 iFlags)
{
    const s32 iBones = static_cast<s32>(rxSkin.xBones.size());
    // A negative iFlags means the flags follow from the parts present. The version is not
    // consulted here; it is checked below, where the box and the mesh are written.
    if (iFlags < 0)
        iFlags = (rxSkin.xBoneMeshes.empty() ? 0 : TEVRA_CHUNK_HSKN_FLAG_BONE_MESHES) |
                 (rxSkin.xCollisionBox ? TEVRA_CHUNK_HSKN_FLAG_COLLISION_BOX : 0) |
                 (rxSkin.xCollisionMesh ? TEVRA_CHUNK_HSKN_FLAG_COLLISION_MESH : 0);
    // A forced iBoneCount reaches only this header word. The loops below go by the real bones, so
    // the two can differ on purpose.
    rxWriter.BeginChunk(TEVRA_CHUNK_HSKN, iVersion, iFlags,
                        {static_cast<u32>(rxSkin.iCharacterSections), static_cast<u32>(iBoneCount < 0 ? iBones : iBoneCount)});
    rxWriter.WriteString(rxSkin.xName.c_str());
    rxWriter.WriteFill(static_cast<std::size_t>(rxSkin.iCharacterSections) * TEVRA_CHUNK_CHARACTER_SECTION_BYTES);
    // All parents go out as one block before the first rest pose, so these two loops cannot be
    // merged without changing the layout.
    for (const Bone& rxBone : rxSkin.xBones)
        rxWriter.WriteS32(rxBone.iParent);
    for (const Bone& rxBone : rxSkin.xBones)
    {
        WriteVector(rxWriter, rxBone.xPosition);
        WriteQuat(rxWriter, rxBone.xRotation);
    }
    if (iFlags & TEVRA_CHUNK_HSKN_FLAG_BONE_MESHES)
    {
        // Runs over the bones, not the meshes, because no mesh count is stored. A bone beyond the
        // end of xBoneMeshes gets a zero-length mesh, which also covers a flag forced through
        // iFlags.
        for (s32 i = 0; i < iBones; ++i)
        {
            rxWriter.WriteString(("bone" + std::to_string(i)).c_str());
            WriteMeshData(rxWriter, i < static_cast<s32>(rxSkin.xBoneMeshes.size()) ? rxSkin.xBoneMeshes[i]
                                                                                   : std::vector<u8>());
        }
    }
    // A forced flag can ask for a box or a mesh that the skin lacks. A zero box or an empty mesh
    // then fills the place, so the body still agrees with the flags.
    if (iVersion >= TEVRA_CHUNK_HIERARCHY_SKIN_BOX_VERSION && (iFlags & TEVRA_CHUNK_HSKN_FLAG_COLLISION_BOX))
        WriteBox(rxWriter, rxSkin.xCollisionBox.value_or(Tevra_BoundingBox(0, 0, 0, 0, 0, 0)));
    if (iVersion >= TEVRA_CHUNK_HIERARCHY_SKIN_MESH_VERSION && (iFlags & TEVRA_CHUNK_HSKN_FLAG_COLLISION_MESH))
        WriteMeshData(rxWriter, rxSkin.xCollisionMesh.value_or(std::vector<u8>()));
    rxWriter.EndChunk();
}

void WriteSkeleton(Tevra_ChunkWriter& rxWriter, const std::string& xRootName, const std::string& xName,
                   s32 iCharacterSections, f32 fDistance, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_HSKL, iVersion, 0);
    rxWriter.WriteString(xRootName.c_str());
    rxWriter.WriteString(xName.c_str());
    // The section count sits in the body here, right before the bytes it sizes, whereas WriteSkin
    // stores it in the chunk header.
    rxWriter.WriteS32(iCharacterSections);
    rxWriter.WriteFill(static_cast<std::size_t>(iCharacterSections) * TEVRA_CHUNK_CHARACTER_SECTION_BYTES);
    rxWriter.WriteF32(fDistance);
    rxWriter.EndChunk();
}

void WriteSectionBoxes(Tevra_ChunkWriter& rxWriter, const std::string& xSkinName, const std::vector<SectionBox>& xBoxes,
                       s32 iBoneCount, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_HSBB, iVersion, 0);
    rxWriter.WriteString(xSkinName.c_str());
    // A forced count alters only this field; the loop still writes one record for each box given.
    rxWriter.WriteS32(iBoneCount < 0 ? static_cast<s32>(xBoxes.size()) : iBoneCount);
    for (const SectionBox& rxBox : xBoxes)
    {
        WriteBox(rxWriter, rxBox.xBox);
        rxWriter.WriteU32(rxBox.uFlags);
    }
    rxWriter.EndChunk();
}

void WriteSounds(Tevra_ChunkWriter& rxWriter, const std::string& xName, bool bAnimation,
                 const std::vector<SoundDefn>& xDefns, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_HSND, iVersion, bAnimation ? TEVRA_CHUNK_HSND_FLAG_ANIMATION : 0,
                        {static_cast<u32>(xDefns.size())});
    rxWriter.WriteString(xName.c_str());
    for (const SoundDefn& rxDefn : xDefns)
    {
        rxWriter.WriteS32(rxDefn.iKey);
        // The version's optional fields sit between the key and the sound name, so record size
        // depends on the version. With all of them 20 bytes precede the name; with none, just the
        // 4-byte key.
        if (iVersion >= TEVRA_CHUNK_HSND_VOLUME_VERSION)
            rxWriter.WriteF32(rxDefn.fVolume);
        if (iVersion >= TEVRA_CHUNK_HSND_RADII_VERSION)
        {
            rxWriter.WriteF32(rxDefn.fInnerRadius);
            rxWriter.WriteF32(rxDefn.fOuterRadius);
        }
        if (iVersion >= TEVRA_CHUNK_HSND_PITCH_VERSION)
            rxWriter.WriteF32(rxDefn.fPitch);
        rxWriter.WriteString(rxDefn.xSound.c_str());
    }
    rxWriter.EndChunk();
}

void WriteMarkerPoints(Tevra_ChunkWriter& rxWriter, const std::string& xSkinName,
                       const std::vector<MarkerPoint>& xMarkers, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_HMPT, iVersion, 0, {static_cast<u32>(xMarkers.size())});
    rxWriter.WriteString(xSkinName.c_str());
    for (const MarkerPoint& rxMarker : xMarkers)
    {
        WriteVector(rxWriter, rxMarker.xPosition);
        // The rotation goes out as the whole matrix array in storage order, not as a quaternion
        // like a bone's.
        for (f32 fValue : rxMarker.xRotation.m)
            rxWriter.WriteF32(fValue);
        rxWriter.WriteS32(rxMarker.iBone);
        rxWriter.WriteString(rxMarker.xName.c_str());
    }
    rxWriter.EndChunk();
}

void WriteAnimation(Tevra_ChunkWriter& rxWriter, const Animation& rxAnimation, s32 iVersion, bool bBoneExtras)
{
    const s32 iBones = static_cast<s32>(rxAnimation.xTracks.size());
    // Settled once and used for both the flag and the body. If the two tests drifted apart, a
    // reader would look for a box that is not there, or take its bytes for the next field.
    const bool bBox = rxAnimation.xBox && iVersion >= TEVRA_CHUNK_HANM_BOX_VERSION;
    const bool bExtras = bBoneExtras && iVersion >= TEVRA_CHUNK_HANM_BONE_EXTRAS_VERSION;
    const s32 iFlags = (rxAnimation.xBoneLengths.empty() ? 0 : TEVRA_CHUNK_ANIM_FLAG_BONE_LENGTHS) |
                       (rxAnimation.bAdditive ? TEVRA_CHUNK_ANIM_FLAG_ADDITIVE : 0) |
                       (bBox ? TEVRA_CHUNK_ANIM_FLAG_BOX : 0) |
                       (rxAnimation.xMotionTrack ? TEVRA_CHUNK_ANIM_FLAG_MOTION_TRACK : 0) |
                       (bExtras ? TEVRA_CHUNK_HANM_FLAG_BONE_EXTRAS : 0);
    rxWriter.BeginChunk(TEVRA_CHUNK_HANM, iVersion, iFlags);
    // The layouts differ in order as well as in the form of the name: the older one starts with a
    // fixed-size name field, the newer one has the name as a string after the bone count and
    // length.
    if (iVersion < TEVRA_CHUNK_HANM_NAME_STRING_VERSION)
    {
        std::vector<u8> xField(TEVRA_CHUNK_HANM_OLD_NAME_BYTES, 0);
        // Stopping one byte short keeps a terminating zero: a field of n bytes holds at most n - 1
        // characters, and a longer name is cut.
        for (std::size_t u = 0; u < rxAnimation.xName.size() && u + 1 < xField.size(); ++u)
            xField[u] = static_cast<u8>(rxAnimation.xName[u]);
        rxWriter.WriteBytes(xField.data(), xField.size());
        rxWriter.WriteS32(iBones);
        rxWriter.WriteF32(rxAnimation.fLength);
    }
    else
    {
        rxWriter.WriteS32(iBones);
        rxWriter.WriteF32(rxAnimation.fLength);
        rxWriter.WriteString(rxAnimation.xName.c_str());
    }
    for (const Track& rxTrack : rxAnimation.xTracks)
        WritePlainTrack(rxWriter, rxTrack, iVersion);
    // The motion track follows the bone tracks in the same layout but is not counted in iBones, so
    // only its flag tells a reader that it is there.
    if (rxAnimation.xMotionTrack)
        WritePlainTrack(rxWriter, *rxAnimation.xMotionTrack, iVersion);
    if (iVersion >= TEVRA_CHUNK_HANM_MOVEMENT_VERSION)
    {
        rxWriter.WriteF32(rxAnimation.fSpeed);
        rxWriter.WriteF32(rxAnimation.fHeading);
    }
    // No count goes with the lengths; a reader has only the flag and the bone count to go by.
    for (f32 fLength : rxAnimation.xBoneLengths)
        rxWriter.WriteF32(fLength);
    if (iVersion >= TEVRA_CHUNK_HANM_TRIGGERS_VERSION)
    {
        rxWriter.WriteS32(static_cast<s32>(rxAnimation.xTriggers.size()));
        WriteTriggers(rxWriter, rxAnimation.xTriggers);
    }
    if (bBox)
        WriteBox(rxWriter, *rxAnimation.xBox);
    if (iVersion >= TEVRA_CHUNK_HANM_LOOP_START_VERSION)
        rxWriter.WriteF32(rxAnimation.fLoopStart);
    if (iVersion >= TEVRA_CHUNK_HANM_SOUND_EVENTS_VERSION)
        WriteSoundEvents(rxWriter, rxAnimation.xSoundEvents);
    if (bExtras)
    {
        // Filler for the per-bone data: three bones give 12 bytes of fill, then the strings
        // "extra0" to "extra2".
        rxWriter.WriteFill(static_cast<std::size_t>(iBones) * 4u, 0xAB);
        for (s32 i = 0; i < iBones; ++i)
            rxWriter.WriteString(("extra" + std::to_string(i)).c_str());
    }
    rxWriter.EndChunk();
}

CompressedAnimation Compress(const Animation& rxAnimation, s32 iVersion)
{
    CompressedAnimation xOut;
    xOut.xName = rxAnimation.xName;
    xOut.fLength = rxAnimation.fLength;
    xOut.fSpeed = rxAnimation.fSpeed;
    xOut.fHeading = rxAnimation.fHeading;
    xOut.bAdditive = rxAnimation.bAdditive;
    xOut.iBones = static_cast<s32>(rxAnimation.xTracks.size());
    xOut.bMotionTrack = rxAnimation.xMotionTrack.has_value();
    xOut.xBoneLengths = rxAnimation.xBoneLengths;
    xOut.xTriggers = rxAnimation.xTriggers;
    xOut.xBox = rxAnimation.xBox;
    xOut.fLoopStart = rxAnimation.fLoopStart;
    xOut.xSoundEvents = rxAnimation.xSoundEvents;

    // Collects bone tracks in bone order and the motion track last, so that one loop can pack them
    // all. The pointers stay valid because rxAnimation is not changed meanwhile.
    std::vector<const Track*> xTracks;
    for (const Track& rxTrack : rxAnimation.xTracks)
        xTracks.push_back(&rxTrack);
    if (rxAnimation.xMotionTrack)
        xTracks.push_back(&*rxAnimation.xMotionTrack);
    for (const Track* pxTrack : xTracks)
    {
        // An empty track keeps this all-zero record, so record b still belongs to bone b.
        CompressedTrack xRecord;
        if (!pxTrack->xKeys.empty())
        {
            xRecord.uKeys = static_cast<u32>(pxTrack->xKeys.size());
            // The sizes of the shared arrays before the track is added are its first indexes. A
            // three-key track with a single position followed by a four-key track with its own
            // positions gives the records (3, 0, 1, 0) and (4, 3, 4, 1).
            xRecord.uFirstKey = static_cast<u32>(xOut.xKeys.size());
            xRecord.uPositions = pxTrack->bSinglePosition ? 1u : xRecord.uKeys;
            xRecord.uFirstPosition = static_cast<u32>(xOut.xPositions.size());
            for (const Key& rxKey : pxTrack->xKeys)
            {
                xOut.xKeys.push_back(iVersion < TEVRA_CHUNK_HCAN_PACKED_KEYS_VERSION ? PackOldForm(rxKey.xRotation)
                                                                                      : rxKey.xRotation.Compress32());
                // Clamping keeps the scaled time inside u16. 1.0 becomes 65535, and 0.5 gives
                // 32767.5, which lround takes up to 32768. One time is added per rotation, so a
                // single index serves both arrays.
                const f32 fTime = rxKey.fTime < 0.0f ? 0.0f : (rxKey.fTime > 1.0f ? 1.0f : rxKey.fTime);
                xOut.xTimes.push_back(static_cast<u16>(std::lround(fTime * 65535.0f)));
            }
            for (u32 u = 0; u < xRecord.uPositions; ++u)
                xOut.xPositions.push_back(pxTrack->xKeys[u].xPosition);
        }
        xOut.xTracks.push_back(xRecord);
    }
    return xOut;
}

void WriteCompressedAnimation(Tevra_ChunkWriter& rxWriter, const CompressedAnimation& rxAnimation, s32 iVersion,
                              bool bLongTracks)
{
    const bool bBox = rxAnimation.xBox && iVersion >= TEVRA_CHUNK_HCAN_BOX_VERSION;
    // The track flag works the other way round from the parameter: it is set when bLongTracks is
    // false, and must agree with the record width chosen below.
    const s32 iFlags = (rxAnimation.xBoneLengths.empty() ? 0 : TEVRA_CHUNK_ANIM_FLAG_BONE_LENGTHS) |
                       (rxAnimation.bAdditive ? TEVRA_CHUNK_ANIM_FLAG_ADDITIVE : 0) |
                       (bBox ? TEVRA_CHUNK_ANIM_FLAG_BOX : 0) |
                       (rxAnimation.bMotionTrack ? TEVRA_CHUNK_ANIM_FLAG_MOTION_TRACK : 0) |
                       (bLongTracks ? 0 : TEVRA_CHUNK_HCAN_FLAG_SHORT_TRACKS);
    // The header holds counts for keys, positions and triggers but none for times, so xTimes must
    // be as long as xKeys, as Compress leaves it.
    rxWriter.BeginChunk(TEVRA_CHUNK_HCAN, iVersion, iFlags,
                        {static_cast<u32>(rxAnimation.iBones), AsWord(rxAnimation.fLength), AsWord(rxAnimation.fSpeed),
                         AsWord(rxAnimation.fHeading), static_cast<u32>(rxAnimation.xKeys.size()),
                         static_cast<u32>(rxAnimation.xPositions.size()),
                         static_cast<u32>(rxAnimation.xTriggers.size())});
    rxWriter.WriteString(rxAnimation.xName.c_str());
    for (const CompressedTrack& rxTrack : rxAnimation.xTracks)
    {
        for (u32 uValue : {rxTrack.uKeys, rxTrack.uFirstKey, rxTrack.uPositions, rxTrack.uFirstPosition})
        {
            // Short records hold each value in 16 bits, so counts and first indexes must not
            // exceed 65535. An index of 70000 would be stored as 4464; larger animations need
            // bLongTracks.
            if (bLongTracks)
                rxWriter.WriteU32(uValue);
            else
                rxWriter.WriteU16(static_cast<u16>(uValue));
        }
    }
    for (u32 uKey : rxAnimation.xKeys)
        rxWriter.WriteU32(uKey);
    for (u16 uTime : rxAnimation.xTimes)
        rxWriter.WriteU16(uTime);
    for (const Tevra_Vector_3& rxPosition : rxAnimation.xPositions)
        WriteVector(rxWriter, rxPosition);
    for (f32 fLength : rxAnimation.xBoneLengths)
        rxWriter.WriteF32(fLength);
    WriteTriggers(rxWriter, rxAnimation.xTriggers);
    if (bBox)
        WriteBox(rxWriter, *rxAnimation.xBox);
    if (iVersion >= TEVRA_CHUNK_HCAN_LOOP_START_VERSION)
        rxWriter.WriteF32(rxAnimation.fLoopStart);
    if (iVersion >= TEVRA_CHUNK_HCAN_SOUND_EVENTS_VERSION)
        WriteSoundEvents(rxWriter, rxAnimation.xSoundEvents);
    rxWriter.EndChunk();
}

// ---------------------------------------------------------------------------------------------------------------
// PackOldForm
//   w in 11 bits of 1/1024; the vector part's direction as two angles of pi/512 steps over the positive octant
//   (B from y, A from x against z) and the signs of its components.
// ---------------------------------------------------------------------------------------------------------------
u32 PackOldForm(const Tevra_Quat& rxRotation)
{
    // A quaternion and its negative are the same rotation. Flipping to a non-negative w is needed
    // because the packed word has no sign bit for w.
    Tevra_Quat xQuat = rxRotation.w < 0.0f ? rxRotation * -1.0f : rxRotation;
    const long lW = std::lround(xQuat.w * 1024.0f);
    // w = 0.5 gives 512, while w = 1 gives 1024 and is held at 1023.
    const u32 uW = static_cast<u32>(lW < 0 ? 0 : (lW > 1023 ? 1023 : lW));
    Tevra_Vector_3 xAxis(xQuat.x, xQuat.y, xQuat.z);
    // Without a vector part there is no axis to encode, so w alone describes the rotation and the
    // angle and sign bits stay zero.
    if (xAxis.Normalise() == 0.0f)
        return uW;
    constexpr f32 STEP = 0.0061359233f;
    // Rounding in the normalisation can leave |y| slightly above 1, where asin would return NaN.
    const f32 fB = std::asin(std::fabs(xAxis.y) > 1.0f ? 1.0f : std::fabs(xAxis.y));
    const f32 fA = std::atan2(std::fabs(xAxis.x), std::fabs(xAxis.z));
    // Absolute values limit both angles to a quarter turn, at most 256 steps, so the 9-bit mask
    // cuts nothing off.
    const u32 uB = static_cast<u32>(std::lround(fB / STEP)) & 0x1FFu;
    const u32 uA = static_cast<u32>(std::lround(fA / STEP)) & 0x1FFu;
    // w fills bits 0 to 10, B 11 to 19 and A 20 to 28; above them come the signs of z, y and x. A
    // half turn about -y has w = 0, B = 256 and A = 0, which packs to 0x40080000.
    return uW | uB << 11 | uA << 20 | (xAxis.z < 0.0f ? 0x20000000u : 0u) | (xAxis.y < 0.0f ? 0x40000000u : 0u) |
           (xAxis.x < 0.0f ? 0x80000000u : 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Code-made content
// ---------------------------------------------------------------------------------------------------------------
Skin MakeChainSkin(const std::string& xName, s32 iBones)
{
    Skin xSkin;
    xSkin.xName = xName;
    for (s32 i = 0; i < iBones; ++i)
    {
        Bone xBone;
        // Bone 0 gets parent -1 and the others the bone before them, so parents precede children.
        // Offsets add up along the chain: bone 3 rests at (0, -3, 0). A count of zero or less
        // gives a skin without bones.
        xBone.iParent = i - 1;
        xBone.xPosition = i == 0 ? Tevra_Vector_3() : Tevra_Vector_3(0.0f, -1.0f, 0.0f);
        xSkin.xBones.push_back(xBone);
    }
    return xSkin;
}

Skin MakeFigureSkin(const std::string& xName)
{
    // Parent, offset from the parent (y down, z forward, x to the figure's right: a placed figure's first axis is
    // its right). It stands holding a long weapon at the ready: the right hand on the grip in front of the right
    // side of the chest, the weapon bone in its palm pointing forward, the left hand under the fore-end.
    // The numbers are the human skeleton's, which the game's tables name: the root at the pelvis, the spine 2..5
    // that the aim turns, the head 6 with its top 7, the left arm 16..18 and the right 21..23 from the shoulder to
    // the wrist, the left leg 26..29 and the right 30..33 from the hip to the toes. Every parent comes before its
    // children.
    struct Row
    {
        s32 iParent;
        f32 fX, fY, fZ;
    };
    // A row's place in the table is its bone number, and iParent refers to those places, so
    // inserting or moving a row means renumbering the parents. Offsets add up from the root: the
    // head top comes to y = -1.80, and a foot to -0.95 + 0.05 + 0.42 + 0.42 = -0.06, just above y
    // = 0.
    static const Row s_axRows[] = {
        {-1, 0.0f, -0.95f, 0.0f},    // 0 pelvis, the root
        {0, 0.0f, 0.0f, 0.0f},       // 1 lower back
        {1, 0.0f, -0.12f, 0.0f},     // 2 spine
        {2, 0.0f, -0.15f, 0.0f},     // 3 spine
        {3, 0.0f, -0.15f, 0.0f},     // 4 chest
        {4, 0.0f, -0.18f, 0.0f},     // 5 neck
        {5, 0.0f, -0.1f, 0.02f},     // 6 head
        {6, 0.0f, -0.15f, 0.0f},     // 7 head top
        {6, 0.0f, 0.03f, 0.06f},     // 8 jaw
        {6, -0.035f, -0.08f, 0.09f}, // 9 left eye
        {6, 0.035f, -0.08f, 0.09f},  // 10 right eye
        {7, 0.0f, 0.0f, 0.0f},       // 11 helmet
        {6, 0.0f, -0.08f, 0.1f},     // 12 glasses
        {6, -0.07f, -0.08f, 0.0f},   // 13 left ear
        {6, 0.07f, -0.08f, 0.0f},    // 14 right ear
        {4, -0.08f, -0.12f, 0.0f},   // 15 left collar
        {15, -0.12f, 0.0f, 0.0f},    // 16 left upper arm, at the shoulder
        {16, 0.02f, 0.25f, 0.1f},    // 17 left forearm, at the elbow
        {17, 0.24f, -0.02f, 0.22f},  // 18 left hand, at the wrist
        {18, 0.06f, 0.0f, 0.03f},    // 19 left fingers
        {4, 0.08f, -0.12f, 0.0f},    // 20 right collar
        {20, 0.12f, 0.0f, 0.0f},     // 21 right upper arm, at the shoulder
        {21, 0.0f, 0.26f, -0.04f},   // 22 right forearm, at the elbow
        {22, -0.04f, -0.04f, 0.22f}, // 23 right hand, at the wrist
        {23, -0.05f, 0.0f, 0.03f},   // 24 right fingers
        {23, -0.03f, 0.02f, 0.04f},  // 25 weapon, in the right palm
        {0, -0.1f, 0.05f, 0.0f},     // 26 left thigh, at the hip
        {26, 0.0f, 0.42f, 0.0f},     // 27 left calf, at the knee
        {27, 0.0f, 0.42f, 0.0f},     // 28 left foot, at the ankle
        {28, 0.0f, 0.05f, 0.12f},    // 29 left toes
        {0, 0.1f, 0.05f, 0.0f},      // 30 right thigh, at the hip
        {30, 0.0f, 0.42f, 0.0f},     // 31 right calf, at the knee
        {31, 0.0f, 0.42f, 0.0f},     // 32 right foot, at the ankle
        {32, 0.0f, 0.05f, 0.12f},    // 33 right toes
    };
    Skin xSkin;
    xSkin.xName = xName;
    for (const Row& rxRow : s_axRows)
    {
        Bone xBone;
        xBone.iParent = rxRow.iParent;
        // Only the parent and the offset come from the table; the rotation stays as Bone makes it,
        // so the pose rests on the offsets alone.
        xBone.xPosition = {rxRow.fX, rxRow.fY, rxRow.fZ};
        xSkin.xBones.push_back(xBone);
    }
    return xSkin;
}

std::vector<SectionBox> MakeSectionBoxes(const Skin& rxSkin)
{
    std::vector<SectionBox> xBoxes;
    // Only the number of bones is used. Boxes go in bone order, so box u belongs to bone u;
    // WriteSectionBoxes stores no bone index that could tell them apart.
    for (std::size_t u = 0; u < rxSkin.xBones.size(); ++u)
        xBoxes.push_back({Tevra_BoundingBox(-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f), 1});
    return xBoxes;
}

Animation MakeSwayAnimation(const std::string& xName, const Skin& rxSkin, s32 iKeys, f32 fAmplitude, f32 fLength)
{
    Animation xAnimation;
    xAnimation.xName = xName;
    xAnimation.fLength = fLength;
    const s32 iBones = static_cast<s32>(rxSkin.xBones.size());
    for (s32 b = 0; b < iBones; ++b)
    {
        Track xTrack;
        // Every key below repeats the bone's rest position, so storing the first one loses
        // nothing.
        xTrack.bSinglePosition = true;
        // The leading axis cycles x, y, z along the bones: bone 4 has 4 % 3 = 1 and gets (0.2,
        // 1.0, 0.1). The vector is not of unit length; AxisAngle normalises it.
        const Tevra_Vector_3 xAxis(b % 3 == 0 ? 1.0f : 0.2f, b % 3 == 1 ? 1.0f : 0.3f, b % 3 == 2 ? 1.0f : 0.1f);
        for (s32 k = 0; k < iKeys; ++k)
        {
            // Dividing by iKeys - 1 puts the last key exactly at 1: five keys fall at 0, 0.25,
            // 0.5, 0.75 and 1. A single key takes time 0, which avoids a division by zero.
            const f32 fTime = iKeys > 1 ? static_cast<f32>(k) / static_cast<f32>(iKeys - 1) : 0.0f;
            // One full sine period over the track brings the last key back to the first key's
            // angle, so the loop closes without a jump. The phase moves on by 0.4 radians per
            // bone.
            const f32 fAngle = fAmplitude * std::sin(6.2831853f * fTime + 0.4f * static_cast<f32>(b));
            Key xKey;
            xKey.fTime = fTime;
            // The sway angle is the whole rotation; the bone's own rest rotation is not read. A
            // skin with turned rest poses would lose them while this animation plays.
            xKey.xRotation = AxisAngle(fAngle, xAxis);
            xKey.xPosition = rxSkin.xBones[b].xPosition;
            xTrack.xKeys.push_back(xKey);
        }
        xAnimation.xTracks.push_back(xTrack);
    }
    return xAnimation;
}
} // namespace Tevra_HierarchyChunks
