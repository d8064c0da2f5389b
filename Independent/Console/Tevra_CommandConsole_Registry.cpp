/*
 * Stores what can be named on the console and finds it again without regard to case. Adding puts
 * an entry straight into its sorted place, so listing and Tab completion can walk the commands and
 * variables in order without sorting. A command's node stays at its address until it is removed,
 * but variables move within their table when others come or go, so pointers and indexes to them
 * last only until the next change. Commands and variables aren't checked against each other, so
 * one name can exist as both.
 */
#include "Independent/Console/Tevra_CommandConsole_Parts.h"

#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"

using namespace Tevra_CommandConsole_Text;
using namespace Tevra_CommandConsole_Parts;
using Cmd = Tevra_CommandConsole_Cmd;

// Commands live in a singly linked list sorted by name, variables in a sorted table; a variable's secret flag sits
// beside it at the same place.

namespace
{
Cmd* s_pxFirstCmd = nullptr;
Tevra_CommandConsole::Var s_axVars[TEVRA_COMMAND_CONSOLE_MAX_VARS] = {};
bool s_abVarSecret[TEVRA_COMMAND_CONSOLE_MAX_VARS] = {};
u32 s_uNumVars = 0;

// Frees the name, then closes the gap: with four variables, removing 1 moves 2 to 1 and 3 to 2 and
// empties slot 3. The moved entries take their name pointers with them, so the last slot is reset
// to keep two slots from holding the same name. uIndex must be below the count.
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
} // namespace

// ---- Between the console's parts -------------------------------------------------------------------------------

Cmd* Tevra_CommandConsole_Parts::FindCmd(const char16_t* pwcName)
{
    // The name is compared without a null check, so callers have to rule that out first, as
    // ValidName does.
    for (Cmd* pxCmd = s_pxFirstCmd; pxCmd; pxCmd = pxCmd->pxNext)
        if (CompareNoCase(pxCmd->pwcName, pwcName) == 0)
            return pxCmd;
    return nullptr;
}

const Cmd* Tevra_CommandConsole_Parts::GetFirstCmd()
{
    return s_pxFirstCmd;
}

// A place found here holds only until a variable is added or removed.
s32 Tevra_CommandConsole_Parts::FindVarIndex(const char16_t* pwcName)
{
    for (u32 u = 0; u < s_uNumVars; ++u)
        if (CompareNoCase(s_axVars[u].wszName, pwcName) == 0)
            return static_cast<s32>(u);
    return -1;
}

// A place past the end counts as not secret.
bool Tevra_CommandConsole_Parts::IsVarSecret(u32 uIndex)
{
    return uIndex < s_uNumVars && s_abVarSecret[uIndex];
}

void Tevra_CommandConsole_Parts::RemoveCommands(bool bOnlyLifetime1)
{
    // Walks the links rather than the nodes, so the head needs no case of its own. After a removal
    // the link already leads to the next command and must not be advanced, or that command would
    // be skipped.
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
}

void Tevra_CommandConsole_Parts::RemoveRegistrations(bool bOnlyLifetime1)
{
    RemoveCommands(bOnlyLifetime1);
    // Goes backwards because RemoveVarAt pulls the later entries down; only places already visited
    // shift. The test comes before the decrement takes effect, so an empty table never enters the
    // loop.
    for (u32 u = s_uNumVars; u-- > 0;)
        if (!bOnlyLifetime1 || s_axVars[u].uLifetime == 1)
            RemoveVarAt(u);
}

// ---- Commands --------------------------------------------------------------------------------------------------

bool Tevra_CommandConsole::AddCmd(const char16_t* pwcName, u32 uType, CmdFunction xFunction, u32 uLifetime,
                                  u32 uHookWord)
{
    // Every member of the union shares one address: the first stands for all.
    if (!TEVRA_VERIFY(ValidName(pwcName) && xFunction.pfnNone && uType <= CMD_TYPE_WIDE_STRING,
                      "Invalid parameter(s) passed to AddCmd()."))
        return false;
    if (!TEVRA_VERIFY(!FindCmd(pwcName), "This command already exists."))
        return false;

    // The name isn't copied, so the caller's text must last as long as the command. A new command
    // starts without the secret flag.
    Cmd* pxCmd = TEVRA_NEW Cmd{pwcName, uType, xFunction, uLifetime, uHookWord, nullptr};
    Cmd** ppxLink = &s_pxFirstCmd;
    // Stops at the first link whose command sorts after the new name; in an empty list, or past
    // the last name, that is the null link at the end.
    while (*ppxLink && CompareNoCase((*ppxLink)->pwcName, pwcName) < 0)
        ppxLink = &(*ppxLink)->pxNext;
    pxCmd->pxNext = *ppxLink;
    *ppxLink = pxCmd;
    return true;
}

// RunCmd picks the union member by the type number, so in each of these typed forms the constant
// and the member have to belong together.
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
    // A null name matches nothing and ends in the failure below. The return right after the delete
    // matters, because the loop's step would read through the freed node's link.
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

bool Tevra_CommandConsole::CmdExists(const char16_t* pwcName)
{
    return ValidName(pwcName) && FindCmd(pwcName);
}

// Counts down along the sorted list: index 2 passes two commands and returns the third. An index
// past the end gives null.
const char16_t* Tevra_CommandConsole::GetCmdName(u32 uIndex)
{
    for (const Cmd* pxCmd = s_pxFirstCmd; pxCmd; pxCmd = pxCmd->pxNext)
        if (uIndex-- == 0)
            return pxCmd->pwcName;
    return nullptr;
}

// ---- Variables -------------------------------------------------------------------------------------------------

bool Tevra_CommandConsole::AddVar(const char16_t* pwcName, u32 uType, const VarData& xData, u32 uLifetime)
{
    // A string variable needs a capacity of at least 1, the room for its terminator.
    const bool bRoom = uType != VAR_TYPE_STRING || xData.uCapacity >= 1;
    if (!TEVRA_VERIFY(ValidName(pwcName) && xData.uPtrVal && uType <= VAR_TYPE_STRING && bRoom,
                      "Invalid parameter(s) passed to AddVar()."))
        return false;
    // Every refusal comes before the table is touched, so a failed call changes nothing.
    if (!TEVRA_VERIFY(s_uNumVars < TEVRA_COMMAND_CONSOLE_MAX_VARS, "Too many variables."))
        return false;
    if (!TEVRA_VERIFY(FindVarIndex(pwcName) < 0, "This variable already exists."))
        return false;

    u32 uIndex = 0;
    while (uIndex < s_uNumVars && CompareNoCase(s_axVars[uIndex].wszName, pwcName) < 0)
        ++uIndex;
    // Moves from the end down so that no entry is overwritten before it has been copied. Adding b
    // to a, c, d finds place 1, moves d to 3 and c to 2, and leaves 1 free.
    for (u32 u = s_uNumVars; u > uIndex; --u)
    {
        s_axVars[u] = s_axVars[u - 1];
        s_abVarSecret[u] = s_abVarSecret[u - 1];
    }
    ++s_uNumVars;

    Var& rxVar = s_axVars[uIndex];
    // The slot may still hold the name pointer of the entry that moved up, which now belongs to
    // the next slot, so it is replaced and not freed. The table has its own copy of the name,
    // unlike a command, and RemoveVarAt frees it.
    rxVar.wszName = Tevra_String::Duplicate(pwcName);
    rxVar.uType = uType;
    rxVar.uLifetime = uLifetime;
    rxVar.xData = xData;
    // The flag of the entry that moved up may still be here.
    s_abVarSecret[uIndex] = false;
    return true;
}

// Has to follow AddVar, which clears the flag; a variable that is removed and added again must be
// marked again.
bool Tevra_CommandConsole::SetVarSecret(const char16_t* pwcName)
{
    const s32 iIndex = ValidName(pwcName) ? FindVarIndex(pwcName) : -1;
    if (!TEVRA_VERIFY(iIndex >= 0, "This variable doesn't exist."))
        return false;
    s_abVarSecret[iIndex] = true;
    return true;
}

// The flag lives in the command's node and goes with it, so a command registered anew starts
// unmarked.
bool Tevra_CommandConsole::SetCmdSecret(const char16_t* pwcName)
{
    Cmd* pxCmd = ValidName(pwcName) ? FindCmd(pwcName) : nullptr;
    if (!TEVRA_VERIFY(pxCmd, "This command doesn't exist."))
        return false;
    pxCmd->bSecret = true;
    return true;
}

// The table itself, sorted by name, with GetNumVars entries in use. Code that may add or remove
// variables while reading should copy the entry first, as ExecuteLine does.
const Tevra_CommandConsole::Var* Tevra_CommandConsole::GetVars()
{
    return s_axVars;
}

u32 Tevra_CommandConsole::GetNumVars()
{
    return s_uNumVars;
}

// The pointer leads into the table. If an earlier variable is removed, the same address holds the
// next variable.
const Tevra_CommandConsole::Var* Tevra_CommandConsole::FindVar(const char16_t* pwcName)
{
    const s32 iIndex = ValidName(pwcName) ? FindVarIndex(pwcName) : -1;
    return iIndex >= 0 ? &s_axVars[iIndex] : nullptr;
}
