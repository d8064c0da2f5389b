/*
 * Supplies the game's side of the engine's cutscene system: the installed hooks make a
 * GLYNT_Cutscene for a named cutscene, and that object takes over the sound, draws subtitles and
 * picks the soundtrack folder. One flag, s_bPausedSound, is shared by all cutscenes: Start sets it
 * when it pauses the sound, and Finish gives the sound back only while it is set, so the music
 * pause is pushed and popped in pairs. Start calls the engine before the game's part, whereas
 * Finish undoes the game's part before calling the engine. A skip ends the cutscenes on this
 * machine and then sends a message to the server.
 */
#include "Game/Independent/Startup/GLYNT_Cutscene.h"

#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Pause_States.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"

#include <cctype>

bool GLYNT_Cutscene::s_bPausedSound = false;
bool GLYNT_CutsceneHooks::s_bSkipAsTheyStart = false;

namespace
{
bool IsSoundPausedByGame()
{
    return GLYNT_Pause_States::GetPauseState() != GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE;
}

// Characters [uFrom, uFrom + length of pcWord) of the path, without case.
bool CutscenePathPartIs(const std::string& xPath, std::size_t uFrom, const char* pcWord)
{
    // Only the path's characters are lowered, so pcWord must be given in lower case. The size test
    // comes before the index, so a path that ends too early gives false.
    for (std::size_t u = 0; pcWord[u]; ++u)
        if (uFrom + u >= xPath.size() ||
            std::tolower(static_cast<unsigned char>(xPath[uFrom + u])) != static_cast<unsigned char>(pcWord[u]))
            return false;
    return true;
}

// The game's cutscene for a cutscene that has a name to be made from; without one, none.
Tevra_Cutscene* CreateGameCutscene(s32 iType, const char* pcName)
{
    // Only type 0 with a name gets a game cutscene.
    if (!pcName || iType != 0)
        return nullptr;
    return TEVRA_NEW GLYNT_Cutscene(pcName);
}

bool SkipCutscenesCommand(bool bHelp)
{
    if (bHelp)
        Tevra_CommandConsole::Printf(u"MissionCutscene - skips the cutscene that is playing");
    else
        GLYNT_CutsceneHooks::SkipCutscenes();
    return true;
}

// A level's own cutscenes (its intro) belong to the campaign.
bool MayLevelCutscenesStart()
{
    return GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType());
}

f32 GetGameCutsceneFieldOfView()
{
    // 75 degrees in radians, about 1.309.
    return 75.0f * 3.14159265f / 180.0f;
}
} // namespace

GLYNT_Cutscene::~GLYNT_Cutscene()
{
    // The engine's destructor finishes through the engine's own operation: the game's part is undone here.
    if (IsPlaying())
        Finish();
}

void GLYNT_Cutscene::Start()
{
    // Once an objective has failed, a cutscene that is already playing is not started over; one
    // that is not playing still goes on to the engine's Start.
    if (GLYNT_Objective_System::HasFailed() && IsPlaying())
        return;
    Tevra_Cutscene::Start();
    // This stands before the sound is taken, so a cutscene skipped here has no pause to undo. One
    // without camera actors plays on even while the flag is set.
    if (GLYNT_CutsceneHooks::IsSkippingAsTheyStart() && IsPlaying() && HasCameraActors())
    {
        Skip();
        GLYNT_CutsceneHooks::TellOthersOfSkip();
        return;
    }
    // The flag keeps a second cutscene with a soundtrack from pushing another music pause, which
    // the single pop in Finish would not balance.
    if (TakesOverSound() && !IsSoundPausedByGame() && !s_bPausedSound)
    {
        Tevra_MetaMusic_System::PushMusicPause(true);
        GLYNT_Sound_DialogueController::StopAllDialogue();
        Tevra_Sound_System::PauseAllSounds();
        Tevra_Sound_System::SetSoundSourcesSuspended(true);
        s_bPausedSound = true;
    }
}

void GLYNT_Cutscene::Finish()
{
    // IsPlaying is read before the engine's Finish runs below. A cutscene without a soundtrack
    // leaves another's pause alone.
    if (IsPlaying() && TakesOverSound() && s_bPausedSound)
    {
        Tevra_Sound_System::UnpauseAllSounds();
        Tevra_Sound_System::SetSoundSourcesSuspended(false);
        Tevra_MetaMusic_System::PopMusicPause();
        s_bPausedSound = false;
    }
    Tevra_Cutscene::Finish();
}

void GLYNT_Cutscene::Update(f32 fStep)
{
    // The pause is asked for again on each update, not just at the start, except while the game's
    // own pause is on.
    if (TakesOverSound() && s_bPausedSound && !IsSoundPausedByGame())
        Tevra_Sound_System::PauseAllSounds();
    Tevra_Cutscene::Update(fStep);
}

void GLYNT_Cutscene::DrawSubtitle(const char16_t* pwcText, f32 /*fFade*/)
{
    // The settings of player 0 decide, whichever player is watching.
    if (!GLYNT_Core_Data::Get().GetPlayerSettings(0).m_bSubtitles)
        return;
    GLYNT_Font_System::SetFont(Tevra_Cutscene_System::GetSubtitleFont());
    const u32 uLanguage = GLYNT_Core_Data::Get().GetLanguage();
    const f32 fScale = (uLanguage == 0 || uLanguage == 6) ? 0.9f : 0.8f;
    const f32 afRectangle[4] = {0.04f, 0.8f, 0.94f, 0.94f};
    GLYNT_Font_System::PrintWideInRect(afRectangle, 0.0f, 0.0f, 0.75f, fScale, SUBTITLE_COLOUR, 0xC5, pwcText);
}

std::string GLYNT_Cutscene::GetLocalisedStreamPath(const std::string& xPath, u32 uLanguage)
{
    // The offsets follow from the folder names: "sounds\" is 7 characters, "sounds\stream\" 14 and
    // "sounds\stream\cuts\" 19. For language 2, "sounds\stream\cuts\a.wav" keeps "a.wav" from
    // offset 19 and becomes "sounds\stream\cuts_ge\a.wav".
    if (!CutscenePathPartIs(xPath, 0, "sounds"))
    {
        Tevra_InputRefusal::Report("Expecting filename to start with sounds.\n%s", xPath.c_str());
        return xPath;
    }
    const bool bStream = CutscenePathPartIs(xPath, 7, "stream");
    if (bStream && CutscenePathPartIs(xPath, 14, "cuts") && xPath.size() > 19)
    {
        // The null at index 0 is not reached, as the test below lets through 1 to 4 only.
        static const char* const s_apcFolders[] = {nullptr, "cuts_fr", "cuts_ge", "cuts_it", "cuts_sp"};
        if (uLanguage >= 1 && uLanguage <= 4)
            return std::string("sounds\\stream\\") + s_apcFolders[uLanguage] + "\\" + xPath.substr(19);
        if (uLanguage != 0 && uLanguage != 6)
            Tevra_InputRefusal::Report("Unexpected language %u", static_cast<unsigned>(uLanguage));
        return xPath;
    }
    // A stream path outside the cuts folder is reported but still used; a path elsewhere under
    // sounds passes without a report.
    if (bStream)
        Tevra_InputRefusal::Report("Expecting filename to be in the cuts directory\t.\n%s", xPath.c_str());
    return xPath;
}

bool GLYNT_Cutscene::BuildSoundTrackPath(const std::string& xName, std::string& rxPath) const
{
    // The engine's answer goes to a local string first, so rxPath is untouched when the name is
    // refused.
    std::string xChecked;
    if (!Tevra_Cutscene::BuildSoundTrackPath(xName, xChecked))
        return false;
    rxPath = GetLocalisedStreamPath(xChecked, GLYNT_Core_Data::Get().GetLanguage());
    return true;
}

void GLYNT_CutsceneHooks::Install()
{
    Tevra_Project_Cutscene::Hooks xHooks;
    xHooks.pfnCreateCutscene = &CreateGameCutscene;
    xHooks.pfnGetDefaultFieldOfView = &GetGameCutsceneFieldOfView;
    xHooks.pfnMayStartWithLevel = &MayLevelCutscenesStart;
    Tevra_Project_Cutscene::SetHooks(xHooks);
}

void GLYNT_CutsceneHooks::Remove()
{
    // Default hooks replace all of the game's pointers at once.
    Tevra_Project_Cutscene::SetHooks(Tevra_Project_Cutscene::Hooks());
}

void GLYNT_CutsceneHooks::SkipCutscenes()
{
    Tevra_Cutscene_System::SkipPlayingCutscenes();
    TellOthersOfSkip();
}

void GLYNT_CutsceneHooks::SetSkipAsTheyStart(bool bOn)
{
    s_bSkipAsTheyStart = bOn;
}

void GLYNT_CutsceneHooks::TellOthersOfSkip()
{
    // The message is sent in the local player's name, so without that player nothing is sent, and
    // the skip stays on this machine.
    const GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(0);
    if (!Tevra_Network::IsExternalNetworkActive() || !pxPlayer)
        return;
    if (Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_SKIPCUTSCENES, 0, 0))
    {
        pxMessage->SetGuaranteed(true);
        pxMessage->SetTo(TEVRA_GUID_SERVER);
        pxMessage->SetFrom(pxPlayer->GetGuid());
        Tevra_Network::SendToServer(pxMessage, true, true);
    }
}

void GLYNT_CutsceneHooks::RegisterConsoleCommands()
{
    Tevra_CommandConsole::AddCmdNone(u"MissionCutscene", &SkipCutscenesCommand, 0, 0);
}
