#pragma once
// Tevra_ClientEntity_PickupObject (classification 8): the client half of a pickup. It keeps the pickup's value as
// the server last reported it (an older report never undoes a newer one) and shows the physical object. The
// collect record (message 56) is taken without effect here: the game's class reacts to it.
//
// Messages: TEVRA_MSG_PICKUP_CLIENTUPDATE (Tevra_PickupRecords.h; no data is taken as nothing to do, another size
// is refused with a report), TEVRA_MSG_PICKUP_COLLECT; the rest go to the static object (destruct included).

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"

class Tevra_ClientEntity_PickupObject : public Tevra_ClientEntity_StaticObject
{
public:
    Tevra_ClientEntity_PickupObject();

    bool HandleMessage(Tevra_Message* pxMessage) override;

    // The value at a server time, unless a newer one was applied (equal times apply).
    void SetPickupValueAt(u32 uValue, f32 fTime);
    u32 GetPickupValue() const { return m_uPickupValue; }

private:
    u32 m_uPickupValue = 0;
    f32 m_fPickupValueTime = 0.0f;
};
