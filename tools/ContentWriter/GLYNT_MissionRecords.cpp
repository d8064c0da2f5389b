/*
 * Builds the records of the mission entities as byte vectors. Each writer starts with the record
 * of the trigger it is based on, then gathers its own version and fields in a separate chunk
 * writer and appends those bytes, so the class's version word sits after the trigger's data, not
 * at the start.
 */
#include "tools/ContentWriter/GLYNT_MissionRecords.h"

#include "Independent/Core/Tevra_RecordBytes.h"

namespace
{
using Record = GLYNT_MissionRecords::Record;

void AppendMission(Record& rxRecord, const Record& xPart)
{
    rxRecord.insert(rxRecord.end(), xPart.begin(), xPart.end());
}
} // namespace

Record GLYNT_MissionRecords::Write(const Condition& xRecord)
{
    Record xOut = Tevra_LogicRecords::Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    // The flags share a word with the text, which starts at bit 16: text 5 with only success set
    // gives 0x00050001. Text bits above the low 16 are shifted out.
    xWriter.WriteU32((xRecord.bSuccess ? 1u : 0u) | (xRecord.bFired ? 2u : 0u) | (xRecord.uText << 16));
    if (xRecord.uVersion == 1)
        xWriter.WriteU32(static_cast<u32>(xRecord.auCounters[0]) | (static_cast<u32>(xRecord.auCounters[1]) << 8) |
                         (static_cast<u32>(xRecord.auCounters[2]) << 16) |
                         (static_cast<u32>(xRecord.auCounters[3]) << 24));
    AppendMission(xOut, xWriter.GetData());
    return xOut;
}

Record GLYNT_MissionRecords::Write(const Objective& xRecord)
{
    Record xOut = Tevra_LogicRecords::Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteU32((xRecord.bFlagA ? 1u : 0u) | (xRecord.bCompleted ? 2u : 0u) | (xRecord.uText << 16));
    if (xRecord.uVersion == 1)
        xWriter.WriteU32(xRecord.uSortIndex);
    AppendMission(xOut, xWriter.GetData());
    return xOut;
}

Record GLYNT_MissionRecords::Write(const WayMarker& xRecord)
{
    Record xOut = Tevra_LogicRecords::Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    // Flags and sort index are 16 bits each and together fill one word; linked and alternate
    // without reached gives 5.
    xWriter.WriteU16(static_cast<u16>((xRecord.bLinked ? 1u : 0u) | (xRecord.bReached ? 2u : 0u) |
                                      (xRecord.bAlternate ? 4u : 0u)));
    xWriter.WriteU16(xRecord.uSortIndex);
    xWriter.WriteF32(xRecord.xPosition.x);
    xWriter.WriteF32(xRecord.xPosition.y);
    xWriter.WriteF32(xRecord.xPosition.z);
    xWriter.WriteF32(xRecord.fRadius);
    if (xRecord.uVersion == 1)
        xWriter.WriteF32(xRecord.fHeightTolerance);
    AppendMission(xOut, xWriter.GetData());
    return xOut;
}

Record GLYNT_MissionRecords::Write(const MissionVolume& xRecord)
{
    // This trigger goes through the level object writer, so the game's zero word stands between
    // the engine's trigger data and this version.
    Record xOut = GLYNT_LevelObjectRecords::Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteF32(xRecord.fWarningDistance);
    AppendMission(xOut, xWriter.GetData());
    return xOut;
}

Record GLYNT_MissionRecords::Write(const ProgressVolume& xRecord)
{
    Record xOut = GLYNT_LevelObjectRecords::Write(xRecord.xTrigger);
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(xRecord.uVersion);
    u8 aucSettings[GLYNT_ProgressSettings::BYTES];
    Tevra_RecordWriter xSettings(aucSettings, sizeof(aucSettings));
    // The settings lay out their own bytes in a buffer of exactly their size, which is then copied
    // unchanged.
    xRecord.xSettings.Write(xSettings);
    for (u8 uByte : aucSettings)
        xWriter.WriteU8(uByte);
    // An empty name still takes its place, as the no-string word, so the names after it keep their
    // positions.
    for (const char* pcName : xRecord.xSettings.aacTextures)
        if (pcName[0])
            xWriter.WriteString(pcName);
        else
            xWriter.WriteU32(0x00FFFF00u);
    AppendMission(xOut, xWriter.GetData());
    return xOut;
}
