/*
 * Keeps the current mode and the two effect tables, and turns an effect ID plus that mode into a
 * pointer to one record. Both lookups read the mode at the moment of the call, so a pointer
 * fetched before SetRumbleMode still belongs to the old mode. The two Play functions consult
 * neither the mode nor the tables.
 */
#include "Game/Independent/Controls/GLYNT_Rumble_System.h"

#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
s32 s_eRumbleMode = GLYNT_RUMBLE_BOTH_MOTORS;

// Two records per effect, one per mode, mode 0 first. Zero: no effect is tuned.
const GLYNT_HUDRumble s_axHUDRumbles[NUM_GLYNT_RUMBLE_HUD * NUM_GLYNT_RUMBLE_MODES] = {};
const GLYNT_WorldRumble s_axWorldRumbles[NUM_GLYNT_RUMBLE_WORLD * NUM_GLYNT_RUMBLE_MODES] = {};

// The mode is used as an offset into a table, so a mode of 2 would land on the next effect's first
// record.
bool IsKnownMode(s32 eMode)
{
    return eMode == GLYNT_RUMBLE_BOTH_MOTORS || eMode == GLYNT_RUMBLE_SMALL_MOTOR;
}
} // namespace

void GLYNT_Rumble_System::SetRumbleMode(s32 eMode)
{
    TEVRA_ASSERT(eMode == GLYNT_RUMBLE_BOTH_MOTORS || eMode == GLYNT_RUMBLE_SMALL_MOTOR, "Invalid rumble mode");
    s_eRumbleMode = eMode;
}

s32 GLYNT_Rumble_System::GetRumbleMode()
{
    return s_eRumbleMode;
}

s32 GLYNT_Rumble_System::GetModeForLocalPlayers(u32 uNumLocalPlayers)
{
    // Two players still get both motors; the third brings the change.
    return uNumLocalPlayers > 2 ? GLYNT_RUMBLE_SMALL_MOTOR : GLYNT_RUMBLE_BOTH_MOTORS;
}

const GLYNT_HUDRumble* GLYNT_Rumble_System::GetHUDRumble(s32 eHUDRumble)
{
    if (!TEVRA_VERIFY(eHUDRumble >= 0 && eHUDRumble < NUM_GLYNT_RUMBLE_HUD, "Invalid effect ID"))
        return nullptr;
    // A mode stored after its report selects no record either.
    if (!IsKnownMode(s_eRumbleMode))
        return nullptr;
    // HUD effect 8 in mode 1 is entry 8 * 2 + 1 = 17, the last of 18.
    return &s_axHUDRumbles[eHUDRumble * NUM_GLYNT_RUMBLE_MODES + s_eRumbleMode];
}

const GLYNT_WorldRumble* GLYNT_Rumble_System::GetWorldRumble(s32 eWorldRumble)
{
    if (!TEVRA_VERIFY(eWorldRumble >= 0 && eWorldRumble < NUM_GLYNT_RUMBLE_WORLD, "Invalid effect ID"))
        return nullptr;
    if (!IsKnownMode(s_eRumbleMode))
        return nullptr;
    return &s_axWorldRumbles[eWorldRumble * NUM_GLYNT_RUMBLE_MODES + s_eRumbleMode];
}

void GLYNT_Rumble_System::PlayHUDRumble(s32 eHUDRumble, s32 iController)
{
    (void)eHUDRumble;
    (void)iController;
}

void GLYNT_Rumble_System::PlayWorldRumble(s32 eWorldRumble, const void* pSource)
{
    (void)eWorldRumble;
    (void)pSource;
}
