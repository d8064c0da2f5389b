#pragma once
// Test support: a menu desktop whose pages nobody answers, installed while it lives. The host's own player stays
// out of the game (off the start positions another machine's player is placed on).

#include "Game/Independent/Player/Control/GLYNT_PauseDesktop.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"

class IdleDesktop : public GLYNT_PauseDesktop
{
public:
    IdleDesktop() { GLYNT_Pause_PlayerStates::SetDesktop(this); }
    ~IdleDesktop() override { GLYNT_Pause_PlayerStates::SetDesktop(nullptr); }
    void OpenJoinGamePage(s32) override {}
    void OpenSpectatePage(s32) override {}
    void OpenRespawningPage(s32) override {}
    void OpenPlayingPage(s32) override {}
    void OpenDyingPage(s32) override {}
    void OpenCallMedicPage(s32) override {}
    void OpenDeadPage(s32) override {}
    void OpenAwardsPage(s32) override {}
    void RefreshPlayingPage(s32) override {}
    void RefreshScoreItem(s32) override {}
    void PostAnnouncement(s32, s32, s32) override {}
    void OpenScoreboardPage(s32) override {}
    void OpenGamePage(s32) override {}
    void OpenStateInterruptPage(s32) override {}
    void SetSharedPageOpen(bool, s32) override {}
    bool IsPausePageOpen(s32) override { return false; }
};
