/*
 * Compares the players' positions with a set of points each update and kills those who come too
 * close. SetMines stores the points and the radius and rebuilds the box and the search index from
 * them, and loading a record goes through it too, so the four agree. Update rejects players
 * outside the box first, asks the index about the rest and passes a hit to KillPlayer.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Minefield.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Minefield, 2> s_xMinefields;
} // namespace

GLYNT_ServerEntity_Minefield::GLYNT_ServerEntity_Minefield(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Minefield)
{
    s_xMinefields.Add(this);
    StopClientUpdates();
}

GLYNT_ServerEntity_Minefield::~GLYNT_ServerEntity_Minefield()
{
    s_xMinefields.Remove(this);
}

GLYNT_ServerEntity_Minefield* GLYNT_ServerEntity_Minefield::Find(Tevra_Guid uGuid)
{
    return s_xMinefields.Find(uGuid);
}

// Needs m_xMines and m_fRadius already set. The box takes in a cube of the radius around each
// mine, so it does not reject a point the index would accept: one mine at x = 10 with radius 1
// spans 9 to 11.
void GLYNT_ServerEntity_Minefield::ComputeBounds()
{
    m_xBounds.Reset();
    const Tevra_Vector_3 xReach(m_fRadius, m_fRadius, m_fRadius);
    for (const Tevra_Vector_3& rxMine : m_xMines)
    {
        m_xBounds.AddPoint(rxMine - xReach);
        m_xBounds.AddPoint(rxMine + xReach);
    }
    m_xIndex.Build(m_xMines, m_fRadius);
}

void GLYNT_ServerEntity_Minefield::SetMines(const std::vector<Tevra_Vector_3>& xMines, f32 fRadius)
{
    m_xMines = xMines;
    m_fRadius = fRadius;
    ComputeBounds();
}

void GLYNT_ServerEntity_Minefield::Update()
{
    if (m_xMines.empty() || IsDestroyPending() || GLYNT_Hazard::AreKillsOff())
        return;
    // GUIDs are collected first and each is looked up again, so a player who has gone since then
    // is skipped by the null check.
    std::vector<Tevra_Guid> xPlayers;
    GLYNT_Hazard::GetPlayers(xPlayers);
    for (Tevra_Guid uPlayer : xPlayers)
    {
        GLYNT_ServerEntity_PhysicalObject* pxPlayer = GLYNT_Hazard::Find(uPlayer);
        if (!pxPlayer || !GLYNT_Hazard::IsAlive(*pxPlayer) || !GLYNT_Hazard::IsPlaced(*pxPlayer))
            continue;
        const Tevra_Vector_3 xPosition = pxPlayer->GetPosition();
        if (!m_xBounds.ContainsPoint(xPosition))
            continue;
        // The result is negative when no mine is close, so the sign has to be tested before the
        // cast to u32.
        const s32 iMine = FindMineNear(xPosition);
        if (iMine >= 0)
            KillPlayer(static_cast<u32>(iMine), pxPlayer);
    }
}

void GLYNT_ServerEntity_Minefield::KillPlayer(u32 uMine, GLYNT_ServerEntity_PhysicalObject* pxPlayer)
{
    if (!pxPlayer)
        return;
    // The mine number is only checked; the place of the kill and of the effect comes from the
    // player.
    if (!TEVRA_VERIFY(uMine < GetNumberOfMines(), "Invalid mine number"))
        return;
    // Taken before the damage, so both records and the message use the same spot whatever the
    // damage does to him.
    const Tevra_Vector_3 xPosition = pxPlayer->GetPosition();
    GLYNT_Hazard::NoteFired("minefield", GetGuid());
    pxPlayer->ApplyDamage(GLYNT_Hazard::MakeKillRecord(*pxPlayer, xPosition, MINE_SUB_TYPE));
    // Body armour takes a whole hit however large and leaves health alone: the mine kills at once all the same.
    if (GLYNT_Hazard::IsAlive(*pxPlayer))
        pxPlayer->ApplyDamage(GLYNT_Hazard::MakeKillRecord(*pxPlayer, xPosition, MINE_SUB_TYPE));
    // The player's own rules may spare him (spawn protection): the mine still goes off where he stood.
    GLYNT_Hazard::SendExplosionMessage(xPosition, Tevra_Vector_3(0.0f, -1.0f, 0.0f), MINE_EXPLOSION);
}

void GLYNT_ServerEntity_Minefield::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Each early return below leaves the mines, radius, box and index as they were.
    u32 uVersion = 0;
    rxCursor >> uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!Tevra_InputRefusal::Verify(uVersion == CURRENT_VERSION, "Unknown Minefield chunk version (%u)",
                                    static_cast<unsigned>(uVersion)))
        return;
    f32 fRadius = m_fRadius;
    u32 uCount = 0;
    rxCursor >> fRadius >> uCount;
    if (!Tevra_EntityRecord::CheckCount(rxCursor, uCount, MINE_BYTES, "mine"))
        return;
    if (uCount >= EXPECTED_MAX_MINES)
        Tevra_InputRefusal::Report("Unexpectedly large number of mines! (%u, used)", static_cast<unsigned>(uCount));
    // Filled as a local list, so a refusal half way does not leave a mixture of old and new mines.
    std::vector<Tevra_Vector_3> xMines(uCount);
    for (Tevra_Vector_3& rxMine : xMines)
        rxCursor >> rxMine;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    SetMines(xMines, fRadius);
}

void GLYNT_ServerEntity_Minefield::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Three 4-byte values, then 12 bytes a mine, as GetChunkBufferSize reckons: 3 mines take 12 +
    // 36 = 48 bytes.
    rxCursor << CURRENT_VERSION << m_fRadius << GetNumberOfMines();
    for (const Tevra_Vector_3& rxMine : m_xMines)
        rxCursor << rxMine;
}
