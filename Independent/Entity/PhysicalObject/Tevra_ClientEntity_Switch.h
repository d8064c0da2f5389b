#pragma once
// Tevra_ClientEntity_Switch (classification 23): the client half of a switch. It plays the use sound when the time
// since use it is told falls (one or more uses since the last update), and the refusal sound when an update
// carries the refused flag.
//
// Messages from the host, each refused with a report when its size is wrong:
//   TEVRA_MSG_CLIENTUPDATE (64 bytes)   the physical object's 56, then f32 time since use and u32 switch flags
//   TEVRA_MSG_SWITCH_CREATE (72 bytes)  the update, then sound 0 (use) and sound 1 (refused)
// Any other message goes to the static object.

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"

struct Tevra_PhysicalObjectUpdate;

class Tevra_ClientEntity_Switch : public virtual Tevra_ClientEntity_StaticObject
{
public:
    static constexpr u32 NUM_SOUNDS = 2;
    enum : u32
    {
        SOUND_USED = 0,
        SOUND_REFUSED = 1,
    };

    Tevra_ClientEntity_Switch();

    bool HandleMessage(Tevra_Message* pxMessage) override;

    // The two sounds and the time since use, then the physical object's part at the server time.
    virtual void ApplyCreateMessage(const Tevra_PhysicalObjectUpdate& xObject, f32 fTimeSinceUse, const u32* puSounds,
                                    f32 fTime);

    u32 GetSoundID(u32 uIndex) const { return uIndex < NUM_SOUNDS ? m_auSoundIDs[uIndex] : 0u; }
    f32 GetTimeSinceUse() const { return m_fTimeSinceUse; }

protected:
    void SetTimeSinceUse(f32 fTimeSinceUse) { m_fTimeSinceUse = fTimeSinceUse; }
    // A one-shot at the switch's place (sound ID 0: none).
    virtual void PlaySound(u32 uIndex);

private:
    u32 m_auSoundIDs[NUM_SOUNDS] = {};
    f32 m_fTimeSinceUse = 100.0f;
};
