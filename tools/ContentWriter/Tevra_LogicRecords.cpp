/*
 * Serialises descriptions of logic entities, such as triggers, volumes and start points, into the
 * byte records of a level. Each Write overload fills a fresh chunk writer and returns its bytes:
 * first the header or trigger part if the kind has one, then the kind's own version, then its
 * fields. The order of the calls is the layout, and versions go out as given while gating the
 * fields that depend on them. WriteStartPosition differs in that it adds a whole chunk to the
 * caller's writer and returns nothing.
 */
#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include "Independent/Entity/Tevra_EntityChunkFormat.h"

#include <cstring>

namespace Tevra_LogicRecords
{
namespace
{
// Copies the float's bit pattern instead of converting its value, so 1.0f becomes 0x3F800000 and
// not 1. WriteStartPosition needs this because its chunk header is a list of u32 words.
u32 Bits(f32 fValue)
{
    u32 uBits = 0;
    std::memcpy(&uBits, &fValue, sizeof(uBits));
    return uBits;
}

// A negative count means the real number of entries; anything else, zero included, is written as
// it stands. With two entries, -1 gives 2 and 5 gives 5, while the callers still write just the
// two entries.
u32 CountOf(s64 iCount, std::size_t uEntries)
{
    return static_cast<u32>(iCount < 0 ? static_cast<s64>(uEntries) : iCount);
}

void WriteVector(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}

void WriteMatrix(Tevra_ChunkWriter& rxWriter, const Tevra_Matrix& xMatrix)
{
    for (const f32 fValue : xMatrix.m)
        rxWriter.WriteF32(fValue);
}

// Minimum and maximum alternate axis by axis; the box is not written as two corner vectors.
void WriteBox(Tevra_ChunkWriter& rxWriter, const Tevra_BoundingBox& xBox)
{
    for (const f32 fValue : {xBox.MinX, xBox.MaxX, xBox.MinY, xBox.MaxY, xBox.MinZ, xBox.MaxZ})
        rxWriter.WriteF32(fValue);
}

void WriteVolume(Tevra_ChunkWriter& rxWriter, const Volume& xVolume)
{
    WriteBox(rxWriter, xVolume.xBox);
    for (const f32 fValue : {xVolume.xRotation.x, xVolume.xRotation.y, xVolume.xRotation.z, xVolume.xRotation.w})
        rxWriter.WriteF32(fValue);
}

// The size goes first and is written even for an empty block, as a zero, so that the block can be
// stepped over without knowing its contents.
void WriteSkipped(Tevra_ChunkWriter& rxWriter, const std::vector<u8>& xBytes)
{
    rxWriter.WriteS32(static_cast<s32>(xBytes.size()));
    rxWriter.WriteBytes(xBytes.data(), xBytes.size());
}

// An absent header leaves no placeholder: the record then begins directly with the word that would
// have followed. The active state takes a full 32-bit word, not a byte.
void WriteHeader(Tevra_ChunkWriter& rxWriter, const Header& xHeader)
{
    if (!xHeader.bPresent)
        return;
    rxWriter.WriteS32(xHeader.iVersion);
    rxWriter.WriteS32(xHeader.bActive ? 1 : 0);
}

void WriteTrigger(Tevra_ChunkWriter& rxWriter, const Trigger& xTrigger)
{
    WriteHeader(rxWriter, xTrigger.xHeader);
    rxWriter.WriteS32(xTrigger.iVersion);
    // Versions 0 to 2 have four blocks, later ones five. Five u16 values take ten bytes, which is
    // no multiple of four; version 3 stops there, while version 4 and up add the fill below.
    const std::size_t uBlocks = xTrigger.iVersion >= 3 ? 5 : 4;
    for (std::size_t u = 0; u < uBlocks; ++u)
        rxWriter.WriteU16(xTrigger.auBlocks[u]);
    // An exact test, unlike the other version checks: version 2 and later have no flag word here.
    if (xTrigger.iVersion == 1)
        rxWriter.WriteU32(xTrigger.uFlags);
    if (xTrigger.iVersion >= 4)
        rxWriter.WriteFill(2);
}

Tevra_ChunkWriter Body()
{
    return Tevra_ChunkWriter(false);
}
} // namespace

Record Write(const Trigger& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteTrigger(xWriter, xRecord);
    return xWriter.GetData();
}

Record Write(const TimeTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    // This is the kind's own version. It is independent of the one inside the trigger part, so a
    // version 0 time trigger can follow a version 4 trigger.
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteF32(xRecord.fPeriod);
    if (xRecord.iVersion >= 1)
        xWriter.WriteF32(xRecord.fRemaining);
    return xWriter.GetData();
}

Record Write(const CountedTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteS32(xRecord.iInitialCount);
    if (xRecord.iVersion >= 1)
        xWriter.WriteS32(xRecord.iCurrentCount);
    return xWriter.GetData();
}

Record Write(const ClockTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteS32(xRecord.iChimeOnTheHour);
    xWriter.WriteF32(xRecord.fChimeInterval);
    xWriter.WriteS32(xRecord.iReserved);
    xWriter.WriteS32(xRecord.iAlarmHour);
    xWriter.WriteS32(xRecord.iAlarmMinute);
    xWriter.WriteS32(xRecord.iAlarmSecond);
    // The hands sit before the blocks, so in version 0 the blocks start eight bytes earlier.
    if (xRecord.iVersion >= 1)
    {
        xWriter.WriteU32(xRecord.uHourHand);
        xWriter.WriteU32(xRecord.uMinuteHand);
    }
    for (const u16 uBlock : xRecord.auBlocks)
        xWriter.WriteU16(uBlock);
    return xWriter.GetData();
}

Record Write(const TimelineTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteF32(xRecord.fElapsed);
    // The count can be made to disagree with the events that follow, but the loop goes by the list
    // alone.
    xWriter.WriteU32(CountOf(xRecord.iCount, xRecord.xEvents.size()));
    for (const TimelineEvent& rxEvent : xRecord.xEvents)
    {
        xWriter.WriteU32(rxEvent.uEventId);
        xWriter.WriteF32(rxEvent.fTime);
        xWriter.WriteU16(rxEvent.uBlock);
        xWriter.WriteU16(rxEvent.uFlags);
    }
    WriteSkipped(xWriter, xRecord.xSkipped);
    return xWriter.GetData();
}

Record Write(const SplitterBlock& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(CountOf(xRecord.iCount, xRecord.xOutputs.size()));
    for (const SplitterOutput& rxOutput : xRecord.xOutputs)
    {
        xWriter.WriteU16(rxOutput.uBlock);
        xWriter.WriteU16(rxOutput.uState);
        xWriter.WriteU32(rxOutput.uWeight);
        // The entry size depends on the record's flags, which are written ahead of the outputs: an
        // output takes 8 bytes, or 12 when bit 2 is set. The delay goes inside its own entry, not
        // in a separate list after them.
        if (xRecord.uFlags & 4u)
            xWriter.WriteF32(rxOutput.fPendingDelay);
    }
    if (xRecord.iVersion >= 3)
    {
        xWriter.WriteF32(xRecord.fMinDelay);
        xWriter.WriteF32(xRecord.fMaxDelay);
    }
    if (xRecord.iVersion >= 4)
        xWriter.WriteU32(xRecord.uNext);
    if (xRecord.iVersion >= 5)
        WriteSkipped(xWriter, xRecord.xSkipped);
    return xWriter.GetData();
}

Record Write(const LogicTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uType);
    xWriter.WriteU32(CountOf(xRecord.iCount, xRecord.xInputs.size()));
    // Both blocks share one word, the true block in the low half and the false block in the high
    // half: 1 and 2 give 0x00020001. Widening before the shift keeps a block such as 0xFFFF from
    // overflowing a signed int.
    xWriter.WriteU32(static_cast<u32>(xRecord.uTrueBlock) | static_cast<u32>(xRecord.uFalseBlock) << 16);
    for (const LogicInput& rxInput : xRecord.xInputs)
    {
        xWriter.WriteU32(rxInput.uGuid);
        xWriter.WriteU32(rxInput.uState);
    }
    WriteSkipped(xWriter, xRecord.xSkipped);
    return xWriter.GetData();
}

Record Write(const Template& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uFlag);
    xWriter.WriteU32(CountOf(xRecord.iCountA, xRecord.xTableA.size()));
    for (const TemplateEntry& rxEntry : xRecord.xTableA)
    {
        xWriter.WriteU32(rxEntry.uKey);
        xWriter.WriteU32(rxEntry.uBlock);
    }
    // The second table's count is always the real one; iCountA affects the first table only.
    xWriter.WriteU32(static_cast<u32>(xRecord.xTableB.size()));
    for (const TemplateEntry& rxEntry : xRecord.xTableB)
    {
        xWriter.WriteU32(rxEntry.uKey);
        xWriter.WriteU32(rxEntry.uBlock);
    }
    WriteSkipped(xWriter, xRecord.xTrailing);
    return xWriter.GetData();
}

Record Write(const LookAtTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    xWriter.WriteS32(xRecord.iVersion);
    // The list order is the record's order, with each maximum ahead of its minimum, so it must not
    // be sorted or regrouped.
    for (const f32 fValue : {xRecord.fMaxDistance, xRecord.fMinDistance, xRecord.fCosMaxAngle, xRecord.fCosMinAngle,
                             xRecord.fEdgeDeadzone, xRecord.fCentreDeadzone, xRecord.fDwellTime, xRecord.fFacingCosine})
        xWriter.WriteF32(fValue);
    xWriter.WriteU32(xRecord.uTriggeringTypes);
    xWriter.WriteU32(xRecord.uSpecificPlayer);
    xWriter.WriteU32(xRecord.uRequiredLookers);
    WriteVector(xWriter, xRecord.xPosition);
    WriteVector(xWriter, xRecord.xFacingDirection);
    xWriter.WriteU32(xRecord.uFlags);
    return xWriter.GetData();
}

namespace
{
// Shared by the advanced and client volume triggers. From version 2 the box list comes last and
// each box has a rotation; before that a single box without rotation leads, and iCount is not
// used.
void WriteAdvanced(Tevra_ChunkWriter& rxWriter, const AdvancedVolumeTrigger& xRecord)
{
    WriteTrigger(rxWriter, xRecord.xTrigger);
    rxWriter.WriteS32(xRecord.iVersion);
    if (xRecord.iVersion >= 2)
    {
        rxWriter.WriteU32(xRecord.uListTypes);
        rxWriter.WriteU32(xRecord.uFlags);
        rxWriter.WriteU32(xRecord.uSpecificGuid);
        rxWriter.WriteU32(CountOf(xRecord.iCount, xRecord.xVolumes.size()));
        for (const Volume& rxVolume : xRecord.xVolumes)
            WriteVolume(rxWriter, rxVolume);
        return;
    }
    // With no volumes given, a default box keeps the record at its full length and avoids indexing
    // an empty list.
    WriteBox(rxWriter, xRecord.xVolumes.empty() ? Tevra_BoundingBox() : xRecord.xVolumes[0].xBox);
    rxWriter.WriteU32(xRecord.uListTypes);
    rxWriter.WriteU32(xRecord.uFlags);
    if (xRecord.iVersion >= 1)
        rxWriter.WriteU32(xRecord.uSpecificGuid);
}
} // namespace

Record Write(const AdvancedVolumeTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteAdvanced(xWriter, xRecord);
    return xWriter.GetData();
}

Record Write(const ClientVolumeTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteAdvanced(xWriter, xRecord.xAdvanced);
    // The client part adds just its own version, after the complete advanced record.
    xWriter.WriteS32(xRecord.iVersion);
    return xWriter.GetData();
}

Record Write(const CountedVolumeTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uListTypes);
    xWriter.WriteU32(static_cast<u32>(xRecord.xVolumes.size()));
    // Both counts stand together ahead of the six words, while the lists they describe come after
    // those words, volumes first and then blocks.
    xWriter.WriteU32(static_cast<u32>(xRecord.xBlocks.size()));
    for (const u32 uValue : {xRecord.uUpStep, xRecord.uDownStep, xRecord.uTarget, xRecord.uFlags,
                             xRecord.uPreviousCount, xRecord.uCurrentCount})
        xWriter.WriteU32(uValue);
    for (const Volume& rxVolume : xRecord.xVolumes)
        WriteVolume(xWriter, rxVolume);
    for (const u16 uBlock : xRecord.xBlocks)
        xWriter.WriteU16(uBlock);
    // The fill is added whatever the number of blocks; the default three take six bytes.
    xWriter.WriteFill(2);
    return xWriter.GetData();
}

Record Write(const DamageVolume& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    xWriter.WriteS32(xRecord.iVersion);
    WriteBox(xWriter, xRecord.xBox);
    xWriter.WriteF32(xRecord.fDamage);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uListBits);
    xWriter.WriteS32(xRecord.iExtra);
    return xWriter.GetData();
}

Record Write(const MultiDamageVolume& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uListBits);
    xWriter.WriteU32(xRecord.uFlags);
    // The damage value stands between the count and the volumes, so the list does not directly
    // follow its count.
    xWriter.WriteU32(CountOf(xRecord.iCount, xRecord.xVolumes.size()));
    xWriter.WriteF32(xRecord.fDamage);
    for (const Volume& rxVolume : xRecord.xVolumes)
        WriteVolume(xWriter, rxVolume);
    return xWriter.GetData();
}

Record Write(const StartPoint& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    xWriter.WriteS32(xRecord.iVersion);
    WriteVector(xWriter, xRecord.xPosition);
    WriteMatrix(xWriter, xRecord.xOrientation);
    xWriter.WriteU32(xRecord.uFlags);
    return xWriter.GetData();
}

// Puts the orientation and then the position into the chunk header as raw float bits, the reverse
// of the order in a StartPoint record. The version goes to BeginChunk and is not repeated in the
// body, which holds only the index and the extra word. Below version 2 the body is empty.
void WriteStartPosition(Tevra_ChunkWriter& rxWriter, const StartPosition& xPosition)
{
    std::vector<u32> xHeader;
    for (const f32 fValue : xPosition.xOrientation.m)
        xHeader.push_back(Bits(fValue));
    for (const f32 fValue : {xPosition.xPosition.x, xPosition.xPosition.y, xPosition.xPosition.z})
        xHeader.push_back(Bits(fValue));
    rxWriter.BeginChunk(TEVRA_CHUNK_STPS, xPosition.iVersion, 0, xHeader);
    if (xPosition.iVersion >= 2)
        rxWriter.WriteS32(xPosition.iIndex);
    if (xPosition.iVersion >= 3)
        rxWriter.WriteS32(xPosition.iExtra);
    // Closes the chunk opened above, leaving the caller's writer ready for whatever comes next.
    rxWriter.EndChunk();
}

Record Write(const DebugObject& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteU32(xRecord.uVersion);
    // Follows the rule of CountOf, but for text: a length of 100 with the text abc writes 100 and
    // then three bytes. No terminator is added.
    xWriter.WriteU32(static_cast<u32>(xRecord.iLength < 0 ? static_cast<s64>(xRecord.xText.size()) : xRecord.iLength));
    xWriter.WriteBytes(xRecord.xText.data(), xRecord.xText.size());
    return xWriter.GetData();
}

Record Write(const MessageSniffer& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    xWriter.WriteU32(xRecord.uVersion);
    xWriter.WriteU32(xRecord.uWatchedGuid);
    return xWriter.GetData();
}

Record Write(const SoundController& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uPhononID);
    return xWriter.GetData();
}

Record Write(const MusicTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteS32(xRecord.iTrack);
    xWriter.WriteF32(xRecord.fFadeTime);
    // The two checks build on each other: version 0 ends at the fade time, version 1 adds the
    // flag, and version 2 adds the volume after it.
    if (xRecord.iVersion >= 1)
        xWriter.WriteS32(xRecord.iFlag);
    if (xRecord.iVersion >= 2)
        xWriter.WriteF32(xRecord.fVolume);
    return xWriter.GetData();
}

Record Write(const FMVTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteTrigger(xWriter, xRecord.xTrigger);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteS32(xRecord.iOption);
    // A null pointer stands for no name at all, which is kept distinct from a name that is present
    // but empty.
    xWriter.WriteString(xRecord.bHasName ? xRecord.xName.c_str() : nullptr);
    return xWriter.GetData();
}

Record Write(const MetaMusicTrigger& xRecord)
{
    Tevra_ChunkWriter xWriter = Body();
    WriteHeader(xWriter, xRecord.xHeader);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uTrack);
    xWriter.WriteU32(xRecord.uFlags);
    return xWriter.GetData();
}
} // namespace Tevra_LogicRecords
