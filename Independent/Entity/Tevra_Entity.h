#pragma once
// Tevra_Entity: the common base of both halves of every entity.
//
// An object of the game world exists as a server half (Tevra_Entity_Server: the authoritative state and the logic,
// only on the machine that runs the server) and a client half (Tevra_Entity_Client, mostly a
// Tevra_Entity_Renderable: what a machine with a local client shows). The halves share one GUID and never call
// each other: they talk through messages. A server half sends to its client halves To TEVRA_GUID_CLIENTENTITIES
// with From = its GUID; a client half sends to its server half with its own GUID as the target.
//
// Entities are never deleted directly. Destroy marks one (flag bit 0) and the entity system deletes it at the end
// of the frame; until then it stays registered, and updates, rendering, look-ups and message delivery pass it
// over. A kind's HandleMessage handles its own message IDs and hands every other one to its base, so that
// TEVRA_MSG_DESTRUCT and the report of an unhandled message are reached.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Entity/Tevra_EntityClass.h"

class Tevra_EntityExtension;
class Tevra_Message;

class Tevra_Entity
{
public:
    enum : u32
    {
        FLAG_DESTROY_PENDING = 1u << 0, // the other bits belong to the kinds
    };

    virtual ~Tevra_Entity();
    Tevra_Entity(const Tevra_Entity&) = delete;
    Tevra_Entity& operator=(const Tevra_Entity&) = delete;

    // Marks the entity for deletion at the end of the frame (once: a second call does nothing).
    virtual void Destroy();
    // True when the message was handled: the extension's, then TEVRA_MSG_DESTRUCT; anything else is reported.
    virtual bool HandleMessage(Tevra_Message* pxMessage);
    // Per-frame work: the extension's update.
    virtual void Update();

    Tevra_Guid GetGuid() const { return m_uGuid; }
    u16 GetClassification() const { return m_uClassification; }
    bool IsDestroyPending() const { return (m_uFlags & FLAG_DESTROY_PENDING) != 0; }

    // Sends the message To uTo (999: this entity's own GUID, which reaches its server half) From this entity, with
    // the time stamped; the message goes back to the pool afterwards.
    void SendMessage(Tevra_Message* pxMessage, Tevra_Guid uTo);

    Tevra_EntityExtension* GetExtension() const { return m_pxExtension; }
    // Hands the entity an extension (or none); one it had is deleted.
    void SetExtension(Tevra_EntityExtension* pxExtension);

protected:
    Tevra_Entity() = default;

    // A kind sets its classification in its constructor, before the entity's first frame.
    void SetClassification(u16 uClassification) { m_uClassification = uClassification; }

private:
    // The GUID is given only by the bases' constructors and the entity system.
    friend class Tevra_Entity_Client;
    friend class Tevra_Entity_Player;
    friend class Tevra_Entity_Server;
    friend class Tevra_Entity_System;

    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
    u16 m_uClassification = TevraEntityClass_NotSet;
    u32 m_uFlags = 0;
    Tevra_EntityExtension* m_pxExtension = nullptr;
};
