// GLYNT_Dynamics_System: the vehicle contacts (the cache of a vehicle's polygons and freeing actors from them).

#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Dynamics/GLYNT_VehicleContactWorld.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

namespace
{
const GLYNT_VehicleContactWorld* s_pxVehicleContactWorld = nullptr;
bool s_bVehicleCacheFilled = false;
u32 s_uVehicleCacheRefill = 0;
u32 s_iNumFilledPolys = 0;
s32 s_aiPlayerHandles[GLYNT_Dynamics_System::uGLYNT_VEHICLE_MAX_NUM_PLAYERS] = {};
u32 s_uNumPlayerHandles = 0;

constexpr s32 STANDING_BOX = 0;
constexpr s32 CROUCHED_BOX = 4;
constexpr u32 NUM_FREEING_STEPS = 16;
// Small steps up and aside (negative y is up), tried in order.
const Tevra_Vector_3 FREEING_STEPS[NUM_FREEING_STEPS] = {
    {0.0f, -0.025f, 0.0f}, {0.0f, -0.05f, 0.0f},  {0.05f, -0.02f, 0.0f}, {-0.05f, -0.02f, 0.0f},
    {0.0f, -0.02f, 0.05f}, {0.0f, -0.02f, -0.05f}, {0.0f, -0.1f, 0.0f},   {0.1f, -0.04f, 0.0f},
    {-0.1f, -0.04f, 0.0f}, {0.0f, -0.04f, 0.1f},   {0.0f, -0.04f, -0.1f}, {0.0f, -0.2f, 0.0f},
    {0.0f, -0.35f, 0.0f},  {0.0f, -0.5f, 0.0f},    {0.0f, -0.7f, 0.0f},   {0.0f, -0.9f, 0.0f}};

Tevra_BoundingBox MovedBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOffset)
{
    Tevra_BoundingBox xMoved = xBox;
    xMoved.Translate(xOffset);
    return xMoved;
}

// The vehicle and, through the seats, every vehicle seated on it: each once, however the seats name one another.
u32 CollectSeatedVehicles(Tevra_Guid uVehicle, Tevra_Guid (&auVehicles)[GLYNT_Dynamics_System::MAX_VEHICLES_GATHERED])
{
    u32 uCount = 0;
    if (uVehicle == TEVRA_GUID_UNREGISTERED)
        return 0;
    auVehicles[uCount++] = uVehicle;
    for (u32 uNext = 0; uNext < uCount && s_pxVehicleContactWorld; ++uNext)
    {
        const s32 iSeats = s_pxVehicleContactWorld->GetNumSeats(auVehicles[uNext]);
        for (s32 iSeat = 0; iSeat < iSeats; ++iSeat)
        {
            const Tevra_Guid uOccupant = s_pxVehicleContactWorld->GetSeatOccupant(auVehicles[uNext], iSeat);
            if (uOccupant == TEVRA_GUID_UNREGISTERED || !s_pxVehicleContactWorld->IsVehicle(uOccupant))
                continue;
            bool bSeen = false;
            for (u32 u = 0; u < uCount && !bSeen; ++u)
                bSeen = auVehicles[u] == uOccupant;
            if (bSeen)
                continue;
            if (!TEVRA_VERIFY(uCount < GLYNT_Dynamics_System::MAX_VEHICLES_GATHERED, "Too many seated vehicles"))
                return uCount;
            auVehicles[uCount++] = uOccupant;
        }
    }
    return uCount;
}

// The seated NPCs' blocks (the actor's own left out) and those of the vehicles seated on the first.
void GatherSeatedActors(const Tevra_Guid* puVehicles, u32 uVehicles, s32 iActorBlockID)
{
    if (!s_pxVehicleContactWorld)
        return;
    for (u32 u = 0; u < uVehicles; ++u)
    {
        if (u > 0)
            Tevra_Dynamics_System::GatherCollisionPolygons(s_pxVehicleContactWorld->GetBlock(puVehicles[u]));
        const s32 iSeats = s_pxVehicleContactWorld->GetNumSeats(puVehicles[u]);
        for (s32 iSeat = 0; iSeat < iSeats; ++iSeat)
        {
            const Tevra_Guid uOccupant = s_pxVehicleContactWorld->GetSeatOccupant(puVehicles[u], iSeat);
            if (uOccupant == TEVRA_GUID_UNREGISTERED || s_pxVehicleContactWorld->IsVehicle(uOccupant))
                continue;
            const Tevra_Dynamic_Object* pxBlock = s_pxVehicleContactWorld->GetBlock(uOccupant);
            if (pxBlock && pxBlock->GetID() != iActorBlockID)
                Tevra_Dynamics_System::GatherCollisionPolygons(pxBlock);
        }
    }
}

// Every live player riding one of the vehicles (or getting into one), but the ignored block and excluded ones.
void GatherPlayersInVehicles(const Tevra_Guid* puVehicles, u32 uVehicles, s32 iIgnoredBlockID)
{
    TEVRA_ASSERT(s_uNumPlayerHandles == 0, "Number of player handles is non-zero");
    s_uNumPlayerHandles = 0;
    if (!s_pxVehicleContactWorld)
        return;
    const u32 uPlayers = s_pxVehicleContactWorld->GetNumPlayers();
    for (u32 uPlayer = 0; uPlayer < uPlayers; ++uPlayer)
    {
        const Tevra_Dynamic_Object* pxBlock = nullptr;
        Tevra_Guid uRiding = TEVRA_GUID_UNREGISTERED, uEntering = TEVRA_GUID_UNREGISTERED;
        if (!s_pxVehicleContactWorld->GetPlayer(uPlayer, pxBlock, uRiding, uEntering) || !pxBlock ||
            pxBlock->IsExcluded() || pxBlock->GetID() == iIgnoredBlockID)
            continue;
        bool bOnBoard = false;
        for (u32 u = 0; u < uVehicles && !bOnBoard; ++u)
            bOnBoard = (uRiding != TEVRA_GUID_UNREGISTERED && uRiding == puVehicles[u]) ||
                       (uEntering != TEVRA_GUID_UNREGISTERED && uEntering == puVehicles[u]);
        if (!bOnBoard)
            continue;
        if (!TEVRA_VERIFY(s_uNumPlayerHandles < GLYNT_Dynamics_System::uGLYNT_VEHICLE_MAX_NUM_PLAYERS,
                          "Increase uGLYNT_VEHICLE_MAX_NUM_PLAYERS"))
            continue;
        Tevra_Dynamics_System::GatherCollisionPolygons(pxBlock);
        s_aiPlayerHandles[s_uNumPlayerHandles++] = pxBlock->GetID();
    }
}
} // namespace

void GLYNT_Dynamics_System::SetVehicleContactWorld(const GLYNT_VehicleContactWorld* pxWorld)
{
    s_pxVehicleContactWorld = pxWorld;
    ClearCollisionResult();
}

void GLYNT_Dynamics_System::ClearCollisionResult()
{
    s_bVehicleCacheFilled = false;
    s_iNumFilledPolys = 0;
    s_uNumPlayerHandles = 0;
}

void GLYNT_Dynamics_System::ForgetPlayer(s32 iBlockID)
{
    for (u32 u = 0; u < s_uNumPlayerHandles; ++u)
        if (s_aiPlayerHandles[u] == iBlockID)
        {
            ClearCollisionResult();
            return;
        }
}

// Valid while nothing has emptied the candidates since they were filled: the same count after another gathering
// is not enough.
bool GLYNT_Dynamics_System::IsVehicleCacheValid()
{
    return s_bVehicleCacheFilled && s_uVehicleCacheRefill == Tevra_Dynamics_System::GetCandidateRefills() &&
           s_iNumFilledPolys == Tevra_Dynamics_System::GetCandidateCount();
}

u32 GLYNT_Dynamics_System::GetNumPlayerHandles()
{
    return s_uNumPlayerHandles;
}

u32 GLYNT_Dynamics_System::GatherVehiclePolygons(const Tevra_Dynamic_Object* pxVehicle, Tevra_Guid uVehicle,
                                                 s32 iActorBlockID)
{
    ForgetPlayer(iActorBlockID);
    if (IsVehicleCacheValid())
        return Tevra_Dynamics_System::GetCandidateCount();
    Tevra_Dynamics_System::EmptyCandidates();
    Tevra_Dynamics_System::GatherCollisionPolygons(pxVehicle);
    Tevra_Guid auVehicles[MAX_VEHICLES_GATHERED];
    const u32 uVehicles = CollectSeatedVehicles(uVehicle, auVehicles);
    GatherSeatedActors(auVehicles, uVehicles, iActorBlockID);
    s_uNumPlayerHandles = 0;
    GatherPlayersInVehicles(auVehicles, uVehicles, iActorBlockID);
    s_bVehicleCacheFilled = true;
    s_iNumFilledPolys = Tevra_Dynamics_System::GetCandidateCount();
    s_uVehicleCacheRefill = Tevra_Dynamics_System::GetCandidateRefills();
    return s_iNumFilledPolys;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_System::GatherVehicleContactPolygons
//   Before a vehicle puts an actor down: a fresh gathering (a vehicle left out of collision gives only what sits on
//   it), plus the block of the vehicle it is mounted in, when there is one; the cache then holds all of it, so that
//   the placement that follows does not gather again.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Dynamics_System::GatherVehicleContactPolygons(const Tevra_Dynamic_Object* pxBlock, Tevra_Guid uVehicle,
                                                        s32 iActorBlockID)
{
    if (!TEVRA_VERIFY(pxBlock, "Error null dynamics block"))
        return 0;
    ClearCollisionResult();
    Tevra_Dynamics_System::EmptyCandidates();
    if (!pxBlock->IsExcluded())
    {
        GatherVehiclePolygons(pxBlock, uVehicle, iActorBlockID);
    }
    else
    {
        Tevra_Guid auVehicles[MAX_VEHICLES_GATHERED];
        const u32 uVehicles = CollectSeatedVehicles(uVehicle, auVehicles);
        GatherSeatedActors(auVehicles, uVehicles, iActorBlockID);
        GatherPlayersInVehicles(auVehicles, uVehicles, iActorBlockID);
    }
    if (uVehicle != TEVRA_GUID_UNREGISTERED)
    {
        const Tevra_Dynamic_Object* pxParent =
            s_pxVehicleContactWorld ? s_pxVehicleContactWorld->GetBlock(uVehicle) : nullptr;
        if (TEVRA_VERIFY(pxParent, "No parent vehicle"))
        {
            Tevra_Dynamics_System::GatherCollisionPolygons(pxParent);
            s_bVehicleCacheFilled = true;
            s_iNumFilledPolys = Tevra_Dynamics_System::GetCandidateCount();
            s_uVehicleCacheRefill = Tevra_Dynamics_System::GetCandidateRefills();
        }
    }
    // A vehicle left out of collision with nothing on it gathers nothing: the actor it puts down is then free
    // wherever he goes. A player leaving a turret can bring this about, so it is no fault to report.
    return Tevra_Dynamics_System::GetCandidateCount();
}

bool GLYNT_Dynamics_System::BoxTouchesPolygon(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOffset,
                                              const Tevra_CollisionPolygon* pxPolygon)
{
    if (!TEVRA_VERIFY(pxPolygon, "NULL polygon pointer"))
        return false;
    return Tevra_Dynamics_System::BoxIntersectsPolygon(*pxPolygon, MovedBox(xBox, xOffset));
}

bool GLYNT_Dynamics_System::BoxTouchesPolygons(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xOffset,
                                               const Tevra_CollisionPolygon* pxPolygon)
{
    const Tevra_BoundingBox xMoved = MovedBox(xBox, xOffset);
    if (pxPolygon && Tevra_Dynamics_System::BoxIntersectsPolygon(*pxPolygon, xMoved))
        return true;
    return FirstTouchingPolygon(xMoved) != nullptr;
}

const Tevra_CollisionPolygon* GLYNT_Dynamics_System::FirstTouchingPolygon(const Tevra_BoundingBox& xBox)
{
    const Tevra_CollisionPolygon* pxCandidates = Tevra_Dynamics_System::GetCandidates();
    const u32 uCount = Tevra_Dynamics_System::GetCandidateCount();
    for (u32 u = 0; u < uCount && pxCandidates; ++u)
        if (Tevra_Dynamics_System::BoxIntersectsPolygon(pxCandidates[u], xBox))
            return &pxCandidates[u];
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Dynamics_System::FreeActorFromVehicle
//   First the sixteen small steps; then up to four rounds along the touching polygon's normal (or against it), each
//   with half the reach of the last, bisecting for the shortest free move; a standing actor that stays stuck is
//   made a crouching one and tried again.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Dynamics_System::FreeActorFromVehicle(Tevra_Vector_3& rxPosition, Tevra_Dynamic_Object* pxActor,
                                                 const Tevra_Dynamic_Object* pxVehicle, Tevra_Guid uVehicle)
{
    for (u32 uAttempt = 0; uAttempt < 2; ++uAttempt)
    {
        if (!pxActor || !pxVehicle || !pxActor->GetCollisionObject())
            return false;
        GatherVehiclePolygons(pxVehicle, uVehicle, pxActor->GetID());
        Tevra_BoundingBox xBox = MovedBox(pxActor->GetCollisionObject()->GetBox(), rxPosition);
        const Tevra_CollisionPolygon* pxTouching = FirstTouchingPolygon(xBox);
        if (!pxTouching)
            return true;
        for (const Tevra_Vector_3& rxStep : FREEING_STEPS)
            if (!BoxTouchesPolygons(xBox, rxStep, pxTouching))
            {
                rxPosition += rxStep;
                return true;
            }
        f32 fReach = 0.55f;
        for (u32 uRound = 0; uRound < 4; ++uRound, fReach *= 0.5f)
        {
            Tevra_Vector_3 xNormal = pxTouching->m_xNormal;
            if (BoxTouchesPolygon(xBox, xNormal * fReach, pxTouching))
            {
                xNormal = xNormal * -1.0f;
                if (BoxTouchesPolygon(xBox, xNormal * fReach, pxTouching))
                    break;
            }
            f32 fLow = 0.0f, fHigh = fReach;
            for (u32 uHalving = 0; uHalving < 8; ++uHalving)
            {
                const f32 fMiddle = 0.5f * (fLow + fHigh);
                if (BoxTouchesPolygon(xBox, xNormal * fMiddle, pxTouching))
                    fLow = fMiddle;
                else
                    fHigh = fMiddle;
            }
            rxPosition += xNormal * fHigh;
            xBox.Translate(xNormal * fHigh);
            pxTouching = FirstTouchingPolygon(xBox);
            if (!pxTouching)
                return true;
        }
        Tevra_Collision_Object* pxStanding = GLYNT_BoundingBox_System::GetBoundingBox(STANDING_BOX);
        if (uAttempt > 0 || !pxStanding || pxActor->GetCollisionObject() != pxStanding)
            return false;
        pxActor->SetCollisionObject(GLYNT_BoundingBox_System::GetBoundingBox(CROUCHED_BOX));
    }
    return false;
}
