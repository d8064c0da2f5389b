// Engine message 81, the server's texture-animation state: any data is taken through the network's engine handlers
// to the texture animations, where its size and its sequence index are checked before the shared state changes;
// the state is then shown.

#include "FuzzSupport.h"

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"

namespace
{
// "water": two sequences of two frames.
void MakeWater()
{
    Tevra_TextureAnimation* pxWater = TEVRA_NEW Tevra_TextureAnimation();
    pxWater->m_xName = "water";
    pxWater->m_uNameHash = Tevra_HashName("water");
    Tevra_TextureAnimation::Sequence* pxSequences = TEVRA_NEW_ARRAY(Tevra_TextureAnimation::Sequence, 2);
    for (u32 u = 0; u < 2; ++u)
    {
        pxSequences[u].m_fDuration = 1.5f;
        pxSequences[u].m_uFlags = u == 0 ? Tevra_TextureAnimation::SEQUENCE_LOOP : Tevra_TextureAnimation::SEQUENCE_PING_PONG;
        pxSequences[u].m_uNumberOfFrames = 2;
        pxSequences[u].m_pxFrames = TEVRA_NEW_ARRAY(Tevra_TextureAnimation::Frame, 2);
        pxSequences[u].m_pxFrames[1].m_fStart = 0.5f;
    }
    pxWater->SetSequences(2, pxSequences);
    Tevra_TextureAnimation::Add(pxWater);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_Animation_System::Initialise();
    MakeWater();
    // The message is the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    Tevra_Message xMessage;
    xMessage.Describe(TEVRA_MSG_TEXTUREANIMATION_STATE, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, 0.0f, pucData,
                      static_cast<u32>(uSize), true);
    // It came from the host, over the network.
    Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
    Tevra_Network::HandleClientMessage(&xMessage);
    Tevra_Timers::UpdateFrameTime();
    Tevra_Vector_2 xOffset;
    Tevra_TextureAnimation::GetFrameOffset(Tevra_HashName("water"), nullptr, xOffset);
    return 0;
}
