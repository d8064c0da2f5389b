#pragma once
// A scripted run of the program: timed keyboard and mouse events fed through the window's own event handling as
// if a player gave them, frames saved as PNG pictures, and lines that report the game's state, so that a run can
// be repeated and checked from outside. The main loop feeds it once per pass, after the window's pump.
//
// Script: one event a line; '#' starts a comment; blank lines are skipped. Each line is a frame number and a
// command. Frame 0 is the first frame the game plays (before that the script waits); numbers must not go down.
//   <frame> key <name> down|up       a key, by its SDL name ("W", "Space", "Left Shift", "Escape")
//   <frame> button left|right|middle down|up
//   <frame> move <dx> <dy>           mouse movement in counts
//   <frame> wheel <notches>          positive away from the player
//   <frame> shot <name>              the frame as <shot folder>/<name>.png (letters, digits, '-' and '_')
//   <frame> report                   one "Run report" line about the local player (see GLYNT_RunReport)
//   <frame> wait players <n>         the frame count holds here until this machine knows exactly n live players,
//                                    its own among them (two machines of one network game meet this way, and a host
//                                    waits with 1 for the client to leave)
//   <frame> aim other                the frame count holds here while the mouse turns the view, a step a frame,
//                                    until it points at the chest of the other live player this machine knows
//   <frame> quit                     the game is told to quit, as its front end's Quit entry does
//   <frame> close                    the window's close box is pressed (a quit event goes through the window)
// A script that cannot be read, or a line that cannot be understood, is reported with its line number and the
// program does not start.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_ScriptedRun
{
public:
    // Reads the script. pcShotFolder is where pictures go (null or empty: the working folder). False, with the
    // reason on the debugger output, for a missing or bad script.
    static bool Load(const char* pcScriptPath, const char* pcShotFolder);
    static bool IsLoaded();
    // One pass of the main loop: this frame's events go to the window's event handling (once the game plays).
    static void Feed();
    // The script's frames to save, once drawn: installed as the screenshot system's per-frame hook.
    static void SaveFrame();
    static void Unload();
};
