/*
 * Holds one player's award statistics, hands each game event to every one of them, and turns the
 * record into bytes and back. The statistics fill the first m_iNumAwards slots of the array
 * without gaps, and the loops over them rely on that. CreateAward is the one place that makes a
 * statistic, for the constructor as for ReadChunk. WriteChunk and GetChunkBufferSize have to agree
 * to the byte, because the sender sizes its message by the latter.
 */
#include "Game/Independent/Multiplayer/Awards/GLYNT_AwardPlayerStats.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

// The GUID is set before the loop because CreateAward passes it on as the owner of each statistic.
// A new record is full, so CreateAward gives nothing until DestroyAwards has emptied it.
GLYNT_AwardPlayerStats::GLYNT_AwardPlayerStats(Tevra_Guid uGuid) : m_uPlayerGuid(uGuid)
{
    for (s32 eType = 0; eType < GLYNT_Award::NUM_TYPES; ++eType)
        if (GLYNT_Award* pxAward = CreateAward(eType))
            pxAward->Clear();
}

void GLYNT_AwardPlayerStats::SetName(const char16_t* pwcName)
{
    // u runs on from the copy into the filling: "Cobra" takes units 0 to 4 and zeros go into 5 to
    // 24. That leaves no rest of a longer earlier name for WriteChunk to send. A null name zeroes
    // all 25 units.
    u32 u = 0;
    for (; pwcName && u < NAME_LENGTH && pwcName[u] != 0; ++u)
        m_awcName[u] = pwcName[u];
    for (; u <= NAME_LENGTH; ++u)
        m_awcName[u] = 0;
}

GLYNT_Award* GLYNT_AwardPlayerStats::FindAward(s32 eType) const
{
    for (s32 i = 0; i < m_iNumAwards; ++i)
        if (m_apxAwards[i]->GetType() == eType)
            return m_apxAwards[i].get();
    return nullptr;
}

GLYNT_Award* GLYNT_AwardPlayerStats::GetAward(s32 iIndex) const
{
    return iIndex >= 0 && iIndex < m_iNumAwards ? m_apxAwards[iIndex].get() : nullptr;
}

GLYNT_Award* GLYNT_AwardPlayerStats::CreateAward(s32 eType)
{
    if (!TEVRA_VERIFY(!FindAward(eType), "Award type alerady allocated."))
        return nullptr;
    if (!TEVRA_VERIFY(eType >= 0 && eType < GLYNT_Award::NUM_TYPES, "Invalid type."))
        return nullptr;
    if (!TEVRA_VERIFY(m_iNumAwards < GLYNT_Award::NUM_TYPES, "Too many awards."))
        return nullptr;
    m_apxAwards[m_iNumAwards] = std::make_unique<GLYNT_Award>(eType, m_uPlayerGuid);
    // The record keeps ownership; the pointer is good until DestroyAwards or a successful
    // ReadChunk.
    return m_apxAwards[m_iNumAwards++].get();
}

void GLYNT_AwardPlayerStats::ClearStatistics()
{
    for (s32 i = 0; i < m_iNumAwards; ++i)
        m_apxAwards[i]->Clear();
    SetName(nullptr);
    m_eTeam = 0;
}

void GLYNT_AwardPlayerStats::DestroyAwards()
{
    for (std::unique_ptr<GLYNT_Award>& rpxAward : m_apxAwards)
        rpxAward.reset();
    m_iNumAwards = 0;
}

// The last semicolon is inside the macro, so its uses carry none.
#define GLYNT_FOR_EACH_AWARD(call)                                                                                     \
    for (s32 i = 0; i < m_iNumAwards; ++i)                                                                             \
        m_apxAwards[i]->call;

void GLYNT_AwardPlayerStats::OnKill(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon)
{
    GLYNT_FOR_EACH_AWARD(OnKill(uVictim, uBodyRegion, uDamageType, uWeapon))
}

void GLYNT_AwardPlayerStats::OnKilled(Tevra_Guid uKiller, u32 uBodyRegion, u32 uDamageType, u32 uWeapon)
{
    GLYNT_FOR_EACH_AWARD(OnKilled(uKiller, uBodyRegion, uDamageType, uWeapon))
}

void GLYNT_AwardPlayerStats::OnDamageDealt(Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon,
                                           f32 fAmount)
{
    GLYNT_FOR_EACH_AWARD(OnDamageDealt(uVictim, uBodyRegion, uDamageType, uWeapon, fAmount))
}

void GLYNT_AwardPlayerStats::OnAttack(u32 uWeapon, u32 uCount, bool bFlag)
{
    GLYNT_FOR_EACH_AWARD(OnAttack(uWeapon, uCount, bFlag))
}

void GLYNT_AwardPlayerStats::OnFlagEvent(s32 iKind, bool bDropped, bool bTaken, bool bCaptured, bool bReturned)
{
    GLYNT_FOR_EACH_AWARD(OnFlagEvent(iKind, bDropped, bTaken, bCaptured, bReturned))
}

void GLYNT_AwardPlayerStats::OnBombEvent(s32 iClassification, bool bFlag0, bool bFlag1)
{
    GLYNT_FOR_EACH_AWARD(OnBombEvent(iClassification, bFlag0, bFlag1))
}

void GLYNT_AwardPlayerStats::OnCamping()
{
    GLYNT_FOR_EACH_AWARD(OnCamping())
}

void GLYNT_AwardPlayerStats::OnMedic(f32 fHealAmount, bool bRevived, bool bSilentKill)
{
    GLYNT_FOR_EACH_AWARD(OnMedic(fHealAmount, bRevived, bSilentKill))
}

#undef GLYNT_FOR_EACH_AWARD

u32 GLYNT_AwardPlayerStats::GetChunkBufferSize() const
{
    // Each statistic takes 4 bytes more than its own chunk, for the type written ahead of it: one
    // statistic without counters makes 60 + 12 + 4 = 76.
    u32 uSize = HEADER_SIZE;
    for (s32 i = 0; i < m_iNumAwards; ++i)
        uSize += m_apxAwards[i]->GetChunkSize() + 4u;
    return uSize;
}

void GLYNT_AwardPlayerStats::WriteChunk(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPlayerGuid);
    rxWriter.WriteS32(m_eTeam);
    rxWriter.WriteWide(m_awcName, NAME_LENGTH);
    rxWriter.WriteS32(m_iNumAwards);
    for (s32 i = 0; i < m_iNumAwards; ++i)
    {
        rxWriter.WriteU32(static_cast<u32>(m_apxAwards[i]->GetType()));
        m_apxAwards[i]->WriteChunk(rxWriter);
    }
}

bool GLYNT_AwardPlayerStats::ReadChunk(Tevra_RecordReader& rxReader)
{
    const Tevra_Guid uGuid = rxReader.ReadU32();
    const s32 eTeam = rxReader.ReadS32();
    char16_t awcName[NAME_LENGTH + 1] = {};
    for (u32 u = 0; u < NAME_LENGTH; ++u)
        awcName[u] = static_cast<char16_t>(rxReader.ReadU16());
    const u32 uCount = rxReader.ReadU32();
    // The count is read unsigned, so a negative one turns into a huge number and fails the same
    // test.
    if (rxReader.Failed() || uGuid != m_uPlayerGuid || uCount > static_cast<u32>(GLYNT_Award::NUM_TYPES))
        return false;
    // Read into a record of its own first, so that a bad statistic leaves this one as it was.
    GLYNT_AwardPlayerStats xRead(uGuid);
    // The constructor has made all 20 types; left in place, each type read would count as
    // repeated.
    xRead.DestroyAwards();
    for (u32 u = 0; u < uCount; ++u)
    {
        const u32 uType = rxReader.ReadU32();
        // Tested ahead of CreateAward, so that bad data is turned down without setting off its
        // TEVRA_VERIFY checks.
        if (rxReader.Failed() || uType >= static_cast<u32>(GLYNT_Award::NUM_TYPES) ||
            xRead.FindAward(static_cast<s32>(uType)))
            return false;
        GLYNT_Award* pxAward = xRead.CreateAward(static_cast<s32>(uType));
        if (!pxAward || !pxAward->ReadChunk(rxReader))
            return false;
    }
    // No check can fail from here on. Emptying all slots first matters when fewer statistics come
    // in than were held.
    DestroyAwards();
    for (s32 i = 0; i < xRead.m_iNumAwards; ++i)
        m_apxAwards[i] = std::move(xRead.m_apxAwards[i]);
    m_iNumAwards = xRead.m_iNumAwards;
    m_eTeam = eTeam;
    SetName(awcName);
    return true;
}
