#pragma once
// The game's answers to the sound system (Tevra_Project_Sound): every sound may load and play as the engine mixes
// it, and a sound device that cannot start goes to the platform's hook. Installed with the rest of the game's hooks
// (GLYNT_GameHooks).

#include "Independent/Sound/Tevra_Project_Sound.h"

class GLYNT_Project_Sound
{
public:
    static void FillHooks(Tevra_Project_Sound::Hooks& rxHooks);
};
