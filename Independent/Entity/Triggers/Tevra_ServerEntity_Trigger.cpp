/*
 * Supplies the shared behaviour of triggers that test a condition each frame. Update asks the
 * derived class through ShouldFire and ShouldUnFire and passes the answer to a reaction, which
 * sends the matching entry of m_auBlocks. Those blocks come from a versioned record read by
 * ReadTriggerRecord, or are set one at a time through SetBlock. Saving writes the activatable part
 * first and then the trigger part, in the order in which the record constructor reads them.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"

namespace
{
constexpr s32 VERSION_WITH_FLAGS = 1;
constexpr s32 VERSION_FIVE_BLOCKS = 3;
} // namespace

Tevra_ServerEntity_Trigger::Tevra_ServerEntity_Trigger()
{
    for (u16& ruBlock : m_auBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
}

Tevra_ServerEntity_Trigger::Tevra_ServerEntity_Trigger(Tevra_Chunk_Stream& rxRecord)
    : Tevra_ServerEntity_Activatable(rxRecord)
{
    // Starts from the flag the activatable header gave, so records without a flag of their own
    // leave it unchanged.
    bool bActive = IsActive();
    ReadTriggerRecord(rxRecord, m_auBlocks, bActive);
    SetActive(bActive);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Trigger::ReadTriggerRecord
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Trigger::ReadTriggerRecord(Tevra_Chunk_Stream& rxRecord, u16 (&rauBlocks)[NUM_BLOCKS],
                                                   bool& rbActive)
{
    // Filled before reading, since the older layouts hold four blocks and would leave the last one
    // unset.
    for (u16& ruBlock : rauBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (iVersion > TEVRA_SERVERENTITY_TRIGGER_VERSION_NUMBER)
    {
        // Read as the newest layout this code knows.
        Tevra_InputRefusal::Report("FATAL ERROR: unknown version number for Tevra_ServerEntity_Trigger (%d)",
                                   static_cast<int>(iVersion));
        // Version 7, for example, is then read as five blocks followed by two skipped bytes.
        iVersion = TEVRA_SERVERENTITY_TRIGGER_VERSION_NUMBER;
    }
    const u32 uBlocks = iVersion >= VERSION_FIVE_BLOCKS ? NUM_BLOCKS : NUM_BLOCKS - 1;
    for (u32 u = 0; u < uBlocks; ++u)
        rxRecord >> rauBlocks[u];
    if (iVersion == VERSION_WITH_FLAGS)
    {
        u32 uFlags = 0;
        rxRecord >> uFlags;
        // If the flags could not be read, the active state from the header stands.
        if (!rxRecord.HasFailed())
            rbActive = (uFlags & 1u) != 0;
    }
    else if (iVersion == TEVRA_SERVERENTITY_TRIGGER_VERSION_NUMBER)
    {
        // The version and five blocks take 14 bytes; these two bring the part to 16.
        rxRecord.Skip(2);
    }
}

void Tevra_ServerEntity_Trigger::SetBlock(u32 uIndex, u16 uBlockId)
{
    // An index out of range leaves all the blocks as they were.
    if (TEVRA_VERIFY(uIndex < NUM_BLOCKS, "trigger block index out of range"))
        m_auBlocks[uIndex] = uBlockId;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Trigger::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Trigger::Update()
{
    if (IsDestroyPending() || !IsActive())
        return;
    // ShouldFire may change state, so it is asked once per update, and a frame that fires never
    // un-fires as well.
    if (ShouldFire())
    {
        OnTrigger();
        return;
    }
    if (ShouldUnFire())
        OnUnTrigger();
}

// ---------------------------------------------------------------------------------------------------------------
// Reactions
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Trigger::OnActivate()
{
    // The active flag is set before the block goes out, and OnActivated runs last, so a derived
    // class restarts its state after the send.
    SetActive(true);
    SendBlock(m_auBlocks[BLOCK_ACTIVATE]);
    OnActivated();
}

void Tevra_ServerEntity_Trigger::OnDeactivate()
{
    SetActive(false);
    SendBlock(m_auBlocks[BLOCK_DEACTIVATE]);
}

void Tevra_ServerEntity_Trigger::OnUnTrigger()
{
    SendBlock(m_auBlocks[BLOCK_UNTRIGGER]);
}

void Tevra_ServerEntity_Trigger::OnDestruct()
{
    // The block is sent before Destroy is called; from then on Update stops at its first test.
    SendBlock(m_auBlocks[BLOCK_DESTRUCT]);
    Destroy();
    SetActive(false);
}

void Tevra_ServerEntity_Trigger::Fire()
{
    SendBlock(m_auBlocks[BLOCK_TRIGGER]);
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Trigger::WriteTriggerPart(Tevra_Chunk_Stream& rxStream, bool bPadToStream) const
{
    rxStream << TEVRA_SERVERENTITY_TRIGGER_VERSION_NUMBER;
    for (const u16 uBlock : m_auBlocks)
        rxStream << uBlock;
    // The outer remainder turns a full 4 into 0: at position 14 two bytes are added, at position
    // 16 none. The chunk buffer form has a fixed size, so it always writes two bytes.
    if (bPadToStream)
        rxStream.WritePadding((4u - static_cast<u32>(rxStream.Tell()) % 4u) % 4u, 0);
    else
        rxStream << static_cast<u16>(0);
}

void Tevra_ServerEntity_Trigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    WriteTriggerPart(rxCursor, false);
}

void Tevra_ServerEntity_Trigger::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    // The activatable part has to come first, because padding depends on the position reached in
    // the stream.
    Tevra_ServerEntity_Activatable::WriteToStream(rxStream);
    WriteTriggerPart(rxStream, true);
}
