#pragma once
// Tevra_StaticMessage_System: the messages the level editor wired between entities, and the delayed ones.
//
// A level's entity file holds them in numbered message blocks (SMSG chunks), in two sets: set 0 holds block IDs
// 0..29999, set 1 30000..59999; 0xFFFF means no block. An entity names a block (a trigger's on-trigger block, an
// object's on-destroyed block) and, when the event happens, sends the whole block with itself as sender. A message
// with a delay waits in a fixed table of 100 and is sent when its game time has run out, so delays stand still
// while the game is paused. A full table never loses a message: the new one or the soonest waiting one is sent
// early.
//
// Block storage and message data are allocated under resource type 18 and freed when a block or set is cleared;
// sending allocates nothing (messages come from the network's pool). Reset each level, main thread only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Entity/Tevra_StaticMessage.h"

constexpr u32 TEVRA_STATICMESSAGE_NUMSETS = 2;
constexpr u16 TEVRA_STATICMESSAGE_EMPTYBLOCK = 0xFFFF;
constexpr u32 TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES = 100;
constexpr u32 TEVRA_STATICMESSAGE_MAXMESSAGESPERBLOCK = 255; // a block's count is one byte
constexpr u32 TEVRA_STATICMESSAGE_RESOURCE_TYPE = 18;

extern const u16 g_ausFirstBlockID[TEVRA_STATICMESSAGE_NUMSETS];
extern const u16 g_ausLastBlockID[TEVRA_STATICMESSAGE_NUMSETS];

class Tevra_StaticMessage_System
{
public:
    // One delayed message: the block's global ID, the message's index in it, the seconds left, the sender.
    struct DelayedMessage
    {
        u16 m_uBlockId = TEVRA_STATICMESSAGE_EMPTYBLOCK;
        u16 m_uMessageIndex = 0;
        f32 m_fSecondsLeft = 0.0f;
        Tevra_Guid m_uSender = TEVRA_GUID_UNREGISTERED;
    };

    // ---- Life ---------------------------------------------------------------------------------------------
    static void Initialise();
    static bool IsInitialised();
    // Frees both sets and empties the delayed table (each level).
    static void Reset();
    static void Shutdown();
    // The one handler; none before Initialise.
    static Tevra_StaticMessage_System* GetCurrentHandler();

    // ---- Sending ------------------------------------------------------------------------------------------
    // A level's wiring may answer a block's message with further blocks at once, inside this call. Wiring that
    // loops, or fans out without end, is cut: one cascade nests MAX_NESTED_BLOCKS blocks deep and sends
    // MAX_CASCADE_MESSAGES messages at the most; what is cut is reported once a level.
    static constexpr u32 MAX_NESTED_BLOCKS = 32;
    static constexpr u32 MAX_CASCADE_MESSAGES = 4096;

    // Every message of the block in order, at once or delayed, From the sender.
    void SendMessageBlock(u16 uBlockId, Tevra_Guid uSenderGuid);
    void AddDelayedMessage(u16 uBlockId, u16 uMessageIndex, const Tevra_StaticMessage& xMessage,
                           Tevra_Guid uSenderGuid);
    // Counts the waiting messages down by the game frame time and sends those due, most overdue first (ties: the
    // lower message index first). First in the entity system's frame.
    void UpdateDelayedMessages();

    // ---- Blocks -------------------------------------------------------------------------------------------
    // 0 for 0xFFFF, an ID outside the sets or a block index beyond its set (reported).
    u32 GetNumberOfMessagesInBlock(u16 uBlockId) const;
    const Tevra_StaticMessage* GetMessage(u16 uBlockId, u32 uMessageIndex) const;
    u32 GetNumberOfMessageBlocks(u32 uSet) const;
    // Frees the block's messages; its ID stays valid, now empty.
    void ClearBlockByID(u16 uBlockId);
    void ClearBlock(u32 uSet, u32 uBlockIndex);
    // Frees every block of a set.
    void ClearSet(u32 uSet);
    void ClearDelayedMessages();

    // ---- Editing (block IDs given and returned are global; 0xFFFF for none) -------------------------------
    // Appends a copy of the message. For 0xFFFF a block of the set is found first (the first empty one, else a
    // new one at the end). Returns the block's ID.
    u16 AddMessageToBlock(u32 uSet, u16 uBlockId, const Tevra_StaticMessage& xMessage);
    // The same in set 0, reported: callers should name the set.
    u16 AddMessageToBlockInSet0(u16 uBlockId, const Tevra_StaticMessage& xMessage);
    // Removes a message; a block left empty is freed and 0xFFFF returned, else the block's ID.
    u16 RemoveMessageFromBlock(u16 uBlockId, u32 uMessageIndex);
    // Copies a block into a new block of the target set; a To of uOldGuid becomes uNewGuid when both are given
    // (not 999). Returns the new block's ID.
    u16 CopyBlock(u16 uSourceBlockId, u32 uTargetSet, Tevra_Guid uOldGuid, Tevra_Guid uNewGuid);
    // Copies a block into the other set and clears the source; within its own set nothing changes.
    u16 MoveBlock(u16 uBlockId, u32 uTargetSet);

    // ---- Loading ------------------------------------------------------------------------------------------
    // Gives a set uNumberOfBlocks empty blocks (a set that holds blocks is reported and freed first). False when
    // the count does not fit the set's range or the storage cannot be had.
    bool AllocateSet(u32 uSet, u32 uNumberOfBlocks);
    // Storage for a block's uCount messages (1..255), zeroed; the caller fills the records and gives each one
    // data through AllocateData.
    Tevra_StaticMessage* AllocateBlock(u32 uSet, u32 uBlockIndex, u32 uCount);
    // Data storage of uSize bytes (rounded up to 4, zeroed) for a message of an allocated block.
    u8* AllocateData(Tevra_StaticMessage& rxMessage, u16 uSize);

    // ---- The saved delayed messages (SMGM) ----------------------------------------------------------------
    // Waiting messages plus due ones not yet sent.
    u32 GetNumberOfPendingDelayedMessages() const;
    // In saved order: the waiting ones in table order, then the due ones from the table's last slot down.
    const DelayedMessage& GetPendingDelayedMessage(u32 uIndex) const;
    // A restored message, counting down again; false when the table is full.
    bool RestoreDelayedMessage(const DelayedMessage& xMessage);

private:
    struct Set
    {
        u16 m_usNumberOfMessageBlocks = 0;
        Tevra_StaticMessage** m_ppxBlocks = nullptr;
        u8* m_pucNumberOfMessagesInBlock = nullptr;
    };

    static bool MapBlockId(u16 uBlockId, u32& ruSet, u32& ruBlockIndex);
    void SendOne(const Tevra_StaticMessage& xMessage, Tevra_Guid uSenderGuid) const;
    void ReportCascadeCut(u16 uBlockId, Tevra_Guid uSenderGuid);
    void SendDelayed(const DelayedMessage& xEntry) const;
    // A new empty block at the end of the set; false when the set is full or storage cannot be had.
    bool GrowSet(u32 uSet);
    bool AppendCopy(u32 uSet, u32 uBlockIndex, const Tevra_StaticMessage& xMessage);

    Set m_axSets[TEVRA_STATICMESSAGE_NUMSETS];
    DelayedMessage m_axDelayed[TEVRA_STATICMESSAGE_MAXDELAYEDMESSAGES];
    s32 m_iNumDelayedMessages = 0; // waiting, at the front of the table
    s32 m_iNumDueMessages = 0;     // due while an update sends them, at the back
    u32 m_uNesting = 0;            // blocks being sent, one inside another
    u32 m_uCascadeMessages = 0;    // messages the outermost of them has sent so far
    bool m_bCascadeCutReported = false;
};
