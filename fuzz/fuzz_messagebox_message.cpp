// The message-box message (0x8066) a client takes from its host: the input is a list of messages (u8 address, u8
// spare, u16 data size, then the data; a size past the end is cut to what is left). The address picks the
// message's To (every client, or a player of this machine or of none). Each goes to the message boxes as the
// client's dispatch hands it over, and a frame of the boxes follows. A message of another size or with a text ID
// the boxes do not know must be refused with the rate-limited report: nothing may assert, crash or read past its
// data.

#include "FuzzSupport.h"

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr Tevra_Guid ADDRESSES[] = {TEVRA_GUID_CLIENT, 1000, 5000, TEVRA_GUID_UNREGISTERED};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    // The shared boxes of a machine: the event feed and the bulletin (fitted without fonts: set-up, not input).
    GLYNT_MessageBox_System::Create(0x28);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    Tevra_RecordReader xReader(pucData, static_cast<u32>(uSize));
    for (u32 uMessages = 0; uMessages < 64 && xReader.GetRemaining() >= 4; ++uMessages)
    {
        const Tevra_Guid uTo = ADDRESSES[xReader.ReadU8() % (sizeof(ADDRESSES) / sizeof(ADDRESSES[0]))];
        xReader.ReadU8();
        u32 uDataSize = xReader.ReadU16();
        if (uDataSize > xReader.GetRemaining())
            uDataSize = xReader.GetRemaining();
        // The data in a buffer of its exact size, so that a read past it is seen.
        const u8* pucSpan = xReader.ReadSpan(uDataSize);
        std::vector<u8> xData(pucSpan, pucSpan ? pucSpan + uDataSize : pucSpan);
        Tevra_Message xMessage;
        xMessage.Describe(GLYNT_MSG_MESSAGEBOX, 0, uTo, 0, static_cast<f32>(uMessages) * 0.1f,
                          xData.empty() ? nullptr : xData.data(), uDataSize, false);
        // It came from the host, over the network.
        Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
        GLYNT_MessageBox_System::HandleMessage(&xMessage);
        GLYNT_MessageBox_FrameTimes xTimes;
        xTimes.fReal = xTimes.fGame = 0.5f;
        GLYNT_MessageBox_System::Update(xTimes);
    }
    GLYNT_MessageBox_System::ClearBoxes(~0u, TEVRA_GUID_UNREGISTERED);
    return 0;
}
