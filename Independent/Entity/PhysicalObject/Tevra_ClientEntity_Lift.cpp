#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Lift.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_ObjectSound.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
using Lift = Tevra_ServerEntity_Lift;
} // namespace

Tevra_ClientEntity_Lift::Tevra_ClientEntity_Lift()
{
    SetClassification(TevraEntityClass_Lift);
    Tevra_Entity_System::AddClientUpdateable(this);
}

Tevra_ClientEntity_Lift::~Tevra_ClientEntity_Lift()
{
    Tevra_ObjectSound::Stop(m_iSoundHandle);
}

bool Tevra_ClientEntity_Lift::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
        ApplyRecord(*pxMessage, Lift::UPDATE_BYTES);
        return true;
    case TEVRA_MSG_LIFT_CREATE:
        ApplyRecord(*pxMessage, Lift::CREATE_BYTES);
        return true;
    default:
        return Tevra_ClientEntity_PhysicalObject::HandleMessage(pxMessage);
    }
}

// The record is read and checked whole before anything changes.
bool Tevra_ClientEntity_Lift::ApplyRecord(Tevra_Message& rxMessage, u32 uBytes, u32 uOffset, u32 uTotalBytes)
{
    if (rxMessage.GetDataSize() != (uTotalBytes != 0 ? uTotalBytes : uBytes) || uOffset + uBytes > rxMessage.GetDataSize())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "lift message of the wrong size");
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()) + uOffset, uBytes);
    Tevra_PhysicalObjectUpdate xRecord;
    xRecord.Read(xReader);
    const u32 uState = xReader.ReadU32();
    u32 auSounds[NUM_SOUNDS] = {};
    const bool bCreate = uBytes == Lift::CREATE_BYTES;
    if (bCreate)
    {
        for (u32& ruSound : auSounds)
            ruSound = xReader.ReadU32();
    }
    if (xReader.Failed())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "lift message cut short");
    if (uState == Lift::ALS_NOT_YET_INITIALISED || uState >= Lift::NUM_TEVRA_LIFT_STATES)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "The lift state should be initialised in a create message");
    if (bCreate)
        std::copy(std::begin(auSounds), std::end(auSounds), m_auSoundIDs);
    SetLiftState(static_cast<eLiftState>(uState));
    ApplyClientUpdate(xRecord, rxMessage.GetSentTime(), true);
    return true;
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
        const u32 uSound = eNewState == Lift::ALS_MOVING ? SOUND_STARTED : SOUND_STOPPED;
        Tevra_ObjectSound::Play(m_iSoundHandle, m_auSoundIDs[uSound], GetPosition(), false);
    }
    m_eLiftState = eNewState;
}

void Tevra_ClientEntity_Lift::Update()
{
    if (!Tevra_ObjectSound::Follow(m_iSoundHandle, GetPosition()) && m_eLiftState == Lift::ALS_MOVING)
        Tevra_ObjectSound::Play(m_iSoundHandle, m_auSoundIDs[SOUND_MOVING_LOOP], GetPosition(), true);
    Tevra_ClientEntity_PhysicalObject::Update();
}
