#pragma once
// The client update and create messages the helicopter and the boat send: both use the helicopter's records, so
// only the type and the engine's state differ.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

struct GLYNT_Helicopter_UpdateData;

namespace GLYNT_HelicopterMessages
{
void FillUpdate(const GLYNT_ServerEntity_Vehicle& rxVehicle, bool bEngineOn, GLYNT_Helicopter_UpdateData& rxData);
// The update to every client half.
void SendUpdate(const GLYNT_ServerEntity_Vehicle& rxVehicle, bool bEngineOn);
// The guaranteed create message to one machine's player, or to every client half.
void SendCreate(const GLYNT_ServerEntity_Vehicle& rxVehicle, bool bEngineOn, s32 iType, Tevra_Guid uReceiver);
} // namespace GLYNT_HelicopterMessages
