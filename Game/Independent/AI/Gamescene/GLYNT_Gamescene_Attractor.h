#pragma once
// GLYNT_Gamescene_Attractor (classification 0x801B): a node that pulls NPCs in free AI towards itself. While it
// is active and holds no NPC it sends a pulse every one to two seconds to its candidates (one start point's NPC,
// a squad's NPCs, a team, everyone, or the player's squad); an NPC in the attractor's waypoint group (and range)
// that accepts becomes the attracted NPC, and the pulses stop until it lets go.
//
// Attractor part (version 0), after the node part: version, flags (bit 0 active, bit 1 never in single player,
// bit 2 never in co-operative games), target type, target GUID, range mode, range. A saved attractor that holds
// an NPC is written active.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"

class GLYNT_ServerEntity_NPC;

class GLYNT_Gamescene_Attractor : public GLYNT_Gamescene_Node
{
public:
    static constexpr s32 ATTRACTOR_VERSION = 0;
    static constexpr u32 ATTRACTOR_PART_BYTES = 24;
    static constexpr u32 LOG2_BUCKETS = 4;

    enum : u32
    {
        FLAG_ACTIVE = 1u << 0,
        FLAG_NOT_SINGLE_PLAYER = 1u << 1,
        FLAG_NOT_COOPERATIVE = 1u << 2,
    };
    enum : s32
    {
        TARGET_START_POINT = 0,
        TARGET_SQUAD = 1,
        TARGET_TEAM = 2,
        TARGET_EVERYONE = 3,
        TARGET_PLAYERS_SQUAD = 4,
    };

    explicit GLYNT_Gamescene_Attractor(Tevra_Guid uGuid);
    ~GLYNT_Gamescene_Attractor() override;

    // The entity factory's maker: none (reported) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    // Offers the attractor to one NPC (skipped when dead, not in free AI, out of range or in another waypoint
    // group); true when the pulse went to the NPC's AI.
    bool SendAttractionPulseToNPC(GLYNT_ServerEntity_NPC* pxNPC);
    bool HasAttracted() const;
    // A pulse to every candidate until one accepts; the timer is set again when none did.
    void PulsePass();
    // Lets the attracted NPC go.
    void CancelAttraction();

    u32 GetAttractorFlags() const { return m_uAttractorFlags; }
    bool IsActive() const { return (m_uAttractorFlags & FLAG_ACTIVE) != 0; }
    s32 GetTargetType() const { return m_eTargetType; }
    Tevra_Guid GetTargetGuid() const { return m_uTargetGuid; }
    s32 GetRangeMode() const { return m_eRangeMode; }
    f32 GetRange() const { return m_fRange; }
    f32 GetPulseTimer() const { return m_fPulseTimer; }
    s32 GetWaypointGroup() const { return m_iWaypointGroup; }
    // The free-AI side records the NPC that took the pull (999 when it lets go).
    Tevra_Guid GetAttractedNpc() const { return m_uAttractedNpcGuid; }
    void SetAttractedNpc(Tevra_Guid uGuid) { m_uAttractedNpcGuid = uGuid; }

    // The live attractor with the GUID, or none.
    static GLYNT_Gamescene_Attractor* FindEntity(Tevra_Guid uGuid);
    static Tevra_HashedList<GLYNT_Gamescene_Attractor>& GetList() { return s_xAttractorList; }

protected:
    bool ReadAttractorPart(Tevra_Chunk_Stream& rxRecord);
    bool IsBarredFromGame() const;
    // The group of the engine waypoint at the attractor; false when the level has none there.
    bool FindWaypointGroup();
    // Pulses the candidates of the target type in order; true as soon as one accepts.
    bool PulseCandidates();
    bool PulseSquad(Tevra_Guid uSquadManager);
    // The NPC with the GUID, or none.
    static GLYNT_ServerEntity_NPC* FindNPC(Tevra_Guid uGuid);

    u32 m_uAttractorFlags = 0;
    s32 m_eTargetType = TARGET_START_POINT;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_eRangeMode = 0;
    f32 m_fRange = 0.0f;
    f32 m_fPulseTimer = 0.0f;
    Tevra_Guid m_uAttractedNpcGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_iWaypointGroup = -1;

private:
    static Tevra_HashedList<GLYNT_Gamescene_Attractor> s_xAttractorList;
    bool m_bAttractorListed = false;
};
