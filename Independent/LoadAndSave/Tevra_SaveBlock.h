#pragma once
// Save blocks: linear memory buffers into which a game state is written as chunks (through the save-block writer
// stream) and from which it is read back (through a read-only memory stream over the same bytes). Every block
// begins with the chunk-file magic "Tevra   ", so its contents are a complete chunk file in memory; it can be
// written to disk plain or compressed.
//
// Two kinds: a fixed block of a size given once (16-byte aligned), and a growing block that enlarges itself in
// steps of 100,000 bytes.

#include "Independent/Core/Tevra_Types.h"

class Tevra_SaveBlock
{
public:
    static constexpr u32 GROWTH_STEP = 100000;

    virtual ~Tevra_SaveBlock() = default;
    Tevra_SaveBlock(const Tevra_SaveBlock&) = delete;
    Tevra_SaveBlock& operator=(const Tevra_SaveBlock&) = delete;

    // The address of iNumBytes fresh bytes, or null when the block cannot give them.
    virtual u8* Allocate(s32 iNumBytes) = 0;

    // Appends the bytes; false when they could not be stored.
    bool Write(const void* pSource, s32 iSize);
    // Appends the 16-byte end marker of a chunk list.
    bool WriteEndMarker();
    // Empties the block; with the flag set the magic is written again.
    void Rewind(bool bWriteMagic);

    u32 GetUsed() const { return m_uSpaceUsed; }
    u32 GetCapacity() const { return m_uCapacity; }
    u32 GetFreeSpace() const { return m_uFreeSpace; }
    const u8* GetStart() const { return m_pcStart; }
    u8* GetStart() { return m_pcStart; }
    const u8* GetCurrentPosition() const { return m_pcCurrent; }

    // Writes the used bytes to a file, plain or in the compressed form; true when the file was written and closed
    // without error.
    bool WriteToFile(const char* pcPath, bool bCompress) const;

protected:
    Tevra_SaveBlock() = default;
    bool WriteMagic();
    // Takes iNumBytes from the free space.
    u8* Take(u32 uNumBytes);

    u8* m_pcStart = nullptr;
    u8* m_pcCurrent = nullptr;
    u32 m_uCapacity = 0;
    u32 m_uFreeSpace = 0;
    u32 m_uSpaceUsed = 0;
};

// A block of one size, given at construction.
class Tevra_FixedSaveBlock : public Tevra_SaveBlock
{
public:
    explicit Tevra_FixedSaveBlock(u32 uSize);
    ~Tevra_FixedSaveBlock() override;

    u8* Allocate(s32 iNumBytes) override;
};

// A block that grows in steps of 100,000 bytes, keeping its contents.
class Tevra_GrowingSaveBlock : public Tevra_SaveBlock
{
public:
    Tevra_GrowingSaveBlock();
    ~Tevra_GrowingSaveBlock() override;

    u8* Allocate(s32 iNumBytes) override;
};
