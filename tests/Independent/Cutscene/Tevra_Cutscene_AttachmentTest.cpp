// What a cutscene's character carries: a corona switched on as the cutscene starts and off by an event, another
// actor carried at a marker (where the character's animation has the marker in the world), an
// attachment on a marker the skin lacks reported, and everything given back when the cutscene finishes.

#include "Independent/Animation/AnimationTestSupport.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_Attachment.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_Corona_System.h"
#include "tools/ContentWriter/Tevra_CutsceneChunks.h"

namespace
{
namespace HC = Tevra_HierarchyChunks;
using namespace AnimationTestSupport;

Tevra_CutsceneTrackRecord CarryTrack(const Tevra_Vector_3& xAt)
{
    Tevra_CutsceneTrackRecord xTrack;
    xTrack.m_axPositions = {xAt, xAt};
    xTrack.m_afTimes = {0.0f, 5.0f};
    xTrack.m_auPivotFlags = {0, 0};
    xTrack.m_axRotations.assign(2, Tevra_Quat());
    return xTrack;
}

Tevra_CutsceneAttachmentRecord CarryAttachment(s32 iType, const char* pcMarker, u32 uID, u32 uFlags)
{
    Tevra_CutsceneAttachmentRecord xAttachment;
    xAttachment.m_iType = iType;
    xAttachment.m_xMarkerName = pcMarker;
    xAttachment.m_xName = std::string("thing") + std::to_string(uID);
    xAttachment.m_uID = uID;
    xAttachment.m_uFlags = uFlags;
    xAttachment.m_iTexture = 3;
    xAttachment.m_fSize = 0.5f;
    xAttachment.m_afColour[0] = 1.0f;
    xAttachment.m_uCoronaFlags = 0;
    xAttachment.m_xLinkName = "rider";
    return xAttachment;
}

class CutsceneAttachmentTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        Tevra_TextureManagement::Initialise();
        Tevra_Corona_System::Initialise();
        Tevra_Chunk_Cutscene::RegisterReaders(true);
        // "bearer": three bones a unit apart; "tip" on bone 2, "free" on no bone at (1, 2, 3).
        Tevra_ChunkWriter xWriter;
        const HC::Skin xSkin = HC::MakeChainSkin("bearer", 3);
        HC::WriteSkin(xWriter, xSkin);
        HC::WriteSectionBoxes(xWriter, xSkin.xName, HC::MakeSectionBoxes(xSkin));
        HC::WriteMarkerPoints(xWriter, "bearer",
                              {{{0.0f, 0.0f, 1.0f}, Tevra_Matrix(), 2, "tip"}, {{1.0f, 2.0f, 3.0f}, Tevra_Matrix(), -1, "free"}});

        // A 5 s cutscene: a marker "rider", and the bearer at (10, 0, 0) carrying a corona on "tip" (on at the
        // start, switched off by the event at 1 s), the rider on "free", and a corona on a marker he lacks.
        Tevra_CutsceneRecord xCutscene;
        xCutscene.m_xName = "Carry";
        xCutscene.m_fDuration = 5.0f;
        for (Tevra_CutsceneNameList& rxList : xCutscene.m_axNameLists)
            rxList.m_xNames.assign(2, std::string());
        xCutscene.m_axNameLists[Tevra_CutsceneRecord::SKIN_NAMES].m_xNames[0] = "bearer";
        Tevra_CutsceneActorRecord xRider;
        xRider.m_iType = Tevra_CutsceneActorRecord::MARKER;
        xRider.m_xName = "rider";
        xRider.m_xTracks = {CarryTrack({0.0f, 0.0f, 0.0f})};
        xRider.m_uNumberOfTracks = 1;
        Tevra_CutsceneActorRecord xBearer;
        xBearer.m_iType = Tevra_CutsceneActorRecord::CHARACTER;
        xBearer.m_xName = "bearer";
        xBearer.m_iSkinIndex = 0;
        xBearer.m_xTracks = {CarryTrack({10.0f, 0.0f, 0.0f})};
        xBearer.m_uNumberOfTracks = 1;
        xBearer.m_xAttachments = {CarryAttachment(Tevra_CutsceneAttachmentRecord::CORONA, "tip", 7, 1),
                                  CarryAttachment(Tevra_CutsceneAttachmentRecord::ACTOR, "free", 8, 1),
                                  CarryAttachment(Tevra_CutsceneAttachmentRecord::CORONA, "nowhere", 9, 0)};
        xBearer.m_uNumberOfAttachments = 3;
        xCutscene.m_xActors = {xRider, xBearer};
        xCutscene.m_uNumberOfActors = 2;
        Tevra_CutsceneEventRecord xOff;
        xOff.m_iType = TCET_DeactivateAttachment;
        xOff.m_fTriggerTime = 1.0f;
        xOff.m_xTargetName = "bearer";
        xOff.m_uAttachmentID = 7;
        xCutscene.m_xEvents = {xOff};
        xCutscene.m_uNumberOfEvents = 1;
        Tevra_CutsceneChunks::WriteCutscene(xWriter, xCutscene);
        // The file's texture 3 is the level's glow.
        Tevra_TextureManagement::CreateConversionList(4);
        m_iGlow = Tevra_TextureManagement::RequestConvertedTexture("\\specialfx\\corona.bmp", 3);
        ASSERT_TRUE(Load(xWriter));
        ASSERT_EQ(Tevra_Cutscene_System::BuildLoadedCutscenes(), 1u);
        m_pxCutscene = Tevra_Cutscene_System::FindCutsceneByName("Carry");
        ASSERT_NE(m_pxCutscene, nullptr);
        m_pxBearer = dynamic_cast<Tevra_Cutscene_CharacterActor*>(m_pxCutscene->FindActor("bearer"));
        ASSERT_NE(m_pxBearer, nullptr);
        ASSERT_EQ(m_pxBearer->GetNumberOfAttachments(), 3u);
    }
    void TearDown() override
    {
        Tevra_Cutscene_System::Reset();
        Tevra_Chunk_Cutscene::RegisterReaders(false);
        Tevra_Corona_System::Shutdown();
        Tevra_TextureManagement::Shutdown();
        AnimationTest::TearDown();
    }

    // One update and the frame's drawing preparation, the bearer's pose built.
    void Step(f32 fSeconds)
    {
        NextFrame();
        m_pxCutscene->Update(fSeconds);
        m_pxCutscene->PrepareRender();
        if (Tevra_Animation* pxAnimation = m_pxBearer->GetAnimation())
            pxAnimation->Update(m_pxBearer->GetPosition(), m_pxBearer->GetOrientation(), 0.0f, BUILD);
    }

    Tevra_Cutscene* m_pxCutscene = nullptr;
    Tevra_Cutscene_CharacterActor* m_pxBearer = nullptr;
    s32 m_iGlow = -1;
};
} // namespace

TEST_F(CutsceneAttachmentTest, TheBearerCarriesItsCoronaAndItsRiderUntilSwitchedOffOrFinished)
{
    auto* pxCorona = dynamic_cast<Tevra_Cutscene_Attachment_Corona*>(m_pxBearer->FindAttachment(7));
    auto* pxCarry = dynamic_cast<Tevra_Cutscene_Attachment_Actor*>(m_pxBearer->FindAttachment(8));
    ASSERT_TRUE(pxCorona && pxCarry);
    const Tevra_Cutscene_Actor* pxRider = m_pxCutscene->FindActor("rider");

    m_pxCutscene->Start();
    // On as the cutscene starts: a corona from the pool, and the rider hidden from his own track.
    EXPECT_TRUE(pxCorona->IsActive());
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 1u);
    ASSERT_NE(Tevra_Corona_System::GetCorona(pxCorona->GetCoronaHandle()), nullptr);
    EXPECT_NE(m_iGlow, -1);
    EXPECT_EQ(Tevra_Corona_System::GetCorona(pxCorona->GetCoronaHandle())->m_iTexture, m_iGlow);
    EXPECT_TRUE(pxRider->IsHidden());
    EXPECT_FALSE(m_pxBearer->FindAttachment(9)->IsActive());

    Step(0.1f);
    Step(0.1f);
    // The rider stands on the bearer's "free" marker, where the bearer's animation has it in the world.
    Tevra_Vector_3 xFree;
    Tevra_Matrix xFreeOrientation;
    ASSERT_TRUE(m_pxBearer->GetAnimation()->GetMarkerPointByName("free", xFree, xFreeOrientation, true));
    ExpectVectorNear(pxRider->GetPosition(), xFree, 1e-4f);
    EXPECT_GT((xFree - m_pxBearer->GetPosition()).Magnitude(), 1.0f);
    // The corona sits on "tip", placed by the animation's corona attachment.
    Tevra_Vector_3 xTip;
    Tevra_Matrix xTipOrientation;
    ASSERT_TRUE(pxCorona->GetWorldTransform(xTip, xTipOrientation));
    const Tevra_Corona* pxShown = Tevra_Corona_System::GetCorona(pxCorona->GetCoronaHandle());
    ASSERT_NE(pxShown, nullptr);
    ExpectVectorNear(pxShown->m_xPosition, xTip, 1e-3f);

    // The event at 1 s switches the corona off: its corona goes back to the pool.
    Step(1.0f);
    EXPECT_FALSE(pxCorona->IsActive());
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);

    // A marker the skin lacks is the content's fault: reported, nothing placed.
    {
        InputRefusalCapture xRefusals;
        m_pxBearer->SetAttachmentActive(9, true);
        EXPECT_TRUE(xRefusals.HasMessage("non-existent marker point 'nowhere' on skin 'bearer'"));
        EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);
    }

    // Finished, the rider is his own again and nothing is left on.
    m_pxCutscene->Finish();
    EXPECT_FALSE(pxRider->IsHidden());
    EXPECT_FALSE(pxCarry->IsActive());
    EXPECT_EQ(Tevra_Corona_System::GetNumCoronas(), 0u);
}

TEST(CutsceneAttachment, AnUnknownKindIsRefused)
{
    InputRefusalCapture xRefusals;
    EXPECT_EQ(Tevra_Cutscene_Attachment::Create(nullptr, 6), nullptr);
    EXPECT_TRUE(xRefusals.HasMessage("Unknown attachment type 6"));
}
