/*
 * Turns what happens around one AI actor into link types and bits in its knowledge store. Update
 * is the entry: it hears on its own timer, then looks only when the queue entry was chosen,
 * passing players or other actors to SeeEntity once PrepareCone has set the cone. SeeEntity runs
 * its cheaper tests first and spends a line-of-sight check late. The actor is held only as a guid
 * and asked about through the installed GLYNT_AI_SensesWorld. Each instance keeps its own read
 * position in the shared sound lists, while the vision and hearing switches are common to all
 * instances.
 */
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"

#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
// Both switches are handed to the console by address, so they must stay in place for as long as
// the console variables exist.
bool s_bVisionOn = true;
bool s_bHearingOn = true;

// Shortest pause in seconds between two hearings. Update stretches it by a random factor from 1 to
// just under 2, which keeps actors from all reading the lists in the same frame.
constexpr f32 HEARING_INTERVAL = 0.2f;
// Cosine of about 15 degrees: a player whose forward axis is farther than that from the direction
// to the entity does not aim at it.
constexpr f32 AIM_COSINE = 0.966f;
// Compared with squared distances, so 25 means 5 units.
constexpr f32 ALERT_DISTANCE_SQUARED = 25.0f;
constexpr s32 ALERT_LEVEL_NEAR_PLAYER = 5;
constexpr f32 TREMBLER_DISTANCE_SQUARED = 25.0f;
// By perception grade 0..3: the visibility a player must exceed to be seen in the rear cone, and the chance per
// look of checking for armed trembler bombs.
constexpr f32 REAR_VISIBILITY_THRESHOLD[4] = {1.0f, 0.6f, 0.2f, 1.0f};
constexpr f32 TREMBLER_CHANCE[4] = {0.18f, 0.4f, 0.98f, 0.0005f};

// Leaves the root out, so whatever the result is compared with has to be squared as well.
f32 DistanceSquared(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const Tevra_Vector_3 xD = xA - xB;
    return xD.DotProduct(xD);
}

// From the point to the segment: the perpendicular when its foot lies on the segment, else the nearer end.
f32 SegmentDistanceSquared(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xStart, const Tevra_Vector_3& xEnd)
{
    const Tevra_Vector_3 xSegment = xEnd - xStart;
    const f32 fLengthSquared = xSegment.DotProduct(xSegment);
    // The projection is still scaled by the segment's length, so 0 is the start and fLengthSquared
    // the end. For a segment from (0,0,0) to (10,0,0) and the point (4,3,0) it is 40 out of 100,
    // the foot is (4,0,0) and the result 9.
    const f32 fAlong = (xPoint - xStart).DotProduct(xSegment);
    // A segment of no length ends here too, which keeps the division below from dividing by zero.
    if (fLengthSquared <= 0.0f || fAlong <= 0.0f)
        return DistanceSquared(xPoint, xStart);
    if (fAlong >= fLengthSquared)
        return DistanceSquared(xPoint, xEnd);
    const Tevra_Vector_3 xFoot = xStart + xSegment * (fAlong / fLengthSquared);
    return DistanceSquared(xPoint, xFoot);
}

// Any grade outside 0..3 counts as grade 0, so the result can index the four-entry tables
// directly.
u32 GradeIndex(s32 iGrade)
{
    return iGrade >= 0 && iGrade < 4 ? static_cast<u32>(iGrade) : 0u;
}
} // namespace

bool GLYNT_AI_SensesSystem::IsVisionOn()
{
    return s_bVisionOn;
}

bool GLYNT_AI_SensesSystem::IsHearingOn()
{
    return s_bHearingOn;
}

void GLYNT_AI_SensesSystem::SetVisionOn(bool bOn)
{
    s_bVisionOn = bOn;
}

void GLYNT_AI_SensesSystem::SetHearingOn(bool bOn)
{
    s_bHearingOn = bOn;
}

void GLYNT_AI_SensesSystem::RegisterConsoleVariables()
{
    Tevra_CommandConsole::AddVarBool(u"AIVision", &s_bVisionOn, 0, 0);
    Tevra_CommandConsole::AddVarBool(u"AIHearing", &s_bHearingOn, 0, 0);
}

GLYNT_AI_SensesSystem::GLYNT_AI_SensesSystem(GLYNT_AI_System* pxParent, Tevra_Guid uOwner)
    : m_pxParent(pxParent), m_uOwner(uOwner)
{
    GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    // Without a world (a system made outside the game) the senses stay idle.
    const bool bFound = pxWorld && pxWorld->Exists(uOwner);
    // The assertion fires only when a world is installed but does not know the guid; with no world
    // at all the object is built quietly with a cone of type 0.
    TEVRA_ASSERT(bFound || !pxWorld, "Failed to find actor that owns senses system");
    m_pxViewCone = TEVRA_NEW GLYNT_AI_ViewCone(bFound ? pxWorld->GetViewConeType(uOwner) : 0);
    m_pxQueue = TEVRA_NEW GLYNT_AI_VisionQueueEntry();
    // Nothing made before the senses existed is heard.
    for (u32 u = 0; u < GLYNT_AI_SoundLists::NUM_LISTS; ++u)
    {
        // Index and lap counter are taken together, because the index alone cannot tell a reader
        // that is up to date from one a full lap behind.
        m_auReadIndex[u] = GLYNT_AI_SoundLists::GetWriteIndex(u);
        m_auReadWrap[u] = GLYNT_AI_SoundLists::GetWrapCounter(u);
    }
}

GLYNT_AI_SensesSystem::~GLYNT_AI_SensesSystem()
{
    // Cone and queue entry belong to this object alone; the deleted copy operations keep them from
    // being freed twice. The parent is only pointed to and is left alone.
    Tevra_Delete(m_pxViewCone);
    Tevra_Delete(m_pxQueue);
}

bool GLYNT_AI_SensesSystem::IsInViewCones(const Tevra_Vector_3& xPosition, s32 iViewerTeam) const
{
    if (!m_pxViewCone)
        return false;
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    const f32 fFactor = pxWorld ? pxWorld->GetSightRangeFactor() : 1.0f;
    // Filled by the cone but not passed on: a position that lies only in the rear cone counts as
    // inside here, whereas SeeEntity treats it more strictly.
    bool bRear = false;
    return m_pxViewCone->IsInside(xPosition, iViewerTeam, bRear, fFactor * fFactor);
}

f32 GLYNT_AI_SensesSystem::TimeToNotice(f32 fDistanceSquared, s32 iPosture)
{
    // A standing player 10 units away (squared 100) takes 0.1 + 0.02 = 0.12 s, a crouched one 0.18
    // s and a prone one 0.36 s.
    f32 fTime = 0.1f + 0.0002f * fDistanceSquared;
    if (iPosture == GLYNT_AI_SensesWorld::POSTURE_PRONE)
        fTime *= 3.0f;
    else if (iPosture == GLYNT_AI_SensesWorld::POSTURE_CROUCHED)
        fTime *= 1.5f;
    return fTime;
}

bool GLYNT_AI_SensesSystem::BulletPassesNear(const GLYNT_AI_BulletRecord& xBullet, const Tevra_Vector_3& xListener,
                                             bool& rbPassedClose)
{
    // Set before the early return, so the caller gets a defined answer even with hearing switched
    // off.
    rbPassedClose = false;
    if (!IsHearingOn())
        return false;
    const f32 fStart = DistanceSquared(xListener, xBullet.m_xStart.m_xPosition);
    const f32 fEnd = DistanceSquared(xListener, xBullet.m_xEnd);
    const f32 fPath = SegmentDistanceSquared(xListener, xBullet.m_xStart.m_xPosition, xBullet.m_xEnd);
    // Muzzle, impact point and flight path each have their own range, and being within one of them
    // is enough to hear the bullet.
    const bool bHeard = fStart < xBullet.m_xStart.m_fRangeSquared || fEnd < xBullet.m_fEndRangeSquared ||
                        fPath < xBullet.m_fPathRangeSquared;
    // Close means within 5 units of the muzzle or 4 units of the impact or path, and also within
    // that part's own range, so a close bullet is always a heard one. With the muzzle 6 units
    // away, the path 3 units away and a squared path range of 100, the muzzle gives 36 and fails,
    // but the path gives 9 and passes.
    rbPassedClose = (fStart < 25.0f && fStart < xBullet.m_xStart.m_fRangeSquared) ||
                    (fEnd < 16.0f && fEnd < xBullet.m_fEndRangeSquared) ||
                    (fPath < 16.0f && fPath < xBullet.m_fPathRangeSquared);
    return bHeard;
}

void GLYNT_AI_SensesSystem::Update(f32 fFrameTime)
{
    GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    // The owner is looked up anew each frame, since it may be gone from the world while this
    // object still lives.
    if (!pxWorld || !pxWorld->Exists(m_uOwner))
        return;

    if (pxWorld->CanHear(m_uOwner))
    {
        // The timer starts at 0, so the first Update of an actor that can hear reads the lists at
        // once. It is tested before it is reduced, so the frame that brings it to 0 or below does
        // not hear yet; the next one does.
        if (m_fHearingTimer <= 0.0f)
        {
            Hear();
            m_fHearingTimer = HEARING_INTERVAL * (1.0f + pxWorld->RandomUnit());
        }
        else
            m_fHearingTimer -= fFrameTime;
    }

    // Runs every frame, not only on frames with a look, so that the noticing time measures real
    // time however rarely the actor is chosen.
    if (m_bNoticing)
        m_fNoticingTime += fFrameTime;

    TEVRA_ASSERT(m_pxViewCone, "View cone not initialised");
    TEVRA_ASSERT(m_pxQueue, "queue not initialised");
    if (!m_pxViewCone || !m_pxQueue || !m_pxQueue->IsChosen())
        return;

    const s32 iVision = pxWorld->GetVisionKind(m_uOwner);
    // The vision manager gives a frame either to players or to other actors; an actor looks at
    // only one of the two groups in one Update.
    if (GLYNT_AI_VisionManager::IsNPCLookFrame())
    {
        // With the frame's checks used up the actor leaves before touching its queue entry, so its
        // resume index and its count of frames waited stay as they are for a later look.
        if (GLYNT_AI_VisionManager::GetLOSChecksThisFrame() >= GLYNT_AI_VisionManager::MAX_LOS_CHECKS_PER_FRAME ||
            iVision != GLYNT_AI_SensesWorld::VISION_PLAYERS_AND_NPCS)
            return;
        PrepareCone();
        LookAtActors();
    }
    else
    {
        // Cleared before the vision kind is tested, so an actor that cannot see players also gives
        // up its accumulated wait.
        m_pxQueue->m_iPlayerFramesWaited = 0;
        if (iVision != GLYNT_AI_SensesWorld::VISION_PLAYERS && iVision != GLYNT_AI_SensesWorld::VISION_PLAYERS_AND_NPCS)
            return;
        PrepareCone();
        LookAtPlayers();
    }
    // Both at 0 means unset, so the next look does not carry over the headings used for this one.
    m_fFirstHeading = 0.0f;
    m_fSecondHeading = 0.0f;
}

void GLYNT_AI_SensesSystem::PrepareCone()
{
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    // Has to run before SeeEntity, which relies on the prepared cone for its inside test and for
    // the eye position. The world is not checked for null here because Update has already done so.
    GLYNT_AI_ViewCone::WidenHeadings(m_fFirstHeading, m_fSecondHeading, pxWorld->GetHeading(m_uOwner));
    m_pxViewCone->Prepare(m_fFirstHeading, m_fSecondHeading, pxWorld->GetPosition(m_uOwner));
}

void GLYNT_AI_SensesSystem::LookAtPlayers()
{
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    // Unlike LookAtActors this has no limit on line-of-sight checks: every existing player is
    // looked at in the same frame, though each check still counts.
    for (u32 u = 0; u < pxWorld->GetNumPlayers(); ++u)
    {
        const Tevra_Guid uPlayer = pxWorld->GetPlayer(u);
        if (pxWorld->Exists(uPlayer))
            SeeEntity(uPlayer);
    }
}

void GLYNT_AI_SensesSystem::LookAtActors()
{
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    const u32 uNumActors = pxWorld->GetNumActors();
    // Continues where the last look ran out of checks. If that was at index 3, index 4 comes next;
    // if the stored index is already at or past the end of the list, the loop is skipped and the
    // entry is reset below.
    for (u32 u = m_pxQueue->m_uResumeIndex; u < uNumActors; ++u)
    {
        // Stored before the actor is handled, so leaving the loop early never repeats the same
        // actor and skipped ones are passed over for good in this round.
        m_pxQueue->m_uResumeIndex = u + 1;
        const Tevra_Guid uActor = pxWorld->GetActor(u);
        if (uActor == m_uOwner || pxWorld->IsPlayer(uActor) || !pxWorld->IsWorthLookingAt(uActor))
            continue;
        SeeEntity(uActor);
        CheckTremblerBombs();
        if (GLYNT_AI_VisionManager::GetLOSChecksThisFrame() >= GLYNT_AI_VisionManager::MAX_LOS_CHECKS_PER_FRAME)
            return; // resumes here on its next look
    }
    // Reached only when the whole list has been gone through, so an actor stopped halfway keeps
    // its waiting count.
    m_pxQueue->m_iNPCFramesWaited = 0;
    m_pxQueue->m_uResumeIndex = 0;
}

void GLYNT_AI_SensesSystem::CheckTremblerBombs()
{
    GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    if (!pxWorld->IsNPC(m_uOwner) || !pxWorld->HasFreeAI(m_uOwner))
        return;
    const f32 fChance = TREMBLER_CHANCE[GradeIndex(pxWorld->GetPerceptionGrade(m_uOwner))];
    // The random test comes first and saves the bomb search when it fails. A failed roll also
    // clears the flag: at grade 0 a roll of 0.10 leads to the search, one of 0.50 reports no bomb.
    const bool bNear = pxWorld->RandomUnit() < fChance &&
                       pxWorld->IsArmedTremblerBombWithin(pxWorld->GetPosition(m_uOwner), TREMBLER_DISTANCE_SQUARED);
    pxWorld->SetNearTremblerBomb(m_uOwner, bNear);
}

void GLYNT_AI_SensesSystem::RefreshWeightingBits(Tevra_Guid uEntity)
{
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    GLYNT_AI_SenseKnowledge* pxKnowledge = pxWorld->GetKnowledge(m_uOwner);
    if (!pxKnowledge)
        return;
    const bool bTeam2 = pxWorld->GetTeam(m_uOwner) == 2;
    const Tevra_Vector_3 xOwner = pxWorld->GetPosition(m_uOwner);
    const Tevra_Vector_3 xEntity = pxWorld->GetPosition(uEntity);

    // Dead players and those in vehicles count neither as standing in front of the entity nor as
    // aiming at it.
    auto IsUsablePlayer = [pxWorld](Tevra_Guid uPlayer)
    { return pxWorld->Exists(uPlayer) && pxWorld->IsAlive(uPlayer) && !pxWorld->IsInVehicle(uPlayer); };

    auto BehindPlayer = [&]()
    {
        if (bTeam2)
            return false;
        for (u32 u = 0; u < pxWorld->GetNumPlayers(); ++u)
        {
            const Tevra_Guid uPlayer = pxWorld->GetPlayer(u);
            // A negative product puts the entity behind the plane through the player at right
            // angles to its forward axis. One such player is enough.
            if (IsUsablePlayer(uPlayer) &&
                (xEntity - pxWorld->GetPosition(uPlayer)).DotProduct(pxWorld->GetForward(uPlayer)) < 0.0f)
                return true;
        }
        return false;
    };
    // Only the first usable player counts; it aims at the entity when it looks at it more closely than at the
    // owner, or stands farther from it than the owner does.
    auto PlayerAims = [&]()
    {
        if (bTeam2)
            return false;
        for (u32 u = 0; u < pxWorld->GetNumPlayers(); ++u)
        {
            const Tevra_Guid uPlayer = pxWorld->GetPlayer(u);
            if (!IsUsablePlayer(uPlayer))
                continue;
            const Tevra_Vector_3 xPlayer = pxWorld->GetPosition(uPlayer);
            const Tevra_Vector_3 xForward = pxWorld->GetForward(uPlayer);
            Tevra_Vector_3 xToEntity = xEntity - xPlayer;
            xToEntity.Normalise();
            const f32 fCosine = xForward.DotProduct(xToEntity);
            // The first usable player decides the answer alone, so a miss here ends the search
            // instead of trying the next player.
            if (fCosine <= AIM_COSINE)
                return false;
            Tevra_Vector_3 xOwnerToEntity = xEntity - xOwner;
            xOwnerToEntity.Normalise();
            return xForward.DotProduct(xOwnerToEntity) <= fCosine ||
                   DistanceSquared(xPlayer, xEntity) > DistanceSquared(xOwner, xEntity);
        }
        return false;
    };
    auto FriendAims = [&]()
    {
        const f32 fOwnerDistance = DistanceSquared(xOwner, xEntity);
        for (u32 u = 0; u < pxWorld->GetNumActors(); ++u)
        {
            const Tevra_Guid uNPC = pxWorld->GetActor(u);
            if (uNPC == m_uOwner || !pxWorld->IsNPC(uNPC) || !pxWorld->IsAlive(uNPC) ||
                pxWorld->AreHostile(uNPC, m_uOwner))
                continue;
            // A friend counts only when it is at least as near to the entity as the owner is and
            // has it as its target.
            if (DistanceSquared(pxWorld->GetPosition(uNPC), xEntity) <= fOwnerDistance &&
                pxWorld->GetTargetGuid(uNPC) == uEntity)
                return true;
        }
        return false;
    };

    // The tests form a chain in order of priority: a true answer ends it, and the bits after it
    // are not written in this call. The walk over all actors in FriendAims therefore comes last.
    const bool bAimsAtOwner = pxWorld->IsAlive(uEntity) && pxWorld->GetTargetGuid(uEntity) == m_uOwner;
    pxKnowledge->SetSenseLinkBit(m_uOwner, uEntity, GLYNT_AI_SenseKnowledge::BIT_AIMS_AT_OWNER, bAimsAtOwner);
    if (bAimsAtOwner)
    {
        pxKnowledge->SetSenseLinkBit(m_uOwner, uEntity, GLYNT_AI_SenseKnowledge::BIT_PLAYER_AIMS_AT_IT, PlayerAims());
        return;
    }
    const bool bBehind = BehindPlayer();
    pxKnowledge->SetSenseLinkBit(m_uOwner, uEntity, GLYNT_AI_SenseKnowledge::BIT_BEHIND_PLAYER, bBehind);
    if (bBehind)
        return;
    const bool bPlayerAims = PlayerAims();
    pxKnowledge->SetSenseLinkBit(m_uOwner, uEntity, GLYNT_AI_SenseKnowledge::BIT_PLAYER_AIMS_AT_IT, bPlayerAims);
    if (bPlayerAims)
        return;
    pxKnowledge->SetSenseLinkBit(m_uOwner, uEntity, GLYNT_AI_SenseKnowledge::BIT_FRIEND_AIMS_AT_IT, FriendAims());
}

// Each test that settles the matter goes through Report, which stores the type and returns it. Two
// outcomes near the end return a type without storing it, so the knowledge store stays unchanged
// by them.
u32 GLYNT_AI_SensesSystem::SeeEntity(Tevra_Guid uEntity)
{
    GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    GLYNT_AI_SenseKnowledge* pxKnowledge = pxWorld->GetKnowledge(m_uOwner);
    auto Report = [&](u32 uType, f32 fStrength)
    {
        if (pxKnowledge)
            pxKnowledge->UpdateSeen(m_uOwner, uEntity, uType, fStrength);
        return uType;
    };

    if (!pxWorld->IsAlive(uEntity))
        return Report(GLYNT_VISIBILITY_DEAD, 0.0f);

    const s32 iOwnerTeam = pxWorld->GetTeam(m_uOwner);
    const bool bOwnerNPC = pxWorld->IsNPC(m_uOwner);
    // Besides enemies, an NPC of team 0 watches players, and an owner of team 2 that is hostile to
    // civilians watches NPCs of team 0. Everything else stops here, before any work on view or
    // sight.
    const bool bWatched =
        pxWorld->AreEnemies(m_uOwner, uEntity) || (iOwnerTeam == 0 && bOwnerNPC && pxWorld->IsPlayer(uEntity)) ||
        (iOwnerTeam == 2 && pxWorld->IsHostileToCivilians(m_uOwner) && pxWorld->IsNPC(uEntity) &&
         pxWorld->GetTeam(uEntity) == 0);
    if (!bWatched)
        return Report(GLYNT_VISIBILITY_NOT_ENEMY, 0.0f);

    // Bit 1 of the actor flags. A conspicuous entity skips the weighting bits, and the cone is
    // told about it.
    const bool bConspicuous = (pxWorld->GetActorFlags(uEntity) & 2u) != 0;
    if (pxKnowledge)
        pxKnowledge->SetSenseLinkBit(m_uOwner, uEntity, GLYNT_AI_SenseKnowledge::BIT_CONSPICUOUS, bConspicuous);
    if (!bConspicuous)
        RefreshWeightingBits(uEntity);

    const Tevra_Vector_3 xEntity = pxWorld->GetPosition(uEntity);
    const f32 fFactor = pxWorld->GetSightRangeFactor();
    bool bRearOnly = false;
    if (!m_pxViewCone->IsInside(xEntity, iOwnerTeam, bRearOnly, fFactor * fFactor, bConspicuous))
        return Report(GLYNT_VISIBILITY_OUTSIDE_VIEW, 0.0f);
    if (!pxWorld->IsInFront(m_uOwner, xEntity))
        return Report(GLYNT_VISIBILITY_BEHIND, 0.0f);
    // With vision off an entity within view is stored as blocked; those outside the view keep the
    // types given above.
    if (!IsVisionOn())
        return Report(GLYNT_VISIBILITY_BLOCKED, 0.0f);

    // Sight between two AI actors is decided once, by the one with the lower guid: the other copies it.
    if (!pxWorld->IsInVehicle(m_uOwner) && m_uOwner < uEntity)
    {
        const GLYNT_AI_SenseKnowledge* pxTheirs = pxWorld->GetKnowledge(uEntity);
        const GLYNT_AI_SenseLink* pxLink = pxTheirs ? pxTheirs->FindLink(uEntity, m_uOwner) : nullptr;
        // Hostility need not be mutual (the civilians' rule), so a link of type 1 there is no fault: look anyway.
        if (pxLink && (pxLink->GetType() == GLYNT_VISIBILITY_BLOCKED || pxLink->GetType() == GLYNT_VISIBILITY_SEEN))
            return Report(pxLink->GetType(), pxLink->GetStrength());
    }

    // Counted just before the test, so LookAtActors sees the new total right after this call and
    // can stop.
    GLYNT_AI_VisionManager::CountLOSCheck();
    const Tevra_Vector_3& xEye = m_pxViewCone->GetEye();
    const GLYNT_AI_SensesWorld::SightResult xSight = pxWorld->TestSight(xEye, uEntity, m_uOwner);
    const f32 fDistance = std::sqrt(DistanceSquared(xEye, xEntity));
    // Distance alone blocks the view only when the line did not reach the entity; an entity that
    // was hit goes on to the weight test.
    if (!xSight.m_bEntityHit && fDistance > xSight.m_fMaxDistance)
        return Report(GLYNT_VISIBILITY_BLOCKED, 0.0f);
    const f32 fStrength = xSight.m_fWeight;
    if (fStrength == 1.0f)
        return Report(GLYNT_VISIBILITY_BLOCKED, 0.0f); // fully blocked: never seen (or shot) through a wall

    // A player with a link skips the wait. An owner without a knowledge store has no links and
    // goes through it each time.
    if (pxWorld->IsPlayer(uEntity) && !(pxKnowledge && pxKnowledge->FindLink(m_uOwner, uEntity)))
    {
        // A player not known yet must be watched for a while first. Each new noticing starts from nothing, so
        // one player noticed once does not make every later one seen at once.
        if (!m_bNoticing)
        {
            m_bNoticing = true;
            m_fNoticingTime = 0.0f;
        }
        const f32 fDistanceSquared = DistanceSquared(pxWorld->GetPosition(m_uOwner), xEntity);
        // Only NPCs with an odd guid raise their alert level, and only for a player nearer than 5
        // units, even before it has been fully noticed.
        if (bOwnerNPC && (m_uOwner & 1u) != 0 && fDistanceSquared < ALERT_DISTANCE_SQUARED)
            pxWorld->RaiseAlertLevel(m_uOwner, ALERT_LEVEL_NEAR_PLAYER);
        if (m_fNoticingTime <= TimeToNotice(fDistanceSquared, pxWorld->GetPosture(uEntity)))
            return GLYNT_VISIBILITY_OUTSIDE_VIEW; // still noticing: nothing told yet
        m_bNoticing = false;
        m_fNoticingTime = 0.0f;
    }

    // Seen only in the rear cone, a player must exceed the visibility threshold of the owner's
    // grade, for example 0.6 at grade 1, and another actor is noticed in one look out of 100 on
    // average. Owners that are not NPCs skip this.
    if (bRearOnly && bOwnerNPC)
    {
        const bool bSeen = pxWorld->IsPlayer(uEntity)
                               ? pxWorld->GetPlayerVisibility(uEntity) >
                                     REAR_VISIBILITY_THRESHOLD[GradeIndex(pxWorld->GetPerceptionGrade(m_uOwner))]
                               : pxWorld->RandomInt(100) == 0;
        if (!bSeen)
            return GLYNT_VISIBILITY_OUTSIDE_VIEW; // only felt behind: nothing told
    }
    return Report(GLYNT_VISIBILITY_SEEN, fStrength);
}

void GLYNT_AI_SensesSystem::Hear()
{
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    const s32 iTeam = pxWorld->GetTeam(m_uOwner);
    for (u32 u = 0; u < GLYNT_AI_SoundLists::NUM_LISTS; ++u)
        if (GLYNT_AI_SoundLists::IsHeardByTeam(u, iTeam))
            HearList(u);
}

void GLYNT_AI_SensesSystem::HearList(u32 uList)
{
    GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    GLYNT_AI_SenseKnowledge* pxKnowledge = pxWorld->GetKnowledge(m_uOwner);
    // Writer position and lap are read once, and the loop below runs up to exactly that point.
    const u32 uWrite = GLYNT_AI_SoundLists::GetWriteIndex(uList);
    const u32 uWrap = GLYNT_AI_SoundLists::GetWrapCounter(uList);
    // References, so the loop moves the stored read position and the next hearing starts after the
    // last record read.
    u32& ruRead = m_auReadIndex[uList];
    u32& ruReadWrap = m_auReadWrap[uList];

    // A reader a whole lap or more behind (or ahead, after the lists were emptied) restarts one lap behind the
    // writer; while the writer has not yet gone round once that is the start of the list, not old records.
    if (uWrap < ruReadWrap || uWrap > ruReadWrap + 1 || (uWrap == ruReadWrap + 1 && uWrite >= ruRead))
    {
        ruRead = uWrap == 0 ? 0u : uWrite;
        ruReadWrap = uWrap == 0 ? 0u : uWrap - 1;
    }

    const Tevra_Vector_3 xOwner = pxWorld->GetPosition(m_uOwner);
    const bool bBullets = GLYNT_AI_SoundLists::IsBulletList(uList);
    // Both values have to match: equal slots with different laps mean a full lap still to read.
    while (ruRead != uWrite || ruReadWrap != uWrap)
    {
        if (bBullets)
        {
            const GLYNT_AI_BulletRecord* pxBullet = GLYNT_AI_SoundLists::GetBulletAt(uList, ruRead);
            bool bClose = false;
            if (pxBullet && BulletPassesNear(*pxBullet, xOwner, bClose))
            {
                if (pxKnowledge)
                    pxKnowledge->UpdateHeard(m_uOwner, pxBullet->m_xStart);
                // Independent of the knowledge store, so an actor that keeps no knowledge still
                // reacts to a close shot.
                if (bClose)
                    pxWorld->ReactToShot(m_uOwner);
            }
        }
        else
        {
            const GLYNT_AI_SoundRecord* pxSound = GLYNT_AI_SoundLists::GetSoundAt(uList, ruRead);
            // With hearing off the record is still stepped over, so sounds made meanwhile are
            // lost, not heard once it is switched on again.
            if (pxSound && IsHearingOn() && DistanceSquared(xOwner, pxSound->m_xPosition) < pxSound->m_fRangeSquared &&
                pxKnowledge)
                pxKnowledge->UpdateHeard(m_uOwner, *pxSound);
        }
        if (++ruRead >= GLYNT_AI_SoundLists::CAPACITY)
        {
            ruRead = 0;
            ++ruReadWrap;
        }
    }
}
