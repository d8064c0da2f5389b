#pragma once
// Helpers the benchmark programs share.

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <ctime>

namespace BenchSupport
{
// The processor time this process has used, in seconds: the measure of work done on every thread, whatever else
// the machine is busy with.
inline double ProcessCpuSeconds()
{
    timespec xTime;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &xTime);
    return static_cast<double>(xTime.tv_sec) + static_cast<double>(xTime.tv_nsec) * 1e-9;
}

// A log output hook that drops the text, so that reports made while measuring cost no output.
inline void DiscardOutput(const char*, void*) {}

// Calls rfnEach(message ID, data size) for a message a transport is asked to send, or for each message of a bundle.
template <typename Each> void ForEachSentMessage(const Tevra_Message& rxMessage, Each&& rfnEach)
{
    if (rxMessage.GetMessageId() != TEVRA_MSG_BUNDLE)
    {
        rfnEach(rxMessage.GetMessageId(), rxMessage.GetDataSize());
        return;
    }
    const u8* pucData = static_cast<const u8*>(rxMessage.GetConstData());
    u32 uPosition = 0;
    while (uPosition < rxMessage.GetDataSize())
    {
        Tevra_MessageHeader xHeader;
        const u32 uHeader = MessageHeader_Read(pucData + uPosition, rxMessage.GetDataSize() - uPosition, xHeader);
        if (uHeader == 0)
            break;
        rfnEach(xHeader.m_uMessageId, xHeader.m_uDataSize);
        uPosition += uHeader + xHeader.m_uDataSize;
    }
}
} // namespace BenchSupport
