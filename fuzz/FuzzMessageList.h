#pragma once
// Shared by the fuzz targets that feed one system a list of messages: each piece of the input is [selector][size]
// [data]. The selector's value modulo the table picks the message ID; its bit 0x80 dates the message a second
// back. A size past the end is cut to what is left, and the data is copied into a buffer of its exact size, so
// that a read past it is seen.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Network/Tevra_Message.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FuzzSupport
{
// fnEach(rxMessage, uSelector) for every piece, the messages From and To uGuid, guaranteed, sent 0.1 s apart.
template <std::size_t N, typename Each>
void ForEachMessage(const uint8_t* puData, size_t uSize, const u16 (&auMessages)[N], Tevra_Guid uGuid, Each&& fnEach)
{
    f32 fTime = 0.0f;
    size_t uAt = 0;
    while (uAt + 2 <= uSize)
    {
        const u8 uSelector = puData[uAt];
        const u32 uLength = puData[uAt + 1];
        uAt += 2;
        const u32 uTake = static_cast<u32>(uSize - uAt < uLength ? uSize - uAt : uLength);
        const std::vector<u8> xData(puData + uAt, puData + uAt + uTake);
        uAt += uTake;
        Tevra_Message xMessage;
        fTime += 0.1f;
        xMessage.Describe(auMessages[uSelector % N], 0, uGuid, uGuid, fTime - (uSelector & 0x80 ? 1.0f : 0.0f),
                          xData.empty() ? nullptr : xData.data(), uTake, true);
        fnEach(xMessage, uSelector);
    }
}
} // namespace FuzzSupport
