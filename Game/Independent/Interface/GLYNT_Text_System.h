#pragma once
// Loads the game's texts for the language at start-up: the game text file starts the engine's localised text,
// then the front-end and cutscene texts are added to it. Every text page made during the loads is kept until
// shut-down. A file that does not load is reported and start-up goes on without it.
//
//   language  game text             front-end text                 cutscene text
//   0         Text\English.tvx      Text\GLYNT_FE_English.tvx      Text\CSText\CS_En.tvx
//   1         Text\French.tvx       Text\GLYNT_FE_French.tvx       Text\CSText\CS_Fr.tvx
//   2         Text\German.tvx       Text\GLYNT_FE_German.tvx       Text\CSText\CS_Ge.tvx
//   3         Text\Italian.tvx      Text\GLYNT_FE_Italian.tvx      Text\CSText\CS_It.tvx
//   4         Text\Spanish.tvx      Text\GLYNT_FE_Spanish.tvx      Text\CSText\CS_Sp.tvx
//   5, 6      Text\American.tvx     Text\GLYNT_FE_American.tvx     Text\CSText\CS_Am.tvx
//   7         Text\American.tvx     Text\GLYNT_FE_American.tvx     Text\CSText\CS_Jp.tvx

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Text_System
{
public:
    static constexpr u32 NUM_LANGUAGES = 8;

    struct Files
    {
        const char* pcGame;
        const char* pcFrontEnd;
        const char* pcCutscene;
    };

    // The files of a language (0..7); a language outside that range is reported and takes language 0's.
    static const Files& GetFiles(u32 uLanguage);

    // Loads the language's texts; false when the game text file did not load (the rest is loaded all the same).
    static bool Initialise(u32 uLanguage);
};
