#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_ViewCone.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

bool GLYNT_FreeAI_LOSManager::s_bLOSGrantedThisFrame = false;
Tevra_Guid GLYNT_FreeAI_LOSManager::s_uLOSNPCGuid = TEVRA_GUID_UNREGISTERED;
s32 GLYNT_FreeAI_LOSManager::s_iLastTicket = 0;

namespace
{
using GLYNT_FreeAI_MovementHelpers::FeetOf;
using GLYNT_FreeAI_MovementHelpers::Raised;
// The view cone whose range bounds the side tests (the long forward cone).
constexpr s32 SIDE_TEST_CONE = 1;



// The horizontal unit vector at right angles to the direction from one point to another, (dz, 0, -dx), turned
// round for the other side; false when the points stand on one vertical.
bool GetSideDirection(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, bool bSide, Tevra_Vector_3& rxSide)
{
    rxSide = Tevra_Vector_3(xTo.z - xFrom.z, 0.0f, -(xTo.x - xFrom.x));
    if (rxSide.Normalise() == 0.0f)
        return false;
    if (bSide)
        rxSide = rxSide * -1.0f;
    return true;
}

// Where a shot at the actor aims: a human's chest by its posture, any other actor 1 above its position.
Tevra_Vector_3 GetAimPoint(const GLYNT_ServerEntity_Actor& rxActor)
{
    f32 fHeight = 1.0f;
    if (GLYNT_ServerEntity_Human::FindHuman(rxActor.GetGuid()) == &rxActor)
    {
        switch (rxActor.GetPosture())
        {
        case GLYNT_ServerEntity_Human::POSTURE_CROUCHING: fHeight = 1.0f; break;
        case GLYNT_ServerEntity_Human::POSTURE_PRONE: fHeight = 0.2f; break;
        default: fHeight = 1.4f; break;
        }
    }
    return Raised(FeetOf(rxActor), fHeight);
}

// The line from one point to another against the level and the entities (the looker's own shapes left out); the
// nearest hit, its distance the line's length when nothing is met. Points that coincide meet nothing.
const Tevra_LOS_Result* TestLine(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, Tevra_Guid uIgnore,
                                 f32 fExtraLength, f32& rfLength)
{
    Tevra_Vector_3 xDirection = xTo - xFrom;
    rfLength = xDirection.Normalise();
    if (rfLength == 0.0f)
        return nullptr;
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xFrom, xDirection, uIgnore, rfLength + fExtraLength);
    return &Tevra_LOS::TestEnvironmentAndEntities(xQuery);
}

// The NPC a side test is asked about, and its threat's actor when the threat record is valid.
const GLYNT_ServerEntity_NPC* FindSideTestNPC(Tevra_Guid uNPC, const GLYNT_ServerEntity_Actor*& rpxThreat)
{
    rpxThreat = nullptr;
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    if (!pxNPC)
    {
        TEVRA_FAIL("Unkown NPC sent to LOS helper");
        return nullptr;
    }
    const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
    if (pxFreeAI && pxFreeAI->GetThreat().IsValid())
        rpxThreat = GLYNT_ServerEntity_Actor::FindActor(pxFreeAI->GetThreat().m_uGuid);
    return pxNPC;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The queue
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_LOSManager::Reset()
{
    s_bLOSGrantedThisFrame = false;
    s_uLOSNPCGuid = TEVRA_GUID_UNREGISTERED;
    s_iLastTicket = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(xIterator.GetCurrent()->GetGuid());
        if (GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr)
            pxFreeAI->SetLOSTicket(NO_TICKET);
    }
}

void GLYNT_FreeAI_LOSManager::FrameStart()
{
    if (s_iLastTicket > 0)
        --s_iLastTicket;
    s_bLOSGrantedThisFrame = false;
    s_uLOSNPCGuid = TEVRA_GUID_UNREGISTERED;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(xIterator.GetCurrent()->GetGuid());
        GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
        if (pxFreeAI && pxFreeAI->GetLOSTicket() >= 0)
            pxFreeAI->SetLOSTicket(pxFreeAI->GetLOSTicket() - 1);
    }
}

bool GLYNT_FreeAI_LOSManager::RequestLOSCheck(Tevra_Guid uNPC)
{
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
    if (!pxFreeAI)
    {
        TEVRA_FAIL("Unknown NPC passed to LOS Manager");
        return false;
    }
    const s32 iTime = pxFreeAI->GetLOSTicket();
    if (s_bLOSGrantedThisFrame)
    {
        if (s_uLOSNPCGuid == uNPC)
            return true;
        if (iTime == NO_TICKET)
            pxFreeAI->SetLOSTicket(++s_iLastTicket);
        else
            // Only the NPC holding ticket 0 is granted; a second one at 0 means the queue lost count. Its ticket runs
            // out at the next frame start and it queues again.
            TEVRA_ASSERT(iTime > 0, "Something wrong with LOS manager.");
        return false;
    }
    if (iTime == 0)
    {
        s_bLOSGrantedThisFrame = true;
        s_uLOSNPCGuid = uNPC;
        return true;
    }
    if (s_iLastTicket == 0)
    {
        s_iLastTicket = 1;
        pxFreeAI->SetLOSTicket(1);
    }
    else if (iTime == NO_TICKET)
        pxFreeAI->SetLOSTicket(++s_iLastTicket);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Side-step sight
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_LOSManager::CanSeeThreatFromSide(bool bSide, Tevra_Guid uNPC, f32 fOffset)
{
    const GLYNT_ServerEntity_Actor* pxThreat = nullptr;
    const GLYNT_ServerEntity_NPC* pxNPC = FindSideTestNPC(uNPC, pxThreat);
    if (!pxNPC || !pxThreat)
        return false;
    const Tevra_Vector_3 xFeet = FeetOf(*pxNPC);
    const Tevra_Vector_3 xThreatFeet = FeetOf(*pxThreat);
    if ((xThreatFeet - xFeet).MagnitudeSquared() > GLYNT_AI_ViewCone::GetConeRangeSquared(SIDE_TEST_CONE))
        return false;
    Tevra_Vector_3 xSide;
    if (!GetSideDirection(xFeet, xThreatFeet, bSide, xSide))
        return false;

    // The eye one offset to the side, at the height the NPC's posture gives it.
    Tevra_Vector_3 xEye = Raised(xFeet + xSide * fOffset, SIDE_EYE_HEIGHT);
    const u32 uPosture = pxNPC->GetPosture();
    TEVRA_ASSERT(uPosture != GLYNT_ServerEntity_Human::POSTURE_PRONE, "Shouldn't call this when prone");
    if (uPosture == GLYNT_ServerEntity_Human::POSTURE_CROUCHING || uPosture == GLYNT_ServerEntity_Human::POSTURE_PRONE)
        xEye.y += LOW_EYE_DROP;
    f32 fLength = 0.0f;
    const Tevra_LOS_Result* pxSight = TestLine(xEye, GetAimPoint(*pxThreat), uNPC, 0.0f, fLength);
    if (pxSight && pxSight->m_fDistance < fLength && pxSight->m_uEntity != pxThreat->GetGuid())
        return false;

    // The step itself: level geometry along the side at knee height, up to a little beyond the side point, must
    // leave room for the NPC to stand there.
    Tevra_LOS_Query xStep;
    const f32 fStepLength = std::fabs(fOffset) + STEP_TEST_MARGIN;
    xStep.SetWithDistance(Raised(xFeet, STEP_TEST_HEIGHT), fOffset < 0.0f ? xSide * -1.0f : xSide, uNPC, fStepLength);
    const Tevra_LOS_Result& rxStep = Tevra_LOS::TestEnvironment(xStep);
    return !rxStep.m_bLevelHit && !(rxStep.m_fDistance < fStepLength);
}

bool GLYNT_FreeAI_LOSManager::HasCloseCover(bool bSide, Tevra_Guid uNPC, f32 fOffset)
{
    const GLYNT_ServerEntity_Actor* pxThreat = nullptr;
    const GLYNT_ServerEntity_NPC* pxNPC = FindSideTestNPC(uNPC, pxThreat);
    if (!pxNPC || !pxThreat)
        return false;
    const Tevra_Vector_3 xFeet = FeetOf(*pxNPC);
    const Tevra_Vector_3 xThreatFeet = FeetOf(*pxThreat);
    Tevra_Vector_3 xSide;
    if (!GetSideDirection(xFeet, xThreatFeet, bSide, xSide))
        return false;
    const Tevra_Vector_3 xEye = Raised(xFeet + xSide * fOffset, SIDE_EYE_HEIGHT);
    f32 fLength = 0.0f;
    const Tevra_LOS_Result* pxSight = TestLine(xEye, Raised(xThreatFeet, 1.0f), uNPC, 0.0f, fLength);
    return pxSight && pxSight->m_fDistance < CLOSE_COVER_DISTANCE && fLength > FAR_THREAT_DISTANCE;
}

bool GLYNT_FreeAI_LOSManager::CanSeeFrom(Tevra_Guid uNPC, Tevra_Guid uHuman, bool bSide)
{
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    const GLYNT_ServerEntity_Human* pxHuman = GLYNT_ServerEntity_Human::FindHuman(uHuman);
    if (!pxNPC || !pxHuman)
        return false;
    const Tevra_Vector_3 xFeet = FeetOf(*pxNPC);
    const Tevra_Vector_3 xTarget = Raised(FeetOf(*pxHuman), SIDE_SIGHT_HEIGHT);
    Tevra_Vector_3 xSide;
    if (!GetSideDirection(xFeet, FeetOf(*pxHuman), !bSide, xSide))
        return false;
    const Tevra_Vector_3 xFrom = Raised(xFeet, SIDE_SIGHT_HEIGHT) + xSide * SIDE_SIGHT_SHIFT;
    f32 fLength = 0.0f;
    const Tevra_LOS_Result* pxSight = TestLine(xFrom, xTarget, uNPC, SIDE_SIGHT_MARGIN, fLength);
    return pxSight && pxSight->m_uEntity == uHuman && pxSight->m_fDistance < fLength + SIDE_SIGHT_MARGIN;
}
