#pragma once
// GLYNT_ServerEntity_WayMarker (classification 0x800E): a point of the mission's route. It is reached when a placed
// player comes within its radius while it is eligible (below), and then fires its trigger block; reached never
// returns. Its client halves tell the HUD where to point (GLYNT_ClientEntity_WayMarker).
//
// Eligibility: the current marker is the first unreached one in sort order, provided it is active (an inactive
// one there means no marker is eligible). The window runs from it along the markers it is linked to: a linked
// marker lets the next one in too, up to an empty slot, a missing or an inactive marker, and stops after a marker
// that is not linked. A player who reaches a marker of the window marks every active, unreached, linked marker
// before it reached too. An alternate marker is never reached by proximity.
//
// Record, after the trigger's:
//   0  u32 version 0 or 1     4  u16 flags: bit 0 linked, bit 1 reached, bit 2 alternate (version 1)
//   6  u16 sort index         8  f32 x, y, z        20 f32 radius         24 f32 height tolerance (version 1)
// A higher version is reported and its fields are not read (the defaults stand). Saved state: the trigger's, then
// the version 1 record (the trigger's size + 28).

#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

class GLYNT_ServerEntity_WayMarker : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr u32 CURRENT_VERSION = 1;
    static constexpr u32 OWN_BYTES = 28;
    static constexpr u16 FLAG_LINKED = 1u << 0;
    static constexpr u16 FLAG_REACHED = 1u << 1;
    static constexpr u16 FLAG_ALTERNATE = 1u << 2;
    static constexpr u32 LIST_LOG2_BUCKETS = 4;
    static constexpr u32 NO_WINDOW = 30;

    GLYNT_ServerEntity_WayMarker(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~GLYNT_ServerEntity_WayMarker() override;

    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_Trigger::GetChunkBufferSize() + OWN_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void SendCreateMessage(Tevra_Guid uPlayer) const;

    bool IsReached() const { return m_bReached; }
    bool IsLinked() const { return m_bLinked; }
    bool IsAlternate() const { return m_bAlternate; }
    u32 GetSortIndex() const { return m_uSortIndex; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }

    // The eligible window of sort indices [first, last]; [30, 30] when no marker is eligible.
    static void GetWindow(u32& ruFirst, u32& ruLast);
    static GLYNT_ServerEntity_WayMarker* FindEntity(Tevra_Guid uGuid);

protected:
    void OnTrigger() override;
    void OnUnTrigger() override;
    bool ShouldFire() override;

private:
    bool m_bLinked = false;
    bool m_bReached = false;
    bool m_bAlternate = false;
    u32 m_uSortIndex = 0;
    Tevra_Vector_3 m_xPosition;
    f32 m_fRadius = 5.0f;
    f32 m_fHeightTolerance = 5.0f;
    bool m_bSorted = false;
};
