#pragma once
// Test support for tests that run a host in a child process and join it from the test process over the loopback
// network.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_Network.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/types.h>

// The transport's ports from a block derived from the test process's id, so that parallel runs do not meet: the
// block's port uOffset is the default one (the host binds first and takes it), the uFallbacks after it the
// fallbacks, of which the first uEnumFallbacks are searched for games. Bound to 127.0.0.1, broadcast inside 127/8.
void UseTestPorts(pid_t iTestProcess, u16 uOffset, u16 uFallbacks, u16 uEnumFallbacks);

// Starts the network as a client of the host at 127.0.0.1:uPort and runs frames (fnFrame, or the network's alone)
// until it is connected and has its players' GUIDs, ten seconds at most. True once connected.
bool JoinLoopbackHost(u16 uPort, Tevra_Network::MessageHandler pfnHandler, const std::function<void()>& fnFrame = {});

// One frame of a machine with entities: the clock, the network's incoming messages, the entity system, the
// network's outgoing messages, then a pause of 5 ms.
void LoopbackEntityFrame();

// A host in a child process. Start forks: the child runs the host function, which starts the network as a host,
// hands its port back with SendPort, and ends the child itself with _exit(status); the test process waits for the
// port and joins. A host still running when this goes is killed, so that no test leaves a process behind.
class LoopbackChild
{
public:
    LoopbackChild() = default;
    LoopbackChild(const LoopbackChild&) = delete;
    LoopbackChild& operator=(const LoopbackChild&) = delete;
    ~LoopbackChild();

    // Forks and waits for the host's port. False, with a failure that says how the host ended, when no port came.
    bool Start(const std::function<void(LoopbackChild& rxChild)>& fnHost);

    // ---- In the child ----
    // The test process's id, for the ports of UseTestPorts.
    pid_t GetTestProcess() const { return m_iTestProcess; }
    // Hands the port the network bound to the test process (the child ends with status 101 when it cannot).
    void SendPort();
    // Whether the test process has asked the host to end (AskToQuit).
    bool IsAskedToQuit();

    // ---- In the test process ----
    u16 GetPort() const { return m_uPort; }
    void AskToQuit();
    // Runs fnFrame until the host ends or the time is up; true when it ended.
    bool RunUntilEnded(std::chrono::seconds xLimit, const std::function<void()>& fnFrame);
    // Waits as long as it takes for the host to end; true when it did.
    bool WaitForEnd();
    // Success when the host ended by exiting with the status. A host that has not ended is killed.
    ::testing::AssertionResult EndedWith(int iStatus);

private:
    void Kill();

    pid_t m_iTestProcess = 0;
    pid_t m_iHost = -1; // in the test process, while not yet reaped
    int m_iPortPipe = -1;
    int m_iQuitPipe = -1; // the child's reading end, or the test process's writing end
    u16 m_uPort = 0;
    bool m_bEnded = false;
    int m_iWaitStatus = 0;
};
