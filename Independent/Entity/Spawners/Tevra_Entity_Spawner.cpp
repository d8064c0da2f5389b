/*
 * Chooses places to spawn at and reads and writes the spawners' records. The base offers its own
 * position; the two derived kinds pick one candidate, put it through their tests and return false
 * when it fails, so a caller has to be ready for no place at all. IsClear is the last test both
 * share. Derived records put their own data ahead of the base record, so their readers hold it in
 * locals until ReadBase has succeeded. The waypoint search and its camera distance are file-wide
 * and shared by all target spawners.
 */
#include "Independent/Entity/Spawners/Tevra_Entity_Spawner.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/World/Tevra_Module_System.h"

#include <cmath>

namespace
{
bool IsSpawnNumber(const Tevra_Vector_3& xPoint)
{
    return std::isfinite(xPoint.x) && std::isfinite(xPoint.y) && std::isfinite(xPoint.z);
}
} // namespace

// The GUID is unused because Tevra_Entity_Server is a virtual base: the most derived class
// constructs it, so a concrete spawner has to pass the GUID there itself.
Tevra_Entity_Spawner::Tevra_Entity_Spawner(Tevra_Guid uGuid)
{
    (void)uGuid;
}

// Only the flag changes here. GetSpawnPosition does not look at it, so a concrete Update that
// should pause while inactive has to ask IsActive.
bool Tevra_Entity_Spawner::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
        m_bActive = true;
        return true;
    case TEVRA_MSG_DEACTIVATE:
        m_bActive = false;
        return true;
    default:
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    }
}

// Does not call IsClear, so the base offers its position even when an object stands on it.
bool Tevra_Entity_Spawner::GetSpawnPosition(Tevra_Vector_3& rxPosition)
{
    rxPosition = m_xPosition;
    return true;
}

bool Tevra_Entity_Spawner::IsClear(const Tevra_Vector_3& xPoint)
{
    for (Tevra_HashedList<Tevra_ServerEntity_PhysicalObject>::Iterator xIterator(&Tevra_ServerEntity_PhysicalObject::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const Tevra_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        // Objects that are dead or about to go do not block a spawn.
        if (pxObject->IsDestroyPending() || pxObject->GetHealth() <= 0.0f)
            continue;
        const Tevra_Vector_3 xOffset = pxObject->GetPosition() - xPoint;
        // Compares squared distances, height included. An offset of (1, 0, 1.5) gives 3.25 and
        // blocks; exactly 2 m gives 4 and does not, as the test is strict.
        if (xOffset.DotProduct(xOffset) < CLEARANCE_SQUARED)
            return false;
    }
    return true;
}

void Tevra_Entity_Spawner::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Twelve values of four bytes make the 48 of CHUNK_BYTES. The constant 0 fills the slot that
    // ReadBase reads into iReserved and drops.
    rxCursor << CURRENT_VERSION << static_cast<u32>(m_bActive ? 1u : 0u) << m_aiParameters[0] << m_aiParameters[1]
             << m_aiParameters[2] << m_aiParameters[3] << static_cast<s32>(0) << m_fParameter5 << m_fParameter6
             << m_xPosition.x << m_xPosition.y << m_xPosition.z;
}

// Works all or nothing: members change only after every value has been read and checked, and false
// means the spawner is as it was.
bool Tevra_Entity_Spawner::ReadBase(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion, "Unhandled spawner version"))
        return false;
    u32 uFlags = 0;
    // These starting values matter for version 0, which lacks the last two: the third becomes 1
    // and the fourth keeps what the spawner already has.
    s32 aiParameters[4] = {m_aiParameters[0], m_aiParameters[1], 1, m_aiParameters[3]};
    s32 iReserved = 0;
    f32 fParameter5 = 0.0f, fParameter6 = 0.0f;
    Tevra_Vector_3 xPosition;
    rxCursor >> uFlags >> aiParameters[0] >> aiParameters[1];
    // The newer values sit in the middle of the record, so they have to be read before the floats;
    // otherwise parameter 5 would take the bytes of parameter 3.
    if (iVersion >= 1)
        rxCursor >> aiParameters[2] >> aiParameters[3] >> iReserved;
    rxCursor >> fParameter5 >> fParameter6 >> xPosition.x >> xPosition.y >> xPosition.z;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    if (!std::isfinite(fParameter5) || !std::isfinite(fParameter6) || !IsSpawnNumber(xPosition))
    {
        Tevra_InputRefusal::Report("spawner %u: a value that is not a number", static_cast<unsigned>(GetGuid()));
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    m_bActive = (uFlags & 1u) != 0;
    for (u32 u = 0; u < 4; ++u)
        m_aiParameters[u] = aiParameters[u];
    m_fParameter5 = fParameter5;
    m_fParameter6 = fParameter6;
    m_xPosition = xPosition;
    return true;
}

void Tevra_Entity_Spawner::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // The result can be dropped because a refusal stays marked on the stream.
    ReadBase(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_TargetSpawner
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Null until SetWaypointSearch is called; until then GetSpawnPosition of a target spawner returns
// false.
Tevra_Entity_TargetSpawner::WaypointSearch s_pfnSpawnerWaypointSearch = nullptr;
// The searching spawner's camera distance, for the waypoint test (the search takes a plain function).
f32 s_fSpawnerCameraDistance = 5.0f;

// Taken when, of the active cameras in order, the first not within the camera distance of it (across the ground)
// has it behind; a camera that near refuses it at once.
bool IsWaypointBehindACamera(const Tevra_Vector_3& xWaypoint)
{
    // The order of the cameras matters: the first one that is too near, or has the waypoint behind
    // it, decides. A waypoint in front of one camera goes on to the next, so it can still be taken
    // by a later camera.
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
    {
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCamera(u);
        if (!rxCamera.m_bActive)
            continue;
        const f32 fX = xWaypoint.x - rxCamera.m_xPosition.x;
        const f32 fZ = xWaypoint.z - rxCamera.m_xPosition.z;
        // Height is left out and the limit itself counts as near: with a distance of 5, an offset
        // of 3 and 4 gives 25 against 25 and is refused.
        if (fX * fX + fZ * fZ <= s_fSpawnerCameraDistance * s_fSpawnerCameraDistance)
            return false;
        // The orientation's third column is the view axis.
        const Tevra_Matrix& rxAxes = rxCamera.m_xOrientation;
        // A negative dot product means more than a right angle away from the view axis across the
        // ground. A waypoint exactly to the side gives 0 and is not behind.
        if (fX * rxAxes.Get(0, 2) + fZ * rxAxes.Get(2, 2) < 0.0f)
            return true;
    }
    // Also the answer when no camera is active, so no waypoint is taken then.
    return false;
}
} // namespace

void Tevra_Entity_TargetSpawner::SetWaypointSearch(WaypointSearch pfnSearch)
{
    s_pfnSpawnerWaypointSearch = pfnSearch;
}

Tevra_Entity_TargetSpawner::Tevra_Entity_TargetSpawner(Tevra_Guid uGuid) : Tevra_Entity_Spawner(uGuid)
{
}

void Tevra_Entity_TargetSpawner::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << TARGET_VERSION << m_uTarget << m_fRadius << m_fCameraDistance;
    Tevra_Entity_Spawner::WriteChunkBuffer(rxCursor);
}

void Tevra_Entity_TargetSpawner::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, TARGET_VERSION, iVersion, "Unhandled target spawner version"))
        return;
    u32 uTarget = 0;
    // Version 0 has no camera distance and gets 5.
    f32 fRadius = 0.0f, fCameraDistance = 5.0f;
    rxCursor >> uTarget >> fRadius;
    if (iVersion >= 1)
        rxCursor >> fCameraDistance;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!std::isfinite(fRadius) || !std::isfinite(fCameraDistance))
    {
        Tevra_InputRefusal::Report("spawner %u: a value that is not a number", static_cast<unsigned>(GetGuid()));
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // The target's values wait for the base record, so a bad base leaves the old target, radius
    // and distance in place.
    if (!ReadBase(rxCursor))
        return;
    SetTarget(uTarget, fRadius, fCameraDistance);
}

bool Tevra_Entity_TargetSpawner::GetSpawnPosition(Tevra_Vector_3& rxPosition)
{
    // The target is looked up by GUID on each call, so no pointer to it is kept that could outlive
    // it.
    const Tevra_ServerEntity_PhysicalObject* pxTarget = Tevra_ServerEntity_PhysicalObject::GetList().FindObject(m_uTarget);
    if (!pxTarget || !s_pfnSpawnerWaypointSearch)
        return false;
    const Tevra_Vector_3 xCentre = pxTarget->GetPosition();
    // The radius is half the side of a cube, not a sphere: with 30, a corner of the box lies about
    // 52 from the target.
    const Tevra_Vector_3 xReach(m_fRadius, m_fRadius, m_fRadius);
    Tevra_BoundingBox xBox;
    xBox.AddPoint(xCentre - xReach);
    xBox.AddPoint(xCentre + xReach);
    // Set before each search, since another target spawner may have left its own distance here.
    s_fSpawnerCameraDistance = m_fCameraDistance;
    Tevra_Vector_3 xWaypoint;
    // The search ends at the first waypoint the test takes. If that one is not clear the call
    // fails without trying another, and rxPosition stays untouched.
    if (!s_pfnSpawnerWaypointSearch(xBox, IsWaypointBehindACamera, xWaypoint) || !IsClear(xWaypoint))
        return false;
    rxPosition = xWaypoint;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PointListSpawner
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity_PointListSpawner::Tevra_Entity_PointListSpawner(Tevra_Guid uGuid) : Tevra_Entity_Spawner(uGuid)
{
}

void Tevra_Entity_PointListSpawner::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The loops below go by m_uCount and not the vectors' sizes, because SetNumberOfPoints can
    // lower the count and leave the vectors longer. With 3 points the record takes 12 + 36 + 12 +
    // 48 = 108 bytes.
    rxCursor << LIST_VERSION << m_uCount << static_cast<u32>(m_bCheckVisibility ? 1u : 0u);
    for (u32 u = 0; u < m_uCount; ++u)
        rxCursor << m_xPoints[u].x << m_xPoints[u].y << m_xPoints[u].z;
    for (u32 u = 0; u < m_uCount; ++u)
        rxCursor << m_xModules[u];
    Tevra_Entity_Spawner::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity_PointListSpawner::ReadChunkBuffer
//   The version decides the layout: one this reader does not know is refused rather than read with the old count.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity_PointListSpawner::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, LIST_VERSION, iVersion, "Unhandled version"))
        return;
    u32 uCount = 0, uCheck = 1;
    rxCursor >> uCount;
    if (iVersion >= 1)
        rxCursor >> uCheck;
    // The 16 is the size of one point with its module, 12 + 4 bytes. The count has to pass before
    // it sizes the vectors below, so a wild count cannot ask for a huge allocation.
    if (Tevra_EntityRecord::IsRefused(rxCursor) || !Tevra_EntityRecord::CheckCount(rxCursor, uCount, 16, "spawn point"))
        return;
    std::vector<Tevra_Vector_3> xPoints(uCount);
    std::vector<s32> xModules(uCount);
    for (Tevra_Vector_3& rxPoint : xPoints)
        rxCursor >> rxPoint.x >> rxPoint.y >> rxPoint.z;
    for (s32& riModule : xModules)
        rxCursor >> riModule;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    for (const Tevra_Vector_3& rxPoint : xPoints)
        if (!IsSpawnNumber(rxPoint))
        {
            Tevra_InputRefusal::Report("spawner %u: a point that is not a number", static_cast<unsigned>(GetGuid()));
            Tevra_EntityRecord::Refuse(rxCursor);
            return;
        }
    // Comes before the moves so that a bad base record leaves the old list whole.
    if (!ReadBase(rxCursor))
        return;
    m_xPoints = std::move(xPoints);
    m_xModules = std::move(xModules);
    m_uCount = uCount;
    m_bCheckVisibility = (uCheck & 1u) != 0;
}

bool Tevra_Entity_PointListSpawner::GetSpawnPosition(Tevra_Vector_3& rxPosition)
{
    // Also keeps the modulo below from dividing by zero.
    if (m_uCount == 0)
        return false;
    // The lowest bit of the random number is dropped before the modulo: 15 becomes 7, and with 4
    // points that picks index 3.
    const u32 uIndex = (Tevra_Random::Next() / 2) % m_uCount;
    const Tevra_Vector_3& rxPoint = m_xPoints[uIndex];
    if (m_bCheckVisibility)
    {
        // A reference, so the module found is stored back and serves as the hint the next time
        // this point is drawn.
        s32& riModule = m_xModules[uIndex];
        riModule = Tevra_Module_System::IsPointInModule(rxPoint, riModule);
        // A negative module means the point lies in none; it then counts as unseen and goes on to
        // the clearance test.
        if (riModule >= 0 && Tevra_Module_System::IsModuleVisibleInAnyCamera(riModule))
            return false;
    }
    if (!IsClear(rxPoint))
        return false;
    rxPosition = rxPoint;
    return true;
}

void Tevra_Entity_PointListSpawner::SetNumberOfPoints(u32 uCount)
{
    // Points past a lowered count do not come back: going from 5 to 3 and then to 4 gives index 3
    // the spawner's own position, as only the first m_uCount entries are copied below.
    if (uCount <= m_uCount)
    {
        m_uCount = uCount;
        return;
    }
    const Tevra_Vector_3& rxOwn = GetSpawnerPosition();
    // The new points share one place, so the module is looked up once, with -1 as there is no hint
    // yet.
    const s32 iModule = Tevra_Module_System::IsPointInModule(rxOwn, -1);
    std::vector<Tevra_Vector_3> xPoints(uCount, rxOwn);
    std::vector<s32> xModules(uCount, iModule);
    for (u32 u = 0; u < m_uCount; ++u)
    {
        xPoints[u] = m_xPoints[u];
        xModules[u] = m_xModules[u];
    }
    m_xPoints = std::move(xPoints);
    m_xModules = std::move(xModules);
    m_uCount = uCount;
}
