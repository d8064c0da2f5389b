/*
 * Registers the one-bit game word at offset 0, which layouts that include it place first.
 */
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"

#include "Independent/Entity/Tevra_NetMsg.h"

void GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(Tevra_NetMsg& rxLayout)
{
    rxLayout.RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
}
