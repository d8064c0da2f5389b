#pragma once
// GLYNT_GameHooks_Sounds: the sounds the animations and the client humans play, routed to the sound system. An
// animation's sound event names its sound by a name hash and plays it once at the instance; a client human's
// posture, foley, pain and reveal sounds play once, positioned or not, with or without the muffling EQ voice.
// Installed with the rest of the game's hooks.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Vector_3;

class GLYNT_GameHooks_Sounds
{
public:
    static void Install();
    // The entries go again: animations fall silent, client humans go back to their plain one-shots.
    static void Remove();

    // A client human's one-shot: positioned when a position is given (the sound's own radii), else in 2D.
    static void PlayHumanSound(s32 iSoundID, const Tevra_Vector_3* pxPosition, f32 fVolume, bool bUseEQVoice);
};
