/*
 * Packs a vehicle's state into the helicopter records and sends it to the client halves.
 * FillUpdate gathers the fields both messages share; SendUpdate sends them alone, while SendCreate
 * adds the attachment, seats and type. Both senders ask for a message of the record's SIZE first
 * and send nothing if they get none. Otherwise the record is written straight into the message's
 * memory and the vehicle sends it.
 */
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterMessages.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

void GLYNT_HelicopterMessages::FillUpdate(const GLYNT_ServerEntity_Vehicle& rxVehicle, bool bEngineOn,
                                          GLYNT_Helicopter_UpdateData& rxData)
{
    rxData.m_uPhysicalObjectWord = 0;
    rxData.m_uActorBits = rxVehicle.GetUpdateBits();
    // Exit allowed with the engine off gives 1, both together give 3. Read refuses bits outside
    // KNOWN_BITS, so a new bit has to be added there too.
    rxData.m_uBits =
        ((rxVehicle.GetVehicleFlags() & GLYNT_ServerEntity_Vehicle::FLAG_EXIT_ALLOWED) ? GLYNT_Helicopter_UpdateData::BIT_EXIT_ALLOWED
                                                                                         : 0u) |
        (bEngineOn ? GLYNT_Helicopter_UpdateData::BIT_ENGINE_ON : 0u);
    rxVehicle.FillCreateData(rxData.m_xObject);
}

void GLYNT_HelicopterMessages::SendUpdate(const GLYNT_ServerEntity_Vehicle& rxVehicle, bool bEngineOn)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_Helicopter_UpdateData::SIZE,
                                                            rxVehicle.GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Helicopter_UpdateData xData;
    FillUpdate(rxVehicle, bEngineOn, xData);
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_Helicopter_UpdateData::SIZE);
    xData.Write(xWriter);
    rxVehicle.SendToClientEntities(pxMessage);
}

void GLYNT_HelicopterMessages::SendCreate(const GLYNT_ServerEntity_Vehicle& rxVehicle, bool bEngineOn, s32 iType,
                                          Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_Helicopter_CreateData::SIZE,
                                                            rxVehicle.GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Helicopter_CreateData xData;
    FillUpdate(rxVehicle, bEngineOn, xData.m_xUpdate);
    xData.m_xVehicle.m_uAttachedTo = rxVehicle.GetVehicleAttachedTo();
    // Copies MAX_SEATS entries whatever the type's own seat count, which keeps the record at one
    // fixed size.
    for (s32 i = 0; i < GLYNT_ServerEntity_Vehicle::MAX_SEATS; ++i)
        xData.m_xVehicle.m_auSeats[i] = rxVehicle.GetAttachedActorGuid(i);
    xData.m_iType = iType;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_Helicopter_CreateData::SIZE);
    xData.Write(xWriter);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    // A caller who wants every client half passes TEVRA_GUID_CLIENTENTITIES, which becomes the
    // unregistered guid here; passing the unregistered guid directly trips the assert above.
    rxVehicle.SendToClientEntities(pxMessage, uReceiver == TEVRA_GUID_CLIENTENTITIES ? TEVRA_GUID_UNREGISTERED : uReceiver);
}
