// Attachments on an animation instance: children and coronas on markers and bones, their order, their transforms
// (following the pose, the motion track, markers on no bone), copies of an instance, skins changed under them, and
// the marker and bone queries of the instance.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_AnimationAttachment.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Light/Tevra_Lighting_Solution.h"

#include <cmath>
#include <vector>

using namespace AnimationTestSupport;
namespace HC = Tevra_HierarchyChunks;

namespace
{
using Tevra_Maths::HALF_PI;

struct PlacedCorona
{
    s32 iHandle;
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xDirection;
};
std::vector<PlacedCorona> s_xPlaced;
std::vector<s32> s_xDestroyed;

void PlaceCorona(s32 iHandle, const Tevra_Vector_3& rxPosition, const Tevra_Vector_3& rxDirection)
{
    s_xPlaced.push_back({iHandle, rxPosition, rxDirection});
}

void DestroyCorona(s32& riHandle)
{
    s_xDestroyed.push_back(riHandle);
    riHandle = -1;
}

s32 CloneCorona(s32 iHandle)
{
    return iHandle + 100;
}

// An instance that counts its destructions.
s32 s_iDestroyed = 0;
class CountedAnimation : public Tevra_Animation
{
public:
    explicit CountedAnimation(const char* pcSkin) : Tevra_Animation(pcSkin) {}
    CountedAnimation(const CountedAnimation& rxOther) : Tevra_Animation(rxOther) {}
    ~CountedAnimation() override { ++s_iDestroyed; }
    Tevra_Animation* CopyConstruct() const override { return TEVRA_NEW CountedAnimation(*this); }
};

class Tevra_AnimationAttachmentTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        // "chain": bone i one unit above bone i - 1 (y down); markers on bone 2, on no bone (turned a quarter about
        // y), and on bone 1.
        const HC::Skin xChain = HC::MakeChainSkin("chain", 3);
        const HC::Skin xProp = HC::MakeChainSkin("prop", 1);
        Tevra_Matrix xTurned;
        AxisAngle(HALF_PI, {0.0f, 1.0f, 0.0f}).ToMatrix(xTurned);
        Tevra_ChunkWriter xWriter;
        for (const HC::Skin* pxSkin : {&xChain, &xProp})
        {
            HC::WriteSkin(xWriter, *pxSkin);
            HC::WriteSectionBoxes(xWriter, pxSkin->xName, HC::MakeSectionBoxes(*pxSkin));
        }
        HC::WriteMarkerPoints(xWriter, "chain",
                              {{{0.0f, 0.0f, 1.0f}, Tevra_Matrix(), 2, "tip"},
                               {{1.0f, 2.0f, 3.0f}, xTurned, -1, "free"},
                               {{0.0f, 0.0f, 0.0f}, Tevra_Matrix(), 1, "mid"}});
        HC::WriteMarkerPoints(xWriter, "prop", {{{0.0f, 0.0f, 0.5f}, Tevra_Matrix(), 0, "handle"}});
        // "bend": bone 1 turned a quarter about z; "slide": a motion track from (0, 0, 0) to (0, 0, 2).
        HC::Animation xBend;
        xBend.xName = "bend";
        xBend.xTracks.resize(3);
        xBend.xTracks[1].xKeys = {{AxisAngle(HALF_PI, {0.0f, 0.0f, 1.0f}), {0.0f, -1.0f, 0.0f}, 0.0f}};
        HC::WriteAnimation(xWriter, xBend);
        HC::Animation xSlide;
        xSlide.xName = "slide";
        xSlide.xTracks.resize(1);
        xSlide.xMotionTrack = HC::Track{{{Tevra_Quat(), {0.0f, 0.0f, 0.0f}, 0.0f}, {Tevra_Quat(), {0.0f, 0.0f, 2.0f}, 1.0f}}};
        HC::WriteAnimation(xWriter, xSlide);
        ASSERT_TRUE(Load(xWriter));

        Tevra_AnimationAttachment_Corona::SetHooks({&CloneCorona, &DestroyCorona, &PlaceCorona});
        s_xPlaced.clear();
        s_xDestroyed.clear();
        s_iDestroyed = 0;
    }

    void TearDown() override
    {
        Tevra_AnimationAttachment_Corona::SetHooks({});
        AnimationTest::TearDown();
    }

    // Places the instance with its pose built, in a new frame.
    static void Place(Tevra_Animation& rxAnimation, const Tevra_Vector_3& rxPosition,
                      const Tevra_Matrix& rxOrientation = Tevra_Matrix())
    {
        NextFrame();
        rxAnimation.Update(rxPosition, rxOrientation, 0.0f, BUILD);
    }

    static s32 MarkerIndex(const char* pcName)
    {
        const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("chain");
        for (s32 i = 0; i < pxSkin->NumberOfMarkerPoints; ++i)
            if (pxSkin->MarkerPoints[i].NameHash == Tevra_HashName(pcName))
                return i;
        return -1;
    }

    static std::vector<s32> IDs(const Tevra_Animation& rxAnimation)
    {
        std::vector<s32> xIDs;
        for (const Tevra_AnimationAttachment* pxAttachment = rxAnimation.GetFirstAttachment(); pxAttachment;
             pxAttachment = pxAttachment->GetNext())
            xIDs.push_back(pxAttachment->GetID());
        return xIDs;
    }
};
} // namespace

TEST_F(Tevra_AnimationAttachmentTest, TheLastLinkedIsAppliedFirstAndUnlinkingKeepsTheOthersInOrder)
{
    Tevra_Animation xParent("chain");
    std::vector<Tevra_AnimationAttachment*> xCoronas;
    for (s32 i = 0; i < 3; ++i)
    {
        xCoronas.push_back(TEVRA_NEW Tevra_AnimationAttachment_Corona(10 + i, false));
        xCoronas.back()->SetID(i);
        ASSERT_TRUE(xCoronas.back()->LinkByMarkerName(&xParent, "free", false));
    }
    EXPECT_EQ(IDs(xParent), (std::vector<s32>{2, 1, 0}));
    Place(xParent, {0.0f, 0.0f, 0.0f});
    ASSERT_EQ(s_xPlaced.size(), 3u);
    EXPECT_EQ(s_xPlaced[0].iHandle, 12) << "the head of the list is applied first";
    EXPECT_EQ(s_xPlaced[2].iHandle, 10);
    // The marker turns a quarter about y: the corona faces along the third column of its world rotation.
    ExpectVectorNear(s_xPlaced[0].xPosition, {1.0f, 2.0f, 3.0f}, 1e-5f);
    ExpectVectorNear(s_xPlaced[0].xDirection, {1.0f, 0.0f, 0.0f}, 1e-5f);

    xCoronas[1]->Unlink();
    EXPECT_EQ(IDs(xParent), (std::vector<s32>{2, 0}));
    {
        AssertCapture xAsserts;
        xCoronas[1]->Unlink();
        EXPECT_TRUE(xAsserts.HasMessage("Unlinking attachment that has yet to be linked"));
    }
    // Not linked to be deleted with the parent: the creator destroys them; they own no corona.
    for (Tevra_AnimationAttachment*& rpxCorona : xCoronas)
    {
        if (rpxCorona->GetParentAnimation())
            rpxCorona->Unlink();
        TEVRA_DELETE(rpxCorona);
    }
    EXPECT_TRUE(s_xDestroyed.empty());
}

TEST_F(Tevra_AnimationAttachmentTest, AChildFollowsItsMarkerAndMovesAlongItsMotionTrack)
{
    Tevra_Animation xParent("chain");
    Tevra_Animation* pxChild = TEVRA_NEW Tevra_Animation("prop");
    ASSERT_TRUE(xParent.AttachChildAnimationByName(pxChild, "tip", true, 7));
    EXPECT_EQ(pxChild->m_pxParentAnimation, &xParent);
    EXPECT_TRUE(xParent.HasMarkerPoint(Tevra_HashName("handle"))) << "through the child";

    Tevra_Matrix xTurn;
    AxisAngle(HALF_PI, {0.0f, 1.0f, 0.0f}).ToMatrix(xTurn);
    Place(xParent, {10.0f, 0.0f, 0.0f}, xTurn);
    // Tip (0, -2, 1) turned a quarter about y is (1, -2, 0).
    ExpectVectorNear(pxChild->GetPosition(), {11.0f, -2.0f, 0.0f}, 1e-5f);

    // Bending bone 1 carries the tip with it: bone 2 now lies one unit along x from bone 1.
    xParent.SetPrimaryAnimationByName("bend", true, false, false);
    Place(xParent, {0.0f, 0.0f, 0.0f});
    ExpectVectorNear(pxChild->GetPosition(), {1.0f, -1.0f, 1.0f}, 1e-5f);

    // The child's own motion track moves it from the marker; it advances with its parent.
    pxChild->SetPrimaryAnimationByName("slide", true, false, false);
    NextFrame();
    xParent.AdvanceTime(0.25f);
    EXPECT_NEAR(pxChild->GetNormalisedTime(0), 0.25f, 1e-6f);
    xParent.SetTransform({0.0f, 0.0f, 0.0f}, Tevra_Matrix(), BUILD);
    ExpectVectorNear(pxChild->GetPosition(), {1.0f, -1.0f, 1.5f}, 1e-5f);

    // The child's marker, found through its parent, in the parent's model space.
    Tevra_Vector_3 xHandle;
    Tevra_Matrix xHandleOrientation;
    ASSERT_TRUE(xParent.GetMarkerPoint(Tevra_HashName("handle"), xHandle, xHandleOrientation, false));
    ExpectVectorNear(xHandle, {1.0f, -1.0f, 2.0f}, 1e-5f);
}

TEST_F(Tevra_AnimationAttachmentTest, AMarkerOnNoBoneStaysWhereTheSkinPutsItWhateverThePose)
{
    Tevra_Animation xParent("chain");
    xParent.SetPrimaryAnimationByName("bend", true, false, false);
    const Tevra_Vector_3 xAt(0.0f, 0.0f, 20.0f);
    Place(xParent, xAt);
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    ASSERT_TRUE(xParent.GetMarkerPointByIndex(MarkerIndex("free"), xPosition, xOrientation, false));
    ExpectVectorNear(xPosition, {1.0f, 2.0f, 3.0f}, 1e-6f);
    ASSERT_TRUE(xParent.GetMarkerPointByIndex(MarkerIndex("free"), xPosition, xOrientation, true));
    // Placed by the instance transform alone.
    ExpectVectorNear(xPosition, {1.0f, 2.0f, 23.0f}, 1e-6f);

    // An attachment there is held in model space even when the pose is in world space.
    Tevra_AnimationAttachment_Corona xCorona(3, false);
    ASSERT_TRUE(xCorona.LinkByMarkerName(&xParent, "free", false));
    xParent.GetTweenStorage().m_bPositionDataInWorldspace = true;
    xParent.SetLastPoseFrame(xParent.GetLastPoseFrame() + 1);
    Tevra_Matrix xMarker;
    ASSERT_TRUE(xCorona.GetMarkerTransform(xPosition, xMarker));
    EXPECT_FALSE(xCorona.GetFlags() & Tevra_AnimationAttachment::FLAG_WORLD_SPACE);
    ExpectVectorNear(xPosition, {1.0f, 2.0f, 3.0f}, 1e-6f);
    xParent.GetTweenStorage().m_bPositionDataInWorldspace = false;
    xCorona.Unlink();
}

TEST_F(Tevra_AnimationAttachmentTest, BonesAndChildrenAtBonesFollowThePose)
{
    Tevra_Animation xParent("chain");
    xParent.SetPrimaryAnimationByName("bend", true, false, false);
    {
        // Before a pose there is nothing to answer.
        Tevra_Vector_3 xPosition;
        Tevra_Matrix xOrientation;
        EXPECT_FALSE(xParent.GetBoneTransform(2, xPosition, xOrientation, true));
    }
    Place(xParent, {5.0f, 0.0f, 0.0f});
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    ASSERT_TRUE(xParent.GetBoneTransform(2, xPosition, xOrientation, true));
    ExpectVectorNear(xPosition, {6.0f, -1.0f, 0.0f}, 1e-5f);
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(xParent.GetBoneTransform(3, xPosition, xOrientation, false));
        EXPECT_TRUE(xAsserts.HasMessage("Invalid bone requested"));
    }

    // A child placed in the world and attached at bone 2 where it stands keeps its place as the parent moves on.
    Tevra_Animation* pxChild = TEVRA_NEW Tevra_Animation("prop");
    pxChild->SetPosition({6.0f, -1.0f, 2.0f});
    ASSERT_TRUE(xParent.AttachChildAnimationAtBone(pxChild, 2, true, 4));
    Place(xParent, {5.0f, 0.0f, 0.0f});
    ExpectVectorNear(pxChild->GetPosition(), {6.0f, -1.0f, 2.0f}, 1e-5f);
    Place(xParent, {0.0f, 0.0f, 0.0f});
    ExpectVectorNear(pxChild->GetPosition(), {1.0f, -1.0f, 2.0f}, 1e-5f);
    EXPECT_EQ(xParent.FindAttachmentByID(4)->GetAttachPoint(), 2u);
}

TEST_F(Tevra_AnimationAttachmentTest, ACopyOwnsCopiesOfItsChildrenAndOwnedChildrenGoWithTheirParent)
{
    {
        Tevra_Animation* pxSource = TEVRA_NEW Tevra_Animation("chain");
        Tevra_Animation* pxFirst = TEVRA_NEW CountedAnimation("prop");
        Tevra_Animation* pxSecond = TEVRA_NEW CountedAnimation("prop");
        ASSERT_TRUE(pxSource->AttachChildAnimationByName(pxFirst, "tip", true, 1));
        ASSERT_TRUE(pxSource->AddChildAnimation(pxSecond, {0.0f, 0.0f, 1.0f}, Tevra_Quat(), 1, true, 2));
        Tevra_AnimationAttachment* pxCorona =
            TEVRA_NEW Tevra_AnimationAttachment_Corona(5, true);
        pxCorona->SetID(3);
        ASSERT_TRUE(pxCorona->LinkByMarkerName(pxSource, "mid", true));

        Tevra_Animation xCopy(*pxSource);
        EXPECT_EQ(IDs(xCopy), (std::vector<s32>{3, 2, 1}));
        const Tevra_AnimationAttachment* pxCopied = xCopy.FindAttachmentByID(1);
        ASSERT_TRUE(pxCopied && pxCopied->GetChildAnimation());
        EXPECT_NE(pxCopied->GetChildAnimation(), pxFirst) << "a copy of its own";
        EXPECT_EQ(pxCopied->GetChildAnimation()->m_pxParentAnimation, &xCopy);
        EXPECT_EQ(pxCopied->GetMarkerIndex(), MarkerIndex("tip"));
        EXPECT_NE(xCopy.FindAttachmentByID(2)->GetChildAnimation(), pxSecond);
        EXPECT_EQ(static_cast<const Tevra_AnimationAttachment_Corona*>(xCopy.FindAttachmentByID(3))->GetCoronaHandle(),
                  105);

        // The source goes with its own children and corona; the copy's are untouched.
        TEVRA_DELETE(pxSource);
        EXPECT_EQ(s_iDestroyed, 2);
        EXPECT_EQ(s_xDestroyed, std::vector<s32>{5});
        Place(xCopy, {0.0f, 0.0f, 0.0f});
        EXPECT_NE(xCopy.FindAttachmentByID(1)->GetChildAnimation()->GetPosition(), Tevra_Vector_3());
        // A copied child destroyed on its own leaves its parent's list, once.
        Tevra_Animation* pxCopiedChild = xCopy.FindAttachmentByID(1)->GetChildAnimation();
        TEVRA_DELETE(pxCopiedChild);
        EXPECT_EQ(s_iDestroyed, 3);
        EXPECT_EQ(IDs(xCopy), (std::vector<s32>{3, 2}));
    }
    EXPECT_EQ(s_iDestroyed, 4) << "the copy's children are copies of the counted kind";
    EXPECT_EQ(s_xDestroyed, (std::vector<s32>{5, 105}));
}

TEST_F(Tevra_AnimationAttachmentTest, FailedLinksAndDetachedChildren)
{
    Tevra_Animation xParent("chain");
    Tevra_Animation* pxChild = TEVRA_NEW CountedAnimation("prop");
    // No such marker: the attachment made for it is gone, the child stays its owner's.
    EXPECT_FALSE(xParent.AttachChildAnimationByName(pxChild, "nowhere", true, 1));
    EXPECT_EQ(xParent.GetFirstAttachment(), nullptr);
    EXPECT_EQ(pxChild->m_pxParentAnimation, nullptr);

    ASSERT_TRUE(xParent.AttachChildAnimationByName(pxChild, "mid", true, 1));
    // A child that goes first leaves its parent's list.
    TEVRA_DELETE(pxChild);
    EXPECT_EQ(xParent.GetFirstAttachment(), nullptr);
    EXPECT_EQ(s_iDestroyed, 1);

    Tevra_Animation* pxOther = TEVRA_NEW Tevra_Animation("prop");
    ASSERT_TRUE(xParent.AttachChildAnimationByName(pxOther, "mid", true, 2));
    EXPECT_TRUE(xParent.DetachChildAnimation(pxOther));
    EXPECT_FALSE(xParent.DetachChildAnimation(pxOther));
    EXPECT_EQ(pxOther->m_pxParentAnimation, nullptr);
    TEVRA_DELETE(pxOther);
}

TEST_F(Tevra_AnimationAttachmentTest, ANewSkinMovesAttachmentsToTheMarkersOfTheSameNames)
{
    HC::Skin xOther = HC::MakeChainSkin("other", 3);
    Tevra_ChunkWriter xWriter;
    HC::WriteSkin(xWriter, xOther);
    HC::WriteSectionBoxes(xWriter, "other", HC::MakeSectionBoxes(xOther));
    HC::WriteMarkerPoints(xWriter, "other", {{{}, Tevra_Matrix(), 0, "mid"}, {{}, Tevra_Matrix(), 1, "tip"}});
    ASSERT_TRUE(Load(xWriter));

    Tevra_Animation xParent("chain");
    Tevra_AnimationAttachment_Corona xTip(1, false);
    Tevra_AnimationAttachment_Corona xFree(2, false);
    xTip.SetID(1);
    xFree.SetID(2);
    ASSERT_TRUE(xTip.LinkByMarkerName(&xParent, "tip", false));
    ASSERT_TRUE(xFree.LinkByMarkerName(&xParent, "free", false));
    {
        AssertCapture xAsserts;
        xParent.SetSkinByName("other");
        EXPECT_TRUE(xAsserts.HasMessage("doesn't have a marker point with hash ID"));
    }
    EXPECT_EQ(xTip.GetMarkerIndex(), 1);
    EXPECT_EQ(xFree.GetMarkerIndex(), MarkerIndex("free")) << "kept, reported";
    xFree.Unlink();
    xTip.Unlink();
}

TEST_F(Tevra_AnimationAttachmentTest, RaysMeetThePosedBonesAndTheChildrenAtMarkers)
{
    // Bent, bone 2 stands at (1, -1, 0); a child prop hangs at the tip marker, (1, -1, 1).
    Tevra_Animation xParent("chain");
    Tevra_Animation* pxChild = TEVRA_NEW Tevra_Animation("prop");
    ASSERT_TRUE(xParent.AttachChildAnimationByName(pxChild, "tip", true, 7));
    xParent.SetPrimaryAnimationByName("bend", true, false, false);
    const Tevra_Vector_3 xAt(10.0f, 0.0f, 0.0f);
    Place(xParent, xAt);

    struct Case
    {
        const char* pcWhat;
        Tevra_Vector_3 xStart;
        Tevra_Vector_3 xDirection;
        f32 fScale; // box scale of the query, 0 for none
        bool bHit;
        f32 fDistance;
        s32 iBone;
        s32 iAttachment;
        Tevra_Vector_3 xNormal;
    };
    const s32 iTip = static_cast<s32>(Tevra_HashName("tip"));
    const Case axCases[] = {
        {"bone 2 from the side", {15.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.0f, true, 3.9f, 2, -1, {1, 0, 0}},
        {"bone 1 from the front", {10.0f, -1.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 0.0f, true, 4.9f, 1, -1, {0, 0, -1}},
        {"scaled boxes are met sooner", {15.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 3.0f, true, 3.7f, 2, -1, {1, 0, 0}},
        {"the child before the bone behind it", {11.0f, -1.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 0.0f, true, 3.9f, iTip, 7,
         {0, 0, 1}},
        {"between the bones", {10.5f, -1.5f, 5.0f}, {0.0f, 0.0f, -1.0f}, 0.0f, false, 0, 0, 0, {}},
        {"outside the sphere", {10.0f, -10.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 0.0f, false, 0, 0, 0, {}},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        Tevra_LOS_Query xQuery;
        xQuery.Set(rxCase.xStart, rxCase.xDirection, TEVRA_GUID_UNREGISTERED);
        xQuery.m_bUseBoxScale = rxCase.fScale != 0.0f;
        xQuery.m_xBoxScale = {rxCase.fScale, rxCase.fScale, rxCase.fScale};
        Tevra_LOS_Result xResult;
        xResult.Reset(100.0f);
        ASSERT_EQ(xParent.IntersectRay(xAt, Tevra_Matrix(), xQuery, xResult), rxCase.bHit);
        if (!rxCase.bHit)
        {
            EXPECT_EQ(xResult.m_fDistance, 100.0f) << "a miss leaves the record";
            continue;
        }
        EXPECT_NEAR(xResult.m_fDistance, rxCase.fDistance, 1e-4f);
        EXPECT_EQ(xResult.m_iBone, rxCase.iBone);
        EXPECT_EQ(xResult.m_iAttachment, rxCase.iAttachment);
        ExpectVectorNear(xResult.m_xNormal, rxCase.xNormal, 1e-5f);

        // Only a hit nearer than the record counts.
        xResult.m_fDistance = rxCase.fDistance - 0.01f;
        EXPECT_FALSE(xParent.IntersectRay(xAt, Tevra_Matrix(), xQuery, xResult));
    }
}

TEST_F(Tevra_AnimationAttachmentTest, BeforeItsFirstPoseAnInstanceIsMetAsASphereAndASkinWithoutBoxesIsReported)
{
    Tevra_Animation xFresh("chain");
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkinByName("chain");
    Tevra_LOS_Query xQuery;
    // The sphere stands on the position raised by the first box's height (0.2).
    xQuery.Set({3.0f, -0.2f, 5.0f}, {0.0f, 0.0f, -1.0f}, TEVRA_GUID_UNREGISTERED);
    Tevra_LOS_Result xResult;
    xResult.Reset(100.0f);
    ASSERT_TRUE(xFresh.IntersectRay({3.0f, 0.0f, 0.0f}, Tevra_Matrix(), xQuery, xResult));
    EXPECT_NEAR(xResult.m_fDistance, 5.0f - pxSkin->m_fBoundingRadius, 1e-5f);
    EXPECT_EQ(xResult.m_iBone, -1);
    ExpectVectorNear(xResult.m_xNormal, {0.0f, 0.0f, 1.0f}, 1e-5f);

    Tevra_ChunkWriter xWriter;
    HC::WriteSkin(xWriter, HC::MakeChainSkin("boxless", 2));
    ASSERT_TRUE(Load(xWriter));
    Tevra_Animation xBoxless("boxless");
    AssertCapture xAsserts;
    xResult.Reset(100.0f);
    EXPECT_FALSE(xBoxless.IntersectRay({3.0f, 0.0f, 0.0f}, Tevra_Matrix(), xQuery, xResult));
    EXPECT_TRUE(xAsserts.HasMessage("no bounding box data for skin 'boxless'"));
}

// The lighting is sampled at the middle of the posed skin: the solution is made at the first sample after a pose,
// follows the instance as it moves, and stays where it was while the instance holds its lighting.
TEST_F(Tevra_AnimationAttachmentTest, LightingIsSampledAtThePosedSkinsMiddle)
{
    // No level is loaded, so every sample reports that there are no GI samples.
    AssertCapture xNoLevelLight;
    Tevra_Animation xChain("chain");
    EXPECT_FALSE(xChain.SampleLighting());
    EXPECT_EQ(xChain.GetLightingSolution(), nullptr);

    const Tevra_Vector_3 xCentre = Tevra_Hierarchy_System::FindSkinByName("chain")->m_xBoundingBox.GetCentre();
    const Tevra_Quat xQuarter = AxisAngle(HALF_PI, {0.0f, 0.0f, 1.0f});
    Tevra_Matrix xTurned;
    xQuarter.ToMatrix(xTurned);
    Place(xChain, {5.0f, 0.0f, 0.0f}, xTurned);
    Tevra_Vector_3 xPoint;
    ASSERT_TRUE(xChain.GetLightingSamplePoint(xPoint));
    ExpectVectorNear(xPoint, xQuarter.Rotate(xCentre) + Tevra_Vector_3(5.0f, 0.0f, 0.0f), 1e-5f);
    ASSERT_TRUE(xChain.SampleLighting());
    ASSERT_NE(xChain.GetLightingSolution(), nullptr);
    ExpectVectorNear(xChain.GetLightingSolution()->GetPosition(), xPoint, 1e-5f);

    Place(xChain, {8.0f, 0.0f, 0.0f});
    ASSERT_TRUE(xChain.SampleLighting());
    ExpectVectorNear(xChain.GetLightingSolution()->GetPosition(), xCentre + Tevra_Vector_3(8.0f, 0.0f, 0.0f), 1e-5f);

    xChain.m_uObjectFlags |= Tevra_Animation::OBJECT_FLAG_KEEP_LIGHTING;
    Place(xChain, {20.0f, 0.0f, 0.0f});
    ASSERT_TRUE(xChain.SampleLighting());
    ExpectVectorNear(xChain.GetLightingSolution()->GetPosition(), xCentre + Tevra_Vector_3(8.0f, 0.0f, 0.0f), 1e-5f);
}
