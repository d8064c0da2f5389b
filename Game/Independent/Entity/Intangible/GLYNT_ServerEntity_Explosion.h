#pragma once
// GLYNT_ServerEntity_Explosion (classification 0x8021): a point where the level logic sets off an explosion: a
// scripted blast, a demolition charge, a fuel tank. It lives on the host only; the explosion system deals the
// damage and its message shows the effects on every client. It goes off when triggered (then sends its on-trigger
// block) and never fires by itself.
//
// A directional entity (a shaped charge) goes off as type 16 whatever its own type, throws its effect sideways
// along its horizontal facing, and also goes off when another explosion with power happens within its chain radius
// (SetOffChained, which the game's explosion world calls after each such blast). Each entity goes off at most once
// in one chain: a ring of charges within each other's reach goes off once each and stops, and a charge never sets
// itself off with its own blast.
//
// Record, after the trigger's record: u32 version, then
//   0  f32 x, y, z, u16 explosion type, u16 not read                                          (16 bytes)
//   1  f32 x, y, z, u16 explosion type, u16 directional (1: yes)                              (16 bytes)
//   2  f32 x, y, z, f32 qx, qy, qz, qw, u16 explosion type, u16 directional, f32 chain radius  (36 bytes)
// Versions 0 and 1 face the default way with a chain radius of 5 m. Another version is reported and every own
// field keeps its default. An explosion type outside the explosion table is reported and becomes 0 (none).
// Saved state: the trigger's, then version 2 and its fields (40 bytes); a restore reads the trigger's only.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

class GLYNT_ServerEntity_Explosion : public Tevra_ServerEntity_Trigger
{
public:
    static constexpr u32 CURRENT_VERSION = 2;
    static constexpr u32 OWN_BYTES = 40;
    static constexpr f32 DEFAULT_CHAIN_RADIUS = 5.0f;
    static constexpr u32 DIRECTIONAL_EXPLOSION = 16;

    GLYNT_ServerEntity_Explosion(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~GLYNT_ServerEntity_Explosion() override;

    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_Trigger::CHUNK_BUFFER_BYTES + OWN_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    // Goes off with the effect's direction d (the way the blast travels when another explosion set it off):
    // nothing for a plain entity of type 0, or for one that has gone off already in the running chain.
    void Detonate(const Tevra_Vector_3& xDirection);

    // After an explosion with power at the point: every directional entity within its chain radius goes off.
    static void SetOffChained(const Tevra_Vector_3& xPosition);

    u32 GetExplosionType() const { return m_uExplosionType; }
    const Tevra_Vector_3& GetPosition() const { return m_xPosition; }
    const Tevra_Quat& GetOrientation() const { return m_xOrientation; }
    bool IsDirectional() const { return m_bDirectional; }
    f32 GetChainRadius() const { return m_fChainRadius; }

protected:
    void OnTrigger() override;
    bool ShouldFire() override { return false; }

private:
    // Marks the running chain; the marks are cleared when the outermost blast is over.
    class ChainScope;

    u32 m_uExplosionType = 0;
    Tevra_Vector_3 m_xPosition;
    Tevra_Quat m_xOrientation;
    bool m_bDirectional = false;
    f32 m_fChainRadius = DEFAULT_CHAIN_RADIUS;
    bool m_bWentOffInChain = false;
};
