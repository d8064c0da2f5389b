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
//   <frame> wait state <s>           the frame count holds here until this machine's own player is in player state
//                                    s (0 Starting .. 8 Ending; as the host holds it where this machine hosts, else
//                                    as the host last said) or has passed through it since the state the last
//                                    such wait met: waits for 5, 7, 2 in turn follow a death, however short a state
//   <frame> wait other state <s>     the same for the first other player this machine knows (the host's own record
//                                    of him where this machine hosts, else the state his updates bring); once this
//                                    machine knows no other player (he has left) it holds no more
//   <frame> wait other moved <m>     the frame count holds here until the first other player this machine knows
//                                    stands, as this machine shows him, at least m metres (x and z) from where it
//                                    first saw him alive in his present life
//   <frame> wait other near <m>      ... until he stands within m metres (x and z) of this machine's own player,
//                                    as this machine shows both
//   <frame> wait other still         ... until he has kept within 1 cm of one spot for 30 frames in a row (these
//                                    hold no more once he has left)
//   <frame> wait other gone          ... until this machine knows no other player (he has left), alive or dead
//   <frame> wait hurt                ... until this machine's own player's health is below full (100), or his
//                                    armour below what it was when the wait began
//   <frame> wait flashes <n>         ... until this machine has shown n muzzle flashes of shots, its own or others'
//   <frame> wait dives <n>           ... until this machine's client halves of the level's soldiers have started
//                                    playing n dives and rolls, all together
//   <frame> wait sessions <n>        ... until the network-game menu's search has found at least n games
//   <frame> wait file <name>         ... until a file of that name is in the shot folder: a test that runs the
//                                    program says so when it has seen what it waited for
//   <frame> aim other                the frame count holds here while the mouse turns the view, a step a frame,
//                                    until it points at the chest of the other live player this machine knows,
//                                    within 10 cm of its middle (while he is down it holds for his next life; with
//                                    no other player it does nothing)
//   <frame> aim soldier [<guid>]     the mouse turns the view one step (a quarter of the way) towards the chest of
//                                    the living soldier of that GUID, or without one the nearest (an NPC a start
//                                    point made), this machine shows; a script repeats it on following frames to
//                                    follow him (nothing without one)
//   <frame> npc <x> <y> <z> to <x> <y> <z>   an NPC is placed at the first point (on the host) and its free AI
//                                    sent walking to the second (GLYNT_RunNPC); the reports follow it
//   <frame> message <guid> <id>      the entity of that GUID on the host is sent the message ID without data, as a
//                                    level's message statement sends it when its block fires
//   <frame> console <line>           the line is run by the console as if a developer typed it ("console AI 1"); what
//                                    became of it is said on the debugger output
//   <frame> type <text>              the text (up to 31 characters) is typed on the keyboard, as the window's text
//                                    input brings it (into an open chat line, for one)
//   <frame> skip                     the camera cutscene that plays is skipped, as a player's skip does (the other
//                                    machines are told); one that begins within the next 60 frames is skipped as
//                                    it begins (a level's intro may still be on its way from the host); a skip
//                                    at frame 0 also skips one that begins as the level loads
//   <frame> quit                     the game is told to quit, as its front end's Quit entry does
//   <frame> quit when other gone     from this frame on, the game is told to quit as soon as this machine knows no
//                                    other player (he has left), whatever lines are still to come; those count as
//                                    done
//   <frame> close                    the window's close box is pressed (a quit event goes through the window)
// Each change of the two players' states is said on the debugger output as it is seen ("Input script frame <f>:
// player <guid> is in state <s>.").
// A wait ends only when what it waits for is there: a run whose wait is never met ends at the program's time limit
// (GLYNT_QUIT_AFTER_SECONDS), which then says which line waited and what it saw. Each wait says on the debugger
// output where it holds and where it goes on.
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
    // Says on the debugger output, when the script has not run to its end, where it stands: the line it waits at
    // and what that wait saw last, or the line not reached yet. pcWhy says what ended the run.
    static void ReportUnfinished(const char* pcWhy);
    static void Unload();
};
