#pragma once
// GLYNT_ServerEntity_AdvancedVolumeTrigger (classification 20): the level's advanced volume triggers with the game's
// occupancy test, which knows the game's populations. Each set bit of the list-type mask names one:
//
//   bit 0  players (placed)           bit 1  NPCs                     bit 2  the specific object (decides alone)
//   bit 3  all players (decides alone: every placed player inside; true with no players)
//   bit 4  NPCs of team 1             bit 5  NPCs of team 2           bit 6  NPCs of team 0
//   bit 7  squad NPCs (team 1, in a squad with a leader)              bit 8  helicopters
//   bit 9  wheeled vehicles           bit 10 boats                    bit 11 satchel charges
//   bit 12 keycard holders: a placed player inside who holds the key of the specific object (decides alone,
//          false, when there is no specific object)
//
// The bits are tried from 0 up; the first that finds an occupant answers true. A missing specific object is
// reported and the test goes on with the next bit. Destroy-pending objects are passed over.
//
// Record: the engine trigger's record, then u32 game version word (read and ignored; 0 written). No client half.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_AdvancedVolumeTrigger.h"

class GLYNT_ServerEntity_AdvancedVolumeTrigger : public Tevra_ServerEntity_AdvancedVolumeTrigger
{
public:
    static constexpr u32 NUM_LIST_TYPES = 13;
    static constexpr u32 CHUNK_BYTES = 4;

    enum eListType : u32
    {
        LIST_PLAYERS = 0,
        LIST_NPCS = 1,
        LIST_SPECIFIC = 2,
        LIST_ALL_PLAYERS = 3,
        LIST_NPCS_TEAM_1 = 4,
        LIST_NPCS_TEAM_2 = 5,
        LIST_NPCS_TEAM_0 = 6,
        LIST_SQUAD = 7,
        LIST_HELICOPTERS = 8,
        LIST_WHEELED_VEHICLES = 9,
        LIST_BOATS = 10,
        LIST_SATCHEL_CHARGES = 11,
        LIST_KEYCARD_HOLDERS = 12,
    };

    // What the players, the AI and the inventories answer; until their systems install them every player counts
    // as placed, nobody is in a squad, holds a key or a satchel charge.
    struct Hooks
    {
        bool (*pfnIsPlayerPlaced)(Tevra_Guid uPlayer) = nullptr;
        bool (*pfnIsInLedSquad)(Tevra_Guid uNpc) = nullptr;
        bool (*pfnHoldsKeyFor)(Tevra_Guid uPlayer, Tevra_Guid uKeyedObject) = nullptr;
        u32 (*pfnGetSatchelCount)(Tevra_Guid uPlayer) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    GLYNT_ServerEntity_AdvancedVolumeTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // The game factory's maker for classification 20: none (the record refused) when it cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool IsVolumeOccupied() override;
    void SendClientUpdate() override {}
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override;

    u32 GetListTypes() const { return m_xVolumes.m_uListTypes; }
    void SetListTypes(u32 uListTypes) { m_xVolumes.m_uListTypes = uListTypes; }

protected:
    // One list type: true when it decided (the answer in rbOccupied), false to go on with the next bit.
    bool TestListType(u32 uListType, bool& rbOccupied);
    // Occupancy with a mask of list types.
    bool IsOccupiedFor(u32 uListTypes);
};
