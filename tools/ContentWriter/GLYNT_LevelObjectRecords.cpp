/*
 * Turns the record structs of level objects into the byte vectors their readers take. Writers
 * build a record from front to back, so the order of the appends is the layout itself. Larger
 * kinds nest smaller ones: an overload writes its own version word and fields, then calls another
 * Write for the zone, lamp, trigger or static object it holds, and that part carries a version of
 * its own. No state is kept between calls.
 */
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"

namespace
{
using Record = GLYNT_LevelObjectRecords::Record;

void Append(Record& rxRecord, const Record& xPart)
{
    rxRecord.insert(rxRecord.end(), xPart.begin(), xPart.end());
}

// Gives each value four bytes in the order listed, so signed versions are cast first; a version of
// -1 comes out as 0xFFFFFFFF.
Record Words(std::initializer_list<u32> xWords)
{
    Tevra_ChunkWriter xWriter(false);
    for (u32 uWord : xWords)
        xWriter.WriteU32(uWord);
    return xWriter.GetData();
}
} // namespace

Record GLYNT_LevelObjectRecords::Write(const StaticObject& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    // The tests add up: version 0 has neither word, version 1 the explosion type, version 2 both.
    // A higher number is laid out like 2 but keeps its own version word.
    if (xRecord.iVersion >= 1)
        Append(xOut, Words({xRecord.uExplosionType}));
    if (xRecord.iVersion >= 2)
        Append(xOut, Words({xRecord.uStaticFlags}));
    Append(xOut, Words({static_cast<u32>(xRecord.iEngineVersion)}));
    Append(xOut, GLYNT_ContentChunks::GamePhysicalObjectRecord(xRecord.xPhysical));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Glass& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    Append(xOut, Tevra_PickupGlassRecords::Write(xRecord.xEngine));
    // The static part is a complete record that follows its own iVersion, whatever the glass's
    // version is.
    Append(xOut, Write(xRecord.xStatic));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Switch& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    Append(xOut, Tevra_DoorLiftSwitchRecords::Write(xRecord.xEngine));
    Append(xOut, Write(xRecord.xStatic));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const DestructibleLight& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    Append(xOut, Tevra_LightWriter::Write(xRecord.xEngine));
    Append(xOut, Write(xRecord.xStatic));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const AdvancedLight& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    Append(xOut, Tevra_LightWriter::Write(xRecord.xEngine));
    // The lamp is a whole destructible light record, so three of the game's version words end up
    // in the result: this one, the lamp's, and that of the lamp's static object.
    Append(xOut, Write(xRecord.xLamp));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Door& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    if (xRecord.iVersion >= 1)
        Append(xOut, Words({xRecord.uExtraWord}));
    Append(xOut, Tevra_DoorLiftSwitchRecords::Write(xRecord.xEngine));
    // Doors and lifts end with the bare physical object record, so they carry no static object
    // version, explosion type or static flags.
    Append(xOut, GLYNT_ContentChunks::GamePhysicalObjectRecord(xRecord.xPhysical));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Lift& xRecord)
{
    Record xOut = Words({static_cast<u32>(xRecord.iVersion)});
    Append(xOut, Tevra_DoorLiftSwitchRecords::Write(xRecord.xEngine));
    Append(xOut, GLYNT_ContentChunks::GamePhysicalObjectRecord(xRecord.xPhysical));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Pickup& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteS32(xRecord.iItemType);
    xWriter.WriteF32(xRecord.fLifetime);
    // Tested for equality, so version 0 and a number such as 2 both go straight from the lifetime
    // to the static object.
    if (xRecord.uVersion == 1)
        xWriter.WriteU32(xRecord.uWeaponType);
    Record xOut = xWriter.GetData();
    Append(xOut, Write(xRecord.xStatic));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const AdvancedVolumeTrigger& xRecord)
{
    Record xOut = Tevra_LogicRecords::Write(xRecord.xEngine);
    Append(xOut, Words({0}));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const EquipmentTrigger& xRecord)
{
    // The trigger's record, including its closing zero word, must come before this class's own
    // version.
    Record xOut = Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uSpareWord);
    xWriter.WriteF32(xRecord.fCountdown);
    xWriter.WriteU32(xRecord.uFlags);
    Append(xOut, xWriter.GetData());
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const MPZone& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteU32(xRecord.uZoneType);
    xWriter.WriteU32(xRecord.uGameTypeMask);
    xWriter.WriteF32(xRecord.fRadius);
    if (xRecord.uVersion >= 1)
    {
        // The override changes the count word alone. With two boxes and an override of 5, the
        // count reads 5 but only two boxes follow, 40 bytes each (six bounds, four rotation
        // values).
        xWriter.WriteU32(xRecord.uBoxCountOverride != 0xFFFFFFFFu ? xRecord.uBoxCountOverride
                                                                 : static_cast<u32>(xRecord.xBoxes.size()));
        for (const MPZoneBox& rxBox : xRecord.xBoxes)
        {
            for (f32 fValue : rxBox.afBounds)
                xWriter.WriteF32(fValue);
            for (f32 fValue : rxBox.afRotation)
                xWriter.WriteF32(fValue);
        }
    }
    Record xOut = xWriter.GetData();
    Append(xOut, Write(xRecord.xStatic));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const FlagBay& xRecord)
{
    Record xOut = Words({xRecord.uVersion, xRecord.uTeam});
    // The zone type and game-type mask come from the zone as the struct's constructor set it,
    // unless the caller has changed them since.
    Append(xOut, Write(xRecord.xZone));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Hill& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    if (xRecord.uVersion == 2)
    {
        xWriter.WriteS32(xRecord.iAlpha);
        xWriter.WriteS32(xRecord.iBeta);
        xWriter.WriteS32(xRecord.iIndex);
        xWriter.WriteF32(xRecord.fValue);
    }
    else
    {
        // Older layouts hold only zero words here: three for version 0, five for version 1 and for
        // any number other than 0 and 2. The index and hill value are dropped.
        for (u32 u = xRecord.uVersion == 0 ? 3 : 5; u > 0; --u)
            xWriter.WriteU32(0);
    }
    Record xOut = xWriter.GetData();
    Append(xOut, Write(xRecord.xZone));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const SpawnZone& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteU32(xRecord.uOwner);
    xWriter.WriteU32(xRecord.uCapturer);
    xWriter.WriteU32(0);
    // Without the capture time the index moves up to follow the reserved zero directly, so version
    // 0 has five words before the zone and version 1 has six.
    if (xRecord.uVersion >= 1)
        xWriter.WriteF32(xRecord.fCaptureTime);
    xWriter.WriteS32(xRecord.iIndex);
    Record xOut = xWriter.GetData();
    Append(xOut, Write(xRecord.xZone));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const BombSite& xRecord)
{
    Record xOut = Words({xRecord.uVersion, xRecord.uTarget, xRecord.uReserved});
    Append(xOut, Write(xRecord.xZone));
    return xOut;
}

Record GLYNT_LevelObjectRecords::Write(const Armoury& xRecord)
{
    // Weapon type 35, for example, is withheld by bit 3 of the second word (35 / 32 = 1, remainder
    // 3).
    Record xOut = Words({static_cast<u32>(xRecord.iVersion), xRecord.auWithheld[0], xRecord.auWithheld[1]});
    Append(xOut, Write(xRecord.xStatic));
    return xOut;
}
