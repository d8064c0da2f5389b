#pragma once
// Tevra_ClientEntity_Lift (classification 21): the client half of a lift. It follows the state its server half
// reports and plays the lift's sounds on the changes (the first state plays none): sound 0 when it starts moving,
// then sound 1 looping while it moves, sound 2 when it stops.
//
// Messages from the host, each refused with a report when its size or its state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (60 bytes)   the physical object's 56, then u32 lift state (1 moving, 2 stopped)
//   TEVRA_MSG_LIFT_CREATE (72 bytes)    the update, then the three sound IDs
// Any other message goes to the physical object.

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_MovingObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"

class Tevra_ClientEntity_Lift : public Tevra_ClientEntity_MovingObject<Tevra_ServerEntity_Lift, TEVRA_MSG_LIFT_CREATE,
                                                                       Tevra_ServerEntity_Lift::NUM_TEVRA_LIFT_STATES>
{
public:
    using eLiftState = Tevra_ServerEntity_Lift::eLiftState;

    enum : u32
    {
        SOUND_STARTED = 0,
        SOUND_MOVING_LOOP = 1,
        SOUND_STOPPED = 2,
    };

    // Without a GUID: the one the create message is routed for.
    Tevra_ClientEntity_Lift();
    ~Tevra_ClientEntity_Lift() override;

    // The playing sound follows the lift; a moving lift loops its sound once the first has ended.
    void Update() override;

    // A state outside 1..2 is reported and changes nothing.
    void SetLiftState(eLiftState eNewState);
    eLiftState GetLiftState() const { return m_eLiftState; }
    s32 GetSoundHandle() const { return m_iSoundHandle; }

protected:
    void TakeState(u32 uState) override { SetLiftState(static_cast<eLiftState>(uState)); }

private:
    eLiftState m_eLiftState = Tevra_ServerEntity_Lift::ALS_NOT_YET_INITIALISED;
    s32 m_iSoundHandle = -1;
};
