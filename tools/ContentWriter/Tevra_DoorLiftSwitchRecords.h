#pragma once
// Writers of the level records of doors, lifts and switches (their own parts: a game's kind over them appends its
// physical-object part, Tevra_EntityChunks::AppendPhysicalObjectRecord), each matching its reader and able to
// write every version the reader takes. The layouts are drawn in Tevra_ServerEntity_Door.h, _Lift.h and _Switch.h
// under Independent/Entity/PhysicalObject.
//
// A field that a version does not have is not written. Counts default to the number of entries given; a test of a
// reader's checks sets the count to write another number.

#include "Independent/Core/Tevra_Vector_3.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <array>
#include <vector>

namespace Tevra_DoorLiftSwitchRecords
{
using Record = std::vector<u8>;

// ---- Class 19: door (versions 5 and 6) ---------------------------------------------------------------------------
struct Door
{
    s32 iVersion = 6;
    Tevra_Vector_3 xClosedPosition;
    Tevra_Vector_3 xOpenPosition;
    f32 fMovementTime = 1.0f;
    u32 uFlags = 0x10;
    std::array<u32, 9> auSounds = {};
    std::vector<u32> xGroup;       // the other members' GUIDs
    std::vector<u32> xConnections; // connection index words: waypoint in the low 16 bits, its list place high
    s64 iGroupCount = -1;
    s64 iConnectionCount = -1;
};
Record Write(const Door& xRecord);

// ---- Class 21: lift (versions 1 and 2) ---------------------------------------------------------------------------
struct Lift
{
    s32 iVersion = 2;
    f32 fSpeed = 1.0f;
    u32 uFlags = 1;
    u32 uTargetStop = 0;
    f32 fPosition = 0.0f;
    f32 fLastPosition = 0.0f; // from version 2
    f32 fStuckTime = 0.0f;    // from version 2
    std::array<u32, 3> auSounds = {};
    std::vector<Tevra_Vector_3> xStops;
    s64 iStopCount = -1;
};
Record Write(const Lift& xRecord);

// ---- Class 23: switch (version 0) --------------------------------------------------------------------------------
struct Switch
{
    s32 iVersion = 0;
    f32 fTimeSinceUse = 100.0f;
    std::array<u32, 2> auSounds = {};
    u32 uFlags = 1;
    u16 uUseBlock = 0xFFFF;
    u16 uOffBlock = 0xFFFF;
};
Record Write(const Switch& xRecord);
} // namespace Tevra_DoorLiftSwitchRecords
