// 3D decals on a level of a floor and a wall: where one may be placed (flat, free surfaces only), the reuse of the
// 64 slots, the game's templates, the pull of the layers towards a single viewer, and the material effects
// falling back to a flat decal when the 3D one is refused.

#include "Support/CollisionTestSupport.h"

#include "Game/Independent/SpecialFX/GLYNT_3dDecal_Templates.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Services.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_3dDecal.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_PFXChunks.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const Tevra_Vector_3 WALL_NORMAL(0.0f, 0.0f, -1.0f); // the wall's face at z = 5 looks back at the origin
// The wall box and the decal positions share this value. With the camera at z = 0 it is also the 5
// m viewing distance that the depth offset test counts on.
constexpr f32 DECAL_WALL_Z = 5.0f;

// The hook is a plain function pointer and cannot capture the fixture, so the calls are recorded
// in a static. It outlives each test, which is why SetUp clears it.
std::vector<u32> s_xFlatDecals;

// Stands in for the flat decal hook and keeps just the template ID, enough to check both how many
// flat decals were asked for and which kind.
void RecordFlatDecal(const Tevra_Vector_3&, const Tevra_Vector_3&, u32 uTemplate, f32, f32)
{
    s_xFlatDecals.push_back(uTemplate);
}

class Tevra_3dDecal_SystemTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, as the systems started here are
        // built on top of it.
        CollisionTest::SetUp();
        Tevra_Random::Reset();
        Tevra_Shapes::Initialise();
        Tevra_PFX_System::SetServices(Tevra_PFX_Services());
        Tevra_PFX_System::Initialise();
        Tevra_3dDecal_System::Initialise();
        Tevra_3dDecal_System::SetTemplateLookup(&GLYNT_3dDecal_Templates::Get3dDecalTemplate);
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetNumberOfCameras(1);
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, -1.5f, 0.0f));
        Tevra_Camera::SetActive(true);
        s_xFlatDecals.clear();
        GLYNT_Material_System::Hooks xHooks;
        xHooks.pfnCreateDecal = &RecordFlatDecal;
        // Reports the sound as played without playing it. A lambda that captures nothing converts
        // to the function pointer the hook needs.
        xHooks.pfnPlaySound3D = [](s32, const Tevra_Vector_3&, f32, f32, f32, f32) { return true; };
        GLYNT_Material_System::SetHooks(xHooks);

        // A floor under y = 0 and a wall from x -5 to 5, 3 m high, whose near face is at z = 5.
        ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(-5.0f, 5.0f, -3.0f, 0.0f, DECAL_WALL_Z, 6.0f)})));
        // The game's nine decal shapes: 10 cm across, 4 cm deep along the normal.
        Tevra_ChunkWriter xChunks(false);
        const char* apcKinds[] = {"hole", "cap", "blend_08", "hole_b", "cap_b", "blend_b", "hole_c", "cap_c", "blend_c"};
        for (const char* pcKind : apcKinds)
        {
            Tevra_RenderChunks::Shape xShape;
            // The shape ID is the hash of the whole path, the same form the slot reuse test hashes
            // to recognise a hole.
            xShape.uShapeID = Tevra_HashName((std::string("objects\\3ddecals\\3d_decal_") + pcKind + ".TVX").c_str());
            Tevra_CollisionChunks::Mesh xMesh;
            xMesh.AddBox(Tevra_BoundingBox(-0.05f, 0.05f, -0.05f, 0.05f, -0.02f, 0.02f));
            xShape.xLOSMesh = xMesh;
            Tevra_RenderChunks::WriteShape(xChunks, xShape);
        }
        ASSERT_TRUE(LoadChunks(xChunks));
    }

    void TearDown() override
    {
        // Empty hooks replace the recording ones, so later tests in the same process do not add to
        // this file's static list.
        GLYNT_Material_System::SetHooks(GLYNT_Material_System::Hooks());
        Tevra_3dDecal_System::SetTemplateLookup(nullptr);
        Tevra_3dDecal_System::Shutdown();
        Tevra_PFX_System::Shutdown();
        Tevra_Shapes::Shutdown();
        Tevra_Camera::ResetTable();
        CollisionTest::TearDown();
    }

    static bool CreateOnWall(f32 fX, f32 fY, u32 uTemplate = 0)
    {
        return Tevra_3dDecal_System::Create3dDecal(Tevra_Vector_3(fX, fY, DECAL_WALL_Z), WALL_NORMAL, uTemplate, 0.0f,
                                                   1.0f, 1.0f, 1.0f);
    }
};
} // namespace

// The cases share one decal system and their order matters: the last is refused because the first
// is still on the wall.
TEST_F(Tevra_3dDecal_SystemTest, OnlyAFlatFreeSurfaceTakesA3dDecal)
{
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xPosition;
        Tevra_Vector_3 xNormal;
        bool bPlaced;
    };
    // The corner decal is centred on the wall's edge at x = 5, so half of it hangs over nothing.
    // At y = -0.01 a half width of 0.05 reaches past the floor at y = 0. The slanted normal is
    // about 23.5 degrees off the wall's own. The last case lies 0.05 from the first in x and y,
    // less than the 0.1 width of a decal.
    const Case axCases[] = {
        {"the middle of the wall", {0.0f, -1.5f, DECAL_WALL_Z}, WALL_NORMAL, true},
        {"the wall's corner", {5.0f, -1.5f, DECAL_WALL_Z}, WALL_NORMAL, false},
        {"where the wall meets the floor", {2.0f, -0.01f, DECAL_WALL_Z}, WALL_NORMAL, false},
        {"the floor", {0.0f, 0.0f, 2.0f}, {0.0f, -1.0f, 0.0f}, true},
        {"the wall, seen at a slant", {-2.0f, -1.5f, DECAL_WALL_Z}, {0.0f, -0.4f, -0.92f}, false},
        {"in the air", {0.0f, -1.5f, 2.0f}, WALL_NORMAL, false},
        {"over the first one", {0.05f, -1.45f, DECAL_WALL_Z}, WALL_NORMAL, false},
    };
    u32 uPlaced = 0;
    for (const Case& rxCase : axCases)
    {
        EXPECT_EQ(Tevra_3dDecal_System::Create3dDecal(rxCase.xPosition, rxCase.xNormal, 0, 0.0f, 1.0f, 1.0f, 1.0f),
                  rxCase.bPlaced)
            << rxCase.pcName;
        // The expected total grows only with accepted cases, running 1, 1, 1, 2, 2, 2, 2.
        uPlaced += rxCase.bPlaced ? 1 : 0;
        EXPECT_EQ(Tevra_3dDecal_System::GetCount(), uPlaced) << rxCase.pcName << ": a refusal changes nothing";
    }
}

TEST_F(Tevra_3dDecal_SystemTest, The65thDecalReplacesTheFirstAndAResetClearsThemAll)
{
    // Steps of 0.15 leave a gap between decals 0.1 wide. The row ends at -4.8 + 0.15 * 63 = 4.65,
    // still clear of the wall's edge at 5.
    for (u32 u = 0; u < Tevra_3dDecal_System::MAX_3D_DECALS; ++u)
        ASSERT_TRUE(CreateOnWall(-4.8f + 0.15f * static_cast<f32>(u), -1.0f)) << u;
    EXPECT_EQ(Tevra_3dDecal_System::GetNumberInUse(), 64u);
    // This one sits well away from the row at y = -1, so overlap cannot refuse it, and its second
    // template makes the new contents of slot 0 recognisable.
    ASSERT_TRUE(CreateOnWall(0.0f, -2.5f, 1));
    // GetCount goes on past 64 because it counts decals made since the last reset, while
    // GetNumberInUse stops at the number of slots.
    EXPECT_EQ(Tevra_3dDecal_System::GetCount(), 65u);
    EXPECT_EQ(Tevra_3dDecal_System::GetNumberInUse(), 64u);
    EXPECT_EQ(Tevra_3dDecal_System::GetDecal(0)->GetPosition(), Tevra_Vector_3(0.0f, -2.5f, DECAL_WALL_Z));
    EXPECT_EQ(Tevra_3dDecal_System::GetDecal(0)->GetHole().GetShapeId(),
              Tevra_HashName("objects\\3ddecals\\3d_decal_hole_b.TVX"));
    EXPECT_TRUE(CreateOnWall(-4.8f, -1.0f)) << "the first one's place is free again";

    Tevra_3dDecal_System::ResetLevel();
    EXPECT_EQ(Tevra_3dDecal_System::GetCount(), 0u);
    EXPECT_TRUE(CreateOnWall(0.0f, -2.5f)) << "nothing is left to overlap";
}

TEST_F(Tevra_3dDecal_SystemTest, AnUnknownTemplateIsReportedAndMakesNothing)
{
    // The capture has to exist before the call, so that the expected asserts are recorded. ID 3 is
    // the first past the three templates, 0 to 2.
    AssertCapture xCapture;
    EXPECT_FALSE(CreateOnWall(0.0f, -1.5f, 3));
    EXPECT_TRUE(xCapture.HasMessage("3d decal template ID out of range"));
    EXPECT_TRUE(xCapture.HasMessage("no decal template with ID 3"));
    EXPECT_EQ(Tevra_3dDecal_System::GetCount(), 0u);
}

TEST_F(Tevra_3dDecal_SystemTest, LayersArePulledTowardsASingleViewerOnly)
{
    struct Case
    {
        f32 fDistance;
        f32 fOffset;
    };
    // From 40 m to 99 m the offset grows by about 0.098, or 1/600 per metre. At 100 m it drops
    // slightly to a fixed 0.15, which 500 m shares, so the two cases either side of that step pin
    // the limit.
    for (const Case& rxCase : {Case{5.0f, 0.005f}, Case{40.0f, 0.055f}, Case{99.0f, 0.15333333f},
                               Case{100.0f, 0.15f}, Case{500.0f, 0.15f}})
        EXPECT_NEAR(Tevra_3dDecal::GetDepthOffset(rxCase.fDistance), rxCase.fOffset, 1e-6f) << rxCase.fDistance;

    // The camera is 5 m in front of the wall: the hole moves 0.005 m towards it, the blend twice as far.
    ASSERT_TRUE(CreateOnWall(0.0f, -1.5f));
    // The reference stays good for the rest of the test, as Update moves the layers of the decal
    // in its slot.
    Tevra_3dDecal& rxDecal = *Tevra_3dDecal_System::GetDecal(0);
    EXPECT_NEAR(rxDecal.GetHole().GetPosition().z, DECAL_WALL_Z - 0.005f, 1e-5f);
    EXPECT_NEAR(rxDecal.GetCap().GetPosition().z, DECAL_WALL_Z - 0.005f, 1e-5f);
    EXPECT_NEAR(rxDecal.GetBlend().GetPosition().z, DECAL_WALL_Z - 0.010f, 1e-5f);

    // With two cameras the layers stay where they were.
    Tevra_Camera::SetNumberOfCameras(2);
    // The viewer is now 100 m from the wall, where the blend would move 2 * 0.15 = 0.30. The
    // unchanged 0.010 shows that Update skips the move with two cameras, and the same Update with
    // one camera then gives 0.30.
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, -1.5f, -95.0f));
    Tevra_3dDecal_System::Update();
    EXPECT_NEAR(rxDecal.GetBlend().GetPosition().z, DECAL_WALL_Z - 0.010f, 1e-5f);
    Tevra_Camera::SetNumberOfCameras(1);
    Tevra_3dDecal_System::Update();
    EXPECT_NEAR(rxDecal.GetBlend().GetPosition().z, DECAL_WALL_Z - 0.30f, 1e-4f);
}

TEST_F(Tevra_3dDecal_SystemTest, AHitOnAHoledSurfaceFallsBackToAFlatDecalWhenRefused)
{
    // The particle, source and effect templates are linked by name, each naming the one before it,
    // and together make the smallest effect a hit can start.
    Tevra_PFXChunks::ParticleTemplate xParticle;
    xParticle.xName = "spark_p";
    Tevra_PFXChunks::SourceTemplate xSource;
    xSource.xName = "spark_s";
    xSource.xParticleTemplate = xParticle.xName;
    Tevra_PFXChunks::EffectTemplate xEffect;
    xEffect.xName = "spark";
    xEffect.xSources.emplace_back();
    xEffect.xSources.back().xSourceTemplate = xSource.xName;
    Tevra_ChunkWriter xChunks(false);
    Tevra_PFXChunks::WriteParticleTemplate(xChunks, xParticle);
    Tevra_PFXChunks::WriteSourceTemplate(xChunks, xSource);
    // The effect is stored under the ID that row 7 of the hit table asks for, not under one
    // derived from its own name.
    Tevra_PFXChunks::WriteEffectTemplate(xChunks, xEffect, TEVRA_CHUNK_FXET_VERSION,
                                         GLYNT_Material_System::GetHitRow(7).uEffectTemplate);
    ASSERT_TRUE(LoadChunks(xChunks));

    const Tevra_Vector_3 xHit(1.0f, -1.5f, DECAL_WALL_Z);
    GLYNT_Material_System::CreateHitParticles(7, xHit, WALL_NORMAL * -1.0f, WALL_NORMAL);
    EXPECT_EQ(Tevra_3dDecal_System::GetCount(), 1u);
    EXPECT_TRUE(s_xFlatDecals.empty());

    // The second hit is at the same point, so the decal from the first one is in the way. The
    // count stays at 1 and the flat hook is called instead.
    GLYNT_Material_System::CreateHitParticles(15, xHit, WALL_NORMAL * -1.0f, WALL_NORMAL);
    EXPECT_EQ(Tevra_3dDecal_System::GetCount(), 1u);
    // Comparing the whole list also proves that the first hit asked for no flat decal. The braces
    // make a list holding this one ID.
    EXPECT_EQ(s_xFlatDecals, std::vector<u32>{GLYNT_Material_System::FLAT_BULLET_HOLE_DECAL});

    Tevra_Camera::SetNumberOfCameras(2);
    // This point is 4 m from the first decal and free, so the refusal comes from the second camera
    // and not from an overlap.
    GLYNT_Material_System::CreateHitParticles(7, Tevra_Vector_3(-3.0f, -1.5f, DECAL_WALL_Z), WALL_NORMAL * -1.0f,
                                              WALL_NORMAL);
    EXPECT_EQ(Tevra_3dDecal_System::GetCount(), 1u) << "split screen makes flat holes only";
    EXPECT_EQ(s_xFlatDecals.size(), 2u);
}
