// The readers of the skin chunks: HSKN, HSKL, HSBB, HSND and HMPT (layouts in Tevra_Chunk_Hierarchy.h).

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Chunk_Hierarchy.h"
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_Collision.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Animation/Tevra_HierarchyChunkFormat.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <initializer_list>

namespace
{
// Brackets a reader's allocations with the hierarchy resource type.
class HierarchyResourceScope
{
public:
    // The destructor takes the type off again on whichever path a reader leaves, so the many early
    // returns below need no pop of their own.
    HierarchyResourceScope() { Tevra_ResourceAllocator::PushResourceType(TEVRA_HIERARCHY_RESOURCE_TYPE); }
    ~HierarchyResourceScope() { Tevra_ResourceAllocator::PopResourceType(); }
    // Two objects for one push would pop twice, so the scope cannot be copied.
    HierarchyResourceScope(const HierarchyResourceScope&) = delete;
    HierarchyResourceScope& operator=(const HierarchyResourceScope&) = delete;
};

// Header words are unsigned. Read as signed, a word such as 0xFFFFFFFF becomes -1, which
// CheckCount refuses as negative.
s32 HeaderInt(const Tevra_Chunk_Header& rxHeader, u32 uOffset)
{
    return static_cast<s32>(rxHeader.GetWord(uOffset));
}

// The collision mesh of m bytes that follows its byte count. Without a collision system the bytes are passed
// over and there is no mesh. False when the data does not fit the chunk or is not a sound mesh.
bool ReadCollisionMesh(Tevra_Chunk_HierarchyReader& rxReader, Tevra_Collision_Object*& rpxMesh)
{
    u32 uBytes = 0;
    rxReader >> uBytes;
    // With a record size of 1, Fits simply compares the byte count with the bytes left. It must
    // come before the pointer is taken and the stream moved on.
    if (rxReader.HasFailed() || !rxReader.Fits(uBytes, 1))
    {
        rxReader.ReportCutShort();
        return false;
    }
    // A count of zero means no mesh and is no error. rpxMesh is not written here, so it keeps
    // whatever the caller put in it.
    if (uBytes == 0)
        return true;
    // The pointer has to be taken before Skip moves the stream. Skipping comes before the question
    // whether meshes can be made, so the reader stands after the mesh data either way and the next
    // field is read from the right place.
    const u8* pucData = rxReader.GetCurrentPointer();
    rxReader.Skip(uBytes);
    if (!Tevra_Hierarchy_Collision::CanCreateMeshes())
        return true;
    rpxMesh = Tevra_Hierarchy_Collision::CreateMesh(pucData, uBytes);
    // A null mesh here means that the data was turned down, since the cases with no mesh to make
    // have already returned.
    return Tevra_InputRefusal::Verify(rpxMesh, "Collision mesh in skin chunk could not be read - refusing the skin.");
}

// HSKN body after the name, into a skin not yet registered.
bool ReadSkin(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_HierarchyReader& rxReader, Tevra_Hierarchy_Skin& rxSkin,
              s32 iCharacterSections, s32 iNumberOfBones)
{
    // Both counts are checked before Initialise gets them. A bone needs four bytes for its parent
    // index besides its rest pose. Each count is checked alone against the whole remainder, so a
    // body too short for both together shows up later as a failed read.
    if (!rxReader.CheckCount(iCharacterSections, TEVRA_CHUNK_CHARACTER_SECTION_BYTES, "character section count") ||
        !rxReader.CheckCount(iNumberOfBones, 4 + TEVRA_CHUNK_BONE_REST_POSE_BYTES, "bone count") ||
        !rxSkin.Initialise(iCharacterSections, iNumberOfBones))
        return false;
    // The section records are passed over; only their number goes into the skin. The product
    // cannot overflow, as CheckCount has shown that this many bytes are left.
    rxReader.Skip(static_cast<u32>(iCharacterSections) * TEVRA_CHUNK_CHARACTER_SECTION_BYTES);
    // All parent indices come first and all rest poses after them, so the two loops cannot be
    // joined.
    for (s32 i = 0; i < iNumberOfBones; ++i)
        rxReader >> rxSkin.ParentBone[i];
    for (s32 i = 0; i < iNumberOfBones; ++i)
        rxReader >> rxSkin.BoneRestPose[i].Position >> rxSkin.BoneRestPose[i].Rotation;

    // A parent outside the bones before it would give the bone no defined transform: the skin is refused here
    // rather than posed wrongly later.
    for (s32 iBone = 1; iBone < iNumberOfBones; ++iBone)
    {
        // Parents must come before their children, so one pass in index order finds each parent
        // already done: bone 3 may name 0, 1 or 2. Bone 0 has no bone before it and is not
        // checked. After a failed read the values mean nothing, so no parent is blamed and the cut
        // body is reported later instead.
        const s32 iParentIndex = rxSkin.ParentBone[iBone];
        if (!rxReader.HasFailed() && !Tevra_InputRefusal::Verify(0 <= iParentIndex && iParentIndex < iBone,
                                                                 "Bone parent out of range - refusing the skin."))
            return false;
    }

    const s32 iVersion = rxHeader.m_iVersion;
    if (rxHeader.m_iFlags & TEVRA_CHUNK_HSKN_FLAG_BONE_MESHES)
    {
        rxSkin.m_ppxBoneCollisionMeshes = TEVRA_NEW_ARRAY(Tevra_Collision_Object*, static_cast<u32>(iNumberOfBones));
        // No test for a zero count is needed, as Process refuses a skin without bones.
        if (!rxSkin.m_ppxBoneCollisionMeshes)
            return false;
        for (s32 i = 0; i < iNumberOfBones; ++i)
        {
            // A string stands before each bone's mesh. It is not kept but must be read to reach
            // the mesh's byte count.
            Tevra_String xUnused;
            rxReader >> xUnused;
            if (!ReadCollisionMesh(rxReader, rxSkin.m_ppxBoneCollisionMeshes[i]))
                return false;
        }
    }
    rxSkin.CalculateRestTransforms();
    // Version and flag must both allow the box. An older chunk has no such field even if the flag
    // bit happens to be set.
    if (iVersion >= TEVRA_CHUNK_HIERARCHY_SKIN_BOX_VERSION && (rxHeader.m_iFlags & TEVRA_CHUNK_HSKN_FLAG_COLLISION_BOX))
    {
        Tevra_BoundingBox xBox;
        rxReader >> xBox;
        // A box that was only partly read is not given to the skin; Finish then refuses the chunk.
        if (!rxReader.HasFailed())
            rxSkin.SetCollisionBox(xBox);
    }
    if (iVersion >= TEVRA_CHUNK_HIERARCHY_SKIN_MESH_VERSION &&
        (rxHeader.m_iFlags & TEVRA_CHUNK_HSKN_FLAG_COLLISION_MESH))
    {
        // Must start as null: ReadCollisionMesh succeeds without writing to it when the mesh is
        // empty or no meshes can be created, and the test below tells these cases apart.
        Tevra_Collision_Object* pxMesh = nullptr;
        if (!ReadCollisionMesh(rxReader, pxMesh))
            return false;
        if (pxMesh)
            rxSkin.SetCollisionMesh(pxMesh);
    }
    // Most reads above are not checked one by one. A failed one stays recorded in the stream and
    // turns into a refusal here, so this has to remain the last step.
    return rxReader.Finish();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchySkin::Process (HSKN)
//   A skin whose name is loaded already is left as it is and the chunk passed over without a word.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchySkin::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // The overload for a body in memory is chosen by the template parameter's type. The body is
    // released on return, so the skin must not keep pointers into it.
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchySkin::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchySkin::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    // Both version checks only report: their results are not used and reading goes on.
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_CHUNK_HIERARCHY_SKIN_VERSION, "Unknown chunk version");
    Tevra_InputRefusal::Verify(iVersion >= TEVRA_CHUNK_HIERARCHY_SKIN_OLDEST_VERSION, "Version >= 4");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HSKN, pucBody, uBodyBytes);
    Tevra_String xName;
    xReader >> xName;
    const s32 iNumberOfBones = HeaderInt(rxHeader, TEVRA_CHUNK_HSKN_BONES_OFFSET);
    const s32 NumberOfBones = iNumberOfBones;
    // The count comes from the header, so it can be judged before the stream's state is looked at.
    // A negative count passes the first test and is caught by the second.
    if (!Tevra_InputRefusal::Verify(NumberOfBones <= TEVRA_MAX_NO_OF_BONES_PER_MODEL,
                                    "NumberOfBones <= TEVRA_MAX_NO_OF_BONES_PER_MODEL") ||
        !Tevra_InputRefusal::Verify(NumberOfBones > 0, "A skin needs at least one bone - refusing it."))
        return false;
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    // Done before the scope and the allocation, so there is nothing to undo.
    if (Tevra_Hierarchy_System::FindSkin(Tevra_HashName(xName.GetText())))
        return false;

    HierarchyResourceScope xScope;
    Tevra_Hierarchy_Skin* pxSkin = TEVRA_NEW Tevra_Hierarchy_Skin();
    if (!pxSkin)
        return false;
    pxSkin->Name = xName;
    pxSkin->NameHash = Tevra_HashName(xName.GetText());
    // The skin is registered last, after ReadSkin has filled it and checked the end of the body,
    // so other code cannot find a half-read skin by name. Until AddSkin succeeds this function
    // owns it and deletes it on failure.
    if (!ReadSkin(rxHeader, xReader, *pxSkin, HeaderInt(rxHeader, TEVRA_CHUNK_HSKN_CHARACTER_SECTIONS_OFFSET),
                  iNumberOfBones) ||
        !Tevra_Animation_System::AddSkin(pxSkin))
    {
        TEVRA_DELETE(pxSkin);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchySkeleton::Process (HSKL)
//   The new level is made by the game's skin constructor, shares the root's bone data and is reached only
//   through the root's chain: it is not registered.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchySkeleton::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchySkeleton::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchySkeleton::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    Tevra_InputRefusal::Verify(Version <= 0, "Unknown chunk version");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HSKL, pucBody, uBodyBytes);
    Tevra_String xRootName;
    Tevra_String xName;
    s32 iCharacterSections = 0;
    xReader >> xRootName >> xName >> iCharacterSections;
    // No search is made with a name that was not read in full. The null result then ends in the
    // same refusal as a root skin that is not loaded.
    Tevra_Hierarchy_Skin* pxRootSkin = xReader.HasFailed() ? nullptr : Tevra_Hierarchy_System::FindSkin(
                                                                          Tevra_HashName(xRootName.GetText()));
    if (!Tevra_InputRefusal::Verify(pxRootSkin, "pxRootSkin") ||
        !xReader.CheckCount(iCharacterSections, TEVRA_CHUNK_CHARACTER_SECTION_BYTES, "character section count"))
        return false;
    // The sections themselves are not stored, only their number, which is set on the level below.
    xReader.Skip(static_cast<u32>(iCharacterSections) * TEVRA_CHUNK_CHARACTER_SECTION_BYTES);
    f32 fDistance = 0.0f;
    xReader >> fDistance;
    // The whole body is read and judged before the level is made, so a bad chunk leaves the root's
    // chain as it was and needs no clean-up.
    if (!xReader.Finish())
        return false;

    HierarchyResourceScope xScope;
    Tevra_Hierarchy_Skin* pxLevel = Tevra_Project_Hierarchy::CreateSkin();
    if (!pxLevel)
        return false;
    pxRootSkin->ShareBoneDataWith(*pxLevel);
    pxLevel->Name = xName;
    pxLevel->NameHash = Tevra_HashName(xName.GetText());
    pxLevel->m_iNumberOfCharacterSections = iCharacterSections;
    pxLevel->m_fLODDistance = fDistance;
    // Linked in last, when its name, hash, section count and distance are set, so a walk along the
    // chain meets no unfinished level.
    pxRootSkin->AppendLevelOfDetail(pxLevel);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchySectionBBs::Process (HSBB)
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchySectionBBs::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchySectionBBs::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchySectionBBs::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_HIERARCHY_SECTIONBBS_VERSION,
                               "Chunk version is too new. You need new code.");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HSBB, pucBody, uBodyBytes);
    Tevra_String xName;
    s32 iNumberOfBones = 0;
    xReader >> xName >> iNumberOfBones;
    if (xReader.HasFailed())
    {
        xReader.ReportCutShort();
        return false;
    }
    // The skin must have been loaded before this chunk, since the boxes are attached to a skin
    // found by name.
    Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkin(Tevra_HashName(xName.GetText()));
    if (!pxSkin)
    {
        Tevra_InputRefusal::Report("Couldn't find skin \"%s\" in order to process section BB chunk.",
                                   xName.GetTextOrEmpty());
        return false;
    }
    // A skin takes its boxes once. Replacing the pointer would lose the array it already holds,
    // whether that was loaded or generated.
    if (pxSkin->m_pxSectionBoundingBoxData)
    {
        Tevra_InputRefusal::Report("Section BB data already loaded or generated for skin \"%s\".",
                                   xName.GetTextOrEmpty());
        return false;
    }
    // The skin gets the array but no count of its own for it, so the array must have one entry for
    // each of the skin's bones. A chunk with 19 boxes for a skin of 20 bones is refused, or the
    // last bone would have no entry.
    if (iNumberOfBones != pxSkin->NumberOfBones)
    {
        Tevra_InputRefusal::Report("Bone count in section BB chunk doesn't match bone count in skin \"%s\".",
                                   xName.GetTextOrEmpty());
        return false;
    }
    if (!xReader.CheckCount(iNumberOfBones, TEVRA_CHUNK_SECTION_BOX_BYTES, "section count"))
        return false;

    HierarchyResourceScope xScope;
    Tevra_Hierarchy_SectionBoundingBox* pxSections =
        TEVRA_NEW_ARRAY(Tevra_Hierarchy_SectionBoundingBox, static_cast<u32>(iNumberOfBones));
    if (!pxSections)
        return false;
    for (s32 i = 0; i < iNumberOfBones; ++i)
        xReader >> pxSections[i].Box >> pxSections[i].Flags;
    // The boxes are still held only by this function at this point, so a cut body costs just the
    // new array and the skin stays unchanged.
    if (!xReader.Finish())
    {
        TEVRA_DELETE_ARRAY(pxSections);
        return false;
    }
    // The pointer must be set before SetupBB is called on the skin, so that the loaded boxes are
    // in place when it runs.
    pxSkin->m_pxSectionBoundingBoxData = pxSections;
    pxSkin->SetupBB();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchySounds::Process (HSND)
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchySounds::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchySounds::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchySounds::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    Tevra_InputRefusal::Verify(Version <= TEVRA_CHUNK_HIERARCHY_SOUNDS_VERSION,
                               "Unknown chunk version for hierarchy sounds");

    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HSND, pucBody, uBodyBytes);
    Tevra_String xName;
    xReader >> xName;
    const u32 uHash = Tevra_HashName(xName.GetText());
    Tevra_Hierarchy_Animation* pxAnim = nullptr;
    Tevra_Hierarchy_Skin* pxSkin = nullptr;
    // These point at the count and array fields of the animation or skin found below, so the rest
    // of the reader is the same for both kinds of owner.
    s32* piCount = nullptr;
    Tevra_Hierarchy_SoundDefn** ppxDefns = nullptr;
    // The flag decides which kind of object the name refers to. Either one must be loaded before
    // its sounds.
    if (rxHeader.m_iFlags & TEVRA_CHUNK_HSND_FLAG_ANIMATION)
    {
        pxAnim = xReader.HasFailed() ? nullptr : Tevra_Hierarchy_System::FindAnimation(uHash);
        if (!Tevra_InputRefusal::Verify(pxAnim, "Failed to find anim for sounds."))
            return false;
        piCount = &pxAnim->m_iNumberOfSoundDefns;
        ppxDefns = &pxAnim->m_pxSoundDefns;
    }
    else
    {
        pxSkin = xReader.HasFailed() ? nullptr : Tevra_Hierarchy_System::FindSkin(uHash);
        if (!Tevra_InputRefusal::Verify(pxSkin, "Failed to find skin for sounds."))
            return false;
        piCount = &pxSkin->m_iNumberOfSoundDefns;
        ppxDefns = &pxSkin->m_pxSoundDefns;
    }
    // Definitions are not added to existing ones: an owner with a count other than zero keeps what
    // it has.
    if (*piCount)
    {
        Tevra_InputRefusal::Report("Sounds have already been allocated for %s.Skipping this chunk.",
                                   xName.GetTextOrEmpty());
        return false;
    }
    // The smallest record: the key and an empty name.
    const s32 iCount = HeaderInt(rxHeader, TEVRA_CHUNK_HSND_COUNT_OFFSET);
    // Eight bytes is a lower bound that holds for all versions, as later ones only add fields.
    // With 40 bytes left at most 5 definitions are allowed; records that turn out longer than the
    // body are caught by the stream and refused in Finish.
    if (!xReader.CheckCount(iCount, 8, "sound definition count"))
        return false;

    HierarchyResourceScope xScope;
    Tevra_Hierarchy_SoundDefn* pxDefns = TEVRA_NEW_ARRAY(Tevra_Hierarchy_SoundDefn, static_cast<u32>(iCount));
    if (iCount && !pxDefns)
        return false;
    for (s32 i = 0; i < iCount; ++i)
    {
        Tevra_Hierarchy_SoundDefn& rxDefn = pxDefns[i];
        xReader >> rxDefn.Key;
        // The fields added by later versions lie between the key and the sound name, so these
        // tests must stay in this order. A field that the version lacks is not written and keeps
        // its value from construction.
        if (Version >= TEVRA_CHUNK_HSND_VOLUME_VERSION)
            xReader >> rxDefn.Volume;
        if (Version >= TEVRA_CHUNK_HSND_RADII_VERSION)
            xReader >> rxDefn.InnerRadius >> rxDefn.OuterRadius;
        if (Version >= TEVRA_CHUNK_HSND_PITCH_VERSION)
            xReader >> rxDefn.Pitch;
        Tevra_String xSound;
        xReader >> xSound;
        // Only the hash of the sound's name is kept; the string itself goes at the end of each
        // pass.
        rxDefn.SoundNameHash = Tevra_HashName(xSound.GetText());
    }
    // The owner's array and count are written only after this check, so a refused chunk leaves the
    // owner without sounds.
    if (!xReader.Finish())
    {
        TEVRA_DELETE_ARRAY(pxDefns);
        return false;
    }
    *ppxDefns = pxDefns;
    *piCount = iCount;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_HierarchyMarkerPoints::Process (HMPT)
//   A marker on a bone the skin does not have would be placed from outside the pose: the chunk is refused.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchyMarkerPoints::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchyMarkerPoints::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchyMarkerPoints::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody,
                                                u32 uBodyBytes)
{
    // No version is looked at here: all marker point chunks are read with the same layout.
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HMPT, pucBody, uBodyBytes);
    Tevra_String xName;
    xReader >> xName;
    Tevra_Hierarchy_Skin* skin =
        xReader.HasFailed() ? nullptr : Tevra_Hierarchy_System::FindSkin(Tevra_HashName(xName.GetText()));
    if (!Tevra_InputRefusal::Verify(skin, "Failed to find skin for marker points."))
        return false;
    if (skin->NumberOfMarkerPoints)
    {
        // The condition is already known to be false here, so this call serves only to report.
        Tevra_InputRefusal::Verify(!skin->NumberOfMarkerPoints,
                                   "Marker points have already been allocated for %s.Skipping this chunk.",
                                   xName.GetTextOrEmpty());
        return false;
    }
    const s32 iCount = HeaderInt(rxHeader, TEVRA_CHUNK_HMPT_COUNT_OFFSET);
    // The four extra bytes are the least a marker's name can take.
    if (!xReader.CheckCount(iCount, TEVRA_CHUNK_MARKER_POINT_BYTES + 4, "marker point count"))
        return false;

    HierarchyResourceScope xScope;
    Tevra_Hierarchy_MarkerPoint* pxMarkers = TEVRA_NEW_ARRAY(Tevra_Hierarchy_MarkerPoint, static_cast<u32>(iCount));
    if (iCount && !pxMarkers)
        return false;
    // Ends the loop at the first marker with a bad bone, so that one marker is reported and not
    // all that follow.
    bool bBonesValid = true;
    for (s32 i = 0; i < iCount && bBonesValid; ++i)
    {
        Tevra_Hierarchy_MarkerPoint& rxMarker = pxMarkers[i];
        xReader >> rxMarker.Position >> rxMarker.Rotation >> rxMarker.BoneIndex >> rxMarker.Name;
        rxMarker.NameHash = Tevra_HashName(rxMarker.Name.GetText());
        // A bone index of -1 is accepted, so a skin of 20 bones allows -1 to 19. The failed state
        // is asked first, because an index that was not really read must not be reported as a bad
        // bone; Finish reports the cut body instead.
        bBonesValid =
            xReader.HasFailed() ||
            Tevra_InputRefusal::Verify(rxMarker.BoneIndex >= -1 && rxMarker.BoneIndex < skin->NumberOfBones,
                                       "Marker point on a bone the skin does not have - refusing the marker points.");
    }
    // When a bone was bad, Finish is not called, so the unread markers are not reported as extra
    // data on top of it.
    if (!bBonesValid || !xReader.Finish())
    {
        TEVRA_DELETE_ARRAY(pxMarkers);
        return false;
    }
    // The skin is touched only now that all markers are valid. The count set below is also what
    // makes a second chunk for this skin be refused.
    skin->MarkerPoints = pxMarkers;
    skin->NumberOfMarkerPoints = iCount;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_Hierarchy::RegisterChunkReaders
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Chunk_Hierarchy::RegisterChunkReaders()
{
    // Process has two overloads in each class, and the parameter type of RegisterChunkReader
    // decides which one is taken. The two animation readers are registered here together with the
    // skin readers.
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HSKN, &Tevra_Chunk_HierarchySkin::Process);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HSKL, &Tevra_Chunk_HierarchySkeleton::Process);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HSBB, &Tevra_Chunk_HierarchySectionBBs::Process);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HSND, &Tevra_Chunk_HierarchySounds::Process);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HANM, &Tevra_Chunk_HierarchyAnim::Process);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HCAN, &Tevra_Chunk_HierarchyCompressedAnim::Process);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_HMPT, &Tevra_Chunk_HierarchyMarkerPoints::Process);
}

void Tevra_Chunk_Hierarchy::UnregisterChunkReaders()
{
    // Registers null for each type that RegisterChunkReaders sets. A type added there must be
    // added to this list too, or its reader would stay registered.
    for (u32 uType : {TEVRA_CHUNK_HSKN, TEVRA_CHUNK_HSKL, TEVRA_CHUNK_HSBB, TEVRA_CHUNK_HSND, TEVRA_CHUNK_HANM,
                      TEVRA_CHUNK_HCAN, TEVRA_CHUNK_HMPT})
        Tevra_Chunk_Loaders::RegisterChunkReader(uType, nullptr);
}
