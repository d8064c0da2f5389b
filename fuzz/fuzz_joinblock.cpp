// The join block of a join request and of its acknowledgement: any bytes are either read into the block or
// refused, without reading past them; a block that was read packs again to no more bytes than were read.

#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_PlayerInfo.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    Tevra_Assert::SetIgnoreAll(true);
    if (uSize > 0x10000)
        return 0;
    // A copy of exactly the input, so that any read past it is caught.
    std::vector<u8> xData(pData, pData + uSize);
    GLYNT_PlayerJoin xJoin;
    const u32 uRead = xJoin.Unpack(xData.empty() ? nullptr : xData.data(), static_cast<u32>(xData.size()));
    if (uRead == 0)
        return 0;
    if (uRead > uSize || xJoin.m_iNumPlayers < 1 || xJoin.m_iNumPlayers > 4)
        std::abort();
    // A name that arrived is not sent on: the packed block is never longer than what was read.
    std::vector<u8> xPacked(xJoin.GetPackedSize());
    if (xPacked.size() > uRead || xJoin.Pack(xPacked.data(), static_cast<u32>(xPacked.size())) != xPacked.size())
        std::abort();
    return 0;
}
