#pragma once
// The field layouts of the game level objects' update records (TEVRA_MSG_CLIENTUPDATE), registered when the
// entity system asks (Tevra_Project_Entity's update-message hook):
//
//   static objects (7), 64 bytes     game word at 0, the engine physical object's ten fields at 8
//   doors (19) and lifts (21), 64    game word at 0, the ten fields at 4, the state at 60 (3 bits door, 2 lift)
//   switches (23), 72                game word at 0, the ten fields at 8, the use timer at 64 (sent when it
//                                    changes by 0.1 or more), the switch flags at 68
//   pickups (0x8012), 12             the position, sent on any change
//
// The records themselves are drawn beside their kinds.

#include "Independent/Core/Tevra_Types.h"

namespace GLYNT_ClientUpdateMessage_LevelObjects
{
// True when the pair is one of the level objects' (and its layout now exists).
bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
} // namespace GLYNT_ClientUpdateMessage_LevelObjects
