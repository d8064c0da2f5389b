// The hierarchy chunk readers: every layout version they know, the refusals, and bodies cut short at every byte.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_Chunk_Hierarchy.h"
#include "Independent/Animation/Tevra_Hierarchy_Collision.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

#include <functional>
#include <map>
#include <vector>

using namespace AnimationTestSupport;
namespace HC = Tevra_HierarchyChunks;

namespace
{
// A stand-in collision system: every shape is a numbered token; a mesh whose data starts with 0xFF is refused.
struct FakeCollision
{
    // These records are static, so they outlast a single test. Install empties them, and a test
    // that counts shapes has to call it before it loads anything.
    static inline std::vector<std::vector<u8>> s_xMeshes;
    static inline std::vector<Tevra_BoundingBox> s_xBoxes;
    // Shapes handed out less shapes given back. Token raises it and Destroy lowers it, so it
    // returns to 0 only when creations and releases balance.
    static inline s32 s_iLive = 0;

    static Tevra_Collision_Object* Token()
    {
        // Raising the count first makes the first token 0x1010, which is not null, so a reader can
        // tell it from a refusal. The number follows the live count, so a value can come round
        // again after a Destroy. The tests therefore count shapes and do not compare tokens. The
        // pointer stands for no real object and must not be dereferenced.
        ++s_iLive;
        return reinterpret_cast<Tevra_Collision_Object*>(static_cast<std::uintptr_t>(0x1000 + s_iLive * 16));
    }
    static Tevra_Collision_Object* CreateBox(const Tevra_BoundingBox& rxBox)
    {
        s_xBoxes.push_back(rxBox);
        return Token();
    }
    static Tevra_Collision_Object* CreateMesh(const u8* pucData, u32 uBytes)
    {
        // The size is tested first, so an empty mesh is not read at index 0. A refusal returns
        // before the record and the token, which leaves both the list and the live count as they
        // were.
        if (uBytes && pucData[0] == 0xFF)
            return nullptr;
        s_xMeshes.emplace_back(pucData, pucData + uBytes);
        return Token();
    }
    // The shape passed in is ignored: the fake checks that releases balance creations, not which
    // shape was released.
    static void Destroy(Tevra_Collision_Object*) { --s_iLive; }

    // Has to run before the first chunk is loaded, because shapes made earlier would not go
    // through the fake. The hooks stay in place until TearDown replaces them with empty ones.
    static void Install()
    {
        s_xMeshes.clear();
        s_xBoxes.clear();
        s_iLive = 0;
        Tevra_Hierarchy_Collision::Hooks xHooks;
        xHooks.pfnCreateBox = CreateBox;
        xHooks.pfnCreateMesh = CreateMesh;
        xHooks.pfnDestroy = Destroy;
        Tevra_Hierarchy_Collision::SetHooks(xHooks);
    }
};

class Tevra_Chunk_HierarchyTest : public AnimationTest
{
protected:
    void TearDown() override
    {
        // The base teardown comes first, while the fake's hooks are still installed, so that
        // shapes released during it are counted. Clearing the hooks earlier would leave the live
        // count above 0.
        AnimationTest::TearDown();
        EXPECT_EQ(FakeCollision::s_iLive, 0) << "every collision shape is freed with its skin";
        Tevra_Hierarchy_Collision::SetHooks({});
    }

    // Loads one chunk written by the function; the loader's answer.
    bool LoadOne(const std::function<void(Tevra_ChunkWriter&)>& xWrite)
    {
        // The function may write several chunks into the one writer. Tests rely on their order,
        // since a chunk that names a skin or an animation needs it loaded by an earlier chunk.
        Tevra_ChunkWriter xWriter;
        xWrite(xWriter);
        return Load(xWriter);
    }

    // Gives null for a name that is not loaded, which is how the refusal tests see that nothing
    // was left behind.
    static Tevra_Hierarchy_Skin* Skin(const char* pcName) { return Tevra_Hierarchy_System::FindSkinByName(pcName); }
    static Tevra_Hierarchy_Animation* Anim(const char* pcName)
    {
        return Tevra_Hierarchy_System::FindAnimationByName(pcName);
    }
};

// The quarter turn sits on the middle bone so that it shows in the bone after it. Without the turn
// bone 2 would rest at (0, -2, 0); with it, at (1, -1, 0). A reader that only added up offsets
// would fail the rest position checks.
HC::Skin ThreeBoneSkin(const char* pcName = "arm")
{
    HC::Skin xSkin = HC::MakeChainSkin(pcName, 3);
    xSkin.xBones[1].xRotation = AxisAngle(1.5707964f, {0.0f, 0.0f, 1.0f});
    return xSkin;
}
} // namespace

TEST_F(Tevra_Chunk_HierarchyTest, SkinLoadsWithItsRestTransformsSectionsMarkersAndSounds)
{
    FakeCollision::Install();
    HC::Skin xSkin = ThreeBoneSkin();
    // Makes the skin a character, which is what keeps the root's box out of the bounding box
    // checked below.
    xSkin.iCharacterSections = 2;
    xSkin.xBoneMeshes = {{1, 2, 3}, {}, {4}};
    ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
        HC::WriteSkin(rxWriter, xSkin);
        // One box for each bone, in bone order. Bone 0's box is the widest, from -1 to 1 on each
        // axis, so it would show in the bounding box if it were counted.
        HC::WriteSectionBoxes(rxWriter, "arm", {{{-1, 1, -1, 1, -1, 1}, 0}, {{0, 1, 0, 1, 0, 1}, 1}, {{0, 1, 0, 1, 0, 1}, 1}});
        HC::WriteMarkerPoints(rxWriter, "arm", {{{1, 2, 3}, Tevra_Matrix(), 2, "hand"}, {{}, Tevra_Matrix(), -1, "origin"}});
        // The false picks a skin as the owner of the sounds; true picks an animation of that name.
        HC::WriteSounds(rxWriter, "arm", false, {{1, 0.5f, 2, 20, 1.5f, "step"}, {7, 1, 1, 10, 1, "clap"}});
    }));
    // The skin was written as "arm", so this also shows that the lookup ignores case.
    const Tevra_Hierarchy_Skin* pxSkin = Skin("ARM");
    ASSERT_TRUE(pxSkin);
    EXPECT_EQ(pxSkin->NumberOfBones, 3);
    EXPECT_TRUE(pxSkin->IsCharacter());
    EXPECT_EQ(pxSkin->ParentBone[2], 1);

    // Bone 1 turns a quarter about z, so bone 2's offset (0, -1, 0) runs along +x from bone 1 at (0, -1, 0).
    ExpectVectorNear(pxSkin->BoneRestPosition[1], {0, -1, 0}, 1e-6f);
    ExpectVectorNear(pxSkin->BoneRestPosition[2], {1, -1, 0}, 1e-6f);
    // (1, 0, 0) is the way from bone 1 to bone 2 in the model's space. The stored matrix takes it
    // back to bone 2's own offset, (0, -1, 0); the forward rotation would give (0, 1, 0) instead.
    Tevra_Vector_3 xBack(1, 0, 0);
    xBack.MultiplyByMatrix(pxSkin->BoneRestOrientation[2]); // the inverse rest rotation
    ExpectVectorNear(xBack, {0, -1, 0}, 1e-6f);

    // The character's root section is left out of the box: bone 1's unit box turned a quarter about z, and bone
    // 2's, each moved to its bone.
    EXPECT_NEAR(pxSkin->m_xBoundingBox.MinX, 0.0f, 1e-6f);
    // The stored inverse rotation takes (x, y) to (y, -x), so a unit box becomes x 0 to 1, y -1 to
    // 0. Moved to bone 1 at (0, -1) it covers x 0 to 1, y -2 to -1; moved to bone 2 at (1, -1) it
    // covers x 1 to 2 and the same y. Together that is x 0 to 2, y -2 to -1. Bone 0's box would
    // have pulled MinX to -1 and MaxY to 1.
    EXPECT_NEAR(pxSkin->m_xBoundingBox.MaxX, 2.0f, 1e-6f);
    EXPECT_NEAR(pxSkin->m_xBoundingBox.MinY, -2.0f, 1e-6f);
    EXPECT_NEAR(pxSkin->m_xBoundingBox.MaxY, -1.0f, 1e-6f);
    // Half the diagonal of the box, whose sides are 2, 1 and 1.
    EXPECT_NEAR(pxSkin->m_fBoundingRadius, 0.5f * std::sqrt(4.0f + 1.0f + 1.0f), 1e-6f);

    ASSERT_EQ(pxSkin->NumberOfMarkerPoints, 2);
    EXPECT_EQ(pxSkin->MarkerPoints[0].BoneIndex, 2);
    EXPECT_EQ(pxSkin->MarkerPoints[0].NameHash, Tevra_HashName("hand"));
    // A bone index of -1 is accepted and kept as it is, unlike an index past the last bone, which
    // gets the whole chunk refused.
    EXPECT_EQ(pxSkin->MarkerPoints[1].BoneIndex, -1);
    ASSERT_EQ(pxSkin->m_iNumberOfSoundDefns, 2);
    const Tevra_Hierarchy_SoundDefn* pxDefn = pxSkin->FindSoundDefn(1);
    ASSERT_TRUE(pxDefn);
    EXPECT_EQ(pxDefn->SoundNameHash, Tevra_HashName("step"));
    EXPECT_EQ(pxDefn->OuterRadius, 20.0f);
    // Definitions are found by their id, not by their place: the two stored here have ids 1 and 7,
    // so 2 finds nothing.
    EXPECT_FALSE(pxSkin->FindSoundDefn(2));

    // Bone meshes of bones 0 and 2; the section boxes made the model's collision box.
    ASSERT_EQ(FakeCollision::s_xMeshes.size(), 2u);
    // Bone 1's empty mesh made no shape, so the second recorded mesh is bone 2's. The list's index
    // is not the bone's index.
    EXPECT_EQ(FakeCollision::s_xMeshes[1], std::vector<u8>{4});
    EXPECT_FALSE(pxSkin->m_ppxBoneCollisionMeshes[1]);
    EXPECT_TRUE(pxSkin->GetBoundingBox());
    // Compared for equality: the two bone meshes add no flag of their own, so the flags speak only
    // for the shape of the whole model.
    EXPECT_EQ(pxSkin->m_uCollisionDataFlags, Tevra_Hierarchy_Skin::COLLISION_OWNS_BOX);
}

TEST_F(Tevra_Chunk_HierarchyTest, SkinCollisionPartsCountFromTheirVersions)
{
    FakeCollision::Install();
    HC::Skin xSkin = ThreeBoneSkin();
    xSkin.xCollisionBox = Tevra_BoundingBox(-1, 1, -2, 0, -1, 1);
    xSkin.xCollisionMesh = std::vector<u8>{9, 9};
    // Both flags are set whatever the version, so the version alone decides which parts are read.
    const s32 iAllFlags = TEVRA_CHUNK_HSKN_FLAG_COLLISION_BOX | TEVRA_CHUNK_HSKN_FLAG_COLLISION_MESH;
    struct Case
    {
        s32 iVersion;
        size_t uBoxes;
        size_t uMeshes;
        u32 uOwnership;
    };
    // Version 4 reads neither, version 5 the box only, version 6 the box and then the mesh that replaces it.
    const Case axCases[] = {{4, 0, 0, 0},
                            {5, 1, 0, Tevra_Hierarchy_Skin::COLLISION_OWNS_BOX},
                            {6, 1, 1, Tevra_Hierarchy_Skin::COLLISION_OWNS_MESH}};
    // Each version gets a skin name of its own, because a second skin of a loaded name would be
    // passed over and the checks would see the first one.
    for (const Case& rxCase : axCases)
    {
        // Only the records are cleared. The live count must stay, since the skins of earlier cases
        // still hold their shapes until teardown.
        FakeCollision::s_xBoxes.clear();
        FakeCollision::s_xMeshes.clear();
        xSkin.xName = "skin" + std::to_string(rxCase.iVersion);
        AssertCapture xAsserts; // versions below the newest say so
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) { HC::WriteSkin(rxWriter, xSkin, rxCase.iVersion, -1, iAllFlags); }));
        // Older versions are allowed to report their age, so the test looks for this one message
        // and does not demand an empty capture.
        EXPECT_FALSE(xAsserts.HasMessage("didn't read")) << rxCase.iVersion;
        EXPECT_EQ(FakeCollision::s_xBoxes.size(), rxCase.uBoxes) << rxCase.iVersion;
        EXPECT_EQ(FakeCollision::s_xMeshes.size(), rxCase.uMeshes) << rxCase.iVersion;
        // In version 6 the box is created and then replaced, so its flag is gone from the skin.
        // That the box itself was released shows in the live count at teardown.
        EXPECT_EQ(Skin(xSkin.xName.c_str())->m_uCollisionDataFlags, rxCase.uOwnership) << rxCase.iVersion;
    }
}

TEST_F(Tevra_Chunk_HierarchyTest, BadSkinsAreRefusedWithAReportAndLeaveNoSkin)
{
    FakeCollision::Install();
    struct Case
    {
        const char* pcWhat;
        // Spoils either the skin that is written or, through the second argument, the bone count
        // in the header, so that the header can disagree with the body.
        std::function<void(HC::Skin&, s32& riBoneCount)> xSpoil;
        const char* pcReport;
    };
    // A bone's parent must have a lower index than the bone: 2 for bone 1, 2 for bone 2 and -1 for
    // bone 2 all fall outside that range. A count of 40 is not stopped by the limit that 65
    // breaks, so it reaches the check against the three bones actually in the body. The 0xFF byte
    // makes the fake return null, and one refused bone mesh costs the whole skin.
    const Case axCases[] = {
        {"65 bones",
         [](HC::Skin& rxSkin, s32&) { rxSkin = HC::MakeChainSkin(rxSkin.xName, 65); },
         "NumberOfBones <= TEVRA_MAX_NO_OF_BONES_PER_MODEL"},
        {"no bones", [](HC::Skin& rxSkin, s32&) { rxSkin.xBones.clear(); }, "at least one bone"},
        {"parent after the bone", [](HC::Skin& rxSkin, s32&) { rxSkin.xBones[1].iParent = 2; }, "parent out of range"},
        {"parent of itself", [](HC::Skin& rxSkin, s32&) { rxSkin.xBones[2].iParent = 2; }, "parent out of range"},
        {"negative parent", [](HC::Skin& rxSkin, s32&) { rxSkin.xBones[2].iParent = -1; }, "parent out of range"},
        {"bone count beyond the body", [](HC::Skin&, s32& riBoneCount) { riBoneCount = 40; }, "does not fit"},
        {"a refused bone mesh", [](HC::Skin& rxSkin, s32&) { rxSkin.xBoneMeshes = {{}, {0xFF, 1}, {}}; },
         "Collision mesh"},
    };
    for (const Case& rxCase : axCases)
    {
        HC::Skin xSkin = ThreeBoneSkin("bad");
        // -1 leaves the count to the writer, which then states the real number of bones.
        s32 iBoneCount = -1;
        rxCase.xSpoil(xSkin, iBoneCount);
        InputRefusalCapture xAsserts;
        EXPECT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) { HC::WriteSkin(rxWriter, xSkin, 6, iBoneCount); }))
            << rxCase.pcWhat << ": a refused chunk is skipped, the file goes on";
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcReport)) << rxCase.pcWhat;
        EXPECT_FALSE(Skin("bad")) << rxCase.pcWhat;
    }
}

TEST_F(Tevra_Chunk_HierarchyTest, DuplicateNamesKeepTheFirst)
{
    // The pairs differ in bone count, 3 against 5, and in length, 1 against 2, so the checks can
    // tell which of the two was kept.
    HC::Skin xFirst = ThreeBoneSkin("dup");
    HC::Skin xSecond = HC::MakeChainSkin("dup", 5);
    HC::Animation xAnimFirst = HC::MakeSwayAnimation("walk", xFirst, 3, 0.1f, 1.0f);
    HC::Animation xAnimSecond = HC::MakeSwayAnimation("walk", xSecond, 4, 0.1f, 2.0f);
    {
        // A second skin of a loaded name is passed over without a word.
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            HC::WriteSkin(rxWriter, xFirst);
            // The duplicate stands between the first skin and the animation, so the animation is
            // found only if reading goes on at the right place after it.
            HC::WriteSkin(rxWriter, xSecond);
            HC::WriteAnimation(rxWriter, xAnimFirst);
        }));
    }
    EXPECT_EQ(Skin("dup")->NumberOfBones, 3);

    // Animations: every layout is passed over whole with one report (and a warning on the debugger output).
    const std::function<void(Tevra_ChunkWriter&)> axDuplicates[] = {
        [&](Tevra_ChunkWriter& rxWriter) { HC::WriteAnimation(rxWriter, xAnimSecond, 5); },
        [&](Tevra_ChunkWriter& rxWriter) { HC::WriteAnimation(rxWriter, xAnimSecond, 11); },
        [&](Tevra_ChunkWriter& rxWriter) { HC::WriteCompressedAnimation(rxWriter, HC::Compress(xAnimSecond), 5); },
    };
    for (const auto& xWrite : axDuplicates)
    {
        InputRefusalCapture xAsserts;
        DebugOutputCapture xOutput;
        ASSERT_TRUE(LoadOne(xWrite));
        ASSERT_EQ(xAsserts.Count(), 1u);
        EXPECT_TRUE(xAsserts.HasMessage("Anim with name \"walk\" already loaded. Check they are the same anim."));
    }
    EXPECT_EQ(Anim("walk")->NumberOfBones, 3);
    EXPECT_EQ(Anim("walk")->NaturalLength, 1.0f);
    // The three refused duplicates added no entry of their own.
    EXPECT_EQ(Tevra_Animation_System::GetNumberOfAnimations(), 1u);
}

TEST_F(Tevra_Chunk_HierarchyTest, PlainAnimationLayoutsOfEveryVersionReadAlike)
{
    HC::Animation xAnimation;
    xAnimation.fLength = 1.5f;
    xAnimation.fSpeed = 2.0f;
    xAnimation.fHeading = 0.5f;
    xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.1f}, {0.5f, 0.2f}, {1.0f, 0.3f}}));
    HC::Track xSingle;
    xSingle.bSinglePosition = true;
    // Only key 0 sits at x = 5 and the other nine at 99, so the position read for a later key
    // tells whether it came from that key or from the shared one. Ten keys at k / 9 spread the
    // times from 0 to 1.
    for (s32 k = 0; k < 10; ++k)
        xSingle.xKeys.push_back({AxisAngle(0.1f * k, {1, 0, 0}), {k == 0 ? 5.0f : 99.0f, 0, 0}, k / 9.0f});
    xAnimation.xTracks.push_back(xSingle);
    xAnimation.xTracks.push_back(HC::Track()); // no keys: the bone is left alone
    // The motion track follows the bone tracks, so it becomes track 3 of a three-bone animation
    // and makes the track count 4.
    xAnimation.xMotionTrack = YawTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
    xAnimation.xBoneLengths = {1, 2, 3};
    xAnimation.xTriggers = {{4, 0.25f, 0.25f}};
    xAnimation.xBox = Tevra_BoundingBox(0, 2, 0, 2, 0, 2);
    xAnimation.fLoopStart = 0.25f;
    xAnimation.xSoundEvents = {{0.5f, 3}};

    for (s32 iVersion = 0; iVersion <= TEVRA_CHUNK_HIERARCHY_ANIM_VERSION; ++iVersion)
    {
        // A fresh name for each version, or every load after the first would be refused as a
        // duplicate.
        xAnimation.xName = "anim" + std::to_string(iVersion);
        AssertCapture xAsserts;
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) { HC::WriteAnimation(rxWriter, xAnimation, iVersion, true); }));
        EXPECT_EQ(xAsserts.Count(), 0u) << iVersion;
        const Tevra_Hierarchy_Animation* pxAnim = Anim(xAnimation.xName.c_str());
        ASSERT_TRUE(pxAnim) << iVersion;
        EXPECT_EQ(pxAnim->NumberOfBones, 3);
        EXPECT_EQ(pxAnim->GetNumberOfTracks(), 4);
        EXPECT_EQ(pxAnim->NaturalLength, 1.5f);
        EXPECT_EQ(pxAnim->GetNumberOfKeyFrames(0), 3);
        EXPECT_EQ(pxAnim->GetNumberOfKeyFrames(2), 0);
        // Key times are fractions of the animation and not seconds: the stored 0.5 reads back as
        // 0.5 although the animation lasts 1.5.
        EXPECT_EQ(pxAnim->GetKeyTime(0, 1), 0.5f);
        ExpectVectorNear(pxAnim->GetPositionKey(0, 2), {0.3f, 0, 0}, 0.0f);
        // Before version 3 every key holds its own position; from version 3 the single position stands for all.
        ExpectVectorNear(pxAnim->GetPositionKey(1, 7), {iVersion < 3 ? 99.0f : 5.0f, 0, 0}, 0.0f);
        EXPECT_EQ(pxAnim->GetNumberOfKeyFrames(3), 2);
        // Each threshold from here on is the first version that stores the field: speed from 2,
        // triggers from 5, the box from 7, the loop start from 8, sound events from 9. Below it
        // the field must read as zero or null, even though the source animation has a value. The
        // bone lengths above are expected in every version.
        EXPECT_EQ(pxAnim->NaturalMovementSpeed, iVersion >= 2 ? 2.0f : 0.0f);
        ASSERT_TRUE(pxAnim->BoneLengths);
        EXPECT_EQ(pxAnim->BoneLengths[2], 3.0f);
        EXPECT_EQ(pxAnim->NumberOfTriggers, iVersion >= 5 ? 1 : 0);
        EXPECT_EQ(pxAnim->BoundingBox != nullptr, iVersion >= 7);
        EXPECT_EQ(pxAnim->LoopStart, iVersion >= 8 ? 0.25f : 0.0f);
        EXPECT_EQ(pxAnim->NumberOfSoundEvents, iVersion >= 9 ? 1 : 0);
    }
}

TEST_F(Tevra_Chunk_HierarchyTest, CompressedAnimationsKeepOrConvertTheirKeys)
{
    HC::Animation xAnimation;
    xAnimation.xName = "packed";
    xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.0f}, {0.5f, 0.7f}, {1.0f, -2.5f}}));
    xAnimation.xTracks.back().bSinglePosition = true;
    xAnimation.xTracks.push_back(HC::Track());
    xAnimation.xMotionTrack = YawTrack({{0.0f, 0.0f}, {1.0f, 1.0f}});
    xAnimation.xTriggers = {{1, 0.1f, 0.2f}, {2, 0.5f, 0.5f}};
    xAnimation.fLoopStart = 0.5f;

    for (s32 iVersion : {4, 5})
    {
        // The packed animation is kept unchanged for the key comparison below; the renamed copy is
        // the one that gets written.
        const HC::CompressedAnimation xPacked = HC::Compress(xAnimation, iVersion);
        xAnimation.xName = "packed" + std::to_string(iVersion);
        HC::CompressedAnimation xNamed = xPacked;
        xNamed.xName = xAnimation.xName;
        AssertCapture xAsserts;
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            // Version 4 goes out with the 16-byte track records and version 5 with the short ones,
            // so the two passes cover both record sizes.
            HC::WriteCompressedAnimation(rxWriter, xNamed, iVersion, iVersion == 4);
        }));
        EXPECT_EQ(xAsserts.Count(), 0u);
        const Tevra_Hierarchy_Animation* pxAnim = Anim(xAnimation.xName.c_str());
        ASSERT_TRUE(pxAnim);
        // Three keys, none for the empty track and two for the motion track.
        ASSERT_EQ(pxAnim->m_uTotalNumberOfCompressedKeyFrames, 5u);
        EXPECT_TRUE(pxAnim->HasCompressedKeyFrames());
        for (u32 k = 0; k < 5; ++k)
        {
            // Version 5 keeps the stored words; version 4 holds each older key repacked.
            Tevra_Quat xOld;
            // Repeats the conversion expected of the version 4 reader: unpack the older form, then
            // pack it into 32 bits. The words are compared exactly, so a reader that kept the
            // older words would fail.
            xOld.Decompress(xPacked.xKeys[k]);
            EXPECT_EQ(pxAnim->CompressedKeys[k], iVersion == 5 ? xPacked.xKeys[k] : xOld.Compress32()) << k;
        }
        // The rotations survive either form within its precision.
        const Tevra_Quat xKey = pxAnim->GetRotationKey(0, 2);
        const Tevra_Quat xExpected = AxisAngle(-2.5f, {0, 1, 0});
        // A quaternion and its negative are the same rotation and packing may return either, so
        // the sign of the dot product is dropped.
        EXPECT_NEAR(std::fabs(xKey.Dot(xExpected)), 1.0f, 1e-3f);
        EXPECT_EQ(pxAnim->GetKeyTime(0, 0), 0.0f);
        EXPECT_NEAR(pxAnim->GetKeyTime(0, 2), 1.0f, 1e-6f);
        // The track is marked as having a single position, so key 2 takes x from key 0, which is
        // 0, and not its own -2.5.
        ExpectVectorNear(pxAnim->GetPositionKey(0, 2), {0.0f, 0, 0}, 0.0f); // one position for every key
        EXPECT_EQ(pxAnim->GetNumberOfKeyFrames(1), 0);
        EXPECT_EQ(pxAnim->GetNumberOfKeyFrames(2), 2);
        EXPECT_EQ(pxAnim->NumberOfTriggers, 2);
        EXPECT_EQ(pxAnim->LoopStart, 0.5f);
    }
}

TEST_F(Tevra_Chunk_HierarchyTest, CompressedTracksMustLieInsideTheirArrays)
{
    HC::Animation xAnimation;
    xAnimation.xName = "tracks";
    xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.0f}, {1.0f, 1.0f}}));
    xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.5f}, {1.0f, 1.5f}}));
    // Two tracks of two keys each: the packed array holds four keys, and the second track starts
    // at index 2.
    const HC::CompressedAnimation xGood = HC::Compress(xAnimation);
    struct Case
    {
        const char* pcWhat;
        std::function<void(HC::CompressedAnimation&)> xSpoil;
        // Written in 16-byte records, whose fields can hold the values of 65536 and more that
        // these cases need.
        bool bLongTracks;
        const char* pcReport;
    };
    // A key count of 65536 would wrap to 0 in 16 bits and pass for an empty track. A first key of
    // 3 with two keys reaches index 4, one past the four stored. A track of two keys may have one
    // position or two, so three is refused. With the keys cut to two, the second track's keys at 2
    // and 3 are no longer there.
    const Case axCases[] = {
        // A first key of 70000 would wrap to 4464 in 16 bits and read another track's keys.
        {"first key beyond 16 bits", [](HC::CompressedAnimation& rxAnim) { rxAnim.xTracks[1].uFirstKey = 70000; }, true,
         "animation value out of range"},
        {"key count beyond 16 bits", [](HC::CompressedAnimation& rxAnim) { rxAnim.xTracks[1].uKeys = 65536; }, true,
         "too many keyframes"},
        {"keys beyond the array", [](HC::CompressedAnimation& rxAnim) { rxAnim.xTracks[1].uFirstKey = 3; }, false,
         "beyond the animation's keys"},
        {"positions beyond the array", [](HC::CompressedAnimation& rxAnim) { rxAnim.xTracks[0].uFirstPosition = 3; },
         false, "beyond the animation's keys"},
        {"neither one position nor one per key", [](HC::CompressedAnimation& rxAnim) { rxAnim.xTracks[0].uPositions = 3; },
         false, "beyond the animation's keys"},
        {"key count beyond the chunk", [](HC::CompressedAnimation& rxAnim) { rxAnim.xKeys.resize(2); }, false,
         "beyond the animation's keys"},
    };
    for (const Case& rxCase : axCases)
    {
        // Each case starts again from the good animation, so it carries one fault only.
        HC::CompressedAnimation xBad = xGood;
        rxCase.xSpoil(xBad);
        InputRefusalCapture xAsserts;
        EXPECT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            HC::WriteCompressedAnimation(rxWriter, xBad, 5, rxCase.bLongTracks);
        })) << rxCase.pcWhat;
        EXPECT_TRUE(xAsserts.HasMessage(rxCase.pcReport)) << rxCase.pcWhat;
        // All cases share one name. A track set left behind here would also make the good load
        // below be refused as a duplicate.
        EXPECT_FALSE(Anim("tracks")) << rxCase.pcWhat;
    }
    // The same tracks in 16-byte records with values that fit are read as they are.
    ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) { HC::WriteCompressedAnimation(rxWriter, xGood, 5, true); }));
    ASSERT_TRUE(Anim("tracks"));
    EXPECT_EQ(Anim("tracks")->CompressedBoneAnims[1].m_uFirstKeyFrameIndex, 2);
}

TEST_F(Tevra_Chunk_HierarchyTest, VersionsAndCountsTheReadersRefuse)
{
    HC::Skin xSkin = HC::MakeChainSkin("twenty", 20);
    HC::Animation xAnimation = HC::MakeSwayAnimation("sway", xSkin, 2, 0.1f, 1.0f);
    {
        InputRefusalCapture xAsserts;
        // A compressed animation newer than this code is refused, not guessed at.
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            // The skin stays loaded after this block; the blocks on section boxes and markers
            // below need it.
            HC::WriteSkin(rxWriter, xSkin);
            HC::WriteCompressedAnimation(rxWriter, HC::Compress(xAnimation), 6);
        }));
        EXPECT_TRUE(xAsserts.HasMessage("Unknown chunk version"));
        EXPECT_FALSE(Anim("sway"));
    }
    {
        // 19 section boxes for a 20-bone skin.
        InputRefusalCapture xAsserts;
        std::vector<HC::SectionBox> xBoxes = HC::MakeSectionBoxes(xSkin);
        // Leaves 19 boxes, one short of the bone count.
        xBoxes.pop_back();
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) { HC::WriteSectionBoxes(rxWriter, "twenty", xBoxes); }));
        EXPECT_TRUE(
            xAsserts.HasMessage("Bone count in section BB chunk doesn't match bone count in skin \"twenty\"."));
        EXPECT_FALSE(Skin("twenty")->m_pxSectionBoundingBoxData);
    }
    {
        // A marker on a bone the skin does not have; the chunk is refused whole.
        InputRefusalCapture xAsserts;
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            // Valid bones are 0 to 19, so index 20 is one too many. The marker on bone 3 is valid
            // by itself and comes first, which is why a count of 0 proves that nothing was kept
            // from the chunk.
            HC::WriteMarkerPoints(rxWriter, "twenty", {{{}, Tevra_Matrix(), 3, "fine"}, {{}, Tevra_Matrix(), 20, "missing"}});
        }));
        EXPECT_TRUE(xAsserts.HasMessage("Marker point on a bone the skin does not have"));
        EXPECT_EQ(Skin("twenty")->NumberOfMarkerPoints, 0);
    }
    {
        // Chunks naming what is not loaded.
        InputRefusalCapture xAsserts;
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            HC::WriteSounds(rxWriter, "nobody", true, {{1, 1, 1, 10, 1, "a"}});
            HC::WriteSounds(rxWriter, "nobody", false, {{1, 1, 1, 10, 1, "a"}});
            HC::WriteMarkerPoints(rxWriter, "nobody", {});
            HC::WriteSectionBoxes(rxWriter, "nobody", {});
            HC::WriteSkeleton(rxWriter, "nobody", "lod", 0, 10.0f);
        }));
        for (const char* pcReport : {"Failed to find anim for sounds.", "Failed to find skin for sounds.",
                                     "Failed to find skin for marker points.", "Couldn't find skin \"nobody\""})
            EXPECT_TRUE(xAsserts.HasMessage(pcReport)) << pcReport;
        // Five chunks, five reports: a chunk whose owner is absent is reported once and the next
        // one is still read.
        EXPECT_EQ(xAsserts.Count(), 5u);
    }
}

TEST_F(Tevra_Chunk_HierarchyTest, SoundDefinitionsTakeTheDefaultsTheirVersionLacks)
{
    HC::Skin xSkin = ThreeBoneSkin("loud");
    ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) { HC::WriteSkin(rxWriter, xSkin); }));
    // Each of the four settings differs from its default of 1, 1, 10 and 1, so a value that was
    // read cannot be mistaken for one filled in.
    const HC::SoundDefn xDefn{5, 0.5f, 2.0f, 30.0f, 0.8f, "bang"};
    struct Case
    {
        s32 iVersion;
        // Holds the settings to expect. Its name hash is a 0 that is not compared; the hash is
        // checked against "bang" directly.
        Tevra_Hierarchy_SoundDefn xExpected;
    };
    // Version 0 stores none of the four settings, version 1 adds the volume, version 2 the two
    // radii and version 3 the pitch.
    const Case axCases[] = {{0, {5, 0, 1.0f, 1.0f, 10.0f, 1.0f}},
                            {1, {5, 0, 0.5f, 1.0f, 10.0f, 1.0f}},
                            {2, {5, 0, 0.5f, 2.0f, 30.0f, 1.0f}},
                            {3, {5, 0, 0.5f, 2.0f, 30.0f, 0.8f}}};
    for (const Case& rxCase : axCases)
    {
        // A new animation for each version, because an owner that already has sounds refuses a
        // second set.
        HC::Animation xAnimation = HC::MakeSwayAnimation("v" + std::to_string(rxCase.iVersion), xSkin, 2, 0.1f, 1);
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            HC::WriteAnimation(rxWriter, xAnimation);
            HC::WriteSounds(rxWriter, xAnimation.xName, true, {xDefn}, rxCase.iVersion);
        }));
        const Tevra_Hierarchy_SoundDefn* pxDefn = Anim(xAnimation.xName.c_str())->FindSoundDefn(5);
        ASSERT_TRUE(pxDefn);
        EXPECT_EQ(pxDefn->SoundNameHash, Tevra_HashName("bang"));
        EXPECT_EQ(pxDefn->Volume, rxCase.xExpected.Volume);
        EXPECT_EQ(pxDefn->InnerRadius, rxCase.xExpected.InnerRadius);
        EXPECT_EQ(pxDefn->OuterRadius, rxCase.xExpected.OuterRadius);
        EXPECT_EQ(pxDefn->Pitch, rxCase.xExpected.Pitch);
    }
    // A second set for the same skin is refused.
    InputRefusalCapture xAsserts;
    ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
        HC::WriteSounds(rxWriter, "loud", false, {xDefn});
        HC::WriteSounds(rxWriter, "loud", false, {xDefn, xDefn});
    }));
    EXPECT_TRUE(xAsserts.HasMessage("Sounds have already been allocated for loud.Skipping this chunk."));
    // The refused set holds two definitions, so a count of 1 shows that the first set was left as
    // it was.
    EXPECT_EQ(Skin("loud")->m_iNumberOfSoundDefns, 1);
}

TEST_F(Tevra_Chunk_HierarchyTest, LoopStartIsHeldToTheUnitRange)
{
    // A value outside the range is pulled to the nearer end and the animation still loads: 1.5
    // becomes 1, -0.2 becomes 0, and 0.75 passes through.
    const f32 afStored[] = {1.5f, -0.2f, 0.75f};
    const f32 afRead[] = {1.0f, 0.0f, 0.75f};
    for (u32 u = 0; u < 3; ++u)
    {
        HC::Animation xAnimation;
        xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.0f}}));
        xAnimation.fLoopStart = afStored[u];
        xAnimation.xName = "plain" + std::to_string(u);
        HC::CompressedAnimation xPacked = HC::Compress(xAnimation);
        xPacked.xName = "packed" + std::to_string(u);
        ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
            // Version 8 is the first plain layout that stores a loop start. The compressed layout
            // already has one in version 2, so both readers have to clamp.
            HC::WriteAnimation(rxWriter, xAnimation, 8);
            HC::WriteCompressedAnimation(rxWriter, xPacked, 2);
        }));
        EXPECT_EQ(Anim(xAnimation.xName.c_str())->LoopStart, afRead[u]);
        EXPECT_EQ(Anim(xPacked.xName.c_str())->LoopStart, afRead[u]);
    }
}

TEST_F(Tevra_Chunk_HierarchyTest, LevelsOfDetailShareTheRootsBonesAndGoWithIt)
{
    HC::Skin xSkin = ThreeBoneSkin("body");
    ASSERT_TRUE(LoadOne([&](Tevra_ChunkWriter& rxWriter) {
        HC::WriteSkin(rxWriter, xSkin);
        HC::WriteMarkerPoints(rxWriter, "body", {{{}, Tevra_Matrix(), 1, "belt"}});
        HC::WriteSkeleton(rxWriter, "body", "body_lod1", 1, 10.0f);
        // Both levels name the root "body", yet this one is linked behind the first level and not
        // directly behind the root.
        HC::WriteSkeleton(rxWriter, "body", "body_lod2", 0, 20.0f);
    }));
    const Tevra_Hierarchy_Skin* pxRoot = Skin("body");
    ASSERT_TRUE(pxRoot && pxRoot->m_pxNextLOD && pxRoot->m_pxNextLOD->m_pxNextLOD);
    const Tevra_Hierarchy_Skin* pxLevel1 = pxRoot->m_pxNextLOD;
    const Tevra_Hierarchy_Skin* pxLevel2 = pxLevel1->m_pxNextLOD;
    EXPECT_FALSE(Skin("body_lod1")) << "levels are reached only through their root";
    // Pointers are compared, not contents: the level uses the root's own array, so it must not
    // free it as if it were its own.
    EXPECT_EQ(pxLevel1->ParentBone, pxRoot->ParentBone);
    EXPECT_EQ(pxLevel1->MarkerPoints, pxRoot->MarkerPoints);
    EXPECT_EQ(pxLevel1->m_pxOwnerSkin, pxRoot);
    // The owner is the skin one step up the chain, so for the second level it is the first level
    // and not the root.
    EXPECT_EQ(pxLevel2->m_pxOwnerSkin, pxLevel1);
    EXPECT_TRUE(pxLevel1->IsCharacter());

    // Distances are scaled by the current camera's LOD scale (1 at the 75-degree reference).
    Tevra_Camera::SetProjectionHorizontal(Tevra_Camera::DEFAULT_LOD_REFERENCE_FOV, 1.0f);
    ASSERT_EQ(Tevra_Camera::GetCurrent().m_fLODScale, 1.0f);
    EXPECT_EQ(pxRoot->SelectLODForDistance(9.9f), pxRoot);
    // A switch distance belongs to the farther level: 9.9 still gives the root, exactly 10 gives
    // the first level.
    EXPECT_EQ(pxRoot->SelectLODForDistance(10.0f), pxLevel1);
    EXPECT_EQ(pxRoot->SelectLODForDistance(25.0f), pxLevel2);
    // The search only goes down the chain from the skin that is asked, so the last level returns
    // itself even at distance 0.
    EXPECT_EQ(pxLevel2->SelectLODForDistance(0.0f), pxLevel2);
    // The level reset frees the chain and the shared arrays once (the tracked allocator and ASan would tell).
    Tevra_Animation_System::Reset();
    // From here on the root and level pointers taken above are dangling; only the lookup by name
    // may be used.
    EXPECT_FALSE(Skin("body"));
}

// Every body cut short at every length, and every header word garbled, is refused or read without reading past
// the body (ASan watches the reads).
TEST_F(Tevra_Chunk_HierarchyTest, BodiesCutShortAreRefusedWithoutReadingPastThem)
{
    // With the fake installed, a shape made from the first part of a body that is then refused
    // still counts, and teardown fails if it was not released.
    FakeCollision::Install();
    HC::Skin xSkin = ThreeBoneSkin("cut");
    xSkin.xBoneMeshes = {{1}, {2, 2}, {}};
    xSkin.xCollisionBox = Tevra_BoundingBox(0, 1, 0, 1, 0, 1);
    xSkin.xCollisionMesh = std::vector<u8>{3, 3, 3};
    HC::Animation xAnimation = HC::MakeSwayAnimation("cut", xSkin, 3, 0.2f, 1.0f);
    xAnimation.xMotionTrack = YawTrack({{0, 0}, {1, 1}});
    xAnimation.xBoneLengths = {1, 1, 1};
    xAnimation.xTriggers = {{1, 0.5f, 0.5f}};
    xAnimation.xBox = Tevra_BoundingBox(0, 1, 0, 1, 0, 1);
    xAnimation.xSoundEvents = {{0.5f, 1}};
    HC::CompressedAnimation xPacked = HC::Compress(xAnimation);
    xPacked.xName = "cutpacked";

    Tevra_ChunkWriter xChunks(false);
    // The skin comes first because later chunks name it, and each animation's sounds must follow
    // the animation. LoadChunksBefore replays this order, so moving a chunk changes what the later
    // ones find.
    HC::WriteSkin(xChunks, xSkin);
    HC::WriteSkeleton(xChunks, "cut", "cutlod", 1, 5.0f);
    HC::WriteSectionBoxes(xChunks, "cut", HC::MakeSectionBoxes(xSkin));
    HC::WriteSounds(xChunks, "cut", false, {{1, 1, 1, 1, 1, "a"}, {2, 1, 1, 1, 1, "b"}});
    HC::WriteMarkerPoints(xChunks, "cut", {{{}, Tevra_Matrix(), 1, "m"}});
    HC::WriteAnimation(xChunks, xAnimation, 11, true);
    HC::WriteCompressedAnimation(xChunks, xPacked, 5, true);
    HC::WriteSounds(xChunks, "cut", true, {{1, 1, 1, 1, 1, "a"}});

    using Reader = bool (*)(const Tevra_Chunk_Header&, const u8*, u32);
    // The readers are called directly, because Load answers true even when a chunk was refused.
    // Their own return value is the one that tells.
    const std::map<u32, Reader> xReaders = {
        {TEVRA_CHUNK_HSKN, &Tevra_Chunk_HierarchySkin::Process},
        {TEVRA_CHUNK_HSKL, &Tevra_Chunk_HierarchySkeleton::Process},
        {TEVRA_CHUNK_HSBB, &Tevra_Chunk_HierarchySectionBBs::Process},
        {TEVRA_CHUNK_HSND, &Tevra_Chunk_HierarchySounds::Process},
        {TEVRA_CHUNK_HMPT, &Tevra_Chunk_HierarchyMarkerPoints::Process},
        {TEVRA_CHUNK_HANM, &Tevra_Chunk_HierarchyAnim::Process},
        {TEVRA_CHUNK_HCAN, &Tevra_Chunk_HierarchyCompressedAnim::Process},
    };
    struct Chunk
    {
        Tevra_Chunk_Header xHeader;
        std::vector<u8> xBody;
    };
    std::vector<Chunk> xList;
    const std::vector<u8>& xData = xChunks.GetData();
    // A chunk starts with four words: type, size, version and flags. The size includes the header,
    // so the body ends at the offset plus the size and the next chunk starts there.
    for (std::size_t uOffset = 0; uOffset + 16 <= xData.size();)
    {
        Chunk xChunk;
        Tevra_Chunk_Header& rxHeader = xChunk.xHeader;
        rxHeader.m_uType = Tevra_ReadLE32(&xData[uOffset]);
        const u32 uSize = Tevra_ReadLE32(&xData[uOffset + 4]);
        rxHeader.m_iSize = static_cast<s32>(uSize);
        rxHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(&xData[uOffset + 8]));
        rxHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(&xData[uOffset + 12]));
        rxHeader.m_uHeaderBytes = Tevra_GetChunkHeaderBytes(rxHeader.m_uType);
        // How many words follow the first 16 bytes depends on the chunk's type; these are the
        // words garbled further down.
        for (u32 w = 0; w < (rxHeader.m_uHeaderBytes - 16) / 4; ++w)
            rxHeader.m_auExtension[w] = Tevra_ReadLE32(&xData[uOffset + 16 + w * 4]);
        xChunk.xBody.assign(&xData[uOffset + rxHeader.m_uHeaderBytes], &xData[uOffset + uSize]);
        xList.push_back(xChunk);
        uOffset += uSize;
    }
    // Eight chunks for seven readers, since sounds are written once for the skin and once for the
    // animation.
    ASSERT_EQ(xList.size(), 8u);
    // Takes in the reports that the many refusals raise; their texts are not checked here.
    AssertCapture xAsserts;
    // The registry as the chunks before the given one leave it.
    auto LoadChunksBefore = [&](std::size_t uIndex) {
        // Starting from an empty registry matters: chunks loaded before would otherwise be in the
        // way as duplicates, and the readers would pass over the new ones.
        Tevra_Animation_System::FreeRegistry();
        for (std::size_t u = 0; u < uIndex; ++u)
            EXPECT_TRUE(xReaders.at(xList[u].xHeader.m_uType)(xList[u].xHeader, xList[u].xBody.data(),
                                                               static_cast<u32>(xList[u].xBody.size())));
    };
    for (std::size_t uIndex = 0; uIndex < xList.size(); ++uIndex)
    {
        const Tevra_Chunk_Header& rxHeader = xList[uIndex].xHeader;
        const std::vector<u8>& rxBody = xList[uIndex].xBody;
        const Reader pfnReader = xReaders.at(rxHeader.m_uType);
        // Once is enough for all the cuts, because a refused body is expected to change nothing.
        // The cuts stop one byte short of the full body, which LoadChunksBefore loads whole.
        LoadChunksBefore(uIndex);
        // Each prefix copied on its own, so that ASan sees where it ends.
        for (u32 uCut = 0; uCut < rxBody.size(); ++uCut)
        {
            // The header keeps the full size, so only the length argument tells the reader that
            // the body is shorter. A cut of 0 passes an empty vector, whose data pointer may be
            // null.
            const std::vector<u8> xPrefix(rxBody.begin(), rxBody.begin() + uCut);
            EXPECT_FALSE(pfnReader(rxHeader, xPrefix.data(), uCut))
                << std::hex << rxHeader.m_uType << std::dec << " accepted a body cut to " << uCut;
        }
        // Header words garbled one at a time: large, negative and small counts.
        for (u32 w = 0; w < (rxHeader.m_uHeaderBytes - 16) / 4; ++w)
            for (u32 uValue : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu, 70000u})
            {
                // A garbled header may still be accepted and leave something loaded, so the
                // registry is built again before every value.
                LoadChunksBefore(uIndex);
                Tevra_Chunk_Header xGarbled = rxHeader;
                xGarbled.m_auExtension[w] = uValue;
                // The answer is ignored on purpose. A value such as 0 or 1 can be valid for some
                // words, so either answer will do as long as no read leaves the body.
                pfnReader(xGarbled, rxBody.data(), static_cast<u32>(rxBody.size()));
            }
    }
    // Loads all eight chunks whole, which shows that the refusals above came from the cuts and not
    // from the bodies themselves.
    LoadChunksBefore(xList.size());
    EXPECT_TRUE(Skin("cut")->m_pxNextLOD && Anim("cutpacked") && Anim("cut")->m_iNumberOfSoundDefns == 1);
    Tevra_Animation_System::FreeRegistry();
}
