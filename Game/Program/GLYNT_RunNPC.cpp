#include "Game/Program/GLYNT_RunNPC.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
std::vector<GLYNT_RunNPC::Walker> s_xWalkers;

void OnReached(GLYNT_ServerEntity_NPC& rxNPC)
{
    for (GLYNT_RunNPC::Walker& rxWalker : s_xWalkers)
        if (rxWalker.uGuid == rxNPC.GetGuid())
            rxWalker.bReached = true;
}
} // namespace

bool GLYNT_RunNPC::SpawnWalking(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo)
{
    if (!Tevra_Network::IsServer())
        return false;
    // A level's NPC of the player's side (no scripted-scene start point places it), armed with nothing.
    GLYNT_ServerEntity_NPC* pxNPC = TEVRA_NEW GLYNT_ServerEntity_NPC(TEVRA_GUID_UNREGISTERED);
    pxNPC->CreateInventories(false, -1);
    pxNPC->SetPosition(xFrom);
    pxNPC->SetHealth(pxNPC->GetMaxHealth());
    pxNPC->SendClientUpdate();
    // No scripted scene holds it: its AI starts in the free-AI state, which walks the go-to.
    if (GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC))
    {
        pxAI->Initialise();
        pxAI->ChangeState(GLYNT_AI_TOPLEVEL_STATE_FREEAI);
    }
    Walker xWalker;
    xWalker.uGuid = pxNPC->GetGuid();
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
    if (pxFreeAI && pxFreeAI->GetMovementSystem())
    {
        GLYNT_FreeAI_GoToData xRequest;
        xRequest.Initialise(xTo, 3, nullptr, &OnReached);
        GLYNT_FreeAI_MovementSystem& rxMovement = *pxFreeAI->GetMovementSystem();
        xWalker.bStarted = rxMovement.GoTo(xRequest);
        const GLYNT_FreeAI_GoToData& rxGoTo = rxMovement.GetGoToData();
        if (xWalker.bStarted)
        {
            // The start waypoint as the search gave it (a walk that starts well inside it writes the second over it).
            xWalker.xRoute.push_back(static_cast<u16>(rxMovement.GetCurrentWaypoint()));
            xWalker.xRoute.insert(xWalker.xRoute.end(), rxGoTo.m_ausRoute + 1,
                                  rxGoTo.m_ausRoute + rxGoTo.m_iRouteLength);
        }
    }
    s_xWalkers.push_back(std::move(xWalker));
    return true;
}

const std::vector<GLYNT_RunNPC::Walker>& GLYNT_RunNPC::GetWalkers()
{
    return s_xWalkers;
}
