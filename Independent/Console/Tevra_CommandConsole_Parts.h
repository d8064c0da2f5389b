#pragma once
// The console's parts as its source files see each other (not for use outside the console). Each part keeps its
// own state in its own file:
//   Tevra_CommandConsole.cpp             the console itself: start-up and shut-down, up and down, the game's
//                                        hooks, the display
//   Tevra_CommandConsole_Registry.cpp    the sorted command list and variable table
//   Tevra_CommandConsole_Variables.cpp   typed variables: registration, setting from text, printing
//   Tevra_CommandConsole_Execute.cpp     running a line: its name, its parameter, the command or variable
//   Tevra_CommandConsole_LineEditor.cpp  the input line, its history and Tab completion
//   Tevra_CommandConsole_Output.cpp      printing: the ring of output lines and the output override
//   Tevra_CommandConsole_Keys.cpp        the keys the console reads while it is down

#include "Independent/Console/Tevra_CommandConsole.h"

// One registered command.
struct Tevra_CommandConsole_Cmd
{
    const char16_t* pwcName;
    u32 uType;
    Tevra_CommandConsole::CmdFunction xFunction;
    u32 uLifetime;
    u32 uHookWord;
    Tevra_CommandConsole_Cmd* pxNext;
    bool bSecret = false; // its parameter is a secret (a password)
};

namespace Tevra_CommandConsole_Parts
{
// The characters of an input line's buffer, terminator included.
constexpr u32 INPUT_SIZE = TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE;

inline bool ValidName(const char16_t* pwcName)
{
    return pwcName && pwcName[0];
}

// ---- The console ---------------------------------------------------------------------------------------------
// True when the game's hook lets the command (uIsCommand 1) or the setting (0) with this hook word happen now.
bool AskCommandHook(u32 uHookWord, u32 uIsCommand);

// ---- The registry --------------------------------------------------------------------------------------------
Tevra_CommandConsole_Cmd* FindCmd(const char16_t* pwcName);
// The first command in sorted order; the others follow through pxNext.
const Tevra_CommandConsole_Cmd* GetFirstCmd();
// The variable's place in the table, or -1.
s32 FindVarIndex(const char16_t* pwcName);
bool IsVarSecret(u32 uIndex);
// Removes every command and variable; with bOnlyLifetime1 only those registered with lifetime flag 1.
void RemoveRegistrations(bool bOnlyLifetime1);
// The same over the commands alone.
void RemoveCommands(bool bOnlyLifetime1);

// ---- Typed variables -----------------------------------------------------------------------------------------
// Sets the variable from text (the game's hook asked first); false, with the reason printed, when it is refused.
bool SetVar(const Tevra_CommandConsole::Var& rxVar, const char16_t* pwcValue);
// Prints "name: value"; a secret tells only whether it is set.
bool PrintVar(const Tevra_CommandConsole::Var& rxVar, bool bSecret);

// ---- Running a line ------------------------------------------------------------------------------------------
// Runs the command with its parameter text (empty: no parameter), or only its help.
bool RunCmd(const Tevra_CommandConsole_Cmd& rxCmd, const char16_t* pwcParam, bool bHelp);

// ---- The line editor -----------------------------------------------------------------------------------------
// Empties the input line and forgets the completion in progress.
void ClearInputLine();
// The next history key starts again from the newest line.
void StopBrowsingHistory();
void AddToHistory(const char16_t* pwcLine);
// An empty line and an empty history.
void RestartLineEditor();
// Tab: the next command or variable name that begins with what was typed.
void Complete();
// Any key but the console's own ends the completion in progress.
void ForgetCompletion();
void BrowseHistory(bool bOlder);
// This frame's typed keys edit the input line; the console's own keys go to its key function first.
void EditInputLine();

// ---- Output --------------------------------------------------------------------------------------------------
// Empties the ring; with bOwnRing (the display keeps no output itself) the ring gets its lines.
void StartOutput(bool bOwnRing);
// Frees the ring's lines.
void StopOutput();
// The function that takes the next printed line in place of the console, or none.
Tevra_CommandConsole::OutputFunction GetOutputOverride();
void SetOutputOverride(Tevra_CommandConsole::OutputFunction pfnOutput);
} // namespace Tevra_CommandConsole_Parts
