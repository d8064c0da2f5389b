// The attack message, plain and compressed, and the inventory snapshot, from any bytes: the first byte picks the
// reader (0 plain, 1 compressed, 2 compressed on a dedicated server, 3 the snapshot), the rest is the message's
// data. A peer's data must never raise an assertion or be read past its end; whatever a reader accepts must be
// within the ranges its users index by, and must write back out.
//
// Seeds (fuzz/corpus/attack_message): messages the writers made: a burst's hits, relayed hits without positions,
// a relative hit, launch and GUID records, and snapshots in the byte and the wide-rounds form.

#include "FuzzSupport.h"

#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Independent/Core/Tevra_BitPacker.h"

#include <cstdlib>
#include <vector>

namespace
{
// One entity (a player) that relative hit positions can be placed against.
class FuzzEntities : public GLYNT_Attack_Entities
{
public:
    bool GetRelativeBase(Tevra_Guid uEntity, Tevra_Vector_3& rxPosition) const override
    {
        rxPosition = {100.0f, -2.0f, -50.0f};
        return uEntity == 1001;
    }
    bool HasBones(Tevra_Guid uEntity) const override { return uEntity == 1001; }
    bool IsDedicatedServer() const override { return m_bDedicated; }
    bool m_bDedicated = false;
};

FuzzEntities s_xEntities;

using FuzzSupport::Check;

void CheckRecords(const GLYNT_AttackMessage& xMessage)
{
    Check(xMessage.m_xWord.IsValid());
    Check(xMessage.GetRecordCount() <= GLYNT_AttackMessage::MAX_RECORDS);
    if (xMessage.m_xWord.GetAppendedDataType() == GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS)
        for (u32 u = 0; u + xMessage.m_uDroppedHits < xMessage.GetRecordCount(); ++u)
            Check(xMessage.m_axHits[u].IsValid());
    if (xMessage.m_xWord.GetAppendedDataType() == GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH)
        for (u32 u = 0; u < xMessage.GetRecordCount(); ++u)
            Check(xMessage.m_axLaunches[u].IsValid());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::AbortOnAssert();
    GLYNT_Attack_Entities::Set(&s_xEntities);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < 1 || uSize > 4096)
        return 0;
    const u8 uSelector = puData[0] & 3;
    const u8* pData = puData + 1;
    const u32 uDataSize = static_cast<u32>(uSize - 1);

    if (uSelector == 3)
    {
        GLYNT_InventorySnapshot xSnapshot;
        if (!xSnapshot.Read(pData, uDataSize))
            return 0;
        Check(xSnapshot.m_uNumWeapons < GLYNT_NUM_REAL_WEAPONS && xSnapshot.m_uNumAmmos <= GLYNT_NUM_AMMOS);
        std::vector<u8> xBytes(xSnapshot.GetSize());
        Check(xSnapshot.Write(xBytes.data(), static_cast<u32>(xBytes.size())));
        GLYNT_InventorySnapshot xAgain;
        Check(xAgain.Read(xBytes.data(), static_cast<u32>(xBytes.size())));
        return 0;
    }

    GLYNT_AttackMessage xMessage;
    if (uSelector == 0)
    {
        if (!xMessage.ReadPlain(pData, uDataSize))
            return 0;
        CheckRecords(xMessage);
        std::vector<u8> xBytes(xMessage.GetPlainSize());
        Check(xMessage.WritePlain(xBytes.data(), static_cast<u32>(xBytes.size())));
        return 0;
    }

    s_xEntities.m_bDedicated = uSelector == 2;
    if (!xMessage.ReadCompressed(pData, uDataSize))
        return 0;
    CheckRecords(xMessage);
    return 0;
}
