#pragma once
// Tevra_ServerEntity_PhysicalObject: the server half of a visible, placed or moving object with a health value and
// a table that wires its events to the level's static-message blocks (event 3: destroyed). Every derived kind (the
// game's players, NPCs, vehicles, projectiles and level objects among them) sets its own classification.
//
// Damage applies only while the object is damageable, alive (health above 0) and not being destroyed; health that
// reaches 0 stays 0 and the object's destroyed reaction runs once. Its place in the world is the position and
// orientation it was given (a level record, PlaceAt).
//
// Its record (Tevra_PhysicalObjectRecord.h) is the whole of its level record and saved state, or the tail of a
// derived kind's. Every server physical object is in one list by GUID.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectRecord.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_ServerEntity_PhysicalObject : public virtual Tevra_Entity_Server
{
public:
    static constexpr u16 EVENT_DESTROYED = 3;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    // The entity base is built by the most derived class. Health 0, not damageable, no wirings.
    Tevra_ServerEntity_PhysicalObject();
    ~Tevra_ServerEntity_PhysicalObject() override;

    // TEVRA_MSG_DESTRUCT (from a machine that may send it): the destroyed wirings, then destroyed with the client
    // halves told. Anything else goes to the server entity.
    bool HandleMessage(Tevra_Message* pxMessage) override;

    // The record as the level file and saved games hold it.
    u32 GetChunkBufferSize() const override { return GetRecordSize(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override { WriteRecord(rxCursor); }
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override { ReadRecord(rxCursor); }
    u32 GetRecordSize() const;
    void WriteRecord(Tevra_Chunk_Stream& rxStream) const;
    // False (the stream given up, reported) when the record cannot be taken; the object is then unchanged.
    bool ReadRecord(Tevra_Chunk_Stream& rxStream);

    // ---- Place --------------------------------------------------------------------------------------------
    virtual Tevra_Vector_3 GetPosition() const { return m_xPosition; }
    const Tevra_Matrix& GetOrientation() const { return m_xOrientation; }
    void SetPosition(const Tevra_Vector_3& xPosition) { m_xPosition = xPosition; }
    void SetOrientation(const Tevra_Matrix& xOrientation) { m_xOrientation = xOrientation; }

    // ---- Health and damage --------------------------------------------------------------------------------
    f32 GetHealth() const { return m_fHealth; }
    // A negative health is reported ("Invalid health") and taken as 0.
    void SetHealth(f32 fHealth);
    bool IsDamageable() const { return m_bDamageable; }
    void SetDamageable(bool bDamageable) { m_bDamageable = bDamageable; }
    // Health -= amount for a damageable, living object not being destroyed; at 0 or below it becomes 0 and
    // OnDestroyed runs.
    void ApplyDamage(f32 fAmount);
    // Health 0 and the destroyed wirings.
    virtual void OnDestroyed();

    // ---- Event wirings ------------------------------------------------------------------------------------
    // Sends every block wired to the event (in table order), from this object; block 0xFFFF is none.
    void SendEventMessages(u16 uEvent) const;
    // One wiring per event: a second is reported ("Entity already has a message block for this event!").
    bool AddEventMessageBlock(u16 uEvent, u16 uBlock);

    // The server physical object with the GUID (destroy-pending ones passed over when asked); none for 999.
    static Tevra_ServerEntity_PhysicalObject* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    // Its position and whether it is alive, for the update packages' distance test.
    static bool GetEntityPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive);

private:
    Tevra_PhysicalObjectRecord m_xRecord; // what the record holds beyond the fields below, kept for saving
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    f32 m_fHealth = 0.0f;
    bool m_bDamageable = false;
    bool m_bListed = false;
};
