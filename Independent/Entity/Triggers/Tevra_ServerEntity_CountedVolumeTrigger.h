#pragma once
// Tevra_ServerEntity_CountedVolumeTrigger: fires on changes of the number of occupiers of its volumes. Each
// update takes the count (CountOccupiers; 0 in the engine, so the game's kind must supply it) and then runs the
// trigger update:
//   count rises onto a multiple of the up step (non-zero)       the count-up block
//   count falls onto a multiple of the down step (non-zero)     the count-down block
//   count changes onto the target                               the target block (after either of the above)
// The generic on-trigger block is not sent. The fired bit un-fires on the next update (with steps in use) or when
// the count moves off the target (target alone); with flag bit 1 un-firing deactivates. Server only; the engine's
// factory does not build it from level records.
//
// Record (version 0 only; another version is reported and nothing more is read), after the trigger's:
//   0   s32 version          4   u32 list types        8   s32 volume count     12  s32 number of blocks n
//   16  u32 up step          20  u32 down step         24  u32 target           28  u32 flags
//   32  u32 previous count   36  u32 current count     40  the volumes, then u16 x n blocks (count-up,
//   count-down, target; at most 3 read) and 2 bytes of padding.
// Saved state: the trigger's 24 bytes, then the record with n = 3 (48 + 40 x volumes bytes).

#include "Independent/Entity/Triggers/Tevra_ServerEntity_AdvancedVolumeTrigger.h"

class Tevra_ServerEntity_CountedVolumeTrigger : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    enum eBlock : u32
    {
        COUNT_BLOCK_UP = 0,
        COUNT_BLOCK_DOWN = 1,
        COUNT_BLOCK_TARGET = 2,
        NUM_COUNT_BLOCKS = 3,
    };
    enum eReason : u32
    {
        REASON_UP = 1,
        REASON_DOWN = 2,
        REASON_TARGET = 4,
    };
    enum eFlag : u32
    {
        FLAG_FIRED = 1u << 0,
        FLAG_UNTRIGGER_DEACTIVATES = 1u << 1,
    };

    // From one box at run time: every block empty, steps, target and counts 0, a run-time GUID.
    explicit Tevra_ServerEntity_CountedVolumeTrigger(const Tevra_BoundingBox& xBox);
    Tevra_ServerEntity_CountedVolumeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    bool IsPointInside(const Tevra_Vector_3& xPoint) const { return m_xVolumes.IsPointInside(xPoint); }
    virtual u32 CountOccupiers() { return 0; }

    u32 GetPreviousCount() const { return m_uPreviousCount; }
    u32 GetCurrentCount() const { return m_uCurrentCount; }
    const Tevra_TriggerVolumeSet& GetVolumes() const { return m_xVolumes; }

protected:
    void OnTrigger() override;
    void OnUnTrigger() override;
    bool ShouldFire() override;
    bool ShouldUnFire() override;

private:
    Tevra_TriggerVolumeSet m_xVolumes; // its flags are unused: the kind keeps its own
    u16 m_auCountBlocks[NUM_COUNT_BLOCKS];
    u32 m_uUpStep = 0;
    u32 m_uDownStep = 0;
    u32 m_uTarget = 0;
    u32 m_uFlags = 0;
    u32 m_uPreviousCount = 0;
    u32 m_uCurrentCount = 0;
    u32 m_uReason = 0;
};
