/*
 * Runs one line of console text and reports two separate things: whether its name was known, and
 * whether the command or setting succeeded. SplitLine cuts the line and looks the name up.
 * ExecuteLine then hands a command to RunCmd, which turns the parameter into the type the command
 * was registered with, or it sets or prints a variable. While the line runs, a caller's function
 * can stand in for the console's output. LineSetsSecret uses the same cutting to judge a line
 * without running it, and ShowCmdHelp goes straight to RunCmd.
 */
#include "Independent/Console/Tevra_CommandConsole_Parts.h"

#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"

using namespace Tevra_CommandConsole_Text;
using namespace Tevra_CommandConsole_Parts;
using Cmd = Tevra_CommandConsole_Cmd;

namespace
{
constexpr char16_t SECRET_MASK[] = u"********";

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
        // A command hides a variable of the same name, because the table is searched only when no
        // command matched. An empty name finds neither and leaves a null pointer and -1.
        m_pxCmd = uNameLength ? FindCmd(m_awcName) : nullptr;
        m_iVar = (uNameLength && !m_pxCmd) ? FindVarIndex(m_awcName) : -1;
    }
    // A secret's name without a parameter sets nothing, so such a line may be echoed and kept in
    // the history.
    bool SetsSecret() const
    {
        const bool bSecret = m_pxCmd ? m_pxCmd->bSecret : m_iVar >= 0 && IsVarSecret(static_cast<u32>(m_iVar));
        return bSecret && m_awcParam[0] != 0;
    }

    char16_t m_awcName[INPUT_SIZE];
    char16_t m_awcParam[INPUT_SIZE];
    Cmd* m_pxCmd;
    s32 m_iVar;
};
} // namespace

// A parameter that doesn't convert breaks out of the switch to the shared message at the end, and
// the command's function isn't called. Without a parameter the value stays zero or false, and
// bNoParam tells the function that it wasn't given.
bool Tevra_CommandConsole_Parts::RunCmd(const Cmd& rxCmd, const char16_t* pwcParam, bool bHelp)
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
        // The text is read as a signed number, so "-5" converts and needs its own refusal here;
        // the cast below would turn it into 4294967291.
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
        // The narrow copy lives in this stack frame, so the function has to copy the text if it
        // wants to keep it.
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
    // Counting stops at INPUT_SIZE, so that result means the line has no room for its terminator;
    // INPUT_SIZE - 1 characters is the longest line accepted.
    const u32 uLength = BoundedLength(pwcLine, INPUT_SIZE);
    // A line of three or more characters that starts with two backslashes is passed over in
    // silence, like an empty one. Two backslashes alone go on and are looked up as a name.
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

    // An override takes one printed line and is then gone. The earlier one is put back at the end,
    // so a function that received nothing from this line can't catch a later one.
    const OutputFunction pfnPreviousOverride = GetOutputOverride();
    if (pfnOutput)
        SetOutputOverride(pfnOutput);
    if (bEcho)
    {
        if (bSetsSecret)
            Printf(u"> %s %s", awcName, SECRET_MASK);
        else
            Printf(u"> %s", awcLine);
    }

    bool bFound = true;
    // Leading blanks are already skipped, so an empty name means the line starts with white space
    // of another kind.
    if (uNameLength == 0)
    {
        Printf(u"Syntax error: command \"%ls\" found.", awcLine);
        bFound = false;
    }
    else if (pxCmd)
    {
        // A refusal by the hook still counts as found, with a false result. Nothing reads pxCmd
        // once the command's function has returned, which matters when a command removes itself.
        rbResult = AskCommandHook(pxCmd->uHookWord, 1) && RunCmd(*pxCmd, awcParam, false);
    }
    else if (iVar >= 0)
    {
        // Copied: setting may run the game's hook, which may register or remove variables.
        const Var xVar = GetVars()[iVar];
        // iVar is a place in the table and may belong to another variable once the hook has run,
        // so the flag is read beforehand.
        const bool bSecret = IsVarSecret(static_cast<u32>(iVar));
        rbResult = uParamLength ? SetVar(xVar, awcParam) : PrintVar(xVar, bSecret);
    }
    else
    {
        Printf(u"Invalid command or variable '%s'.", awcName);
        bFound = false;
    }

    // Lines with an unknown name are remembered too. Clearing comes after the run, so text that a
    // command puts into the input line is lost.
    if (bHistory && uNameLength)
    {
        if (!bSetsSecret)
            AddToHistory(awcLine);
        ClearInputLine();
        StopBrowsingHistory();
    }
    if (pfnOutput)
        SetOutputOverride(pfnPreviousOverride);
    return bFound;
}

// Tells in advance whether ExecuteLine would treat the line as setting a secret. A line that is
// too long is judged by its first INPUT_SIZE - 1 characters instead of being refused.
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

// The hook isn't asked and the command's own result is dropped: true means that the command
// exists.
bool Tevra_CommandConsole::ShowCmdHelp(const char16_t* pwcName)
{
    const Cmd* pxCmd = ValidName(pwcName) ? FindCmd(pwcName) : nullptr;
    if (!pxCmd)
        return false;
    RunCmd(*pxCmd, u"", true);
    return true;
}
