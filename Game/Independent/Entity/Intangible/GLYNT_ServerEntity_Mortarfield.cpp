/*
 * Drops shells on a fixed set of impact points while the field is active. Each Update first moves
 * the shells already in the air, then counts the active time, then the wait for the next random
 * shell, and last tries to aim at players. Random and aimed shells both go through ScheduleShell,
 * which claims a free slot; UpdateShells later empties that slot and passes it to Impact. Points,
 * materials and bounds belong together, so whatever replaces the points must also resize the
 * materials and recompute the bounds.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Mortarfield.h"

#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <algorithm>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Mortarfield, 2> s_xMortarfields;

u32 MortarMaterialBytes(u32 uBytes)
{
    // Rounds up to whole words: 5 gives 8, 8 stays 8 and 0 stays 0.
    return (uBytes + 3u) & ~3u;
}

bool IsMortarPointWithin(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xOther, f32 fDistance)
{
    // The x axis alone rejects far points cheaply; the full test then compares squares, which
    // avoids a square root. The final comparison is strict, so a point exactly at the distance is
    // not within it.
    if (xPoint.x - fDistance > xOther.x || xOther.x > xPoint.x + fDistance)
        return false;
    const f32 fDx = xPoint.x - xOther.x;
    const f32 fDy = xPoint.y - xOther.y;
    const f32 fDz = xPoint.z - xOther.z;
    return fDx * fDx + fDy * fDy + fDz * fDz < fDistance * fDistance;
}
} // namespace

// Tevra_Entity_Server is a virtual base, so this class must initialise it itself. The field starts
// switched off and enters the list that Find searches.
GLYNT_ServerEntity_Mortarfield::GLYNT_ServerEntity_Mortarfield(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Mortarfield)
{
    SetActive(false);
    s_xMortarfields.Add(this);
    StopClientUpdates();
}

GLYNT_ServerEntity_Mortarfield::~GLYNT_ServerEntity_Mortarfield()
{
    // The list holds a plain pointer, so the entry must go before the object does.
    s_xMortarfields.Remove(this);
}

GLYNT_ServerEntity_Mortarfield* GLYNT_ServerEntity_Mortarfield::Find(Tevra_Guid uGuid)
{
    return s_xMortarfields.Find(uGuid);
}

// Builds one box around all points, each widened by the margin on every axis. The margin equals
// TARGET_DISTANCE, so TargetPlayers can reject players outside the box without missing one who is
// near a point; a smaller margin would break that.
void GLYNT_ServerEntity_Mortarfield::ComputeBounds()
{
    m_xBounds.Reset();
    const Tevra_Vector_3 xReach(BOUNDS_MARGIN, BOUNDS_MARGIN, BOUNDS_MARGIN);
    for (const Tevra_Vector_3& rxPoint : m_xPoints)
    {
        m_xBounds.AddPoint(rxPoint - xReach);
        m_xBounds.AddPoint(rxPoint + xReach);
    }
}

void GLYNT_ServerEntity_Mortarfield::SetPoints(const std::vector<Tevra_Vector_3>& xPoints)
{
    m_xPoints = xPoints;
    // One material per point: the record's size and layout are worked out from the number of
    // points alone.
    m_xMaterials.assign(xPoints.size(), 0);
    ComputeBounds();
}

void GLYNT_ServerEntity_Mortarfield::SetTiming(f32 fDuration, f32 fMeanInterval, f32 fAggression)
{
    m_fDuration = fDuration;
    m_fMeanInterval = fMeanInterval;
    m_fAggression = fAggression;
}

u32 GLYNT_ServerEntity_Mortarfield::GetShellsInFlight() const
{
    u32 uCount = 0;
    for (const Shell& rxShell : m_axShells)
        uCount += rxShell.fTime != 0.0f ? 1u : 0u;
    return uCount;
}

f32 GLYNT_ServerEntity_Mortarfield::GetRandomInterval() const
{
    const f32 fRandom = Tevra_Random::GetFloat();
    // The result is never below 1, so a fresh interval cannot be mistaken for the 0 that means no
    // wait has been drawn. With a mean of 5 the span is 9 - 1 = 8, and a random 0.5 gives 5. Means
    // below 1.5 all share the upper end of 2.
    return 1.0f + fRandom * (std::max(2.0f, 2.0f * m_fMeanInterval - 1.0f) - 1.0f);
}

void GLYNT_ServerEntity_Mortarfield::OnActivate()
{
    Tevra_ServerEntity_Activatable::OnActivate();
    // A shot timer of 0 makes the next active Update draw the shortened first wait.
    m_fElapsed = 0.0f;
    m_fShotTimer = 0.0f;
}

void GLYNT_ServerEntity_Mortarfield::OnDeactivate()
{
    // The shell slots are left alone here, which is why shells in the air still land.
    Tevra_ServerEntity_Activatable::OnDeactivate();
    m_fElapsed = 0.0f;
    m_fShotTimer = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Mortarfield::Update
//   The shells in the air first: they land whether or not the field is still on.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Mortarfield::Update()
{
    if (IsDestroyPending())
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    UpdateShells(fFrameTime);
    if (!IsActive())
    {
        m_fElapsed = 0.0f;
        return;
    }
    m_fElapsed += fFrameTime;
    // The duration must be exceeded, not just reached, and 0 or less means no time limit.
    if (m_fElapsed > m_fDuration && m_fDuration > 0.0f)
    {
        OnDeactivate();
        SetActive(false);
        return;
    }
    // Exactly 0 stands for no wait drawn yet. With a mean of 5 the first wait falls between 0.5
    // and 4.5 seconds.
    if (m_fShotTimer == 0.0f)
        m_fShotTimer = GetRandomInterval() * 0.5f;
    m_fShotTimer -= fFrameTime;
    if (m_fShotTimer <= 0.0f)
    {
        // The new interval must be set before firing: a shot held back for a friendly overwrites
        // it with the short hold, and the other order would lose that quick retry.
        m_fShotTimer = GetRandomInterval();
        FireRandomShell();
    }
    TargetPlayers(fFrameTime);
}

void GLYNT_ServerEntity_Mortarfield::UpdateShells(f32 fFrameTime)
{
    for (Shell& rxShell : m_axShells)
    {
        if (rxShell.fTime == 0.0f)
            continue;
        rxShell.fTime -= fFrameTime;
        if (rxShell.fTime > 0.0f)
            continue;
        // The slot is copied and freed before the impact, so the shell cannot land twice and the
        // slot is already available to anything the blast sets off.
        const Shell xLanded = rxShell;
        rxShell = Shell();
        GLYNT_ServerEntity_PhysicalObject* pxTarget = GLYNT_Hazard::Find(xLanded.uTarget);
        Impact(xLanded.uPoint, pxTarget && GLYNT_Hazard::IsPlayer(*pxTarget) ? pxTarget : nullptr);
    }
}

bool GLYNT_ServerEntity_Mortarfield::IsFriendlyNear(const Tevra_Vector_3& xPoint) const
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Actor* pxHuman = xIterator.GetCurrent()->AsActor();
        if (!pxHuman || (!GLYNT_Hazard::IsPlayer(*pxHuman) && pxHuman->GetClassification() != GLYNTEntityClass_NPC))
            continue;
        if (pxHuman->GetTeam() != CIVILIAN_TEAM && IsMortarPointWithin(xPoint, pxHuman->GetPosition(), FRIENDLY_DISTANCE))
            return true;
    }
    return false;
}

void GLYNT_ServerEntity_Mortarfield::FireRandomShell()
{
    if (m_xPoints.empty())
        return;
    // The empty check above also keeps this modulo from dividing by zero.
    const u32 uPoint = (Tevra_Random::Next() >> 1) % GetNumberOfPoints();
    // At 0 the check is always made and at 1 never. In between it is left to chance: an aggression
    // of 0.7 checks about three shots in ten.
    bool bCheck = m_fAggression == 0.0f;
    if (!bCheck && m_fAggression != 1.0f)
        bCheck = Tevra_Random::GetFloat() > m_fAggression;
    if (bCheck && IsFriendlyNear(m_xPoints[uPoint]))
    {
        // Only the timer is kept, not the point, so the retry draws a new random point.
        m_fShotTimer = FRIENDLY_HOLD;
        return;
    }
    ScheduleShell(uPoint, GLYNT_Hazard::NO_OWNER);
}

void GLYNT_ServerEntity_Mortarfield::TargetPlayers(f32 fFrameTime)
{
    // A frame time of 0 must stop here, because an aggression of 1 skips the roll below and would
    // otherwise aim while no time passes.
    if (m_xPoints.empty() || GLYNT_Hazard::AreKillsOff() || m_fAggression == 0.0f || fFrameTime * 0.5f == 0.0f)
        return;
    if (m_fAggression < 1.0f)
    {
        // Scaling by frame time keeps the rate steady across frame rates: an aggression of 0.5
        // with a 0.02 s frame gives 0.005 per frame, about 0.25 per second. The cap limits long
        // frames. One roll serves all players of the frame.
        const f32 fChance = std::min(m_fAggression * fFrameTime * 0.5f, MAX_TARGET_CHANCE);
        if (Tevra_Random::GetFloat() > fChance)
            return;
    }
    std::vector<Tevra_Guid> xPlayers;
    GLYNT_Hazard::GetPlayers(xPlayers);
    for (Tevra_Guid uPlayer : xPlayers)
    {
        const GLYNT_ServerEntity_PhysicalObject* pxPlayer = GLYNT_Hazard::Find(uPlayer);
        if (!pxPlayer || !GLYNT_Hazard::IsAlive(*pxPlayer) || !GLYNT_Hazard::IsPlaced(*pxPlayer))
            continue;
        const Tevra_Vector_3 xPosition = pxPlayer->GetPosition();
        if (!m_xBounds.ContainsPoint(xPosition))
            continue;
        for (u32 u = 0; u < GetNumberOfPoints(); ++u)
        {
            if (IsMortarPointWithin(m_xPoints[u], xPosition, TARGET_DISTANCE))
            {
                ScheduleShell(u, uPlayer);
                // One shell per player and pass, on the first point in range by index, not the
                // nearest.
                break;
            }
        }
    }
}

bool GLYNT_ServerEntity_Mortarfield::ScheduleShell(u32 uPoint, Tevra_Guid uTarget)
{
    if (!TEVRA_VERIFY(uPoint < GetNumberOfPoints(), "Invalid Mortar number"))
        return false;
    for (Shell& rxShell : m_axShells)
    {
        if (rxShell.fTime != 0.0f)
            continue;
        // A time other than 0 is what marks the slot as taken. Update moves shells before it fires
        // new ones, so this countdown starts on the next frame.
        rxShell.fTime = FLIGHT_TIME;
        rxShell.uPoint = uPoint;
        rxShell.uTarget = uTarget;
        // Sent only once a slot is claimed, so clients are not shown a trail for a dropped shell.
        GLYNT_Hazard::SendIncomingShell(m_xPoints[uPoint], TRAIL_KIND);
        return true;
    }
    return false;
}

void GLYNT_ServerEntity_Mortarfield::Impact(u32 uPoint, GLYNT_ServerEntity_PhysicalObject* pxTarget)
{
    // The points may have been replaced during the flight, so the stored index is checked again.
    if (m_xPoints.empty() || !TEVRA_VERIFY(uPoint < GetNumberOfPoints(), "Invalid Mortar number"))
        return;
    const Tevra_Vector_3 xPoint = m_xPoints[uPoint];
    const Tevra_Guid uTarget = pxTarget ? pxTarget->GetGuid() : GLYNT_Hazard::NO_OWNER;
    GLYNT_Hazard::NoteFired("mortarfield", GetGuid());
    GLYNT_Hazard::Explode(xPoint, GLYNT_Hazard::NO_OWNER, EXPLOSION, GLYNT_Hazard::WEAPON_NONE);
    // The blast may have removed the target: it is looked up again.
    pxTarget = GLYNT_Hazard::Find(uTarget);
    // The kill is applied only if the blast left the target with health.
    if (pxTarget && pxTarget->GetHealth() > 0.0f)
        pxTarget->ApplyDamage(GLYNT_Hazard::MakeKillRecord(*pxTarget, xPoint, EXPLOSION));
}

u32 GLYNT_ServerEntity_Mortarfield::GetChunkBufferSize() const
{
    // Five points take 28 + 60 + 8 = 96 bytes on top of the activatable's part.
    return Tevra_ServerEntity_Activatable::CHUNK_BUFFER_BYTES + OWN_HEADER_BYTES +
           POINT_BYTES * GetNumberOfPoints() + MortarMaterialBytes(GetNumberOfPoints());
}

void GLYNT_ServerEntity_Mortarfield::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The order must match ReadChunkBuffer, with the activatable's part last. Shells in the air
    // are not written.
    const u32 uCount = GetNumberOfPoints();
    rxCursor << CURRENT_VERSION << uCount << m_fElapsed << m_fShotTimer << m_fDuration << m_fMeanInterval
             << m_fAggression;
    for (const Tevra_Vector_3& rxPoint : m_xPoints)
        rxCursor << rxPoint;
    for (u32 u = 0; u < MortarMaterialBytes(uCount); ++u)
        rxCursor << static_cast<u8>(u < m_xMaterials.size() ? m_xMaterials[u] : 0u);
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
}

void GLYNT_ServerEntity_Mortarfield::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Everything is read into locals first, and the field's own members are set only after the
    // last check, so a refused record leaves them unchanged.
    u32 uVersion = 0;
    rxCursor >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(uVersion == CURRENT_VERSION, "Unknown Mortarfield chunk version (%u)",
                                    static_cast<unsigned>(uVersion)))
        return;
    u32 uCount = 0;
    f32 afTimes[5] = {};
    rxCursor >> uCount;
    for (f32& rfTime : afTimes)
        rxCursor >> rfTime;
    // Each point takes 12 bytes and one byte of material.
    if (!Tevra_EntityRecord::CheckCount(rxCursor, uCount, POINT_BYTES + 1, "mortar point"))
        return;
    if (uCount >= EXPECTED_MAX_POINTS)
        Tevra_InputRefusal::Report("Unexpectedly large number of Mortars! (%u, used)", static_cast<unsigned>(uCount));
    std::vector<Tevra_Vector_3> xPoints(uCount);
    for (Tevra_Vector_3& rxPoint : xPoints)
        rxCursor >> rxPoint;
    std::vector<u8> xMaterials(uCount);
    bool bReported = false;
    // The loop also consumes the padding, or the activatable's part would be read from the wrong
    // place.
    for (u32 u = 0; u < MortarMaterialBytes(uCount); ++u)
    {
        u8 uMaterial = 0;
        rxCursor >> uMaterial;
        if (u >= uCount)
            continue;
        xMaterials[u] = uMaterial;
        if (uMaterial >= NUM_MATERIAL_TYPES && !bReported && !Tevra_EntityRecord::IsRefused(rxCursor))
        {
            Tevra_InputRefusal::Report("Invalid material type %u (kept)", static_cast<unsigned>(uMaterial));
            bReported = true;
        }
    }
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    Tevra_ServerEntity_Activatable::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    m_fElapsed = afTimes[0];
    m_fShotTimer = afTimes[1];
    m_fDuration = afTimes[2];
    m_fMeanInterval = afTimes[3];
    m_fAggression = afTimes[4];
    m_xPoints = std::move(xPoints);
    m_xMaterials = std::move(xMaterials);
    ComputeBounds();
}
