/*
 * Runs a tent on the server that two teams fight over and whose owners may spawn beside it. Each
 * frame Update refreshes whether the zone is active, then Capture works out who stands inside and
 * moves the owner, the capturing team and the progress, and Announce hands a pending event to the
 * game's hook. Those same three values decide who may spawn and are sent to clients, and the owner
 * also picks the tent's shape. FindSpawnPosition searches for a free spot around the tent and asks
 * GetFacingTarget for something to look at. A saved record is checked in local variables before
 * the zone's own fields take it on.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupItems.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

namespace
{
// Holds spawn zones alone. The base class keeps its own list of zones, so a spawn zone is entered
// in both and has to leave both.
Tevra_EntityKindList<GLYNT_ServerEntity_MPSpawnZone, GLYNT_MPZone::LIST_LOG2_BUCKETS> s_xServerSpawnZones;
// Shared by all spawn zones. It scales the frame time in Capture: 2 halves the time a capture
// takes, 0 freezes its progress.
f32 s_fCaptureSpeed = 1.0f;

constexpr f32 TENT_FIRST_RADIUS = 1.5f;
constexpr f32 TENT_RADIUS_STEP = 0.3f;
constexpr f32 TENT_LAST_RADIUS = 5.0f;
constexpr f32 TENT_FULL_TURN = 6.286327f;
constexpr f32 TENT_ANGLE_STEP = 3.14159265f / 10.0f;
// Subtracted from the tent's y to lift a spawn spot, because y grows downwards here; StandingPoint
// takes MaxY as the foot for the same reason.
constexpr f32 TENT_RISE = 0.75f;
// A flag that lies at its bay has this lifetime.
constexpr f32 FLAG_AT_BAY_LIFETIME = -666.0f;

// Leaves out the square root, since callers only compare distances with each other or with zero,
// and squaring keeps that order.
f32 SquaredDistance(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const f32 fX = xA.x - xB.x;
    const f32 fY = xA.y - xB.y;
    const f32 fZ = xA.z - xB.z;
    return fX * fX + fY * fY + fZ * fZ;
}

// Expects one of the two playing teams: any value other than alpha yields alpha. GetFacingTarget
// rules out other owners before it calls this.
s32 OtherTeam(s32 iTeam)
{
    return iTeam == GLYNT_TEAM_MP_ALPHA ? GLYNT_TEAM_MP_BETA : GLYNT_TEAM_MP_ALPHA;
}

// Any item but the blue flag counts as beta's, so the caller has to filter out pickups that are
// not flags first.
s32 FlagTeam(s32 iItem)
{
    return iItem == GLYNT_PICKUPITEM_FLAG_BLUE ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA;
}

// Where a player stands: the foot of his body (a tent sits on the floor, and a standing player's position is held
// at his eyes, further above it than the tent reaches), else his position.
Tevra_Vector_3 StandingPoint(const GLYNT_MPZone::Player& rxPlayer)
{
    if (!rxPlayer.m_bHasBody)
        return rxPlayer.m_xPosition;
    const Tevra_BoundingBox& rxBox = rxPlayer.m_xWorldBox;
    return Tevra_Vector_3((rxBox.MinX + rxBox.MaxX) * 0.5f, rxBox.MaxY, (rxBox.MinZ + rxBox.MaxZ) * 0.5f);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The tents
// ---------------------------------------------------------------------------------------------------------------
const char* GLYNT_MPSpawnZoneTents::GetShapeName(s32 eOwner)
{
    switch (eOwner)
    {
    case GLYNT_TEAM_MP_ALPHA: return SHAPE_BLUE;
    case GLYNT_TEAM_MP_BETA: return SHAPE_RED;
    case GLYNT_TEAM_NEUTRAL: return SHAPE_NEUTRAL;
    // With asserts compiled out, an unknown owner still gets a usable shape, the neutral one.
    default: TEVRA_ASSERT(false, "Invalid team."); return SHAPE_NEUTRAL;
    }
}

u32 GLYNT_MPSpawnZoneTents::GetShapeID(s32 eOwner)
{
    return Tevra_HashName(GetShapeName(eOwner));
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPSpawnZone
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_MPSpawnZone::GLYNT_ServerEntity_MPSpawnZone(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNT_MPZone::GetClassificationForZoneType(GLYNT_MPZONE_TYPE_SPAWN)),
      Tevra_ServerEntity_StaticObject(true, uGuid), GLYNT_ServerEntity_MPZone(uGuid, GLYNT_MPZONE_TYPE_SPAWN)
{
    SetRadius(DEFAULT_RADIUS);
    SetGameTypeMask(DEFAULT_GAME_TYPE_MASK);
    // A guid already in the list is not added a second time. m_bListed remembers the outcome, so
    // that the destructor removes only a zone that was really added.
    if (TEVRA_VERIFY(!s_xServerSpawnZones.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerSpawnZones.Add(this);
        m_bListed = true;
    }
    // Counted after the Add above, because the walk stops at this zone: with two zones visited
    // before it, the index is 2. A zone that was not added does not meet itself and gets the
    // length of the whole list.
    m_iZoneIndex = CountZonesBefore();
    SetTent();
    // Run again although the base constructor did so, because the game type mask has been set
    // since. Coming after SetTent, it puts the no-collision flag on the dynamics block that is
    // there once the shape has changed.
    UpdateActive();
}

GLYNT_ServerEntity_MPSpawnZone::~GLYNT_ServerEntity_MPSpawnZone()
{
    if (m_bListed)
        s_xServerSpawnZones.Remove(this);
}

Tevra_Entity_Server* GLYNT_ServerEntity_MPSpawnZone::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_MPSpawnZone>(uGuid, rxRecord);
}

GLYNT_ServerEntity_MPSpawnZone* GLYNT_ServerEntity_MPSpawnZone::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerSpawnZones.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>& GLYNT_ServerEntity_MPSpawnZone::GetList()
{
    return s_xServerSpawnZones.GetList();
}

void GLYNT_ServerEntity_MPSpawnZone::SetCaptureSpeed(f32 fSpeed)
{
    s_fCaptureSpeed = fSpeed;
}

f32 GLYNT_ServerEntity_MPSpawnZone::GetCaptureSpeed()
{
    return s_fCaptureSpeed;
}

s32 GLYNT_ServerEntity_MPSpawnZone::CountZonesBefore() const
{
    s32 iBefore = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>::Iterator xIt(&GetList()); !xIt.Done(); xIt.Next())
    {
        if (xIt.GetCurrent() == this)
            break;
        ++iBefore;
    }
    return iBefore;
}

void GLYNT_ServerEntity_MPSpawnZone::SetTent()
{
    // The shape goes first, so that the collision object is updated with the new tent already in
    // place.
    SetShape(GLYNT_MPSpawnZoneTents::GetShapeID(static_cast<s32>(m_eOwnerTeam)));
    UpdateCollisionObject();
}

void GLYNT_ServerEntity_MPSpawnZone::SetOwnerTeam(s32 eOwner)
{
    // Stores the owner and nothing else: the shape and a running capture stay as they are. Capture
    // swaps the shape only for a change of owner made within its own call.
    m_eOwnerTeam = static_cast<u32>(eOwner);
}

bool GLYNT_ServerEntity_MPSpawnZone::OnLevelRestart()
{
    // Back to a tent without owner or capture. The shape follows the owner, so SetTent has to come
    // after these resets.
    m_eOwnerTeam = 0;
    m_eCapturingTeam = 0;
    m_fCaptureProgress = 0.0f;
    SetTent();
    UpdateActive();
    return true;
}

void GLYNT_ServerEntity_MPSpawnZone::Update()
{
    // Comes first, so that a zone outside the current game type stops here and neither captures
    // nor announces.
    UpdateActive();
    if (!IsActive())
        return;
    Capture(Tevra_Timers::GetGameFrameTime());
    // Follows Capture, so an event raised in this frame can go out in the same frame if the
    // spacing allows it.
    Announce(GLYNT_GameContext::GetClockElapsed());
    GLYNT_ServerEntity_MPZone::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPSpawnZone::GetPresentTeam
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_ServerEntity_MPSpawnZone::GetPresentTeam(Tevra_Guid& ruPlayer)
{
    // Returns a team only when it stands in the zone alone and is not already capturing. Zero
    // covers three cases: nobody inside, both teams inside, or the capturing team itself. It is
    // more than a query, because with both teams inside it also resets the zone.
    bool bAlpha = false;
    bool bBeta = false;
    Tevra_Guid uLast = TEVRA_GUID_UNREGISTERED;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        // The dead and players of no playing team neither capture nor contest. The foot is tested
        // rather than the position, as a standing player's eyes are above the tent's reach.
        if (rxPlayer.m_fHealth <= 0.0f ||
            (rxPlayer.m_iTeam != GLYNT_TEAM_MP_ALPHA && rxPlayer.m_iTeam != GLYNT_TEAM_MP_BETA) ||
            !IsPointInZone(StandingPoint(rxPlayer)))
            return;
        (rxPlayer.m_iTeam == GLYNT_TEAM_MP_ALPHA ? bAlpha : bBeta) = true;
        // With several teammates inside, the one visited last is named as the capturing player.
        uLast = rxPlayer.m_uGuid;
    });
    ruPlayer = TEVRA_GUID_UNREGISTERED;
    if (bAlpha && bBeta)
    {
        // A contested tent loses its owner as well as any capture. Capture compares the owner
        // before and after this call, so it notices the loss and changes the shape.
        m_eOwnerTeam = 0;
        m_eCapturingTeam = 0;
        m_fCaptureProgress = 0.0f;
        return 0;
    }
    if (!bAlpha && !bBeta)
        return 0;
    const s32 iTeam = bAlpha ? GLYNT_TEAM_MP_ALPHA : GLYNT_TEAM_MP_BETA;
    // A capture in progress must not be reported as a new arrival. Capture takes the 0 as leave to
    // go on, and since an empty zone also gives 0, a capture once begun runs on after the players
    // have left.
    if (static_cast<u32>(iTeam) == m_eCapturingTeam)
        return 0;
    ruPlayer = uLast;
    return iTeam;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPSpawnZone::Capture
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPSpawnZone::Capture(f32 fFrameTime)
{
    // Before the start and after the end of a game, progress and owner stand still.
    if (!GLYNT_GameContext::HasGameStarted() || GLYNT_GameContext::HasGameEnded())
        return;
    // Has to be read before GetPresentTeam, which may clear the owner itself.
    const u32 eOwnerBefore = m_eOwnerTeam;
    const f32 fStep = fFrameTime * s_fCaptureSpeed;
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    const s32 iTeam = GetPresentTeam(uPlayer);
    if (iTeam != 0)
    {
        if (static_cast<u32>(iTeam) != m_eOwnerTeam)
        {
            // A capture first makes the tent neutral, so the former owners lose their spawn point
            // at its start and not at its end. The player is kept until the capture completes,
            // since Announce names him for both events.
            m_eOwnerTeam = 0;
            m_eCapturingTeam = static_cast<u32>(iTeam);
            m_uCapturingPlayer = uPlayer;
            m_fCaptureProgress = 0.0f;
            m_ePendingEvent = iTeam == GLYNT_TEAM_MP_ALPHA ? EVENT_ALPHA_STARTED : EVENT_BETA_STARTED;
        }
        else if (m_eCapturingTeam != 0)
        {
            // The owners back at their tent call the other team's capture off.
            m_eCapturingTeam = static_cast<u32>(iTeam);
            m_fCaptureProgress = 0.0f;
        }
    }
    else if (m_eCapturingTeam == 0)
    {
        m_fCaptureProgress = 0.0f;
    }
    else if (m_fCaptureProgress < 1.0f)
    {
        // Progress runs from 0 to 1. With a capture time of 10 (taken to be above
        // SHORT_CAPTURE_TIME), a speed of 2 and a frame of 0.05, the step is 0.1 and the progress
        // grows by 0.01, so the capture takes about 100 frames or 5 seconds. A time that is not
        // above the limit is replaced by the fallback.
        m_fCaptureProgress += fStep / (m_fCaptureTime > SHORT_CAPTURE_TIME ? m_fCaptureTime : FALLBACK_CAPTURE_TIME);
        if (m_fCaptureProgress >= 1.0f)
        {
            m_ePendingEvent = m_eCapturingTeam == GLYNT_TEAM_MP_ALPHA ? EVENT_ALPHA_CAPTURED : EVENT_BETA_CAPTURED;
            // The owner is taken from the capturing team before that is cleared; the other way
            // round the tent would end up neutral.
            m_eOwnerTeam = m_eCapturingTeam;
            m_eCapturingTeam = 0;
            m_fCaptureProgress = 0.0f;
        }
    }
    if (m_eOwnerTeam != eOwnerBefore)
        SetTent();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPSpawnZone::Announce
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPSpawnZone::Announce(f32 fClock)
{
    // An event that comes too soon after the last one stays pending and is tried again next frame.
    // There is one slot, so a newer event replaces one still waiting: a quick capture may be
    // announced without its start.
    if (fClock - m_fLastEventTime < EVENT_SPACING || m_ePendingEvent == EVENT_NONE)
        return;
    const bool bCaptured = m_ePendingEvent == EVENT_ALPHA_CAPTURED || m_ePendingEvent == EVENT_BETA_CAPTURED;
    const s32 iTeam = m_ePendingEvent == EVENT_ALPHA_STARTED || m_ePendingEvent == EVENT_ALPHA_CAPTURED
                          ? GLYNT_TEAM_MP_ALPHA
                          : GLYNT_TEAM_MP_BETA;
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    if (rxHooks.pfnOnSpawnZoneEvent)
        rxHooks.pfnOnSpawnZoneEvent(m_iZoneIndex, iTeam, m_uCapturingPlayer, bCaptured);
    // Done even without a hook, so that events do not wait for a listener set later.
    m_fLastEventTime = fClock;
    m_ePendingEvent = EVENT_NONE;
}

// ---------------------------------------------------------------------------------------------------------------
// Spawning
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPSpawnZone::CanTeamSpawn(s32 iTeam) const
{
    // The owner test also keeps a team number of 0 from matching a tent that nobody owns. The
    // progress test matters where owner and capturing team are both set, as a record can have
    // them.
    if ((m_eCapturingTeam != 0 && m_fCaptureProgress > SPAWN_DENIED_PROGRESS) || m_eOwnerTeam == 0)
        return false;
    return static_cast<u32>(iTeam) == m_eOwnerTeam;
}

bool GLYNT_ServerEntity_MPSpawnZone::CanPlayerSpawn(Tevra_Guid uPlayer) const
{
    // Stays -1 when no player has this guid, and such a player may not spawn. Health plays no
    // part, so a dead player waiting to return gets the same answer as a living one.
    s32 iTeam = -1;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        if (rxPlayer.m_uGuid == uPlayer)
            iTeam = rxPlayer.m_iTeam;
    });
    return iTeam >= 0 && CanTeamSpawn(iTeam);
}

bool GLYNT_ServerEntity_MPSpawnZone::IsPlayerInSpawnZone(Tevra_Guid uPlayer)
{
    bool bInside = false;
    GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
        // A dead player is in no zone, just as he does not count for a capture.
        if (rxPlayer.m_uGuid != uPlayer || rxPlayer.m_fHealth <= 0.0f)
            return;
        for (Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>::Iterator xIt(&GetList(), true); !xIt.Done();
             xIt.Next())
            bInside = bInside || xIt.GetCurrent()->IsPointInZone(StandingPoint(rxPlayer));
    });
    return bInside;
}

bool GLYNT_ServerEntity_MPSpawnZone::FindSpawnPosition(Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const
{
    const GLYNT_MPZone::Hooks& rxHooks = GLYNT_MPZone::GetHooks();
    const Tevra_Vector_3 xTent = GetPosition();
    // Tries rings from the inside out, so the player lands as near the tent as he can: radii 1.5,
    // 1.8, 2.1 and so on up to 4.8. Both outputs stay untouched when no spot on any ring will do.
    for (f32 fRadius = TENT_FIRST_RADIUS; fRadius < TENT_LAST_RADIUS; fRadius += TENT_RADIUS_STEP)
    {
        // Each ring starts at a random angle, so that players do not all get the same spot.
        const f32 fStart = Tevra_Random::ToUnitFloat(Tevra_Random::Next()) * TENT_FULL_TURN;
        for (f32 fAngle = 0.0f; fAngle < TENT_FULL_TURN; fAngle += TENT_ANGLE_STEP)
        {
            const Tevra_Vector_3 xCandidate(xTent.x + fRadius * std::cos(fAngle + fStart), xTent.y - TENT_RISE,
                                            xTent.z + fRadius * std::sin(fAngle + fStart));
            // Without a hook the first candidate is taken unchecked.
            if (rxHooks.pfnCanStandAt && !rxHooks.pfnCanStandAt(xCandidate))
                continue;
            rxPosition = xCandidate;
            // Starts as the spot itself, because GetFacingTarget leaves its argument alone when it
            // returns false. The direction below then runs from the tent through the spot, and the
            // player looks away from the tent.
            Tevra_Vector_3 xTarget = xCandidate;
            GetFacingTarget(xTarget);
            // Measured from the tent and kept level by a zero y. For a target 3 along x and 4
            // along z from it, the length is 5 and the direction (0.6, 0, 0.8).
            Tevra_Vector_3 xDirection(xTarget.x - xTent.x, 0.0f, xTarget.z - xTent.z);
            const f32 fLength = std::sqrt(xDirection.x * xDirection.x + xDirection.z * xDirection.z);
            // A target straight above or below the tent has no level direction; dividing by its
            // zero length would spoil the matrix, so +z is used.
            if (fLength > 0.0f)
                xDirection = Tevra_Vector_3(xDirection.x / fLength, 0.0f, xDirection.z / fLength);
            else
                xDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
            rxOrientation = Tevra_Matrix::Identity;
            rxOrientation.FromDirection(xDirection);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_MPSpawnZone::GetFacingTarget
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_MPSpawnZone::GetFacingTarget(Tevra_Vector_3& rxPoint) const
{
    const s32 iOwner = static_cast<s32>(m_eOwnerTeam);
    // An unowned tent has no side to take. Past this point OtherTeam and the flag tests can rely
    // on a playing team.
    if (iOwner != GLYNT_TEAM_MP_ALPHA && iOwner != GLYNT_TEAM_MP_BETA)
        return false;
    const Tevra_Vector_3 xTent = GetPosition();
    const s32 eGameType = GLYNT_GameContext::GetGameTypeID();
    if (eGameType == GLYNT_GAME_TYPE_CTF || eGameType == GLYNT_GAME_TYPE_FB || eGameType == GLYNT_GAME_TYPE_TTAG)
    {
        const GLYNT_ServerEntity_Pickup* pxNearest = nullptr;
        f32 fNearest = 0.0f;
        for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIt(&GLYNT_ServerEntity_Pickup::GetList(), true);
             !xIt.Done(); xIt.Next())
        {
            const GLYNT_ServerEntity_Pickup* pxPickup = xIt.GetCurrent();
            const s32 iItem = pxPickup->GetItemType();
            if ((iItem != GLYNT_PICKUPITEM_FLAG_BLUE && iItem != GLYNT_PICKUPITEM_FLAG_RED) ||
                pxPickup->IsDestroyPending())
                continue;
            // The owners' flag lying at its own bay needs no attention. Dropped elsewhere it is a
            // target, as is the enemy flag wherever it lies. The exact comparison works because
            // the lifetime is a fixed marker and not a computed value.
            if (FlagTeam(iItem) == iOwner && pxPickup->GetLifetime() == FLAG_AT_BAY_LIFETIME)
                continue;
            const f32 fDistance = SquaredDistance(pxPickup->GetPosition(), xTent);
            if (!pxNearest || fDistance < fNearest)
            {
                pxNearest = pxPickup;
                fNearest = fDistance;
            }
        }
        // A flag exactly at the tent gives no direction, so the search goes on to the carriers.
        if (pxNearest && fNearest > 0.0f)
        {
            rxPoint = pxNearest->GetPosition();
            return true;
        }
        bool bFound = false;
        f32 fCarrier = 0.0f;
        Tevra_Vector_3 xCarrier;
        GLYNT_MPZone::ForEachPlayer([&](const GLYNT_MPZone::Player& rxPlayer) {
            // With no flag to go for, the nearest living teammate who carries something is faced;
            // a negative item means empty hands.
            if (rxPlayer.m_fHealth <= 0.0f || rxPlayer.m_iCarriedItem < 0 || rxPlayer.m_iTeam != iOwner)
                return;
            const f32 fDistance = SquaredDistance(rxPlayer.m_xPosition, xTent);
            if (!bFound || fDistance < fCarrier)
            {
                bFound = true;
                fCarrier = fDistance;
                xCarrier = rxPlayer.m_xPosition;
            }
        });
        if (bFound && fCarrier > 0.0f)
        {
            rxPoint = xCarrier;
            return true;
        }
    }
    else if (eGameType == GLYNT_GAME_TYPE_TKOTH)
    {
        const GLYNT_ServerEntity_MPHillZone* pxNearest = nullptr;
        f32 fNearest = 0.0f;
        for (Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>::Iterator xIt(&GLYNT_ServerEntity_MPHillZone::GetList(),
                                                                          true);
             !xIt.Done(); xIt.Next())
        {
            const GLYNT_ServerEntity_MPHillZone* pxHill = xIt.GetCurrent();
            // Only hills in play count, and not those about to be destroyed.
            if (!pxHill->IsActive() || pxHill->IsDestroyPending())
                continue;
            const f32 fDistance = SquaredDistance(pxHill->GetPosition(), xTent);
            if (!pxNearest || fDistance < fNearest)
            {
                pxNearest = pxHill;
                fNearest = fDistance;
            }
        }
        if (pxNearest && fNearest > 0.0f)
        {
            rxPoint = pxNearest->GetPosition();
            return true;
        }
    }
    else
    {
        // Team deathmatch and the bomb games have nothing to face: a player spawned here looks away from the tent.
        return false;
    }
    // Last resort for the flag games and the hill game when nothing above was found: the other
    // team's bay, if the level has one.
    const GLYNT_ServerEntity_MPFlagBay* pxBay = GLYNT_ServerEntity_MPFlagBay::FindFlagBayOfTeam(OtherTeam(iOwner));
    if (!pxBay)
        return false;
    rxPoint = pxBay->GetPosition();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages and the record
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_MPSpawnZone::SendClientUpdate()
{
    if (!IsActive())
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_MPSpawnZone_UpdateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_MPSpawnZone_UpdateData xData;
    // Owner, capturing team and progress travel packed in a single value, which keeps this
    // repeated message small.
    xData.m_uPacked = GLYNT_MPSpawnZone_UpdateData::Encode(static_cast<s32>(m_eOwnerTeam),
                                                           static_cast<s32>(m_eCapturingTeam), m_fCaptureProgress);
    Tevra_WriteMessageData(*pxMessage, xData);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_MPSpawnZone::WriteCreateMessage(Tevra_Guid uReceiver)
{
    GLYNT_MPSpawnZone_CreateData xData;
    FillZoneCreateData(xData.m_xZone);
    // A new client gets the state unpacked, along with the zone index, which the regular updates
    // leave out.
    xData.m_eOwnerTeam = m_eOwnerTeam;
    xData.m_eCapturingTeam = m_eCapturingTeam;
    xData.m_fCaptureProgress = m_fCaptureProgress;
    xData.m_iZoneIndex = m_iZoneIndex;
    SendCreateRecord(xData, uReceiver);
}

u32 GLYNT_ServerEntity_MPSpawnZone::GetChunkBufferSize() const
{
    // Six values of 4 bytes each: version, owner, capturing team, reserved, capture time and
    // index. It has to change together with WriteChunkBuffer.
    return 24 + GetZoneRecordSize();
}

void GLYNT_ServerEntity_MPSpawnZone::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The index is the tent's place among the level's tents, as a reader that counts them would give it.
    const u32 uReserved = 0;
    const s32 iIndex = CountZonesBefore();
    // ReadChunkBuffer takes the values in this same order. Capture progress is not saved, so a
    // loaded capture begins again at 0.
    rxCursor << CURRENT_VERSION << m_eOwnerTeam << m_eCapturingTeam << uReserved << m_fCaptureTime << iIndex;
    WriteZoneRecord(rxCursor);
}

void GLYNT_ServerEntity_MPSpawnZone::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 uVersion = 0;
    rxCursor >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // A newer version may be laid out differently, so its fields are not read at all.
    if (!Tevra_InputRefusal::Verify(uVersion <= CURRENT_VERSION, "unrecognised chunk buffer version. (%u)",
                                    static_cast<unsigned>(uVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    u32 eOwner = 0;
    u32 eCapturer = 0;
    u32 uReserved = 0;
    f32 fCaptureTime = DEFAULT_CAPTURE_TIME;
    s32 iIndex = 0;
    rxCursor >> eOwner >> eCapturer >> uReserved;
    // Version 0 has no capture time in its record. Reading one there would swallow the index and
    // shift all that follows, so the default set above stands.
    if (uVersion >= 1)
        rxCursor >> fCaptureTime;
    rxCursor >> iIndex;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(eOwner == 0 || eOwner == GLYNT_TEAM_MP_ALPHA || eOwner == GLYNT_TEAM_MP_BETA,
                                    "spawn zone owned by no team (%u)", static_cast<unsigned>(eOwner)) ||
        !Tevra_InputRefusal::Verify(eCapturer == 0 || eCapturer == GLYNT_TEAM_MP_ALPHA ||
                                        eCapturer == GLYNT_TEAM_MP_BETA,
                                    "spawn zone captured by no team (%u)", static_cast<unsigned>(eCapturer)) ||
        !Tevra_InputRefusal::Verify(std::isfinite(fCaptureTime), "spawn zone capture time not a number"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // The spawn zone's fields are set only after this succeeds, so a refused record leaves the
    // owner, the capture and the index as they were.
    if (!ReadZoneRecord(rxCursor))
        return;
    m_eOwnerTeam = eOwner;
    m_eCapturingTeam = eCapturer;
    m_fCaptureProgress = 0.0f;
    m_fCaptureTime = fCaptureTime;
    m_iZoneIndex = iIndex;
    // Has to follow ReadZoneRecord, which sets the radius from the record; for a spawn zone this
    // fixed one replaces it.
    SetRadius(RECORD_RADIUS);
    SetTent();
}
