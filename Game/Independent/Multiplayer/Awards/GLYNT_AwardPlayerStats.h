#pragma once
// One player's award statistics: one statistic of every award type 0..19, made in type order for the player, with
// the player's team and display name as the awards pages show them. The host's events feed them; the host sends
// them to every client at the end of the game, one chunk a record:
//
//   4   player GUID
//   4   team
//   48  name: 24 UTF-16 code units
//   4   k, the number of statistics (at most 20)
//   k x (4 + s)  per statistic: u32 type, then its own chunk of s bytes (which begins with the type again)

#include "Game/Independent/Multiplayer/Awards/GLYNT_Award.h"

#include <memory>

class GLYNT_AwardPlayerStats
{
public:
    static constexpr u32 NAME_LENGTH = 24;
    static constexpr u32 HEADER_SIZE = 60;

    explicit GLYNT_AwardPlayerStats(Tevra_Guid uGuid);

    Tevra_Guid GetPlayerGuid() const { return m_uPlayerGuid; }
    s32 GetTeam() const { return m_eTeam; }
    void SetTeam(s32 eTeam) { m_eTeam = eTeam; }
    const char16_t* GetName() const { return m_awcName; }
    // At most 24 characters; the rest is cut.
    void SetName(const char16_t* pwcName);
    s32 GetNumAwards() const { return m_iNumAwards; }
    GLYNT_Award* FindAward(s32 eType) const;
    GLYNT_Award* GetAward(s32 iIndex) const;
    // A statistic of a type the record does not hold yet; none for a held or unknown type or a full record.
    GLYNT_Award* CreateAward(s32 eType);
    // Every statistic cleared, and the name and team.
    void ClearStatistics();
    void DestroyAwards();

    // The events, to every statistic in order.
    void OnKill(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon);
    void OnKilled(Tevra_Guid uKiller, u32 uBodyRegion, u32 uDamageType, u32 uWeapon);
    void OnDamageDealt(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon, f32 fAmount);
    void OnAttack(u32 uWeapon, u32 uCount, bool bFlag);
    void OnFlagEvent(s32 iKind, bool bDropped, bool bTaken, bool bCaptured, bool bReturned);
    void OnBombEvent(s32 iClassification, bool bFlag0, bool bFlag1);
    void OnCamping();
    void OnMedic(f32 fHealAmount, bool bRevived, bool bSilentKill);

    u32 GetChunkBufferSize() const;
    void WriteChunk(Tevra_RecordWriter& rxWriter) const;
    // Reads a record's chunk in place of this one's statistics; false, and the record unchanged, when the chunk is
    // short, names another player, holds more than 20 statistics, an unknown or repeated type, or a bad statistic.
    bool ReadChunk(Tevra_RecordReader& rxReader);

private:
    Tevra_Guid m_uPlayerGuid;
    s32 m_eTeam = 0;
    char16_t m_awcName[NAME_LENGTH + 1] = {};
    std::unique_ptr<GLYNT_Award> m_apxAwards[GLYNT_Award::NUM_TYPES];
    s32 m_iNumAwards = 0;
};
