#pragma once
// Two small server kinds for level designers.
//
// Tevra_ServerEntity_DebugObject (classification 29): an activatable that shows its line of text on the screen for
// 10 seconds each time it is activated (through the debug-text manager, at most 79 characters shown). It stays
// inactive, so the next activation shows the text anew; trigger and un-trigger do nothing. Level record, after
// the activatable header:
//   0  u32 version, 0        4  u32 text length n        8  n bytes of text (the first 80 kept, the rest skipped)
// Saved state: the level record's own form, n + 16 bytes rounded up to a whole number of words (saved records are
// word-sized): the activatable header (8 bytes), u32 version 0, u32 n, n bytes of text, then zeros to the word.
// A checkpoint rebuilds the level from its saved records through the same reader as the level's, so the two
// forms must be one.
//
// Tevra_ServerEntity_MessageSniffer (classification 30): a trigger that never fires by itself and carries the GUID
// of an entity to watch (999 when none). Level record, after the trigger's part:
//   0  u32 version, 0        4  u32 watched GUID
// Saved state, 32 bytes, read back as a level record: the trigger's state (24 bytes), u32 version 0, u32 watched
// GUID.
//
// A record of another version is refused with a report, and the level goes on loading without the entity.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

class Tevra_ServerEntity_DebugObject : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 VERSION = 0;
    static constexpr u32 TEXT_CAPACITY = 80;  // bytes kept of a record's text
    static constexpr u32 SHOWN_CHARACTERS = 79;
    static constexpr f32 SHOW_SECONDS = 10.0f;

    // An empty text.
    explicit Tevra_ServerEntity_DebugObject(Tevra_Guid uGuid);
    Tevra_ServerEntity_DebugObject(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override {}

    u32 GetChunkBufferSize() const override { return (CHUNK_BUFFER_BYTES + 8 + m_uTextLength + 3) & ~3u; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    const char* GetText() const { return m_acText; }
    u32 GetTextLength() const { return m_uTextLength; }

protected:
    void OnActivate() override;

private:
    // Version, length and text (a level record's or a saved state's); false when the record was given up.
    bool ReadText(Tevra_Chunk_Stream& rxRecord);

    char m_acText[TEXT_CAPACITY + 1] = {};
    u32 m_uTextLength = 0;
};

class Tevra_ServerEntity_MessageSniffer : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr u32 VERSION = 0;

    explicit Tevra_ServerEntity_MessageSniffer(Tevra_Guid uGuid);
    Tevra_ServerEntity_MessageSniffer(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + 8; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    Tevra_Guid GetWatchedGuid() const { return m_uWatchedGuid; }

protected:
    bool ShouldFire() override { return false; }
    bool ShouldUnFire() override { return false; }

private:
    Tevra_Guid m_uWatchedGuid = TEVRA_GUID_UNREGISTERED;
};
