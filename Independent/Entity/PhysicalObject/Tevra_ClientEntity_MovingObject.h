#pragma once
// Tevra_ClientEntity_MovingObject: what the client halves of the door and the lift share: the update and create
// records their server half sends, read and checked whole before anything changes, and the sound IDs the create
// record names. A kind names its server half (UPDATE_BYTES, CREATE_BYTES, NUM_SOUNDS), its create message and the
// end of its states (state 0 is "not yet initialised"), and gives the word its reports call it by
// (Tevra_ClientEntity_Door.h, Tevra_ClientEntity_Lift.h).
//
// Messages from the host, each refused with a report when its size or its state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (UPDATE_BYTES)   the physical object's 56, then u32 state
//   the kind's create (CREATE_BYTES)        the update, then the sound IDs
// Any other message goes to the physical object.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <algorithm>
#include <iterator>
#include <string>

template <class Server, u16 CREATE_MESSAGE, u32 NUM_STATES>
class Tevra_ClientEntity_MovingObject : public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    static constexpr u32 NUM_SOUNDS = Server::NUM_SOUNDS;

    // pcKind: the word the reports call the kind by (a literal).
    explicit Tevra_ClientEntity_MovingObject(const char* pcKind) : m_pcKind(pcKind) {}

    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (!TEVRA_VERIFY(pxMessage, "No message"))
            return false;
        const u16 uId = pxMessage->GetMessageId();
        if (uId == TEVRA_MSG_CLIENTUPDATE)
        {
            ApplyRecord(*pxMessage, Server::UPDATE_BYTES);
            return true;
        }
        if (uId == CREATE_MESSAGE)
        {
            ApplyRecord(*pxMessage, Server::CREATE_BYTES);
            return true;
        }
        return Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
    }

    u32 GetSoundID(u32 uIndex) const { return uIndex < NUM_SOUNDS ? m_auSoundIDs[uIndex] : 0u; }

protected:
    // An update or create record read from the message's data at the offset; the data must hold exactly the total
    // (0: the record alone). Checked whole before anything changes; refused with a report.
    bool ApplyRecord(Tevra_Message& rxMessage, u32 uBytes, u32 uOffset = 0, u32 uTotalBytes = 0)
    {
        if (rxMessage.GetDataSize() != (uTotalBytes != 0 ? uTotalBytes : uBytes) ||
            uOffset + uBytes > rxMessage.GetDataSize())
            return Refuse(rxMessage, std::string(m_pcKind) + " message of the wrong size");
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()) + uOffset, uBytes);
        Tevra_PhysicalObjectUpdate xRecord;
        xRecord.Read(xReader);
        const u32 uState = xReader.ReadU32();
        u32 auSounds[NUM_SOUNDS] = {};
        const bool bCreate = uBytes == Server::CREATE_BYTES;
        if (bCreate)
        {
            for (u32& ruSound : auSounds)
                ruSound = xReader.ReadU32();
        }
        if (xReader.Failed())
            return Refuse(rxMessage, std::string(m_pcKind) + " message cut short");
        if (uState == 0 || uState >= NUM_STATES)
            return Refuse(rxMessage,
                          "The " + std::string(m_pcKind) + " state should be initialised in a create message");
        if (bCreate)
            std::copy(std::begin(auSounds), std::end(auSounds), m_auSoundIDs);
        TakeState(uState);
        ApplyClientUpdate(xRecord, rxMessage.GetSentTime(), true);
        return true;
    }

    // The state a record holds, one of the kind's (checked).
    virtual void TakeState(u32 uState) = 0;

    u32 m_auSoundIDs[NUM_SOUNDS] = {};

private:
    const char* m_pcKind;

    static bool Refuse(const Tevra_Message& rxMessage, const std::string& rxReason)
    {
        return Tevra_Network_SenderCheck::Refuse(rxMessage, rxReason.c_str());
    }
};
