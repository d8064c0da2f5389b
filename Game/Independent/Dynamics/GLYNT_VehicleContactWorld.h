#pragma once
// What the vehicle contacts ask of the game above them: a vehicle's seats and who sits in each, the dynamics block
// of an NPC or a vehicle by GUID, and the live server players with their blocks and the vehicles they sit in or are
// getting into. The game's start-up installs the world of the running game; tests install their own.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Dynamic_Object;

class GLYNT_VehicleContactWorld
{
public:
    virtual ~GLYNT_VehicleContactWorld() = default;

    // 0 for no such vehicle.
    virtual s32 GetNumSeats(Tevra_Guid uVehicle) const = 0;
    // TEVRA_GUID_UNREGISTERED for an empty seat.
    virtual Tevra_Guid GetSeatOccupant(Tevra_Guid uVehicle, s32 iSeat) const = 0;
    virtual bool IsVehicle(Tevra_Guid uGuid) const = 0;
    // The block of an NPC or a vehicle; null for none.
    virtual const Tevra_Dynamic_Object* GetBlock(Tevra_Guid uGuid) const = 0;

    virtual u32 GetNumPlayers() const = 0;
    // The player's block, the vehicle he sits in and the one he is getting into (TEVRA_GUID_UNREGISTERED when
    // none); false for a player gone.
    virtual bool GetPlayer(u32 uIndex, const Tevra_Dynamic_Object*& rpxBlock, Tevra_Guid& ruVehicle,
                           Tevra_Guid& ruEntering) const = 0;
};
