/*
 * Answers the senses' questions from the server's entities and their AI systems. Refresh collects
 * the guids of living and dead actors into a player list and a list of the others; the remaining
 * queries look the guid up again on each call, so no entity pointer is kept between calls. An
 * actor that cannot be found yields a harmless default such as false, null or team -1, which
 * callers must expect. TestSight is the most involved query, turning the hits on a line into the
 * weight SeeEntity judges.
 */
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ServerEntity_TremblerBomb.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Independent/Core/Tevra_Random.h"

#include <cmath>

namespace
{
// The one instance, with static lifetime: installing it hands out its address and nobody has to
// delete it.
GLYNT_AI_SensesWorld_Game s_xGameWorld;

// The unregistered guid is answered without a lookup, so the guids that GetActor and GetPlayer
// return for a bad index can be passed to any query here.
GLYNT_ServerEntity_Actor* FindActor(Tevra_Guid uGuid)
{
    return uGuid == TEVRA_GUID_UNREGISTERED ? nullptr : GLYNT_ServerEntity_Actor::FindActor(uGuid);
}

Tevra_Vector_3 ForwardAxis(const Tevra_Matrix& rxOrientation)
{
    // Picks the third entry of each group of three; an identity orientation gives (0, 0, 1), the
    // same axis GetForward falls back to.
    return {rxOrientation.m[2], rxOrientation.m[5], rxOrientation.m[8]};
}

// Null both for an actor that is gone and for one without an AI system; callers do not tell the
// two apart.
GLYNT_AI_System* SystemOf(Tevra_Guid uGuid)
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uGuid);
    return pxActor ? GLYNT_AI_System::Of(*pxActor) : nullptr;
}
} // namespace

void GLYNT_AI_SensesWorld_Game::InstallGameWorld()
{
    Install(&s_xGameWorld);
}

void GLYNT_AI_SensesWorld_Game::RemoveGameWorld()
{
    // Takes down only its own world, so another one installed in the meantime stays in place.
    if (Get() == &s_xGameWorld)
        Install(nullptr);
    // The instance outlives the game session, so the lists are emptied and asked to give back
    // their memory here instead of at program exit.
    s_xGameWorld.m_xActors.clear();
    s_xGameWorld.m_xActors.shrink_to_fit();
    s_xGameWorld.m_xPlayers.clear();
    s_xGameWorld.m_xPlayers.shrink_to_fit();
}

void GLYNT_AI_SensesWorld_Game::Refresh()
{
    // Both lists are built anew, so a guid's index can change from one refresh to the next and
    // must not be taken as an identity.
    m_xActors.clear();
    m_xPlayers.clear();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Actor* pxActor = xIterator.GetCurrent()->AsActor();
        // Physical objects that are not actors are left out, as are actors already waiting to be
        // destroyed.
        if (!pxActor || pxActor->IsDestroyPending())
            continue;
        // Each actor lands in exactly one of the two lists, decided by its class and not by its
        // guid.
        if (dynamic_cast<const GLYNT_ServerEntity_Player*>(pxActor))
            m_xPlayers.push_back(pxActor->GetGuid());
        else
            m_xActors.push_back(pxActor->GetGuid());
    }
}

Tevra_Guid GLYNT_AI_SensesWorld_Game::GetActor(u32 uIndex) const
{
    // An index past the end gives the unregistered guid, for which Exists is false.
    return uIndex < m_xActors.size() ? m_xActors[uIndex] : TEVRA_GUID_UNREGISTERED;
}

Tevra_Guid GLYNT_AI_SensesWorld_Game::GetPlayer(u32 uIndex) const
{
    return uIndex < m_xPlayers.size() ? m_xPlayers[uIndex] : TEVRA_GUID_UNREGISTERED;
}

GLYNT_AI_SensesSystem* GLYNT_AI_SensesWorld_Game::GetSenses(Tevra_Guid uActor) const
{
    const GLYNT_AI_System* pxSystem = SystemOf(uActor);
    return pxSystem ? pxSystem->GetSenses() : nullptr;
}

// The squad manager keeps the knowledge; one that keeps none (or no squad manager) drops what is sensed.
GLYNT_AI_SenseKnowledge* GLYNT_AI_SensesWorld_Game::GetKnowledge(Tevra_Guid uActor) const
{
    const GLYNT_AI_System* pxSystem = SystemOf(uActor);
    // The cast gives null for a null squad manager as well as for one of another kind, so one
    // check by the caller covers both.
    return pxSystem ? dynamic_cast<GLYNT_AI_SenseKnowledge*>(pxSystem->GetSquadManager()) : nullptr;
}

bool GLYNT_AI_SensesWorld_Game::Exists(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    // Stricter than a plain lookup: an actor about to be destroyed can still be found but no
    // longer counts as existing.
    return pxActor && !pxActor->IsDestroyPending();
}

bool GLYNT_AI_SensesWorld_Game::IsAlive(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    // Looks at health only; whether the actor is waiting to be destroyed is left to Exists.
    return pxActor && pxActor->GetHealth() > 0.0f;
}

bool GLYNT_AI_SensesWorld_Game::IsNPC(Tevra_Guid uActor) const
{
    // The cast of a null pointer is null, so an unknown guid needs no check of its own.
    return dynamic_cast<const GLYNT_ServerEntity_NPC*>(FindActor(uActor)) != nullptr;
}

s32 GLYNT_AI_SensesWorld_Game::GetTeam(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    // -1 matches neither team 0 nor team 2, the two that the senses give special rules.
    return pxActor ? pxActor->GetTeam() : -1;
}

Tevra_Vector_3 GLYNT_AI_SensesWorld_Game::GetPosition(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    // An unknown actor gets a default vector, which cannot be told from a real position, so check
    // Exists first where that matters.
    return pxActor ? pxActor->GetPosition() : Tevra_Vector_3();
}

u32 GLYNT_AI_SensesWorld_Game::GetActorFlags(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    return pxActor ? pxActor->GetActorFlags() : 0u;
}

// A gun turret whose seat 0 holds a living NPC senses through its gunner.
bool GLYNT_AI_SensesWorld_Game::IsMannedByNPC(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!pxActor || pxActor->GetClassification() != GLYNTEntityClass_GunTurret)
        return false;
    const Tevra_Guid uGunner = pxActor->GetAttachedActorGuid(0);
    // Tested on each call, so a turret stops seeing and hearing as soon as its gunner is dead or
    // has left seat 0.
    return uGunner != TEVRA_GUID_UNREGISTERED && IsNPC(uGunner) && IsAlive(uGunner);
}

// NPCs, and guns an NPC mans, see players and other actors; other actors (vehicles) none.
s32 GLYNT_AI_SensesWorld_Game::GetVisionKind(Tevra_Guid uActor) const
{
    // The condition covers both calls, as the conditional operator binds more loosely than the or.
    // VISION_PLAYERS is never given here, so whatever looks at players also looks at other actors.
    return IsNPC(uActor) || IsMannedByNPC(uActor) ? VISION_PLAYERS_AND_NPCS : VISION_NONE;
}

bool GLYNT_AI_SensesWorld_Game::CanHear(Tevra_Guid uActor) const
{
    return IsNPC(uActor) || IsMannedByNPC(uActor);
}

s32 GLYNT_AI_SensesWorld_Game::GetViewConeType(Tevra_Guid) const
{
    // Every actor gets cone type 0, the type the senses also use when their owner is not found.
    return 0;
}

bool GLYNT_AI_SensesWorld_Game::IsInVehicle(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    return pxActor && pxActor->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED;
}

// People are always looked at; any other actor only when it is flagged conspicuous.
bool GLYNT_AI_SensesWorld_Game::IsWorthLookingAt(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!pxActor)
        return false;
    // Bit 1 is the conspicuous flag that SeeEntity tests too. An empty vehicle or a turret without
    // it is passed over before any line of sight is spent.
    return dynamic_cast<const GLYNT_ServerEntity_Human*>(pxActor) != nullptr || (pxActor->GetActorFlags() & 2u) != 0;
}

bool GLYNT_AI_SensesWorld_Game::AreEnemies(Tevra_Guid uViewer, Tevra_Guid uEntity) const
{
    // Enemy and hostile mean the same in this world, so a change to AreHostile also changes whom
    // the actors watch.
    return AreHostile(uViewer, uEntity);
}

bool GLYNT_AI_SensesWorld_Game::AreHostile(Tevra_Guid uViewer, Tevra_Guid uEntity) const
{
    const GLYNT_ServerEntity_Actor* pxViewer = FindActor(uViewer);
    const GLYNT_ServerEntity_Actor* pxEntity = FindActor(uEntity);
    // Only the teams decide. If either actor is missing the answer is false, and SeeEntity then
    // files the entity as no enemy unless one of its other rules applies.
    return pxViewer && pxEntity && GLYNT_Teams::AreHostile(pxViewer->GetTeam(), pxEntity->GetTeam());
}

bool GLYNT_AI_SensesWorld_Game::IsHostileToCivilians(Tevra_Guid) const
{
    // Switches off the rule in SeeEntity by which team 2 watches NPCs of team 0.
    return false;
}

Tevra_Guid GLYNT_AI_SensesWorld_Game::GetTargetGuid(Tevra_Guid uActor) const
{
    const GLYNT_AI_System* pxSystem = SystemOf(uActor);
    // The unregistered guid stands for no target and so does not match a real owner when the
    // weighting bits are worked out.
    return pxSystem ? pxSystem->GetTargetGuid() : TEVRA_GUID_UNREGISTERED;
}

Tevra_Vector_3 GLYNT_AI_SensesWorld_Game::GetForward(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!pxActor)
        return Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    // A player is asked for its overall orientation; for other actors the body's orientation is
    // used.
    if (const GLYNT_ServerEntity_Player* pxPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(pxActor))
        return ForwardAxis(pxPlayer->GetOverallOrientation());
    return ForwardAxis(pxActor->GetOrientation());
}

s32 GLYNT_AI_SensesWorld_Game::GetPosture(Tevra_Guid uActor) const
{
    const GLYNT_ServerEntity_Human* pxHuman = dynamic_cast<const GLYNT_ServerEntity_Human*>(FindActor(uActor));
    if (!pxHuman)
        return POSTURE_STANDING;
    // The human's posture is translated case by case, so the two enumerations need not share their
    // numbers. Anything but crouching or prone counts as standing, which leaves TimeToNotice
    // without a factor.
    switch (pxHuman->GetPosture())
    {
    case GLYNT_ServerEntity_Human::POSTURE_CROUCHING:
        return POSTURE_CROUCHED;
    case GLYNT_ServerEntity_Human::POSTURE_PRONE:
        return POSTURE_PRONE;
    default:
        return POSTURE_STANDING;
    }
}

f32 GLYNT_AI_SensesWorld_Game::GetPlayerVisibility(Tevra_Guid uPlayer) const
{
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    // 0 for an unknown player stays under every rear threshold, the lowest of which is 0.2.
    return pxPlayer ? pxPlayer->GetVisibility().GetDetectability() : 0.0f;
}

// The NPCs carry no perception grade yet: all are of grade 0.
s32 GLYNT_AI_SensesWorld_Game::GetPerceptionGrade(Tevra_Guid) const
{
    // With grade 0 the senses use a rear threshold of 1.0 and a bomb check chance of 0.18 for
    // every NPC.
    return 0;
}

void GLYNT_AI_SensesWorld_Game::RaiseAlertLevel(Tevra_Guid uNPC, s32 iLevel)
{
    GLYNT_ServerEntity_Human* pxHuman = dynamic_cast<GLYNT_ServerEntity_Human*>(FindActor(uNPC));
    // Levels of 0 or less are dropped before the cast, which would turn a negative one into a huge
    // unsigned level.
    if (pxHuman && iLevel > 0)
        pxHuman->RaiseAlertLevel(static_cast<u32>(iLevel));
}

void GLYNT_AI_SensesWorld_Game::ReactToShot(Tevra_Guid uActor)
{
    if (GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor))
        pxActor->OnShotAt();
}

// The movement object's heading in its reference orientation; the body's heading for an actor without one.
f32 GLYNT_AI_SensesWorld_Game::GetHeading(Tevra_Guid uActor) const
{
    const GLYNT_AI_System* pxSystem = SystemOf(uActor);
    if (pxSystem && pxSystem->GetMovement())
        return pxSystem->GetMovement()->GetHeadingInParent();
    const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!pxActor)
        return 0.0f;
    const Tevra_Vector_3 xForward = ForwardAxis(pxActor->GetOrientation());
    // With x first the angle is measured from the z axis towards x: forward (0, 0, 1) gives 0 and
    // (1, 0, 0) gives about 1.57.
    return std::atan2(xForward.x, xForward.z);
}

// The movement object's in-front test; without a movement object nothing limits the cones.
bool GLYNT_AI_SensesWorld_Game::IsInFront(Tevra_Guid uActor, const Tevra_Vector_3& xPosition) const
{
    const GLYNT_AI_System* pxSystem = SystemOf(uActor);
    // The tests run from left to right, so the movement object is reached only when both it and
    // the AI system exist.
    return !pxSystem || !pxSystem->GetMovement() || pxSystem->GetMovement()->IsInFront(xPosition);
}

GLYNT_AI_SensesWorld::SightResult GLYNT_AI_SensesWorld_Game::TestSight(const Tevra_Vector_3& xEye,
                                                                          Tevra_Guid uEntity,
                                                                          Tevra_Guid uIgnore) const
{
    SightResult xResult;
    const Tevra_Vector_3 xTarget = GetPosition(uEntity);
    Tevra_Vector_3 xDirection = xTarget - xEye;
    // Normalise also returns the length before scaling, which both the zero test and the query's
    // reach need.
    const f32 fDistance = xDirection.Normalise();
    // With the eye exactly at the target there is no direction to test. The entity counts as hit
    // with weight 0, so SeeEntity treats the view as open.
    if (fDistance <= 0.0f)
    {
        xResult.m_bEntityHit = true;
        xResult.m_fMaxDistance = Tevra_LOS_Query::UNLIMITED_DISTANCE;
        return xResult;
    }
    Tevra_LOS_Query xQuery;
    // Hits beyond the entity do not count.
    xQuery.SetWithDistance(xEye, xDirection, uIgnore, fDistance + 0.5f);
    // Must come before the reads below, which take no query and get the outcome through static
    // calls. Another line test in between could replace it.
    GLYNT_LOS_Penetration::TestThroughSmoke(&xQuery);
    xResult.m_fMaxDistance = Tevra_LOS_Penetration::GetMaxDistance();
    xResult.m_bEntityHit = Tevra_LOS_Penetration::ContainsEntity(uEntity);
    // The weight of what stands in front of the entity (of everything when it was not hit).
    s32 iLast = static_cast<s32>(Tevra_LOS_Penetration::GetNumberOfHits()) - 1;
    // Relies on the hits being numbered outwards from the eye. If the entity is hit 2 of 4, iLast
    // becomes 1 and only hits 0 and 1 count. With the entity as hit 0, or with no hits at all,
    // iLast is -1.
    for (s32 i = 0; i <= iLast; ++i)
    {
        const Tevra_LOS_Result* pxHit = Tevra_LOS_Penetration::GetHit(i);
        if (xResult.m_bEntityHit && pxHit && pxHit->m_uEntity == uEntity)
        {
            iLast = i - 1;
            break;
        }
    }
    xResult.m_fWeight = Tevra_LOS_Penetration::GetCumulativeWeight(iLast);
    return xResult;
}

bool GLYNT_AI_SensesWorld_Game::HasFreeAI(Tevra_Guid uNPC) const
{
    const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(FindActor(uNPC));
    // True only for an NPC whose free AI is of the class that carries the flags;
    // CheckTremblerBombs asks this before it rolls.
    return pxNPC && dynamic_cast<const GLYNT_FreeAI_System*>(pxNPC->GetFreeAI()) != nullptr;
}

void GLYNT_AI_SensesWorld_Game::SetNearTremblerBomb(Tevra_Guid uNPC, bool bNear)
{
    const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(FindActor(uNPC));
    // Same conditions as HasFreeAI, checked again here, so a call for any other actor does
    // nothing.
    GLYNT_FreeAI_System* pxFreeAI = pxNPC ? dynamic_cast<GLYNT_FreeAI_System*>(pxNPC->GetFreeAI()) : nullptr;
    if (!pxFreeAI)
        return;
    // The flag is written either way, so it reflects the latest check and does not stay set once a
    // bomb has been near.
    if (bNear)
        pxFreeAI->SetFlags(GLYNT_FreeAI_System::FLAG_NEAR_TREMBLER);
    else
        pxFreeAI->ClearFlags(GLYNT_FreeAI_System::FLAG_NEAR_TREMBLER);
}

bool GLYNT_AI_SensesWorld_Game::IsArmedTremblerBombWithin(const Tevra_Vector_3& xPosition, f32 fDistanceSquared) const
{
    // The distance is passed on squared, as the senses hold it: 25 for a radius of 5 units.
    return GLYNT_ServerEntity_TremblerBomb::IsArmedBombWithin(xPosition, fDistanceSquared);
}

f32 GLYNT_AI_SensesWorld_Game::RandomUnit()
{
    return Tevra_Random::GetFloat();
}

u32 GLYNT_AI_SensesWorld_Game::RandomInt(u32 uCount)
{
    // The remainder lies in 0..uCount-1; a count of 0 is answered with 0, as a division by it
    // would be undefined.
    return uCount == 0 ? 0u : Tevra_Random::Next() % uCount;
}
