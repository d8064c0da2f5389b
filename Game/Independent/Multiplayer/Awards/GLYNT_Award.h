#pragma once
// One statistic of one player in a multiplayer game, of one of 20 award types; at the end the best value of each
// type wins its award (ties share it). The events reach every statistic of a player's record; each type counts
// only the events and cases that concern it, and keeps its value and a few counters of its own.
//
// The types differ only in what they count and in the counters they keep, so one class serves them all, driven
// by a table of each type's counters (16-bit counts or 32-bit floats, in the order its chunk carries them).
//
// Chunk of one statistic (little-endian): u32 type, f32 value, u32 owner GUID, then the type's counters in chunk
// order, each at its own width: 12 bytes for a type without counters, 34 for the largest.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

// What the statistics ask of the game: who is hostile to whom, and where a player stands. Empty members: nobody
// is hostile, nobody stands in a zone.
struct GLYNT_AwardHooks
{
    // The player's team; 0 when the player has no entity.
    s32 (*pfnGetPlayerTeam)(Tevra_Guid uPlayer) = nullptr;
    // Whether the living player stands in a hill zone or a spawn zone.
    bool (*pfnIsPlayerInHillZone)(Tevra_Guid uPlayer) = nullptr;
    bool (*pfnIsPlayerInSpawnZone)(Tevra_Guid uPlayer) = nullptr;
};

class GLYNT_Award
{
public:
    static constexpr s32 NUM_TYPES = 20;
    static constexpr u32 MAX_COUNTERS = 9;
    static constexpr u32 MAX_CHUNK_SIZE = 34;
    static constexpr s32 TEXT_UNKNOWN = 1024;

    GLYNT_Award(s32 eType, Tevra_Guid uOwner);

    static void SetHooks(const GLYNT_AwardHooks& xHooks);
    static const GLYNT_AwardHooks& GetHooks();
    // The hostility test of the statistics: false when either player has no team (no entity) or either team is the
    // auto-assign request, else whether the teams are hostile.
    static bool IsHostile(Tevra_Guid uA, Tevra_Guid uB);

    s32 GetType() const { return m_eAwardType; }
    Tevra_Guid GetOwner() const { return m_uOwnerGuid; }
    void SetValue(f32 fValue) { m_fValue = fValue; }
    // The value that decides the award (type 8: its weighted hits).
    f32 GetValue() const;
    f32 GetCounter(u32 uIndex) const { return uIndex < MAX_COUNTERS ? m_afCounters[uIndex] : 0.0f; }
    void Clear();
    // A random value 6u - 2 (u uniform in [0, 1)), never below 0.
    void Randomise(f32 fUniform);

    void OnKill(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon);
    void OnKilled(Tevra_Guid uKiller, u32 uBodyRegion, u32 uDamageType, u32 uWeapon);
    void OnDamageDealt(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon, f32 fAmount);
    void OnAttack(u32 uWeapon, u32 uCount, bool bFlag);
    void OnDamageTaken(Tevra_Guid uAttacker, u32 uWeapon, f32 fAmount);
    // Kind 2 capture-the-flag flag, 4 flagball, 5 tag item.
    void OnFlagEvent(s32 iKind, bool bDropped, bool bTaken, bool bCaptured, bool bReturned);
    void OnBombEvent(s32 iClassification, bool bFlag0, bool bFlag1);
    void OnCamping();
    void OnMedic(f32 fHealAmount, bool bRevived, bool bSilentKill);

    static u32 GetChunkSize(s32 eType);
    u32 GetChunkSize() const { return GetChunkSize(m_eAwardType); }
    void WriteChunk(Tevra_RecordWriter& rxWriter) const;
    // False when the chunk names another type or owner; the statistic is then unchanged.
    bool ReadChunk(Tevra_RecordReader& rxReader);

    // Text IDs of an award type's name and description (type 20 a name only; -1 unknown).
    static s32 GetNameTextId(s32 eType);
    static s32 GetDescriptionTextId(s32 eType);
    static s32 GetDetailTextId(s32 eType) { return eType >= 0 && eType < NUM_TYPES ? 1323 + eType : TEXT_UNKNOWN; }
    // The statistic's detail line: its type's detail text with the type's counts in its number placeholders (in
    // order; a placeholder beyond them shows nothing, a text placeholder takes a number too). An empty text when the
    // game's texts are not loaded.
    void FormatDetails(char16_t* pwcText, u32 uSize) const;
    static void FormatDetails(const char16_t* pwcFormat, const f32* pfArguments, const bool* pbFloats,
                              u32 uNumArguments, char16_t* pwcText, u32 uSize);

private:
    void Count(u32 uIndex, f32 fAmount = 1.0f);
    bool IsOther(Tevra_Guid uPlayer) const { return uPlayer != m_uOwnerGuid; }

    s32 m_eAwardType;
    Tevra_Guid m_uOwnerGuid;
    f32 m_fValue = 0.0f;
    f32 m_afCounters[MAX_COUNTERS] = {};
};
