// The level records of doors, lifts and switches: the first byte picks the kind (0 door, 1 lift, 2 switch), the
// rest is its record, read into a new server half in the dynamics world. A record the kind cannot take must be
// refused; one it takes runs a few frames (a lift along its stops) and is written back in exactly the size it
// gives. No crash, no read past the record, no hang.
//
// Seeds (fuzz/corpus/door_lift_switch_records): the content writer's records of every version each kind reads.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr Tevra_Guid GUID = 100001;

bool Handler(Tevra_Message*)
{
    return true;
}

Tevra_ServerEntity_PhysicalObject* Make(u32 uKind)
{
    switch (uKind)
    {
    case 0:
        return TEVRA_NEW Tevra_ServerEntity_Door(GUID);
    case 1:
        return TEVRA_NEW Tevra_ServerEntity_Lift(GUID);
    default:
        return TEVRA_NEW Tevra_ServerEntity_Switch(GUID);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Timers::Initialise();
    Tevra_Network::Start(false, true, Handler, Handler, 1, 8, 1, nullptr);
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(
        [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    // From here on an assertion is a finding: every reader this target reaches refuses bad bytes with a report.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 1 || uSize > 0x10000)
        return 0;
    Tevra_ServerEntity_PhysicalObject* pxObject = Make(puData[0] % 3u);
    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(uSize - 1), static_cast<const void*>(puData + 1));
    pxObject->ReadChunkBuffer(xIn);
    if (!Tevra_EntityRecord::IsRefused(xIn))
    {
        for (u32 u = 0; u < 3; ++u)
        {
            Tevra_Timers::UpdateFrameTime();
            Tevra_Network::Update();
            Tevra_Entity_System::Update();
            Tevra_Dynamics_System::Update(0.1f);
        }
        std::vector<u8> xOut(pxObject->GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xWriter(static_cast<u32>(xOut.size()), static_cast<void*>(xOut.data()));
        pxObject->WriteChunkBuffer(xWriter);
        if (xWriter.HasFailed() || static_cast<u32>(xWriter.Tell()) != xOut.size())
            std::abort();
    }
    pxObject->Destroy();
    Tevra_Timers::UpdateFrameTime();
    Tevra_Network::Update();
    Tevra_Entity_System::Update();
    // Each input is a level of its own: a switch's static block is made while its level loads, before the world
    // has built its static tree.
    Tevra_Dynamics_System::ResetLevel();
    return 0;
}
