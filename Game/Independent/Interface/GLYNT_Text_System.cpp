/*
 * Picks the three text files of a language from a fixed table and loads them in order: the game
 * text starts the engine's localised text, then the chunk loaders bring in the other two. The
 * loads sit between two page reset group calls. Only the game file decides the result.
 */
#include "Game/Independent/Interface/GLYNT_Text_System.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

namespace
{
const GLYNT_Text_System::Files s_axFiles[GLYNT_Text_System::NUM_LANGUAGES] = {
    {"Text\\English.tvx", "Text\\GLYNT_FE_English.tvx", "Text\\CSText\\CS_En.tvx"},
    {"Text\\French.tvx", "Text\\GLYNT_FE_French.tvx", "Text\\CSText\\CS_Fr.tvx"},
    {"Text\\German.tvx", "Text\\GLYNT_FE_German.tvx", "Text\\CSText\\CS_Ge.tvx"},
    {"Text\\Italian.tvx", "Text\\GLYNT_FE_Italian.tvx", "Text\\CSText\\CS_It.tvx"},
    {"Text\\Spanish.tvx", "Text\\GLYNT_FE_Spanish.tvx", "Text\\CSText\\CS_Sp.tvx"},
    {"Text\\American.tvx", "Text\\GLYNT_FE_American.tvx", "Text\\CSText\\CS_Am.tvx"},
    {"Text\\American.tvx", "Text\\GLYNT_FE_American.tvx", "Text\\CSText\\CS_Am.tvx"},
    {"Text\\American.tvx", "Text\\GLYNT_FE_American.tvx", "Text\\CSText\\CS_Jp.tvx"},
};
} // namespace

const GLYNT_Text_System::Files& GLYNT_Text_System::GetFiles(u32 uLanguage)
{
    // The index is unsigned, so a caller's -1 arrives as 4294967295 and this one test catches it
    // too.
    if (uLanguage >= NUM_LANGUAGES)
    {
        TEVRA_FAIL("Invalid language");
        uLanguage = 0;
    }
    return s_axFiles[uLanguage];
}

bool GLYNT_Text_System::Initialise(u32 uLanguage)
{
    const Files& rxFiles = GetFiles(uLanguage);
    Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_PERMANENT);
    const bool bGame = Tevra_LocalisedText::Initialise(rxFiles.pcGame, uLanguage);
    Tevra_Chunk_Loaders::LoadFile(rxFiles.pcFrontEnd);
    if (!Tevra_Chunk_Loaders::LoadFile(rxFiles.pcCutscene))
        TEVRA_FAIL("Failed to load cutscene text");
    // Has to follow the last load: pages made from here on belong to the level group.
    Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
    return bGame;
}
