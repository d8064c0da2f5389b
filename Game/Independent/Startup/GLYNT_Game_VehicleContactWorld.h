#pragma once
// GLYNT_Game_VehicleContactWorld: the vehicle contacts' view of the running game. Seats are the server vehicles'
// seats; a block by GUID is a server vehicle's or a server NPC's (a seated player is gathered as a player, not as
// an occupant); the players are the live server players, each with the vehicle he sits in.

#include "Game/Independent/Dynamics/GLYNT_VehicleContactWorld.h"

class GLYNT_Game_VehicleContactWorld : public GLYNT_VehicleContactWorld
{
public:
    s32 GetNumSeats(Tevra_Guid uVehicle) const override;
    Tevra_Guid GetSeatOccupant(Tevra_Guid uVehicle, s32 iSeat) const override;
    bool IsVehicle(Tevra_Guid uGuid) const override;
    const Tevra_Dynamic_Object* GetBlock(Tevra_Guid uGuid) const override;
    u32 GetNumPlayers() const override;
    bool GetPlayer(u32 uIndex, const Tevra_Dynamic_Object*& rpxBlock, Tevra_Guid& ruVehicle,
                   Tevra_Guid& ruEntering) const override;
};
