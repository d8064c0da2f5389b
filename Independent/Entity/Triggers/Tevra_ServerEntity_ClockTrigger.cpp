/*
 * Polls the local clock and sends a message block when two successive readings straddle a chosen
 * moment. Update counts down game time to the next Look, which compares the new reading with
 * m_xLastTime, sends blocks, turns the hands and may start the hour strike. UpdateChimes then
 * paces the strikes over later frames. Hands are reached through hooks shared by all clock
 * triggers, which have to be installed before a hand can turn.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_ClockTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Triggers/Tevra_LocalClock.h"

#include <cmath>

namespace
{
Tevra_ServerEntity_ClockTrigger::HandHooks s_xHandHooks;
} // namespace

void Tevra_ServerEntity_ClockTrigger::SetHandHooks(const HandHooks& xHooks)
{
    s_xHandHooks = xHooks;
}

Tevra_ServerEntity_ClockTrigger::Tevra_ServerEntity_ClockTrigger()
    : Tevra_Entity_Server(TEVRA_GUID_UNREGISTERED, TevraEntityClass_ClockTrigger)
{
    for (u16& ruBlock : m_auClockBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    // Starting from the present time keeps the first Look from seeing a change against a zeroed
    // reading, which at 13:00 would count as a new hour.
    m_xLastTime = Tevra_LocalClock::Get().GetLocalTime();
    TurnHandEntity(m_uHourHand, static_cast<f32>(m_xLastTime.m_uHour % 12) * HOUR_HAND_RADIANS_PER_HOUR);
    TurnHandEntity(m_uMinuteHand, static_cast<f32>(m_xLastTime.m_uMinute) * MINUTE_HAND_RADIANS_PER_MINUTE);
}

Tevra_ServerEntity_ClockTrigger::Tevra_ServerEntity_ClockTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_ClockTrigger), Tevra_ServerEntity_Trigger(rxRecord)
{
    // The array has no initializer of its own, and the version check below can return before the
    // blocks are read.
    for (u16& ruBlock : m_auClockBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    m_xLastTime = Tevra_LocalClock::Get().GetLocalTime();
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= TEVRA_SERVERENTITY_CLOCKTRIGGER_VERSION_NUMBER,
                                    "Tevra_ServerEntity_ClockTrigger - unhandled chunk version (%d)",
                                    static_cast<int>(iVersion)))
        return;
    s32 iChimeOnTheHour = 0;
    rxRecord >> m_uFlags >> iChimeOnTheHour >> m_fChimeInterval >> m_iReserved >> m_iAlarmHour >> m_iAlarmMinute >>
        m_iAlarmSecond;
    // Only the low byte counts: 0x100 means off, 0x101 means on.
    m_bChimeOnTheHour = (iChimeOnTheHour & 0xFF) != 0;
    // A version 0 record goes straight on to the blocks, so reading GUIDs from it would consume
    // the first four of them.
    if (iVersion >= 1)
        rxRecord >> m_uHourHand >> m_uMinuteHand;
    for (u16& ruBlock : m_auClockBlocks)
        rxRecord >> ruBlock;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_ClockTrigger::Update
//   The clock keeps time whether the level logic has it active or not.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_ClockTrigger::Update()
{
    if (IsDestroyPending())
        return;
    m_fCheckTimer -= Tevra_Timers::GetGameFrameTime();
    if (m_fCheckTimer <= 0.0f)
    {
        // Adding the second instead of setting it carries the overshoot: a timer at -0.02 becomes
        // 0.98, so looks do not drift later. At most one Look runs per Update, even after a long
        // frame.
        m_fCheckTimer += LOOK_SECONDS;
        Look();
    }
    UpdateChimes();
}

void Tevra_ServerEntity_ClockTrigger::Look()
{
    const Tevra_Time_System::DateAndTime xNow = Tevra_LocalClock::Get().GetLocalTime();
    const Tevra_Time_System::DateAndTime& xLast = m_xLastTime;
    // Both minutes must match, so a clock that jumps from 14 to 16, or is set to 15 from
    // elsewhere, sends nothing.
    if ((m_uFlags & FLAG_QUARTER_PAST) && xNow.m_uMinute == 15 && xLast.m_uMinute == 14)
        SendClockBlock(CLOCK_BLOCK_QUARTER_PAST);
    if ((m_uFlags & FLAG_HALF_PAST) && xNow.m_uMinute == 30 && xLast.m_uMinute == 29)
        SendClockBlock(CLOCK_BLOCK_HALF_PAST);
    if ((m_uFlags & FLAG_QUARTER_TO) && xNow.m_uMinute == 45 && xLast.m_uMinute == 44)
        SendClockBlock(CLOCK_BLOCK_QUARTER_TO);
    // Any difference counts, including a clock that is set back.
    const bool bHourChanged = xNow.m_uHour != xLast.m_uHour;
    if ((m_uFlags & FLAG_HOUR) && bHourChanged)
    {
        SendClockBlock(CLOCK_BLOCK_HOUR);
        if (m_bChimeOnTheHour)
        {
            m_eChimeState = CHIME_FIRST;
            // Hours 0 and 12 give 12 strikes, and hour 15 gives 3. A new hour during a strike
            // starts the count afresh.
            m_uChimesLeft = static_cast<u8>(xNow.m_uHour % 12 == 0 ? 12 : xNow.m_uHour % 12);
            m_fChimeTimer = m_fChimeInterval;
        }
    }
    if (m_uFlags & FLAG_ALARM)
    {
        // Comparing both readings sends the alarm once even if two looks fall within the same
        // second. The hour is compared as the clock reports it, without the % 12 used for hands
        // and strikes.
        const bool bWasAlarm = xLast.m_uHour == m_iAlarmHour && xLast.m_uMinute == m_iAlarmMinute &&
                               xLast.m_uSecond == m_iAlarmSecond;
        const bool bIsAlarm = xNow.m_uHour == m_iAlarmHour && xNow.m_uMinute == m_iAlarmMinute &&
                              xNow.m_uSecond == m_iAlarmSecond;
        if (!bWasAlarm && bIsAlarm)
            SendClockBlock(CLOCK_BLOCK_ALARM);
    }
    // Hour 15 gives 3 * pi / 6, a quarter turn. The minutes play no part, so the hour hand moves
    // in whole-hour steps.
    if (bHourChanged)
        TurnHandEntity(m_uHourHand, static_cast<f32>(xNow.m_uHour % 12) * HOUR_HAND_RADIANS_PER_HOUR);
    if (xNow.m_uMinute != xLast.m_uMinute)
        TurnHandEntity(m_uMinuteHand, static_cast<f32>(xNow.m_uMinute) * MINUTE_HAND_RADIANS_PER_MINUTE);
    // This must stay last: xLast is a reference to m_xLastTime, so an earlier assignment would
    // make every comparison above see equal times.
    m_xLastTime = xNow;
}

// Sends at most one strike per call. With 3 strikes and an interval of 2 seconds they fall about
// 2, 4 and 6 seconds after the hour is noticed; an interval of 0 gives one strike per Update.
void Tevra_ServerEntity_ClockTrigger::UpdateChimes()
{
    if (m_eChimeState != CHIME_FIRST && m_eChimeState != CHIME_MORE)
        return;
    m_fChimeTimer -= Tevra_Timers::GetGameFrameTime();
    if (m_fChimeTimer > 0.0f)
        return;
    SendClockBlock(CLOCK_BLOCK_CHIME);
    // The test keeps the unsigned count from wrapping from 0 to 255.
    if (m_uChimesLeft > 0)
        --m_uChimesLeft;
    if (m_uChimesLeft == 0)
    {
        m_eChimeState = CHIME_IDLE;
        return;
    }
    m_eChimeState = CHIME_MORE;
    m_fChimeTimer += m_fChimeInterval;
}

void Tevra_ServerEntity_ClockTrigger::SendClockBlock(u32 uIndex) const
{
    // The index is not range-checked, so callers must pass one of the eClockBlock values below
    // NUM_CLOCK_BLOCKS.
    SendBlock(m_auClockBlocks[uIndex]);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_ClockTrigger::TurnHand
// ---------------------------------------------------------------------------------------------------------------
Tevra_Matrix Tevra_ServerEntity_ClockTrigger::TurnHand(const Tevra_Matrix& xOrientation, f32 fAngle)
{
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xOrientation);
    const f32 fCx = std::cos(xAngles.x);
    const f32 fSx = std::sin(xAngles.x);
    const f32 fCy = std::cos(xAngles.y);
    const f32 fSy = std::sin(xAngles.y);
    const f32 fCz = std::cos(fAngle);
    const f32 fSz = std::sin(fAngle);
    // This is the product of the y, x and z rotations in that order, with fAngle as z. The angle
    // is absolute, so repeated turns do not add up; with x and y at 0 the result is a plain
    // rotation about z.
    return Tevra_Matrix(fCz * fCy + fSz * fSy * fSx, fCz * fSy * fSx - fSz * fCy, fSy * fCx, //
                        fSz * fCx, fCz * fCx, -fSx,                                         //
                        fSz * fCy * fSx - fCz * fSy, fCz * fCy * fSx + fSz * fSy, fCy * fCx);
}

void Tevra_ServerEntity_ClockTrigger::TurnHandEntity(Tevra_Guid uHand, f32 fAngle) const
{
    // Both hooks are needed, because the new orientation is built from the current one.
    if (uHand == TEVRA_GUID_UNREGISTERED || !s_xHandHooks.pfnGetOrientation || !s_xHandHooks.pfnSetOrientation)
        return;
    Tevra_Matrix xOrientation;
    if (!s_xHandHooks.pfnGetOrientation(uHand, xOrientation))
        return;
    s_xHandHooks.pfnSetOrientation(uHand, TurnHand(xOrientation, fAngle));
    // The update is requested after the orientation is set, and only if the GUID still finds a
    // server entity.
    if (Tevra_Entity_Server* pxHand = Tevra_Entity_Server::FindEntity(uHand))
        pxHand->RequestBurstUpdate();
}

void Tevra_ServerEntity_ClockTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Trigger::WriteChunkBuffer(rxCursor);
    // Ten 4-byte values and six 2-byte blocks make the 52 bytes that GetChunkBufferSize adds. The
    // order matches the version 1 record; the chime state, strikes left and timers are not
    // written.
    rxCursor << TEVRA_SERVERENTITY_CLOCKTRIGGER_VERSION_NUMBER << m_uFlags
             << static_cast<s32>(m_bChimeOnTheHour ? 1 : 0) << m_fChimeInterval << m_iReserved << m_iAlarmHour
             << m_iAlarmMinute << m_iAlarmSecond << m_uHourHand << m_uMinuteHand;
    for (const u16 uBlock : m_auClockBlocks)
        rxCursor << uBlock;
}
