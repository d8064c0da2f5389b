#pragma once
// Tevra_Entity_Spawner: the engine's base of the server entities that make other entities at a chosen place. It
// keeps the common spawn data, answers activation, saves itself and chooses a spawn position; what is spawned and
// when is the concrete kind's (its Update). No kind of this program derives one, and no factory makes them.
//   the base                     spawns at its own position
//   Tevra_Entity_TargetSpawner     a navigation waypoint near its target that lies behind a camera, clear of live
//                                  objects
//   Tevra_Entity_PointListSpawner  a random point of its list (optionally one no camera sees), clear of live objects
//
// Messages: ACTIVATE sets the active flag, DEACTIVATE clears it; others go to the server entity.
//
// Records (level files and saved games, the same layout), little-endian:
//   base         s32 1; u32 flags (bit 0 active); s32 parameters 1, 2, 3, 4; s32 0; f32 parameters 5, 6; f32 x 3
//                position. Version 0 (read only): s32 0; flags; parameters 1, 2, 5, 6; position (parameter 3
//                becomes 1, parameter 4 stays).
//   target       s32 version; version 1: u32 target GUID, f32 radius, f32 camera distance; version 0: target GUID,
//                radius (camera distance 5); the base record.
//   point list   s32 version; version 1: u32 point count, u32 check (bit 0: only points no camera sees); version
//                0: point count (check on); the points (f32 x 3 each); one s32 module hint per point; the base record.
// Another version, a count the record cannot hold or a value that is not a number is refused whole; nothing is
// read past it.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

#include <vector>

class Tevra_Entity_Spawner : public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 1;
    static constexpr u32 CHUNK_BYTES = 48;
    static constexpr f32 CLEARANCE_SQUARED = 4.0f;

    explicit Tevra_Entity_Spawner(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override = 0;

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream&) const override {}

    void SetSpawnParameter2(s32 iValue) { m_aiParameters[1] = iValue; }
    // The place to spawn at; false for none.
    virtual bool GetSpawnPosition(Tevra_Vector_3& rxPosition);

    // True when no server physical object with health above 0 stands within 2 m of the point.
    static bool IsClear(const Tevra_Vector_3& xPoint);

    bool IsActive() const { return m_bActive; }
    s32 GetParameter(u32 uIndex) const { return uIndex < 4 ? m_aiParameters[uIndex] : 0; }
    f32 GetParameter5() const { return m_fParameter5; }
    f32 GetParameter6() const { return m_fParameter6; }
    const Tevra_Vector_3& GetSpawnerPosition() const { return m_xPosition; }
    void SetSpawnerPosition(const Tevra_Vector_3& xPosition) { m_xPosition = xPosition; }

protected:
    bool ReadBase(Tevra_Chunk_Stream& rxCursor);

private:
    bool m_bActive = false;
    s32 m_aiParameters[4] = {0, 0, 1, 0};
    f32 m_fParameter5 = 1.0f;
    f32 m_fParameter6 = 0.0f;
    Tevra_Vector_3 m_xPosition;
};

class Tevra_Entity_TargetSpawner : public Tevra_Entity_Spawner
{
public:
    static constexpr s32 TARGET_VERSION = 1;
    static constexpr Tevra_Guid NO_TARGET = 999;

    // True takes the waypoint at that place and ends the search.
    using WaypointTest = bool (*)(const Tevra_Vector_3& xWaypoint);
    // Walks the level's waypoints whose boxes overlap the box, in the graph's order, until the test takes one:
    // true with its place, false when none was taken. The navigation graph lies above the entities, so the
    // engine's start-up gives the search; without one no waypoint is ever found.
    using WaypointSearch = bool (*)(const Tevra_BoundingBox& xBox, WaypointTest pfnTest, Tevra_Vector_3& rxFound);
    static void SetWaypointSearch(WaypointSearch pfnSearch);

    explicit Tevra_Entity_TargetSpawner(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    u32 GetChunkBufferSize() const override { return 16 + CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // A waypoint within the radius of the target (box around it) that the first active camera not too near it
    // has behind it; none without the target, without such a waypoint, or when a live object stands within 2 m.
    bool GetSpawnPosition(Tevra_Vector_3& rxPosition) override;

    Tevra_Guid GetTarget() const { return m_uTarget; }
    f32 GetRadius() const { return m_fRadius; }
    f32 GetCameraDistance() const { return m_fCameraDistance; }
    void SetTarget(Tevra_Guid uTarget, f32 fRadius, f32 fCameraDistance)
    {
        m_uTarget = uTarget;
        m_fRadius = fRadius;
        m_fCameraDistance = fCameraDistance;
    }

private:
    Tevra_Guid m_uTarget = NO_TARGET;
    f32 m_fRadius = 30.0f;
    f32 m_fCameraDistance = 5.0f;
};

class Tevra_Entity_PointListSpawner : public Tevra_Entity_Spawner
{
public:
    static constexpr s32 LIST_VERSION = 1;

    explicit Tevra_Entity_PointListSpawner(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    u32 GetChunkBufferSize() const override { return 60 + 16 * GetNumberOfPoints(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // A random point of the list: none without points, when the check is on and a camera sees its module, or
    // when a live object stands within 2 m of it.
    bool GetSpawnPosition(Tevra_Vector_3& rxPosition) override;
    // Fewer: the count drops (the points stay). More: new points at the spawner's own place.
    void SetNumberOfPoints(u32 uCount);

    u32 GetNumberOfPoints() const { return m_uCount; }
    void SetPoint(u32 uIndex, const Tevra_Vector_3& xPoint)
    {
        if (uIndex < m_uCount)
            m_xPoints[uIndex] = xPoint;
    }
    const Tevra_Vector_3& GetPoint(u32 uIndex) const { return m_xPoints[uIndex]; }
    bool ChecksVisibility() const { return m_bCheckVisibility; }

private:
    std::vector<Tevra_Vector_3> m_xPoints;
    std::vector<s32> m_xModules;
    u32 m_uCount = 0;
    bool m_bCheckVisibility = true;
};
