#pragma once
// Tevra_ClientEntity_Lift (classification 21): the client half of a lift. It follows the state its server half
// reports and plays the lift's sounds on the changes (the first state plays none): sound 0 when it starts moving,
// then sound 1 looping while it moves, sound 2 when it stops.
//
// Messages from the host, each refused with a report when its size or its state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (60 bytes)   the physical object's 56, then u32 lift state (1 moving, 2 stopped)
//   TEVRA_MSG_LIFT_CREATE (72 bytes)    the update, then the three sound IDs
// Any other message goes to the physical object.

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"

class Tevra_ClientEntity_Lift : public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    using eLiftState = Tevra_ServerEntity_Lift::eLiftState;
    static constexpr u32 NUM_SOUNDS = Tevra_ServerEntity_Lift::NUM_SOUNDS;

    enum : u32
    {
        SOUND_STARTED = 0,
        SOUND_MOVING_LOOP = 1,
        SOUND_STOPPED = 2,
    };

    // Without a GUID: the one the create message is routed for.
    Tevra_ClientEntity_Lift();
    ~Tevra_ClientEntity_Lift() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The playing sound follows the lift; a moving lift loops its sound once the first has ended.
    void Update() override;

    // A state outside 1..2 is reported and changes nothing.
    void SetLiftState(eLiftState eNewState);
    eLiftState GetLiftState() const { return m_eLiftState; }
    u32 GetSoundID(u32 uIndex) const { return uIndex < NUM_SOUNDS ? m_auSoundIDs[uIndex] : 0u; }
    s32 GetSoundHandle() const { return m_iSoundHandle; }

protected:
    // An update (60 bytes) or create record read from the message's data at the offset; the data must hold
    // exactly the total (0: the record alone). Checked whole before anything changes; refused with a report.
    bool ApplyRecord(Tevra_Message& rxMessage, u32 uBytes, u32 uOffset = 0, u32 uTotalBytes = 0);

private:

    u32 m_auSoundIDs[NUM_SOUNDS] = {};
    eLiftState m_eLiftState = Tevra_ServerEntity_Lift::ALS_NOT_YET_INITIALISED;
    s32 m_iSoundHandle = -1;
};
