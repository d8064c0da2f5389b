// Engine message 33, the host's choice of post-effect template: any data is taken through the network's engine
// handlers to the post-effect system, which checks its size before it looks the ID up; the active template (a
// loaded one, or none) is then drawn (no device: nothing is drawn).

#include "FuzzSupport.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/SpecialFX/Tevra_FSFX.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_FSFX_System::Initialise();
    // The message is the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    Tevra_Message xMessage;
    xMessage.Describe(TEVRA_MSG_FULLSCREENEFFECT, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, 0.0f, pucData,
                      static_cast<u32>(uSize), false);
    Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
    Tevra_Network::HandleClientMessage(&xMessage);
    // No template is loaded here: whatever the ID, none is active.
    if (Tevra_FSFX_System::GetInstance()->GetActiveTemplate())
        std::abort();
    Tevra_FSFX_System::Render();
    return 0;
}
