#pragma once
// The spawn zone (classification 0x8013): a tent that a team captures by standing at it alone and then spawns at.
// GLYNT_ServerEntity_MPSpawnZone on the host, GLYNT_ClientEntity_MPSpawnZone on the clients, and the records
// between them.
//
// A team alone at a tent it does not own starts a capture at once (the tent becomes no one's); the capture runs
// on for the zone's capture time (at capture speed 1) even if the team leaves, restarts from 0 when the other team
// comes alone, and is called off, ownership and all, while both teams stand there. Starts and captures are told to
// everybody, at most one every 4 s of game time (a newer one replaces one still waiting). The host lets a player
// spawn at a tent his team owns unless another team's capture stands above 0.3.
//
// Record (before the zone record): u32 version 0 or 1 (1 written), u32 owner team, u32 capturing team, u32
// reserved (written 0), version 1: f32 capture time (else 10), then s32 zone index. Another version is refused.
//
// Create data (GLYNT_MSG_CLIENTCREATE), 100 bytes:
//   0  the zone's 84 bytes     84 u32 owner     88 u32 capturer     92 f32 progress     96 s32 zone index
// State (TEVRA_MSG_CLIENTUPDATE), 1 byte: bits 0-1 the state code, bits 2-7 the progress in 64ths (0..63).
//   state code   0 no owner, alpha capturing   1 no owner, beta capturing   2 alpha's, beta capturing
//                3 beta's, alpha capturing
// An owned tent therefore always reaches a client with the other team as its capturer (progress 0 when none
// runs).

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPZone.h"
#include "Independent/Core/Tevra_Matrix.h"

struct GLYNT_MPSpawnZone_CreateData
{
    static constexpr u32 SIZE = 100;

    GLYNT_MPZone_CreateData m_xZone;
    u32 m_eOwnerTeam = 0;
    u32 m_eCapturingTeam = 0;
    f32 m_fCaptureProgress = 0.0f;
    s32 m_iZoneIndex = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_MPSpawnZone_UpdateData
{
    static constexpr u32 SIZE = 1;

    u8 m_uPacked = 0;

    static u8 Encode(s32 eOwner, s32 eCapturer, f32 fProgress);
    static void Decode(u8 uPacked, s32& reOwner, s32& reCapturer, f32& rfProgress);
    void Write(Tevra_RecordWriter& rxWriter) const { rxWriter.WriteU8(m_uPacked); }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_uPacked = rxReader.ReadU8();
        return !rxReader.Failed() && rxReader.IsAtEnd();
    }
    // The layout's registration for the entity system (message 39, classification 0x8013).
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};

namespace GLYNT_MPSpawnZoneTents
{
constexpr const char* SHAPE_NEUTRAL = "objects\\Multiplayer\\Tents\\tent_neutral.TVX";
constexpr const char* SHAPE_BLUE = "objects\\Multiplayer\\Tents\\tent_blue.TVX";
constexpr const char* SHAPE_RED = "objects\\Multiplayer\\Tents\\tent_red.TVX";
// The tent of the owner (4 blue, 5 red, 0 neutral); another owner is reported and gets the neutral tent.
const char* GetShapeName(s32 eOwner);
u32 GetShapeID(s32 eOwner);
} // namespace GLYNT_MPSpawnZoneTents

class GLYNT_ServerEntity_MPSpawnZone : public GLYNT_ServerEntity_MPZone
{
public:
    static constexpr u32 CURRENT_VERSION = 1;
    static constexpr u32 DEFAULT_GAME_TYPE_MASK = 2552; // TDM, CTF, TKOTH, SAD, AAD, FB, TTAG
    static constexpr f32 DEFAULT_RADIUS = 1.0f;
    static constexpr f32 RECORD_RADIUS = 1.5f;
    static constexpr f32 DEFAULT_CAPTURE_TIME = 10.0f;
    static constexpr f32 SHORT_CAPTURE_TIME = 0.01f; // at or below it a capture takes FALLBACK_CAPTURE_TIME
    static constexpr f32 FALLBACK_CAPTURE_TIME = 15.0f;
    static constexpr f32 SPAWN_DENIED_PROGRESS = 0.3f;
    static constexpr f32 EVENT_SPACING = 4.0f;

    enum ePendingEvent : u32
    {
        EVENT_NONE = 0,
        EVENT_ALPHA_STARTED = 1,
        EVENT_BETA_STARTED = 2,
        EVENT_ALPHA_CAPTURED = 3,
        EVENT_BETA_CAPTURED = 4,
    };

    explicit GLYNT_ServerEntity_MPSpawnZone(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_MPSpawnZone() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    void SendClientUpdate() override;
    bool OnLevelRestart() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // One frame of the capture rule (game frame time in seconds), while the game is in play.
    void Capture(f32 fFrameTime);
    // Tells the waiting event when the last was told at least 4 s of game clock ago.
    void Announce(f32 fClock);
    // A free standing place in rings round the tent (from a random start angle), facing away from the tent unless
    // the game type gives a target to face; false when there is none.
    bool FindSpawnPosition(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;
    // The point a player spawned here faces: the nearest flag or carrier of interest in the flag games, the nearest
    // hill in team king of the hill, else the other team's flag bay. False when there is none.
    bool GetFacingTarget(Tevra_Vector_3& rxPoint) const;
    // Whether the player may spawn here: his team owns it and no capture stands above 0.3.
    bool CanPlayerSpawn(Tevra_Guid uPlayer) const;
    bool CanTeamSpawn(s32 iTeam) const;

    s32 GetOwnerTeam() const { return static_cast<s32>(m_eOwnerTeam); }
    s32 GetCapturingTeam() const { return static_cast<s32>(m_eCapturingTeam); }
    f32 GetCaptureProgress() const { return m_fCaptureProgress; }
    f32 GetCaptureTime() const { return m_fCaptureTime; }
    s32 GetZoneIndex() const { return m_iZoneIndex; }
    u32 GetPendingEvent() const { return m_ePendingEvent; }
    Tevra_Guid GetCapturingPlayer() const { return m_uCapturingPlayer; }
    void SetOwnerTeam(s32 eOwner);

    // How fast captures run (1 normal); the host's setting.
    static void SetCaptureSpeed(f32 fSpeed);
    static f32 GetCaptureSpeed();
    static GLYNT_ServerEntity_MPSpawnZone* FindEntity(Tevra_Guid uGuid);
    // Whether the player is alive and inside any spawn zone (taking part or not).
    static bool IsPlayerInSpawnZone(Tevra_Guid uPlayer);
    static const Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>& GetList();

private:
    // The team alone in the zone that is not already capturing it (0 for none, or both, which also calls off the
    // capture and the ownership); ruPlayer the last such player met.
    s32 GetPresentTeam(Tevra_Guid& ruPlayer);
    void SetTent();
    s32 CountZonesBefore() const;

    u32 m_eOwnerTeam = 0;
    u32 m_eCapturingTeam = 0;
    f32 m_fCaptureProgress = 0.0f;
    f32 m_fCaptureTime = DEFAULT_CAPTURE_TIME;
    s32 m_iZoneIndex = 0;
    u32 m_ePendingEvent = EVENT_NONE;
    Tevra_Guid m_uCapturingPlayer = TEVRA_GUID_UNREGISTERED;
    f32 m_fLastEventTime = 0.0f;
    bool m_bListed = false;
};

class GLYNT_ClientEntity_MPSpawnZone : public GLYNT_ClientEntity_MPZone
{
public:
    static constexpr f32 MARKER_RISE = 4.0f;
    static constexpr f32 MARKER_SCALE = 1.0f;
    static constexpr f32 SPAWN_DENIED_PROGRESS = 0.3f; // the host's threshold, so both machines agree
    static constexpr u32 NAME_SIZE = 32;
    static constexpr u32 NO_ZONE_TEXT = 1044;

    GLYNT_ClientEntity_MPSpawnZone();
    ~GLYNT_ClientEntity_MPSpawnZone() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    void Update() override;
    void Render() override;
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;
    s32 GetMapIcon() const override;

    void SetOwner(s32 eOwner, f32 fTime);
    // Applies the owner's tent at the time (0 or less: the latest tent change's); an older change is ignored.
    void SetTent(f32 fTime);
    void SetIndex(s32 iIndex);
    bool CanTeamSpawn(s32 iTeam) const;
    bool CanPlayerSpawn(Tevra_Guid uPlayer) const;
    const char16_t* GetDisplayName() const { return m_awcName; }

    s32 GetOwnerTeam() const { return m_eOwnerTeam; }
    s32 GetCapturingTeam() const { return m_eCapturingTeam; }
    f32 GetCaptureProgress() const { return m_fCaptureProgress; }
    s32 GetZoneIndex() const { return m_iZoneIndex; }
    const Tevra_Vector_3& GetCreationPosition() const { return m_xCreationPosition; }

    // The marker sprite and map icon of a zone index (the first four lettered, the rest a plain spawn point).
    static const char* GetMarkerSprite(s32 iIndex);
    static s32 GetMapIconForIndex(s32 iIndex);
    static u32 GetNameTextForIndex(s32 iIndex);
    static GLYNT_ClientEntity_MPSpawnZone* FindEntity(Tevra_Guid uGuid);
    static GLYNT_ClientEntity_MPSpawnZone* FindSpawnZoneByIndex(s32 iIndex);
    // The name of the zone of the index, or the text of no zone.
    static const char16_t* GetSpawnZoneName(s32 iIndex);
    static const Tevra_HashedList<GLYNT_ClientEntity_MPSpawnZone>& GetList();

private:
    f32 m_fTentTime = 0.0f;
    Tevra_Vector_3 m_xCreationPosition;
    s32 m_eOwnerTeam = 0;
    s32 m_eCapturingTeam = 0;
    f32 m_fCaptureProgress = 0.0f;
    s32 m_iZoneIndex = 0;
    char16_t m_awcName[NAME_SIZE] = {};
    f32 m_fUpdateTimeStamp = 0.0f;
    bool m_bListed = false;
};
