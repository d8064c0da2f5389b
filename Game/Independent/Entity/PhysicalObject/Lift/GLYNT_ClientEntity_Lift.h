#pragma once
// GLYNT_ClientEntity_Lift (classification 21): the client half of the game's lift: the engine's client lift (its
// states and sounds) joined to the game's client physical object.
//
// Messages from the host, refused with a report when their size or state is wrong:
//   TEVRA_MSG_CLIENTUPDATE (64 bytes)   u32 game word, then the engine lift's 60-byte update
//   TEVRA_MSG_LIFT_CREATE (80 bytes)    the engine lift's 72-byte create record, u32 game word, reserved
// Others go to the engine lift, then the physical object.

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_MovingObject.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Lift.h"

struct GLYNT_LiftClientKind
{
    using Engine = Tevra_ClientEntity_Lift;
    using EngineServer = Tevra_ServerEntity_Lift;
    using GameServer = GLYNT_ServerEntity_Lift;
    static constexpr u16 CREATE_MESSAGE = TEVRA_MSG_LIFT_CREATE;
    static constexpr u16 CLASSIFICATION = TevraEntityClass_Lift;
    static constexpr const char* CREATE_MESSAGE_CHECK = "pxMessage->GetMsgID() == TEVRA_MSG_LIFT_CREATE";
    static constexpr const char* CLASSIFICATION_CHECK = "pxMessage->GetEntityClassification() == TevraEntityClass_Lift";
    static constexpr const char* CREATE_FAILURE = "Failed to create client-side lift object";
};

using GLYNT_ClientEntity_Lift = GLYNT_ClientEntity_MovingObject<GLYNT_LiftClientKind>;
