#pragma once
// Tevra_Entity_Server: the server half of an entity. It holds the authoritative state, runs the logic, and exists
// only on the machine that runs the server (glass excepted: its server half is built on clients too). Every server
// kind derives from it as a virtual base, so that a kind built from several engine classes has one server half.
//
// A new server half is registered with the entity system (the server GUID hash, the server updateable list) and
// joins the periodic client-update list in continuous mode; a kind that has nothing to send leaves it with
// StopClientUpdates in its constructor and returns with RequestClientUpdate when its state changes.
//
// Saving: a kind that saves its state either writes it as a chunk buffer of the exact size GetChunkBufferSize
// gives (UsesChunkBuffer true) or to a chunk stream (WriteToStream), its version word first; ReadChunkBuffer reads
// it back. The base saves nothing.

#include "Independent/Entity/Tevra_Entity.h"

class Tevra_Chunk_Stream;
struct Tevra_ClassifiedList_ObjectNode;
struct Tevra_Entity_PeriodicClientUpdateList_Entry;

class Tevra_Entity_Server : public Tevra_Entity
{
public:
    // GUID 999 asks the entity system for the next run-time GUID. The classification is the kind's, when it
    // knows it here.
    explicit Tevra_Entity_Server(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED,
                                 u16 uClassification = TevraEntityClass_NotSet);
    ~Tevra_Entity_Server() override;

    // TEVRA_MSG_DESTRUCT destroys the entity and tells its client halves; another machine's is refused
    // (Tevra_Network_SenderCheck::IsHostsOwn). Anything else goes to Tevra_Entity.
    bool HandleMessage(Tevra_Message* pxMessage) override;

    virtual bool UsesChunkBuffer() const { return true; }
    // The exact byte count WriteChunkBuffer writes, a multiple of 4; 0: nothing to save.
    virtual u32 GetChunkBufferSize() const { return 0; }
    virtual void WriteChunkBuffer(Tevra_Chunk_Stream& /*rxCursor*/) const {}
    virtual void ReadChunkBuffer(Tevra_Chunk_Stream& /*rxCursor*/) {}
    virtual void WriteToStream(Tevra_Chunk_Stream& /*rxStream*/) const {}
    // Sends the kind's state to its client halves. A kind that stays in the periodic client-update list must
    // override it: the base reports "shouldn't get here" and sends nothing.
    virtual void SendClientUpdate();
    // The GUID that owns the entity (a player, or an entity that has an owner in turn), 999 for none. The host
    // lets a client speak for what its players own.
    virtual Tevra_Guid GetOwnerGuid() const { return TEVRA_GUID_UNREGISTERED; }

    // Destroy, then one guaranteed TEVRA_MSG_DESTRUCT To TEVRA_GUID_CLIENTENTITIES From this entity.
    void DestroyAndNotifyClients();
    // Periodic client updates: continuous (every pass) or a burst after a change.
    void RequestClientUpdate(bool bContinuous);
    // A burst, unless the entity already sends continuously.
    void RequestBurstUpdate();
    void StopClientUpdates();

    // The server half with the GUID, passing over destroy-pending ones; none for 999.
    static Tevra_Entity_Server* FindEntity(Tevra_Guid uGuid);

private:
    friend struct Tevra_Entity_System_State;
    friend class Tevra_Entity_PeriodicClientUpdateList;

    // Where the entity system's lists keep the entity, so that it leaves them without a search.
    Tevra_ClassifiedList_ObjectNode* m_pxUpdateableNode = nullptr;
    Tevra_Entity_PeriodicClientUpdateList_Entry* m_pxPeriodicEntry = nullptr; // its newest entry
};
