// The game's tables for the animation code: skins, attachment markers, helmets and animation states, the drawing
// hooks that give the first-person model its own field of view, and the human's aim pose.

#include "Game/Independent/Animation/GLYNT_AnimationNames.h"
#include "Game/Independent/Animation/GLYNT_Attachments.h"
#include "Game/Independent/Animation/GLYNT_HelmetAttachment_Table.h"
#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Game/Independent/Animation/GLYNT_Project_AnimTable.h"
#include "Game/Independent/Animation/GLYNT_Project_Hierarchy.h"
#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Render.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <gtest/gtest.h>

#include <vector>

namespace HC = Tevra_HierarchyChunks;

namespace
{
// The tables hand out name hashes rather than strings, so each expected name is hashed before it
// is compared.
u32 Hash(const char* pcName)
{
    return Tevra_HashName(pcName);
}

// Skin 23 has a fixed rule; skin 24 takes its hat from the variant modulo 20.
TEST(GLYNT_HelmetAttachment_Table, HelmetsFollowTheSkinOrTheVariant)
{
    // A remainder is not always the helmet number: variants 5 and 25 both reduce to 5 and give
    // helmet 5, while 37 reduces to 17 and gives helmet 3. For skin 23 the variants 5 and 37 give
    // the same helmet.
    struct Case
    {
        u32 uVariant;
        s32 iSkin;
        s32 iHelmet;
    };
    for (const Case& rxCase : {Case{5, 23, 3}, Case{37, 23, 3}, Case{5, 24, 5}, Case{25, 24, 5}, Case{37, 24, 3},
                               Case{3, 24, 3}, Case{14, 24, 14}, Case{0, 28, 1}, Case{9, 33, 2}, Case{6, 0, 3},
                               Case{6, 124, 6}})
        EXPECT_EQ(GLYNT_HelmetAttachment_Table::GetHelmetType(rxCase.uVariant, rxCase.iSkin), rxCase.iHelmet)
            << "skin " << rxCase.iSkin << " variant " << rxCase.uVariant;
    // A skin the table does not handle still gets helmet 3, so the caller has a usable type. The
    // problem is reported as refused input and must not raise an assert. Skin 124 is handled in
    // the cases above, 125 is not.
    for (s32 iSkin : {98, 99, 125, -1})
    {
        // Both captures are built afresh for each skin, so a message left by one skin cannot
        // satisfy the check for the next.
        AssertCapture xAsserts;
        InputRefusalCapture xRefusals;
        EXPECT_EQ(GLYNT_HelmetAttachment_Table::GetHelmetType(6, iSkin), 3) << iSkin;
        EXPECT_TRUE(xRefusals.HasMessage("Unhandled skin")) << iSkin;
        EXPECT_EQ(xAsserts.Count(), 0u) << iSkin;
    }
    EXPECT_STREQ(GLYNT_HelmetAttachment_Table::GetHelmetSkin(5), "hat02");
    EXPECT_STREQ(GLYNT_HelmetAttachment_Table::GetHelmetRestAnimation(1), "ranger_helmet_rest");
    // Helmet 3, the one unhandled skins fall back to, has no skin name. Code that looks up the
    // name has to test for null before using it as a string.
    EXPECT_EQ(GLYNT_HelmetAttachment_Table::GetHelmetSkin(3), nullptr);
}

TEST(GLYNT_SkinNames, SharedSkinsAndIndicesOutOfRange)
{
    // Several indices may share one skin, so a hash cannot be turned back into a unique index.
    EXPECT_EQ(GLYNT_SkinNames::GetHumanSkin(1), GLYNT_SkinNames::GetHumanSkin(2));
    for (s32 i : {31, 47, 48, 49})
        EXPECT_EQ(GLYNT_SkinNames::GetHumanSkin(i), Hash("civillian_male")) << i;
    for (s32 i : {9, 10})
        EXPECT_EQ(GLYNT_SkinNames::GetWheeledVehicleSkin(i), GLYNT_SkinNames::GetWheeledVehicleSkin(0));
    for (s32 i : {7, 8})
        EXPECT_EQ(GLYNT_SkinNames::GetWheeledVehicleSkin(i), GLYNT_SkinNames::GetWheeledVehicleSkin(4));
    EXPECT_EQ(GLYNT_SkinNames::GetBoatSkin(1), GLYNT_SkinNames::GetBoatSkin(0));
    EXPECT_NE(GLYNT_SkinNames::GetBoatSkin(2), GLYNT_SkinNames::GetBoatSkin(0));

    // The capture starts after the valid lookups. The count of three covers the three lookups that
    // follow and has to be read before the attachment lookup, which raises an assert of its own.
    AssertCapture xAsserts;
    EXPECT_EQ(GLYNT_SkinNames::GetHumanSkin(125), 0u);
    EXPECT_EQ(GLYNT_SkinNames::GetHelicopterSkin(3), 0u);
    EXPECT_EQ(GLYNT_SkinNames::GetGunTurretSkin(-1), 0u);
    EXPECT_EQ(xAsserts.Count(), 3u);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid skin requested"));
    // As with the skins, an index outside the table gives hash 0 together with an assert.
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(14), 0u);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid attachment enum"));
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_FLAG_BALL), Hash("flag_ball"));
    // Attachment point 0 is the weapon's muzzle, 2 its ejection point.
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_MUZZLE), Hash("muzzle"));
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_EJECTION_POINT),
              Hash("ejection_point"));
    // A vehicle's: its tyres' dust, its exhausts and its damage point.
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_TYRE_1 + 3), Hash("trail4"));
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_EXHAUST_1 + 1), Hash("exhaust2"));
    EXPECT_EQ(GLYNT_Attachments::GetAttachmentHash(GLYNT_Attachments::GLYNT_ATTACHMENT_DAMAGE), Hash("damage"));
}

TEST(GLYNT_Project_AnimTable, StatesNameTheirPages)
{
    struct Case
    {
        const char* pcState;
        s32 iPage;
    };
    // An unknown state gives -1. Page 0 is a real page (unarmed), so a caller must test for a
    // negative value and not for zero.
    for (const Case& rxCase : {Case{"binoculars", 10}, Case{"knife", 16}, Case{"detonator", 17}, Case{"unarmed", 0},
                               Case{"mounted_gun", 18}, Case{"wv_motorbike", 5}, Case{"no such state", -1}})
        EXPECT_EQ(GLYNT_Project_AnimTable::ConvertState(Hash(rxCase.pcState)), rxCase.iPage) << rxCase.pcState;
    // The vehicle states of pages 0, 1, 4 and 5 are named after wheeled-vehicle skins 0, 1, 6 and 11.
    for (const auto& [s32Type, iPage] : {std::pair{0, 0}, {1, 1}, {6, 4}, {11, 5}})
        EXPECT_EQ(GLYNT_Project_AnimTable::ConvertState(GLYNT_SkinNames::GetWheeledVehicleSkin(s32Type)), iPage);
}

// ---------------------------------------------------------------------------------------------------------------
// The drawing hooks and the aim pose, on the animation system
// ---------------------------------------------------------------------------------------------------------------
std::vector<f32> s_xFieldsOfViewAtDraw;
// Kept at file scope because the hooks are plain function pointers and cannot carry a fixture with
// them. SetUp zeroes this counter, while the recorded angles are cleared at the start of each
// draw.
u32 s_uViewports = 0;

// Takes the place of the real character drawing and samples the cameras during the draw, the
// moment at which an override is in force. The camera stores half the angle, hence the doubling.
// Clearing first leaves just the latest draw in the list.
void RecordDraw(Tevra_Animation&, u32, u32, const Tevra_Vector_3&, f32, f32)
{
    s_xFieldsOfViewAtDraw.clear();
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
        s_xFieldsOfViewAtDraw.push_back(2.0f * Tevra_Camera::GetCamera(u).m_fHalfHorizontalAngle);
}

void CountViewport()
{
    ++s_uViewports;
}

// Writes two chain skins and one animation to a chunk file in a temporary folder and loads them
// through the real loaders, so the tests pose and draw models that came in the normal way.
class GLYNT_AnimationHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Timers::Initialise();
        Tevra_Camera::ResetTable();
        // The project hooks are the code under test and are installed just as the game fills them.
        // On the rendering side the draw and viewport hooks are replaced by the recorders above.
        Tevra_Project_Hierarchy::Hooks xHooks;
        GLYNT_Project_Hierarchy::FillHooks(xHooks);
        Tevra_Project_Hierarchy::SetHooks(xHooks);
        Tevra_Hierarchy_Render::Hooks xRender;
        xRender.pfnDrawCharacter = &RecordDraw;
        xRender.pfnSetCameraViewport = &CountViewport;
        Tevra_Hierarchy_Render::SetHooks(xRender);
        Tevra_Animation_System::Initialise();
        s_uViewports = 0;

        // Eight bones is the smallest chain the aim pose accepts. The second skin, with seven,
        // lies just below that limit and serves the refusal test.
        HC::Skin xSkin = HC::MakeChainSkin("spine", 8);
        xSkin.iCharacterSections = 1;
        Tevra_ChunkWriter xWriter;
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, "spine", HC::MakeSectionBoxes(xSkin));
        HC::WriteSkin(xWriter, HC::MakeChainSkin("short", 7));
        HC::WriteSectionBoxes(xWriter, "short", HC::MakeSectionBoxes(HC::MakeChainSkin("short", 7)));
        HC::WriteAnimation(xWriter, HC::MakeSwayAnimation("sway", xSkin, 3, 0.4f, 1.0f));
        xWriter.WriteEndMarker();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on
        // skins that were not saved or loaded.
        ASSERT_TRUE(xWriter.SaveToFile(m_xFolder / "skins.tvx"));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "skins.tvx").c_str()));
    }

    void TearDown() override
    {
        Tevra_Animation_System::Shutdown();
        // The hooks are global. Empty sets are put back so that a later test does not draw into
        // this fixture's recorders.
        Tevra_Hierarchy_Render::SetHooks({});
        Tevra_Project_Hierarchy::SetHooks({});
        Tevra_Timers::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // The model rotations of the bones after the pose is built in a new frame.
    static std::vector<Tevra_Matrix> Posed(Tevra_Animation& rxAnimation)
    {
        Tevra_Timers::UpdateFrameTime();
        // The root stays at the origin without any turn, so the rotations read below come from the
        // pose alone.
        rxAnimation.SetTransform({0.0f, 0.0f, 0.0f}, Tevra_Matrix(), Tevra_Hierarchy_System::RENDER_ALWAYS_BUILD);
        std::vector<Tevra_Matrix> xRotations;
        for (s32 i = 0; i < rxAnimation.GetSkin()->NumberOfBones; ++i)
        {
            Tevra_Vector_3 xPosition;
            Tevra_Matrix xRotation;
            // An ASSERT macro returns without a value and cannot be used in a function that
            // returns one, so a failed bone is reported and the loop goes on.
            EXPECT_TRUE(rxAnimation.GetBoneTransform(i, xPosition, xRotation, false));
            xRotations.push_back(xRotation);
        }
        return xRotations;
    }

    TempFolder m_xFolder;
};
} // namespace

TEST_F(GLYNT_AnimationHooksTest, TheFirstPersonModelIsDrawnAt55DegreesAndEveryCameraIsPutBack)
{
    // Two cameras with different angles show up an override that reaches just one of them, or a
    // restore that gives both the same value.
    Tevra_Camera::SetNumberOfCameras(2);
    const f32 afOwn[2] = {1.3f, 1.1f};
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_Camera::SetCurrentCamera(u);
        Tevra_Camera::SetProjectionHorizontal(afOwn[u], 1.0f);
    }
    // The current camera is deliberately not the first one: its index has to come through the draw
    // unchanged, which is checked below.
    Tevra_Camera::SetCurrentCamera(1);

    Tevra_Animation xWeapon("spine");
    // The owner GUID is what marks this model as the first-person one. The second animation below
    // uses the same skin without it and is drawn at the cameras' own angles.
    xWeapon.SetOwnerGuid(GLYNT_Project_Hierarchy::FIRST_PERSON_MODEL_GUID);
    Tevra_Hierarchy_System::MakeCurrent(xWeapon, {}, Tevra_Matrix());
    Tevra_Hierarchy_System::RenderAnimation(xWeapon, {}, Tevra_Matrix(), 3, 0, {}, 1.0f, false);
    // The size check also proves that the draw hook ran; the loop below would pass on an empty
    // list.
    ASSERT_EQ(s_xFieldsOfViewAtDraw.size(), 2u);
    for (f32 fDrawn : s_xFieldsOfViewAtDraw)
        EXPECT_NEAR(fDrawn, GLYNT_Project_Hierarchy::FIRST_PERSON_FOV, 1e-6f);
    for (u32 u = 0; u < 2; ++u)
        EXPECT_NEAR(2.0f * Tevra_Camera::GetCamera(u).m_fHalfHorizontalAngle, afOwn[u], 1e-6f);
    EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), 1u);
    EXPECT_EQ(s_uViewports, 2u) << "after the override and after putting it back";

    // Anything else is drawn with the cameras as they are.
    Tevra_Animation xOther("spine");
    Tevra_Hierarchy_System::RenderAnimation(xOther, {}, Tevra_Matrix(), 3, 0, {}, 1.0f, true);
    EXPECT_NEAR(s_xFieldsOfViewAtDraw[0], afOwn[0], 1e-6f);
    // The count has not moved, so neither an override nor a restore took place for this draw.
    EXPECT_EQ(s_uViewports, 2u);
}

// A spine yaw of 1 turns bone 5 by one radian about the vertical relative to bone 1 (0.1 + 0.2 + 0.3 + 0.4).
TEST_F(GLYNT_AnimationHooksTest, TheAimPoseSpreadsTheYawOverTheSpineAndTurnsTheHead)
{
    GLYNT_HumanPosableAnimation xHuman(Hash("spine"), 0);
    xHuman.SetPrimaryAnimationByName("sway", true, false, false);
    Tevra_Timers::UpdateFrameTime();
    // The clip is advanced once, before both poses are taken. They therefore show the same moment
    // of the sway and differ by the aim angles alone.
    xHuman.AdvanceTime(0.3f);
    const std::vector<Tevra_Matrix> xBefore = Posed(xHuman);
    xHuman.m_fSpineYaw = 1.0f;
    xHuman.m_fHeadYaw = 0.5f;
    const std::vector<Tevra_Matrix> xAfter = Posed(xHuman);

    // Combines the later rotation with the inverse of the earlier one, which leaves the turn added
    // by the aim angles. The transpose serves as the inverse because these are pure rotations.
    const auto Turn = [&](s32 iBone) {
        Tevra_Matrix xInverse = xBefore[iBone];
        xInverse.Transpose();
        Tevra_Matrix xTurn;
        xAfter[iBone].Multiply(xInverse, xTurn);
        return xTurn;
    };
    const auto Yaw = [](f32 fAngle) {
        Tevra_Quat xQuat;
        xQuat.FromAxisAngle(fAngle, {0.0f, 1.0f, 0.0f});
        Tevra_Matrix xMatrix;
        xQuat.ToMatrix(xMatrix);
        return xMatrix;
    };
    // Bone 1 is the base of the spread and must not turn at all. Each bone further up carries the
    // sum of the shares below it: bone 3 has 0.1 + 0.2 = 0.3 and bone 5 the full 1.0.
    EXPECT_TRUE(Turn(1).IsApproximatelyEqual(Tevra_Matrix(), 1e-6f));
    EXPECT_TRUE(Turn(5).IsApproximatelyEqual(Yaw(1.0f), 1e-5f));
    EXPECT_TRUE(Turn(3).IsApproximatelyEqual(Yaw(0.3f), 1e-5f));
    // The head adds its own yaw to what the spine passes on: 1.0 + 0.5 = 1.5.
    EXPECT_TRUE(Turn(7).IsApproximatelyEqual(Yaw(1.5f), 1e-5f)) << "the head on top of the spine";

    // A copy poses the same way, with the angles it took over.
    Tevra_Animation* pxCopy = xHuman.CopyConstruct();
    // This has to hold before the cast below, which does no check of its own. The copy belongs to
    // the caller, who deletes it.
    ASSERT_TRUE(pxCopy->IsPosable());
    EXPECT_EQ(static_cast<GLYNT_HumanPosableAnimation*>(pxCopy)->m_fSpineYaw, 1.0f);
    TEVRA_DELETE(pxCopy);
}

TEST_F(GLYNT_AnimationHooksTest, TheAimPoseLeavesASkinOfFewerThanEightBonesAlone)
{
    GLYNT_HumanPosableAnimation xHuman(Hash("short"), 0);
    // The yaw is not zero, so a pose applied by mistake would show. No animation is set either,
    // which is why the untouched rotations are expected to be the identity. A chain of seven bones
    // has no bone 7, the one that takes the head's turn in the test above.
    xHuman.m_fSpineYaw = 1.0f;
    AssertCapture xAsserts;
    const std::vector<Tevra_Matrix> xPosed = Posed(xHuman);
    EXPECT_TRUE(xAsserts.HasMessage("fewer than 8 bones"));
    for (const Tevra_Matrix& rxRotation : xPosed)
        EXPECT_TRUE(rxRotation.IsApproximatelyEqual(Tevra_Matrix(), 1e-6f));
}
