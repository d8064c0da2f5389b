// Blast debris on a floor at y = 0: it leaves upwards within its cone at a speed and scale of its range, trails
// smoke, lands flat and goes half a second later (its trail released first); pieces landing together clatter once.
// The explosion world of the running game turns an explosion's debris kind into such pieces.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Player/Control/GLYNT_Explosion_GameWorld.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_ExplosionDebris.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Debris = GLYNT_ClientEntity_ExplosionDebris;

// Serves as both message callbacks of the network, which has to be running here although no test
// looks at a message.
bool DebrisIgnoreMessage(Tevra_Message*)
{
    return true;
}

class GLYNT_ExplosionDebrisTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        GameFXTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        ASSERT_TRUE(Tevra_Network::Start(false, true, DebrisIgnoreMessage, DebrisIgnoreMessage, 1, 8, 1, nullptr));
        Tevra_Entity_System::Init();
        // The trail's effect must be loaded before a piece is spawned, or the piece would have no
        // trail to check.
        ASSERT_TRUE(LoadEffect(Debris::TRAIL_HASH));
        LoadWalledLevel();
    }
    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        // A failed assertion in SetUp doesn't keep TearDown from running, so the network may not
        // have started.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        Tevra_ClassifiedList_System::Shutdown();
        GameFXTest::TearDown();
    }
    static void DebrisFrame()
    {
        Frame();
        // The pieces are entities, so they move, land and expire in this update, which follows the
        // base fixture's frame.
        Tevra_Entity_System::Update();
    }
};
} // namespace

TEST_F(GLYNT_ExplosionDebrisTest, APieceFliesUpLandsFlatAndGoesHalfASecondLater)
{
    for (u32 uPiece = 0; uPiece < 20; ++uPiece)
    {
        // After the position come the lowest and highest speed, then the lowest and highest scale.
        Debris* pxPiece = Debris::Spawn(Tevra_Vector_3(0.0f, -0.5f, 0.0f), 4.0f, 10.0f, 0.1f, 0.4f);
        ASSERT_NE(pxPiece, nullptr);
        const Tevra_Vector_3 xVelocity = pxPiece->GetVelocity();
        const f32 fSpeed = xVelocity.Magnitude();
        EXPECT_GE(fSpeed, 4.0f - 1e-4f);
        EXPECT_LT(fSpeed, 10.0f + 1e-4f);
        // Up is -y, as the start at y = -0.5 lies above the floor at 0. The cosine of 67.5 degrees
        // is about 0.383, so a piece at speed 10 rises at 3.83 or more.
        EXPECT_GE(-xVelocity.y / fSpeed, std::cos(Debris::CONE_HALF_ANGLE) - 1e-4f) << "within 67.5 degrees of up";
        EXPECT_GE(pxPiece->GetScale(), 0.1f);
        EXPECT_LT(pxPiece->GetScale(), 0.4f);
        EXPECT_NE(pxPiece->GetTrailEffect(), 0u);
        for (f32 fSpin : {pxPiece->GetSpin().x, pxPiece->GetSpin().y, pxPiece->GetSpin().z})
            EXPECT_TRUE(fSpin >= -5.0f && fSpin < 5.0f);
        pxPiece->Destroy();
    }
    // The count is read after an entity update, which completes the removal of the destroyed
    // pieces.
    Tevra_Entity_System::Update();
    EXPECT_EQ(Debris::GetNumPieces(), 0u);

    // Dropped from 2 m with no speed: it falls until it lands, then lies flat with half a second left.
    Debris* pxPiece = Debris::Spawn(Tevra_Vector_3(0.0f, -2.0f, 0.0f), 0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_NE(pxPiece, nullptr);
    u32 uFrames = 0;
    // The piece starts with no speed, which is also the sign of having landed, so the first frame
    // is run regardless.
    while (pxPiece->GetVelocity().MagnitudeSquared() > 0.0f || uFrames == 0)
    {
        ASSERT_LT(++uFrames, 60u) << "lands within two seconds";
        DebrisFrame();
    }
    EXPECT_NEAR(pxPiece->GetPiecePosition().y, 0.0f, 0.05f) << "on the floor";
    const f32 fX = pxPiece->GetAngles().x;
    // Flat means an x angle of 0 or a quarter turn either way, 1.5707964 being half of pi.
    EXPECT_TRUE(fX == 0.0f || std::fabs(std::fabs(fX) - 1.5707964f) < 1e-5f) << "laid flat: x angle " << fX;
    EXPECT_EQ(pxPiece->GetSpin().MagnitudeSquared(), 0.0f);
    EXPECT_LE(pxPiece->GetLifeTime(), Debris::TIME_LEFT_AT_REST);
    const Tevra_Vector_3 xRest = pxPiece->GetPiecePosition();

    f32 fLeft = 0.0f;
    bool bTrailGoneBeforeEnd = false;
    while (Debris::GetNumPieces() > 0)
    {
        ASSERT_LT(fLeft, 0.6f) << "gone within half a second of landing";
        EXPECT_LT((pxPiece->GetPiecePosition() - xRest).Magnitude(), 1e-3f) << "stays where it lies";
        // Read before each frame, while the piece still exists; after the loop the pointer must
        // not be used, and the flag holds the state from just before the last frame.
        bTrailGoneBeforeEnd = pxPiece->GetTrailEffect() == 0;
        DebrisFrame();
        fLeft += FRAME_TIME;
    }
    EXPECT_TRUE(bTrailGoneBeforeEnd) << "the trail is handed back before the piece goes";
}

TEST_F(GLYNT_ExplosionDebrisTest, PiecesLandingTogetherClatterOnceAndTheNextWaitsItsCoolDown)
{
    // The cool-down is shared by all pieces and outlasts them, so one left from earlier landings
    // could silence this one.
    Debris::SetSoundCoolDown(-1.0f);
    // Equal height and no speed make the five land in the same frame.
    for (u32 uPiece = 0; uPiece < 5; ++uPiece)
        ASSERT_NE(Debris::Spawn(Tevra_Vector_3(0.0f, -1.0f, 0.0f), 0.0f, 0.0f, 1.0f, 1.0f), nullptr);
    // The count of clatters runs on across tests, so the checks compare differences.
    const u32 uBefore = Debris::GetNumClatters();
    while (Debris::GetNumPieces() > 0)
        DebrisFrame();
    EXPECT_EQ(Debris::GetNumClatters(), uBefore + 1) << "five landings in one frame, one sound";
    EXPECT_GE(Debris::GetSoundCoolDown(), 2.0f);
    EXPECT_LT(Debris::GetSoundCoolDown(), 5.0f);

    // A blast in the running game's explosion world throws its kind's pieces (a satchel charge: 40 to 50).
    GLYNT_Explosion_World::Install(&GLYNT_Explosion_GameWorld::GetInstance());
    GLYNT_Explosion_System::SpawnDebris(Tevra_Vector_3(0.0f, -0.2f, 0.0f), 40, 50, 20.0f, 30.0f, 1.0f, 2.0f);
    GLYNT_Explosion_World::Install(nullptr);
    EXPECT_GE(Debris::GetNumPieces(), 40u);
    EXPECT_LE(Debris::GetNumPieces(), 50u);
    const u32 uClatters = Debris::GetNumClatters();
    // Thirty frames are one second, less than the shortest cool-down of 2, so landings in this
    // stretch must stay silent.
    for (u32 uFrame = 0; uFrame < 30 && Debris::GetNumPieces() > 0; ++uFrame)
        DebrisFrame();
    EXPECT_EQ(Debris::GetNumClatters(), uClatters) << "still cooling down";
    // With the 30 before, this allows about 7.7 seconds, more than a piece's five. The bound turns
    // a piece that never goes into a failed check instead of an endless loop.
    for (u32 uFrame = 0; uFrame < 200 && Debris::GetNumPieces() > 0; ++uFrame)
        DebrisFrame();
    EXPECT_EQ(Debris::GetNumPieces(), 0u) << "every piece gone within its five seconds";
}
