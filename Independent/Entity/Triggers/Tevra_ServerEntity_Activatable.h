#pragma once
// Tevra_ServerEntity_Activatable: the server base of every piece of level logic. The level designer wires logic
// as a graph of entities that send each other messages; an activatable has an active flag and five reactions,
// one for each of the engine's logic messages:
//
//   TEVRA_MSG_DESTRUCT    OnDestruct, then inactive                     (always)
//   TEVRA_MSG_ACTIVATE    OnActivate, then active                       (only when inactive)
//   TEVRA_MSG_DEACTIVATE  OnDeactivate, then inactive                   (only when active)
//   TEVRA_MSG_TRIGGER     OnTrigger                                     (only when active)
//   TEVRA_MSG_UNTRIGGER   OnUnTrigger                                   (only when active)
//
// Anything else is reported ("Unhandled message!") and not handled; a destroy-pending activatable swallows every
// message. Kinds test their own message IDs first and pass the rest here.
//
// Activatables live on the server only and never send periodic client updates (a kind that must tell its client
// halves sends explicit messages). The messages they take come from this machine's level logic: another machine
// may not drive them (the host's sender check refuses it, so a client cannot fire the level's logic).
//
// Level record header (little-endian), read by every activatable before its kind's record:
//   0  s32 version, 2
//   4  s32 active (non-zero: active)
// A first word of 1 is not a header: it is left for the kind's own reader and the active flag keeps its
// default (set). Another version is reported and read as version 2. The saved state is the same 8 bytes.
//
// Tevra_ServerEntity_ActivatableWithPosition adds a place, after the header:
//   0  s32 version, 0           4  3 x f32 position           16  9 x f32 orientation, row by row
// and saves 60 bytes: 2, active, 0, position, orientation.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_Chunk_Stream;
class Tevra_Message;

constexpr s32 iTEVRA_SERVERENTITY_ACTIVATABLE_VERSION_NUMBER = 2;
constexpr s32 iTEVRA_SERVERENTITY_ACTIVATABLEWITHPOSITION_VERSION_NUMBER = 0;

class Tevra_ServerEntity_Activatable : public virtual Tevra_Entity_Server
{
public:
    static constexpr u32 CHUNK_BUFFER_BYTES = 8;

    // Active; the GUID and classification come from the most derived kind's Tevra_Entity_Server.
    Tevra_ServerEntity_Activatable();
    // With the active flag given; made at run time with the next tools GUID.
    explicit Tevra_ServerEntity_Activatable(bool bActive);
    // Reads the record header.
    explicit Tevra_ServerEntity_Activatable(Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    bool UsesChunkBuffer() const override { return true; }
    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    bool IsActive() const { return m_bActive; }

    // The header of a level record or saved state: version and active flag.
    static void ReadHeader(Tevra_Chunk_Stream& rxRecord, bool& rbActive);
    static void WriteHeader(Tevra_Chunk_Stream& rxStream, bool bActive);

protected:
    // The five reactions.
    virtual void OnActivate() { m_bActive = true; }
    virtual void OnDeactivate() { m_bActive = false; }
    virtual void OnTrigger() {}
    virtual void OnUnTrigger() {}
    virtual void OnDestruct();

    void SetActive(bool bActive) { m_bActive = bActive; }
    // Whether the message may act on this entity: anything made on this machine; from another machine only what
    // the sender may say for this entity (reported otherwise).
    bool AcceptsSender(const Tevra_Message& xMessage) const;
    // Sends a static-message block with this entity as sender; the empty block sends nothing.
    void SendBlock(u16 uBlockId) const;

private:
    bool m_bActive = true;
};

class Tevra_ServerEntity_ActivatableWithPosition : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 CHUNK_BUFFER_BYTES = 60;

    Tevra_ServerEntity_ActivatableWithPosition() = default;
    explicit Tevra_ServerEntity_ActivatableWithPosition(Tevra_Chunk_Stream& rxRecord);

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    void SetPosition(const Tevra_Vector_3& xPosition) { m_xPosition = xPosition; }
    void SetOrientation(const Tevra_Matrix& xOrientation) { m_xOrientation = xOrientation; }

private:
    void ReadPlace(Tevra_Chunk_Stream& rxRecord);
    void WritePlace(Tevra_Chunk_Stream& rxStream) const;

    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
};
