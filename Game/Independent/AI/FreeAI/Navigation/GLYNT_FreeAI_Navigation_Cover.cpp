// The navigation layer's cover-spot search: the coverpoints near a threat that an NPC may run to, the nearest
// winning (with a little chance in the ranking so that a squad does not pick the same spot every time), leaving
// out those too close to the threat, outside the NPC's home area, or already taken by a friend.

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Random.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

namespace
{
constexpr f32 FAR_THREAT_DISTANCE_SQUARED = 10000.0f; // 100: beyond it the search looks 90 towards the threat
constexpr f32 FAR_THREAT_SEARCH_DISTANCE = 90.0f;
constexpr f32 NEAR_THREAT_SQUARED = 4.0f;     // a coverpoint this close to the threat gives no cover from it
constexpr f32 BEHIND_THREAT_PENALTY = 2500.0f; // a coverpoint past the threat ranks 50 farther
constexpr f32 AVOID_NEAR_THREAT_FACTOR = 1.1f;
constexpr f32 STANDING_ON_SQUARED = 1.0f;
constexpr f32 TAKEN_DISTANCE_SQUARED = 4.0f; // a friend within 2 of a coverpoint, or heading there, has it
constexpr f32 RANK_JITTER_BASE = 0.75f;
constexpr f32 RANK_JITTER_RANGE = 0.5f;

Tevra_Vector_3 EntityPosition(const GLYNT_ServerEntity_Human& rxHuman)
{
    return rxHuman.Tevra_ServerEntity_PhysicalObject::GetPosition();
}

// Whether a friend of the NPC has the coverpoint: stands by it, heads for it, or hides from the same threat from
// nearer.
bool IsTakenByFriend(const GLYNT_ServerEntity_NPC& rxNPC, const GLYNT_FreeAI_System& rxFreeAI,
                     const Tevra_Vector_3& xCoverpoint, f32 fDistanceSquared, bool bIgnoreFriends)
{
    const Tevra_Vector_3 xHere = EntityPosition(rxNPC);
    const s32 iTeam = rxNPC.GetTeam();
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
        if (pxHuman == &rxNPC || pxHuman->GetHealth() <= 0.0f)
            continue;
        const GLYNT_ServerEntity_NPC* pxOther = GLYNT_ServerEntity_NPC::FindEntity(pxHuman->GetGuid());
        if (!pxOther || pxOther != pxHuman || GLYNT_Teams::AreHostile(iTeam, pxOther->GetTeam()))
            continue;
        const GLYNT_FreeAI_System* pxOtherAI = GLYNT_FreeAI_System::Of(*pxOther);
        if (pxOtherAI && pxOtherAI->IsGoToUnderWay() && pxOtherAI->GetMovementSystem())
        {
            const Tevra_Vector_3& xTarget = pxOtherAI->GetMovementSystem()->GetGoToData().m_xDestination;
            if ((xTarget - xCoverpoint).MagnitudeSquared() < TAKEN_DISTANCE_SQUARED)
                return true;
            continue;
        }
        const Tevra_Vector_3 xThere = EntityPosition(*pxOther);
        const f32 fOtherSquared = (xThere - xCoverpoint).MagnitudeSquared();
        if (fOtherSquared < TAKEN_DISTANCE_SQUARED)
            return true;
        if (!bIgnoreFriends && pxOtherAI && pxOtherAI->GetThreat().m_uGuid == rxFreeAI.GetThreat().m_uGuid &&
            fDistanceSquared > fOtherSquared && fDistanceSquared > (xHere - xThere).MagnitudeSquared())
            return true;
    }
    return false;
}
} // namespace

bool GLYNT_AI_Navigation::FindCoverpointFor(const Tevra_Vector_3& xThreatPosition, const GLYNT_ServerEntity_NPC* pxNPC,
                                            u32 uCoverpointType, f32 fMaximumDistance, Tevra_Vector_3* pxOutPosition,
                                            bool bAvoidNearThreat, bool bIgnoreFriends, f32 fMinimumThreatDistance)
{
    const GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
    if (!pxFreeAI)
        return false;
    const bool bThreatTest = pxFreeAI->GetThreat().IsValid();
    const Tevra_Vector_3 xHere = EntityPosition(*pxNPC);

    // A far threat: look for cover on the way to it rather than beside it.
    Tevra_Vector_3 xSearchPoint = xThreatPosition;
    const f32 fThreatSquared = (xThreatPosition - xHere).MagnitudeSquared();
    if (fThreatSquared >= FAR_THREAT_DISTANCE_SQUARED)
    {
        Tevra_Vector_3 xTowards = xThreatPosition - xHere;
        xTowards.Normalise();
        xSearchPoint = xHere + xTowards * FAR_THREAT_SEARCH_DISTANCE;
    }

    Tevra_AI_Navigation_System& rxGraph = Tevra_AI_Navigation_System::GetCurrentHandler();
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    if (!rxGraph.GetCoverpointsForPosition(xSearchPoint, uCoverpointType, &pusCoverpoints, &usCount))
        return false;

    const f32 fMaximumSquared = fMaximumDistance * fMaximumDistance;
    const f32 fMinimumThreatSquared = fMinimumThreatDistance * fMinimumThreatDistance;
    f32 fBest = 1.0e30f;
    bool bFound = false;
    for (u32 u = 0; u < usCount; ++u)
    {
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint = rxGraph.GetCoverpoint(pusCoverpoints[u]);
        if (!pxCoverpoint)
            continue;
        const Tevra_Vector_3& xCoverpoint = pxCoverpoint->m_xPosition;
        const f32 fDistanceSquared = (xCoverpoint - xHere).MagnitudeSquared();
        if (fDistanceSquared > fMaximumSquared || fDistanceSquared >= fBest)
            continue;
        f32 fPenalty = 0.0f;
        if (bThreatTest)
        {
            const f32 fFromThreatSquared = (xThreatPosition - xCoverpoint).MagnitudeSquared();
            if (fFromThreatSquared < NEAR_THREAT_SQUARED)
                continue;
            if (fDistanceSquared > fFromThreatSquared && fDistanceSquared > fThreatSquared)
                fPenalty = BEHIND_THREAT_PENALTY;
            if (bAvoidNearThreat && AVOID_NEAR_THREAT_FACTOR * fFromThreatSquared > fThreatSquared)
                continue;
            if (fMinimumThreatSquared > fFromThreatSquared)
                continue;
        }
        if (fDistanceSquared < STANDING_ON_SQUARED || !pxFreeAI->IsInsideHome(xCoverpoint))
            continue;
        if (IsTakenByFriend(*pxNPC, *pxFreeAI, xCoverpoint, fDistanceSquared, bIgnoreFriends))
            continue;
        *pxOutPosition = xCoverpoint;
        const f32 fJitter = RANK_JITTER_BASE + Tevra_Random::ToUnitFloat(Tevra_Random::Next()) * RANK_JITTER_RANGE;
        fBest = (fDistanceSquared + fPenalty) * fJitter;
        bFound = true;
    }
    return bFound;
}
