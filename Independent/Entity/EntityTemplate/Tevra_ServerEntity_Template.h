#pragma once
// Tevra_ServerEntity_Template: turns a keyed message into a static-message block. It holds two tables that map a
// 32-bit key to a block; TEVRA_MSG_TEMPLATE_KEY_A (17) looks the message's key up in table A, KEY_B (18) in table
// B, and the first entry with that key sends its block (low 16 bits of the entry; 0xFFFF is the empty block) with
// the template as sender. No key found sends nothing; both count as handled. Any other message is not handled
// (DESTRUCT included: a template stays until the level ends). Server only: no client half, no update, no client
// updates.
//
// Record (all little-endian 32-bit words):
//   0  version, at most 5 (a newer one is reported and read the same way)
//   4  flag (non-zero sets it; kept and saved, nothing depends on it)
//   8  count A, then count A pairs {key, block}
//      count B, then count B pairs {key, block}
//      trailing length L, then L bytes that are skipped
// Counts that do not fit the record refuse it. The saved state is the same record with version 5, the flag as 0
// or 1 and a trailing length of 0: (count A + count B) x 8 + 20 bytes.

#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_Chunk_Stream;
class Tevra_Message;

constexpr s32 TEVRA_SERVERENTITY_TEMPLATE_VERSION_NUMBER = 5;

class Tevra_ServerEntity_Template : public virtual Tevra_Entity_Server
{
public:
    struct Entry
    {
        u32 m_uKey;
        u32 m_uBlock;
    };
    enum eTable : u32
    {
        TABLE_A = 0,
        TABLE_B = 1,
        NUM_TABLES = 2,
    };

    // Empty tables, flag clear, a new tools GUID.
    Tevra_ServerEntity_Template();
    Tevra_ServerEntity_Template(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_Template() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;

    bool UsesChunkBuffer() const override { return true; }
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    bool GetFlag() const { return m_bFlag; }
    u32 GetNumberOfEntries(u32 uTable) const { return uTable < NUM_TABLES ? m_auCounts[uTable] : 0; }
    const Entry* GetEntries(u32 uTable) const { return uTable < NUM_TABLES ? m_apxEntries[uTable] : nullptr; }

    static Tevra_ServerEntity_Template* Find(Tevra_Guid uGuid);

private:
    void Join();
    void ReadTable(Tevra_Chunk_Stream& rxRecord, u32 uTable);
    void SendForKey(u32 uTable, u32 uKey) const;

    bool m_bFlag = false;
    u32 m_auCounts[NUM_TABLES] = {};
    Entry* m_apxEntries[NUM_TABLES] = {};
};
