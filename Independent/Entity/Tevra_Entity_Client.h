#pragma once
// Tevra_Entity_Client: the client half of an entity, on every machine with a local client. It presents what the
// server half reports through messages (To TEVRA_GUID_CLIENTENTITIES, From the entity's GUID).
//
// A client half built without a GUID takes the entity system's pending client GUID: while a message is routed to
// a client half that does not exist yet, that is the message's From, so the half the routing builds answers to
// it; elsewhere it stays 999 and is registered all the same. Loaders that build a client half for a known GUID
// set the pending GUID first. The client updateable list is not joined here: a kind that needs per-frame updates
// adds itself (Tevra_Entity_System::AddClientUpdateable).
//
// While other machines take part, the GUID of a destroyed client half is remembered for 5 to 10 seconds, so that a
// late message from its server half cannot build it again.

#include "Independent/Entity/Tevra_Entity.h"

struct Tevra_ClassifiedList_ObjectNode;

class Tevra_Entity_Client : public virtual Tevra_Entity
{
public:
    // Without a GUID: the pending client GUID, or 999.
    Tevra_Entity_Client();
    // With a GUID (999 is reported).
    explicit Tevra_Entity_Client(Tevra_Guid uGuid);
    ~Tevra_Entity_Client() override;

    void Destroy() override;

private:
    friend class Tevra_Entity_System;
    friend struct Tevra_Entity_System_State;

    void Register();

    bool m_bInUpdateableList = false;
    Tevra_ClassifiedList_ObjectNode* m_pxUpdateableNode = nullptr; // the entity system's update list keeps it
};
