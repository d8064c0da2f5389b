/*
 * Advances the server's player by one frame: falling, leaning, breath, mission area limits,
 * footstep noise, squad, tasks and inventory. Update is the driver and passes the same frame time
 * to the timed helpers, which keep their timers and states in members between frames. Drowning
 * and, outside a campaign, leaving the mission area both end in ApplyDamage with more than the
 * player's remaining health. Squad, task and mission area work goes through optional hooks, each
 * tested before it is called. The remaining functions set the co-operative area state, combine the
 * player's orientation with his vehicle's, and fetch his tasks.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerTasks_Message.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

namespace
{
// How loud each game material is underfoot.
constexpr f32 FLOOR_NOISE[GLYNT_ServerEntity_Player::NUM_FLOOR_MATERIALS] = {
    0.3f, 0.2f, 0.4f, 0.1f, 0.7f, 0.2f, 0.5f, 0.5f, 0.1f, 0.1f, 0.4f, 0.5f, 0.6f, 0.7f, 0.5f, 0.6f,
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    m_pxPlayerState->Update(fFrameTime);
    Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    // A dead body the commands moved falls on by itself.
    if (IsDead() && IsInternetPlay() && pxBody && !pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED) &&
        pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE))
        ApplyDeathStep();
    if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        // Riding wipes the fall speed and the noise timer every frame, so neither carries a value
        // from before the ride into the first frame on foot.
        m_uFlags |= FLAG_IGNORE_LANDING;
        m_fPreviousVerticalSpeed = 0.0f;
        m_fNoiseTimer = 0.0f;
    }
    else if (pxBody && GetHealth() > 0.0f)
    {
        // Any one of the three flags counts as ground, so a body that has only just lost contact
        // is still treated as standing.
        const bool bOnGround = pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND) ||
                               pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND) ||
                               pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_FLAT_GROUND);
        // y grows downwards: a fall is a positive vertical speed.
        UpdateFalling(bOnGround, pxBody->GetVelocity().y);
    }
    UpdateBodyTimers(fFrameTime);
    UpdateLean(fFrameTime);
    UpdateAir(fFrameTime);
    // The placement test runs only on every STAND_UP_FRAMES-th frame of the entity system's
    // counter, so a freed player may stay in the low box for a few frames after there is room.
    if ((GLYNT_Entity_System::GetFrameCounter() % STAND_UP_FRAMES) == 0)
        StandUpIfRoom();
    UpdateMissionArea(fFrameTime);
    // The noise of running, from how far the body moved this frame.
    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    // The test for a positive frame time also guards the division by its square below.
    if (GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED && fFrameTime > 0.0f)
    {
        const Tevra_Vector_3 xMove(xHere.x - m_xLastPosition.x, xHere.y - m_xLastPosition.y,
                                   xHere.z - m_xLastPosition.z);
        // Passes the squared speed, which spares a square root: a move of 0.2 in 0.05 s gives 0.04
        // / 0.0025 = 16, a speed of 4.
        UpdateNoise(fFrameTime, xMove.DotProduct(xMove) / (fFrameTime * fFrameTime));
    }
    // Stored in a vehicle too, so the first frame on foot measures only its own movement and not
    // the whole ride.
    m_xLastPosition = xHere;
    // The squad keeps track of where its leader is on the waypoint graph.
    if (m_uFlags & FLAG_REFRESH_WAYPOINT)
    {
        if (GLYNT_ServerPlayer_Parts::Hooks().pfnFindNearestWaypoint)
            m_iNearestWaypoint = GLYNT_ServerPlayer_Parts::Hooks().pfnFindNearestWaypoint(xHere, m_iNearestWaypoint);
        // Cleared even when no hook is set, so one request gives at most one search.
        m_uFlags &= ~FLAG_REFRESH_WAYPOINT;
    }
    if (GLYNT_ServerPlayer_Parts::Hooks().pfnUpdateSquad)
        GLYNT_ServerPlayer_Parts::Hooks().pfnUpdateSquad(GetGuid());
    m_fRunningTime += fFrameTime;
    m_fExplosionShock -= fFrameTime;
    if (m_fExplosionShock < 0.0f)
        m_fExplosionShock = 0.0f;
    m_xVisibility.Update(fFrameTime);
    if (GLYNT_ServerPlayer_Parts::Hooks().pfnUpdateTasks)
    {
        // The tasks are updated before they are read, so a change made in this frame is compared
        // and sent in this frame.
        GLYNT_ServerPlayer_Parts::Hooks().pfnUpdateTasks(GetGuid());
        // The player's machine shows his intelligence and bars from the host's word, sent as they change.
        const GLYNT_PlayerTasks xTasks = GetTasks();
        if (!GLYNT_PlayerTasksMessage::Alike(xTasks, m_xSentTasks))
        {
            u8 aucData[GLYNT_PlayerTasksMessage::SIZE];
            GLYNT_PlayerTasksMessage::Write(xTasks, aucData);
            SendToOwningClient(GLYNT_MSG_PLAYER_TASKS, aucData, sizeof(aucData));
            m_xSentTasks = xTasks;
        }
    }
    if (GLYNT_ServerInventory_System* pxInventory = GetInventory())
        pxInventory->Update(fFrameTime);
    GLYNT_ServerEntity_Human::Update();
}

void GLYNT_ServerEntity_Player::UpdateLean(f32 fFrameTime)
{
    // Losing gravity, or having no body, moves an idle or released lean to RECOVERING. It returns
    // to NONE only after gravity has been back for more than LEAN_RECOVERY_SECONDS without a
    // break, as each frame without it restarts the count. Other lean actions are left alone here.
    const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    const bool bGravity = pxBody && pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_GRAVITY);
    if (m_iLeanAction == LEAN_ACTION_NONE || m_iLeanAction == LEAN_ACTION_RELEASED)
    {
        if (!bGravity)
        {
            m_iLeanAction = LEAN_ACTION_RECOVERING;
            m_fLeanRecoveryTime = 0.0f;
        }
    }
    else if (m_iLeanAction == LEAN_ACTION_RECOVERING)
    {
        if (bGravity)
        {
            m_fLeanRecoveryTime += fFrameTime;
            if (m_fLeanRecoveryTime > LEAN_RECOVERY_SECONDS)
                m_iLeanAction = LEAN_ACTION_NONE;
        }
        else
        {
            m_fLeanRecoveryTime = 0.0f;
        }
    }
}

void GLYNT_ServerEntity_Player::UpdateAir(f32 fFrameTime)
{
    // Only campaign water drowns, and only the living.
    if (!GLYNT_GameContext::GetIsCampaign() || !GLYNT_GlobalParameters::IsSeaEnabled() || GetHealth() <= 0.0f)
    {
        // Breath is a fraction from 1 (full) to 0, and it refills at once rather than gradually.
        m_fAir = 1.0f;
        return;
    }
    // y grows downwards: the depth of the feet below the surface, against the height of the head above them.
    static constexpr f32 HEAD_HEIGHT[NUM_POSTURES] = {1.55f, 1.0f, 0.5f};
    const f32 fDepth = Tevra_ServerEntity_PhysicalObject::GetPosition().y - GLYNT_GlobalParameters::GetSeaHeight();
    // With the feet 1.2 below the surface a standing player (1.55) breathes, but a crouched one
    // (1.0) does not. A posture outside the table is treated as entry 0.
    if (fDepth < HEAD_HEIGHT[GetPosture() < NUM_POSTURES ? GetPosture() : 0])
    {
        m_fAir = 1.0f;
        return;
    }
    // A full breath lasts AIR_SECONDS, whatever the frame rate.
    m_fAir -= fFrameTime / AIR_SECONDS;
    if (m_fAir > 0.0f)
        return;
    m_fAir = 0.0f;
    GLYNT_DamageRecord xRecord;
    // Health plus 10 asks for more than the player has left. If he survives it, the next frame
    // under water brings the air below zero and applies the damage again.
    xRecord.m_fAmount = GetHealth() + 10.0f;
    xRecord.m_uDamageType = 4;
    xRecord.m_uAttacker = GetGuid();
    xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
    ApplyDamage(xRecord);
}

namespace
{
// State 0 inside, 1 outside (the timer runs), 2 out at once. True when the player has been out too long.
bool RunAreaTimer(s32 iState, f32& rfTimer, f32 fFrameTime)
{
    // The timer survives a change between states 1 and 2; only state 0 clears it. The result stays
    // true on every later frame until the state or timer changes, so callers must cope with
    // repeats.
    if (iState == 0)
    {
        rfTimer = 0.0f;
        return false;
    }
    if (iState == 1)
        rfTimer += fFrameTime;
    return rfTimer > GLYNT_ServerEntity_Player::MISSION_AREA_SECONDS || iState == 2;
}
} // namespace

void GLYNT_ServerEntity_Player::UpdateMissionArea(f32 fFrameTime)
{
    const GLYNT_ServerPlayerHooks& rxHooks = GLYNT_ServerPlayer_Parts::Hooks();
    // While the player stays out too long, the campaign hook is called again each frame; the other
    // branch stops once his health is gone.
    if (RunAreaTimer(m_iMissionAreaState, m_fMissionAreaTimer, fFrameTime))
    {
        // A campaign fails its mission; elsewhere the player dies where it stands.
        if (GLYNT_GameContext::GetIsCampaign())
        {
            if (rxHooks.pfnMissionAreaFailed)
                rxHooks.pfnMissionAreaFailed(GetGuid(), false);
        }
        else if (GetHealth() > 0.0f)
        {
            GLYNT_DamageRecord xRecord;
            xRecord.m_fAmount = GetHealth() + 10.0f;
            xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_SELF;
            xRecord.m_uAttacker = GetGuid();
            xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
            ApplyDamage(xRecord);
        }
    }
    // The co-operative area exists only in co-operative games.
    if (GLYNT_GameContext::GetGameTypeID() != GLYNT_GAME_TYPE_COOP)
    {
        m_fCoopMissionAreaTimer = 0.0f;
        return;
    }
    // The timer function stands first in the condition so that the time is counted even when no
    // hook is set.
    if (RunAreaTimer(m_iCoopMissionAreaState, m_fCoopMissionAreaTimer, fFrameTime) && rxHooks.pfnMissionAreaFailed)
        rxHooks.pfnMissionAreaFailed(GetGuid(), true);
}

void GLYNT_ServerEntity_Player::StandUpIfRoom()
{
    // A body squeezed into the lower standing box (after being freed from a vehicle) gets its full height back as
    // soon as it fits.
    Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    // The current box is compared by pointer with the low standing box, so a body in any other
    // box, such as a crouched one, is never resized here.
    Tevra_Collision_Object* pxLowBox = GLYNT_BoundingBox_System::GetBoundingBox(BOX_LOW_STANDING);
    Tevra_Collision_Object* pxStandingBox = GLYNT_BoundingBox_System::GetBoundingBox(BOX_STANDING);
    if (!pxBody || !pxLowBox || !pxStandingBox || pxBody->GetCollisionObject() != pxLowBox)
        return;
    // Tested at the body's present position, because the swap changes its box without moving it.
    if (Tevra_Dynamics_System::CanPlaceCollisionObjectAt(pxBody->GetPosition(), pxStandingBox, pxBody->GetID()))
        pxBody->SetCollisionObject(pxStandingBox);
}

void GLYNT_ServerEntity_Player::SetCoopMissionAreaState(s32 iState)
{
    // State 0 is accepted in every game type, so the area can always be reset; other states are
    // refused outside co-operative games.
    if (!TEVRA_VERIFY(iState == 0 || GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_COOP, "Sanity check"))
        return;
    m_iCoopMissionAreaState = iState;
}

Tevra_Matrix GLYNT_ServerEntity_Player::GetOverallOrientation() const
{
    // On foot, or when the vehicle cannot be found, the player's own orientation is the answer.
    const Tevra_Matrix& rxOwn = GetOrientation();
    if (m_uAttachedVehicle == TEVRA_GUID_UNREGISTERED)
        return rxOwn;
    const GLYNT_ServerEntity_PhysicalObject* pxVehicle = GLYNT_ServerEntity_PhysicalObject::FindEntity(m_uAttachedVehicle);
    if (!pxVehicle)
    {
        TEVRA_FAIL("Cannot find vehicle that player is attached to");
        return rxOwn;
    }
    // The player turns within the vehicle's frame.
    Tevra_Matrix xOverall;
    pxVehicle->GetOrientation().Multiply(rxOwn, xOverall);
    return xOverall;
}

GLYNT_PlayerTasks GLYNT_ServerEntity_Player::GetTasks() const
{
    // Without the hook the caller gets a default-constructed record.
    GLYNT_PlayerTasks xTasks;
    if (GLYNT_ServerPlayer_Parts::Hooks().pfnGetTasks)
        GLYNT_ServerPlayer_Parts::Hooks().pfnGetTasks(GetGuid(), xTasks);
    return xTasks;
}

void GLYNT_ServerEntity_Player::UpdateNoise(f32 fFrameTime, f32 fSpeedSquared)
{
    // The limits are squared speeds: above 9.0 means faster than 3, and below 0.5 means slower
    // than about 0.7. Between them the timer is neither advanced nor cleared, so a short slowdown
    // does not lose the time already run.
    if (fSpeedSquared > 9.0f)
    {
        // The timer has to fill first, so a run makes its first noise only after NOISE_INTERVAL.
        if (m_fNoiseTimer < NOISE_INTERVAL)
        {
            m_fNoiseTimer += fFrameTime;
            return;
        }
        m_fNoiseTimer = 0.0f;
        // A material outside the table falls back to entry 0, which keeps the index in range.
        const s32 iMaterial = m_iFloorMaterial >= 0 && m_iFloorMaterial < NUM_FLOOR_MATERIALS ? m_iFloorMaterial : 0;
        m_xVisibility.RaiseNoise(FLOOR_NOISE[iMaterial]);
    }
    else if (fSpeedSquared < 0.5f)
        m_fNoiseTimer = 0.0f;
}
