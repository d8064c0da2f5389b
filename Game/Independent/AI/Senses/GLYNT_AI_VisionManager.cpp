/*
 * Shares out the right to look among the AI actors, frame by frame. Update raises every queue's
 * waiting counts, offers the actors fit for this kind of look to a short ranked list, and flags
 * those left in it. The line-of-sight count and the kind of look are static, so all actors share
 * them.
 */
#include "Game/Independent/AI/Senses/GLYNT_AI_VisionManager.h"

#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"
#include "Independent/Debugging/Tevra_Assert.h"

s32 GLYNT_AI_VisionManager::s_iLOSChecksThisFrame = 0;
bool GLYNT_AI_VisionManager::s_bNPCLookFrame = true;

void GLYNT_AI_VisionManager::Reset(bool bNPCLookFrame)
{
    s_iLOSChecksThisFrame = 0;
    s_bNPCLookFrame = bNPCLookFrame;
}

// Keeps the slots in descending order. With scores 9, 5, 2, an offer of 6 passes the 9, moves the
// 5 down over the 2 and leaves 9, 6, 5. An equal score is passed over, so on a tie the actor
// offered earlier keeps its place.
bool GLYNT_AI_VisionManager::OfferCandidate(Slot (&raxSlots)[NUM_SLOTS], s32 iScore, Tevra_Guid uActor)
{
    for (u32 u = 0; u < NUM_SLOTS; ++u)
    {
        if (raxSlots[u].m_iScore >= iScore)
            continue;
        // The displaced one moves down one place when it beats what stands there; that one is dropped.
        if (u + 1 < NUM_SLOTS && raxSlots[u + 1].m_iScore < raxSlots[u].m_iScore)
            raxSlots[u + 1] = raxSlots[u];
        raxSlots[u].m_iScore = iScore;
        raxSlots[u].m_uActor = uActor;
        return true;
    }
    return false;
}

void GLYNT_AI_VisionManager::Update()
{
    s_bNPCLookFrame = !s_bNPCLookFrame;
    s_iLOSChecksThisFrame = 0;
    GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    if (!pxWorld)
        return;
    pxWorld->Refresh();

    Slot axSlots[NUM_SLOTS];
    const u32 uNumActors = pxWorld->GetNumActors();
    for (u32 u = 0; u < uNumActors; ++u)
    {
        const Tevra_Guid uActor = pxWorld->GetActor(u);
        if (pxWorld->IsPlayer(uActor))
            continue;
        GLYNT_AI_SensesSystem* pxSenses = pxWorld->GetSenses(uActor);
        GLYNT_AI_VisionQueueEntry* pxQueue = pxSenses ? pxSenses->GetQueue() : nullptr;
        if (!pxQueue)
            continue; // an actor without an AI has nothing to look with
        // Cleared before the filters below, so an actor that has died or lost its sight does not
        // keep last frame's permission.
        pxQueue->m_uFlags &= ~GLYNT_AI_VisionQueueEntry::FLAG_LOOKS;
        // Counts start at -1, so the first frame gives 0, just enough to beat an empty slot's -1.
        // Actors filtered out below go on gaining rank.
        ++pxQueue->m_iPlayerFramesWaited;
        ++pxQueue->m_iNPCFramesWaited;

        if (!pxWorld->IsAlive(uActor) || (pxWorld->GetActorFlags(uActor) & 1u) == 0)
            continue;
        const s32 iVision = pxWorld->GetVisionKind(uActor);
        if (iVision == GLYNT_AI_SensesWorld::VISION_NONE)
            continue;
        if (s_bNPCLookFrame && iVision == GLYNT_AI_SensesWorld::VISION_PLAYERS)
            continue;
        if (!s_bNPCLookFrame && pxWorld->GetTeam(uActor) == 1)
            continue;
        OfferCandidate(axSlots, s_bNPCLookFrame ? pxQueue->m_iNPCFramesWaited : pxQueue->m_iPlayerFramesWaited, uActor);
    }

    if (!s_bNPCLookFrame)
    {
        u32 uPlayers = 0;
        for (u32 u = 0; u < pxWorld->GetNumPlayers(); ++u)
            uPlayers += pxWorld->Exists(pxWorld->GetPlayer(u)) ? 1u : 0u;
        // The last slot holds the lowest score, so the actor with the weakest claim gives way.
        if (uPlayers >= 2)
            axSlots[2] = Slot();
    }

    for (const Slot& rxSlot : axSlots)
    {
        if (rxSlot.m_uActor == TEVRA_GUID_UNREGISTERED)
            continue;
        GLYNT_AI_SensesSystem* pxSenses = pxWorld->GetSenses(rxSlot.m_uActor);
        if (pxSenses && pxSenses->GetQueue())
            pxSenses->GetQueue()->m_uFlags |= GLYNT_AI_VisionQueueEntry::FLAG_LOOKS;
    }
}
