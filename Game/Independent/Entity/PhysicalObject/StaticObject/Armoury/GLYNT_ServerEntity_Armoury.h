#pragma once
// GLYNT_ServerEntity_Armoury (classification 0x801D): a weapon locker placed in the level. A player who uses it
// chooses a loadout from the weapons it still offers; in campaign games the weapons taken are offered to nobody
// after. It is a game static object (it can be shot and destroyed, and then shows its destroyed model).
//
// GLYNT_MSG_ARMOURY_TAKEWEAPONS (0x8059, GLYNT_ArmouryRecords.h): the loadout a player took. Taken only in
// campaign games, only from the machine of the player it names, and only while that player stands within use
// reach of the armoury; anything else is refused with a report (another machine's at a limited rate). Taken, its
// weapons are marked and the message goes on to the client halves (guaranteed, From the armoury).
//
// The armoury stands still: its state updates (the static object's, a burst and then a heartbeat) only let a
// machine that lacks its half ask for the create message (84 bytes, GLYNT_Armoury_CreateData).
//
// Record (level files and saved games), little-endian:
//   0  s32 version 0
//   4  u32 bit word 0, 8 u32 bit word 1 (GLYNT_ArmouryTable)
//   12 the game static object's record
// Another version is refused whole: its words cannot be told from the static object's.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ArmouryRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"

class GLYNT_ServerEntity_Armoury : public GLYNT_ServerEntity_StaticObject,
                                   public virtual Tevra_ServerEntity_StaticObject,
                                   public virtual Tevra_ServerEntity_PhysicalObject,
                                   public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 OWN_RECORD_BYTES = 12;
    static constexpr u32 LIST_LOG2_BUCKETS = 3;
    // A player's use search reaches 3.5 m from his eye to the point 1.2 m above the armoury's origin; the host
    // measures from the armoury's origin to the player's feet and allows a metre for the time the message took.
    static constexpr f32 TAKE_REACH = 4.5f;

    explicit GLYNT_ServerEntity_Armoury(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_Armoury() override;

    // The game factory's maker for classification 0x801D: none (the record refused) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    // The table's entry for types 0..48 (1: not offered); 0 outside.
    u8 GetWeaponFlag(s32 iWeapon) const;
    static GLYNT_ServerEntity_Armoury* FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending = true);
    // Whether the player stands within TAKE_REACH of an armoury that is not destroyed and the three weapons are
    // the loadout he last took there (an empty slot, 0, matches an empty one).
    static bool IsLoadoutTakenHere(Tevra_Guid uPlayer, const s32 (&aiWeapons)[GLYNT_Armoury_TakeWeaponsData::NUM_SLOTS]);

private:
    bool IsInReach(Tevra_Guid uPlayer) const;
    void TakeWeapons(Tevra_Message& rxMessage);

    u8 m_aucWeapons[GLYNT_ArmouryTable::NUM_WEAPONS] = {};
    bool m_bListed = false;
    // The last loadout taken here and by whom.
    Tevra_Guid m_uLastTaker = TEVRA_GUID_UNREGISTERED;
    GLYNT_Armoury_TakeWeaponsData m_xLastTaken;
};
