#pragma once
// Tevra_ServerEntity_PFX_Effect (classification 33): the server half of a particle effect placed in the level. It
// keeps only the switch: when the effect was last started (on the game clock) and whether it runs. The client
// halves own the running effect (Tevra_ClientEntity_PFX_Effect).
//
// Messages in:
//   TEVRA_MSG_ACTIVATE (3), TEVRA_MSG_DEACTIVATE (4)   the level's logic (the host's own): passed on to the
//                                                     client halves; activation restarts the clock
//   TEVRA_MSG_REQUESTCREATE (42)                      a client half that was just made asks for the switch: the
//                                                     asking machine alone gets message 82 with the age when the
//                                                     effect runs, else a deactivation
//   TEVRA_MSG_DESTRUCT (2)                            destroyed, and the client halves told
// Message out, 82 (TEVRA_MSG_PFX_STARTATAGE): 4 bytes, f32 the effect's age in seconds; the client half starts
// the effect that far into its life. Sent to every client half when the entity is made.
//
// The record is Tevra_PFX_EntityRecord's; the entity is saved through the stream form (version 7, the age the
// effect has now).

#include "Independent/Entity/ParticleGenerator/Tevra_PFX_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_ServerEntity_PFX_Effect : public virtual Tevra_Entity_Server
{
public:
    // Built for its GUID from its record (a record given up leaves the stream's error state).
    Tevra_ServerEntity_PFX_Effect(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    bool UsesChunkBuffer() const override { return false; }
    u32 GetChunkBufferSize() const override { return m_xRecord.GetWrittenSize(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;
    void SendClientUpdate() override {}

    bool IsActive() const { return (m_xRecord.m_uFlags & Tevra_PFX_EntityRecord::FLAG_ACTIVE) != 0; }
    // Seconds since the effect was last started.
    f32 GetAge() const;
    const Tevra_PFX_EntityRecord& GetRecord() const { return m_xRecord; }

private:
    // The switch to the client halves: the age when the effect runs, else a deactivation; to the machine of the
    // player (999: every client half).
    void SendState(Tevra_Guid uPlayer) const;
    void SendToClientHalves(u16 uMessageId, Tevra_Guid uPlayer, const void* pData = nullptr, u32 uBytes = 0) const;

    Tevra_PFX_EntityRecord m_xRecord;
    f32 m_fActivationTime = 0.0f;
};
