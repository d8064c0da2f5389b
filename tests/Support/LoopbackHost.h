#pragma once
// Test support for tests that run a host in a child process and join it from the test process over the loopback
// network.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_Network.h"

#include <functional>
#include <sys/types.h>

// The transport's ports from a block derived from the test process's id, so that parallel runs do not meet: the
// block's port uOffset is the default one (the host binds first and takes it), the uFallbacks after it the
// fallbacks, of which the first uEnumFallbacks are searched for games. Bound to 127.0.0.1, broadcast inside 127/8.
void UseTestPorts(pid_t iTestProcess, u16 uOffset, u16 uFallbacks, u16 uEnumFallbacks);

// Starts the network as a client of the host at 127.0.0.1:uPort and runs frames (fnFrame, or the network's alone)
// until it is connected and has its players' GUIDs, ten seconds at most. True once connected.
bool JoinLoopbackHost(u16 uPort, Tevra_Network::MessageHandler pfnHandler, const std::function<void()>& fnFrame = {});
