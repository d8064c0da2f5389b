#pragma once
// The game's client layer: the handler of messages addressed to this machine's client (To 1), and the client's
// connection settings - its time-out and its latency to the server.
//
// The handler passes the connection messages (the join handshake, terminations, map changes) to the game
// connection and the server's state, clock, settings and speed messages to the rule states.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_Client
{
public:
    static constexpr f32 DEFAULT_CONNECTION_TIMEOUT = 10.0f; // seconds, until one is set

    // True when the message was handled.
    static bool HandleMessage(Tevra_Message* pxMessage);

    // Seconds without a word from the other side before a connection is given up (the transport's time-out).
    // Unset, it reports and gives 10 s.
    static f32 GetConnectionTimeout();
    static bool HasConnectionTimeout();
    static void SetConnectionTimeout(f32 fSeconds);

    // Seconds: the latency to the server (0 on the server), and on the server a player's latency.
    static f32 GetLatencyToServer();
    static f32 GetPlayerLatency(Tevra_Guid uPlayer);
    static bool IsConnected();
};
