#pragma once
// Tevra_ClientEntity_Door (classification 19): the client half of a door. It follows the state its server half
// reports and plays the door's nine sounds on the changes (the first state, from the create message or the first
// update, plays none): opening starts, then loops while opening, opened; closing starts, loops, closed; locked;
// unlocked; an open attempt on a locked door (which leaves the state as it was). A reversal mid-way stops the
// sound that plays.
//
// Messages from the host, each refused with a report when its size or its state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (60 bytes)   the physical object's 56, then u32 door state (1..6)
//   TEVRA_MSG_DOOR_CREATE (96 bytes)    the update, then the nine sound IDs
// Any other message goes to the physical object (destruct, hide, animation).

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_MovingObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"

class Tevra_ClientEntity_Door : public Tevra_ClientEntity_MovingObject<Tevra_ServerEntity_Door, TEVRA_MSG_DOOR_CREATE,
                                                                       Tevra_ServerEntity_Door::NUM_TEVRA_DOOR_STATES>
{
public:
    using eDoorState = Tevra_ServerEntity_Door::eDoorState;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    enum : u32
    {
        SOUND_OPENING = 0,
        SOUND_OPENING_LOOP = 1,
        SOUND_OPENED = 2,
        SOUND_CLOSING = 3,
        SOUND_CLOSING_LOOP = 4,
        SOUND_CLOSED = 5,
        SOUND_LOCKED = 6,
        SOUND_UNLOCKED = 7,
        SOUND_OPEN_ATTEMPT_LOCKED = 8,
    };

    // Without a GUID: the one the create message is routed for.
    Tevra_ClientEntity_Door();
    ~Tevra_ClientEntity_Door() override;

    // The playing sound follows the door; opening and closing loop their sound once the first has ended.
    void Update() override;

    // A state outside 1..6 is reported and changes nothing.
    void SetDoorState(eDoorState eNewState);
    eDoorState GetDoorState() const { return m_eDoorState; }
    // The sound playing now, -1 for none.
    s32 GetSoundHandle() const { return m_iSoundHandle; }

    static Tevra_ClientEntity_Door* FindEntity(Tevra_Guid uGuid);

protected:
    void TakeState(u32 uState) override { SetDoorState(static_cast<eDoorState>(uState)); }

private:
    void PlayDoorSound(u32 uIndex, bool bLooping = false);

    eDoorState m_eDoorState = Tevra_ServerEntity_Door::ADS_NOT_YET_INITIALISED;
    s32 m_iSoundHandle = -1;
    bool m_bListed = false;
};
