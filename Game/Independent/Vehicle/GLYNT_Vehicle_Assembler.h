#pragma once
// GLYNT_Vehicle_Assembler: dresses a client vehicle's skinned animation with its separate moving parts (wheels,
// the driver's body, rotor blades and their blurred versions, cockpit glass) and sets a gun's rest pose. Each part
// is its own skinned animation, set to its rest animation and hung on a named marker of the vehicle's skin as a
// child that the vehicle's animation owns and carries. With the level's delta-crew switch the drivers and pilots
// wear the "_delta" skins.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Animation;

class GLYNT_Vehicle_Assembler
{
public:
    // A type outside a kind's table is refused ("Unhandled ... type") and adds nothing. A driver or pilot that
    // cannot be made is reported; the other parts are still attached. The driver goes back to the caller (none
    // when the type has none).
    static void AssembleBoat(Tevra_Animation& rxVehicle, s32 iBoatType, Tevra_Animation** ppxDriver);
    static void AssembleWheeledVehicle(Tevra_Animation& rxVehicle, s32 iWheeledType, Tevra_Animation** ppxDriver);
    static void AssembleHelicopter(Tevra_Animation& rxVehicle, s32 iHelicopterType);
    static void AssembleGunTurret(Tevra_Animation& rxVehicle, s32 iTurretType);
    static bool IsDeltaCrew();

    // The rest animation of a gun turret type; none outside 0..2.
    static const char* GetGunTurretRest(s32 iTurretType);
};
