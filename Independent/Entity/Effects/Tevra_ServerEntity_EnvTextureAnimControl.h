#pragma once
// Tevra_ServerEntity_EnvTextureAnimControl (classification 43): a server-only entity that drives one of the level's
// texture animations. Level logic sends it texture-animation messages (26); it keeps the chosen sequence and speed
// and broadcasts them to every client, this machine's included, as engine message 81
// (Tevra_TextureAnimationStateData: speed x 100 rounded, the sequence's low 8 bits), where the texture animation
// system applies them. Without an animation assigned it warns on every message and never broadcasts.
//
// Message 26 (12 bytes: u32 flags, bit 0 sequence, bit 1 speed; u32 sequence; f32 speed) is the host's own: another
// machine's, or one of another size, is refused with a rate-limited report. Others go to the server entity.
//
// Record (level files and saved games), 16 bytes: s32 version 0, u32 animation hash, u32 sequence, f32 speed.
// Another version, or a speed that is not a number, is refused whole.

#include "Independent/Entity/Tevra_Entity_Server.h"

class Tevra_ServerEntity_EnvTextureAnimControl : public virtual Tevra_Entity_Server
{
public:
    static constexpr s32 CURRENT_VERSION = 0;
    static constexpr u32 CHUNK_BYTES = 16;
    static constexpr u32 MESSAGE_BYTES = 12;

    // Built for its GUID, its record read from the stream (a record given up leaves the stream's error state).
    Tevra_ServerEntity_EnvTextureAnimControl(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);
    explicit Tevra_ServerEntity_EnvTextureAnimControl(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED);

    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor) override;

    u32 GetAnimHash() const { return m_uAnimHash; }
    u32 GetSequence() const { return m_uSequence; }
    f32 GetSpeed() const { return m_fSpeed; }

private:
    u32 m_uAnimHash = 0;
    u32 m_uSequence = 0;
    f32 m_fSpeed = 1.0f;
};
