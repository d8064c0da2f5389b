#pragma once
// GLYNT_Rumble_System: the one place through which the game asks for vibration of a local player's pad. One
// global mode, chosen when the game core starts, picks which record of an effect is used: both motors for one or
// two pads, the small motor only for three or four. HUD rumbles are felt by one local player (his own shots, hits
// on him); world rumbles come from events in the world (explosions).
//
// Playing a rumble is accepted and does nothing: the effect tables are all zero, so the pads stay silent. An effect
// ID outside its table is reported and answers no record; the tables are never read out of range.

#include "Independent/Core/Tevra_Types.h"

enum GLYNT_RUMBLE_MODE : s32
{
    GLYNT_RUMBLE_BOTH_MOTORS = 0,
    GLYNT_RUMBLE_SMALL_MOTOR = 1,
};

enum : s32
{
    NUM_GLYNT_RUMBLE_MODES = 2,
    NUM_GLYNT_RUMBLE_HUD = 9,   // 8: the hit felt by the player who is hit
    NUM_GLYNT_RUMBLE_WORLD = 2, // 0: an explosion
    GLYNT_RUMBLE_HUD_HIT = 8,
    GLYNT_RUMBLE_HUD_NONE = 9, // named by firing-effect records that do not rumble
    GLYNT_RUMBLE_WORLD_EXPLOSION = 0,
};

// One motor setting of a HUD rumble.
struct GLYNT_HUDRumble
{
    f32 m_fStrength;
    f32 m_fDuration;
};

// A world rumble also falls off with the distance from its source.
struct GLYNT_WorldRumble
{
    f32 m_fStrength;
    f32 m_fDuration;
    f32 m_fInnerRadius;
    f32 m_fOuterRadius;
};

class GLYNT_Rumble_System
{
public:
    // Stores the mode; a value other than the two modes is reported and stored all the same.
    static void SetRumbleMode(s32 eMode);
    static s32 GetRumbleMode();
    // The mode the game core picks for its number of local players.
    static s32 GetModeForLocalPlayers(u32 uNumLocalPlayers);

    // The record of an effect for the current mode; none for an effect outside the table or a mode that is
    // neither of the two.
    static const GLYNT_HUDRumble* GetHUDRumble(s32 eHUDRumble);
    static const GLYNT_WorldRumble* GetWorldRumble(s32 eWorldRumble);

    // Accepted and silent.
    static void PlayHUDRumble(s32 eHUDRumble, s32 iController);
    static void PlayWorldRumble(s32 eWorldRumble, const void* pSource);
};
