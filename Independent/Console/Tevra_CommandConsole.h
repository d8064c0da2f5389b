#pragma once
// Tevra_CommandConsole: the developer console. A typed line names a command (a function with one typed parameter)
// or a variable (engine or game data with a type and a range); the same line parser runs the lines a remote
// administrator sends (Tevra_CommandConsole_Remote) and the lines the game runs itself. All console text is wide
// (UTF-16). The console keeps the input line with its history (8 lines), Tab completion and, unless the display
// keeps output itself, a ring of the 64 most recent output lines.
//
// Commands live in a singly linked list sorted by name, variables in a table of at most 64 sorted by name; names
// are compared without regard to letter case. A registration with lifetime flag 1 is removed at every console
// reset (each level, and each time the game registers its commands again); any other value keeps it until
// shut-down. A non-zero hook word is handed to the game's command hook before a command runs (with 1) or a
// variable is set (with 0); the hook decides whether that may happen here and now.
//
// Main thread only.

#include "Independent/Core/Tevra_Types.h"

#include <type_traits>

class Tevra_CommandConsole_IO;

constexpr u32 TEVRA_COMMAND_CONSOLE_MAX_VARS = 64;
constexpr u32 TEVRA_COMMAND_CONSOLE_MAX_LINES = 64;
constexpr u32 TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE = 128; // characters, terminator included
constexpr u32 TEVRA_COMMAND_CONSOLE_LINE_SIZE = 128;         // one output line, terminator included
constexpr u32 CONSOLE_INPUT_HISTORY_MAX_LINES = 8;

class Tevra_CommandConsole
{
public:
    // Parameter types of commands.
    enum eCmdType : u32
    {
        CMD_TYPE_NONE = 0,
        CMD_TYPE_BOOL = 1,
        CMD_TYPE_INT = 2,
        CMD_TYPE_UNSIGNED = 3,
        CMD_TYPE_FLOAT = 4,
        CMD_TYPE_STRING = 5,      // narrow text, at most 127 characters
        CMD_TYPE_WIDE_STRING = 6,
    };
    // Types of variables.
    enum eVarType : u32
    {
        VAR_TYPE_BOOL = 0,
        VAR_TYPE_INT = 1,
        VAR_TYPE_FLOAT = 2,
        VAR_TYPE_STRING = 3, // a wide text buffer
    };

    // Command functions. bHelp asks the function to print its own help and do nothing else; bNoParam is true when
    // the line gave no parameter (the value is then false, 0, 0.0 or empty). The result tells whether the command
    // did its job.
    using CmdFunctionNone = bool (*)(bool bHelp);
    using CmdFunctionBool = bool (*)(bool bValue, bool bNoParam, bool bHelp);
    using CmdFunctionInt = bool (*)(s32 iValue, bool bNoParam, bool bHelp);
    using CmdFunctionUnsigned = bool (*)(u32 uValue, bool bNoParam, bool bHelp);
    using CmdFunctionFloat = bool (*)(f32 fValue, bool bNoParam, bool bHelp);
    using CmdFunctionString = bool (*)(const char* pcValue, bool bNoParam, bool bHelp);
    using CmdFunctionWideString = bool (*)(const char16_t* pwcValue, bool bNoParam, bool bHelp);
    // One of the above, selected by the command's type.
    union CmdFunction
    {
        CmdFunctionNone pfnNone;
        CmdFunctionBool pfnBool;
        CmdFunctionInt pfnInt;
        CmdFunctionUnsigned pfnUnsigned;
        CmdFunctionFloat pfnFloat;
        CmdFunctionString pfnString;
        CmdFunctionWideString pfnWideString;
    };

    // What a variable is bound to.
    struct VarData
    {
        void* uPtrVal; // the storage: bool, s32, f32 or a char16_t buffer
        union
        {
            s32 iMin;
            f32 fMin;
        };
        union
        {
            s32 iMax;
            f32 fMax;
            u32 uCapacity; // strings: characters, terminator included
        };
        u32 uHookWord;
    };
    struct Var
    {
        char16_t* wszName; // the console's own copy
        u32 uType;
        u32 uLifetime;
        VarData xData;
    };

    // Receives a printed line in place of the console.
    using OutputFunction = void (*)(const char16_t* pwcLine);

    // The game's side of the console. Null members: no display, every hook agrees, the toggle never fires.
    struct ProjectHooks
    {
        Tevra_CommandConsole_IO* (*pfnCreateIO)(); // made with TEVRA_NEW; the console deletes it
        bool (*pfnCommandHook)(u32 uHookWord, u32 uIsCommand); // false refuses the command or the setting
        bool (*pfnToggleCheck)();       // the console key was newly pressed this frame
        bool (*pfnBeforeShowing)();     // false keeps the console up
        bool (*pfnAllowGoingUp)();      // false: the game wants the console to stay down
        bool (*pfnQuitRequest)();       // asks the game to close; true when it agreed
    };
    // Null restores the defaults. Set before Initialise: the display is made there.
    static void SetProjectHooks(const ProjectHooks* pxHooks);

    // ---- Lifetime ----------------------------------------------------------------------------------------
    static void Initialise();
    // Drops every registration with lifetime flag 1, resets the display and the remote console.
    static void Reset();
    static void Shutdown();
    static bool IsInitialised();
    // Once per frame: the remote console, the keys while down, the toggle key while up, the display.
    static void Update();

    static bool IsDown();
    static bool IsEnabled();
    // False keeps the console from coming down (and forces it up when it is down).
    static void Enable(bool bEnabled);
    static void BringDown();
    // False when the game kept an unforced call from taking the console up.
    static bool ForceUp(bool bForced, bool bInstant);
    static void Draw();

    // ---- Registration --------------------------------------------------------------------------------------
    // The name is kept by pointer: the registering code keeps it alive while the command exists.
    static bool AddCmd(const char16_t* pwcName, u32 uType, CmdFunction xFunction, u32 uLifetime, u32 uHookWord);
    static bool AddCmdNone(const char16_t* pwcName, CmdFunctionNone pfn, u32 uLifetime, u32 uHookWord);
    static bool AddCmdBool(const char16_t* pwcName, CmdFunctionBool pfn, u32 uLifetime, u32 uHookWord);
    static bool AddCmdInt(const char16_t* pwcName, CmdFunctionInt pfn, u32 uLifetime, u32 uHookWord);
    static bool AddCmdUnsigned(const char16_t* pwcName, CmdFunctionUnsigned pfn, u32 uLifetime, u32 uHookWord);
    static bool AddCmdFloat(const char16_t* pwcName, CmdFunctionFloat pfn, u32 uLifetime, u32 uHookWord);
    static bool AddCmdString(const char16_t* pwcName, CmdFunctionString pfn, u32 uLifetime, u32 uHookWord);
    static bool AddCmdWideString(const char16_t* pwcName, CmdFunctionWideString pfn, u32 uLifetime,
                                 u32 uHookWord);
    static bool RemoveCmd(const char16_t* pwcName);

    // The name is copied. Strings: the buffer holds uCapacity characters, terminator included.
    static bool AddVar(const char16_t* pwcName, u32 uType, const VarData& xData, u32 uLifetime);
    static bool AddVarBool(const char16_t* pwcName, bool* pbStorage, u32 uLifetime, u32 uHookWord);
    static bool AddVarInt(const char16_t* pwcName, s32* piStorage, s32 iMin, s32 iMax, u32 uLifetime,
                          u32 uHookWord);
    static bool AddVarFloat(const char16_t* pwcName, f32* pfStorage, f32 fMin, f32 fMax, u32 uLifetime,
                            u32 uHookWord);
    static bool AddVarString(const char16_t* pwcName, char16_t* pwcStorage, u32 uCapacity, u32 uLifetime,
                             u32 uHookWord);
    // A secret variable (a password) is never shown: printing it tells only whether it is set, an echoed or
    // remotely reported line that sets it shows no value, and the line stays out of the history.
    static bool SetVarSecret(const char16_t* pwcName);
    // A command whose parameter is a secret: a line that gives it one is shown, kept and refused from afar in the
    // same way.
    static bool SetCmdSecret(const char16_t* pwcName);
    // Whether running the line would set a secret variable (or give a secret command its parameter).
    static bool LineSetsSecret(const char16_t* pwcLine);

    // ---- Running and output --------------------------------------------------------------------------------
    // Runs one line. bEcho prints "> line" first; bHistory keeps the line in the history and clears the input
    // line. With pfnOutput, the first line the command prints goes there instead of the console. rbResult tells
    // whether the command or variable did its job; the return value whether the name was found.
    static bool ExecuteLine(const char16_t* pwcLine, bool bEcho, bool bHistory, bool& rbResult,
                            OutputFunction pfnOutput);
    static bool ExecuteLine(const char16_t* pwcLine, bool& rbResult, OutputFunction pfnOutput);

    // Formats at most 127 characters (Tevra_Printf.h rules, wide: %s is wide text, %S narrow) and prints them.
    template <class... Args> static void Printf(const char16_t* pwcFormat, Args... xArgs)
    {
        static_assert((IsPrintfArgument<Args> && ...), "only numbers, enums and pointers can be formatted");
        PrintfArgs(pwcFormat, xArgs...);
    }
    // Narrow format, at most 127 characters.
    template <class... Args> static void PrintfNarrow(const char* pcFormat, Args... xArgs)
    {
        static_assert((IsPrintfArgument<Args> && ...), "only numbers, enums and pointers can be formatted");
        PrintfNarrowArgs(pcFormat, xArgs...);
    }
    // One line to the display or the output ring, broken where the display says.
    static void OutputLine(const char16_t* pwcText);
    static void ClearOutput();

    // ---- Keys ----------------------------------------------------------------------------------------------
    // The console's key function while it is down (Tab, Enter, Escape, paging, history); non-zero when the key
    // was used here, zero when it goes on to the text entry.
    static s32 HandleKey(u32 uCode);

    // ---- Accessors -----------------------------------------------------------------------------------------
    // The i-th command name in sorted order; null past the last.
    static const char16_t* GetCmdName(u32 uIndex);
    // Runs the command's own help; false when no command has that name.
    static bool ShowCmdHelp(const char16_t* pwcName);
    // Asks the game to close the application; true when it agreed.
    static bool RequestQuit();
    static const Var* GetVars();
    static u32 GetNumVars();
    static const Var* FindVar(const char16_t* pwcName);
    static bool CmdExists(const char16_t* pwcName);
    static const char16_t* GetInputLine();
    static u32 GetInputCursor();
    // Replaces the input line (as typed), the cursor at its end.
    static void SetInputLine(const char16_t* pwcText);
    static u32 GetNumInputHistoryLines();
    // 0 is the newest.
    static const char16_t* GetInputHistoryLine(u32 uIndex);
    // The output ring, counted from the oldest line; null past the lines in use.
    static u32 GetNumOutputLines();
    static const char16_t* GetOutputLine(u32 uIndex);
    static u32 GetFirstOutputLine();
    static u32 GetLastOutputLine();

    // Forwarders to the display.
    static Tevra_CommandConsole_IO* GetIO();
    static void SetFontScale(f32 fScale);
    static f32 GetFontScale();
    static void SetTextBorder(f32 fBorder);
    static f32 GetTextBorder();
    static bool SetFont(s32 iFontHandle);
    static void SetFontName(const char* pcFontName);
    static void SetBackgroundColour(u32 uARGB);
    static void SetBackgroundTexture(s32 iTextureIndex);

private:
    // The typed wrappers: the function goes into its member of the union.
    template <class Fn>
    static bool AddTypedCmd(const char16_t* pwcName, u32 uType, Fn pfn, Fn CmdFunction::*pMember, u32 uLifetime,
                            u32 uHookWord)
    {
        CmdFunction xFunction;
        xFunction.*pMember = pfn;
        return AddCmd(pwcName, uType, xFunction, uLifetime, uHookWord);
    }

    template <class T>
    static constexpr bool IsPrintfArgument =
        std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>;
    static void PrintfArgs(const char16_t* pwcFormat, ...);
    static void PrintfNarrowArgs(const char* pcFormat, ...);
};
