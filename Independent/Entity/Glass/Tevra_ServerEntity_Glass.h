#pragma once
// Tevra_ServerEntity_Glass (classification 6): a breakable rectangular pane, a static object with a thin collision
// panel. It is the one kind whose server half is built on every machine: each machine's client half copies its
// pane from the local server half (message 54, sent once). Damage that takes its health to 0 smashes it; the
// smash and the impulse break tell the client halves (which shatter the pane) and destroy the server half.
//
// Messages: 9 smash (Tevra_GlassMessages.h), the host's own: another machine's is refused with a report, one of
// the wrong size too. The rest go to the static object (destruct, hide, collision).
//
// Its part of the record is the glass record (Tevra_GlassRecord.h). Every server glass is in one list by GUID.

#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Entity/Glass/Tevra_GlassRecord.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"

class Tevra_ServerEntity_Glass : public virtual Tevra_ServerEntity_StaticObject,
                                 public virtual Tevra_ServerEntity_PhysicalObject,
                                 public virtual Tevra_Entity_Server
{
public:
    static constexpr f32 DAMAGE_SMASH_STRENGTH = 0.05f;
    static constexpr u32 LIST_LOG2_BUCKETS = 5;

    // The entity base takes the GUID and classification 6 when this is the most derived class. Damageable, in a
    // static block whose collision is the pane.
    explicit Tevra_ServerEntity_Glass(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~Tevra_ServerEntity_Glass() override;

    // The pane's origin, and its block with it.
    virtual void SetPanePosition(const Tevra_Vector_3& xPoint);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The collision panel takes the pane's size, the block its origin (and its orientation when the size changed).
    void Update() override;
    // Once: message 54.
    void SendClientUpdate() override;
    void InvalidateClientUpdate() override { m_bClientUpdateSent = false; }
    // Health 0, then a smash of strength 0.05 along the normal.
    void OnDestroyed() override;
    // The pane as its client halves test it (Tevra_GlassPane::TestLine), not the thinner panel bodies collide
    // with; a removed glass is not hit.
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const override;

    // Unless being destroyed: message 52 with the point's pane coordinates.
    void BreakAt(const Tevra_Vector_3& xPoint);
    // Unless being destroyed: message 53, then the glass destroys itself.
    void BreakWithImpulse(const Tevra_Vector_3& xPoint, f32 fStrength, const Tevra_Vector_3& xDirection);
    // Unless being destroyed: message 9, then the glass destroys itself.
    void Smash(f32 fStrength, bool bAlongNormal);

    u32 GetChunkBufferSize() const override { return m_xRecord.GetSize(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override { m_xRecord.Write(rxCursor); }
    // A record that cannot be taken is refused and the glass keeps what it had.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    // The static object's word (the stream form keeps no pane).
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override
    {
        Tevra_ServerEntity_StaticObject::WriteChunkBuffer(rxStream);
    }

    const Tevra_GlassRecord& GetRecord() const { return m_xRecord; }
    // The whole record at once: the panel takes its size, the block its origin and orientation.
    void SetRecord(const Tevra_GlassRecord& xRecord);
    const Tevra_GlassPane& GetPane() const { return m_xRecord.m_xPane; }
    const Tevra_Collision_Object& GetCollisionPanel() const { return m_xCollisionPanel; }

    // The server glass with the GUID, destroy-pending ones passed over when asked.
    static Tevra_ServerEntity_Glass* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);

private:
    void SendToClients(u16 uMessageId, const u8* pData, u32 uSize, bool bGuaranteed);
    // Gives the panel the pane's size; true when it changed.
    bool SizePanel();

    Tevra_GlassRecord m_xRecord;
    Tevra_Collision_Panel m_xCollisionPanel;
    f32 m_fPanelWidth;
    f32 m_fPanelHeight;
    bool m_bClientUpdateSent = false;
    bool m_bListed = false;
};
