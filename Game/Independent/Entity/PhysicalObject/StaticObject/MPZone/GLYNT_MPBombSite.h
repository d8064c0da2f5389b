#pragma once
// The bomb site (classification 0x8014), the zone of search and destroy and attack and defend:
// GLYNT_ServerEntity_MPBombSite on the host, GLYNT_ClientEntity_MPBombSite on the clients, and the records between
// them.
//
// A site watches a target: a level object of its own GUID, or the actor a gamescene start point of that GUID has
// spawned. The host keeps a copy of the target's record (taken on the first frame the target is there) so that a
// level restart can rebuild it; a spawned target is removed and made again through its start point instead. A
// satchel charge or bazooka shell of a player hostile to the site's owner that deals the target 95 or more
// destroys it during play, and the attacker's team scores.
//
// Owner (both halves alike, from the game-type mask): search and destroy, when bit 6 is set: bit 16 alone alpha
// (4), bit 17 alone beta (5), both or neither the deathmatch team (3, hostile to everybody); attack and defend:
// alpha when bit 7 is set; otherwise, and in every other game, no team (0).
//
// Record (before the zone record): u32 version 0, u32 target GUID, u32 reserved (kept and written back). Another
// version is refused with the whole record.
// Create data (GLYNT_MSG_CLIENTCREATE), 88 bytes: the zone's 84 bytes, then u32 target GUID. A site without a
// target has no client half.
// State (TEVRA_MSG_CLIENTUPDATE): no data, sent while the site holds a target and takes part in the game.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPZone.h"

#include <vector>

struct GLYNT_DamageRecord;
struct Tevra_Photon;

struct GLYNT_MPBombSite_CreateData
{
    static constexpr u32 SIZE = 88;

    GLYNT_MPZone_CreateData m_xZone;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

namespace GLYNT_MPBombSite
{
constexpr u32 OWNER_ALPHA_BIT = 1u << 16;
constexpr u32 OWNER_BETA_BIT = 1u << 17;
constexpr f32 DESTROY_DAMAGE = 95.0f;
// The explosion types (a damage record's sub-type) that destroy a target.
constexpr u32 EXPLOSION_BAZOOKA_SHELL = 2;
constexpr u32 EXPLOSION_SATCHEL_CHARGE = 8;
constexpr f32 MARKER_RISE = 2.0f;
// The owning team of a site of the mask in the current game.
s32 GetOwningTeam(u32 uGameTypeMask);
s32 GetOwningTeam(u32 uGameTypeMask, s32 iGameType);
} // namespace GLYNT_MPBombSite

class GLYNT_ServerEntity_MPBombSite : public GLYNT_ServerEntity_MPZone
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr s32 ATTACK_AND_DEFEND_BETA_TARGETS = 100;

    explicit GLYNT_ServerEntity_MPBombSite(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_MPBombSite() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    void SendClientUpdate() override;
    bool OnLevelRestart() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    Tevra_Guid GetLevelTargetGuid() const { return m_uLevelTargetGuid; }
    void SetLevelTargetGuid(Tevra_Guid uGuid) { m_uLevelTargetGuid = uGuid; }
    Tevra_Guid GetTargetGuid() const { return m_uTargetGuid; }
    Tevra_Guid GetStartPointGuid() const { return m_uStartPointGuid; }
    u16 GetTargetClassification() const { return m_usTargetClassification; }
    s32 GetOwningTeam() const { return GLYNT_MPBombSite::GetOwningTeam(GetGameTypeMask()); }
    bool HasTarget() const { return m_bHasTarget; }
    bool IsTargetDestroyed() const { return m_bTargetDestroyed; }
    // Takes the target's record when the target is there; false (nothing held) while it is not.
    bool PrepareTarget();
    void ResetTarget();
    // At a restart: the living target restarts, a gone one is rebuilt from its record or made again by its start
    // point.
    void RespawnTarget();
    // The target goes (or its start point removes it); an attacker other than none scores.
    void DestroyTarget(Tevra_Guid uAttacker);

    // The explosions' hook, for every object they damage on the host: true when the damage destroyed a target.
    static bool OnExplosionDamage(Tevra_Guid uDamaged, const GLYNT_DamageRecord& rxRecord);
    // The sites the team still has to defend (the multiplayer events ask).
    static s32 CountIntactTargets(s32 iTeam);
    static GLYNT_ServerEntity_MPBombSite* FindEntity(Tevra_Guid uGuid);
    static const Tevra_HashedList<GLYNT_ServerEntity_MPBombSite>& GetList();

private:
    void SendToStartPoint(u16 uMessageId);

    Tevra_Guid m_uLevelTargetGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_uReserved = 0;
    std::vector<u8> m_xTargetSnapshot;
    u16 m_usTargetClassification = 0;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uStartPointGuid = TEVRA_GUID_UNREGISTERED;
    bool m_bHasTarget = false;
    bool m_bTargetDestroyed = true;
    bool m_bListed = false;
};

class GLYNT_ClientEntity_MPBombSite : public GLYNT_ClientEntity_MPZone
{
public:
    static constexpr s32 MAP_ICON = 19;
    static constexpr f32 MARKER_SCALE = 0.5f;
    static constexpr f32 LIGHT_RANGE = 3.0f;
    static constexpr u32 LIGHT_FLAGS = 1u | 4u;
    static constexpr const char* MARKER = "kzv_icon_entity_bombsite.tga";

    GLYNT_ClientEntity_MPBombSite();
    ~GLYNT_ClientEntity_MPBombSite() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    // The light for the frame, then the site drawn while it is shown.
    void Render() override;
    void UpdateLight();
    // Shown while it takes part in the game and its target stands.
    bool IsActive() const override;
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;
    s32 GetMapIcon() const override { return MAP_ICON; }

    Tevra_Guid GetTargetGuid() const { return m_uTargetGuid; }
    s32 GetOwningTeam() const { return GLYNT_MPBombSite::GetOwningTeam(GetGameTypeMask()); }
    const Tevra_Photon* GetLight() const { return m_pxLight; }
    // Over the target when it stands, else over the site.
    Tevra_Vector_3 GetMarkerPosition();

    static const Tevra_HashedList<GLYNT_ClientEntity_MPBombSite>& GetList();

private:
    void ReleaseLight();

    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Photon* m_pxLight = nullptr;
    bool m_bListed = false;
};
