// Ephemeral shape entities on the real dynamics world and animation system: a thrown piece falls, bounces and
// rests or keeps falling, fades and goes; debris lives 3 s; an animated shape plays its animation out, fades and
// goes, or goes at once without one.

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_ClientEntity_EphemeralAnimatedShape.h"
#include "Independent/Entity/Tevra_ClientEntity_EphemeralShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include "Support/CollisionTestSupport.h"
#include "Support/FakeNetworkTransport.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Piece = Tevra_ClientEntity_EphemeralShape;

// A level with a floor whose top is y = 0 (y points down) and a wall at x 1..2; the animation system for skins.
class EphemeralShapeTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        Tevra_Animation_System::Initialise();
        ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.0f, 2.0f, -20.0f, 0.0f, -20.0f, 20.0f)})));
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_Animation_System::Shutdown();
        Tevra_ClassifiedList_System::Shutdown();
        CollisionTest::TearDown();
    }
    void Frame(u32 uMilliseconds)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
        Tevra_Entity_System::Update();
    }
    TestClock m_xClock;
};

// Set when a piece of the test is deleted (entities outlive the test's body: the fixture's shut-down sweeps them).
bool s_bGone = false;

// A piece that counts its bounces and tells when it is deleted.
class TestPiece : public Piece
{
public:
    TestPiece(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xVelocity, f32 fLifeTime)
        : Piece(0x5A, xPosition, Tevra_Matrix(), xVelocity, 1.0f, fLifeTime)
    {
        s_bGone = false;
    }
    ~TestPiece() override { s_bGone = true; }
    void OnBounceHook() override { ++m_uBounces; }
    u32 m_uBounces = 0;
};
} // namespace

// Thrown up, it falls back onto the floor and rests on the bounce, where it landed.
TEST_F(EphemeralShapeTest, PieceThrownUpRestsOnTheFloorBounce)
{
    TestPiece* pxPiece = TEVRA_NEW TestPiece(Tevra_Vector_3(-5.0f, -0.5f, 0.0f), Tevra_Vector_3(0.0f, -4.0f, 0.0f), 10.0f);
    f32 fHighest = 0.0f;
    for (u32 u = 0; u < 100 && pxPiece->IsMoving(); ++u)
    {
        Frame(20);
        fHighest = std::min(fHighest, pxPiece->GetPiecePosition().y);
        EXPECT_LE(pxPiece->GetPiecePosition().y, 0.0f) << u; // never through the floor
    }
    EXPECT_LT(fHighest, -1.0f);
    EXPECT_FALSE(pxPiece->IsMoving());
    EXPECT_EQ(pxPiece->m_uBounces, 1u);
    EXPECT_GT(pxPiece->GetPiecePosition().y, -0.2f);
    EXPECT_EQ(pxPiece->GetVelocity(), Tevra_Vector_3());
    EXPECT_EQ(pxPiece->GetSpin(), Tevra_Vector_3());
    const Tevra_Vector_3 xRest = pxPiece->GetPiecePosition();
    Frame(20);
    EXPECT_EQ(pxPiece->GetPiecePosition(), xRest);
    EXPECT_FALSE(s_bGone);
}

// Falling fast as it scrapes the wall, it bounces off and keeps falling, to rest on the floor later.
TEST_F(EphemeralShapeTest, PieceScrapingAWallWhileFallingKeepsFalling)
{
    TestPiece* pxPiece = TEVRA_NEW TestPiece(Tevra_Vector_3(0.95f, -10.0f, 0.0f), Tevra_Vector_3(3.0f, 3.0f, 0.0f), 10.0f);
    Frame(20);
    Frame(20);
    EXPECT_EQ(pxPiece->m_uBounces, 1u);
    EXPECT_TRUE(pxPiece->IsMoving());
    EXPECT_LT(pxPiece->GetPiecePosition().x, 1.0f);
    EXPECT_LT(pxPiece->GetVelocity().x, 0.0f);
    for (u32 u = 0; u < 200 && pxPiece->IsMoving(); ++u)
        Frame(20);
    EXPECT_FALSE(pxPiece->IsMoving());
    EXPECT_GT(pxPiece->GetPiecePosition().y, -0.2f);
}

// Debris lives 3 s; at rest it still fades over its last second; its spin stays within 2 pi.
TEST_F(EphemeralShapeTest, DebrisFadesInItsLastSecondAndLivesThreeSeconds)
{
    struct Debris : Tevra_ClientEntity_EphemeralDebris
    {
        Debris()
            : Tevra_ClientEntity_EphemeralDebris(0x5A, Tevra_Vector_3(-5.0f, -0.01f, 0.0f), Tevra_Matrix(),
                                                 Tevra_Vector_3())
        {
            s_bGone = false;
        }
        ~Debris() override { s_bGone = true; }
    };
    Debris* pxDebris = TEVRA_NEW Debris();
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
        EXPECT_LE(std::abs(Tevra_GetAxis(pxDebris->GetSpin(), uAxis)), Tevra_ClientEntity_EphemeralDebris::SPREAD);
    std::vector<f32> xTransparency;
    u32 uFrames = 0;
    while (!s_bGone && uFrames < 40)
    {
        xTransparency.push_back(pxDebris->GetTransparency());
        Frame(125);
        ++uFrames;
    }
    EXPECT_EQ(uFrames, 24u); // 3 s in frames of 1/8 s
    ASSERT_EQ(xTransparency.size(), 24u);
    EXPECT_EQ(xTransparency[16], 1.0f); // 1 s left
    EXPECT_FLOAT_EQ(xTransparency[17], 0.875f);
    EXPECT_FLOAT_EQ(xTransparency[23], 0.125f);
}

// An animated shape with nothing to play goes on its first update; one with an animation plays it out, then fades
// over its fade time.
TEST_F(EphemeralShapeTest, AnimatedShapePlaysOutThenFades)
{
    Tevra_ClientEntity_EphemeralAnimatedShape* pxEmpty =
        TEVRA_NEW Tevra_ClientEntity_EphemeralAnimatedShape(0, 0, Tevra_Vector_3(), Tevra_Matrix());
    const u32 uBefore = Tevra_Entity_System::GetNumberOfClientEntities();
    Frame(100);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), uBefore - 1);
    (void)pxEmpty;

    Tevra_HierarchyChunks::Skin xSkin;
    xSkin.xName = "Shard";
    xSkin.xBones.resize(1);
    Tevra_HierarchyChunks::Animation xAnimation;
    xAnimation.xName = "ShardBreak";
    xAnimation.fLength = 0.5f;
    xAnimation.xTracks.resize(1);
    xAnimation.xTracks[0].xKeys.push_back({Tevra_Quat(), Tevra_Vector_3(), 0.0f});
    xAnimation.xTracks[0].xKeys.push_back({Tevra_Quat(), Tevra_Vector_3(), 1.0f});
    Tevra_ChunkWriter xWriter(false);
    Tevra_HierarchyChunks::WriteSkin(xWriter, xSkin);
    Tevra_HierarchyChunks::WriteAnimation(xWriter, xAnimation);
    ASSERT_TRUE(LoadChunks(xWriter));
    ASSERT_NE(Tevra_Hierarchy_System::FindAnimationByName("ShardBreak"), nullptr);

    Tevra_ClientEntity_EphemeralAnimatedShape* pxShape = TEVRA_NEW Tevra_ClientEntity_EphemeralAnimatedShape(
        Tevra_HashName("Shard"), Tevra_HashName("ShardBreak"), Tevra_Vector_3(), Tevra_Matrix());
    ASSERT_NE(pxShape->GetAnimation(), nullptr);
    std::vector<f32> xFade;
    u32 uFrames = 0;
    const u32 uCount = Tevra_Entity_System::GetNumberOfClientEntities();
    while (Tevra_Entity_System::GetNumberOfClientEntities() == uCount && uFrames < 40)
    {
        xFade.push_back(pxShape->GetFadeTime());
        Frame(125);
        ++uFrames;
    }
    // The fourth frame reaches the end of the animation and starts the fade; seven more take it to 0.
    EXPECT_EQ(uFrames, 11u);
    ASSERT_GE(xFade.size(), 6u);
    EXPECT_EQ(xFade[3], 1.0f);
    EXPECT_FLOAT_EQ(xFade[4], 0.875f);
    EXPECT_FLOAT_EQ(xFade[5], 0.75f);
}
