#include "Game/Independent/Network/GLYNT_Client.h"

#include "Game/Independent/Core/GLYNT_Core_State.h"
#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
f32 s_fConnectionTimeout = 0.0f; // 0: not set
} // namespace

bool GLYNT_Client::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId >= GLYNT_MSG_CLIENT_TERMINATED && uMessageId <= GLYNT_MSG_JOINGAME_RETRYREQ)
        return GLYNT_Core_State::HandleMessage(pxMessage);
    if (uMessageId >= GLYNT_MSG_GAME_RESTART && uMessageId <= GLYNT_MSG_GAME_RESERVED_8071)
        return GLYNT_Game_State::HandleMessage(pxMessage);
    return false;
}

f32 GLYNT_Client::GetConnectionTimeout()
{
    if (!TEVRA_VERIFY(s_fConnectionTimeout > 0.0f, "Connection timeout not set"))
        return DEFAULT_CONNECTION_TIMEOUT;
    return s_fConnectionTimeout;
}

bool GLYNT_Client::HasConnectionTimeout()
{
    return s_fConnectionTimeout > 0.0f;
}

void GLYNT_Client::SetConnectionTimeout(f32 fSeconds)
{
    if (!TEVRA_VERIFY(fSeconds > 0.0f, "Invalid connection timeout"))
        return;
    s_fConnectionTimeout = fSeconds;
    Tevra_NetTransport_System::SetTimeout(static_cast<u32>(fSeconds * 1000.0f));
}

f32 GLYNT_Client::GetLatencyToServer()
{
    return Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPingSeconds() : 0.0f;
}

f32 GLYNT_Client::GetPlayerLatency(Tevra_Guid uPlayer)
{
    return Tevra_Network::IsNetworkInitialised() ? static_cast<f32>(Tevra_Network::GetPing(uPlayer)) * 0.001f : 0.0f;
}

bool GLYNT_Client::IsConnected()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsConnected();
}
