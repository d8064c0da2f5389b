// Engine message 61, the host's beam: any data is taken through the network's engine handlers to the beam system,
// which checks its size, its values and its tile key before a beam is made; the beams are then moved and built
// for drawing (no device: the shapes are made and nothing is drawn).

#include "FuzzSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/Tevra_Beam_System.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_TextureTile xTile;
    xTile.m_fU1 = 1.0f;
    xTile.m_fV1 = 1.0f;
    Tevra_TiledTextureManagement::AddTile(0x1234ABCD, xTile);
    Tevra_Beam_System::ResetLevel();
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_BEAM_CREATE, &Tevra_Beam_System::HandleBeamMessage);
    // The message is the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x10000)
        return 0;
    Tevra_Message xMessage;
    xMessage.Describe(TEVRA_MSG_BEAM_CREATE, 0, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, 0.0f, pucData,
                      static_cast<u32>(uSize), false);
    // It came from the host, over the network.
    Tevra_MessageAccess::SetSourceMachine(&xMessage, 0);
    Tevra_Network::HandleClientMessage(&xMessage);
    Tevra_Timers::UpdateFrameTime();
    Tevra_Beam_System::Update();
    Tevra_Beam_System::Render();
    if (Tevra_Beam_System::GetNumBeams() == TEVRA_MAX_NO_OF_BEAMS)
        Tevra_Beam_System::ResetLevel();
    return 0;
}
