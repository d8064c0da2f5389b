/*
 * Flattens a loudspeaker's or a conversation's settings into the bytes of its level record; the
 * order of the writes is the record's layout.
 */
#include "tools/ContentWriter/GLYNT_SpeechRecords.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

GLYNT_SpeechRecords::Record GLYNT_SpeechRecords::Write(const Tannoy& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    for (const f32 fValue : xRecord.afPosition)
        xWriter.WriteF32(fValue);
    xWriter.WriteS32(xRecord.iLineID);
    for (const f32 fValue : {xRecord.fInnerRadius, xRecord.fOuterRadius, xRecord.fMinDelay, xRecord.fMaxDelay,
                             xRecord.fVolume})
        xWriter.WriteF32(fValue);
    xWriter.WriteU32(xRecord.uFlags);
    return xWriter.GetData();
}

GLYNT_SpeechRecords::Record GLYNT_SpeechRecords::Write(const Conversation& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    if (xRecord.xHeader.bPresent)
    {
        xWriter.WriteS32(xRecord.xHeader.iVersion);
        xWriter.WriteS32(xRecord.xHeader.bActive ? 1 : 0);
    }
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteS32(xRecord.iCurrentStep);
    // Zero or more goes out as given, even where it disagrees with the steps written below.
    xWriter.WriteS32(static_cast<s32>(xRecord.iCount < 0 ? static_cast<s64>(xRecord.xSteps.size()) : xRecord.iCount));
    xWriter.WriteF32(xRecord.fTimer);
    // Below version 1 the steps follow the timer directly.
    if (xRecord.iVersion >= 1)
        xWriter.WriteU32(xRecord.uFlags);
    // Block 5 after 2 seconds packs to 0x00020005; widening the delay before the shift keeps
    // 0x8000 and above out of a signed int's sign bit.
    for (const Step& rxStep : xRecord.xSteps)
        xWriter.WriteU32(static_cast<u32>(rxStep.uBlock) | static_cast<u32>(rxStep.uDelaySeconds) << 16);
    return xWriter.GetData();
}
