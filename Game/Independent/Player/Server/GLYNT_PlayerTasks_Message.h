#pragma once
// The host's word to a player's machine about the player's timed work (GLYNT_MSG_PLAYER_TASKS), so that a machine
// that does not host the player shows his intelligence and his bars: 16 bytes, u32 intelligence points, u8 flags
// (1 leaching, 2 scanning, 4 disarming), 3 bytes of padding, f32 the leach or scan's progress, f32 the disarm's.
// A record of another size, unknown flags or a progress outside 0..1 is refused whole.

#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

struct GLYNT_PlayerTasksMessage
{
    static constexpr u32 SIZE = 16;
    static constexpr u8 FLAG_LEACHING = 1;
    static constexpr u8 FLAG_SCANNING = 2;
    static constexpr u8 FLAG_DISARMING = 4;
    // More than every item of every kind a player can hold is worth.
    static constexpr u32 MOST_POINTS = 100000;

    static void Write(const GLYNT_PlayerTasks& rxTasks, u8* pucData)
    {
        Tevra_RecordWriter xWriter(pucData, SIZE);
        xWriter.WriteU32(rxTasks.m_uIntelPoints);
        xWriter.WriteU8(static_cast<u8>((rxTasks.m_bLeaching ? FLAG_LEACHING : 0) |
                                        (rxTasks.m_bScanning ? FLAG_SCANNING : 0) |
                                        (rxTasks.m_bDisarming ? FLAG_DISARMING : 0)));
        xWriter.WriteU8(0);
        xWriter.WriteU16(0);
        xWriter.WriteF32(rxTasks.m_fIntelProgress);
        xWriter.WriteF32(rxTasks.m_fDisarmProgress);
    }

    static bool Read(const u8* pucData, u32 uSize, GLYNT_PlayerTasks& rxTasks)
    {
        if (uSize != SIZE)
            return false;
        Tevra_RecordReader xReader(pucData, uSize);
        const u32 uPoints = xReader.ReadU32();
        const u8 uFlags = xReader.ReadU8();
        xReader.ReadU8();
        xReader.ReadU16();
        const f32 fIntel = xReader.ReadF32();
        const f32 fDisarm = xReader.ReadF32();
        const auto InRange = [](f32 f) { return std::isfinite(f) && f >= 0.0f && f <= 1.0f; };
        if (xReader.Failed() || uPoints > MOST_POINTS || (uFlags & ~(FLAG_LEACHING | FLAG_SCANNING | FLAG_DISARMING)) ||
            !InRange(fIntel) || !InRange(fDisarm))
            return false;
        rxTasks.m_uIntelPoints = uPoints;
        rxTasks.m_bLeaching = (uFlags & FLAG_LEACHING) != 0;
        rxTasks.m_bScanning = (uFlags & FLAG_SCANNING) != 0;
        rxTasks.m_bDisarming = (uFlags & FLAG_DISARMING) != 0;
        rxTasks.m_fIntelProgress = fIntel;
        rxTasks.m_fDisarmProgress = fDisarm;
        return true;
    }

    // Whether a machine shows the two alike: the same points and work, the bars within a hundredth.
    static bool Alike(const GLYNT_PlayerTasks& rxA, const GLYNT_PlayerTasks& rxB)
    {
        return rxA.m_uIntelPoints == rxB.m_uIntelPoints && rxA.m_bLeaching == rxB.m_bLeaching &&
               rxA.m_bScanning == rxB.m_bScanning && rxA.m_bDisarming == rxB.m_bDisarming &&
               std::fabs(rxA.m_fIntelProgress - rxB.m_fIntelProgress) < 0.01f &&
               std::fabs(rxA.m_fDisarmProgress - rxB.m_fDisarmProgress) < 0.01f;
    }
};
