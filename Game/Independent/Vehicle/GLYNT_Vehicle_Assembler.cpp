/*
 * Builds a vehicle's visible model by hanging separately skinned animations (wheels, rotors,
 * glass, crew) on named markers of the vehicle's own animation. Each Assemble method picks its
 * parts by the vehicle's type number and passes them to the file's helpers, which create a part,
 * set its rest animation and attach it. Missing content is reported and that part skipped, while
 * the rest of the vehicle is still assembled. Gun turrets get no parts, just a rest animation on
 * the vehicle itself. Boats and wheeled vehicles can hand their driver's animation back to the
 * caller.
 */
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Assembler.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// One row of an assembly table. It holds bare pointers and copies no text, so the strings must
// outlast the call that uses them; the rows here are built from literals.
struct VehiclePart
{
    const char* pcSkin;
    const char* pcRest; // none: no rest animation
    const char* pcMarker;
};

// The rest animation, when the level's resources have it (a missing one is the content's fault: reported).
void VehicleAssembler_SetRest(Tevra_Animation& rxAnimation, const char* pcRest)
{
    if (!pcRest)
        return;
    // Looked up before it is set, so a missing name ends in a report and leaves the animation as
    // it was. The part is still attached afterwards, without its rest pose.
    if (!Tevra_Hierarchy_System::FindAnimationByName(pcRest))
    {
        Tevra_InputRefusal::Report("Vehicle animation \"%s\" is missing", pcRest);
        return;
    }
    rxAnimation.SetPrimaryAnimationByName(pcRest, true, false, false);
}

// Makes the part, sets its rest animation and hangs it on the marker; the part itself goes back (owned by the
// vehicle's animation once attached), none when it cannot be made.
Tevra_Animation* VehicleAssembler_Attach(Tevra_Animation& rxVehicle, const VehiclePart& rxPart)
{
    Tevra_Animation* pxPart = TEVRA_NEW Tevra_Animation(rxPart.pcSkin);
    // A part without a skin has not been handed to the vehicle yet, so it must be deleted here.
    if (!pxPart || !pxPart->GetSkin())
    {
        Tevra_InputRefusal::Report("Vehicle part skin \"%s\" is missing", rxPart.pcSkin);
        TEVRA_DELETE(pxPart);
        return nullptr;
    }
    // Set before attaching, while the part is certain to exist: a failed attachment destroys it.
    VehicleAssembler_SetRest(*pxPart, rxPart.pcRest);
    if (!rxVehicle.AttachChildAnimationByName(pxPart, rxPart.pcMarker, true, 0))
    {
        // The failed attachment took the part, which it owned, with it.
        Tevra_InputRefusal::Report("Vehicle has no marker \"%s\" for \"%s\"", rxPart.pcMarker, rxPart.pcSkin);
        return nullptr;
    }
    return pxPart;
}

// The results are dropped on purpose of carrying on: one missing wheel or rotor does not keep the
// later rows from being attached. N comes from the table, so a row can be added without changing a
// count.
template <size_t N> void VehicleAssembler_AttachAll(Tevra_Animation& rxVehicle, const VehiclePart (&axParts)[N])
{
    for (const VehiclePart& rxPart : axParts)
        VehicleAssembler_Attach(rxVehicle, rxPart);
}

// Attaches a crew member like any other part. On failure pcFailure is reported after the more
// specific message from VehicleAssembler_Attach, and the caller's pointer, if given, becomes null.
// The vehicle owns the driver, so the caller must not delete it.
void VehicleAssembler_Driver(Tevra_Animation& rxVehicle, const VehiclePart& rxPart, Tevra_Animation** ppxDriver,
                             const char* pcFailure)
{
    Tevra_Animation* pxDriver = VehicleAssembler_Attach(rxVehicle, rxPart);
    if (!pxDriver)
        Tevra_InputRefusal::Report("%s", pcFailure);
    if (ppxDriver)
        *ppxDriver = pxDriver;
}
} // namespace

bool GLYNT_Vehicle_Assembler::IsDeltaCrew()
{
    return GLYNT_GlobalParameters::UseDeltaSkins();
}

const char* GLYNT_Vehicle_Assembler::GetGunTurretRest(s32 iTurretType)
{
    static const char* const s_apcRest[3] = {"turret_rest", "minigun_rest", "humvee_50cal_rest"};
    // The bound must match the table's length. Type 1 gives "minigun_rest"; -1 or 3 gives null,
    // which AssembleGunTurret checks for.
    return iTurretType >= 0 && iTurretType < 3 ? s_apcRest[iTurretType] : nullptr;
}

void GLYNT_Vehicle_Assembler::AssembleBoat(Tevra_Animation& rxVehicle, s32 iBoatType, Tevra_Animation** ppxDriver)
{
    // Cleared first, so the returns below that create no driver leave the caller with null and not
    // a stale pointer.
    if (ppxDriver)
        *ppxDriver = nullptr;
    // Type 2 is a valid boat with no driver, so it leaves before the check that would report it as
    // unhandled.
    if (iBoatType == 2)
        return;
    if (!TEVRA_VERIFY(iBoatType == 0 || iBoatType == 1, "Unhandled boat type"))
        return;
    VehicleAssembler_Driver(rxVehicle, {"civillian_male", "human_special_eboat_drive", "driver"}, ppxDriver,
                            "Failed to create boat driver");
}

void GLYNT_Vehicle_Assembler::AssembleWheeledVehicle(Tevra_Animation& rxVehicle, s32 iWheeledType,
                                                     Tevra_Animation** ppxDriver)
{
    static const VehiclePart s_axTechnicalWheels[] = {{"Technical_wheel", "Technical_wheel_rest", "fl_wheel"},
                                                      {"Technical_wheel", "Technical_wheel_rest", "fr_wheel"},
                                                      {"Technical_wheel", "Technical_wheel_rest", "rl_wheel"},
                                                      {"Technical_wheel", "Technical_wheel_rest", "rr_wheel"}};
    static const char* const s_apcCarrierMarkers[] = {"fl_wheel",  "fr_wheel",  "rl_wheel",  "rr_wheel",
                                                      "flm_wheel", "frm_wheel", "rlm_wheel", "rrm_wheel"};
    static const char* const s_apcToyotaMarkers[] = {"fl_wheel", "fr_wheel", "rl_wheel", "rr_wheel"};
    // Types 2, 3 and 11 get wheels but no driver, and an unknown type gets nothing; for these the
    // caller reads the null set here.
    if (ppxDriver)
        *ppxDriver = nullptr;
    switch (iWheeledType)
    {
    case 0:
    case 9:
    case 10:
        VehicleAssembler_AttachAll(rxVehicle, s_axTechnicalWheels);
        VehicleAssembler_Driver(rxVehicle, {"Technical_driver", "Technical_driver_rest", "driver"}, ppxDriver,
                                "Failed to create technical driver");
        return;
    case 1:
        // The braced part is a temporary that lives until the call returns, which is long enough
        // because the helper keeps no reference to it.
        VehicleAssembler_Driver(rxVehicle,
                                {IsDeltaCrew() ? "humvee_driver_delta" : "humvee_driver_ranger", "humvee_driver_rest",
                                 "driver"},
                                ppxDriver, "Failed to create humvee driver");
        return;
    case 2:
    case 3:
        // These wheels differ only by marker, so the row is built in the loop: eight markers give
        // eight separate wheel animations.
        for (const char* pcMarker : s_apcCarrierMarkers)
            VehicleAssembler_Attach(rxVehicle, {"FLAV_troop_carrier_wheel", "FLAV_troop_carrier_wheel_rest", pcMarker});
        return;
    case 4:
    case 5:
    case 7:
    case 8:
        VehicleAssembler_Driver(rxVehicle, {"etrck2_driver", "etrck2_driver_rest", "driver"}, ppxDriver,
                                "Failed to create truck driver");
        return;
    case 6:
        VehicleAssembler_Driver(rxVehicle, {"UNTruck2_driver", "UNTruck2_driver_rest", "driver"}, ppxDriver,
                                "Failed to create truck driver");
        return;
    case 11:
        for (const char* pcMarker : s_apcToyotaMarkers)
            VehicleAssembler_Attach(rxVehicle, {"covered_toyota_wheel", "covered_toyota_wheel_rest", pcMarker});
        return;
    default:
        TEVRA_FAIL("Unhandled wheeled vehicle type");
        return;
    }
}

void GLYNT_Vehicle_Assembler::AssembleHelicopter(Tevra_Animation& rxVehicle, s32 iHelicopterType)
{
    const bool bDelta = IsDeltaCrew();
    if (iHelicopterType == 0)
    {
        // The solid and the blurred main rotor are separate parts on separate markers, both
        // attached here and sharing one rest animation.
        static const VehiclePart s_axParts[] = {
            {"littlebird_rotorblades", "littlebird_rotorblades_rest", "mainrotor"},
            {"littlebird_mainrotor_blurred", "littlebird_rotorblades_rest", "blurred"},
            {"littlebird_tailrotor_blurred", "littlebird_tailrotor_rest", "tailrotor"},
            {"littlebird_glass", "littlebird_glass_rest", "glass"}};
        VehicleAssembler_AttachAll(rxVehicle, s_axParts);
        VehicleAssembler_Driver(rxVehicle,
                                {bDelta ? "littlebird_pilot_delta" : "littlebird_pilot", "littlebird_pilot_rest", "driver"},
                                nullptr, "Failed to create littlebird pilot");
        return;
    }
    if (iHelicopterType == 1)
    {
        static const VehiclePart s_axParts[] = {{"blackhawk_mainrotor", "blackhawk_mainrotor_rest", "mainrotor"},
                                                {"blackhawk_mainrotor_blurred", "blackhawk_mainrotor_rest", "blurred"},
                                                {"blackhawk_tailrotor_blurred", "blackhawk_tailrotor_rest", "tailrotor"},
                                                {"blackhawk_glass", "blackhawk_glass_rest", "glass"}};
        VehicleAssembler_AttachAll(rxVehicle, s_axParts);
        VehicleAssembler_Driver(rxVehicle,
                                {bDelta ? "blackhawk_pilot_delta" : "blackhawk_pilot", "blackhawk_pilot_rest", "driver"},
                                nullptr, "Failed to create blackhawk pilot");
        return;
    }
    TEVRA_FAIL("Unhandled helicopter type");
}

void GLYNT_Vehicle_Assembler::AssembleGunTurret(Tevra_Animation& rxVehicle, s32 iTurretType)
{
    const char* pcRest = GetGunTurretRest(iTurretType);
    // The null must be caught here, because VehicleAssembler_SetRest takes null to mean no rest
    // animation and would return without a report.
    if (!TEVRA_VERIFY(pcRest, "Unhandled gun turret type"))
        return;
    VehicleAssembler_SetRest(rxVehicle, pcRest);
}
