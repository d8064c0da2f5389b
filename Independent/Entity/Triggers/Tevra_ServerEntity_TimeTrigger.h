#pragma once
// Tevra_ServerEntity_TimeTrigger: fires once a period of game time after it is activated, then deactivates
// itself. ACTIVATE restarts a full period (with the on-activate block); TEVRA_MSG_RESET restarts it and activates
// without sending that block. Server only.
//
// Record, after the trigger's: s32 version (at most 2), f32 period, and from version 1 f32 remaining (else the
// full period). Saved through the stream form: the trigger's, then s32 2, period, remaining.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

constexpr s32 TEVRA_SERVERENTITY_TIMETRIGGER_VERSION = 2;

class Tevra_ServerEntity_TimeTrigger : public Tevra_ServerEntity_Trigger
{
public:
    Tevra_ServerEntity_TimeTrigger(f32 fPeriod, bool bActive);
    Tevra_ServerEntity_TimeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Counts down while active, then the trigger update.
    void Update() override;

    bool UsesChunkBuffer() const override { return false; }
    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 12; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    f32 GetPeriod() const { return m_fPeriod; }
    f32 GetRemaining() const { return m_fRemaining; }

protected:
    bool ShouldFire() override;
    void OnActivated() override { m_fRemaining = m_fPeriod; }

private:
    void WriteOwnPart(Tevra_Chunk_Stream& rxStream) const;

    f32 m_fPeriod = 0.0f;
    f32 m_fRemaining = 0.0f;
};
