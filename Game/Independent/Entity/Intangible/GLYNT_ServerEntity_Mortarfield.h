#pragma once
// GLYNT_ServerEntity_Mortarfield (classification 0x801F): while active, shells land on a set of impact points.
// Random shells come at random intervals (the first after half an interval) on a random point; a careful field
// holds a shell back for 0.3 s while anyone who is not a civilian (team 2) stands within 9 m of the point. An
// aggressive field also aims at players: a placed, living player within 2 m of a point gets a shell on that point
// and dies when it lands, wherever he has run. Each shell announces itself to the clients (the smoke-trail
// message, kind 12) and lands 0.88 s later with an explosion of type 12 (area damage, no owner). At most four shells
// fly at once; further requests are dropped. Shells in the air land even after the field is switched off.
//
// The interval: 1 + r x (max(2, 2 x mean - 1) - 1), r uniform in [0, 1): a mean of 5 gives [1, 9), 1 gives [1, 2).
// Aggression 0..1: the rate of aiming at players (0 never), and the chance of leaving out the friendly check
// (1 never checks). A duration above 0 switches the field off after that many active seconds.
//
// Record (level files and saved games), little-endian:
//   0   u32 version 0
//   4   u32 number of impact points
//   8   f32 elapsed     12  f32 shot timer     16  f32 duration     20  f32 mean interval     24  f32 aggression
//   28  number x (f32 x, f32 y, f32 z)
//   ..  number bytes of material types (below 16), zero bytes up to a multiple of 4
//   ..  the activatable's header (its active flag)
// Another version is reported and nothing more is read: the field keeps its defaults and has no points. The number
// is checked against the bytes the record holds before anything is made for it (a record that cannot hold it is
// refused); 1000 or more is reported as unexpected and used. A material of 16 or more is reported and kept: the
// materials are carried through the record only.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

#include <vector>

class GLYNT_ServerEntity_PhysicalObject;

class GLYNT_ServerEntity_Mortarfield : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr u32 MAX_SHELLS = 4;
    static constexpr u32 EXPECTED_MAX_POINTS = 1000;
    static constexpr u32 NUM_MATERIAL_TYPES = 16;
    static constexpr u32 OWN_HEADER_BYTES = 28;
    static constexpr u32 POINT_BYTES = 12;
    static constexpr u32 EXPLOSION = 12;
    static constexpr u32 TRAIL_KIND = 12;
    static constexpr f32 FLIGHT_TIME = 0.88f;
    static constexpr f32 BOUNDS_MARGIN = 2.0f;
    static constexpr f32 TARGET_DISTANCE = 2.0f;
    static constexpr f32 FRIENDLY_DISTANCE = 9.0f;
    static constexpr f32 FRIENDLY_HOLD = 0.3f;
    static constexpr f32 MAX_TARGET_CHANCE = 0.2f;
    static constexpr s32 CIVILIAN_TEAM = 2;
    static constexpr f32 DEFAULT_MEAN_INTERVAL = 5.0f;

    struct Shell
    {
        f32 fTime = 0.0f; // to impact; 0: a free slot
        u32 uPoint = 0;
        Tevra_Guid uTarget = 999;
    };

    explicit GLYNT_ServerEntity_Mortarfield(Tevra_Guid uGuid);
    ~GLYNT_ServerEntity_Mortarfield() override;

    void Update() override;
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    // A random interval between shells.
    f32 GetRandomInterval() const;
    // A shell on the point, aimed at the player (999: none); false when the point is unknown or all four fly.
    bool ScheduleShell(u32 uPoint, Tevra_Guid uTarget);
    // The shell lands: the blast at the point, and its target killed.
    void Impact(u32 uPoint, GLYNT_ServerEntity_PhysicalObject* pxTarget);

    // Level set-up and tests: the points (each with material 0), the bounds recomputed.
    void SetPoints(const std::vector<Tevra_Vector_3>& xPoints);
    void SetTiming(f32 fDuration, f32 fMeanInterval, f32 fAggression);
    u32 GetNumberOfPoints() const { return static_cast<u32>(m_xPoints.size()); }
    const Tevra_Vector_3& GetPoint(u32 uIndex) const { return m_xPoints[uIndex]; }
    const std::vector<u8>& GetMaterials() const { return m_xMaterials; }
    const Shell& GetShell(u32 uSlot) const { return m_axShells[uSlot]; }
    u32 GetShellsInFlight() const;
    f32 GetElapsed() const { return m_fElapsed; }
    f32 GetShotTimer() const { return m_fShotTimer; }
    f32 GetDuration() const { return m_fDuration; }
    f32 GetMeanInterval() const { return m_fMeanInterval; }
    f32 GetAggression() const { return m_fAggression; }

    static GLYNT_ServerEntity_Mortarfield* Find(Tevra_Guid uGuid);

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void ComputeBounds();
    void UpdateShells(f32 fFrameTime);
    void FireRandomShell();
    bool IsFriendlyNear(const Tevra_Vector_3& xPoint) const;
    void TargetPlayers(f32 fFrameTime);

    Shell m_axShells[MAX_SHELLS];
    Tevra_BoundingBox m_xBounds;
    std::vector<Tevra_Vector_3> m_xPoints;
    std::vector<u8> m_xMaterials;
    f32 m_fElapsed = 0.0f;
    f32 m_fShotTimer = 0.0f;
    f32 m_fDuration = 0.0f;
    f32 m_fMeanInterval = DEFAULT_MEAN_INTERVAL;
    f32 m_fAggression = 0.0f;
};
