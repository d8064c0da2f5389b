// The host's own player in a network game as his own machine shows him: his body (which his view stands on) moves
// by his prediction alone, which collides as his server body does, and is guessed ahead in the same box.

#include "GameCoreTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using OwnPlayerView = GameCoreTest;
// The forward key of the default keyboard bindings.
constexpr u32 OPV_FORWARD_KEY = 'w';
} // namespace

TEST_F(OwnPlayerView, TheHostsOwnPlayerWalksOnlyByHisPredictionInHisServerBodysBox)
{
    HostGame();
    const Tevra_Guid uPlayer = Tevra_Network::GetClientID();
    ASSERT_TRUE(RunUntil([uPlayer] {
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
        return pxPlayer && pxPlayer->GetPlayerStateValue() == GLYNT_PLAYERSTATE_PLAYING;
    }));
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    ASSERT_NE(pxController, nullptr);
    const Tevra_Dynamic_Object* pxPrediction = pxController->GetPredictionBody();
    const Tevra_Dynamic_Object* pxServerBody = GLYNT_ServerEntity_Player::FindPlayer(uPlayer)->GetDynamicsBlock();
    ASSERT_NE(pxPrediction, nullptr) << "a network game predicts";
    ASSERT_NE(pxServerBody, nullptr);
    Tevra_Entity_Renderable* pxBody = Tevra_Entity_Renderable::FindEntity(uPlayer, true);
    ASSERT_NE(pxBody, nullptr);
    // The same box: a smaller one let the prediction walk further into a wall than the host allows.
    EXPECT_EQ(pxPrediction->GetCollisionObject(), pxServerBody->GetCollisionObject());

    // A second's walk at 50 frames a second: the body goes forward every frame, never back (the host's updates
    // of it, taken as well, pulled it back and forth between the two); stopped, it stands where the host's body
    // does. The test level has no footstep dust.
    AssertCapture xNoDust;
    Tevra_PC_Input::KeyDown(OPV_FORWARD_KEY);
    Frame(20);
    const Tevra_Vector_3 xStart = pxBody->GetPosition();
    f32 fLastAlong = 0.0f;
    Tevra_Vector_3 xDirection;
    for (u32 u = 0; u < 50; ++u)
    {
        Frame(20);
        const Tevra_Vector_3 xAt = pxBody->GetPosition();
        if (u == 10)
        {
            xDirection = xAt - xStart;
            xDirection.y = 0.0f;
            ASSERT_GT(xDirection.Normalise(), 0.1f) << "he walks";
        }
        if (u < 10)
            continue;
        const f32 fAlong = (xAt - xStart).DotProduct(xDirection);
        EXPECT_GE(fAlong, fLastAlong - 0.001f) << "frame " << u;
        fLastAlong = fAlong;
    }
    EXPECT_GT(fLastAlong, 3.0f);
    // Beyond the newest predicted place the body is guessed on, swept through the world in the same box, so that
    // it does not pass into a wall for a frame and jump back.
    const GLYNT_ClientEntity_Player* pxActor = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    ASSERT_NE(pxActor, nullptr);
    EXPECT_EQ(pxActor->GetInterpolatedShape(), pxPrediction->GetCollisionObject());
    Tevra_PC_Input::KeyUp(OPV_FORWARD_KEY);
    Frames(25, 20);
    const Tevra_Vector_3 xBodyAt = pxBody->GetPosition();
    const Tevra_Vector_3 xHostAt = pxServerBody->GetPosition();
    EXPECT_NEAR(xBodyAt.x, xHostAt.x, 0.01f);
    EXPECT_NEAR(xBodyAt.z, xHostAt.z, 0.01f);
    for (const AssertCapture::Entry& rxEntry : xNoDust.Entries())
        EXPECT_TRUE(rxEntry.xMessage.find("footstep") != std::string::npos ||
                    rxEntry.xMessage.find("No template found") != std::string::npos)
            << rxEntry.xReport;
}
