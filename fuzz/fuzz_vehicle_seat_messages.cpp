// A client's vehicle messages on the host, from any bytes: each piece [selector][size][data] (FuzzMessageList.h),
// the message one of the seat requests (attach, detach), the exit and entry switches, the use request and the
// wheeled vehicle's level messages (sound cue, wreck set, engine off and on). They arrive from machine 1, whose
// player is 1001; the selector's bit 0x20 sends the piece From the host's own player 1000 instead, bit 0x40 To the
// humvee instead of its gun. The world: a humvee (wheeled vehicle type 1) with its .50 cal in its seat, and both
// players standing by. Nothing may be read past its data, no assertion may be raised (another machine must not be
// able to raise one), and the host's sender check must hold: only machine 1's own player ever takes the gun's seat,
// the humvee's seat keeps its gun, and the switches and wheeled flags, which only the host's level wiring may set,
// stay as they were.
//
// Seeds (fuzz/corpus/vehicle_seat_messages): the player seated and let out, use to man and leave, requests naming
// the other player, a seat out of range, the switches and the level messages.

#include "FuzzMessageList.h"
#include "FuzzSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "tests/Support/NullNetworkTransport.h"

namespace
{
constexpr u16 s_auSeatMessages[] = {
    GLYNT_MSG_ATTACH_TO_VEHICLE,       GLYNT_MSG_DETACH_FROM_VEHICLE,       GLYNT_MSG_VEHICLE_ALLOWEXIT,
    GLYNT_MSG_VEHICLE_DISALLOWEXIT,    GLYNT_MSG_VEHICLE_ALLOWENTRY,        GLYNT_MSG_VEHICLE_DISALLOWENTRY,
    GLYNT_MSG_USE_REQUEST,             GLYNT_MSG_WHEELEDVEHICLE_SOUNDCUE,   GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_ON,
    GLYNT_MSG_WHEELEDVEHICLE_ALTWRECK_OFF, GLYNT_MSG_VEHICLE_ENGINEOFF,     GLYNT_MSG_VEHICLE_ENGINEON,
};

constexpr Tevra_Guid SEAT_FUZZ_PLAYER = 1001;     // machine 1's player
constexpr Tevra_Guid SEAT_FUZZ_HOST_PLAYER = 1000; // the host's own
constexpr Tevra_Guid SEAT_FUZZ_HUMVEE = 100300;
constexpr Tevra_Guid SEAT_FUZZ_GUN = 100310;

// A player standing by: the class and GUID of one, beside the vehicles.
class SeatFuzzPlayer : public GLYNT_ServerEntity_Actor
{
public:
    explicit SeatFuzzPlayer(Tevra_Guid uGuid)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Player), GLYNT_ServerEntity_Actor(uGuid, GLYNTEntityClass_Player)
    {
        SetHealth(100.0f);
        StopClientUpdates(); // it stands in for the player; it has no client halves to tell
    }
    s32 GetTeam() const override { return 1; }
};

using FuzzSupport::Check;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ClassifiedList_System::Initialise();
    static NullNetworkTransport s_xTransport;
    StartHostWithOneMachine(s_xTransport);
    Tevra_Entity_System::Init();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(
        [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    Tevra_Animation_System::Initialise();
    // From here on an assertion is a finding: the data is another machine's.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize > 4096)
        return 0;
    GLYNT_ServerEntity_WheeledVehicle* pxHumvee = nullptr;
    GLYNT_ServerEntity_GunTurret* pxGun = nullptr;
    {
        // The host's own world: its ground (there is none here) is the level's to mend.
        const FuzzSupport::Trusted xSetUp;
        TEVRA_NEW SeatFuzzPlayer(SEAT_FUZZ_PLAYER);
        TEVRA_NEW SeatFuzzPlayer(SEAT_FUZZ_HOST_PLAYER);
        pxHumvee = GLYNT_ServerEntity_WheeledVehicle::CreateAtStartPoint(
            SEAT_FUZZ_HUMVEE, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_UNREGISTERED, Tevra_Vector_3(0.0f, 0.0f, 0.0f), 0.0f,
            1, false);
        pxGun = GLYNT_ServerEntity_GunTurret::CreateAtStartPoint(SEAT_FUZZ_GUN, Tevra_Vector_3(0.0f, -1.0f, 0.0f),
                                                                0.0f, 2, TEVRA_GUID_UNREGISTERED,
                                                                TEVRA_GUID_UNREGISTERED, 0x2D2DB4B4u);
        Check(pxHumvee && pxGun && pxHumvee->AttachActor(SEAT_FUZZ_GUN, 0));
        Tevra_Network::Flush();
        Tevra_Network::FlushPending();
    }
    const u32 uVehicleFlags = pxHumvee->GetVehicleFlags();
    const u32 uGunFlags = pxGun->GetVehicleFlags();
    FuzzSupport::ForEachMessage(puData, uSize, s_auSeatMessages, SEAT_FUZZ_PLAYER, [&](Tevra_Message& rxMessage,
                                                                                    u8 uSelector) {
        // It came from machine 1, over the network.
        Tevra_MessageAccess::SetSourceMachine(&rxMessage, 1);
        if (uSelector & 0x20)
            rxMessage.SetFrom(SEAT_FUZZ_HOST_PLAYER);
        const Tevra_Guid uTo = (uSelector & 0x40) ? SEAT_FUZZ_HUMVEE : SEAT_FUZZ_GUN;
        rxMessage.SetTo(uTo);
        if (Tevra_Entity_Server* pxEntity = Tevra_Entity_Server::FindEntity(uTo))
            pxEntity->HandleMessage(&rxMessage);
        // The host's check held: the gun's seat is machine 1's player's or empty, the humvee keeps its gun, and
        // what only the level's wiring sets is unchanged.
        const Tevra_Guid uGunner = pxGun->GetAttachedActorGuid(0);
        Check(uGunner == TEVRA_GUID_UNREGISTERED || uGunner == SEAT_FUZZ_PLAYER);
        Check(pxHumvee->GetAttachedActorGuid(0) == SEAT_FUZZ_GUN);
        Check((pxHumvee->GetVehicleFlags() & GLYNT_ServerEntity_Vehicle::SAVED_FLAGS) ==
              (uVehicleFlags & GLYNT_ServerEntity_Vehicle::SAVED_FLAGS));
        Check((pxGun->GetVehicleFlags() & GLYNT_ServerEntity_Vehicle::SAVED_FLAGS) ==
              (uGunFlags & GLYNT_ServerEntity_Vehicle::SAVED_FLAGS));
        Check(pxHumvee->GetWheeledFlags() == 0);
        Tevra_Network::Flush();
        Tevra_Network::FlushPending();
    });
    {
        const FuzzSupport::Trusted xTearDown;
        Tevra_Entity_System::Reset();
    }
    // Every message is back in the pool.
    Check(Tevra_Network::GetNumberOfFreeMessages() == TEVRA_NETWORK_MESSAGE_POOL_SIZE);
    return 0;
}
