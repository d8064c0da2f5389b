#pragma once
// The movement rules: how one player command moves a body of the dynamics world. The same two functions move the
// host's authoritative body of a player, the client's prediction body and its replays, and a hover camera, so a
// command gives the same result wherever it is applied.
//
// A body walks (gravity on) or swims (gravity off). Below the sea level by more than 1.3 a walker starts to
// swim; a swimmer above 1.1 below it walks again (y grows downwards, so "below" is a larger y). The command sets
// the body's orientation and its drive velocity: the speed of the posture and kind of game along the walk and
// strafe axes (walking backwards x 0.6, strafing x 0.8), changed by at most 35 m/s per second toward a target
// (15 toward standing still). Climbing a step slows the body (x 0.8) for 0.3 s, landing after more than 0.5 s in
// the air (x 0.5) for 0.3 s. A jump on the ground adds 3.5 m/s upwards, to at most 3.5.
//
// The caller keeps the three timers of each body (step slow-down, airborne time, landing slow-down), all 0 at
// the start.

#include "Independent/Core/Tevra_Types.h"

struct GLYNT_PlayerCommand;
class Tevra_Dynamic_Object;

namespace GLYNT_PlayerMovementRules
{
constexpr f32 SWIM_START_DEPTH = 1.3f;
constexpr f32 SWIM_END_DEPTH = 1.1f;
constexpr f32 BACKWARDS_FACTOR = 0.6f;
constexpr f32 STRAFE_FACTOR = 0.8f;
constexpr f32 STEP_SLOWDOWN_FACTOR = 0.8f;
constexpr f32 STEP_SLOWDOWN_TIME = 0.3f;
constexpr f32 LANDING_SLOWDOWN_FACTOR = 0.5f;
constexpr f32 LANDING_SLOWDOWN_TIME = 0.3f;
constexpr f32 LANDING_AIRBORNE_TIME = 0.5f;
constexpr f32 SWIM_SPEED[2] = {4.0f, 3.0f};      // other games, campaign games
constexpr f32 STANDING_SPEED[2] = {6.0f, 4.5f};
constexpr f32 CROUCHED_SPEED[2] = {4.0f, 2.0f};
constexpr f32 PRONE_SPEED = 1.0f;
constexpr f32 ACCELERATION_MOVING = 35.0f;
constexpr f32 ACCELERATION_STOPPING = 15.0f;
constexpr f32 SWIM_RISE_GAIN = 5.0f;
constexpr f32 SWIM_RISE_SPEED = 0.5f;
constexpr f32 JUMP_SPEED = 3.5f;

// The speed of the command's posture and game kind before the speed modifier; 0 while leaning.
f32 GetCommandSpeed(const GLYNT_PlayerCommand& xCommand, bool bSwimming, bool bCampaign);
} // namespace GLYNT_PlayerMovementRules

// Sets the body's swim state (unless skipped), orientation, drive velocity and, for a swimmer or a jump, its
// velocity. The slow-down timers fall by the command's duration. No command is reported; no body does nothing.
void ComputeCommandVelocity(const GLYNT_PlayerCommand* pxCommand, Tevra_Dynamic_Object* pxBody, f32& rfStepTimer,
                            f32& rfLandingTimer, bool bSkipSwimUpdate);

// The timers after the body moved for the seconds: airborne time, and the step and landing slow-downs it starts.
void UpdateMovementTimers(const Tevra_Dynamic_Object* pxBody, f32 fSeconds, f32& rfStepTimer, f32& rfAirborneTime,
                          f32& rfLandingTimer);

// Moves the body (a dynamic block moved by its owner) through the world for the seconds, then updates the timers.
void MoveBodyForCommand(Tevra_Dynamic_Object* pxBody, f32 fSeconds, f32& rfStepTimer, f32& rfAirborneTime,
                        f32& rfLandingTimer);
