/*
 * Builds the update layout for one message and classification pair: it opens a layout with a field
 * count and a record size, registers the fields in order, then closes it. The base offset is
 * static state shared by all registrations, so each change to it is undone before fields with
 * absolute offsets follow.
 */
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_LevelObjects.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

namespace
{
constexpr f32 USE_TIMER_THRESHOLD = 0.1f;

// The game word and the engine's ten fields at the offset.
void RegisterHead(Tevra_NetMsg& rxLayout, u32 uObjectOffset)
{
    // The game word is registered before the base moves, so it stays at offset 0 while the
    // engine's fields shift by uObjectOffset.
    GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(rxLayout);
    Tevra_NetMsg::SetRegistrationBaseOffset(uObjectOffset);
    Tevra_PhysicalObjectUpdate::RegisterFields(rxLayout);
    // Without this reset, the door's state at 60 would land at 64, past the end of its 64-byte
    // record.
    Tevra_NetMsg::SetRegistrationBaseOffset(0);
}
} // namespace

bool GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE)
        return false;
    // One game word and the engine's ten fields make 11, so a door declares 12 and a switch 13.
    // The declared count must change together with the registrations below it.
    constexpr u32 HEAD_FIELDS = GLYNT_ClientUpdateMessage_PhysicalObject::NUM_FIELDS + Tevra_PhysicalObjectUpdate::NUM_FIELDS;
    Tevra_NetMsg* pxLayout = nullptr;
    switch (uClassification)
    {
    case TevraEntityClass_StaticObject:
    case GLYNTEntityClass_SurveilanceCamera:
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification, HEAD_FIELDS, 64);
        RegisterHead(*pxLayout, 8);
        break;
    case TevraEntityClass_Door:
    case TevraEntityClass_Lift:
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification, HEAD_FIELDS + 1, 64);
        RegisterHead(*pxLayout, 4);
        // The state fills the last word, bytes 60 to 63, but is sent in 3 bits for a door (0 to 7)
        // or 2 for a lift (0 to 3).
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 60, 32, uClassification == TevraEntityClass_Door ? 3 : 2,
                                    1, Tevra_Threshold_AnyChange);
        break;
    case TevraEntityClass_SwitchObject:
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification, HEAD_FIELDS + 2, 72);
        RegisterHead(*pxLayout, 8);
        pxLayout->RegisterField(Tevra_FieldType_float, 64, 32, 1, Tevra_Threshold_Magnitude, USE_TIMER_THRESHOLD);
        pxLayout->RegisterField(Tevra_FieldType_uint, 68, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
        break;
    case TevraEntityClass_DestructibleLight:
    case TevraEntityClass_AdvancedLight:
    {
        const bool bAdvanced = uClassification == TevraEntityClass_AdvancedLight;
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification,
                                    HEAD_FIELDS + Tevra_LightParameters::NUM_FIELDS + (bAdvanced ? 1 : 0),
                                    bAdvanced ? GLYNT_AdvancedLight_UpdateData::SIZE : GLYNT_Light_UpdateData::SIZE);
        // RegisterHead is not used here because the light parameters need the same base offset as
        // the engine's fields, and it would already have reset it.
        GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(*pxLayout);
        Tevra_NetMsg::SetRegistrationBaseOffset(GLYNT_Light_UpdateData::LIGHT_OFFSET);
        Tevra_PhysicalObjectUpdate::RegisterFields(*pxLayout);
        Tevra_LightParameters::RegisterFields(*pxLayout);
        Tevra_NetMsg::SetRegistrationBaseOffset(0);
        // The advanced light's extra byte sits directly after the plain light record, hence the
        // larger size and count declared above.
        if (bAdvanced)
            pxLayout->RegisterField(Tevra_FieldType_uchar, GLYNT_Light_UpdateData::SIZE, 8, 1, Tevra_Threshold_AnyChange,
                                    0.0f);
        break;
    }
    case GLYNTEntityClass_Pickup:
        pxLayout = TEVRA_NEW Tevra_NetMsg();
        pxLayout->BeginRegistration(uMessageId, uClassification, 1, 12);
        // A pickup has no game word: its one vector of 96 bits fills the whole 12 bytes.
        pxLayout->RegisterField(Tevra_FieldType_Vector_3, 0, 96, 1, Tevra_Threshold_AnyChange, 0.0f);
        break;
    default:
        return false;
    }
    pxLayout->EndRegistration();
    return true;
}
