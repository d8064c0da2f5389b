/*
 * Works out what a player is aiming at and what he could use, from the current camera, which must
 * therefore be the owner's when Update runs. On one frame of two, Update clears all results and
 * traces the long aim line, which yields the aim point, the friendly, hostile and command targets
 * and the aim assist. On the other frame those results stand and only the use target is searched
 * again. That search is limited by the wall distance the last aim line left in
 * m_fAimLineHitDistance. GetTargetPosition is separate and traces its own line.
 */
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"

#include "Game/Independent/Controls/GLYNT_AimAssist.h"
#include "Game/Independent/Controls/GLYNT_UseTarget.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_Client.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include <algorithm>

namespace
{
// Entities of other classes under the crosshair still set the aim point and distance, but never
// become a friendly, hostile or command target.
constexpr u16 CLASS_NPC = 0x8000;
constexpr u16 CLASS_PLAYER = 0x8001;

// Shared by all managers. While it is null the owner counts as team 0 and no actor under the
// crosshair becomes a target.
GLYNT_Controller_LOSManager::ActorLookup s_pfnActorLookup = nullptr;

// The aim-assist level of the current profile (its last field), 0 without one.
s32 AimAssistLevel()
{
    const GLYNT_SaveData& rxSave = GLYNT_GameContext::GetCoreData().GetSaveData();
    // Checked first because the value indexes the profile array.
    if (rxSave.m_uCurrentProfile >= GLYNT_MAX_NUM_PROFILES)
        return 0;
    const u32 uLevel = rxSave.m_xProfiles[rxSave.m_uCurrentProfile].m_uDifficulty;
    // A stored level at or above NUM_LEVELS falls back to 0 rather than to the highest level.
    return uLevel < GLYNT_AimAssist::NUM_LEVELS ? static_cast<s32>(uLevel) : 0;
}

// The segment from the start along the delta (not beyond its end) crosses the box.
bool SegmentCrosses(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDelta, const Tevra_BoundingBox& xBox)
{
    f32 fFraction = 0.0f;
    // The fraction is measured along the delta: with a delta 4 long, a box met at 3 gives 0.75 and
    // passes, while one at 6 gives 1.5 and fails.
    return Tevra_LOS::SegmentIntersectsBox(xStart, xDelta, xBox, &fFraction) && fFraction <= 1.0f;
}
} // namespace

void GLYNT_Controller_LOSManager::SetActorLookup(ActorLookup pfnLookup)
{
    s_pfnActorLookup = pfnLookup;
}

// The body search flag is set here and not in Reset, so a changed setting outlives a reset.
GLYNT_Controller_LOSManager::GLYNT_Controller_LOSManager(Tevra_Guid uOwner) : m_uOwner(uOwner), m_bDeadBodySearch(true)
{
    Reset();
}

void GLYNT_Controller_LOSManager::Reset()
{
    ClearResults();
}

void GLYNT_Controller_LOSManager::ClearResults()
{
    m_fAimDistance = DEFAULT_AIM_DISTANCE;
    m_uUseTarget = TEVRA_GUID_UNREGISTERED;
    m_iUseTargetKind = 0;
    m_uCommandTarget = TEVRA_GUID_UNREGISTERED;
    m_xAimPoint = Tevra_Vector_3();
    m_uFriendlyTarget = TEVRA_GUID_UNREGISTERED;
    m_uHostileTarget = TEVRA_GUID_UNREGISTERED;
    // -1 stands for no target, since a real distance is not negative.
    m_fTargetDistance = -1.0f;
    m_fAimLineHitDistance = NO_HIT;
    m_fLookSpeedScale = 1.0f;
    m_uAimAssistTarget = TEVRA_GUID_UNREGISTERED;
    m_bFriendlyUnderCrosshair = false;
}

void GLYNT_Controller_LOSManager::Update(f32 fAimAssistRange, bool bOwnerSeated)
{
    // The long line runs on every other frame, local players taking turns.
    if (((Tevra_Timers::GetFrameCount() + Tevra_Camera::GetCurrentCameraIndex()) & 1u) == 0)
    {
        UpdateUseTarget(bOwnerSeated);
        return;
    }
    ClearResults();

    s32 iTeam = 0;
    bool bTurret = false;
    if (s_pfnActorLookup)
        s_pfnActorLookup(m_uOwner, iTeam, bTurret);
    // The aim-assist query stays open across the line test, and its best candidates are read
    // before EndQuery closes it. A return added in between would have to close it too.
    GLYNT_AimAssist::BeginQuery(iTeam, fAimAssistRange, AimAssistLevel());

    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(false);
    Tevra_LOS_Query xQuery;
    // The crosshair asks for the actors' bounding volumes: a player is under it wherever his box is.
    xQuery.SetWithFlag(rxCamera.m_xPosition, xForward, m_uOwner, AIM_LINE_LENGTH, true);
    const Tevra_LOS_Result xHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);

    if (xHit.m_fDistance < AIM_LINE_LENGTH)
    {
        // Only level geometry limits the reach for use targets. When the line stops at an entity,
        // the distance stays NO_HIT.
        if (xHit.m_bLevelHit)
            m_fAimLineHitDistance = xHit.m_fDistance;
        m_xAimPoint = rxCamera.m_xPosition + xForward * xHit.m_fDistance;
        m_fAimDistance = std::min(xHit.m_fDistance, AIM_LINE_LENGTH);

        const Tevra_Entity_Client* pxEntity =
            xHit.m_uEntity ? Tevra_Entity_System::FindClientEntity(xHit.m_uEntity) : nullptr;
        const u16 uClass = pxEntity ? pxEntity->GetClassification() : 0;
        s32 iTargetTeam = 0;
        bool bUnmannedTurret = false;
        // The lookup fills in the target's team, so it must succeed before the team is compared.
        // An actor it reports as an unmanned turret is no target.
        if ((uClass == CLASS_NPC || uClass == CLASS_PLAYER) && s_pfnActorLookup &&
            s_pfnActorLookup(xHit.m_uEntity, iTargetTeam, bUnmannedTurret) && !bUnmannedTurret)
        {
            // Whatever is not friendly counts as hostile, so exactly one of the two targets is set
            // here.
            if (GLYNT_Teams::AreFriendly(iTeam, iTargetTeam))
            {
                m_uFriendlyTarget = xHit.m_uEntity;
                m_bFriendlyUnderCrosshair = true;
            }
            else
                m_uHostileTarget = xHit.m_uEntity;
            m_fTargetDistance = xHit.m_fDistance;
            if (uClass == CLASS_NPC && xHit.m_fDistance < COMMAND_DISTANCE)
                m_uCommandTarget = xHit.m_uEntity;
        }
    }

    // Must follow the line test: ClearResults has just erased the wall distance, and searching
    // earlier would reach through walls.
    UpdateUseTarget(bOwnerSeated);

    // Aim assist counts only if the line got at least as far as the candidate. With a hit at 8 and
    // a candidate at 12, something stands in front and the look speed scale stays 1.
    if (xHit.m_fDistance >= GLYNT_AimAssist::GetBestStickinessDistance())
        m_fLookSpeedScale = GLYNT_AimAssist::GetLookSpeedScale(GLYNT_AimAssist::GetBestStickiness());
    if (xHit.m_fDistance >= GLYNT_AimAssist::GetBestTargetDistance())
        m_uAimAssistTarget = GLYNT_AimAssist::GetBestTarget();
    GLYNT_AimAssist::EndQuery();
}

void GLYNT_Controller_LOSManager::UpdateUseTarget(bool bOwnerSeated)
{
    m_uUseTarget = TEVRA_GUID_UNREGISTERED;
    m_iUseTargetKind = 0;
    if (bOwnerSeated)
        return;

    const Tevra_Vector_3 xCamera = Tevra_Camera::GetCurrent().m_xPosition;
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(false);
    // Nothing behind the wall the aim line met, nothing farther than an arm's reach and a step.
    f32 fBest = std::min(m_fAimLineHitDistance, USE_DISTANCE);

    for (u32 uCategory = 0; uCategory < GLYNT_UseTarget::NUM_CATEGORIES; ++uCategory)
    {
        const auto eCategory = static_cast<GLYNT_UseTarget::eCategory>(uCategory);
        if (eCategory == GLYNT_UseTarget::CATEGORY_BODY && !m_bDeadBodySearch)
            continue;
        for (GLYNT_UseTarget* pxTarget = GLYNT_UseTarget::GetFirst(eCategory); pxTarget;
             pxTarget = pxTarget->GetNext())
        {
            // Vehicles skip the IsUsable test and are judged by QueryUse alone.
            if (eCategory != GLYNT_UseTarget::CATEGORY_VEHICLE && !pxTarget->IsUsable())
                continue;
            // Kept so that a rejected target, or the longer camera reach set below, does not
            // change the limit for the targets after it.
            const f32 fSaved = fBest;
            if (eCategory == GLYNT_UseTarget::CATEGORY_SURVEILLANCE_CAMERA)
                fBest = CAMERA_USE_DISTANCE;
            const s32 iKind = pxTarget->QueryUse(xCamera, xForward, fBest);
            if (iKind == 0)
            {
                fBest = fSaved;
                continue;
            }
            Tevra_BoundingBox xBox;
            const bool bHasBox = pxTarget->GetUseBox(xBox);
            bool bPasses = false;
            switch (eCategory)
            {
            case GLYNT_UseTarget::CATEGORY_VEHICLE:
                // A vehicle without a box passes on QueryUse alone; the other kinds tested by box
                // fail without one.
                bPasses = !bHasBox || SegmentCrosses(xCamera, xForward * fBest, xBox);
                break;
            case GLYNT_UseTarget::CATEGORY_ARMOURY:
                bPasses = bHasBox && SegmentCrosses(xCamera, xForward * fBest, xBox);
                break;
            case GLYNT_UseTarget::CATEGORY_SURVEILLANCE_CAMERA:
            {
                // The camera is tested as a sphere around its box, with half the diagonal as
                // radius: a 2 by 2 by 1 box has a diagonal of 3 and a radius of 1.5.
                const Tevra_Vector_3 xDiagonal(xBox.MaxX - xBox.MinX, xBox.MaxY - xBox.MinY, xBox.MaxZ - xBox.MinZ);
                f32 fDistance = 0.0f;
                bPasses = bHasBox && Tevra_LOS::RayIntersectsSphere(xCamera, xForward, xBox.GetCentre(),
                                                                     xDiagonal.Magnitude() * 0.5f, &fDistance) &&
                          fDistance <= fBest;
                break;
            }
            case GLYNT_UseTarget::CATEGORY_PICKUP:
                if (bHasBox && pxTarget->IsWeaponPickup())
                {
                    // For a weapon the line runs towards the centre of its box instead of along
                    // the view, so this test checks reach and not exact aim.
                    Tevra_Vector_3 xToward = xBox.GetCentre() - xCamera;
                    xToward.Normalise();
                    bPasses = SegmentCrosses(xCamera, xToward * fBest, xBox);
                }
                else
                    bPasses = bHasBox && SegmentCrosses(xCamera, xForward * fBest, xBox);
                break;
            case GLYNT_UseTarget::CATEGORY_BODY:
            {
                Tevra_LOS_Query xQuery;
                xQuery.SetWithDistance(xCamera, xForward, m_uOwner, fBest);
                Tevra_LOS_Result xResult;
                xResult.Reset(fBest);
                bPasses = pxTarget->TestUseLine(xQuery, xResult);
                break;
            }
            default:
                break;
            }
            if (!bPasses)
            {
                fBest = fSaved;
                continue;
            }
            // There is no early exit: a later target that passes replaces this one, so the last to
            // pass wins.
            m_uUseTarget = pxTarget->GetUseGuid();
            m_iUseTargetKind = iKind;
        }
    }
}

// Tests level geometry only, so actors do not stop the line. Without a hit in range, the result is
// the point at full distance along the view, so the caller gets a position either way.
Tevra_Vector_3 GLYNT_Controller_LOSManager::GetTargetPosition() const
{
    const Tevra_Vector_3 xCamera = Tevra_Camera::GetCurrent().m_xPosition;
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(false);
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xCamera, xForward, TEVRA_GUID_UNREGISTERED, TARGET_POSITION_DISTANCE);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(xQuery);
    if (rxResult.m_bLevelHit && rxResult.m_fDistance < TARGET_POSITION_DISTANCE)
        return xCamera + xForward * rxResult.m_fDistance;
    return xCamera + xForward * TARGET_POSITION_DISTANCE;
}
