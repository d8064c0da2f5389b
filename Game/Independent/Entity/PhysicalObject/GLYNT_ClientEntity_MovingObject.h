#pragma once
// GLYNT_ClientEntity_MovingObject: the client half of a level object the engine moves (the door, the lift): the
// engine's client half of its kind (its states and sounds) joined to the game's client physical object. A kind
// names its engine client half, its create message and classification, and the sizes of the engine's records and
// of the game messages that carry them (Door/GLYNT_ClientEntity_Door.h, Lift/GLYNT_ClientEntity_Lift.h).
//
// Messages from the host, refused with a report when their size or state is wrong:
//   TEVRA_MSG_CLIENTUPDATE   u32 game word, then the engine's update
//   the kind's create        the engine's create record, u32 game word, reserved
// Others go to the engine half, then the physical object.

#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

class Tevra_Entity_Client;

// Kind: using Engine (the engine's client half), EngineServer (its server half: UPDATE_BYTES, CREATE_BYTES) and
// GameServer (the game's server half: UPDATE_BYTES, CREATE_BYTES); u16 CREATE_MESSAGE, CLASSIFICATION; and the
// report texts CREATE_MESSAGE_CHECK, CLASSIFICATION_CHECK, CREATE_FAILURE.
template <class Kind>
class GLYNT_ClientEntity_MovingObject : public GLYNT_ClientEntity_PhysicalObject,
                                        public virtual Kind::Engine,
                                        public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    using Engine = typename Kind::Engine;

    GLYNT_ClientEntity_MovingObject() = default;

    // The client creation hook's maker for the kind's create message: a message of another kind or classification
    // (one that would build this kind for an entity that is none) is refused with a report and nothing is made. The
    // new half is handed the message.
    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage)
    {
        if (!TEVRA_VERIFY(pxMessage, "pxMessage") ||
            !TEVRA_VERIFY(pxMessage->GetMessageId() == Kind::CREATE_MESSAGE, Kind::CREATE_MESSAGE_CHECK))
            return nullptr;
        if (pxMessage->GetClassification() != Kind::CLASSIFICATION)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, Kind::CLASSIFICATION_CHECK), nullptr;
        GLYNT_ClientEntity_MovingObject* pxObject = TEVRA_NEW GLYNT_ClientEntity_MovingObject();
        if (!TEVRA_VERIFY(pxObject, Kind::CREATE_FAILURE))
            return nullptr;
        pxObject->HandleMessage(pxMessage);
        return pxObject;
    }

    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (!TEVRA_VERIFY(pxMessage, "No message"))
            return false;
        const u16 uId = pxMessage->GetMessageId();
        if (uId == TEVRA_MSG_CLIENTUPDATE)
        {
            if (GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage,
                                                           this->GetMessageTimeStamp(TEVRA_MSG_CLIENTUPDATE)) &&
                pxMessage->GetDataSize() != 0)
                this->ApplyRecord(*pxMessage, Kind::EngineServer::UPDATE_BYTES, 4, Kind::GameServer::UPDATE_BYTES);
            return true;
        }
        if (uId == Kind::CREATE_MESSAGE)
        {
            if (pxMessage->GetDataSize() != 0)
                this->ApplyRecord(*pxMessage, Kind::EngineServer::CREATE_BYTES, 0, Kind::GameServer::CREATE_BYTES);
            return true;
        }
        return Engine::HandleMessage(pxMessage);
    }

    bool ReadCreateData(Tevra_RecordReader& rxReader) override
    {
        return GLYNT_ClientEntity_PhysicalObject::ReadCreateData(rxReader);
    }
};
