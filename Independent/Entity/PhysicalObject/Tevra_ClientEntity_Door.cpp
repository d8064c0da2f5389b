/*
 * Turns the door states reported by the host into sounds. SetDoorState compares the new state with
 * the one held and picks the sound of that change; Update, run afterwards, keeps the sound at the
 * door and starts the loop when the opening or closing sound has ended. Both work through the one
 * handle m_iSoundHandle. Doors are also listed by GUID for FindEntity.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_ObjectSound.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_Entity_System.h"

namespace
{
using Door = Tevra_ServerEntity_Door;

Tevra_EntityKindList<Tevra_ClientEntity_Door, Tevra_ClientEntity_Door::LIST_LOG2_BUCKETS> s_xClientDoors;
} // namespace

Tevra_ClientEntity_Door::Tevra_ClientEntity_Door() : Tevra_ClientEntity_MovingObject("door")
{
    SetClassification(TevraEntityClass_Door);
    // A second door with the same GUID is reported and left out of the list; m_bListed makes the
    // destructor remove only a door that was added.
    if (Tevra_InputRefusal::Verify(!s_xClientDoors.GetList().FindObject(GetGuid()), "door %u already exists in list",
                                   static_cast<unsigned>(GetGuid())))
    {
        s_xClientDoors.Add(this);
        m_bListed = true;
    }
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_Door::~Tevra_ClientEntity_Door()
{
    Tevra_ObjectSound::Stop(m_iSoundHandle);
    if (m_bListed)
        s_xClientDoors.Remove(this);
}

Tevra_ClientEntity_Door* Tevra_ClientEntity_Door::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientDoors.Find(uGuid);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_Door::SetDoorState
//   The first state is taken silently; later changes play the sound of the change.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ClientEntity_Door::SetDoorState(eDoorState eNewState)
{
    if (!TEVRA_VERIFY(eNewState != Door::ADS_NOT_YET_INITIALISED, "Error, should not set door state to not initialised.") ||
        !TEVRA_VERIFY(eNewState < Door::NUM_TEVRA_DOOR_STATES, "Unknown door state"))
        return;
    // Updates repeat the state while nothing changes, so an equal one must stay silent.
    if (eNewState == m_eDoorState)
        return;
    if (m_eDoorState != Door::ADS_NOT_YET_INITIALISED)
    {
        switch (eNewState)
        {
        case Door::ADS_OPEN:
            PlayDoorSound(SOUND_OPENED);
            break;
        case Door::ADS_CLOSED:
            // The state before decides: locked to closed is an unlocking, closing to closed is the
            // door falling shut.
            PlayDoorSound(m_eDoorState == Door::ADS_LOCKED ? SOUND_UNLOCKED : SOUND_CLOSED);
            break;
        case Door::ADS_LOCKED:
            // Only a door already closed plays the lock; one that goes from closing straight to
            // locked plays the closing end instead.
            PlayDoorSound(m_eDoorState == Door::ADS_CLOSED ? SOUND_LOCKED : SOUND_CLOSED);
            break;
        case Door::ADS_OPENING:
            // After a reversal the start sound is skipped: Update finds nothing playing and goes
            // straight to the loop of the new direction.
            if (m_eDoorState == Door::ADS_CLOSING)
                Tevra_ObjectSound::Stop(m_iSoundHandle);
            else
                PlayDoorSound(SOUND_OPENING);
            break;
        case Door::ADS_CLOSING:
            if (m_eDoorState == Door::ADS_OPENING)
                Tevra_ObjectSound::Stop(m_iSoundHandle);
            else
                PlayDoorSound(SOUND_CLOSING);
            break;
        case Door::ADS_OPEN_ATTEMPT_LOCKED:
            PlayDoorSound(SOUND_OPEN_ATTEMPT_LOCKED);
            // As this state is never held, a further report of it passes the equality check above
            // and sounds again.
            return; // the door keeps its state
        default:
            TEVRA_FAIL("Unhandled state");
            return;
        }
    }
    else if (eNewState == Door::ADS_OPEN_ATTEMPT_LOCKED)
    {
        // A first report of an open attempt says only that the door is locked (and at rest).
        m_eDoorState = Door::ADS_LOCKED;
        return;
    }
    // Stored last, because the cases above compare against the old state.
    m_eDoorState = eNewState;
}

// The index is not checked here, unlike in GetSoundID, so callers pass one of the SOUND_
// constants.
void Tevra_ClientEntity_Door::PlayDoorSound(u32 uIndex, bool bLooping)
{
    Tevra_ObjectSound::Play(m_iSoundHandle, m_auSoundIDs[uIndex], GetPosition(), bLooping);
}

void Tevra_ClientEntity_Door::Update()
{
    if (!Tevra_ObjectSound::Follow(m_iSoundHandle, GetPosition()))
    {
        if (m_eDoorState == Door::ADS_OPENING)
            PlayDoorSound(SOUND_OPENING_LOOP, true);
        else if (m_eDoorState == Door::ADS_CLOSING)
            PlayDoorSound(SOUND_CLOSING_LOOP, true);
    }
    Tevra_ClientEntity_PhysicalObject::Update();
}
