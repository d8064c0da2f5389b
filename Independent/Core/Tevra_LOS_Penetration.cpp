#include "Independent/Core/Tevra_LOS_Penetration.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
Tevra_LOS_Result s_axHits[Tevra_LOS_Penetration::MAX_HITS];
u32 s_auOrder[Tevra_LOS_Penetration::MAX_HITS];    // s_auOrder[i]: the hit that lies i-th by distance
f32 s_afStoppingPower[Tevra_LOS_Penetration::MAX_HITS]; // by hit, not by order
u32 s_uNumHits = 0;
f32 s_fMaxDistance = 0.0f;
// The line as traced in steps through the level.
Tevra_LOS_Query s_xQueryCopy;

struct EntityPass
{
    const Tevra_LOS_Penetration_Material* pxMaterial;
};

// Each entity that reported a hit is filed; the next one writes into the following record.
Tevra_LOS_Result* OnEntityHit(u16 uClassification, void* pUser)
{
    const EntityPass& rxPass = *static_cast<const EntityPass*>(pUser);
    if (!Tevra_LOS_Penetration::AddHit(*rxPass.pxMaterial, uClassification))
        return nullptr;
    return &s_axHits[s_uNumHits];
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS_Penetration::TestEnvironment
//   Each level hit restarts the line 0.01 beyond it; the distances found from the restarts are made cumulative
//   afterwards, so that every hit reads its distance from the caller's start.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LOS_Penetration::TestEnvironment(const Tevra_LOS_Query* pxQuery,
                                            const Tevra_LOS_Penetration_Material& rxMaterial)
{
    s_uNumHits = 0;
    s_fMaxDistance = 0.0f;
    if (!TEVRA_VERIFY(pxQuery, "Null input data pointer"))
        return;
    Tevra_LOS::CountTest();

    const Tevra_LOS_Query* pxCurrent = pxQuery;
    f32 fSum = 0.0f;
    for (;;)
    {
        Tevra_LOS_Result& rxHit = s_axHits[s_uNumHits];
        rxHit.Reset(pxCurrent->m_fMaxDistance);
        rxHit.m_bLevelHit = Tevra_LOS::TestEnvironmentInto(*pxCurrent, rxHit);
        if (!rxHit.m_bLevelHit)
            break;
        const f32 fPower = rxMaterial.GetMaterialStoppingPower(rxHit.m_uMaterial);
        s_afStoppingPower[s_uNumHits] = fPower;
        ++s_uNumHits;
        fSum += fPower;
        if (s_uNumHits == MAX_LEVEL_HITS)
        {
            // The level gives at most nine hits: the last of them stops the line.
            s_afStoppingPower[s_uNumHits - 1] = fTEVRA_MAX_STOPPING_POWER;
            fSum = fTEVRA_MAX_STOPPING_POWER;
            break;
        }
        if (fSum >= fTEVRA_MAX_STOPPING_POWER)
            break;
        if (pxCurrent == pxQuery)
        {
            s_xQueryCopy = *pxQuery;
            pxCurrent = &s_xQueryCopy;
        }
        const f32 fStep = rxHit.m_fDistance + RESTART_GAP;
        s_xQueryCopy.m_xStart += s_xQueryCopy.m_xDirection * fStep;
        s_xQueryCopy.m_fMaxDistance -= fStep;
        if (fSum > rxMaterial.GetThreshold() && rxMaterial.GetRangeBeyondThreshold() < s_xQueryCopy.m_fMaxDistance)
            s_xQueryCopy.m_fMaxDistance = rxMaterial.GetRangeBeyondThreshold();
        if (s_xQueryCopy.m_fMaxDistance < 0.0f)
            break;
    }

    f32 fEnd = 0.0f;
    for (u32 u = 0; u < s_uNumHits; ++u)
    {
        if (u > 0)
            s_axHits[u].m_fDistance += s_axHits[u - 1].m_fDistance + RESTART_GAP;
        s_auOrder[u] = u;
        fEnd = s_axHits[u].m_fDistance;
    }
    if (fSum >= fTEVRA_MAX_STOPPING_POWER)
        s_fMaxDistance = fEnd;
    else if (s_uNumHits > 0)
        s_fMaxDistance = fEnd + s_xQueryCopy.m_fMaxDistance;
    else
        s_fMaxDistance = pxQuery->m_fMaxDistance;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS_Penetration::Test
//   The entities see only the line the level left: each records a hit nearer than where the level stopped it.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_LOS_Penetration::Test(const Tevra_LOS_Query* pxQuery, const Tevra_LOS_Penetration_Material& rxMaterial)
{
    TestEnvironment(pxQuery, rxMaterial);
    if (!pxQuery)
        return;
    if (!TEVRA_VERIFY(s_uNumHits < MAX_HITS, "Error ran out of space in the LOS array"))
        return;
    s_axHits[s_uNumHits].Reset(s_fMaxDistance);
    EntityPass xPass{&rxMaterial};
    Tevra_LOS::TestEntitiesInto(*pxQuery, s_axHits[s_uNumHits], &OnEntityHit, &xPass);

    // Hits beyond the first that completes the stop are dropped.
    f32 fSum = 0.0f;
    for (u32 u = 0; u < s_uNumHits; ++u)
    {
        fSum += s_afStoppingPower[s_auOrder[u]];
        if (fSum < fTEVRA_MAX_STOPPING_POWER)
            continue;
        const f32 fThisDistance = s_axHits[s_auOrder[u]].m_fDistance;
        TEVRA_ASSERT(s_fMaxDistance == fThisDistance, "Error: wrong max distance in LOS");
        s_uNumHits = u + 1;
        s_fMaxDistance = fThisDistance;
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LOS_Penetration::AddHit
//   The new hit goes in before the first held hit strictly farther than it (so of equal distances the older comes
//   first); where the summed stopping power along the order reaches 1, the line now ends.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LOS_Penetration::AddHit(const Tevra_LOS_Penetration_Material& rxMaterial, u16 uClassification)
{
    if (!TEVRA_VERIFY(s_uNumHits < MAX_HITS, "Warning: ran out of space in the LOS array"))
        return false;
    const u32 uNew = s_uNumHits;
    s_afStoppingPower[uNew] = rxMaterial.GetEntityStoppingPower(s_axHits[uNew], uClassification);
    const f32 fDistance = s_axHits[uNew].m_fDistance;
    u32 uAt = uNew;
    for (u32 u = 0; u < uNew; ++u)
    {
        if (s_axHits[s_auOrder[u]].m_fDistance > fDistance)
        {
            uAt = u;
            break;
        }
    }
    for (u32 u = uNew; u > uAt; --u)
        s_auOrder[u] = s_auOrder[u - 1];
    s_auOrder[uAt] = uNew;

    f32 fSum = 0.0f;
    for (u32 u = 0; u <= uNew; ++u)
    {
        fSum += s_afStoppingPower[s_auOrder[u]];
        if (fSum >= fTEVRA_MAX_STOPPING_POWER)
        {
            s_fMaxDistance = s_axHits[s_auOrder[u]].m_fDistance;
            break;
        }
    }

    ++s_uNumHits;
    if (!TEVRA_VERIFY(s_uNumHits < MAX_HITS, "Warning: ran out of space in the LOS array"))
        return false;
    s_axHits[s_uNumHits].Reset(s_fMaxDistance);
    return true;
}

u32 Tevra_LOS_Penetration::GetNumberOfHits()
{
    return s_uNumHits;
}

const Tevra_LOS_Result* Tevra_LOS_Penetration::GetHit(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && static_cast<u32>(iIndex) < s_uNumHits && s_auOrder[iIndex] < MAX_HITS,
                      "Invalid LOS hit index"))
        return nullptr;
    return &s_axHits[s_auOrder[iIndex]];
}

f32 Tevra_LOS_Penetration::GetCumulativeWeight(s32 iIndex)
{
    if (iIndex < 0)
        return 0.0f;
    if (static_cast<u32>(iIndex) >= s_uNumHits)
        return 1.0f;
    f32 fSum = 0.0f;
    for (s32 i = 0; i <= iIndex; ++i)
    {
        if (!TEVRA_VERIFY(s_auOrder[i] < MAX_HITS, "Invalid LOS sort index"))
            continue;
        fSum += s_afStoppingPower[s_auOrder[i]];
    }
    return fSum > 0.9999f ? 1.0f : fSum;
}

bool Tevra_LOS_Penetration::ContainsEntity(Tevra_Guid uGuid)
{
    for (u32 u = 0; u < s_uNumHits; ++u)
    {
        if (!TEVRA_VERIFY(s_auOrder[u] < MAX_HITS, "Invalid LOS hit index"))
            continue;
        if (s_axHits[s_auOrder[u]].m_uEntity == uGuid)
            return true;
    }
    return false;
}

f32 Tevra_LOS_Penetration::GetMaxDistance()
{
    return s_fMaxDistance;
}
