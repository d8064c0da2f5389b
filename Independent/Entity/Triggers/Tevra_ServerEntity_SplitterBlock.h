#pragma once
// Tevra_ServerEntity_SplitterBlock: turns one accepted TRIGGER into one, all, or a weighted random choice of its
// output blocks, at once or after a random delay. Server only.
//
//   flag bit 0  random: one enabled output, chosen with probability weight / sum of enabled weights
//   flag bit 1  an output is disabled after it has fired (until TEVRA_MSG_ACTIVATEOUTPUT enables it again)
//   flag bit 2  delayed: each output fires after a delay drawn in [min delay, max delay); a second trigger
//               keeps an earlier, shorter pending delay
//   flag bit 3  in sequence: the next enabled output after the last one fired, wrapping round
//   none        every enabled output, in order
// TEVRA_MSG_ACTIVATEOUTPUT and DEACTIVATEOUTPUT (u32 output index) enable and disable one output; an index out of
// range is reported and changes nothing.
//
// Record, after the activatable header: s32 version 1..5; u32 flags (up to version 2 bits 0 and 1 are cleared);
// u32 output count; per output u16 block, u16 state (bit 0 enabled; version 1 keeps only bit 0), u32 weight and,
// with flag bit 2, f32 initial pending delay; from version 3 f32 min and max delay; from version 4 u32 next; from
// version 5 a size-prefixed block that is skipped. Saved state: the header, s32 5, flags, count, the outputs
// (each with its pending delay when delayed), min, max, next, s32 0.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

constexpr s32 TEVRA_SERVERENTITY_SPLITTERBLOCK_VERSION_NUMBER = 5;

class Tevra_ServerEntity_SplitterBlock : public Tevra_ServerEntity_Activatable
{
public:
    enum eFlag : u32
    {
        FLAG_RANDOM = 1u << 0,
        FLAG_DISABLE_AFTER_FIRING = 1u << 1,
        FLAG_DELAYED = 1u << 2,
        FLAG_SEQUENCE = 1u << 3,
    };
    struct Output
    {
        u16 m_uBlock = 0xFFFF;
        u16 m_uState = OUTPUT_ENABLED;
        u32 m_uWeight = 1;
    };
    static constexpr u16 OUTPUT_ENABLED = 1u << 0;

    // No outputs, active, a run-time GUID.
    Tevra_ServerEntity_SplitterBlock();
    Tevra_ServerEntity_SplitterBlock(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_SplitterBlock() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // Counts pending delays down (only for delayed splitters; the active flag is not consulted).
    void Update() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    u32 GetFlags() const { return m_uFlags; }
    u32 GetNumberOfOutputs() const { return m_uNumberOfOutputs; }
    const Output* GetOutput(u32 uIndex) const { return uIndex < m_uNumberOfOutputs ? &m_pxOutputs[uIndex] : nullptr; }
    f32 GetPendingDelay(u32 uIndex) const;
    u32 GetNext() const { return m_uNext; }

protected:
    void OnTrigger() override;

private:
    bool IsEnabled(u32 uIndex) const { return (m_pxOutputs[uIndex].m_uState & OUTPUT_ENABLED) != 0; }
    void FireOutput(u32 uIndex);
    void SendOutput(u32 uIndex);

    f32 m_fMinDelay = 0.0f;
    f32 m_fMaxDelay = 0.0f;
    u32 m_uFlags = 0;
    u32 m_uNumberOfOutputs = 0;
    Output* m_pxOutputs = nullptr;
    f32* m_pfPendingDelays = nullptr; // one per output, only when delayed; 0 = nothing pending
    u32 m_uNext = 0;
};
