/*
 * Turns one player command into the motion of a dynamics body, then keeps the slow-down timers
 * which that motion causes. ComputeCommandVelocity sets swim state, orientation and drive
 * velocity; MoveBodyForCommand carries the body through the world and has the timers updated from
 * its ground and step flags. Timers started after one move weaken the walk and strafe of later
 * commands. No state is kept here, so the caller must pass each body's own timers every time.
 */
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovement.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

using namespace GLYNT_PlayerMovementRules;

namespace
{
using Flag = Tevra_Dynamic_Object;

// Campaign statistic 1 of the current profile: the speed statistic.
constexpr u32 SPEED_STATISTIC = 1;

// Outside a campaign the statistic is passed as 0, so a profile's progress has no say in the speed
// there.
f32 GetSpeedModifier(bool bCampaign)
{
    if (!bCampaign)
        return GLYNT_Weapon_Availability::GetPlayerSpeedModifier(false, 0);
    const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    // There is one campaign type, so every campaign game reads slot 0 (co-operative games included). A host
    // with no profile (a dedicated server) has no statistic and plays at the plain speed.
    u32 uStatistic = 0;
    if (rxCoreData.DoesProfileExist(rxCoreData.GetCurrentProfile()))
        uStatistic = rxCoreData.GetCampaignStat(0, SPEED_STATISTIC, true);
    return GLYNT_Weapon_Availability::GetPlayerSpeedModifier(true, uStatistic);
}

f32 CountDown(f32 fTimer, f32 fSeconds)
{
    const f32 fLeft = fTimer - fSeconds;
    return fLeft > 0.0f ? fLeft : 0.0f;
}

void UpdateSwimState(Tevra_Dynamic_Object& rxBody)
{
    if (!GLYNT_GlobalParameters::IsSeaEnabled())
    {
        // Without a sea the body must walk; gravity is restored here so that a body which was
        // swimming is not left weightless.
        rxBody.SetFlag(Flag::FLAG_GRAVITY, true);
        return;
    }
    const f32 fSeaHeight = GLYNT_GlobalParameters::GetSeaHeight();
    const f32 fY = rxBody.GetPosition().y;
    const bool bSwimming = !rxBody.HasFlag(Flag::FLAG_GRAVITY);
    // The two depths differ so that a body bobbing at the surface does not flip state with every
    // command. With the sea at y = 10, swimming starts beyond 11.3 and ends above the 11.1 level;
    // in between, the present state stays.
    if (!bSwimming && fY > fSeaHeight + SWIM_START_DEPTH)
        rxBody.SetFlag(Flag::FLAG_GRAVITY, false);
    else if (bSwimming && fY < fSeaHeight + SWIM_END_DEPTH)
        rxBody.SetFlag(Flag::FLAG_GRAVITY, true);
}

Tevra_Vector_3 Column(const Tevra_Matrix& xMatrix, u32 uColumn)
{
    return Tevra_Vector_3(xMatrix.Get(0, uColumn), xMatrix.Get(1, uColumn), xMatrix.Get(2, uColumn));
}
} // namespace

f32 GLYNT_PlayerMovementRules::GetCommandSpeed(const GLYNT_PlayerCommand& xCommand, bool bSwimming, bool bCampaign)
{
    // The order of the tests is the priority: leaning beats everything, swimming beats posture,
    // and crouch beats prone when both buttons are held.
    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_LEAN))
        return 0.0f;
    const u32 uKind = bCampaign ? 1 : 0;
    if (bSwimming)
        return SWIM_SPEED[uKind];
    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_CROUCH))
        return CROUCHED_SPEED[uKind];
    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_PRONE))
        return PRONE_SPEED;
    return STANDING_SPEED[uKind];
}

// ---------------------------------------------------------------------------------------------------------------
// ComputeCommandVelocity
// ---------------------------------------------------------------------------------------------------------------
void ComputeCommandVelocity(const GLYNT_PlayerCommand* pxCommand, Tevra_Dynamic_Object* pxBody, f32& rfStepTimer,
                            f32& rfLandingTimer, bool bSkipSwimUpdate)
{
    if (!TEVRA_VERIFY(pxCommand, "We should have a command message") || !pxBody)
        return;
    const GLYNT_PlayerCommand& xCommand = *pxCommand;
    const f32 fDuration = xCommand.GetFrameTime();

    if (!bSkipSwimUpdate)
        UpdateSwimState(*pxBody);
    // The gravity flag is the only store of the swim state, so a skipped update leaves the earlier
    // answer in force.
    const bool bSwimming = !pxBody->HasFlag(Flag::FLAG_GRAVITY);

    pxBody->SetOrientationFromEuler(xCommand.GetOrientX(), xCommand.GetOrientY(), 0.0f);
    const Tevra_Matrix& xOrientation = pxBody->GetOrientation();
    Tevra_Vector_3 xForward = Column(xOrientation, 2);
    Tevra_Vector_3 xRight = Column(xOrientation, 0);
    // A walker's forward axis is flattened and then normalised, so looking up or down does not
    // slow the walk. A swimmer keeps the vertical part and so swims where the body looks.
    if (!bSwimming)
        xForward.y = 0.0f;
    xRight.y = 0.0f;
    xForward.Normalise();
    xRight.Normalise();

    f32 fWalk = xCommand.GetWalk();
    f32 fStrafe = xCommand.GetStrafe() * STRAFE_FACTOR;
    if (fWalk < 0.0f)
        fWalk *= BACKWARDS_FACTOR;
    // The slow-down applies before the timer falls, so a command in which the timer runs out is
    // still slowed as a whole. Both slow-downs can act together: 0.8 x 0.5 leaves 0.4.
    if (rfStepTimer > 0.0f)
    {
        fWalk *= STEP_SLOWDOWN_FACTOR;
        fStrafe *= STEP_SLOWDOWN_FACTOR;
        rfStepTimer = CountDown(rfStepTimer, fDuration);
    }
    if (rfLandingTimer > 0.0f)
    {
        fWalk *= LANDING_SLOWDOWN_FACTOR;
        fStrafe *= LANDING_SLOWDOWN_FACTOR;
        rfLandingTimer = CountDown(rfLandingTimer, fDuration);
    }

    const bool bCampaign = GLYNT_GameContext::GetIsCampaign();
    const f32 fSpeed = GetCommandSpeed(xCommand, bSwimming, bCampaign) * GetSpeedModifier(bCampaign);
    const Tevra_Vector_3 xTarget = xForward * (fSpeed * fWalk) + xRight * (fSpeed * fStrafe);

    if (bSwimming)
    {
        f32 fRise = 0.0f;
        // A swimmer with no vertical drive floats up, more slowly near the surface. At 0.1 below
        // the swim end depth the gain gives 0.5, so the rise is 0.25 m/s; from 0.2 on it is the
        // full 0.5. The result is negative because y grows downwards.
        if (xTarget.y == 0.0f)
        {
            f32 fDepth = (pxBody->GetPosition().y - (GLYNT_GlobalParameters::GetSeaHeight() + SWIM_END_DEPTH)) *
                         SWIM_RISE_GAIN;
            fDepth = fDepth < 0.0f ? 0.0f : (fDepth > 1.0f ? 1.0f : fDepth);
            fRise = -SWIM_RISE_SPEED * fDepth;
        }
        pxBody->SetVelocity(Tevra_Vector_3(0.0f, fRise, 0.0f));
    }

    const bool bMoving = xTarget.x != 0.0f || xTarget.y != 0.0f || xTarget.z != 0.0f;
    // A 100 ms command may change the drive by 3.5 m/s, so from rest toward 6 the body reaches
    // 3.5, then 6. The change is scaled as a vector, which keeps its direction. If nothing has to
    // change, the test below is false and the division by zero is not reached.
    const f32 fLargestChange = (bMoving ? ACCELERATION_MOVING : ACCELERATION_STOPPING) * fDuration;
    const Tevra_Vector_3 xCurrent = pxBody->GetDriveVelocity();
    Tevra_Vector_3 xDelta = xTarget - xCurrent;
    const f32 fChange = xDelta.Magnitude();
    if (fChange > fLargestChange)
        xDelta = xDelta * (fLargestChange / fChange);
    pxBody->SetDriveVelocity(xCurrent + xDelta);

    if (xCommand.HasButton(GLYNT_PlayerCommand::BUTTON_JUMP) &&
        (pxBody->HasFlag(Flag::FLAG_ON_GROUND) || pxBody->HasFlag(Flag::FLAG_FLAT_GROUND)))
    {
        Tevra_Vector_3 xVelocity = pxBody->GetVelocity();
        // Upwards is negative: a body falling at 1 leaves at -2.5, while one already rising at 1
        // would get -4.5 and is held to -3.5.
        const f32 fJumped = xVelocity.y - JUMP_SPEED;
        xVelocity.y = fJumped > -JUMP_SPEED ? fJumped : -JUMP_SPEED;
        pxBody->SetVelocity(xVelocity);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// MoveBodyForCommand
// ---------------------------------------------------------------------------------------------------------------
void MoveBodyForCommand(Tevra_Dynamic_Object* pxBody, f32 fSeconds, f32& rfStepTimer, f32& rfAirborneTime,
                        f32& rfLandingTimer)
{
    if (!pxBody)
        return;
    // The move must come first, since the timers are taken from the flags the body has afterwards.
    Tevra_Dynamics_System::UpdateExcludedObject(pxBody, fSeconds);
    UpdateMovementTimers(pxBody, fSeconds, rfStepTimer, rfAirborneTime, rfLandingTimer);
}

void UpdateMovementTimers(const Tevra_Dynamic_Object* pxBody, f32 fSeconds, f32& rfStepTimer, f32& rfAirborneTime,
                          f32& rfLandingTimer)
{
    if (!pxBody)
        return;
    bool bLanding = false;
    if (!pxBody->HasFlag(Flag::FLAG_ON_GROUND) && !pxBody->HasFlag(Flag::FLAG_WAS_ON_GROUND))
    {
        rfAirborneTime += fSeconds;
    }
    else
    {
        // The airborne time is compared before it is cleared; the other way round, no landing
        // would be noticed.
        bLanding = rfAirborneTime > LANDING_AIRBORNE_TIME;
        rfAirborneTime = 0.0f;
    }
    if (pxBody->HasFlag(Flag::FLAG_STEPPED_UP))
        rfStepTimer = STEP_SLOWDOWN_TIME;
    if (bLanding)
        rfLandingTimer = LANDING_SLOWDOWN_TIME;
}
