/*
 * Keeps the score of one award for one player. Game events arrive through the On... methods; each
 * looks at the award's type and, when the event fits, adds to the value and to that type's
 * counters. The type also picks a row of s_axLayouts, which sets the order and width of the
 * counters for GetChunkSize, WriteChunk and ReadChunk alike, so a changed row changes the chunk on
 * both the writing and the reading side. Questions about teams and zones go to one set of hooks
 * shared by all awards, which has to be set before events can be judged. FormatDetails turns the
 * counters into the text shown for the award.
 */
#include "Game/Independent/Multiplayer/Awards/GLYNT_Award.h"

#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace
{
GLYNT_AwardHooks s_xAwardHooks;

// A counter of a type's chunk: which of its counters, and whether it travels as a float (else as 16 bits).
struct ChunkField
{
    u8 uIndex;
    bool bFloat;
};
// Loops stop at uNumFields; the entries after it are zero-filled and would otherwise pass for
// counter 0.
struct TypeLayout
{
    u8 uNumFields;
    ChunkField axFields[GLYNT_Award::MAX_COUNTERS];
};

// H marks a counter sent in 2 bytes, F one sent in 4.
constexpr ChunkField H(u8 uIndex)
{
    return {uIndex, false};
}
constexpr ChunkField F(u8 uIndex)
{
    return {uIndex, true};
}

// Each type's counters in chunk order. Type 7 keeps healing, revives, silent kills and sends the silent kills
// before the revives; type 8 keeps weighted hits, shots, kills, head hits and five region counts and sends the
// shots before the weighted hits.
constexpr TypeLayout s_axLayouts[GLYNT_Award::NUM_TYPES] = {
    {4, {H(0), H(1), H(2), H(3)}},
    {4, {H(0), H(1), H(2), H(3)}},
    {6, {H(0), H(1), H(2), H(3), H(4), H(5)}},
    {6, {H(0), H(1), H(2), H(3), H(4), H(5)}},
    {6, {H(0), H(1), H(2), H(3), H(4), H(5)}},
    {4, {H(0), H(1), H(2), H(3)}},
    {3, {H(0), H(1), H(2)}},
    {3, {F(0), H(2), H(1)}},
    {9, {F(1), F(0), H(2), H(3), H(4), H(5), H(6), H(7), H(8)}},
    {6, {H(0), H(1), H(2), H(3), H(4), H(5)}},
    {4, {H(0), H(1), H(2), F(3)}},
    {0, {}},
    {0, {}},
    {0, {}},
    {0, {}},
    {4, {H(0), H(1), H(2), H(3)}},
    {3, {H(0), H(1), H(2)}},
    {0, {}},
    {0, {}},
    {0, {}},
};

// Type 8's weight of a hit in each body region 0..9.
constexpr f32 s_afRegionWeights[10] = {0.5f, 0.5f, 0.75f, 0.75f, 0.9f, 1.0f, 0.75f, 0.75f, 10.0f, 1.0f};
// Indexes s_afRegionWeights, where its weight is 10: one such hit adds 0.1 * 10 = 1.0 to the
// weighted hits, against 0.05 for region 0.
constexpr u32 REGION_HEAD = 8;

bool IsBullet(u32 uDamageType)
{
    return uDamageType == 1 || uDamageType == 2;
}

// The position of a weapon in a list of weapons (one counter each), or -1.
s32 IndexOf(u32 uWeapon, std::initializer_list<u32> xWeapons)
{
    s32 i = 0;
    for (u32 uEntry : xWeapons)
    {
        if (uEntry == uWeapon)
            return i;
        ++i;
    }
    return -1;
}
} // namespace

// The type must lie in 0 to NUM_TYPES - 1 before chunks are written or read, since those index
// s_axLayouts with it directly.
GLYNT_Award::GLYNT_Award(s32 eType, Tevra_Guid uOwner) : m_eAwardType(eType), m_uOwnerGuid(uOwner) {}

void GLYNT_Award::SetHooks(const GLYNT_AwardHooks& xHooks)
{
    s_xAwardHooks = xHooks;
}

const GLYNT_AwardHooks& GLYNT_Award::GetHooks()
{
    return s_xAwardHooks;
}

// A player whose team comes back as 0 is hostile to nobody, and without the team hook nobody is.
// That answer is not neutral for type 10, which counts exactly the kills and damage that are not
// hostile.
bool GLYNT_Award::IsHostile(Tevra_Guid uA, Tevra_Guid uB)
{
    if (!s_xAwardHooks.pfnGetPlayerTeam)
        return false;
    const s32 iA = s_xAwardHooks.pfnGetPlayerTeam(uA);
    const s32 iB = s_xAwardHooks.pfnGetPlayerTeam(uB);
    if (iA == 0 || iB == 0)
        return false;
    return GLYNT_IsHostileTeam(iA, iB);
}

// No event adds to m_fValue for type 8; its score is the weighted hits in counter 0.
f32 GLYNT_Award::GetValue() const
{
    return m_eAwardType == 8 ? m_afCounters[0] : m_fValue;
}

void GLYNT_Award::Clear()
{
    m_fValue = 0.0f;
    for (f32& rfCounter : m_afCounters)
        rfCounter = 0.0f;
}

// For fUniform from 0 to 1 the sum runs from -2 to 4, and the negative third becomes 0: 0.25 gives
// -0.5 and so 0, 0.75 gives 2.5. Type 8 needs the copy in counter 0 because GetValue reads it
// there.
void GLYNT_Award::Randomise(f32 fUniform)
{
    const f32 fValue = 6.0f * fUniform - 2.0f;
    m_fValue = fValue < 0.0f ? 0.0f : fValue;
    if (m_eAwardType == 8)
        m_afCounters[0] = m_fValue;
}

// A 16-bit counter stops at its top rather than wrap; a float counter takes the amount as it is.
void GLYNT_Award::Count(u32 uIndex, f32 fAmount)
{
    // The kill events lean on this: they pass 99 for a damage type that has no counter, and the
    // call then does nothing.
    if (uIndex >= MAX_COUNTERS)
        return;
    const TypeLayout& rxLayout = s_axLayouts[m_eAwardType];
    // Stays false for a counter the layout does not name, which is then capped like a 16-bit one.
    bool bFloat = false;
    for (u32 u = 0; u < rxLayout.uNumFields; ++u)
        if (rxLayout.axFields[u].uIndex == uIndex)
            bFloat = rxLayout.axFields[u].bFloat;
    f32& rfCounter = m_afCounters[uIndex];
    rfCounter += fAmount;
    if (!bFloat && rfCounter > 65535.0f)
        rfCounter = 65535.0f;
}

// The owner is the killer here. A case either does its own counting and returns, or sets iCase and
// breaks to the shared tail, which adds 1 to the value, to counter 0 and to counter 1 + iCase. A
// case that breaks must have iCase at 0 or more: with -1 the sum would be 0 and the total would be
// counted twice.
void GLYNT_Award::OnKill(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon)
{
    const bool bOther = IsOther(uVictim);
    const bool bHostile = bOther && IsHostile(m_uOwnerGuid, uVictim);
    s32 iCase = -1;
    switch (m_eAwardType)
    {
    case 1:
        if (!bHostile)
            return;
        m_fValue += 1.0f;
        Count(0);
        // Bullets go to counter 1, damage type 3 to counter 2 and types 4 to 9 to counter 3; other
        // damage shows only in the total.
        Count(IsBullet(uDamageType) ? 1 : (uDamageType == 3 ? 2 : (uDamageType >= 4 && uDamageType <= 9 ? 3 : 99)));
        return;
    case 2:
        // The order of the list picks the counter: weapon 10 stands at position 2, so its kills go
        // to counter 3.
        iCase = IndexOf(uWeapon, {7, 8, 10, 9, 11});
        if (!bOther || iCase < 0)
            return;
        break;
    case 3:
        if (!bHostile || !IsBullet(uDamageType))
            return;
        // Weapons 1-2, 3-4, 6, 5 and 15.
        iCase = IndexOf(uWeapon, {1, 2, 3, 4, 6, 5, 15});
        // Folds seven positions into five cases: the first four pair up by halving, the rest move
        // down by 2. Weapon 4 at position 3 gives case 1, weapon 6 at position 4 gives case 2, and
        // weapon 15 at position 6 gives case 4, which is counter 5.
        iCase = iCase < 0 ? -1 : (iCase < 4 ? iCase / 2 : iCase - 2);
        if (iCase < 0)
            return;
        break;
    case 4:
        iCase = IndexOf(uWeapon, {12, 14, 13, 23, 24});
        if (!bHostile || iCase < 0)
            return;
        break;
    case 5:
        iCase = IndexOf(uWeapon, {16, 17, 18});
        if (!bHostile || uDamageType != 1 || iCase < 0)
            return;
        break;
    case 6:
        if (!bHostile || !(uDamageType == 6 || uDamageType == 9 || uWeapon == 33))
            return;
        // The weapon wins over the damage type: a kill with weapon 33 and damage type 6 goes to
        // counter 2, not to counter 1.
        iCase = uWeapon == 33 ? 1 : 0;
        break;
    case 8:
        if (!bHostile || !IsBullet(uDamageType))
            return;
        Count(2);
        // The killing shot is scored as a hit too. The amount of 0 does no harm, as type 8 weighs
        // the region and never reads the amount.
        OnDamageDealt(uVictim, uBodyRegion, uDamageType, uWeapon, 0.0f);
        return;
    case 10:
        if (bHostile)
            return;
        // A suicide, or a kill of another who is no enemy.
        m_fValue += 1.0f;
        Count(0);
        Count(bOther ? 2 : 1);
        return;
    case 15:
        iCase = IndexOf(uWeapon, {25, 22});
        if (!bHostile || uDamageType != 3 || !(uWeapon == 2 || uWeapon == 4 || uWeapon == 22 || uWeapon == 25))
            return;
        m_fValue += 1.0f;
        Count(0);
        // Only weapons 25 and 22 have counters of their own, 1 and 2. Weapons 2 and 4 get this far
        // with iCase at -1 and have to skip the sum.
        if (iCase >= 0)
            Count(1 + static_cast<u32>(iCase));
        Count(3);
        return;
    case 16:
        iCase = IndexOf(uWeapon, {19, 21});
        if (!bHostile || uDamageType != 3 || iCase < 0)
            return;
        break;
    case 17:
        if (bHostile && IsBullet(uDamageType) && uBodyRegion == REGION_HEAD)
            m_fValue += 1.0f;
        return;
    case 18:
    case 19:
    {
        if (!bHostile)
            return;
        // Type 18 asks where the owner stands, type 19 where the victim stands. The two zone tests
        // add up: a kill inside both gives 1.5, one outside both gives nothing, and a hook that is
        // not set counts as outside.
        const Tevra_Guid uWho = m_eAwardType == 18 ? m_uOwnerGuid : uVictim;
        if (s_xAwardHooks.pfnIsPlayerInHillZone && s_xAwardHooks.pfnIsPlayerInHillZone(uWho))
            m_fValue += 1.0f;
        if (s_xAwardHooks.pfnIsPlayerInSpawnZone && s_xAwardHooks.pfnIsPlayerInSpawnZone(uWho))
            m_fValue += 0.5f;
        return;
    }
    default:
        return;
    }
    // The types that count the kill, then its case.
    m_fValue += 1.0f;
    Count(0);
    Count(1 + static_cast<u32>(iCase));
}

// The owner is the victim here. Type 0 counts every death, whoever caused it, with the same split
// by damage as type 1; type 9 counts only deaths by an enemy's hand with one of five weapons,
// numbered in the same order as for type 2.
void GLYNT_Award::OnKilled(Tevra_Guid uKiller, u32 /*uBodyRegion*/, u32 uDamageType, u32 uWeapon)
{
    if (m_eAwardType == 0)
    {
        m_fValue += 1.0f;
        Count(0);
        Count(IsBullet(uDamageType) ? 1 : (uDamageType == 3 ? 2 : (uDamageType >= 4 && uDamageType <= 9 ? 3 : 99)));
        return;
    }
    if (m_eAwardType == 9)
    {
        const s32 iCase = IndexOf(uWeapon, {7, 8, 10, 9, 11});
        if (!IsOther(uKiller) || iCase < 0 || !IsHostile(m_uOwnerGuid, uKiller))
            return;
        m_fValue += 1.0f;
        Count(0);
        Count(1 + static_cast<u32>(iCase));
    }
}

void GLYNT_Award::OnDamageDealt(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 /*uWeapon*/, f32 fAmount)
{
    if (m_eAwardType == 8)
    {
        if (!IsOther(uVictim) || !IsHostile(m_uOwnerGuid, uVictim) || !IsBullet(uDamageType))
            return;
        // A region beyond the table is treated as region 9, which has a weight of 1.0 but no
        // counter of its own.
        const u32 uRegion = uBodyRegion < 10 ? uBodyRegion : 9;
        // A hit in region 2 adds 0.1 * 0.75 = 0.075 here and 1 to counter 5 below.
        Count(0, 0.1f * s_afRegionWeights[uRegion]);
        // Head hits, then regions 0-1, 2-3, 4, 5, 6-7.
        static constexpr u8 REGION_COUNTER[9] = {4, 4, 5, 5, 6, 7, 8, 8, 3};
        if (uRegion < 9)
            Count(REGION_COUNTER[uRegion]);
        return;
    }
    if (m_eAwardType == 10)
    {
        // The test is the reverse of type 8's: damage to an enemy is left out, which leaves damage
        // to oneself and to players who are not hostile.
        if (IsOther(uVictim) && IsHostile(m_uOwnerGuid, uVictim))
            return;
        // 100 points of damage add 0.5 to the value and 1.0 to counter 3, which travels as a float
        // and so keeps its fraction.
        m_fValue += fAmount * 0.005f;
        Count(3, fAmount * 0.01f);
    }
}

// Counts the shots of type 8, one a call whatever uCount says, and only for weapons that have
// bullet properties. The range test comes first so that the cast below yields an existing weapon.
void GLYNT_Award::OnAttack(u32 uWeapon, u32 /*uCount*/, bool bFlag)
{
    if (m_eAwardType != 8 || bFlag || uWeapon >= static_cast<u32>(GLYNT_NUM_WEAPONS))
        return;
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_Weapon_Properties::GetProperties(static_cast<GLYNT_Weapon_Type>(uWeapon));
    if (pxProperties && pxProperties->m_pxBulletProperties)
        Count(1);
}

// No award type scores on damage taken, so the event is dropped.
void GLYNT_Award::OnDamageTaken(Tevra_Guid /*uAttacker*/, u32 /*uWeapon*/, f32 /*fAmount*/) {}

// The flags are summed, not exclusive: for type 12 an event with both taken and captured set adds
// 3.5. A drop takes back what a take gave, and a drop alone can bring the value below zero.
void GLYNT_Award::OnFlagEvent(s32 /*iKind*/, bool bDropped, bool bTaken, bool bCaptured, bool bReturned)
{
    switch (m_eAwardType)
    {
    case 12:
        m_fValue += (bDropped ? -0.5f : 0.0f) + (bTaken ? 0.5f : 0.0f) + (bReturned ? 1.0f : 0.0f) +
                    (bCaptured ? 3.0f : 0.0f);
        return;
    case 18:
        if (bReturned)
            m_fValue += 1.0f;
        return;
    case 19:
        m_fValue += (bDropped ? -1.0f : 0.0f) + (bTaken ? 1.0f : 0.0f) + (bCaptured ? 1.0f : 0.0f);
        return;
    default:
        return;
    }
}

// Type 12 gains one point even when both flags are set; type 19 looks at bFlag0 alone.
void GLYNT_Award::OnBombEvent(s32 /*iClassification*/, bool bFlag0, bool bFlag1)
{
    if (m_eAwardType == 12 && (bFlag0 || bFlag1))
        m_fValue += 1.0f;
    else if (m_eAwardType == 19 && bFlag0)
        m_fValue += 1.0f;
}

void GLYNT_Award::OnCamping()
{
    if (m_eAwardType == 11)
        m_fValue += 1.0f;
}

// Healing is scaled by 0.01. For type 7, healing 50 with a revive adds 0.5 + 1.5 = 2.0 to the
// value, 0.5 to counter 0 and 1 to counter 1. A silent kill raises counter 2 but not the value,
// and for type 14 it cancels the healing's score.
void GLYNT_Award::OnMedic(f32 fHealAmount, bool bRevived, bool bSilentKill)
{
    if (m_eAwardType == 7)
    {
        m_fValue += fHealAmount * 0.01f + (bRevived ? 1.5f : 0.0f);
        Count(0, fHealAmount * 0.01f);
        if (bRevived)
            Count(1);
        if (bSilentKill)
            Count(2);
    }
    else if (m_eAwardType == 13 && bRevived)
    {
        m_fValue += 1.0f;
    }
    else if (m_eAwardType == 14 && fHealAmount > 0.0f && !bSilentKill)
    {
        m_fValue += fHealAmount * 0.01f;
    }
}

u32 GLYNT_Award::GetChunkSize(s32 eType)
{
    if (eType < 0 || eType >= NUM_TYPES)
        return 0;
    // The 12 bytes are the type, value and owner words that WriteChunk puts first. Type 7 comes to
    // 12 + 4 + 2 + 2 = 20 bytes, type 8 to 12 + 8 + 14 = 34.
    u32 uSize = 12;
    const TypeLayout& rxLayout = s_axLayouts[eType];
    for (u32 u = 0; u < rxLayout.uNumFields; ++u)
        uSize += rxLayout.axFields[u].bFloat ? 4u : 2u;
    return uSize;
}

void GLYNT_Award::WriteChunk(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(static_cast<u32>(m_eAwardType));
    rxWriter.WriteF32(m_fValue);
    rxWriter.WriteU32(m_uOwnerGuid);
    const TypeLayout& rxLayout = s_axLayouts[m_eAwardType];
    for (u32 u = 0; u < rxLayout.uNumFields; ++u)
    {
        const f32 fCounter = m_afCounters[rxLayout.axFields[u].uIndex];
        // The 16-bit branch clamps before it casts, because converting a float outside the range
        // of u16 is undefined in C++.
        if (rxLayout.axFields[u].bFloat)
            rxWriter.WriteF32(fCounter);
        else
            rxWriter.WriteU16(static_cast<u16>(fCounter < 0.0f ? 0.0f : (fCounter > 65535.0f ? 65535.0f : fCounter)));
    }
}

// The type and owner in the chunk must be this award's own. Everything is read into locals and
// stored at the end, so a refused chunk leaves the award as it was, though the reader has moved
// on.
bool GLYNT_Award::ReadChunk(Tevra_RecordReader& rxReader)
{
    const u32 uType = rxReader.ReadU32();
    const f32 fValue = rxReader.ReadF32();
    const u32 uOwner = rxReader.ReadU32();
    if (rxReader.Failed() || uType != static_cast<u32>(m_eAwardType) || uOwner != m_uOwnerGuid)
        return false;
    // Zeroed, so that a counter the layout does not name ends up as 0. The number test below takes
    // indices 0, 1 and 3 because those are the ones that types 7, 8 and 10 send as floats; an F
    // entry at another index needs a test of its own.
    f32 afCounters[MAX_COUNTERS] = {};
    const TypeLayout& rxLayout = s_axLayouts[m_eAwardType];
    for (u32 u = 0; u < rxLayout.uNumFields; ++u)
        afCounters[rxLayout.axFields[u].uIndex] =
            rxLayout.axFields[u].bFloat ? rxReader.ReadF32() : static_cast<f32>(rxReader.ReadU16());
    // A value that is no number would never compare: it is refused with the rest of the chunk.
    if (rxReader.Failed() || !(fValue == fValue) || !(afCounters[0] == afCounters[0]) ||
        !(afCounters[1] == afCounters[1]) || !(afCounters[3] == afCounters[3]))
        return false;
    m_fValue = fValue;
    for (u32 u = 0; u < MAX_COUNTERS; ++u)
        m_afCounters[u] = afCounters[u];
    return true;
}

// Type 7 gives 1107. NUM_TYPES itself is accepted and has a name, while -1 gives the unknown text
// without tripping the assert.
s32 GLYNT_Award::GetNameTextId(s32 eType)
{
    if (eType >= 0 && eType < NUM_TYPES)
        return 1100 + eType;
    if (eType == NUM_TYPES)
        return 1099;
    TEVRA_ASSERT(eType == -1, "Unhandled award type.");
    return TEXT_UNKNOWN;
}

// Unlike the name, the description has no text for NUM_TYPES: it gives the unknown text, as -1
// does.
s32 GLYNT_Award::GetDescriptionTextId(s32 eType)
{
    if (eType >= 0 && eType < NUM_TYPES)
        return 1120 + eType;
    TEVRA_ASSERT(eType == -1 || eType == NUM_TYPES, "Unhandled award type.");
    return TEXT_UNKNOWN;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Award::FormatDetails
//   The arguments of each type's detail line: its counters in field order (types 0-6, 9, 15, 16); revives,
//   healing, silent kills (7); kills, shots a kill, weighted hits, head hits and the regions 5, 4, 6-7, 2-3, 0-1
//   (8); incidents, suicides, team kills, friendly damage (10); the value as a whole number (11, 13, 17) or as it
//   is (12, 14, 18, 19).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Award::FormatDetails(char16_t* pwcText, u32 uSize) const
{
    if (!pwcText || uSize == 0)
        return;
    // Emptied before the next test, so a caller gets a valid empty string on every early return.
    pwcText[0] = 0;
    if (m_eAwardType < 0 || m_eAwardType >= NUM_TYPES || !Tevra_LocalisedText::IsOperational())
        return;
    // Add checks no bounds, so each case must stay within MAX_COUNTERS; the longest, type 8, adds
    // nine.
    f32 afArguments[MAX_COUNTERS] = {};
    bool abFloats[MAX_COUNTERS] = {};
    u32 uCount = 0;
    auto Add = [&](f32 fValue, bool bFloat) {
        afArguments[uCount] = fValue;
        abFloats[uCount++] = bFloat;
    };
    const f32* pfC = m_afCounters;
    switch (m_eAwardType)
    {
    case 7:
        Add(pfC[1], false), Add(pfC[0], true), Add(pfC[2], false);
        break;
    case 8:
        // Without a kill the shots are divided by 1: 30 shots give 30.0 with no kills and 7.5 with
        // four.
        Add(pfC[2], false), Add(pfC[1] / (pfC[2] > 0.0f ? pfC[2] : 1.0f), true), Add(pfC[0], true);
        Add(pfC[3], false);
        for (u32 uIndex : {7u, 6u, 8u, 5u, 4u})
            Add(pfC[uIndex], false);
        break;
    case 10:
        Add(pfC[0], false), Add(pfC[1], false), Add(pfC[2], false), Add(pfC[3], true);
        break;
    case 11:
    case 13:
    case 17:
        Add(std::round(m_fValue), false);
        break;
    case 12:
    case 14:
    case 18:
    case 19:
        Add(m_fValue, true);
        break;
    default:
        // The types that come here have 16-bit counters only, so none is marked as a float.
        for (u32 u = 0; u < s_axLayouts[m_eAwardType].uNumFields; ++u)
            Add(pfC[s_axLayouts[m_eAwardType].axFields[u].uIndex], false);
        break;
    }
    FormatDetails(GLYNT_Text_Enums::GetText(GetDetailTextId(m_eAwardType)), afArguments, abFloats, uCount, pwcText,
                  uSize);
}

// The detail text comes from the game's text files: each placeholder takes the next number as plain digits, so a
// text can never read an argument it was not given nor take a number for anything else.
void GLYNT_Award::FormatDetails(const char16_t* pwcFormat, const f32* pfArguments, const bool* pbFloats,
                                u32 uNumArguments, char16_t* pwcText, u32 uSize)
{
    if (!pwcText || uSize == 0)
        return;
    u32 uOut = 0;
    auto Put = [&](char16_t wc) {
        // Keeps one place for the ending 0: a buffer of 5 takes four characters and the rest of
        // the text is dropped.
        if (uOut + 1 < uSize)
            pwcText[uOut++] = wc;
    };
    u32 uNext = 0;
    for (const char16_t* pwc = pwcFormat; pwc && *pwc; ++pwc)
    {
        if (pwc[0] != u'%')
        {
            Put(*pwc);
            continue;
        }
        if (pwc[1] == u'%')
        {
            Put(u'%');
            ++pwc;
            continue;
        }
        // Flags, width and precision, then the conversion.
        const char16_t* pwcSpec = pwc + 1;
        // -1 means that the text gave no precision, and a float then gets two decimals. Flags and
        // width are skipped without effect, so a 7 under %5d prints as a plain 7.
        s32 iPrecision = -1;
        while (*pwcSpec == u'-' || *pwcSpec == u'+' || *pwcSpec == u' ' || *pwcSpec == u'0' || *pwcSpec == u'#' ||
               (*pwcSpec >= u'1' && *pwcSpec <= u'9'))
            ++pwcSpec;
        while (*pwcSpec >= u'0' && *pwcSpec <= u'9')
            ++pwcSpec;
        if (*pwcSpec == u'.')
        {
            iPrecision = 0;
            for (++pwcSpec; *pwcSpec >= u'0' && *pwcSpec <= u'9'; ++pwcSpec)
                iPrecision = iPrecision < 9 ? iPrecision * 10 + (*pwcSpec - u'0') : 9;
        }
        while (*pwcSpec == u'l' || *pwcSpec == u'h')
            ++pwcSpec;
        const char16_t wcKind = *pwcSpec;
        const bool bFloatKind = wcKind == u'f' || wcKind == u'g' || wcKind == u'e';
        // For any other letter the percent sign goes out as it is, no argument is used up, and the
        // characters after it follow as plain text. A text that ends in the middle of a
        // placeholder lands here too, with wcKind at 0.
        if (!bFloatKind && wcKind != u'd' && wcKind != u'i' && wcKind != u'u' && wcKind != u's' && wcKind != u'S')
        {
            Put(*pwc);
            continue;
        }
        if (uNext < uNumArguments)
        {
            const f32 fValue = pfArguments[uNext];
            // The letters f, g and e force decimals, while d, i and u force a whole number. Only s
            // follows the argument's own mark: 2.5 prints as 2.50 when marked as a float and as 3
            // when not, as llround takes halves away from zero.
            const bool bFloat = bFloatKind || (pbFloats && pbFloats[uNext] && wcKind != u'd' && wcKind != u'i' &&
                                               wcKind != u'u');
            // snprintf stays within these 48 characters, ending 0 included, and cuts a longer
            // number short.
            char acNumber[48];
            if (bFloat)
                std::snprintf(acNumber, sizeof(acNumber), "%.*f", iPrecision < 0 ? 2 : iPrecision,
                              static_cast<double>(fValue));
            else
                std::snprintf(acNumber, sizeof(acNumber), "%lld", static_cast<long long>(std::llround(fValue)));
            for (const char* pc = acNumber; *pc; ++pc)
                Put(static_cast<char16_t>(*pc));
        }
        // Moves on even when the arguments have run out, so a surplus placeholder prints nothing.
        // pwc is left on the conversion letter, and the loop's own step passes it.
        ++uNext;
        pwc = pwcSpec;
    }
    pwcText[uOut] = 0;
}
