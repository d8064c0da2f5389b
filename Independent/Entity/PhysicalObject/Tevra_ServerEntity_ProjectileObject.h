#pragma once
// Tevra_ServerEntity_ProjectileObject: a moving physical object that spins, counts a timer down and reports its
// collisions; the game's grenades, shells, charges, mines and packs derive from it. Messages go to the physical
// object.
//
// Its own part of the record (48 bytes, little-endian):
//   0  s32 version 0            4  u32 firer GUID                 8  f32 x 3 velocity (the block's)
//   20 f32 x 3 spin rates, radians per second                     32 f32 x 3 angles x, y, z, radians
//   44 f32 timer, seconds (0: not running)

#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

class Tevra_ServerEntity_ProjectileObject : public virtual Tevra_ServerEntity_PhysicalObject,
                                            public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 CHUNK_BYTES = 48;

    explicit Tevra_ServerEntity_ProjectileObject(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    // The timer reached 0 (once per arming); a collision in this frame's movement (every such frame).
    virtual void OnTimerExpired() {}
    virtual void OnCollision() {}

    // Spin, then the timer, then the collision report.
    void Update() override;
    // The angles of the block's orientation.
    void InitialiseAngles();

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    // Another version is reported and the record given up, the object unchanged.
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    Tevra_Guid GetFirerGuid() const { return m_uFirerGuid; }
    void SetFirerGuid(Tevra_Guid uGuid) { m_uFirerGuid = uGuid; }
    void SetAngularVelocity(const Tevra_Vector_3& xSpin) { m_xAngularVelocity = xSpin; }
    const Tevra_Vector_3& GetAngles() const { return m_xAngles; }
    void SetTimer(f32 fTimer) { m_fTimer = fTimer; }
    f32 GetTimer() const { return m_fTimer; }

    // The orientation of spinning angles (also used by the thrown pieces of the effects).
    static void MatrixFromAngles(const Tevra_Vector_3& xAngles, Tevra_Matrix& rxMatrix);

private:
    Tevra_Guid m_uFirerGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xAngularVelocity;
    Tevra_Vector_3 m_xAngles;
    f32 m_fTimer = 0.0f;
};
