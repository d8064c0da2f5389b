#pragma once
// GLYNT_ServerEntity_MPFlagBay (classification 0x8016): the host's half of a flag bay, the zone of capture the
// flag, flagball and tag. The alpha (4) and beta (5) bays hold their team's flags and are the flagball goals; a bay
// of no team (0) is where the ball and the tag ball come into play. While the game is in play the bay keeps the
// right number of its items in the world (missing ones are placed above it, surplus ones taken away nearest
// first) and scores the players who stand in it:
//   capture the flag  the other team's flag carried into a team bay: a capture (with the CCTF rule only while
//                     the bay's own flag rests in it); a bay keeps min(flag limit, score limit) flags, limit 0 or
//                     less counting as 6, less the flags its team's enemies carry
//   flagball          the ball carried into the other team's bay: a goal
//   tag               the tag-ball carrier gains the tag rate (percent of a point) each second
// The scores go through the zone hooks (GLYNT_MPZone.h).
//
// Without records the first bay is alpha's, the second beta's (both for capture the flag, search and destroy and
// flagball), any further one no team's (flagball, tag, team tag).
//
// Record: u32 version 0, u32 team (0, 4 or 5), then the zone record. Another version or team is refused.
// Create data (GLYNT_MSG_CLIENTCREATE), 88 bytes: the zone's 84 bytes, then u32 team.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPZone.h"

class GLYNT_ServerEntity_Pickup;

struct GLYNT_MPFlagBay_CreateData
{
    static constexpr u32 SIZE = 88;

    GLYNT_MPZone_CreateData m_xZone;
    u32 m_eTeam = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

class GLYNT_ServerEntity_MPFlagBay : public GLYNT_ServerEntity_MPZone
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr u32 TEAM_BAY_MASK = 336;     // capture the flag, search and destroy, flagball
    static constexpr u32 NEUTRAL_BAY_MASK = 3328; // flagball, tag, team tag
    static constexpr s32 MAX_ITEMS = 6;
    static constexpr f32 ITEM_RISE = 0.85f;
    static constexpr f32 ITEM_DROP_SPEED = 1.1f;
    static constexpr f32 BAY_REACH_SQUARED = 100.0f;
    static constexpr f32 BAY_HALF_WIDTH = 0.3f;
    static constexpr f32 BAY_DEPTH_BELOW = 1.5f;
    static constexpr f32 BAY_HEIGHT_ABOVE = 0.1f;

    explicit GLYNT_ServerEntity_MPFlagBay(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_MPFlagBay() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    void SendClientUpdate() override {}
    bool OnLevelRestart() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    s32 GetTeam() const { return m_eTeam; }
    // The bay's own flag item: 2 for alpha, 3 for beta, -1 for a bay of no team.
    s32 GetOwnFlag() const;
    // Within 10 m and the player's body overlapping the box round the bay.
    bool IsPlayerInBay(const GLYNT_MPZone::Player& rxPlayer) const;

    // A joining player's machine is sent every bay's create message (the bays send no state it could ask after).
    static void SendCreateMessages(Tevra_Guid uPlayer);
    static GLYNT_ServerEntity_MPFlagBay* FindFlagBayOfTeam(s32 iTeam);
    static GLYNT_ServerEntity_MPFlagBay* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_MPFlagBay>& GetList();

    // The item counts, each frame in play.
    void MaintainFlags();
    void MaintainBall(bool bTagBall);
    void CheckCaptures();
    void CheckGoals();
    void CheckTag(f32 fFrameTime);

private:
    void SetModel();
    // Places (positive) or takes away (negative) items of the kind to reach the wanted count.
    void Converge(s32 iItem, s32 iWanted);
    void SpawnItem(s32 iItem);
    void RemoveItem(s32 iItem);
    static s32 CountPickups(s32 iItem);
    static s32 CountCarriers(s32 iItem);

    s32 m_eTeam = 0;
    bool m_bListed = false;
    // A bay of no team asked to hold flags is told so once per level.
    bool m_bReportedNotFlagBay = false;
};
