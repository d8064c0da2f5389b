#include "LoopbackHost.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

void UseTestPorts(pid_t iTestProcess, u16 uOffset, u16 uFallbacks, u16 uEnumFallbacks)
{
    const u32 uBlock = static_cast<u32>(iTestProcess) % 1400u;
    Tevra_NetTransport_PortSettings xPorts;
    xPorts.m_uDefaultPort = static_cast<u16>(20000 + uBlock * 24 + uOffset);
    xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
    xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + uFallbacks);
    xPorts.m_uNumEnumFallbackPorts = uEnumFallbacks;
    Tevra_NetTransport_System::SetPortSettings(xPorts);
    Tevra_NetTransport_System::SetBindAddress(Tevra_NetAddress::Loopback());
    Tevra_NetTransport_System::SetBroadcastAddress(Tevra_NetAddress::Make(127, 255, 255, 255));
}

bool JoinLoopbackHost(u16 uPort, Tevra_Network::MessageHandler pfnHandler, const std::function<void()>& fnFrame)
{
    const std::string xAddress = "127.0.0.1:" + std::to_string(uPort);
    if (!Tevra_Network::Start(true, false, nullptr, pfnHandler, 1, 8, 1, xAddress.c_str()))
    {
        ADD_FAILURE() << "the network did not start as a client of " << xAddress;
        return false;
    }
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((!Tevra_Network::IsConnected() || Tevra_Network::IsWaitingForClientGuid()) &&
           std::chrono::steady_clock::now() < xEnd)
    {
        if (fnFrame)
        {
            fnFrame();
            continue;
        }
        Tevra_Timers::UpdateFrameTime();
        Tevra_Network::Update();
        Tevra_Network::Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Tevra_Network::IsConnected();
}
