#pragma once
// The in-game pause. A local player's pause action opens the pause menu and freezes the game and its sounds; a
// failed campaign mission freezes the game before the connection returns to the front end. Runs inside the game
// frame, after the in-game menus and before the network receive. A dedicated server never pauses. While a camera
// cutscene plays the pause key skips the cutscene instead of pausing.
//
//   NO_PAUSE  the game runs
//   PLAYER    a local player opened the pause menu (the game time stands still unless other machines play)
//   SYSTEM    the failure pause: the connection ends towards the front end

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Pause_States
{
public:
    enum ePauseState : u32
    {
        GLYNT_PAUSE_STATE_NO_PAUSE = 0,
        GLYNT_PAUSE_STATE_PLAYER = 1,
        GLYNT_PAUSE_STATE_SYSTEM = 2,
    };

    // Game-core initialisation and level start: no pause, pausing player 0.
    static void Init();
    static void Start();
    static void Update();

    // Leaves the current state and enters the given one. A player pause in a campaign game is refused while
    // the mission's outcome is decided.
    static void SetPauseState(u32 uState, s32 iPlayer);
    // The Failed rule state's freeze, 3.5 s of game time after the failure.
    static void EnterFailurePause();

    static u32 GetPauseState();
    static s32 GetPausingPlayer();

    // The game time scale the rules ask for: game speed percent x 0.01.
    static f32 GetRulesTimeScale();
};
