/*
 * Turns vehicles by steering an angular velocity towards the wanted angles, so they gather and
 * lose speed instead of turning at a fixed rate. The base vehicle does the turning, and the
 * helicopter, boat and wheeled vehicle pass it their own gain and acceleration. The velocity
 * carries over from one TurnTowards call to the next and is saved, so a loaded vehicle can resume
 * a turn midway.
 */
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Timers.h"

#include <cmath>

// The gain is the wanted speed per unit of angle left, and the acceleration caps how fast the
// speed may change.
GLYNT_AI_Movement_Vehicle::GLYNT_AI_Movement_Vehicle(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner,
                                                     f32 fTurnGain, f32 fTurnAcceleration)
    : GLYNT_AI_Movement(pxParentSystem, pxOwner), m_fTurnGain(fTurnGain), m_fTurnAcceleration(fTurnAcceleration)
{
}

// ---- Saved data: after the root's, the angular velocity ---------------------------------------------------------

void GLYNT_AI_Movement_Vehicle::Save(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_AI_Movement::Save(rxCursor);
    rxCursor << m_xAngularVelocity.x << m_xAngularVelocity.y << m_xAngularVelocity.z;
}

// Stops at the first failed read with the outputs perhaps partly filled, so callers pass locals
// and apply them only on true.
bool GLYNT_AI_Movement_Vehicle::ReadVehicleWords(Tevra_Chunk_Stream& rxCursor, BaseWords& rxBase,
                                                 Tevra_Vector_3& rxAngularVelocity)
{
    return ReadBaseWords(rxCursor, rxBase) && ReadFloat(rxCursor, rxAngularVelocity.x) &&
           ReadFloat(rxCursor, rxAngularVelocity.y) && ReadFloat(rxCursor, rxAngularVelocity.z);
}

bool GLYNT_AI_Movement_Vehicle::Load(Tevra_Chunk_Stream& rxCursor)
{
    BaseWords xBase;
    Tevra_Vector_3 xAngularVelocity;
    if (!ReadVehicleWords(rxCursor, xBase, xAngularVelocity))
        return false;
    ApplyBaseWords(xBase);
    m_xAngularVelocity = xAngularVelocity;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Movement_Vehicle::TurnTowards
//   Per axis the angular velocity follows gain x the angle still to turn, changing by at most the acceleration
//   a second; within 0.1 on every axis the angles snap to the target and the turn stops.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Movement_Vehicle::TurnTowards(const Tevra_Euler_3& xTarget, bool bInstantly)
{
    if (bInstantly)
    {
        m_xCurrentAngles = xTarget;
        // Without this, speed left from an earlier turn would carry into the next gradual one.
        m_xAngularVelocity = Tevra_Vector_3();
        return true;
    }
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // With gain 4, acceleration 4 pi, a frame of 0.1 seconds and 0.5 left to turn from rest, the
    // wanted speed is 2 but the change is capped at about 1.26. The angle moves about 0.13,
    // leaving 0.37, so the axis is not there yet.
    const f32 fMaxChange = m_fTurnAcceleration * fFrameTime;
    f32* const apfAngle[3] = {&m_xCurrentAngles.x, &m_xCurrentAngles.y, &m_xCurrentAngles.z};
    f32* const apfVelocity[3] = {&m_xAngularVelocity.x, &m_xAngularVelocity.y, &m_xAngularVelocity.z};
    const f32 afTarget[3] = {xTarget.x, xTarget.y, xTarget.z};
    bool bReached = true;
    for (u32 uAxis = 0; uAxis < 3; ++uAxis)
    {
        const f32 fWanted = m_fTurnGain * AngleDifference(*apfAngle[uAxis], afTarget[uAxis]);
        const f32 fChange = fWanted - *apfVelocity[uAxis];
        *apfVelocity[uAxis] += fChange > fMaxChange ? fMaxChange : (fChange < -fMaxChange ? -fMaxChange : fChange);
        *apfAngle[uAxis] += *apfVelocity[uAxis] * fFrameTime;
        // Tested after the step, and negated so that a NaN angle counts as not reached. An axis
        // already near its target is still steered until all three are near in the same call.
        if (!(std::fabs(AngleDifference(*apfAngle[uAxis], afTarget[uAxis])) < REACHED_TOLERANCE))
            bReached = false;
    }
    if (!bReached)
        return false;
    m_xCurrentAngles = xTarget;
    m_xAngularVelocity = Tevra_Vector_3();
    return true;
}

// ---- The helicopter: the align flag is saved before the vehicle's words -----------------------------------------

GLYNT_AI_Movement_Helicopter::GLYNT_AI_Movement_Helicopter(GLYNT_AI_System* pxParentSystem,
                                                           GLYNT_ServerEntity_Actor* pxOwner)
    : GLYNT_AI_Movement_Vehicle(pxParentSystem, pxOwner, 1.0f, Tevra_Maths::PI)
{
}

void GLYNT_AI_Movement_Helicopter::Save(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << static_cast<u32>(m_bAlign ? 1u : 0u);
    GLYNT_AI_Movement_Vehicle::Save(rxCursor);
}

bool GLYNT_AI_Movement_Helicopter::Load(Tevra_Chunk_Stream& rxCursor)
{
    u32 uAlign = 0;
    BaseWords xBase;
    Tevra_Vector_3 xAngularVelocity;
    // A flag above 1 fails before the rest is read, and the members change only once every read
    // has worked.
    if (!ReadWord(rxCursor, uAlign) || uAlign > 1 || !ReadVehicleWords(rxCursor, xBase, xAngularVelocity))
        return false;
    m_bAlign = uAlign != 0;
    ApplyBaseWords(xBase);
    m_xAngularVelocity = xAngularVelocity;
    return true;
}

// ---- The boat and the wheeled vehicle ---------------------------------------------------------------------------

GLYNT_AI_Movement_Boat::GLYNT_AI_Movement_Boat(GLYNT_AI_System* pxParentSystem, GLYNT_ServerEntity_Actor* pxOwner,
                                               s32 iBoatType)
    : GLYNT_AI_Movement_Vehicle(pxParentSystem, pxOwner, iBoatType == FAST_BOAT_TYPE ? 5.0f : 1.0f,
                                Tevra_Maths::PI)
{
}

// Four times the helicopter's gain and acceleration: 0.5 off asks for a speed of 2 instead of 0.5,
// and either could be reached from rest in about 0.16 seconds.
GLYNT_AI_Movement_WheeledVehicle::GLYNT_AI_Movement_WheeledVehicle(GLYNT_AI_System* pxParentSystem,
                                                                   GLYNT_ServerEntity_Actor* pxOwner)
    : GLYNT_AI_Movement_Vehicle(pxParentSystem, pxOwner, 4.0f, 4.0f * Tevra_Maths::PI)
{
}
