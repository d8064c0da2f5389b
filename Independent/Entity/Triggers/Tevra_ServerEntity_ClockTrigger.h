#pragma once
// Tevra_ServerEntity_ClockTrigger: follows the computer's local time (Tevra_LocalClock). Once a second of game
// time it looks at the clock and sends its own blocks:
//   block 0  quarter past (flag bit 0): the minute turned from 14 to 15
//   block 1  half past    (bit 1):      29 to 30
//   block 2  quarter to   (bit 2):      44 to 45
//   block 3  the hour     (bit 3):      the hour changed; with chimes on, the hour is then struck (1..12 strikes,
//                                       block 4 each, one chime interval apart, the first one interval later)
//   block 5  the alarm    (bit 4):      the look that first reads the alarm time (a second the looks skip is
//                                       missed)
// It turns its hour and minute hands (entities that show the time; 999 for none) when the hour or minute
// changes. It runs whether active or not; its own trigger blocks are never sent by the clock.
//
// Record, after the trigger's: s32 version 0 or 1; u32 flags; s32 chime on the hour (low byte non-zero: on);
// f32 chime interval; s32 reserved; s32 alarm hour, minute, second; version 1 adds u32 hour-hand and minute-hand
// GUIDs (version 0: 999); then 6 x u16 blocks. Another version is reported and nothing more is read. Saved state:
// the trigger's 24 bytes, then s32 1 and the fields above (52 bytes).

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Time_System.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_Trigger.h"

constexpr s32 TEVRA_SERVERENTITY_CLOCKTRIGGER_VERSION_NUMBER = 1;

class Tevra_ServerEntity_ClockTrigger : public Tevra_ServerEntity_Trigger
{
public:
    enum eFlag : u32
    {
        FLAG_QUARTER_PAST = 1u << 0,
        FLAG_HALF_PAST = 1u << 1,
        FLAG_QUARTER_TO = 1u << 2,
        FLAG_HOUR = 1u << 3,
        FLAG_ALARM = 1u << 4,
    };
    enum eClockBlock : u32
    {
        CLOCK_BLOCK_QUARTER_PAST = 0,
        CLOCK_BLOCK_HALF_PAST = 1,
        CLOCK_BLOCK_QUARTER_TO = 2,
        CLOCK_BLOCK_HOUR = 3,
        CLOCK_BLOCK_CHIME = 4,
        CLOCK_BLOCK_ALARM = 5,
        NUM_CLOCK_BLOCKS = 6,
    };
    enum eChimeState : s32
    {
        CHIME_IDLE = 0,
        CHIME_FIRST = 1,
        CHIME_MORE = 2,
    };
    static constexpr f32 LOOK_SECONDS = 1.0f;
    static constexpr f32 HOUR_HAND_RADIANS_PER_HOUR = 0.5235988f;      // pi / 6
    static constexpr f32 MINUTE_HAND_RADIANS_PER_MINUTE = 0.104719765f; // pi / 30

    // The hands are entities of the physical-object kinds: these hooks read and set the orientation of a hand's
    // body. Until they are installed no hand turns.
    struct HandHooks
    {
        // The orientation of the hand's body (identity when it has none); false when there is no such hand.
        bool (*pfnGetOrientation)(Tevra_Guid uHand, Tevra_Matrix& rxOrientation) = nullptr;
        void (*pfnSetOrientation)(Tevra_Guid uHand, const Tevra_Matrix& xOrientation) = nullptr;
    };
    static void SetHandHooks(const HandHooks& xHooks);

    // Flags 0, no hands, every block empty, the clock read now; a run-time GUID.
    Tevra_ServerEntity_ClockTrigger();
    Tevra_ServerEntity_ClockTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    void Update() override;

    u32 GetChunkBufferSize() const override { return CHUNK_BUFFER_BYTES + 52; }
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    u32 GetFlags() const { return m_uFlags; }
    u16 GetClockBlock(u32 uIndex) const { return uIndex < NUM_CLOCK_BLOCKS ? m_auClockBlocks[uIndex] : u16(0xFFFF); }
    s32 GetChimeState() const { return m_eChimeState; }
    u32 GetChimesLeft() const { return m_uChimesLeft; }

    // The hand's new orientation: its angles x and y kept, z replaced by the angle.
    static Tevra_Matrix TurnHand(const Tevra_Matrix& xOrientation, f32 fAngle);

protected:
    void OnTrigger() override {}
    void OnUnTrigger() override {}
    bool ShouldFire() override { return false; }

private:
    void Look();
    void UpdateChimes();
    void SendClockBlock(u32 uIndex) const;
    void TurnHandEntity(Tevra_Guid uHand, f32 fAngle) const;

    f32 m_fCheckTimer = 0.0f;
    Tevra_Time_System::DateAndTime m_xLastTime = {};
    s32 m_eChimeState = CHIME_IDLE;
    u8 m_uChimesLeft = 0;
    f32 m_fChimeTimer = 0.0f;
    u32 m_uFlags = 0;
    bool m_bChimeOnTheHour = false;
    f32 m_fChimeInterval = 0.0f;
    s32 m_iReserved = 0;
    s32 m_iAlarmHour = 0;
    s32 m_iAlarmMinute = 0;
    s32 m_iAlarmSecond = 0;
    Tevra_Guid m_uHourHand = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uMinuteHand = TEVRA_GUID_UNREGISTERED;
    u16 m_auClockBlocks[NUM_CLOCK_BLOCKS];
};
