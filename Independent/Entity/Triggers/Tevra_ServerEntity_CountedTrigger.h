#pragma once
// Tevra_ServerEntity_CountedTrigger: fires on the n-th accepted TRIGGER. Each TRIGGER counts the current count
// down (while it is not below 0) and fires the on-trigger block when it reaches 0; the trigger update that follows
// a firing takes the count to -1, after which the trigger stays quiet until TEVRA_MSG_RESET puts the count back
// to its initial value. An initial count of 0 never fires. Server only.
//
// Record, after the trigger's: s32 version (at most 1), s32 initial count, and from version 1 s32 current count
// (else the initial one). Saved state: the trigger's 24 bytes, then s32 1, initial, current.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

constexpr s32 TEVRA_SERVERENTITY_COUNTEDTRIGGER_VERSION_NUMBER = 1;

class Tevra_ServerEntity_CountedTrigger : public Tevra_ServerEntity_Trigger
{
public:
    // Counts 1 and 1, a run-time GUID.
    Tevra_ServerEntity_CountedTrigger();
    Tevra_ServerEntity_CountedTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 12; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    s32 GetCurrentCount() const { return m_iCurrentCount; }
    s32 GetInitialCount() const { return m_iInitialCount; }

protected:
    void OnTrigger() override;
    bool ShouldFire() override { return m_iCurrentCount == 0; }

private:
    s32 m_iCurrentCount = 1;
    s32 m_iInitialCount = 1;
};
