#pragma once
// The hill (classification 0x8017), the zone of team king of the hill: GLYNT_ServerEntity_MPHillZone on the host,
// GLYNT_ClientEntity_MPHillZone on the clients, and the records between them.
//
// Each frame of play the host counts the players in play on the hill, team by team. The team with more of them
// scores 1 a second (and each of its players on the hill with it); a team with nobody there loses 0.5 a second,
// both teams when the hill is empty, never below 0. A tie of players on it scores nothing. The scores go through
// the zone hooks (GLYNT_MPZone.h). The hill is also a spawn place of the team that holds it.
//
// Record (before the zone record): u32 version 0..2 (2 written); version 0: 3 words, version 1: 5 words, both
// passed over; version 2: s32 alpha count, s32 beta count, s32 hill index, f32 hill value. A hill of an older
// record keeps the index its place among the level's hills gives it, so that each answers its own spawn choice.
//
// Create data (GLYNT_MSG_CLIENTCREATE), 96 + 40 n bytes:
//   0  the zone's 84 bytes     84 u8 alpha count     85 u8 beta count     86 reserved (2)
//   88 s32 hill index          92 u32 box count n    96 n boxes (GLYNT_MPZoneBox)
// State (TEVRA_MSG_CLIENTUPDATE), 2 bytes: u8 alpha count, u8 beta count.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPZone.h"
#include "Independent/Core/Tevra_Matrix.h"

struct GLYNT_MPHillZone_CreateData
{
    static constexpr u32 HEAD_SIZE = 96;
    static constexpr u32 MAX_BOXES = 64;

    GLYNT_MPZone_CreateData m_xZone;
    u8 m_uAlpha = 0;
    u8 m_uBeta = 0;
    s32 m_iHillIndex = 0;
    std::vector<GLYNT_MPZoneBox> m_xBoxes;

    u32 GetSize() const { return HEAD_SIZE + GLYNT_MPZoneBox::SIZE * static_cast<u32>(m_xBoxes.size()); }
    void Write(Tevra_RecordWriter& rxWriter) const;
    // Refused unless the data is exactly 96 + 40 n bytes for its count n (at most MAX_BOXES).
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_MPHillZone_UpdateData
{
    static constexpr u32 SIZE = 2;

    u8 m_uAlpha = 0;
    u8 m_uBeta = 0;

    void Write(Tevra_RecordWriter& rxWriter) const
    {
        rxWriter.WriteU8(m_uAlpha);
        rxWriter.WriteU8(m_uBeta);
    }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_uAlpha = rxReader.ReadU8();
        m_uBeta = rxReader.ReadU8();
        return !rxReader.Failed() && rxReader.IsAtEnd();
    }
    // The layout's registration for the entity system (message 39, classification 0x8017).
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};

class GLYNT_ServerEntity_MPHillZone : public GLYNT_ServerEntity_MPZone
{
public:
    static constexpr u32 CURRENT_VERSION = 2;
    static constexpr u32 DEFAULT_GAME_TYPE_MASK = 160; // team king of the hill, attack and defend
    static constexpr f32 DEFAULT_RADIUS = 20.0f;
    static constexpr f32 DEFAULT_HILL_VALUE = 40.0f;
    static constexpr f32 OLD_HILL_VALUE = 35.0f;
    static constexpr f32 CAPTURE_RATE = 1.0f; // points a second for the team holding the hill (by default)
    static constexpr f32 DRAIN_RATE = 0.5f;   // and lost by a team with nobody on it
    static constexpr u32 MAX_PLAYERS = 32;

    explicit GLYNT_ServerEntity_MPHillZone(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);
    ~GLYNT_ServerEntity_MPHillZone() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    void SendClientUpdate() override;
    bool OnLevelRestart() override;
    void WriteCreateMessage(Tevra_Guid uReceiver) override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // One frame's counting and scoring (frame time in seconds).
    void Score(f32 fFrameTime);
    // A free standing place within 5 m of the hill, facing out from it; false when there is none.
    bool FindSpawnPosition(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const;

    // 4 with more alpha players on the hill, 5 with more beta, 0 on a tie.
    s32 GetControllingTeam() const;
    s32 GetAlphaCount() const { return m_iNumAlphaPlayers; }
    s32 GetBetaCount() const { return m_iNumBetaPlayers; }
    s32 GetHillIndex() const { return m_iHillIndex; }

    static GLYNT_ServerEntity_MPHillZone* FindEntity(Tevra_Guid uGuid);
    // The hill of the index (the spawn system's choice 5 + index); none when there is none.
    static GLYNT_ServerEntity_MPHillZone* FindHillByIndex(s32 iIndex);
    static const Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>& GetList();
    // Whether the player of the GUID is alive and stands inside any hill, active or not (the awards ask).
    static bool IsPlayerInHillZone(Tevra_Guid uPlayer);
    // The host's rates: points a second gained on a held hill and lost by a team on none.
    static void SetCaptureRate(f32 fRate);
    static f32 GetCaptureRate();
    static void SetDrainRate(f32 fRate);
    static f32 GetDrainRate();

private:
    void SetModel();
    s32 CountHillsBefore() const;

    s32 m_iNumAlphaPlayers = 0;
    s32 m_iNumBetaPlayers = 0;
    s32 m_iHillIndex = 0;
    f32 m_fHillValue = DEFAULT_HILL_VALUE;
    bool m_bListed = false;
};

class GLYNT_ClientEntity_MPHillZone : public GLYNT_ClientEntity_MPZone
{
public:
    static constexpr f32 MARKER_RISE = 3.0f;
    static constexpr f32 MARKER_SCALE = 1.5f;
    static constexpr s32 MAP_ICON = 20;
    static constexpr s32 NEUTRAL_FONT_COLOUR = 2;

    GLYNT_ClientEntity_MPHillZone();
    ~GLYNT_ClientEntity_MPHillZone() override;

    static Tevra_Entity_Client* CreateFromMessage(Tevra_Message* pxMessage);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    f32* GetMessageTimeStamp(u16 uMessageId) override;
    void Render() override;
    s32 GetMarker(Tevra_Guid uViewer, Tevra_Vector_3& rxPosition, u32& ruColour, u32& ruSecondColour, f32& rfScale,
                  bool& rbRevive, f32& rfDamage) override;
    s32 GetMapIcon() const override { return MAP_ICON; }

    // The counts from the host; the flag is changed only when the lead changes.
    void SetCounts(s32 iAlpha, s32 iBeta, f32 fTime);
    s32 GetControllingTeam() const;
    s32 GetAlphaCount() const { return m_iNumAlphaPlayers; }
    s32 GetBetaCount() const { return m_iNumBetaPlayers; }
    s32 GetHillIndex() const { return m_iHillIndex; }
    u32 GetModelChanges() const { return m_uModelChanges; }

    static const Tevra_HashedList<GLYNT_ClientEntity_MPHillZone>& GetList();
    // Whether the player of the GUID is alive and stands inside any hill this machine knows of.
    static bool IsPlayerInHillZone(Tevra_Guid uPlayer);

private:
    void SetModel(f32 fTime);

    s32 m_iNumBetaPlayers = 0;
    s32 m_iNumAlphaPlayers = 0;
    s32 m_iHillIndex = 0;
    f32 m_fUpdateTimeStamp = 0.0f;
    u32 m_uModelChanges = 0;
    bool m_bListed = false;
};
