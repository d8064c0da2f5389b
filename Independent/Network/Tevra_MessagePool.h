#pragma once
// The network front's fixed pool of messages. The free list is taken from and given back to only inside the
// platform's critical section (the data allocation of a message may happen while it is held: the tracked memory
// manager's own lock is then taken inside it). A message that is given back twice, or that is not
// the pool's, is reported and refused, so the free list can never hold a message twice.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class Tevra_MessagePool
{
public:
    // Makes uCount free messages; false when one already exists or memory runs out.
    static bool Create(u32 uCount);
    // Frees every message's owned data and the pool.
    static void Destroy();
    static bool Exists();

    // The first free message, reset to a new message (To = From = 999, no flags, no data); none when empty.
    static Tevra_Message* Take();
    // Frees the owned data and puts the message at the head of the free list.
    static void Give(Tevra_Message* pxMessage);

    static bool Contains(const Tevra_Message* pxMessage);
    static u32 GetNumberFree();
    static u32 GetSize();
};
