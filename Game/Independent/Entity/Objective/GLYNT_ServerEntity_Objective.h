#pragma once
// GLYNT_ServerEntity_Objective (classification 0x800B): one task of the mission's list. The level wires it: its
// activation shows it, its trigger completes it (once; completed never returns to open). Each change goes to the
// client halves, which the HUD lists in sort order (GLYNT_ClientEntity_Objective). The create record answers a
// client half's request (TEVRA_MSG_REQUESTCREATE) on the asking machine alone.
//
// Record, after the trigger's:
//   0  u32 version 0 or 1      4  u32 flags: bit 0 flag A, bit 1 completed, bits 16..31 description text (0..171)
//   8  u32 sort index (version 1; version 0: 0)
// Another version is reported and read as 1; a text above 171 is reported and read as 0. Saved state: the
// trigger's, then the version 1 record (the trigger's size + 12).

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

class GLYNT_ServerEntity_Objective : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr u32 CURRENT_VERSION = 1;
    static constexpr u32 OWN_BYTES = 12;
    static constexpr u32 FLAG_A = 1u << 0;
    static constexpr u32 FLAG_COMPLETED = 1u << 1;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;

    GLYNT_ServerEntity_Objective(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~GLYNT_ServerEntity_Objective() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_Trigger::GetChunkBufferSize() + OWN_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // The create record to the machine of one player.
    void SendCreateMessage(Tevra_Guid uPlayer) const;

    bool IsCompleted() const { return m_bCompleted; }
    s32 GetDescriptionText() const { return m_iText; }
    u32 GetSortIndex() const { return m_uSortIndex; }

    static GLYNT_ServerEntity_Objective* FindEntity(Tevra_Guid uGuid);

protected:
    void OnTrigger() override;
    void OnUnTrigger() override;
    bool ShouldFire() override { return false; }

private:
    bool m_bFlagA = true;
    bool m_bCompleted = false;
    s32 m_iText = 0;
    u32 m_uSortIndex = 0;
    bool m_bSorted = false;
};
