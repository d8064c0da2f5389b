#pragma once
// GLYNT_PauseDesktop: what the pause player states ask of the in-game menu desktop, one page set per local player.
// The HUD's game desktop implements it and installs itself (GLYNT_Pause_PlayerStates::SetDesktop); without one
// installed every call is skipped.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_PauseDesktop
{
public:
    virtual ~GLYNT_PauseDesktop() = default;

    virtual void OpenJoinGamePage(s32 iPlayer) = 0;
    virtual void OpenSpectatePage(s32 iPlayer) = 0;
    virtual void OpenRespawningPage(s32 iPlayer) = 0;
    virtual void OpenPlayingPage(s32 iPlayer) = 0;
    virtual void OpenDyingPage(s32 iPlayer) = 0;
    virtual void OpenCallMedicPage(s32 iPlayer) = 0;
    virtual void OpenDeadPage(s32 iPlayer) = 0;
    virtual void OpenAwardsPage(s32 iPlayer) = 0;
    virtual void RefreshPlayingPage(s32 iPlayer) = 0;
    virtual void RefreshScoreItem(s32 iPlayer) = 0;
    virtual void PostAnnouncement(s32 iText, s32 iArgument, s32 iPlayer) = 0;
    virtual void OpenScoreboardPage(s32 iPlayer) = 0;
    virtual void OpenGamePage(s32 iPlayer) = 0;
    virtual void OpenStateInterruptPage(s32 iPlayer) = 0;
    virtual void SetSharedPageOpen(bool bOpen, s32 iPlayer) = 0;
    // Whether the player's own pause page is open now.
    virtual bool IsPausePageOpen(s32 iPlayer) = 0;
    // Whether the desktop's pages take a waiting or dead player into play; while they do not, the player states
    // ask for it by themselves.
    virtual bool HandlesJoining() const { return true; }
    // Shows or hides the player's scoreboard while its key is held.
    virtual void ShowScoreboard(s32 /*iPlayer*/, bool /*bShown*/) {}
    // Opens or closes the player's kit page (in a campaign, the armoury he uses).
    virtual void SetSpawnParamsPageOpen(s32 /*iPlayer*/, bool /*bOpen*/) {}
};
