#include "Independent/Console/Tevra_CommandConsole.h"

#include "Independent/Console/Tevra_CommandConsole_Builtins.h"
#include "Independent/Console/Tevra_CommandConsole_IO.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_Input.h"

#include <cstdarg>

using namespace Tevra_CommandConsole_Text;

namespace
{
constexpr u32 LINE_SIZE = TEVRA_COMMAND_CONSOLE_LINE_SIZE;
constexpr u32 INPUT_SIZE = TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE;
constexpr char16_t SECRET_MASK[] = u"********";

// Key codes the console reads while it is down.
constexpr u32 KEY_TAB = 9;
constexpr u32 KEY_ENTER = 13; // the main and the keypad Enter key both type a carriage return
constexpr u32 KEY_ESCAPE = 27;
constexpr u32 KEY_PAGE_UP = 289;
constexpr u32 KEY_PAGE_DOWN = 290;
constexpr u32 KEY_END = 291;
constexpr u32 KEY_HOME = 292;
constexpr u32 KEY_UP = 294;
constexpr u32 KEY_DOWN = 296;

// One registered command.
struct Cmd
{
    const char16_t* pwcName;
    u32 uType;
    Tevra_CommandConsole::CmdFunction xFunction;
    u32 uLifetime;
    u32 uHookWord;
    Cmd* pxNext;
};

bool s_bInitialised = false;
Tevra_CommandConsole::ProjectHooks s_xHooks = {};

Tevra_CommandConsole_IO* s_pxIO = nullptr;
bool s_bConsoleDown = false;
bool s_bEnabled = false;

char16_t s_awcInput[INPUT_SIZE] = {};
u32 s_uInputCursor = 0;
char16_t s_awcCompletionPrefix[INPUT_SIZE] = {};

char16_t s_aawcInputHistory[CONSOLE_INPUT_HISTORY_MAX_LINES][INPUT_SIZE] = {};
u32 s_uConsoleNumInputHistoryLines = 0;
s32 s_iConsoleCurInputHistoryEntry = -1;

char16_t* s_pwcOutputBlock = nullptr;
char16_t* s_apwcOutputLines[TEVRA_COMMAND_CONSOLE_MAX_LINES] = {};
u32 s_uConsoleNumLinesUsed = 0;
u32 s_uConsoleFirstLineUsed = 0;
u32 s_uConsoleLastLineUsed = 0;

Tevra_CommandConsole::OutputFunction s_pfnOutputOverride = nullptr;

Cmd* s_pxFirstCmd = nullptr;
Tevra_CommandConsole::Var s_axVars[TEVRA_COMMAND_CONSOLE_MAX_VARS] = {};
bool s_abVarSecret[TEVRA_COMMAND_CONSOLE_MAX_VARS] = {};
u32 s_uNumVars = 0;

// Ctrl as the paging keys read it (the key code both Ctrl keys give).
constexpr u32 KEY_CTRL = 273;

bool IsCtrlHeld()
{
    return Tevra_Input::GetKeyState(KEY_CTRL) != 0;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

Cmd* FindCmd(const char16_t* pwcName)
{
    for (Cmd* pxCmd = s_pxFirstCmd; pxCmd; pxCmd = pxCmd->pxNext)
        if (CompareNoCase(pxCmd->pwcName, pwcName) == 0)
            return pxCmd;
    return nullptr;
}

s32 FindVarIndex(const char16_t* pwcName)
{
    for (u32 u = 0; u < s_uNumVars; ++u)
        if (CompareNoCase(s_axVars[u].wszName, pwcName) == 0)
            return static_cast<s32>(u);
    return -1;
}

bool AskCommandHook(u32 uHookWord, u32 uIsCommand)
{
    if (uHookWord == 0 || !s_xHooks.pfnCommandHook)
        return true;
    return s_xHooks.pfnCommandHook(uHookWord, uIsCommand);
}

void ClearInputLine()
{
    s_awcInput[0] = 0;
    s_uInputCursor = 0;
    s_awcCompletionPrefix[0] = 0;
}

void RemoveVarAt(u32 uIndex)
{
    TEVRA_DELETE_ARRAY(s_axVars[uIndex].wszName);
    for (u32 u = uIndex + 1; u < s_uNumVars; ++u)
    {
        s_axVars[u - 1] = s_axVars[u];
        s_abVarSecret[u - 1] = s_abVarSecret[u];
    }
    --s_uNumVars;
    s_axVars[s_uNumVars] = {};
    s_abVarSecret[s_uNumVars] = false;
}

// Removes every command and variable; with bOnlyLifetime1 only those registered with lifetime flag 1.
void RemoveRegistrations(bool bOnlyLifetime1)
{
    for (Cmd** ppxLink = &s_pxFirstCmd; *ppxLink;)
    {
        Cmd* pxCmd = *ppxLink;
        if (bOnlyLifetime1 && pxCmd->uLifetime != 1)
        {
            ppxLink = &pxCmd->pxNext;
            continue;
        }
        *ppxLink = pxCmd->pxNext;
        TEVRA_DELETE(pxCmd);
    }
    for (u32 u = s_uNumVars; u-- > 0;)
        if (!bOnlyLifetime1 || s_axVars[u].uLifetime == 1)
            RemoveVarAt(u);
}

void StoreOutputLine(const char16_t* pwcText, u32 uLength)
{
    if (s_uConsoleNumLinesUsed == 0)
    {
        s_uConsoleFirstLineUsed = 0;
        s_uConsoleLastLineUsed = 0;
        s_uConsoleNumLinesUsed = 1;
    }
    else
    {
        s_uConsoleLastLineUsed = (s_uConsoleLastLineUsed + 1) % TEVRA_COMMAND_CONSOLE_MAX_LINES;
        if (s_uConsoleNumLinesUsed < TEVRA_COMMAND_CONSOLE_MAX_LINES)
            ++s_uConsoleNumLinesUsed;
        else
            s_uConsoleFirstLineUsed = (s_uConsoleFirstLineUsed + 1) % TEVRA_COMMAND_CONSOLE_MAX_LINES;
    }
    CopyText(s_apwcOutputLines[s_uConsoleLastLineUsed], LINE_SIZE, pwcText, uLength);
}

// A printed line goes to the override (once) or to the console.
void PrintLine(const char16_t* pwcLine)
{
    if (s_pfnOutputOverride)
    {
        const Tevra_CommandConsole::OutputFunction pfnOverride = s_pfnOutputOverride;
        s_pfnOutputOverride = nullptr;
        pfnOverride(pwcLine);
    }
    else
    {
        Tevra_CommandConsole::OutputLine(pwcLine);
    }
    if (s_pxIO)
        s_pxIO->SetFirstLine(true, true);
}

void AddToHistory(const char16_t* pwcLine)
{
    for (u32 u = CONSOLE_INPUT_HISTORY_MAX_LINES - 1; u > 0; --u)
        CopyText(s_aawcInputHistory[u], INPUT_SIZE, s_aawcInputHistory[u - 1], TextLength(s_aawcInputHistory[u - 1]));
    CopyText(s_aawcInputHistory[0], INPUT_SIZE, pwcLine, TextLength(pwcLine));
    if (s_uConsoleNumInputHistoryLines < CONSOLE_INPUT_HISTORY_MAX_LINES)
        ++s_uConsoleNumInputHistoryLines;
}

// A line cut into its name and its parameter: the name runs to the first white space; the parameter is the
// rest, without the white space around it. The line is at most one input line long.
struct SplitLine
{
    explicit SplitLine(const char16_t* pwcLine)
    {
        u32 uNameLength = 0;
        while (pwcLine[uNameLength] && !IsWhiteSpace(pwcLine[uNameLength]))
            ++uNameLength;
        CopyText(m_awcName, INPUT_SIZE, pwcLine, uNameLength);
        const char16_t* pwcParam = pwcLine + uNameLength;
        while (IsWhiteSpace(*pwcParam))
            ++pwcParam;
        u32 uParamLength = BoundedLength(pwcParam, INPUT_SIZE - 1);
        while (uParamLength > 0 && IsWhiteSpace(pwcParam[uParamLength - 1]))
            --uParamLength;
        CopyText(m_awcParam, INPUT_SIZE, pwcParam, uParamLength);
        m_pxCmd = uNameLength ? FindCmd(m_awcName) : nullptr;
        m_iVar = (uNameLength && !m_pxCmd) ? FindVarIndex(m_awcName) : -1;
    }
    bool SetsSecret() const { return m_iVar >= 0 && s_abVarSecret[m_iVar] && m_awcParam[0] != 0; }

    char16_t m_awcName[INPUT_SIZE];
    char16_t m_awcParam[INPUT_SIZE];
    Cmd* m_pxCmd;
    s32 m_iVar;
};

bool RunCmd(const Cmd& rxCmd, const char16_t* pwcParam, bool bHelp)
{
    const bool bNoParam = pwcParam[0] == 0;
    const Tevra_CommandConsole::CmdFunction& rxFunction = rxCmd.xFunction;
    switch (rxCmd.uType)
    {
    case Tevra_CommandConsole::CMD_TYPE_NONE:
        return rxFunction.pfnNone(bHelp);
    case Tevra_CommandConsole::CMD_TYPE_BOOL:
    {
        bool bValue = false;
        if (!bNoParam && !Tevra_String::ConvertToBool(pwcParam, bValue))
            break;
        return rxFunction.pfnBool(bValue, bNoParam, bHelp);
    }
    case Tevra_CommandConsole::CMD_TYPE_INT:
    {
        s32 iValue = 0;
        if (!bNoParam && !Tevra_String::ConvertToInt(pwcParam, iValue))
            break;
        return rxFunction.pfnInt(iValue, bNoParam, bHelp);
    }
    case Tevra_CommandConsole::CMD_TYPE_UNSIGNED:
    {
        s32 iValue = 0;
        if (!bNoParam && !Tevra_String::ConvertToInt(pwcParam, iValue))
            break;
        if (iValue < 0)
        {
            Tevra_CommandConsole::Printf(u"%s: ERROR: Parameter cannot be negative.", rxCmd.pwcName);
            return false;
        }
        return rxFunction.pfnUnsigned(static_cast<u32>(iValue), bNoParam, bHelp);
    }
    case Tevra_CommandConsole::CMD_TYPE_FLOAT:
    {
        f32 fValue = 0.0f;
        if (!bNoParam && !Tevra_String::ConvertToFloat(pwcParam, fValue))
            break;
        return rxFunction.pfnFloat(fValue, bNoParam, bHelp);
    }
    case Tevra_CommandConsole::CMD_TYPE_STRING:
    {
        char acValue[INPUT_SIZE];
        Tevra_String::CopyNarrow(INPUT_SIZE - 1, acValue, pwcParam);
        acValue[INPUT_SIZE - 1] = 0;
        return rxFunction.pfnString(acValue, bNoParam, bHelp);
    }
    case Tevra_CommandConsole::CMD_TYPE_WIDE_STRING:
        return rxFunction.pfnWideString(pwcParam, bNoParam, bHelp);
    default:
        TEVRA_FAIL("Invalid command type.");
        return false;
    }
    Tevra_CommandConsole::Printf(u"%s: ERROR: Invalid parameter.", rxCmd.pwcName);
    return false;
}

void PrintVarRefusal(const char16_t* pwcTypeName, const char16_t* pwcName, const char16_t* pwcReason)
{
    Tevra_CommandConsole::Printf(u"Could not set %s variable '%s' because value specified was %s.", pwcTypeName,
                                 pwcName, pwcReason);
}

bool SetVar(const Tevra_CommandConsole::Var& rxVar, const char16_t* pwcValue)
{
    if (!AskCommandHook(rxVar.xData.uHookWord, 0))
        return false;
    if (!TEVRA_VERIFY(rxVar.xData.uPtrVal, "Variable has no storage."))
        return false;
    switch (rxVar.uType)
    {
    case Tevra_CommandConsole::VAR_TYPE_BOOL:
    {
        bool bValue = false;
        if (!Tevra_String::ConvertToBool(pwcValue, bValue))
        {
            PrintVarRefusal(u"boolean", rxVar.wszName, u"invalid");
            return false;
        }
        *static_cast<bool*>(rxVar.xData.uPtrVal) = bValue;
        return true;
    }
    case Tevra_CommandConsole::VAR_TYPE_INT:
    {
        s32 iValue = 0;
        if (!Tevra_String::ConvertToInt(pwcValue, iValue))
        {
            PrintVarRefusal(u"integer", rxVar.wszName, u"invalid");
            return false;
        }
        if (iValue < rxVar.xData.iMin || iValue > rxVar.xData.iMax)
        {
            PrintVarRefusal(u"integer", rxVar.wszName, u"outside permitted range");
            return false;
        }
        *static_cast<s32*>(rxVar.xData.uPtrVal) = iValue;
        return true;
    }
    case Tevra_CommandConsole::VAR_TYPE_FLOAT:
    {
        f32 fValue = 0.0f;
        if (!Tevra_String::ConvertToFloat(pwcValue, fValue))
        {
            PrintVarRefusal(u"floating point", rxVar.wszName, u"invalid");
            return false;
        }
        if (!(fValue >= rxVar.xData.fMin && fValue <= rxVar.xData.fMax))
        {
            PrintVarRefusal(u"floating point", rxVar.wszName, u"outside permitted range");
            return false;
        }
        *static_cast<f32*>(rxVar.xData.uPtrVal) = fValue;
        return true;
    }
    case Tevra_CommandConsole::VAR_TYPE_STRING:
    {
        u32 uLength = 0;
        const char16_t* pwcText = Tevra_String::StripQuotes(pwcValue, uLength);
        if (uLength + 1 > rxVar.xData.uCapacity)
        {
            PrintVarRefusal(u"string", rxVar.wszName, u"too long");
            return false;
        }
        CopyText(static_cast<char16_t*>(rxVar.xData.uPtrVal), rxVar.xData.uCapacity, pwcText, uLength);
        return true;
    }
    default:
        TEVRA_FAIL("Invalid variable type.");
        return false;
    }
}

bool PrintVar(const Tevra_CommandConsole::Var& rxVar, bool bSecret)
{
    if (!TEVRA_VERIFY(rxVar.xData.uPtrVal, "Variable has no storage."))
        return false;
    switch (rxVar.uType)
    {
    case Tevra_CommandConsole::VAR_TYPE_BOOL:
        Tevra_CommandConsole::Printf(u"%s: %s", rxVar.wszName,
                                     *static_cast<const bool*>(rxVar.xData.uPtrVal) ? u"true" : u"false");
        return true;
    case Tevra_CommandConsole::VAR_TYPE_INT:
        Tevra_CommandConsole::Printf(u"%s: %i", rxVar.wszName, *static_cast<const s32*>(rxVar.xData.uPtrVal));
        return true;
    case Tevra_CommandConsole::VAR_TYPE_FLOAT:
        Tevra_CommandConsole::Printf(u"%s: %.6f", rxVar.wszName, *static_cast<const f32*>(rxVar.xData.uPtrVal));
        return true;
    case Tevra_CommandConsole::VAR_TYPE_STRING:
    {
        const char16_t* pwcText = static_cast<const char16_t*>(rxVar.xData.uPtrVal);
        // A secret tells only whether it is set.
        if (bSecret)
            pwcText = pwcText[0] ? u"(set)" : u"(not set)";
        Tevra_CommandConsole::Printf(u"%s: %s", rxVar.wszName, pwcText);
        return true;
    }
    default:
        TEVRA_FAIL("Invalid variable type.");
        return false;
    }
}

bool ValidName(const char16_t* pwcName)
{
    return pwcName && pwcName[0];
}

// Tab completion over commands, then variables, each in sorted order.
void Complete()
{
    char16_t awcPrefix[INPUT_SIZE];
    const bool bContinuing = s_awcCompletionPrefix[0] != 0;
    if (bContinuing)
    {
        CopyText(awcPrefix, INPUT_SIZE, s_awcCompletionPrefix, TextLength(s_awcCompletionPrefix));
    }
    else
    {
        u32 uLength = TextLength(s_awcInput);
        while (uLength > 0 && IsWhiteSpace(s_awcInput[uLength - 1]))
            --uLength;
        CopyText(awcPrefix, INPUT_SIZE, s_awcInput, uLength);
    }

    const char16_t* pwcFirst = nullptr;
    const char16_t* pwcChosen = nullptr;
    bool bTakeNext = false;
    auto Consider = [&](const char16_t* pwcName) {
        if (pwcChosen || !StartsWithNoCase(pwcName, awcPrefix))
            return;
        if (!pwcFirst)
            pwcFirst = pwcName;
        if (!bContinuing)
            pwcChosen = pwcName;
        else if (bTakeNext)
            pwcChosen = pwcName;
        else if (CompareNoCase(pwcName, s_awcInput) == 0)
            bTakeNext = true;
    };
    for (const Cmd* pxCmd = s_pxFirstCmd; pxCmd; pxCmd = pxCmd->pxNext)
        Consider(pxCmd->pwcName);
    for (u32 u = 0; u < s_uNumVars; ++u)
        Consider(s_axVars[u].wszName);
    if (!pwcChosen)
        pwcChosen = pwcFirst; // past the last match, or the shown text matches none: back to the first
    if (!pwcChosen)
        return;

    if (!bContinuing)
        CopyText(s_awcCompletionPrefix, INPUT_SIZE, awcPrefix, TextLength(awcPrefix));
    const bool bCursorAtEnd = s_uInputCursor >= TextLength(s_awcInput);
    CopyText(s_awcInput, INPUT_SIZE, pwcChosen, TextLength(pwcChosen));
    const u32 uLength = TextLength(s_awcInput);
    if (bCursorAtEnd || s_uInputCursor > uLength)
        s_uInputCursor = uLength;
}

void BrowseHistory(bool bOlder)
{
    if (s_uConsoleNumInputHistoryLines == 0)
        return;
    const s32 iCount = static_cast<s32>(s_uConsoleNumInputHistoryLines);
    s32 iEntry = s_iConsoleCurInputHistoryEntry;
    if (iEntry < 0)
        iEntry = bOlder ? 0 : iCount - 1;
    else
        iEntry += bOlder ? 1 : -1;
    if (iEntry < 0 || iEntry >= iCount)
    {
        ClearInputLine();
        s_iConsoleCurInputHistoryEntry = -1;
        return;
    }
    s_iConsoleCurInputHistoryEntry = iEntry;
    Tevra_CommandConsole::SetInputLine(s_aawcInputHistory[iEntry]);
}
} // namespace

// ---- Lifetime ----------------------------------------------------------------------------------------------

void Tevra_CommandConsole::SetProjectHooks(const ProjectHooks* pxHooks)
{
    s_xHooks = pxHooks ? *pxHooks : ProjectHooks{};
}

void Tevra_CommandConsole::Initialise()
{
    if (!TEVRA_VERIFY(!s_bInitialised, "Tevra_CommandConsole already initialised"))
        return;
    s_bInitialised = true;

    s_pxIO = s_xHooks.pfnCreateIO ? s_xHooks.pfnCreateIO() : nullptr;
    // Without a factory the game has no display yet: the console runs on its own output ring.
    if (s_xHooks.pfnCreateIO)
        TEVRA_ASSERT(s_pxIO, "g_pxIO");
    s_bConsoleDown = s_pxIO && !s_pxIO->CanBeHidden();
    s_bEnabled = true;

    if (!s_pxIO || !s_pxIO->KeepsOutput())
    {
        s_pwcOutputBlock = TEVRA_NEW_ARRAY(char16_t, TEVRA_COMMAND_CONSOLE_MAX_LINES * LINE_SIZE);
        for (u32 u = 0; u < TEVRA_COMMAND_CONSOLE_MAX_LINES; ++u)
        {
            s_apwcOutputLines[u] = s_pwcOutputBlock + u * LINE_SIZE;
            s_apwcOutputLines[u][0] = 0;
        }
    }
    s_uConsoleNumLinesUsed = 0;
    s_uConsoleFirstLineUsed = 0;
    s_uConsoleLastLineUsed = 0;
    s_pfnOutputOverride = nullptr;

    ClearInputLine();
    s_uConsoleNumInputHistoryLines = 0;
    s_iConsoleCurInputHistoryEntry = -1;
    RemoveRegistrations(false);

    Tevra_CommandConsole_Builtins::Register();
    SetTextBorder(3.25f);
    Tevra_CommandConsole_Remote::Initialise();
}

void Tevra_CommandConsole::Reset()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_CommandConsole not initialised"))
        return;
    Tevra_CommandConsole_Remote::Reset();
    RemoveRegistrations(true);
    if (s_pxIO)
        s_pxIO->Reset();
    s_bConsoleDown = s_pxIO && !s_pxIO->CanBeHidden();
    s_bEnabled = true;
    s_pfnOutputOverride = nullptr;
}

void Tevra_CommandConsole::Shutdown()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_CommandConsole not initialised"))
        return;
    Tevra_CommandConsole_Remote::Shutdown();
    RemoveRegistrations(false);
    if (s_pwcOutputBlock)
        TEVRA_DELETE_ARRAY(s_pwcOutputBlock);
    for (char16_t*& rpwcLine : s_apwcOutputLines)
        rpwcLine = nullptr;
    s_uConsoleNumLinesUsed = 0;
    if (s_pxIO)
        TEVRA_DELETE(s_pxIO);
    s_bConsoleDown = false;
    s_bEnabled = false;
    s_pfnOutputOverride = nullptr;
    ClearInputLine();
    s_uConsoleNumInputHistoryLines = 0;
    s_iConsoleCurInputHistoryEntry = -1;
    s_bInitialised = false;
}

bool Tevra_CommandConsole::IsInitialised()
{
    return s_bInitialised;
}

void Tevra_CommandConsole::Update()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_CommandConsole not initialised"))
        return;
    Tevra_CommandConsole_Remote::Update();

    const bool bToggle = s_xHooks.pfnToggleCheck && s_xHooks.pfnToggleCheck();
    if (s_bConsoleDown)
    {
        if (s_pxIO && s_pxIO->HandlesInput())
            s_pxIO->InputUpdate(&Tevra_CommandConsole::HandleKey);
        else if (bToggle && s_pxIO && s_pxIO->CanBeHidden())
            ForceUp(false, false);
        else
            Tevra_Input::EditTextLine(s_awcInput, INPUT_SIZE, s_uInputCursor, &Tevra_CommandConsole::HandleKey,
                                      Tevra_Input::GetChars(), Tevra_Input::GetCharCount());
    }
    else if (s_bEnabled && bToggle)
    {
        if (!s_xHooks.pfnBeforeShowing || s_xHooks.pfnBeforeShowing())
            BringDown();
    }
    if (s_pxIO)
        s_pxIO->Update();
}

bool Tevra_CommandConsole::IsDown()
{
    return s_bConsoleDown;
}

bool Tevra_CommandConsole::IsEnabled()
{
    return s_bEnabled;
}

void Tevra_CommandConsole::Enable(bool bEnabled)
{
    if (!bEnabled && s_pxIO && !s_pxIO->CanBeHidden())
    {
        TEVRA_ASSERT(bEnabled, "Can't disable console since it can't be hidden.");
        return;
    }
    s_bEnabled = bEnabled;
    if (!bEnabled && s_bConsoleDown)
        ForceUp(true, false);
}

void Tevra_CommandConsole::BringDown()
{
    TEVRA_ASSERT(!s_bConsoleDown, "Console is already down.");
    s_bConsoleDown = true;
    if (s_pxIO)
        s_pxIO->SetDown(true, false);
}

bool Tevra_CommandConsole::ForceUp(bool bForced, bool bInstant)
{
    TEVRA_ASSERT(s_bConsoleDown, "Console is already up.");
    if (s_xHooks.pfnAllowGoingUp && !s_xHooks.pfnAllowGoingUp())
    {
        if (!bForced)
            return false;
        TEVRA_FAIL("Console being forced up but project code tried to suppress event.");
    }
    s_bConsoleDown = false;
    if (s_pxIO)
        s_pxIO->SetDown(false, bInstant);
    ClearInputLine();
    s_iConsoleCurInputHistoryEntry = -1;
    return true;
}

void Tevra_CommandConsole::Draw()
{
    if (s_pxIO)
        s_pxIO->Draw();
}

// ---- Registration ------------------------------------------------------------------------------------------

bool Tevra_CommandConsole::AddCmd(const char16_t* pwcName, u32 uType, CmdFunction xFunction, u32 uLifetime,
                                  u32 uHookWord)
{
    // Every member of the union shares one address: the first stands for all.
    if (!TEVRA_VERIFY(ValidName(pwcName) && xFunction.pfnNone && uType <= CMD_TYPE_WIDE_STRING,
                      "Invalid parameter(s) passed to AddCmd()."))
        return false;
    if (!TEVRA_VERIFY(!FindCmd(pwcName), "This command already exists."))
        return false;

    Cmd* pxCmd = TEVRA_NEW Cmd{pwcName, uType, xFunction, uLifetime, uHookWord, nullptr};
    Cmd** ppxLink = &s_pxFirstCmd;
    while (*ppxLink && CompareNoCase((*ppxLink)->pwcName, pwcName) < 0)
        ppxLink = &(*ppxLink)->pxNext;
    pxCmd->pxNext = *ppxLink;
    *ppxLink = pxCmd;
    return true;
}

bool Tevra_CommandConsole::AddCmdNone(const char16_t* pwcName, CmdFunctionNone pfn, u32 uLifetime, u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_NONE, pfn, &CmdFunction::pfnNone, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::AddCmdBool(const char16_t* pwcName, CmdFunctionBool pfn, u32 uLifetime, u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_BOOL, pfn, &CmdFunction::pfnBool, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::AddCmdInt(const char16_t* pwcName, CmdFunctionInt pfn, u32 uLifetime, u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_INT, pfn, &CmdFunction::pfnInt, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::AddCmdUnsigned(const char16_t* pwcName, CmdFunctionUnsigned pfn, u32 uLifetime,
                                          u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_UNSIGNED, pfn, &CmdFunction::pfnUnsigned, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::AddCmdFloat(const char16_t* pwcName, CmdFunctionFloat pfn, u32 uLifetime, u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_FLOAT, pfn, &CmdFunction::pfnFloat, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::AddCmdString(const char16_t* pwcName, CmdFunctionString pfn, u32 uLifetime,
                                        u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_STRING, pfn, &CmdFunction::pfnString, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::AddCmdWideString(const char16_t* pwcName, CmdFunctionWideString pfn, u32 uLifetime,
                                            u32 uHookWord)
{
    return AddTypedCmd(pwcName, CMD_TYPE_WIDE_STRING, pfn, &CmdFunction::pfnWideString, uLifetime, uHookWord);
}

bool Tevra_CommandConsole::RemoveCmd(const char16_t* pwcName)
{
    for (Cmd** ppxLink = &s_pxFirstCmd; *ppxLink; ppxLink = &(*ppxLink)->pxNext)
    {
        Cmd* pxCmd = *ppxLink;
        if (pwcName && CompareNoCase(pxCmd->pwcName, pwcName) == 0)
        {
            *ppxLink = pxCmd->pxNext;
            TEVRA_DELETE(pxCmd);
            return true;
        }
    }
    TEVRA_FAIL("This command doesn't exist.");
    return false;
}

bool Tevra_CommandConsole::AddVar(const char16_t* pwcName, u32 uType, const VarData& xData, u32 uLifetime)
{
    const bool bRoom = uType != VAR_TYPE_STRING || xData.uCapacity >= 1;
    if (!TEVRA_VERIFY(ValidName(pwcName) && xData.uPtrVal && uType <= VAR_TYPE_STRING && bRoom,
                      "Invalid parameter(s) passed to AddVar()."))
        return false;
    if (!TEVRA_VERIFY(s_uNumVars < TEVRA_COMMAND_CONSOLE_MAX_VARS, "Too many variables."))
        return false;
    if (!TEVRA_VERIFY(FindVarIndex(pwcName) < 0, "This variable already exists."))
        return false;

    u32 uIndex = 0;
    while (uIndex < s_uNumVars && CompareNoCase(s_axVars[uIndex].wszName, pwcName) < 0)
        ++uIndex;
    for (u32 u = s_uNumVars; u > uIndex; --u)
    {
        s_axVars[u] = s_axVars[u - 1];
        s_abVarSecret[u] = s_abVarSecret[u - 1];
    }
    ++s_uNumVars;

    Var& rxVar = s_axVars[uIndex];
    rxVar.wszName = Tevra_String::Duplicate(pwcName);
    rxVar.uType = uType;
    rxVar.uLifetime = uLifetime;
    rxVar.xData = xData;
    s_abVarSecret[uIndex] = false;
    return true;
}

bool Tevra_CommandConsole::AddVarBool(const char16_t* pwcName, bool* pbStorage, u32 uLifetime, u32 uHookWord)
{
    VarData xData = {};
    xData.uPtrVal = pbStorage;
    xData.uHookWord = uHookWord;
    return AddVar(pwcName, VAR_TYPE_BOOL, xData, uLifetime);
}

bool Tevra_CommandConsole::AddVarInt(const char16_t* pwcName, s32* piStorage, s32 iMin, s32 iMax, u32 uLifetime,
                                     u32 uHookWord)
{
    VarData xData = {};
    xData.uPtrVal = piStorage;
    xData.iMin = iMin;
    xData.iMax = iMax;
    xData.uHookWord = uHookWord;
    return AddVar(pwcName, VAR_TYPE_INT, xData, uLifetime);
}

bool Tevra_CommandConsole::AddVarFloat(const char16_t* pwcName, f32* pfStorage, f32 fMin, f32 fMax, u32 uLifetime,
                                       u32 uHookWord)
{
    VarData xData = {};
    xData.uPtrVal = pfStorage;
    xData.fMin = fMin;
    xData.fMax = fMax;
    xData.uHookWord = uHookWord;
    return AddVar(pwcName, VAR_TYPE_FLOAT, xData, uLifetime);
}

bool Tevra_CommandConsole::AddVarString(const char16_t* pwcName, char16_t* pwcStorage, u32 uCapacity, u32 uLifetime,
                                        u32 uHookWord)
{
    VarData xData = {};
    xData.uPtrVal = pwcStorage;
    xData.uCapacity = uCapacity;
    xData.uHookWord = uHookWord;
    return AddVar(pwcName, VAR_TYPE_STRING, xData, uLifetime);
}

bool Tevra_CommandConsole::SetVarSecret(const char16_t* pwcName)
{
    const s32 iIndex = ValidName(pwcName) ? FindVarIndex(pwcName) : -1;
    if (!TEVRA_VERIFY(iIndex >= 0, "This variable doesn't exist."))
        return false;
    s_abVarSecret[iIndex] = true;
    return true;
}

// ---- Running and output ------------------------------------------------------------------------------------

bool Tevra_CommandConsole::ExecuteLine(const char16_t* pwcLine, bool& rbResult, OutputFunction pfnOutput)
{
    return ExecuteLine(pwcLine, false, false, rbResult, pfnOutput);
}

bool Tevra_CommandConsole::ExecuteLine(const char16_t* pwcLine, bool bEcho, bool bHistory, bool& rbResult,
                                       OutputFunction pfnOutput)
{
    rbResult = false;
    if (!TEVRA_VERIFY(pwcLine, "NULL line passed to ExecuteLine()."))
        return false;
    while (IsBlank(*pwcLine))
        ++pwcLine;
    const u32 uLength = BoundedLength(pwcLine, INPUT_SIZE);
    if (uLength == 0 || (uLength >= 3 && pwcLine[0] == u'\\' && pwcLine[1] == u'\\'))
        return false;
    if (!TEVRA_VERIFY(uLength < INPUT_SIZE, "Console line too long."))
        return false;

    // The caller's line may be the input line, which running it clears: work on a copy.
    char16_t awcLine[INPUT_SIZE];
    CopyText(awcLine, INPUT_SIZE, pwcLine, uLength);
    const SplitLine xSplit(awcLine);
    const char16_t* awcName = xSplit.m_awcName;
    const char16_t* awcParam = xSplit.m_awcParam;
    const u32 uNameLength = TextLength(awcName);
    const u32 uParamLength = TextLength(awcParam);
    Cmd* pxCmd = xSplit.m_pxCmd;
    const s32 iVar = xSplit.m_iVar;
    // A line that sets a secret shows no value and stays out of the history.
    const bool bSetsSecret = xSplit.SetsSecret();

    const OutputFunction pfnPreviousOverride = s_pfnOutputOverride;
    if (pfnOutput)
        s_pfnOutputOverride = pfnOutput;
    if (bEcho)
    {
        if (bSetsSecret)
            Printf(u"> %s %s", awcName, SECRET_MASK);
        else
            Printf(u"> %s", awcLine);
    }

    bool bFound = true;
    if (uNameLength == 0)
    {
        Printf(u"Syntax error: command \"%ls\" found.", awcLine);
        bFound = false;
    }
    else if (pxCmd)
    {
        rbResult = AskCommandHook(pxCmd->uHookWord, 1) && RunCmd(*pxCmd, awcParam, false);
    }
    else if (iVar >= 0)
    {
        // Copied: setting may run the game's hook, which may register or remove variables.
        const Var xVar = s_axVars[iVar];
        const bool bSecret = s_abVarSecret[iVar];
        rbResult = uParamLength ? SetVar(xVar, awcParam) : PrintVar(xVar, bSecret);
    }
    else
    {
        Printf(u"Invalid command or variable '%s'.", awcName);
        bFound = false;
    }

    if (bHistory && uNameLength)
    {
        if (!bSetsSecret)
            AddToHistory(awcLine);
        ClearInputLine();
        s_iConsoleCurInputHistoryEntry = -1;
    }
    if (pfnOutput)
        s_pfnOutputOverride = pfnPreviousOverride;
    return bFound;
}

void Tevra_CommandConsole::PrintfArgs(const char16_t* pwcFormat, ...)
{
    char16_t awcLine[LINE_SIZE];
    va_list xArgs;
    va_start(xArgs, pwcFormat);
    Tevra_String::VPrintfWide(awcLine, pwcFormat, xArgs, LINE_SIZE, true);
    va_end(xArgs);
    Tevra_String::TrimInPlace(awcLine, Tevra_String::TRIM_TRAILING);
    PrintLine(awcLine);
}

void Tevra_CommandConsole::PrintfNarrowArgs(const char* pcFormat, ...)
{
    char acLine[LINE_SIZE];
    va_list xArgs;
    va_start(xArgs, pcFormat);
    Tevra_String::VPrintf(acLine, pcFormat, xArgs, LINE_SIZE, true);
    va_end(xArgs);
    PrintfArgs(u"%S", acLine);
}

void Tevra_CommandConsole::OutputLine(const char16_t* pwcText)
{
    if (!s_bInitialised || !pwcText)
        return;
    if (s_pxIO && s_pxIO->KeepsOutput())
    {
        s_pxIO->Output(pwcText);
        return;
    }
    if (!s_pwcOutputBlock)
        return;

    u32 uRemaining = TextLength(pwcText);
    do
    {
        u32 uPiece = s_pxIO ? s_pxIO->FitText(pwcText) : 0;
        if (uPiece == 0 || uPiece > uRemaining)
            uPiece = uRemaining;
        u32 uStored = uPiece;
        if (uStored > LINE_SIZE - 1)
        {
            TEVRA_FAIL("Output buffer truncated");
            uStored = LINE_SIZE - 1;
        }
        StoreOutputLine(pwcText, uStored);
        pwcText += uPiece;
        uRemaining -= uPiece;
        // A broken line goes on without the blanks at the break.
        while (uRemaining > 0 && IsBlank(*pwcText))
        {
            ++pwcText;
            --uRemaining;
        }
    } while (uRemaining > 0);
}

void Tevra_CommandConsole::ClearOutput()
{
    if (s_pxIO && s_pxIO->KeepsOutput())
        s_pxIO->ClearOutput();
    s_uConsoleNumLinesUsed = 0;
    s_uConsoleFirstLineUsed = 0;
    s_uConsoleLastLineUsed = 0;
}

bool Tevra_CommandConsole::LineSetsSecret(const char16_t* pwcLine)
{
    if (!pwcLine)
        return false;
    while (IsBlank(*pwcLine))
        ++pwcLine;
    char16_t awcLine[INPUT_SIZE];
    CopyText(awcLine, INPUT_SIZE, pwcLine, BoundedLength(pwcLine, INPUT_SIZE - 1));
    return SplitLine(awcLine).SetsSecret();
}

// ---- Keys --------------------------------------------------------------------------------------------------

s32 Tevra_CommandConsole::HandleKey(u32 uCode)
{
    switch (uCode)
    {
    case KEY_TAB:
        Complete();
        return 1;
    case KEY_ENTER:
    {
        bool bResult = false;
        ExecuteLine(s_awcInput, true, true, bResult, nullptr);
        return 1;
    }
    case KEY_ESCAPE:
        ClearInputLine();
        return 1;
    case KEY_PAGE_UP:
    case KEY_PAGE_DOWN:
        if (s_pxIO)
            s_pxIO->SetFirstLine(uCode == KEY_PAGE_DOWN, false);
        return 1;
    case KEY_HOME:
    case KEY_END:
        // With Ctrl the window jumps; alone the keys move the cursor in the text entry.
        if (!IsCtrlHeld())
            break;
        if (s_pxIO)
            s_pxIO->SetFirstLine(uCode == KEY_END, true);
        return 1;
    case KEY_UP:
    case KEY_DOWN:
        BrowseHistory(uCode == KEY_UP);
        return 1;
    default:
        break;
    }
    s_awcCompletionPrefix[0] = 0;
    return 0;
}

// ---- Accessors ---------------------------------------------------------------------------------------------

const Tevra_CommandConsole::Var* Tevra_CommandConsole::GetVars()
{
    return s_axVars;
}

u32 Tevra_CommandConsole::GetNumVars()
{
    return s_uNumVars;
}

const Tevra_CommandConsole::Var* Tevra_CommandConsole::FindVar(const char16_t* pwcName)
{
    const s32 iIndex = ValidName(pwcName) ? FindVarIndex(pwcName) : -1;
    return iIndex >= 0 ? &s_axVars[iIndex] : nullptr;
}

bool Tevra_CommandConsole::CmdExists(const char16_t* pwcName)
{
    return ValidName(pwcName) && FindCmd(pwcName);
}

const char16_t* Tevra_CommandConsole::GetInputLine()
{
    return s_awcInput;
}

u32 Tevra_CommandConsole::GetInputCursor()
{
    return s_uInputCursor;
}

void Tevra_CommandConsole::SetInputLine(const char16_t* pwcText)
{
    CopyText(s_awcInput, INPUT_SIZE, pwcText ? pwcText : u"", pwcText ? BoundedLength(pwcText, INPUT_SIZE - 1) : 0);
    s_uInputCursor = TextLength(s_awcInput);
}

u32 Tevra_CommandConsole::GetNumInputHistoryLines()
{
    return s_uConsoleNumInputHistoryLines;
}

const char16_t* Tevra_CommandConsole::GetInputHistoryLine(u32 uIndex)
{
    return uIndex < s_uConsoleNumInputHistoryLines ? s_aawcInputHistory[uIndex] : nullptr;
}

u32 Tevra_CommandConsole::GetNumOutputLines()
{
    return s_uConsoleNumLinesUsed;
}

const char16_t* Tevra_CommandConsole::GetOutputLine(u32 uIndex)
{
    if (uIndex >= s_uConsoleNumLinesUsed)
        return nullptr;
    return s_apwcOutputLines[(s_uConsoleFirstLineUsed + uIndex) % TEVRA_COMMAND_CONSOLE_MAX_LINES];
}

u32 Tevra_CommandConsole::GetFirstOutputLine()
{
    return s_uConsoleFirstLineUsed;
}

u32 Tevra_CommandConsole::GetLastOutputLine()
{
    return s_uConsoleLastLineUsed;
}

// ---- The game's quit request and the forwarders to the display ---------------------------------------------

bool Tevra_CommandConsole::RequestQuit()
{
    return s_xHooks.pfnQuitRequest && s_xHooks.pfnQuitRequest();
}

bool Tevra_CommandConsole::ShowCmdHelp(const char16_t* pwcName)
{
    const Cmd* pxCmd = ValidName(pwcName) ? FindCmd(pwcName) : nullptr;
    if (!pxCmd)
        return false;
    RunCmd(*pxCmd, u"", true);
    return true;
}

const char16_t* Tevra_CommandConsole::GetCmdName(u32 uIndex)
{
    for (const Cmd* pxCmd = s_pxFirstCmd; pxCmd; pxCmd = pxCmd->pxNext)
        if (uIndex-- == 0)
            return pxCmd->pwcName;
    return nullptr;
}

Tevra_CommandConsole_IO* Tevra_CommandConsole::GetIO()
{
    return s_pxIO;
}

void Tevra_CommandConsole::SetFontScale(f32 fScale)
{
    if (s_pxIO)
        s_pxIO->SetFontScale(fScale);
}

f32 Tevra_CommandConsole::GetFontScale()
{
    return s_pxIO ? s_pxIO->GetFontScale() : 0.0f;
}

void Tevra_CommandConsole::SetTextBorder(f32 fBorder)
{
    if (s_pxIO)
        s_pxIO->SetTextBorder(fBorder);
}

f32 Tevra_CommandConsole::GetTextBorder()
{
    return s_pxIO ? s_pxIO->GetTextBorder() : 0.0f;
}

bool Tevra_CommandConsole::SetFont(s32 iFontHandle)
{
    return s_pxIO && s_pxIO->SetFont(iFontHandle);
}

void Tevra_CommandConsole::SetFontName(const char* pcFontName)
{
    if (s_pxIO)
        s_pxIO->SetFontName(pcFontName);
}

void Tevra_CommandConsole::SetBackgroundColour(u32 uARGB)
{
    if (s_pxIO)
        s_pxIO->SetBackgroundColour(uARGB);
}

void Tevra_CommandConsole::SetBackgroundTexture(s32 iTextureIndex)
{
    if (s_pxIO)
        s_pxIO->SetBackgroundTexture(iTextureIndex);
}
