#pragma once
// GLYNT_ServerEntity_Minefield (classification 0x801A): hidden mine points. A placed, living player who comes
// closer than the radius to any of them is killed at once (damage type 3, sub-type 11, no attacker) and a mine
// explosion (type 11) is shown where he stood; no area damage is dealt, the mines are never used up and NPCs walk
// through. The field lives on the host only: it sends nothing but the explosion message. Under campaign rules with
// the developer's god mode on, nobody is killed.
//
// The mines are searched along x (GLYNT_MineIndex), so that a long field costs each player a few tests.
//
// Record (level files and saved games), little-endian:
//   0   u32 version 0
//   4   f32 radius (metres)
//   8   u32 number of mines
//   12  number x (f32 x, f32 y, f32 z)
// Another version is reported and the rest left unread: the field keeps its radius and has no mines. The number is
// checked against the bytes the record holds before anything is made for it (a record that cannot hold it is
// refused); a number of 1000 or more is reported as unexpected and used all the same.

#include "Game/Independent/Entity/Intangible/GLYNT_MineIndex.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

#include <vector>

class GLYNT_ServerEntity_PhysicalObject;

class GLYNT_ServerEntity_Minefield : public virtual Tevra_Entity_Server
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr f32 DEFAULT_RADIUS = 1.0f;
    static constexpr u32 EXPECTED_MAX_MINES = 1000;
    static constexpr u32 HEADER_BYTES = 12;
    static constexpr u32 MINE_BYTES = 12;
    static constexpr u32 MINE_EXPLOSION = 11;
    static constexpr u32 MINE_SUB_TYPE = 11;

    explicit GLYNT_ServerEntity_Minefield(Tevra_Guid uGuid);
    ~GLYNT_ServerEntity_Minefield() override;

    void Update() override;
    bool UsesChunkBuffer() const override { return true; }
    u32 GetChunkBufferSize() const override { return HEADER_BYTES + MINE_BYTES * GetNumberOfMines(); }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    // Kills the player with the mine: the damage record, then the explosion's effects at his position.
    void KillPlayer(u32 uMine, GLYNT_ServerEntity_PhysicalObject* pxPlayer);

    // The first mine (in record order) closer than the radius to the point, -1 for none.
    s32 FindMineNear(const Tevra_Vector_3& xPoint) const { return m_xIndex.Find(xPoint); }

    f32 GetRadius() const { return m_fRadius; }
    u32 GetNumberOfMines() const { return static_cast<u32>(m_xMines.size()); }
    const Tevra_Vector_3& GetMine(u32 uIndex) const { return m_xMines[uIndex]; }
    const Tevra_BoundingBox& GetBounds() const { return m_xBounds; }
    // Level set-up and tests: the mines and radius, the bounds recomputed.
    void SetMines(const std::vector<Tevra_Vector_3>& xMines, f32 fRadius);

    static GLYNT_ServerEntity_Minefield* Find(Tevra_Guid uGuid);

private:
    void ComputeBounds();

    Tevra_BoundingBox m_xBounds;
    f32 m_fRadius = DEFAULT_RADIUS;
    std::vector<Tevra_Vector_3> m_xMines;
    GLYNT_MineIndex m_xIndex;
};
