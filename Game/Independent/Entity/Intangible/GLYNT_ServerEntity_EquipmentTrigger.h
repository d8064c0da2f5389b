#pragma once
// GLYNT_ServerEntity_EquipmentTrigger (classification 0x8022): fires when the players have run out of satchel
// charges: no player holds one and none lies in its volume, for 0.5 s of game time in all (the countdown pauses
// while the condition fails and never resets). An inactive trigger counts down without looking, so once activated
// after its time has run out it fires at once. It fires once, in the frame after it expires.
//
// The satchel test uses its own mask; the level's list-type mask is left as the level set it.
//
// Record: the game advanced volume trigger's record, then s32 version 0 (another is refused), u32 spare word
// (kept), f32 countdown, u32 flags (bit 0 expired). Saved state: the same.

#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"

class GLYNT_ServerEntity_EquipmentTrigger : public GLYNT_ServerEntity_AdvancedVolumeTrigger
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr f32 COUNTDOWN = 0.5f;
    static constexpr u32 FLAG_EXPIRED = 1u << 0;
    static constexpr u32 OWN_BYTES = 16;

    GLYNT_ServerEntity_EquipmentTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // The game factory's maker for classification 0x8022: none (the record refused) when it cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    bool IsVolumeOccupied() override { return IsExpired(); }
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    bool IsExpired() const { return (m_uFlags & FLAG_EXPIRED) != 0; }
    f32 GetCountdown() const { return m_fCountdown; }

private:
    u32 m_uSpareWord = 0;
    f32 m_fCountdown = COUNTDOWN;
    u32 m_uFlags = 0;
};
