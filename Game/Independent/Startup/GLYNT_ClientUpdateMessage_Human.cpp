/*
 * Describes the layout of human update messages to the network layer: which fields they hold, how
 * far each is compressed and how large a change counts. RegisterUpdateMessage picks the NPC or
 * player layout, whose RegisterFields describes the fields between the begin and end of
 * registration.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientUpdateMessage_Human.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientUpdateMessage_NPC.h"
#include "Game/Independent/Player/Client/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

void GLYNT_ClientUpdateMessage_Human::RegisterFields(Tevra_NetMsg& rxLayout)
{
    using Tevra_Maths::PI;
    GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(rxLayout);
    GLYNT_ClientUpdateMessage_Actor::RegisterFields(rxLayout);
    // Offsets are in bytes and sizes in bits: 96 bits from offset 8 end at 20, where the next
    // field starts. An offset must match the message's data.
    rxLayout.RegisterField(Tevra_FieldType_CompressedPosition, 8, 96, 1, Tevra_Threshold_Magnitude, 0.02f);
    // Twelve bits over a full turn give steps of about 0.0015 radians, just finer than the
    // threshold of 0.1 degrees.
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 20, 32, 12, -PI, PI, 1,
                                          Tevra_Threshold_Magnitude, 0.0017453292f);
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 24, 32, 12, -PI, PI, 1,
                                          Tevra_Threshold_Magnitude, 0.0017453292f);
    // Seven bits over 0 to 1 give steps of 1/127, about 0.008.
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 28, 32, 7, 0.0f, 1.0f, 1,
                                          Tevra_Threshold_AnyChange, 0.0f);
    // The fourth argument is the number of bits sent, so values must fit: 2 bits hold 0 to 3, 6
    // bits 0 to 63.
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 32, 32, 2, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 36, 32, 1, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 40, 32, 6, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 44, 32, 6, 1, Tevra_Threshold_AnyChange);
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 48, 32, 3, 1, Tevra_Threshold_AnyChange);
}

bool GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE)
        return false;
    Tevra_NetMsg* pxLayout = nullptr;
    switch (uClassification)
    {
    case GLYNTEntityClass_NPC:
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification, GLYNT_ClientUpdateMessage_NPC::NUM_FIELDS,
                                    GLYNT_ClientUpdateMessage_NPC::SIZE);
        GLYNT_ClientUpdateMessage_NPC::RegisterFields(*pxLayout);
        break;
    case GLYNTEntityClass_Player:
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification, GLYNT_ClientUpdateMessage_Player::NUM_FIELDS,
                                    GLYNT_ClientUpdateMessage_Player::SIZE);
        GLYNT_ClientUpdateMessage_Player::RegisterFields(*pxLayout);
        break;
    default:
        return false;
    }
    // Other classifications have already returned, so a layout exists here.
    pxLayout->EndRegistration();
    return true;
}
