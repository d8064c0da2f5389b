#pragma once
// The damage volumes: places that hurt what is inside them. The engine's kinds hold the data and follow
// activation; the game's kinds deal the damage.
//
// Tevra_ServerEntity_DamageVolume: one axis-aligned box, a plain server entity with its own enabled flag
// (ACTIVATE sets it, DEACTIVATE clears it; DESTRUCT destroys it). Every one is in the damage-volume list. Record
// and saved state (44 bytes):
//   0  s32 version 2 or 3 (written as 3)    4  6 x f32 box    28  f32 damage
//   32 u32 flags: bit 0 flag A, bit 1 enabled, bit 2 flag C (version 3 only)
//   36 u32 list bits (the populations the game's kind hurts)  40  s32 extra (kept for the game)
// Another version is reported and read the same way.
//
// Tevra_ServerEntity_MultiDamageVolume: several oriented volumes; an activatable. Each update while active runs
// ApplyDamage (the game's kind: it hurts what IntersectsBox finds). Flag bits: 0 the volumes become solid bodies
// while active (which asks for bit 2, instant death), 1 passed to the bodies, 2 instant death, 3 (run time) a
// solid volume's test found nothing: it stops hurting until it is deactivated and activated again. Record, after
// the activatable header:
//   0  s32 version 0   4  u32 list bits   8  u32 flags   12  s32 volume count (above 0)   16  f32 damage
//   20 the volumes (40 bytes each)
// A newer version is reported and read as version 0. Saved state: the header and the same fields as version 0.
//
// The solid bodies belong to the dynamics world: until it is part of the engine the volumes are not solid, but
// the flags and the spent state behave as described.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"
#include "Independent/Entity/Triggers/Tevra_TriggerVolume.h"

class Tevra_ServerEntity_DamageVolume : public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 3;
    static constexpr u32 CHUNK_BUFFER_BYTES = 44;
    enum eFlag : u32
    {
        FLAG_A = 1u << 0,
        FLAG_ENABLED = 1u << 1,
        FLAG_C = 1u << 2,
    };

    // An empty box.
    explicit Tevra_ServerEntity_DamageVolume(Tevra_Guid uGuid);
    Tevra_ServerEntity_DamageVolume(Tevra_Guid uGuid, const Tevra_BoundingBox& xBox);
    Tevra_ServerEntity_DamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    ~Tevra_ServerEntity_DamageVolume() override;

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void Update() override {}

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    const Tevra_BoundingBox& GetBox() const { return m_xBox; }
    bool Contains(const Tevra_Vector_3& xPoint) const;
    f32 GetDamage() const { return m_fDamage; }
    bool IsEnabled() const { return m_bEnabled; }
    bool GetFlagA() const { return m_bFlagA; }
    bool GetFlagC() const { return m_bFlagC; }
    u32 GetListBits() const { return m_uListBits; }
    s32 GetExtra() const { return m_iExtra; }

    static Tevra_ServerEntity_DamageVolume* Find(Tevra_Guid uGuid);

private:
    void Join();

    Tevra_BoundingBox m_xBox;
    f32 m_fDamage = 0.0f;
    bool m_bFlagA = false;
    bool m_bFlagC = false;
    bool m_bEnabled = false;
    u32 m_uListBits = 0;
    s32 m_iExtra = 0;
};

class Tevra_ServerEntity_MultiDamageVolume : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr f32 SOLID_MARGIN = 0.01f;
    enum eFlag : u32
    {
        FLAG_USES_DYNAMICS_WHEN_ACTIVE = 1u << 0,
        FLAG_BODY_FLAG = 1u << 1,
        FLAG_INSTANT_DEATH = 1u << 2,
        FLAG_SPENT = 1u << 3,
    };

    Tevra_ServerEntity_MultiDamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    // One volume from the box, everything else 0 (the game's kinds); a run-time GUID.
    explicit Tevra_ServerEntity_MultiDamageVolume(const Tevra_BoundingBox& xBox);
    ~Tevra_ServerEntity_MultiDamageVolume() override;

    void Update() override;
    void SendClientUpdate() override {}

    u32 GetChunkBufferSize() const override
    {
        return CHUNK_BUFFER_BYTES + 20 + Tevra_TriggerVolume::RECORD_BYTES * m_uNumberOfVolumes;
    }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    // Whether the box touches any volume. With solid volumes the box is grown by 0.01 first, and a test that
    // finds nothing marks the volume spent.
    bool IntersectsBox(const Tevra_BoundingBox& xBox);
    // The damage hook: the game's kinds hurt what is inside. Nothing in the engine.
    virtual void ApplyDamage() {}

    u32 GetFlags() const { return m_uFlags; }
    f32 GetDamage() const { return m_fDamage; }
    u32 GetListBits() const { return m_uListBits; }
    u32 GetNumberOfVolumes() const { return m_uNumberOfVolumes; }
    const Tevra_TriggerVolume* GetVolume(u32 uIndex) const
    {
        return uIndex < m_uNumberOfVolumes ? &m_pxVolumes[uIndex] : nullptr;
    }

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    u32 m_uListBits = 0;
    u32 m_uNumberOfVolumes = 0;
    Tevra_TriggerVolume* m_pxVolumes = nullptr;
    f32 m_fDamage = 0.0f;
    u32 m_uFlags = 0;
};
