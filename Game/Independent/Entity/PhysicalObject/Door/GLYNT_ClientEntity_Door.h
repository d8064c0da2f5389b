#pragma once
// GLYNT_ClientEntity_Door (classification 19): the client half of the game's door: the engine's client door (its
// states and sounds) joined to the game's client physical object.
//
// Messages from the host, refused with a report when their size or state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (64 bytes)   u32 game word, then the engine door's 60-byte update
//   TEVRA_MSG_DOOR_CREATE (104 bytes)   the engine door's 96-byte create record, u32 game word, reserved
// Others go to the engine door, then the physical object.

#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ServerEntity_Door.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_MovingObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"

struct GLYNT_DoorClientKind
{
    using Engine = Tevra_ClientEntity_Door;
    using EngineServer = Tevra_ServerEntity_Door;
    using GameServer = GLYNT_ServerEntity_Door;
    static constexpr u16 CREATE_MESSAGE = TEVRA_MSG_DOOR_CREATE;
    static constexpr u16 CLASSIFICATION = TevraEntityClass_Door;
    static constexpr const char* CREATE_MESSAGE_CHECK = "pxMessage->GetMsgID() == TEVRA_MSG_DOOR_CREATE";
    static constexpr const char* CLASSIFICATION_CHECK = "pxMessage->GetEntityClassification() == TevraEntityClass_Door";
    static constexpr const char* CREATE_FAILURE = "Failed to create client-side door object";
};

using GLYNT_ClientEntity_Door = GLYNT_ClientEntity_MovingObject<GLYNT_DoorClientKind>;
