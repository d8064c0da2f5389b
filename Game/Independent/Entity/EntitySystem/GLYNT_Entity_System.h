#pragma once
// The game's layer over the engine's entity system: the game's frame counter and the freshness rule of the
// messages a client keeps in step with (the server's state, clock and connection messages).

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Entity/Tevra_EntityClass.h"

class Tevra_Message;

class GLYNT_Entity_System
{
public:
    // A message sent more than this far ahead of the local clock cannot be genuine.
    static constexpr f32 MAX_SECONDS_AHEAD = 1800.0f;

    // The game's frame counter: one step after each entity system update.
    static void IncrementFrameCounter();
    static u32 GetFrameCounter();

    // True when the message is fresh: sent no earlier than the last accepted message of its kind (the stamp),
    // and not more than 1800 s ahead of the local clock. A fresh message's send time becomes the stamp. With no
    // stamp every message is fresh.
    static bool CheckMessageTimeStamp(const Tevra_Message& rxMessage, f32* pfStamp);

    // Whether the game makes the client half of an entity of the classification (and so sends its create
    // message): every game classification, and the engine's destructible lights, static objects, advanced lights,
    // doors, lifts and switches.
    static bool HasGameClientHalf(u16 uClassification);
};
