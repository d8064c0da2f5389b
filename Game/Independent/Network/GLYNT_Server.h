#pragma once
// The game's server layer: the handler of messages addressed to the server (To 0) on the machine that hosts.
// It passes the engine's player connected and disconnected messages and the join request to the game
// connection, and the clients' state, clock, settings and speed requests to the rule states.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_Server
{
public:
    // True when the message was handled.
    static bool HandleMessage(Tevra_Message* pxMessage);
};
