#pragma once
// The entity base of every local player's network object (the game's first-person player and spectator camera
// derive from it). Made on the machine whose player it is: it takes that machine's next player GUID as its own,
// enters the entity system's player list (which player deliveries walk) and tells the server the player is here
// (TEVRA_MSG_PLAYERCONNECTED, 4 bytes: the GUID). It leaves the list when it is deleted.
//
// A client that does not know its GUIDs yet (the host has not sent them) makes the entity without one: it then
// stays out of the list and announces nothing.

#include "Independent/Entity/Tevra_Entity.h"

class Tevra_Entity_Player : public virtual Tevra_Entity
{
public:
    ~Tevra_Entity_Player() override;

protected:
    Tevra_Entity_Player();

private:
    bool m_bListed = false;
};

// The name the entity system and the game know it by.
using Tevra_NetworkPlayer = Tevra_Entity_Player;
