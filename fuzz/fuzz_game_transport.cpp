// The game's readers of what other machines send: the first byte picks the reader, the rest is its input.
//   0  a connect request's connect data on the host (its check, then the player joining the table)
//   1  an enumeration reply's session record on a machine that looks for games
//   2  a message to the server handler; 3 a message to the client handler: the next two bytes are the message
//      ID's offset from 0x8000 (or an engine ID below 0x100 when the first of them is 0xFF), the rest its data
//      (the network-condition settings, 0x8082 and 0x8083, among them)
// Whatever the bytes, nothing is read past them, a name in the table stays terminated within its 32 characters,
// and a session record of another size reads as game type 13.

#include "FuzzSupport.h"

#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_InternetSimulation.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_State.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void CheckConnectData(const u8* pData, u32 uSize)
{
    u32 uReason = 0;
    const bool bValid = GLYNT_NetTransport_System::GetInstance().ValidateConnectData(pData, uSize, &uReason);
    if (bValid != (uReason == 0))
        std::abort();
    if (!bValid)
        return;
    GLYNT_NetTransport_System::OnPlayerConnected(0, 0, 1001, pData, uSize);
    const char16_t* pwcName = GLYNT_Server::GetPlayerName(1001);
    u32 uLength = 0;
    while (pwcName && uLength < GLYNT_Server::NAME_SIZE && pwcName[uLength])
        ++uLength;
    if (!pwcName || uLength >= GLYNT_Server::NAME_SIZE || GLYNT_Server::GetPlayerRank(1001) != 0)
        std::abort();
    GLYNT_NetTransport_System::OnPlayerDisconnected(1001);
}

void CheckSession(const u8* pData, u32 uSize)
{
    const GLYNT_NetworkSession xSession = GLYNT_NetworkSession::FromBytes(pData, uSize);
    if (uSize != GLYNT_NetworkSession::SIZE && (xSession.GetGameType() != 13 || xSession.GetMission() != 0))
        std::abort();
}

void CheckDispatch(bool bServer, const u8* pData, u32 uSize)
{
    if (uSize < 2)
        return;
    const u16 uMessageId = pData[0] == 0xFF ? pData[1] : static_cast<u16>(0x8000 + pData[1]);
    // The message owns a copy of exactly its data, so that a read past it is caught.
    const std::vector<u8> xData(pData + 2, pData + uSize);
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, bServer ? TEVRA_GUID_SERVER : TEVRA_GUID_CLIENT, 1001, 0.0f,
                      xData.empty() ? nullptr : xData.data(), static_cast<u32>(xData.size()), true);
    // It came over the network: to the host from the client in slot 1, to a client from its host.
    Tevra_MessageAccess::SetSourceMachine(&xMessage, bServer ? 1 : 0);
    if (bServer)
        GLYNT_Server::HandleMessage(&xMessage);
    else
        GLYNT_Client::HandleMessage(&xMessage);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    // Everything below is another machine's: an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    // The network-condition settings reach their handler as they do in the game.
    GLYNT_Server::Hooks xHooks = GLYNT_Server::GetHooks();
    xHooks.pfnInternetSimulationMessage = &GLYNT_InternetSimulation::HandleMessage;
    GLYNT_Server::SetHooks(xHooks);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    if (uSize == 0 || uSize > 0x10000)
        return 0;
    const std::vector<u8> xInput(pData + 1, pData + uSize);
    const u8* pInput = xInput.empty() ? nullptr : xInput.data();
    const u32 uInput = static_cast<u32>(xInput.size());
    switch (pData[0] % 4)
    {
    case 0:
        CheckConnectData(pInput, uInput);
        break;
    case 1:
        CheckSession(pInput, uInput);
        break;
    default:
        CheckDispatch(pData[0] % 4 == 2, pInput, uInput);
        break;
    }
    return 0;
}
