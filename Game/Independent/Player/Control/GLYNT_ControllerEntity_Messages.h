#pragma once
// The records of the messages the host sends to a local player's controller that the server player builds with
// the helpers here: the spawn and the breath.
//
// Spawn (GLYNT_MSG_PLAYER_RESPAWNREQ, guaranteed): a 32-byte header, then the inventory snapshot of n bytes.
//   offset  size  field
//   0       12    position x, y, z (f32)
//   12      16    orientation quaternion x, y, z, w (f32)
//   28      2     n, the snapshot's size in bytes (u16; 0 = no snapshot)
//   30      2     bits 0-1 posture (0 standing, 1 crouched, 2 prone), bit 2 night vision on, the rest 0
//   The data is exactly 32 + n bytes.
//
// Breath (GLYNT_MSG_PLAYER_BREATH, 8 bytes, To the player, guaranteed):
//   0       4     breath level (f32)
//   4       1     1 swimming, else 0
//   5       3     padding

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_SpawnHeader
{
    static constexpr u32 SIZE = 32;
    static constexpr u16 POSTURE_MASK = 0x3;
    static constexpr u16 NIGHT_VISION_BIT = 0x4;

    Tevra_Vector_3 xPosition;
    Tevra_Quat xOrientation;
    u16 uSnapshotSize = 0;
    u16 uFlags = 0;

    s32 GetPosture() const { return uFlags & POSTURE_MASK; }
    bool GetNightVision() const { return (uFlags & NIGHT_VISION_BIT) != 0; }
    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when the data is shorter than the header.
    bool Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_BreathRecord
{
    static constexpr u32 SIZE = 8;

    f32 fBreath = 1.0f;
    bool bSwimming = false;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

class GLYNT_ControllerEntity_Messages
{
public:
    // The header of a spawn (the snapshot size starts at 0). A posture outside 0..2 is reported and sent as 0.
    static void SetSpawnHeader(GLYNT_SpawnHeader& rxHeader, const Tevra_Vector_3& xPosition, const Tevra_Quat& xOrientation,
                               s32 iPosture, bool bNightVision);
    // A spawn message of the header and the snapshot (at most 308 bytes), To and From as given; null when it could
    // not be made (reported).
    static Tevra_Message* CreateSpawnMessage(GLYNT_SpawnHeader& rxHeader, const u8* pucSnapshot, u32 uSnapshotSize,
                                             Tevra_Guid uPlayer, u16 uMessageId, Tevra_Guid uTo, bool bGuaranteed);

    // The server player's breath step: the value sent is the breath, plus 2 while the body walks. Nothing goes out
    // when it equals the last value sent, or when it is not exactly 0, 1, 2 or 3 and differs from the last by less
    // than 0.02. True when a message was sent (and the value remembered).
    static bool SendBreathUpdate(Tevra_Guid uPlayer, f32 fBreath, bool bWalking, f32& rfLastSent);
    static bool ShouldSendBreath(f32 fValue, f32 fLastSent);

    static constexpr u32 MAX_SNAPSHOT_BYTES = 308;
};
