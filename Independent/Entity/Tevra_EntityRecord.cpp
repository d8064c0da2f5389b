/*
 * Turns a failed check of an entity record into a lasting state of its stream. A bad count or
 * version is reported and Refuse abandons the stream. IsRefused then makes later CheckCount and
 * ReadVersion calls on it fail too, so a reader cannot carry on into a bad layout by way of them.
 */
#include "Independent/Entity/Tevra_EntityRecord.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"

namespace Tevra_EntityRecord
{
u32 GetBytesLeft(Tevra_Chunk_Stream& rxRecord)
{
    const s64 iSize = rxRecord.GetStreamSize();
    // A negative size means unknown; the largest u32 then lets ordinary counts through CheckCount.
    if (iSize < 0)
        return 0xFFFFFFFFu;
    const s64 iLeft = iSize - rxRecord.Tell();
    return iLeft > 0 ? static_cast<u32>(iLeft) : 0u;
}

bool CheckCount(Tevra_Chunk_Stream& rxRecord, s64 iCount, u32 uEntryBytes, const char* pcWhat)
{
    // The product is taken in 64 bits: 1073741824 entries of 4 bytes make 4294967296, which 32
    // bits would wrap to 0 and let through.
    if (!IsRefused(rxRecord) && iCount >= 0 &&
        static_cast<u64>(iCount) * uEntryBytes <= static_cast<u64>(GetBytesLeft(rxRecord)))
        return true;
    Tevra_InputRefusal::Report("%s count %lld does not fit the record", pcWhat, static_cast<long long>(iCount));
    Refuse(rxRecord);
    return false;
}

void SkipSizedBlock(Tevra_Chunk_Stream& rxRecord)
{
    s32 iSize = 0;
    rxRecord >> iSize;
    if (CheckCount(rxRecord, iSize, 1, "skipped block"))
        rxRecord.Skip(static_cast<u32>(iSize));
}

bool ReadVersion(Tevra_Chunk_Stream& rxRecord, s32 iOldest, s32 iNewest, s32& riVersion, const char* pcReport)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // A failed read is not judged as a version, and riVersion keeps the caller's value.
    if (IsRefused(rxRecord))
        return false;
    if (!Tevra_InputRefusal::Verify(iVersion >= iOldest && iVersion <= iNewest, "%s (version %d)", pcReport,
                                    static_cast<int>(iVersion)))
    {
        Refuse(rxRecord);
        return false;
    }
    riVersion = iVersion;
    return true;
}

void ReportBadRecord(u32 uClassification, u32 uGuid)
{
    Tevra_InputRefusal::Report("Bad record for entity type %u (Guid %u) - refused",
                               static_cast<unsigned>(uClassification), static_cast<unsigned>(uGuid));
}

void Refuse(Tevra_Chunk_Stream& rxRecord)
{
    rxRecord.Abandon();
}

bool IsRefused(const Tevra_Chunk_Stream& rxRecord)
{
    return rxRecord.HasFailed() || rxRecord.GetState() == Tevra_Chunk_Stream::STREAM_ERROR;
}
bool ReadMessageWord(const Tevra_Message& xMessage, u32& ruWord)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize());
    // The word is written even when the data is too short, so callers must go by the result.
    ruWord = xReader.ReadU32();
    return Tevra_InputRefusal::Verify(!xReader.Failed(), "Invalid message size.");
}
} // namespace Tevra_EntityRecord
