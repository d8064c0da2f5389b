#pragma once
// Tevra_ServerEntity_Trigger: an activatable that owns five editor-wired message blocks and sends one on each
// reaction, and that can fire or un-fire itself each frame:
//
//   block 0  on activate     OnActivate (then OnActivated, a kind's restart point)
//   block 1  on deactivate   OnDeactivate
//   block 2  on trigger      OnTrigger (Fire)
//   block 3  on destruct     OnDestruct (then destroyed)
//   block 4  on un-trigger   OnUnTrigger
//
// Each frame while active: ShouldFire answering yes calls OnTrigger; otherwise ShouldUnFire answering yes calls
// OnUnTrigger. Both may change the kind's state (they latch whether it has fired); ShouldUnFire is asked only
// when ShouldFire said no.
//
// Record, after the activatable header (the layout by its version word):
//   0, 2  s32 version, u16 blocks 0-3              (block 4 empty)
//   1     s32 version, u16 blocks 0-3, s32 flags   (bit 0: active; block 4 empty)
//   3     s32 version, u16 blocks 0-4
//   4     s32 version, u16 blocks 0-4, 2 bytes of padding
// A newer version is reported and read as version 4.
//
// Saved state, 24 bytes: the activatable header, s32 4, u16 blocks 0-4, u16 0. The stream form pads with zeros to
// the stream's next 4-byte boundary instead of the last u16. Restoring reads the activatable header only.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

constexpr s32 TEVRA_SERVERENTITY_TRIGGER_VERSION_NUMBER = 4;

class Tevra_ServerEntity_Trigger : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 NUM_BLOCKS = 5;
    enum eBlock : u32
    {
        BLOCK_ACTIVATE = 0,
        BLOCK_DEACTIVATE = 1,
        BLOCK_TRIGGER = 2,
        BLOCK_DESTRUCT = 3,
        BLOCK_UNTRIGGER = 4,
    };
    static constexpr u32 CHUNK_BUFFER_BYTES = 24;

    // Every block empty.
    Tevra_ServerEntity_Trigger();
    explicit Tevra_ServerEntity_Trigger(Tevra_Chunk_Stream& rxRecord);

    // The trigger update: nothing while destroy-pending or inactive.
    void Update() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    u16 GetBlock(u32 uIndex) const { return uIndex < NUM_BLOCKS ? m_auBlocks[uIndex] : u16(0xFFFF); }
    void SetBlock(u32 uIndex, u16 uBlockId);

    // The trigger part of a level record or saved state (after the header): the blocks, and the active flag of a
    // version-1 record.
    static void ReadTriggerRecord(Tevra_Chunk_Stream& rxRecord, u16 (&rauBlocks)[NUM_BLOCKS], bool& rbActive);

protected:
    void OnActivate() override;
    void OnDeactivate() override;
    void OnTrigger() override { Fire(); }
    void OnUnTrigger() override;
    void OnDestruct() override;

    virtual bool ShouldFire() = 0;
    virtual bool ShouldUnFire() { return false; }
    virtual void OnActivated() {}

    // Sends the on-trigger block.
    void Fire();
    // Writes the trigger part (after the header): version, blocks and, for the chunk buffer, the last u16; the
    // stream form pads to the stream's 4-byte boundary instead.
    void WriteTriggerPart(Tevra_Chunk_Stream& rxStream, bool bPadToStream) const;

private:
    u16 m_auBlocks[NUM_BLOCKS];
};
