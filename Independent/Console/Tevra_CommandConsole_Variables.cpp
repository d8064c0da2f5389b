/*
 * Registers, sets and prints the console's typed variables. The Add functions pack a pointer to
 * the caller's storage, its limits and a hook word into a VarData and hand it to AddVar with a
 * type tag. SetVar and PrintVar later switch on that tag to cast the untyped pointer back, so tag
 * and storage type must agree. The values live in the caller's storage, which has to stay valid
 * for as long as the variable can be used.
 */
#include "Independent/Console/Tevra_CommandConsole_Parts.h"

#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"

using namespace Tevra_CommandConsole_Text;

// Typed variables: a bool, an integer or a float within its range, or a wide text that fits its buffer. A value
// that does not parse or does not fit is refused with its reason, and the variable keeps its old value.

namespace
{
// pwcReason ends the sentence, so it has to be a phrase such as "invalid" or "too long".
void PrintVarRefusal(const char16_t* pwcTypeName, const char16_t* pwcName, const char16_t* pwcReason)
{
    Tevra_CommandConsole::Printf(u"Could not set %s variable '%s' because value specified was %s.", pwcTypeName,
                                 pwcName, pwcReason);
}
} // namespace

bool Tevra_CommandConsole::AddVarBool(const char16_t* pwcName, bool* pbStorage, u32 uLifetime, u32 uHookWord)
{
    // Zeroed first, so the fields a bool has no use for, such as limits and capacity, hold no
    // stray values.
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
    // Both limits are permitted values themselves. With iMin above iMax, SetVar would refuse every
    // number.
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
    // Counts characters with the terminator, not bytes: a capacity of 16 holds a text of 15.
    xData.uCapacity = uCapacity;
    xData.uHookWord = uHookWord;
    return AddVar(pwcName, VAR_TYPE_STRING, xData, uLifetime);
}

// Each case parses into a local value and writes to the storage only after its last check, which
// is what keeps the old value on a refusal. The result is true only when the variable was written.
bool Tevra_CommandConsole_Parts::SetVar(const Tevra_CommandConsole::Var& rxVar, const char16_t* pwcValue)
{
    // The hook is asked before the value is looked at. If it declines, nothing is parsed or
    // written, and no reason is printed here.
    if (!AskCommandHook(rxVar.xData.uHookWord, 0))
        return false;
    // The Add functions do not test their pointer, so a null one is caught here before it is
    // written through.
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
        // With a range of 0 to 10, the value 10 is stored and 11 is refused; a value outside is
        // not clamped.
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
        // Written as "not inside" on purpose: a NaN fails every comparison, so this form refuses
        // it, while testing for below or above would let it through.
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
        // The text is given by pointer and length. It need not end at its terminator, since a
        // closing quote may follow, so the length has to be used from here on.
        const char16_t* pwcText = Tevra_String::StripQuotes(pwcValue, uLength);
        // The added 1 is the terminator: with a capacity of 16, 15 characters fit and 16 are
        // refused. The copy below therefore has nothing to cut.
        if (uLength + 1 > rxVar.xData.uCapacity)
        {
            PrintVarRefusal(u"string", rxVar.wszName, u"too long");
            return false;
        }
        CopyText(static_cast<char16_t*>(rxVar.xData.uPtrVal), rxVar.xData.uCapacity, pwcText, uLength);
        return true;
    }
    // Reached only with a tag that none of the Add functions here passes on.
    default:
        TEVRA_FAIL("Invalid variable type.");
        return false;
    }
}

// bSecret affects text variables only; a bool, integer or float prints its value regardless.
bool Tevra_CommandConsole_Parts::PrintVar(const Tevra_CommandConsole::Var& rxVar, bool bSecret)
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
        // Six decimals in all cases: 0.5 prints as 0.500000, and a value below half a millionth
        // prints as zero although it is not.
        Tevra_CommandConsole::Printf(u"%s: %.6f", rxVar.wszName, *static_cast<const f32*>(rxVar.xData.uPtrVal));
        return true;
    case Tevra_CommandConsole::VAR_TYPE_STRING:
    {
        // Only this local pointer is redirected for a secret; the stored text stays as it is.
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
