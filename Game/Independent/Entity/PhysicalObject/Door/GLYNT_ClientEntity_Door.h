#pragma once
// GLYNT_ClientEntity_Door (classification 19): the client half of the game's door: the engine's client door (its
// states and sounds) joined to the game's client physical object.
//
// Messages from the host, refused with a report when their size or state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (64 bytes)   u32 game word, then the engine door's 60-byte update
//   TEVRA_MSG_DOOR_CREATE (104 bytes)   the engine door's 96-byte create record, u32 game word, reserved
// Others go to the engine door, then the physical object.

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"

class Tevra_Entity_Client;

class GLYNT_ClientEntity_Door : public GLYNT_ClientEntity_PhysicalObject,
                                public virtual Tevra_ClientEntity_Door,
                                public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    GLYNT_ClientEntity_Door();

    // The client creation hook's maker for TEVRA_MSG_DOOR_CREATE: a message of another kind or classification
    // is refused with a report and nothing is made. The new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool ReadCreateData(Tevra_RecordReader& rxReader) override
    {
        return GLYNT_ClientEntity_PhysicalObject::ReadCreateData(rxReader);
    }
};
