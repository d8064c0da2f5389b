#pragma once
// Tevra_ClientEntity_StaticObject: the client half of a static object. It starts with no shape and no place (its
// create data is only the version word 0) and takes both from the first client update. It answers the client
// update and destruct; hide and hidden-state messages are left to the game's kinds that need them.

#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PhysicalObject.h"

class Tevra_ClientEntity_StaticObject : public virtual Tevra_ClientEntity_PhysicalObject
{
public:
    static constexpr s32 CREATE_DATA_VERSION = 0;

    // TEVRA_MSG_CLIENTUPDATE (the 56-byte record; another size is refused) and TEVRA_MSG_DESTRUCT.
    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The version word; another is refused.
    bool ReadCreateData(Tevra_RecordReader& rxReader) override;
};
