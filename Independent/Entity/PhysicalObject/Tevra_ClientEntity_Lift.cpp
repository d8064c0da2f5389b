/*
 * Plays a lift's sounds from its reported states: SetLiftState starts the sound of a change, and
 * Update carries it along and follows it with the loop, both through m_iSoundHandle.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Lift.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_ObjectSound.h"
#include "Independent/Entity/Tevra_Entity_System.h"

namespace
{
using Lift = Tevra_ServerEntity_Lift;
} // namespace

Tevra_ClientEntity_Lift::Tevra_ClientEntity_Lift() : Tevra_ClientEntity_MovingObject("lift")
{
    SetClassification(TevraEntityClass_Lift);
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_Lift::~Tevra_ClientEntity_Lift()
{
    Tevra_ObjectSound::Stop(m_iSoundHandle);
}

void Tevra_ClientEntity_Lift::SetLiftState(eLiftState eNewState)
{
    if (!TEVRA_VERIFY(eNewState != Lift::ALS_NOT_YET_INITIALISED, "Error, should not set lift state to not initialised.") ||
        !TEVRA_VERIFY(eNewState < Lift::NUM_TEVRA_LIFT_STATES, "Unknown lift state"))
        return;
    if (eNewState == m_eLiftState)
        return;
    if (m_eLiftState != Lift::ALS_NOT_YET_INITIALISED)
    {
        // Only two states get this far and they differ, so a change that is not to moving is a
        // stop.
        const u32 uSound = eNewState == Lift::ALS_MOVING ? SOUND_STARTED : SOUND_STOPPED;
        Tevra_ObjectSound::Play(m_iSoundHandle, m_auSoundIDs[uSound], GetPosition(), false);
    }
    m_eLiftState = eNewState;
}

void Tevra_ClientEntity_Lift::Update()
{
    // Follow must stand first in the condition: it also moves the stop sound along, which testing
    // the state first would skip.
    if (!Tevra_ObjectSound::Follow(m_iSoundHandle, GetPosition()) && m_eLiftState == Lift::ALS_MOVING)
        Tevra_ObjectSound::Play(m_iSoundHandle, m_auSoundIDs[SOUND_MOVING_LOOP], GetPosition(), true);
    Tevra_ClientEntity_PhysicalObject::Update();
}
