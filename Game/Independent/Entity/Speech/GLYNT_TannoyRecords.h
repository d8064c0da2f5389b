#pragma once
// The loudspeaker's records, little-endian.
//
// Level record and saved state (after the entity's GUID), 44 bytes:
//   0  s32 version: 0 the level's, 1 saved state (bit 4 of the flags is kept only there)
//   4  f32 x, y, z: where the line is heard
//   16 s32 line (loudspeaker line 0..999)
//   20 f32 inner radius (0: the sound's own)     24 f32 outer radius (0: the sound's own)
//   28 f32 minimum delay (s)                     32 f32 maximum delay (s)
//   36 f32 volume (0..1)
//   40 u32 flags: bit 0 pause the music while speaking, bit 1 repeat, bit 2 without position, bit 3 on, bit 4
//      switched on by a conversation (a record with it is read back as off)
//
// Create data (GLYNT_MSG_CLIENTCREATE, host to client, guaranteed), 48 bytes:
//   0  u32 bit 0 on       4  u32 conversation GUID (999 none)     8  f32 x, y, z
//   20 s32 line           24 f32 inner radius     28 f32 outer radius     32 f32 minimum delay
//   36 f32 maximum delay  40 f32 volume (the record's x 0.8)
//   44 u8 pause music     45 u8 repeat            46 u8 without position  47 u8 0
//
// Update (TEVRA_MSG_CLIENTUPDATE), 8 bytes: the first 8 of the create data; bit 0 of the first word and the
// whole second word are sent, each on any change.
//
// Status (GLYNT_MSG_DIALOGUE_STATUS, 0x8058), 8 bytes: s32 code, u32 GUID of the conversation to tell.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Chunk_Stream;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_Tannoy_Settings
{
    static constexpr u32 FLAG_PAUSE_MUSIC = 1u << 0;
    static constexpr u32 FLAG_REPEAT = 1u << 1;
    static constexpr u32 FLAG_2D = 1u << 2;
    static constexpr u32 FLAG_ON = 1u << 3;
    static constexpr u32 FLAG_BY_CONVERSATION = 1u << 4;

    Tevra_Vector_3 m_xPosition;
    s32 m_iLineID = 0;
    f32 m_fInnerRadius = 0.0f;
    f32 m_fOuterRadius = 0.0f;
    f32 m_fMinDelay = 0.0f;
    f32 m_fMaxDelay = 0.0f;
    f32 m_fVolume = 1.0f;
    u32 m_uFlags = 0;

    // The 40 bytes after the version; false (nothing kept by the caller) when a number is not finite or the line
    // lies outside 0..999.
    bool Read(Tevra_Chunk_Stream& rxRecord);
    void Write(Tevra_Chunk_Stream& rxStream) const;
};

struct GLYNT_Tannoy_CreateData
{
    static constexpr u32 SIZE = 48;

    bool m_bOn = false;
    Tevra_Guid m_uConversation = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_xPosition;
    s32 m_iLineID = 0;
    f32 m_fInnerRadius = 0.0f;
    f32 m_fOuterRadius = 0.0f;
    f32 m_fMinDelay = 0.0f;
    f32 m_fMaxDelay = 0.0f;
    f32 m_fVolume = 1.0f;
    bool m_bPauseMusic = false;
    bool m_bRepeat = false;
    bool m_b2D = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False unless exactly 48 bytes with finite numbers.
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_Tannoy_UpdateData
{
    static constexpr u32 SIZE = 8;

    bool m_bOn = false;
    Tevra_Guid m_uConversation = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// GLYNT_ClientUpdateMessage_Tannoy: the update's two fields for classification 0x800A.
struct GLYNT_ClientUpdateMessage_Tannoy
{
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};

struct GLYNT_DialogueStatusData
{
    static constexpr u32 SIZE = 8;
    enum eCode : s32
    {
        CODE_NOT_STARTED = 0,
        CODE_RESTARTED = 1,
        CODE_FINISHED = 2,
        CODE_SWITCHED_OFF = 3,
        CODE_MISSION_FAILED = 4,
    };

    s32 m_iCode = 0;
    Tevra_Guid m_uConversation = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};
