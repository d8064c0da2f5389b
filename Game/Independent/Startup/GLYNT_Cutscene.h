#pragma once
// GLYNT_Cutscene: the game's in-engine cutscene. A cutscene with a soundtrack takes over the sound while it plays
// (the game's music, dialogue and sounds pause, unless the pause menu has paused them already); subtitles are drawn
// in the player's settings and the game's rectangle; soundtracks come from the language's cutscene folder.
//
// GLYNT_CutsceneHooks installs the game's answers to the cutscene system (Tevra_Project_Cutscene).

#include "Independent/Cutscene/Tevra_Cutscene.h"

#include <string>

class GLYNT_Cutscene : public Tevra_Cutscene
{
public:
    static constexpr u32 SUBTITLE_COLOUR = 0xFFFFFFFFu;

    explicit GLYNT_Cutscene(const char* pcName) : Tevra_Cutscene(pcName) {}
    ~GLYNT_Cutscene() override;

    void Start() override;
    void Finish() override;
    void Update(f32 fStep) override;
    f32 GetVolumeScale() const override { return 0.99f; }
    void DrawSubtitle(const char16_t* pwcText, f32 fFade) override;
    bool BuildSoundTrackPath(const std::string& xName, std::string& rxPath) const override;

    // The stream path in the language's folder: "sounds\stream\cuts\<file>" goes to cuts_fr, cuts_ge, cuts_it or
    // cuts_sp for languages 1 to 4 and stays for English and American; another path is kept as it is.
    static std::string GetLocalisedStreamPath(const std::string& xPath, u32 uLanguage);
    // Whether a cutscene has paused the game's sound.
    static bool HasPausedSound() { return s_bPausedSound; }

private:
    bool TakesOverSound() const { return HasSoundTrack(); }
    static bool s_bPausedSound;
};

class GLYNT_CutsceneHooks
{
public:
    static void Install();
    static void Remove();
    // What a player's skip does: the camera cutscenes end here, and the other machines are told (message 83).
    static void SkipCutscenes();
    // A skip asked for before a camera cutscene begins (a scripted run's skip at its start): while on, a camera
    // cutscene that starts is skipped as it starts, before it holds a frame or takes the sound, and the other
    // machines are told as by SkipCutscenes.
    static void SetSkipAsTheyStart(bool bOn);
    static bool IsSkippingAsTheyStart() { return s_bSkipAsTheyStart; }
    // In a network game with a local player, the host is told of this machine's skip (message 83), which it passes
    // on to the other machines.
    static void TellOthersOfSkip();
    // MissionCutscene: the skip, typed.
    static void RegisterConsoleCommands();

private:
    static bool s_bSkipAsTheyStart;
};
