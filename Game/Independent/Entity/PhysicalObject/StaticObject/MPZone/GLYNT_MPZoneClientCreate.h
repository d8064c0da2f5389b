#pragma once
// A zone's client half is made as every static object's is (GLYNT_StaticObjectClientCreate): only from the host's
// create message of its own classification; the zone kinds check their create data's size themselves.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectClientCreate.h"

namespace GLYNT_MPZone
{
// pcRefusal: the report for a message that is no create message of this kind.
template <class T>
Tevra_Entity_Client* CreateClientHalf(Tevra_Message* pxMessage, u16 uClassification, const char* pcRefusal)
{
    return GLYNT_StaticObjectClientCreate::Create<T>(pxMessage, uClassification, pcRefusal);
}
} // namespace GLYNT_MPZone
