#pragma once
// Writers of the level records of the game's level objects, each matching its reader and able to write every
// version the reader takes (and any other number, for tests of the refusal): the static object, glass, switch,
// door, lift and pickup (Game/Independent/Entity/PhysicalObject/...), the advanced volume trigger and the
// equipment trigger (Game/Independent/Entity/Intangible). A field a version does not have is not written.

#include "tools/ContentWriter/GLYNT_ContentChunks.h"
#include "tools/ContentWriter/Tevra_DoorLiftSwitchRecords.h"
#include "tools/ContentWriter/Tevra_LightWriter.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"
#include "tools/ContentWriter/Tevra_PickupGlassRecords.h"

#include <vector>

namespace GLYNT_LevelObjectRecords
{
using Record = std::vector<u8>;

// Class 7 (and the tail of every game static kind): versions 0..2.
struct StaticObject
{
    s32 iVersion = 2;
    u32 uExplosionType = 0; // from version 1
    u32 uStaticFlags = 0;   // version 2
    s32 iEngineVersion = 0;
    GLYNT_ContentChunks::GamePhysicalObject xPhysical;
};
Record Write(const StaticObject& xRecord);

// Class 6.
struct Glass
{
    s32 iVersion = 0;
    Tevra_PickupGlassRecords::Glass xEngine;
    StaticObject xStatic;
};
Record Write(const Glass& xRecord);

// Class 23.
struct Switch
{
    s32 iVersion = 0;
    Tevra_DoorLiftSwitchRecords::Switch xEngine;
    StaticObject xStatic;
};
Record Write(const Switch& xRecord);

// Class 19: versions 0 and 1 (the extra word from 1).
struct Door
{
    s32 iVersion = 1;
    u32 uExtraWord = 0;
    Tevra_DoorLiftSwitchRecords::Door xEngine;
    GLYNT_ContentChunks::GamePhysicalObject xPhysical;
};
Record Write(const Door& xRecord);

// Class 21: version 0.
struct Lift
{
    s32 iVersion = 0;
    Tevra_DoorLiftSwitchRecords::Lift xEngine;
    GLYNT_ContentChunks::GamePhysicalObject xPhysical;
};
Record Write(const Lift& xRecord);

// Class 0x8012: versions 0 and 1 (the weapon type from 1).
struct Pickup
{
    u32 uVersion = 1;
    s32 iItemType = 0;
    f32 fLifetime = -666.0f;
    u32 uWeaponType = 0;
    StaticObject xStatic;
};
Record Write(const Pickup& xRecord);

// Class 20: the engine's record, then the game's version word 0.
struct AdvancedVolumeTrigger
{
    Tevra_LogicRecords::AdvancedVolumeTrigger xEngine;
};
Record Write(const AdvancedVolumeTrigger& xRecord);

// Class 0x8022.
struct EquipmentTrigger
{
    AdvancedVolumeTrigger xTrigger;
    s32 iVersion = 0;
    u32 uSpareWord = 0;
    f32 fCountdown = 0.5f;
    u32 uFlags = 0;
};
Record Write(const EquipmentTrigger& xRecord);
// Class 9: version 0.
struct DestructibleLight
{
    s32 iVersion = 0;
    Tevra_LightWriter::DestructibleLight xEngine;
    StaticObject xStatic;
};
Record Write(const DestructibleLight& xRecord);

// Class 17: version 0, the engine advanced light's record, then the lamp's (class 9) record.
struct AdvancedLight
{
    s32 iVersion = 0;
    Tevra_LightWriter::AdvancedLight xEngine;
    DestructibleLight xLamp;
};
Record Write(const AdvancedLight& xRecord);
// The zone part of every multiplayer zone's record (Game/.../MPZone/GLYNT_MPZone.h): versions 0 and 1 (the boxes
// from 1), then the static object's record.
struct MPZoneBox
{
    f32 afBounds[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // MinX, MaxX, MinY, MaxY, MinZ, MaxZ
    f32 afRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};           // x, y, z, w
};
struct MPZone
{
    u32 uVersion = 1;
    u32 uZoneType = 0;
    u32 uGameTypeMask = 0;
    f32 fRadius = 0.0f;
    std::vector<MPZoneBox> xBoxes;
    u32 uBoxCountOverride = 0xFFFFFFFFu; // any other value is written as the count, for tests of the refusal
    StaticObject xStatic;
};
Record Write(const MPZone& xRecord);

// Class 0x8016: version 0, the team, then the zone part (zone type 3).
struct FlagBay
{
    u32 uVersion = 0;
    u32 uTeam = 4;
    MPZone xZone;
    FlagBay()
    {
        xZone.uZoneType = 3;
        xZone.uGameTypeMask = 336;
    }
};
Record Write(const FlagBay& xRecord);

// Class 0x8017: versions 0 (3 words), 1 (5 words) and 2 (the counts, the index and the hill value), then the
// zone part (zone type 4).
struct Hill
{
    u32 uVersion = 2;
    s32 iAlpha = 0;
    s32 iBeta = 0;
    s32 iIndex = 0;
    f32 fValue = 40.0f;
    MPZone xZone;
    Hill()
    {
        xZone.uZoneType = 4;
        xZone.uGameTypeMask = 160;
        xZone.fRadius = 20.0f;
    }
};
Record Write(const Hill& xRecord);

// Class 0x8013, a spawn zone (tent): versions 0 (no capture time) and 1: owner, capturer, a reserved word, the
// capture time, the zone index, then the zone part (zone type 1).
struct SpawnZone
{
    u32 uVersion = 1;
    u32 uOwner = 0;
    u32 uCapturer = 0;
    f32 fCaptureTime = 10.0f;
    s32 iIndex = 0;
    MPZone xZone;
    SpawnZone()
    {
        xZone.uZoneType = 1;
        xZone.uGameTypeMask = 2552;
        xZone.fRadius = 1.5f;
    }
};
Record Write(const SpawnZone& xRecord);

// Class 0x8014, a bomb site: version 0 (any other for tests of the refusal), the target's GUID, a reserved word,
// then the zone part (zone type 0).
struct BombSite
{
    u32 uVersion = 0;
    u32 uTarget = 0;
    u32 uReserved = 0;
    MPZone xZone;
    BombSite()
    {
        xZone.uZoneType = 0;
        xZone.uGameTypeMask = 192;
    }
};
Record Write(const BombSite& xRecord);

// Class 0x801D, the armoury: version 0 (any other for tests of the refusal), the weapons it does not offer (bit n
// of word n / 32 for weapon type n), then the static object's record.
struct Armoury
{
    s32 iVersion = 0;
    u32 auWithheld[2] = {0, 0};
    StaticObject xStatic;
};
Record Write(const Armoury& xRecord);
} // namespace GLYNT_LevelObjectRecords
