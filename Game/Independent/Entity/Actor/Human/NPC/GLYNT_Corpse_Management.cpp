/*
 * Keeps dead NPCs in a fixed table and destroys the least wanted ones. AddCorpse fills a slot,
 * Update ages the slots and frees those that score high enough, and RemoveAllCorpses empties the
 * table. NPCs are held by GUID and looked up again at each use, through the hooks when set and
 * otherwise through the entity system, so an NPC that vanishes elsewhere is noticed. ReleaseSlot
 * leaves s_iCorpseCount alone: its callers keep the count in step with the filled slots.
 */
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
GLYNT_Corpse_Management::Hooks s_xHooks;
GLYNT_Corpse_Management::Slot s_axSlots[GLYNT_Corpse_Management::MAX_CORPSES];
// Equals the number of slots whose GUID is registered; Update compares it with KEEP_CORPSES, so
// each path that fills or empties a slot must adjust it.
s32 s_iCorpseCount = 0;

Tevra_ServerEntity_PhysicalObject* FindServerNPC(Tevra_Guid uGuid)
{
    Tevra_Entity_Server* pxEntity = Tevra_Entity_System::FindServerEntity(uGuid);
    if (!pxEntity || pxEntity->GetClassification() != GLYNTEntityClass_NPC)
        return nullptr;
    return dynamic_cast<Tevra_ServerEntity_PhysicalObject*>(pxEntity);
}

// On false the health and position are not filled in by the default lookup, so callers use them
// only after a true result.
bool FindNPC(Tevra_Guid uGuid, f32& rfHealth, Tevra_Vector_3& rxPosition)
{
    if (s_xHooks.pfnFindNPC)
        return s_xHooks.pfnFindNPC(uGuid, rfHealth, rxPosition);
    const Tevra_ServerEntity_PhysicalObject* pxNPC = FindServerNPC(uGuid);
    if (!pxNPC)
        return false;
    rfHealth = pxNPC->GetHealth();
    rxPosition = pxNPC->GetPosition();
    return true;
}

void DestroyNPC(Tevra_Guid uGuid)
{
    if (s_xHooks.pfnDestroyNPC)
    {
        s_xHooks.pfnDestroyNPC(uGuid);
        return;
    }
    Tevra_ServerEntity_PhysicalObject* pxNPC = FindServerNPC(uGuid);
    if (!pxNPC)
        return;
    // The game's shut-down clears the corpses after the network has stopped: no client is left to tell.
    if (Tevra_Network::IsNetworkInitialised())
        pxNPC->DestroyAndNotifyClients();
    else
        pxNPC->Destroy();
}

// Destroys the corpse of a slot and empties it. A living NPC is only let go.
void ReleaseSlot(GLYNT_Corpse_Management::Slot& rxSlot)
{
    f32 fHealth = 0.0f;
    Tevra_Vector_3 xPosition;
    if (FindNPC(rxSlot.m_uGuid, fHealth, xPosition))
    {
        if (TEVRA_VERIFY(fHealth <= 0.0f, "Has the NPC come back to life? Maybe we missed a call to "
                                          "GLYNT_Corpse_Management::Reset after entity reset"))
            DestroyNPC(rxSlot.m_uGuid);
    }
    // The slot is emptied even when the NPC is gone or alive, so the caller can refill it at once.
    rxSlot = GLYNT_Corpse_Management::Slot();
}

bool IsSeen(const Tevra_Vector_3& xCorpse)
{
    // Without a player hook nobody sees anything, and the unseen time of each corpse simply grows.
    if (!s_xHooks.pfnGetPlayerBlock)
        return false;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    for (u32 u = 0; s_xHooks.pfnGetPlayerBlock(u, xPosition, xOrientation); ++u)
    {
        const Tevra_Vector_3 xOffset = xCorpse - xPosition;
        const Tevra_Vector_3 xForward(xOrientation.Get(0, 2), xOrientation.Get(1, 2), xOrientation.Get(2, 2));
        // The dot product is positive for a corpse in the half space ahead of the player, at any
        // distance; 16 is 4 m squared, which covers a corpse just behind the player.
        if (xForward.DotProduct(xOffset) > 0.0f || xOffset.MagnitudeSquared() < 16.0f)
            return true;
    }
    return false;
}
} // namespace

void GLYNT_Corpse_Management::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const GLYNT_Corpse_Management::Hooks& GLYNT_Corpse_Management::GetHooks()
{
    return s_xHooks;
}

f32 GLYNT_Corpse_Management::GetScore(const Slot& rxSlot)
{
    if (rxSlot.m_uGuid == TEVRA_GUID_UNREGISTERED)
        return 1e30f;
    // Examples: age 5000 and unseen 3000 score 5000; age 5000 and unseen 3700 score 5000 + 7400 +
    // 10000 = 22400, which is over the removal score whatever the age.
    return rxSlot.m_fAge + (rxSlot.m_fUnseen > LONG_UNSEEN ? rxSlot.m_fUnseen * 2.0f + REMOVAL_SCORE : 0.0f);
}

s32 GLYNT_Corpse_Management::GetCorpseCount()
{
    return s_iCorpseCount;
}

const GLYNT_Corpse_Management::Slot& GLYNT_Corpse_Management::GetSlot(u32 uIndex)
{
    // An index past the end gives slot 0 instead of reading outside the array.
    return s_axSlots[uIndex < MAX_CORPSES ? uIndex : 0];
}

void GLYNT_Corpse_Management::AddCorpse(Tevra_Guid uGuid)
{
    u32 uChosen = MAX_CORPSES;
    // Below the score of a corpse aged 0, so a full table yields a choice even when all its
    // corpses are new.
    f32 fBest = -1.0f;
    for (u32 u = 0; u < MAX_CORPSES; ++u)
    {
        if (s_axSlots[u].m_uGuid == TEVRA_GUID_UNREGISTERED)
        {
            uChosen = u;
            ++s_iCorpseCount;
            break;
        }
        const f32 fScore = GetScore(s_axSlots[u]);
        if (fScore > fBest)
        {
            fBest = fScore;
            uChosen = u;
        }
    }
    if (!TEVRA_VERIFY(uChosen < MAX_CORPSES, "Should have found slot for new corpse!"))
        return;
    Slot& rxSlot = s_axSlots[uChosen];
    // Only a full table gets here with a filled slot. One corpse replaces another, so the count
    // stays at 500.
    if (rxSlot.m_uGuid != TEVRA_GUID_UNREGISTERED)
        ReleaseSlot(rxSlot);
    f32 fHealth = 0.0f;
    Tevra_Vector_3 xPosition;
    TEVRA_ASSERT(FindNPC(uGuid, fHealth, xPosition), "Specified corpse does not exist");
    rxSlot.m_uGuid = uGuid;
    rxSlot.m_fAge = 0.0f;
    rxSlot.m_fUnseen = 0.0f;
}

void GLYNT_Corpse_Management::Update()
{
    Update(Tevra_Timers::GetGameFrameTime());
}

void GLYNT_Corpse_Management::Update(f32 fFrameTime)
{
    for (Slot& rxSlot : s_axSlots)
    {
        if (rxSlot.m_uGuid == TEVRA_GUID_UNREGISTERED)
            continue;
        // Worked out anew for each slot because the count falls during the loop: with 252 corpses
        // all over the score, the first two go and the remaining 250 stay.
        const bool bAllowRemoval = s_iCorpseCount > KEEP_CORPSES;
        rxSlot.m_fAge += fFrameTime;
        f32 fHealth = 0.0f;
        Tevra_Vector_3 xPosition;
        if (!FindNPC(rxSlot.m_uGuid, fHealth, xPosition))
        {
            // The NPC was destroyed elsewhere, so there is nothing left to destroy and only the
            // slot is given back.
            rxSlot = Slot();
            --s_iCorpseCount;
            continue;
        }
        if (IsSeen(xPosition))
            rxSlot.m_fUnseen = 0.0f;
        else
            rxSlot.m_fUnseen += fFrameTime;
        if (bAllowRemoval && GetScore(rxSlot) > REMOVAL_SCORE)
        {
            ReleaseSlot(rxSlot);
            --s_iCorpseCount;
        }
    }
}

void GLYNT_Corpse_Management::RemoveAllCorpses()
{
    for (Slot& rxSlot : s_axSlots)
    {
        if (rxSlot.m_uGuid == TEVRA_GUID_UNREGISTERED)
            continue;
        f32 fHealth = 0.0f;
        Tevra_Vector_3 xPosition;
        if (FindNPC(rxSlot.m_uGuid, fHealth, xPosition))
            DestroyNPC(rxSlot.m_uGuid);
        rxSlot = Slot();
    }
    s_iCorpseCount = 0;
}
