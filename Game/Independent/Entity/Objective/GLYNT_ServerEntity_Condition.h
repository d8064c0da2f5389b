#pragma once
// GLYNT_ServerEntity_Condition (classification 0x800C): decides the mission. Triggered by the level's wiring, or by
// one of its four kill counters reaching zero (the objective system counts them down as NPCs die, kinds 0..3 of
// GLYNT_Objective_System), it reports its outcome and text to the objective system once; a condition that finds
// the outcome already taken stays unfired. Server only: no client half.
//
// Every condition is listed (16 buckets by GUID, the newest first in its bucket); the objective system walks the
// list in that order, which decides which of two conditions reaching zero on one death reports.
//
// Record, after the trigger's:
//   0  u32 version 0 or 1      4  u32 flags: bit 0 success, bit 1 fired, bits 16..31 message text (0..171)
//   8  u32 counters (version 1): bits 0..7 kind 0, 8..15 kind 1, 16..23 kind 2, 24..31 kind 3
// Another version is reported and read as 1; a text above 171 is reported and read as 0. Saved state: the
// trigger's, then version 1, the flags and the counters (the trigger's size + 12).

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"
#include "Independent/Core/Tevra_HashedList.h"

class GLYNT_ServerEntity_Condition : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr u32 CURRENT_VERSION = 1;
    static constexpr u32 OWN_BYTES = 12;
    static constexpr u32 FLAG_SUCCESS = 1u << 0;
    static constexpr u32 FLAG_FIRED = 1u << 1;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    GLYNT_ServerEntity_Condition(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~GLYNT_ServerEntity_Condition() override;

    // The game factory's maker for classification 0x800C: none (the record refused) when it cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void SendClientUpdate() override {}
    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_Trigger::GetChunkBufferSize() + OWN_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    // One event of a kill kind 0..3.
    void CountDownEvent(s32 iKind);

    bool IsSuccess() const { return m_bSuccess; }
    bool HasFired() const { return m_bFired; }
    s32 GetMessageText() const { return m_iMessageText; }
    u8 GetCounter(u32 uKind) const { return uKind < 4 ? m_auCounters[uKind] : 0; }

    static const Tevra_HashedList<GLYNT_ServerEntity_Condition>& GetList();

protected:
    void OnTrigger() override;
    void OnUnTrigger() override;
    bool ShouldFire() override { return false; }

private:
    void WriteOwn(Tevra_Chunk_Stream& rxStream) const;

    bool m_bSuccess = true;
    bool m_bFired = false;
    s32 m_iMessageText = 0;
    u8 m_auCounters[4] = {0, 0, 0, 0};
    bool m_bListed = false;
};
