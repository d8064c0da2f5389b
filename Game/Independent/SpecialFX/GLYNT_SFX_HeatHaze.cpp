/*
 * Ramps one shared level towards a target at a constant rate. HandleMessage turns an on or off
 * message into a target of 1 or 0, SetTargetLevel works out the rate, and Update applies it until
 * the target is reached. Both SetTargetLevel and Update zero the whole state when the level's
 * parameters do not allow the haze.
 */
#include "Game/Independent/SpecialFX/GLYNT_SFX_HeatHaze.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
f32 s_fCurrentLevel = 0.0f;
f32 s_fTargetLevel = 0.0f;
f32 s_fChangeLevelRate = 0.0f;

f32 HeatHazeSign(f32 fValue)
{
    return fValue > 0.0f ? 1.0f : (fValue < 0.0f ? -1.0f : 0.0f);
}
} // namespace

void GLYNT_SFX_HeatHaze::ResetLevels()
{
    s_fCurrentLevel = s_fTargetLevel = s_fChangeLevelRate = 0.0f;
}

void GLYNT_SFX_HeatHaze::SetTargetLevel(f32 fTarget, f32 fSeconds)
{
    if (!GLYNT_GlobalParameters::IsHeatHazeEnabled())
    {
        ResetLevels();
        return;
    }
    // A repeated request for the same target leaves a running ramp alone instead of stretching it
    // over a new period.
    if (fTarget == s_fTargetLevel)
        return;
    s_fTargetLevel = fTarget;
    // A zero time jumps straight to the target and keeps the division below from dividing by zero.
    if (fSeconds == 0.0f)
    {
        s_fChangeLevelRate = 0.0f;
        s_fCurrentLevel = fTarget;
        return;
    }
    // The rate starts from where the level is now, so turning back midway still takes the full
    // time: from 0.4 to 0 in one second is -0.4 per second.
    s_fChangeLevelRate = (fTarget - s_fCurrentLevel) / fSeconds;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_SFX_HeatHaze::Update
//   A step that passes the target (the sign of what is left turns) lands on it and stops the ramp.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_SFX_HeatHaze::Update()
{
    if (!GLYNT_GlobalParameters::IsHeatHazeEnabled())
    {
        ResetLevels();
        return;
    }
    if (s_fCurrentLevel == s_fTargetLevel)
        return;
    TEVRA_VERIFY(HeatHazeSign(s_fTargetLevel - s_fCurrentLevel) == HeatHazeSign(s_fChangeLevelRate),
                 "heat haze level going the wrong way");
    s_fCurrentLevel += s_fChangeLevelRate * Tevra_Timers::GetFrameTime();
    // At 0.95 with rate 1, a 0.1 second frame gives 1.05; what is left is now negative, so the
    // level becomes exactly 1. An exact hit has sign 0, which also differs from the rate's, and
    // ends the ramp too.
    if (HeatHazeSign(s_fTargetLevel - s_fCurrentLevel) != HeatHazeSign(s_fChangeLevelRate))
    {
        s_fCurrentLevel = s_fTargetLevel;
        s_fChangeLevelRate = 0.0f;
    }
}

f32 GLYNT_SFX_HeatHaze::GetCurrentLevel()
{
    return s_fCurrentLevel;
}

f32 GLYNT_SFX_HeatHaze::GetTargetLevel()
{
    return s_fTargetLevel;
}

f32 GLYNT_SFX_HeatHaze::GetChangeLevelRate()
{
    return s_fChangeLevelRate;
}

bool GLYNT_SFX_HeatHaze::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u32 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_HEATHAZE_ON && uId != GLYNT_MSG_HEATHAZE_OFF)
        return false;
    // The id is tested first, so the sender check is made for the two haze messages and not for
    // messages meant for other handlers.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "heat-haze message from a client");
    SetTargetLevel(uId == GLYNT_MSG_HEATHAZE_ON ? 1.0f : 0.0f, 1.0f);
    return true;
}
