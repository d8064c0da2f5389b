#pragma once
// The music triggers: level logic's way to the music on every machine. Both are activatables that act only when
// triggered (while active) and send one of the music messages To every client handler (TEVRA_GUID_ALLCLIENTS,
// this machine's included), From the trigger; the music systems take them there (Tevra_MusicMessages.h).
//
// Tevra_ServerEntity_MusicTrigger (classification 24): a streamed track of the game's music table.
//   Trigger: TEVRA_MSG_MUSIC_PLAY with the fade time, the track's low byte (0 stops the music), bit 0 of the flag
//   and the volume x 128, rounded and held to 0..255. A track outside 0..255 is reported and sent as its low byte.
//   Record, after the activatable header:
//     0  s32 version, 0..2      4  s32 track      8  f32 fade time (seconds)
//     12 s32 flag (from version 1; else 1)        16 f32 volume (from version 2; else 1.0)
//   Saved state, 28 bytes: 2, active, 2, track, fade time, flag, volume.
//
// Tevra_ServerEntity_MetaMusicTrigger (classification 31): the interactive score.
//   Trigger: flags bit 4 sends TEVRA_MSG_METAMUSIC_START with the track (the score's name hash; 0 stops it) and
//   ends there when the track is 0; otherwise bit 5 sends TEVRA_MSG_METAMUSIC_RESUME. Then any of bits 1-3 sends
//   TEVRA_MSG_METAMUSIC_DESTINATION: 4 (ambient) for bit 1, else 7 (tension) for bit 2, else 10 (action). Every
//   message carries bit 0 of the flags.
//   Record, after the activatable header: 0 s32 version, 0; 4 u32 track; 8 u32 flags.
//   Saved state, 20 bytes: 2, active, 0, track, flags.
//
// A record of another version is refused.

#include "Independent/Entity/Triggers/Tevra_ServerEntity_Activatable.h"

constexpr s32 TEVRA_SERVERENTITY_MUSICTRIGGER_VERSION_NUMBER = 2;
constexpr s32 TEVRA_SERVERENTITY_METAMUSICTRIGGER_VERSION_NUMBER = 0;

class Tevra_ServerEntity_MusicTrigger : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 CHUNK_BUFFER_BYTES = 28;

    // Made at run time: active, track 0 (stop), fade 0.5 s, flag 1, volume 1.
    Tevra_ServerEntity_MusicTrigger();
    Tevra_ServerEntity_MusicTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    s32 GetTrack() const { return m_iMusicTrack; }
    f32 GetFadeTime() const { return m_fFadeTime; }
    s32 GetFlag() const { return m_iFlag; }
    f32 GetVolume() const { return m_fVolume; }

    // The volume as the message carries it: x 128, rounded, held to 0..255.
    static u8 VolumeByte(f32 fVolume);

protected:
    void OnTrigger() override;

private:
    s32 m_iMusicTrack = 0;
    f32 m_fFadeTime = 0.5f;
    s32 m_iFlag = 1;
    f32 m_fVolume = 1.0f;
};

class Tevra_ServerEntity_MetaMusicTrigger : public Tevra_ServerEntity_Activatable
{
public:
    static constexpr u32 CHUNK_BUFFER_BYTES = 20;
    enum eFlags : u32
    {
        FLAG_PASSED = 1u << 0,
        FLAG_AMBIENT = 1u << 1,
        FLAG_TENSION = 1u << 2,
        FLAG_ACTION = 1u << 3,
        FLAG_START = 1u << 4,
        FLAG_RESUME = 1u << 5,
    };

    // Made at run time: active, track 0, no flags.
    Tevra_ServerEntity_MetaMusicTrigger();
    Tevra_ServerEntity_MetaMusicTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;
    void WriteToStream(Tevra_Chunk_Stream& rxStream) const override { WriteChunkBuffer(rxStream); }

    u32 GetTrack() const { return m_uTrack; }
    u32 GetFlags() const { return m_uFlags; }

protected:
    void OnTrigger() override;

private:
    u32 m_uTrack = 0;
    u32 m_uFlags = 0;
};
