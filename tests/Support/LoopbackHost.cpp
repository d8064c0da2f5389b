/*
 * Runs a network host in a forked child and drives the client side from the test process. Two
 * pipes join them: one carries the host's port to the test, the other tells the host to quit by
 * being closed. Start returns once the port has arrived, and JoinLoopbackHost can then connect to
 * it. The child's end is collected once with waitpid, and m_bEnded and m_iWaitStatus keep the
 * result for EndedWith.
 */
#include "LoopbackHost.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

void UseTestPorts(pid_t iTestProcess, u16 uOffset, u16 uFallbacks, u16 uEnumFallbacks)
{
    // There are 1400 blocks of 24 ports from 20000 up, so the last ends at 53599 and fits a u16.
    // Process 3000 gets block 200, which starts at 24800. uOffset plus uFallbacks must stay below
    // 24, or the ports run into the next block.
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
            // A caller's frame replaces the whole default one, so it must update and flush the
            // network itself, and pause if it should not spin.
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

void LoopbackEntityFrame()
{
    Tevra_Timers::UpdateFrameTime();
    Tevra_Network::Update();
    Tevra_Entity_System::Update();
    Tevra_Network::Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

LoopbackChild::~LoopbackChild()
{
    if (m_iQuitPipe >= 0)
        close(m_iQuitPipe);
    Kill();
}

bool LoopbackChild::Start(const std::function<void(LoopbackChild& rxChild)>& fnHost)
{
    int aiPortPipe[2];
    int aiQuitPipe[2];
    if (pipe(aiPortPipe) != 0)
    {
        ADD_FAILURE() << "no pipe for the host's port";
        return false;
    }
    if (pipe(aiQuitPipe) != 0)
    {
        close(aiPortPipe[0]);
        close(aiPortPipe[1]);
        ADD_FAILURE() << "no pipe to end the host";
        return false;
    }
    // Taken before the fork, so the child's copy also holds the parent's id and both sides can
    // derive the same port block.
    m_iTestProcess = getpid();
    const pid_t iHost = fork();
    if (iHost == 0)
    {
        // Each side closes the ends it does not use. A pipe reports its end only when no writing
        // end is left open, and both the wait for the port and the quit request depend on that.
        close(aiPortPipe[0]);
        close(aiQuitPipe[1]);
        m_iPortPipe = aiPortPipe[1];
        m_iQuitPipe = aiQuitPipe[0];
        // Lets the host poll for the quit request between its frames without being held up.
        fcntl(m_iQuitPipe, F_SETFL, O_NONBLOCK);
        fnHost(*this);
        _exit(102); // a host ends the child itself
    }
    close(aiPortPipe[1]);
    close(aiQuitPipe[0]);
    if (iHost < 0)
    {
        close(aiPortPipe[0]);
        close(aiQuitPipe[1]);
        ADD_FAILURE() << "the host's process could not be made";
        return false;
    }
    m_iHost = iHost;
    m_iQuitPipe = aiQuitPipe[1];
    // The read ends with the port, or with nothing when the child ended without sending it.
    const ssize_t iRead = read(aiPortPipe[0], &m_uPort, sizeof(m_uPort));
    close(aiPortPipe[0]);
    if (iRead == static_cast<ssize_t>(sizeof(m_uPort)))
        return true;
    // The host is reaped first so that its status is known. EndedWith is used here only for its
    // text, which stays empty if the host exited with 0.
    WaitForEnd();
    const ::testing::AssertionResult xEnd = EndedWith(0);
    ADD_FAILURE() << "the host did not send its port" << (xEnd ? "" : ": ") << xEnd.message();
    return false;
}

void LoopbackChild::SendPort()
{
    const u16 uPort = Tevra_NetTransport_System::GetPort();
    if (write(m_iPortPipe, &uPort, sizeof(uPort)) != static_cast<ssize_t>(sizeof(uPort)))
        _exit(101);
    close(m_iPortPipe);
    m_iPortPipe = -1;
}

bool LoopbackChild::IsAskedToQuit()
{
    // A byte, or the end of the pipe when the test process closed it.
    char cByte = 0;
    // While the pipe is open and empty the non-blocking read gives -1, which means no request;
    // once the writing end is closed it gives 0.
    return read(m_iQuitPipe, &cByte, 1) >= 0;
}

void LoopbackChild::AskToQuit()
{
    if (m_iQuitPipe >= 0)
        close(m_iQuitPipe);
    m_iQuitPipe = -1;
}

bool LoopbackChild::RunUntilEnded(std::chrono::seconds xLimit, const std::function<void()>& fnFrame)
{
    const auto xEnd = std::chrono::steady_clock::now() + xLimit;
    while (!m_bEnded && m_iHost > 0 && std::chrono::steady_clock::now() < xEnd)
    {
        // WNOHANG makes waitpid return 0 while the host still runs, so the frames go on without
        // blocking.
        m_bEnded = waitpid(m_iHost, &m_iWaitStatus, WNOHANG) != 0;
        if (!m_bEnded)
            fnFrame();
    }
    return m_bEnded;
}

bool LoopbackChild::WaitForEnd()
{
    // A child can be reaped only once, so an end already seen by RunUntilEnded is not waited for
    // again.
    if (!m_bEnded && m_iHost > 0)
        m_bEnded = waitpid(m_iHost, &m_iWaitStatus, 0) == m_iHost;
    return m_bEnded;
}

::testing::AssertionResult LoopbackChild::EndedWith(int iStatus)
{
    if (!m_bEnded)
    {
        Kill();
        return ::testing::AssertionFailure() << "the host did not end";
    }
    // The exit status means something only after a normal exit, so an end by a signal is reported
    // first.
    if (!WIFEXITED(m_iWaitStatus))
        return ::testing::AssertionFailure() << "the host did not exit (wait status " << m_iWaitStatus << ")";
    if (WEXITSTATUS(m_iWaitStatus) != iStatus)
        return ::testing::AssertionFailure() << "the host exited with status " << WEXITSTATUS(m_iWaitStatus) << ", not "
                                             << iStatus;
    return ::testing::AssertionSuccess();
}

void LoopbackChild::Kill()
{
    // Once the host is reaped its id may belong to another process, so no signal is sent then.
    if (m_iHost > 0 && !m_bEnded)
    {
        kill(m_iHost, SIGKILL);
        int iStatus = 0;
        // Collects the killed child so that it does not remain as a zombie.
        waitpid(m_iHost, &iStatus, 0);
    }
    m_iHost = -1;
}
