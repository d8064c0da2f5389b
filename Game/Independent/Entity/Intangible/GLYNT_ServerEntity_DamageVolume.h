#pragma once
// The game's damage volumes: the engine's kinds (which hold the boxes and follow activation) with the damage
// dealt. Both hand each victim a damage record of type 8 (environment), no hit location, from the victim's own
// position, with the volume as the attacker and no weapon (52).
//
// GLYNT_ServerEntity_DamageVolume (classification 22): one axis-aligned box. While enabled it works every eighth
// frame, in the frame whose counter matches its GUID in the low three bits (so volumes spread over the frames), and
// then hurts by eight times its amount each placed player (target bit 0) and each NPC (bit 1) inside the box, faces
// included, whatever their health.
// Record: u32 game version 0, then the engine damage volume's record. Another version is reported and the record
// read on. Saved state: the same (engine's size + 4).
//
// GLYNT_ServerEntity_MultiDamageVolume (classification 32): oriented boxes, or instant death (1e30). The engine's
// update calls the damage pass every frame while it is active; the pass works once a second (five times a second
// for an instant-death volume aimed at players) unless the volume uses dynamics, and hurts the living placed players
// (bit 0) and living NPCs (bit 1) whose dynamics box meets a volume (an object without one by its position).
// Record: the engine multi damage volume's record, then one u32 game version word, passed over (a record that ends
// before it is taken as it stands). Saved state: the engine's, then u32 0 (engine's size + 4).

#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"

class GLYNT_ServerEntity_PhysicalObject;

class GLYNT_ServerEntity_DamageVolume : public Tevra_ServerEntity_DamageVolume
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr u32 FRAME_PHASE_MASK = 7;
    static constexpr f32 DAMAGE_SCALE = 8.0f;
    enum : u32
    {
        TARGET_PLAYERS = 1u << 0,
        TARGET_NPCS = 1u << 1,
    };

    GLYNT_ServerEntity_DamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;
    u32 GetChunkBufferSize() const override { return Tevra_ServerEntity_DamageVolume::GetChunkBufferSize() + 4; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    // The record a victim takes: the damage of one working frame, from its own position.
    static GLYNT_DamageRecord MakeRecord(f32 fAmount, Tevra_Guid uVolume, const Tevra_Vector_3& xVictim);
};

class GLYNT_ServerEntity_MultiDamageVolume : public Tevra_ServerEntity_MultiDamageVolume
{
public:
    static constexpr u32 CURRENT_VERSION = 0;
    static constexpr f32 INTERVAL = 1.0f;
    static constexpr f32 INSTANT_DEATH_INTERVAL = 0.2f;
    static constexpr f32 INSTANT_DEATH_DAMAGE = 1.0e30f;

    GLYNT_ServerEntity_MultiDamageVolume(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void ApplyDamage() override;
    u32 GetChunkBufferSize() const override
    {
        return Tevra_ServerEntity_MultiDamageVolume::GetChunkBufferSize() + 4;
    }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    f32 GetIntervalTimer() const { return m_fIntervalTimer; }

private:
    bool Meets(GLYNT_ServerEntity_PhysicalObject& rxVictim);

    f32 m_fIntervalTimer = 0.0f;
};
