// The movement rules on the real dynamics world: speeds, acceleration, jumps, landings and swimming; and the hover
// camera, which is moved by the same rules.

#include "Game/Independent/Player/PlayerTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovement.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <cmath>

namespace
{
using Flag = Tevra_Dynamic_Object;

GLYNT_PlayerCommand Command(f32 fWalk, f32 fStrafe, u16 uButtons, f32 fSeconds)
{
    GLYNT_PlayerCommand xCommand;
    xCommand.SetWalk(fWalk);
    xCommand.SetStrafe(fStrafe);
    xCommand.m_uButtons = uButtons;
    xCommand.SetFrameTime(fSeconds);
    return xCommand;
}

f32 HorizontalSpeed(const Tevra_Dynamic_Object& rxBody)
{
    const Tevra_Vector_3 xDrive = rxBody.GetDriveVelocity();
    return std::sqrt(xDrive.x * xDrive.x + xDrive.z * xDrive.z);
}

class MovementTest : public PlayerTest
{
protected:
    Tevra_Dynamic_Object* Body(const Tevra_Vector_3& xPosition = Tevra_Vector_3(0.0f, -0.01f, 0.0f))
    {
        return AddBody(HumanBox(), xPosition, Flag::FLAG_STEP_UP | Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE);
    }
    // The drive speed one long command gives (over a quarter of a second the acceleration limit is no limit).
    f32 SpeedOf(const GLYNT_PlayerCommand& xCommand)
    {
        Tevra_Dynamic_Object* pxBody = Body();
        f32 fStep = 0.0f;
        f32 fLanding = 0.0f;
        ComputeCommandVelocity(&xCommand, pxBody, fStep, fLanding, false);
        const f32 fSpeed = HorizontalSpeed(*pxBody);
        FreeBody(pxBody);
        return fSpeed;
    }
    // Moves the body by commands of the length until it stands on the ground again.
    void FallToGround(Tevra_Dynamic_Object* pxBody, f32& rfStep, f32& rfAir, f32& rfLanding)
    {
        const GLYNT_PlayerCommand xCommand = Command(0.0f, 0.0f, 0, 0.02f);
        for (u32 u = 0; u < 200 && !(pxBody->HasFlag(Flag::FLAG_ON_GROUND) && rfAir == 0.0f && u > 0); ++u)
        {
            ComputeCommandVelocity(&xCommand, pxBody, rfStep, rfLanding, false);
            MoveBodyForCommand(pxBody, xCommand.GetFrameTime(), rfStep, rfAir, rfLanding);
        }
    }
};
} // namespace

TEST_F(MovementTest, SpeedsFollowThePostureAndTheKindOfGame)
{
    struct Case
    {
        s32 eGameType;
        f32 fWalk;
        f32 fStrafe;
        u16 uButtons;
        f32 fSpeed;
    };
    const Case axCases[] = {
        {GLYNT_GAME_TYPE_DM, 1.0f, 0.0f, 0, 6.0f},
        {GLYNT_GAME_TYPE_DM, -1.0f, 0.0f, 0, 3.6f},
        {GLYNT_GAME_TYPE_DM, 0.0f, 1.0f, 0, 4.8f},
        {GLYNT_GAME_TYPE_DM, 1.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_CROUCH, 4.0f},
        {GLYNT_GAME_TYPE_DM, 1.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_PRONE, 1.0f},
        {GLYNT_GAME_TYPE_DM, 1.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_LEAN, 0.0f},
        {GLYNT_GAME_TYPE_COOP, 1.0f, 0.0f, 0, 4.5f},
        {GLYNT_GAME_TYPE_COOP, 1.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_CROUCH, 2.0f},
        {GLYNT_GAME_TYPE_COOP, 1.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_PRONE, 1.0f},
        {GLYNT_GAME_TYPE_COOP, 0.0f, -1.0f, GLYNT_PlayerCommand::BUTTON_LEAN, 0.0f},
    };
    AssertCapture xCapture; // a campaign game with no profile plays at the plain speed
    for (const Case& rxCase : axCases)
    {
        GLYNT_Core::SetGameTypeID(rxCase.eGameType);
        EXPECT_NEAR(SpeedOf(Command(rxCase.fWalk, rxCase.fStrafe, rxCase.uButtons, 0.25f)), rxCase.fSpeed, 0.03f)
            << "game " << rxCase.eGameType << " walk " << rxCase.fWalk << " strafe " << rxCase.fStrafe << " buttons "
            << rxCase.uButtons;
    }
}

TEST_F(MovementTest, FullSpeedIsReachedAfterSixThirtyFifthsOfASecondAndTheBodyFacesTheCommand)
{
    Tevra_Dynamic_Object* pxBody = Body();
    f32 fStep = 0.0f;
    f32 fLanding = 0.0f;
    GLYNT_PlayerCommand xCommand = Command(1.0f, 0.0f, 0, 0.01f);
    xCommand.SetOrientY(1.0f);
    for (u32 u = 0; u < 17; ++u)
        ComputeCommandVelocity(&xCommand, pxBody, fStep, fLanding, false);
    EXPECT_NEAR(HorizontalSpeed(*pxBody), 35.0f * 0.17f, 0.01f);
    ComputeCommandVelocity(&xCommand, pxBody, fStep, fLanding, false);
    EXPECT_NEAR(HorizontalSpeed(*pxBody), 6.0f, 1e-4f);
    // Forward is the yaw's direction, flat on the ground.
    const Tevra_Vector_3 xDrive = pxBody->GetDriveVelocity();
    EXPECT_NEAR(std::atan2(xDrive.x, xDrive.z), xCommand.GetOrientY(), 1e-3f);
    EXPECT_EQ(xDrive.y, 0.0f);

    // Letting go slows it at 15 m/s per second.
    const GLYNT_PlayerCommand xStop = Command(0.0f, 0.0f, 0, 0.1f);
    ComputeCommandVelocity(&xStop, pxBody, fStep, fLanding, false);
    EXPECT_NEAR(HorizontalSpeed(*pxBody), 4.5f, 1e-3f);
}

TEST_F(MovementTest, AJumpOnlyLeavesTheGroundAndALongFallSlowsTheLanding)
{
    Tevra_Dynamic_Object* pxBody = Body();
    f32 fStep = 0.0f;
    f32 fAir = 0.0f;
    f32 fLanding = 0.0f;
    // Settle on the floor.
    MoveBodyForCommand(pxBody, 0.05f, fStep, fAir, fLanding);
    ASSERT_TRUE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
    const GLYNT_PlayerCommand xJump = Command(0.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_JUMP, 0.02f);
    ComputeCommandVelocity(&xJump, pxBody, fStep, fLanding, false);
    EXPECT_NEAR(pxBody->GetVelocity().y, -3.5f, 1e-5f);
    MoveBodyForCommand(pxBody, 0.1f, fStep, fAir, fLanding);
    ASSERT_FALSE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
    const f32 fRising = pxBody->GetVelocity().y;
    ComputeCommandVelocity(&xJump, pxBody, fStep, fLanding, false);
    EXPECT_EQ(pxBody->GetVelocity().y, fRising); // in the air a jump does nothing
    // A jump of 3.5 m/s is in the air about 0.7 s: more than 0.5, so the landing slows the body.
    FallToGround(pxBody, fStep, fAir, fLanding);
    EXPECT_NEAR(fLanding, 0.3f, 1e-6f);
    const GLYNT_PlayerCommand xRun = Command(1.0f, 0.0f, 0, 0.25f);
    ComputeCommandVelocity(&xRun, pxBody, fStep, fLanding, false);
    EXPECT_NEAR(HorizontalSpeed(*pxBody), 3.0f, 0.03f);
    EXPECT_NEAR(fLanding, 0.05f, 1e-6f);
    ComputeCommandVelocity(&xRun, pxBody, fStep, fLanding, false);
    EXPECT_EQ(fLanding, 0.0f);
    ComputeCommandVelocity(&xRun, pxBody, fStep, fLanding, false);
    EXPECT_NEAR(HorizontalSpeed(*pxBody), 6.0f, 0.03f);

    // A drop of 0.8 m takes 0.4 s: no slow-down.
    Tevra_Dynamic_Object* pxShort = Body(Tevra_Vector_3(5.0f, -0.8f, 0.0f));
    f32 fShortStep = 0.0f;
    f32 fShortAir = 0.0f;
    f32 fShortLanding = 0.0f;
    FallToGround(pxShort, fShortStep, fShortAir, fShortLanding);
    EXPECT_TRUE(pxShort->HasFlag(Flag::FLAG_ON_GROUND));
    EXPECT_EQ(fShortLanding, 0.0f);
}

TEST_F(MovementTest, SwimmingStartsAndEndsAtDifferentDepths)
{
    SetSea(true, -5.0f);
    struct Case
    {
        f32 fDepth;
        bool bSwimmingBefore;
        bool bSwimmingAfter;
    };
    const Case axCases[] = {
        {1.2f, false, false}, {1.2f, true, true}, {1.4f, false, true}, {1.0f, true, false},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Dynamic_Object* pxBody = Body(Tevra_Vector_3(0.0f, -5.0f + rxCase.fDepth, 0.0f));
        pxBody->SetFlag(Flag::FLAG_GRAVITY, !rxCase.bSwimmingBefore);
        f32 fStep = 0.0f;
        f32 fLanding = 0.0f;
        const GLYNT_PlayerCommand xCommand = Command(0.0f, 0.0f, 0, 0.03f);
        ComputeCommandVelocity(&xCommand, pxBody, fStep, fLanding, false);
        EXPECT_EQ(!pxBody->HasFlag(Flag::FLAG_GRAVITY), rxCase.bSwimmingAfter) << "depth " << rxCase.fDepth;
        if (rxCase.bSwimmingAfter)
        {
            // A swimmer below the float depth of 1.1 rises toward it, at most 0.5 m/s; 4 m/s across the water.
            const f32 fRise = (rxCase.fDepth - 1.1f) * 5.0f;
            EXPECT_NEAR(pxBody->GetVelocity().y, -0.5f * (fRise > 1.0f ? 1.0f : fRise), 1e-4f);
            EXPECT_NEAR(GLYNT_PlayerMovementRules::GetCommandSpeed(xCommand, true, false), 4.0f, 0.0f);
        }
        FreeBody(pxBody);
    }
    // Without the sea switch nobody swims.
    SetSea(false, -5.0f);
    Tevra_Dynamic_Object* pxBody = Body(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    pxBody->SetFlag(Flag::FLAG_GRAVITY, false);
    f32 fStep = 0.0f;
    f32 fLanding = 0.0f;
    const GLYNT_PlayerCommand xCommand = Command(0.0f, 0.0f, 0, 0.03f);
    ComputeCommandVelocity(&xCommand, pxBody, fStep, fLanding, false);
    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_GRAVITY));
}

TEST_F(MovementTest, AHoverCameraKeepsItsPostureAndTakesOnlyItsOperatorsCommands)
{
    SetSea(true, -5.0f);
    // The camera's model gives its collision through the game's boxes; its client half is no matter here.
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(GLYNT_BoundingBox_System::GetBoundingBoxForObject);
    const Tevra_Project_Entity::Hooks xPrevious = Tevra_Project_Entity::GetHooks();
    Tevra_Project_Entity::Hooks xHooks = xPrevious;
    xHooks.pfnHandleUntargetedMessage = [](Tevra_Message* pxMessage) { return pxMessage->GetMessageId() != TEVRA_MSG_DESTRUCT; };
    Tevra_Project_Entity::SetHooks(xHooks);
    GLYNT_ServerEntity_HoverCam xCamera(210000, Tevra_Vector_3(0.0f, -5.0f + 1.4f, 0.0f));
    Tevra_Dynamic_Object* pxBody = xCamera.GetDynamicObject();
    ASSERT_TRUE(pxBody);
    pxBody->SetCollisionObject(m_pxHumanShape);
    const Tevra_Guid uOperator = 1000;
    xCamera.SetOperator(uOperator);

    GLYNT_PlayerCommand xCommand = Command(1.0f, 0.0f, GLYNT_PlayerCommand::BUTTON_CROUCH, 0.25f);
    u8 aucData[GLYNT_PlayerCommand::SIZE];
    Tevra_RecordWriter xWriter(aucData, sizeof(aucData));
    xCommand.Write(xWriter);

    // Passed on by the operator's server player on this machine: taken.
    Tevra_Message xForwarded;
    xForwarded.Describe(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_HoverCam, 210000, uOperator, 0.0f, aucData, sizeof(aucData),
                        false);
    EXPECT_TRUE(xCamera.HandleMessage(&xForwarded));
    EXPECT_EQ(xCamera.GetPosture(), 0);
    EXPECT_NEAR(HorizontalSpeed(*pxBody), 4.0f, 0.03f); // the swim rule, as a player's body would
    EXPECT_FALSE(pxBody->HasFlag(Flag::FLAG_GRAVITY));

    // Sent by another player, or by the operator's own machine straight at the camera (which the machine does not
    // own: the network front refuses it): refused.
    pxBody->SetDriveVelocity(Tevra_Vector_3());
    AssertCapture xCapture;
    RemoteReportCapture xReports;
    Tevra_Message xOther;
    xOther.Describe(TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_HoverCam, 210000, uOperator + 1, 0.0f, aucData, sizeof(aucData),
                    false);
    xCamera.HandleMessage(&xOther);
    FakeReceive(1, TEVRA_MSG_CLIENTUPDATE, 210000, 210000, std::vector<u8>(aucData, aucData + sizeof(aucData)), false,
                GLYNTEntityClass_HoverCam);
    Tevra_Network::Update();
    EXPECT_EQ(HorizontalSpeed(*pxBody), 0.0f);
    EXPECT_GE(xCapture.Count(), 1u);
    EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    Tevra_Project_Entity::SetHooks(xPrevious);
}
