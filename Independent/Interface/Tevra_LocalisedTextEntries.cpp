#include "Independent/Interface/Tevra_LocalisedTextEntries.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

bool Tevra_LocalisedTextEntries::ComputeBufferChars(u32 uBodyBytes, u32 uFixedBytes, u32 uCount, u32 uWordsPerEntry,
                                                    u32& ruBufferChars)
{
    ruBufferChars = 0;
    const u64 uOverhead = static_cast<u64>(uFixedBytes) + static_cast<u64>(uCount) * uWordsPerEntry * 4;
    if (!Tevra_InputRefusal::Verify(uOverhead <= uBodyBytes && ((uBodyBytes - uOverhead) & 1) == 0,
                                    "Localised text chunk sizes do not add up."))
        return false;
    ruBufferChars = static_cast<u32>((uBodyBytes - uOverhead) / 2);
    return true;
}

bool Tevra_LocalisedTextEntries::ReadEntry(s32 iFileHandle, char16_t* pwcBuffer, u32 uBufferChars, u32& ruUsed,
                                           const char16_t*& rpwcText)
{
    rpwcText = nullptr;
    u8 aucLength[4];
    if (!Tevra_FileAccess::Read(iFileHandle, aucLength, 4))
        return false;
    Tevra_RecordReader xLength(aucLength, sizeof(aucLength));
    const u32 uLength = xLength.ReadU32();
    if (!Tevra_InputRefusal::Verify(uLength <= uBufferChars - ruUsed, "Localised text entry runs past the end of its chunk."))
        return false;
    if (uLength == 0)
        return true; // no characters, not even a terminator: the ID has no text
    char16_t* pwcText = pwcBuffer + ruUsed;
    u8* pucBytes = reinterpret_cast<u8*>(pwcText);
    if (!Tevra_FileAccess::Read(iFileHandle, pucBytes, static_cast<s32>(uLength * 2)))
        return false;
    // The units are turned from their stored order in place: unit u is read from the two bytes it then fills.
    Tevra_RecordReader xUnits(pucBytes, uLength * 2);
    for (u32 u = 0; u < uLength; ++u)
        pwcText[u] = static_cast<char16_t>(xUnits.ReadU16());
    pwcText[uLength - 1] = 0;
    ruUsed += uLength;
    rpwcText = pwcText;
    return true;
}
