/*
 * Keeps the text being typed and changes it in two ways. EditInputLine lets the text entry work
 * directly on the buffer and cursor, while Complete and BrowseHistory replace the whole line. The
 * keys come back in through HandleKey, which calls those two or runs the line; running it adds to
 * the history and then empties the line. All state is static to this file, and RestartLineEditor
 * brings it back to the start.
 */
#include "Independent/Console/Tevra_CommandConsole_Parts.h"

#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Input/Tevra_Input.h"

using namespace Tevra_CommandConsole_Text;
using namespace Tevra_CommandConsole_Parts;

// The input line with its cursor, the last 8 lines run from it (0 the newest) and Tab completion. Completion
// remembers what was typed before the first Tab, so that each further Tab moves on to the next name that begins
// with it; any other key ends it.

namespace
{
char16_t s_awcInput[INPUT_SIZE] = {};
u32 s_uInputCursor = 0;
// Empty means that no completion is in progress.
char16_t s_awcCompletionPrefix[INPUT_SIZE] = {};

char16_t s_aawcInputHistory[CONSOLE_INPUT_HISTORY_MAX_LINES][INPUT_SIZE] = {};
u32 s_uConsoleNumInputHistoryLines = 0;
// The history line being shown, or -1 when none is.
s32 s_iConsoleCurInputHistoryEntry = -1;
} // namespace

// ---- Between the console's parts -------------------------------------------------------------------------------

void Tevra_CommandConsole_Parts::ClearInputLine()
{
    s_awcInput[0] = 0;
    s_uInputCursor = 0;
    s_awcCompletionPrefix[0] = 0;
}

void Tevra_CommandConsole_Parts::StopBrowsingHistory()
{
    s_iConsoleCurInputHistoryEntry = -1;
}

// Copies from the oldest entry down, so each line is moved before it is overwritten and the oldest
// falls off the end. The same line run twice takes two entries. pwcLine must not point into the
// history itself, because the shift would change it before it is copied.
void Tevra_CommandConsole_Parts::AddToHistory(const char16_t* pwcLine)
{
    for (u32 u = CONSOLE_INPUT_HISTORY_MAX_LINES - 1; u > 0; --u)
        CopyText(s_aawcInputHistory[u], INPUT_SIZE, s_aawcInputHistory[u - 1], TextLength(s_aawcInputHistory[u - 1]));
    CopyText(s_aawcInputHistory[0], INPUT_SIZE, pwcLine, TextLength(pwcLine));
    if (s_uConsoleNumInputHistoryLines < CONSOLE_INPUT_HISTORY_MAX_LINES)
        ++s_uConsoleNumInputHistoryLines;
}

// The old history text stays in its buffers; the zero count is what hides it from browsing and
// from GetInputHistoryLine.
void Tevra_CommandConsole_Parts::RestartLineEditor()
{
    ClearInputLine();
    s_uConsoleNumInputHistoryLines = 0;
    s_iConsoleCurInputHistoryEntry = -1;
}

// Tab completion over commands, then variables, each in sorted order.
void Tevra_CommandConsole_Parts::Complete()
{
    char16_t awcPrefix[INPUT_SIZE];
    const bool bContinuing = s_awcCompletionPrefix[0] != 0;
    if (bContinuing)
    {
        CopyText(awcPrefix, INPUT_SIZE, s_awcCompletionPrefix, TextLength(s_awcCompletionPrefix));
    }
    else
    {
        // The whole line is the prefix, not its last word; white space after it is ignored.
        u32 uLength = TextLength(s_awcInput);
        while (uLength > 0 && IsWhiteSpace(s_awcInput[uLength - 1]))
            --uLength;
        CopyText(awcPrefix, INPUT_SIZE, s_awcInput, uLength);
    }

    const char16_t* pwcFirst = nullptr;
    const char16_t* pwcChosen = nullptr;
    bool bTakeNext = false;
    // The first Tab takes the first match. A further Tab looks for the name now shown and takes
    // the match after it. If only ListCmds and ListVars match "li", the first Tab gives ListCmds,
    // the second ListVars, and the third finds nothing after ListVars and returns to ListCmds
    // through pwcFirst.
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
    for (const Tevra_CommandConsole_Cmd* pxCmd = GetFirstCmd(); pxCmd; pxCmd = pxCmd->pxNext)
        Consider(pxCmd->pwcName);
    const Tevra_CommandConsole::Var* pxVars = Tevra_CommandConsole::GetVars();
    for (u32 u = 0; u < Tevra_CommandConsole::GetNumVars(); ++u)
        Consider(pxVars[u].wszName);
    if (!pwcChosen)
        pwcChosen = pwcFirst; // past the last match, or the shown text matches none: back to the first
    if (!pwcChosen)
        return;

    // Stored only once a name was found, so a Tab without a match leaves the line and the
    // completion state as they were.
    if (!bContinuing)
        CopyText(s_awcCompletionPrefix, INPUT_SIZE, awcPrefix, TextLength(awcPrefix));
    // Has to be measured before the line is replaced. A cursor at the end of "li" moves from 2 to
    // 8 with "ListCmds"; one inside the text stays put unless the new name is shorter.
    const bool bCursorAtEnd = s_uInputCursor >= TextLength(s_awcInput);
    CopyText(s_awcInput, INPUT_SIZE, pwcChosen, TextLength(pwcChosen));
    const u32 uLength = TextLength(s_awcInput);
    if (bCursorAtEnd || s_uInputCursor > uLength)
        s_uInputCursor = uLength;
}

void Tevra_CommandConsole_Parts::ForgetCompletion()
{
    s_awcCompletionPrefix[0] = 0;
}

// Stepping past either end of the history, an empty one too, clears the input line.
void Tevra_CommandConsole_Parts::BrowseHistory(bool bOlder)
{
    // Signed, because both -1 and a step below 0 must be seen as outside the history. With three
    // lines, Up goes through 0, 1 and 2 and then clears the line; Down with nothing shown starts
    // at 2, the oldest.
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

void Tevra_CommandConsole_Parts::EditInputLine()
{
    // HandleKey works on the same buffer and cursor, so a key it uses, such as Enter, can empty
    // the line during this call.
    Tevra_Input::EditTextLine(s_awcInput, INPUT_SIZE, s_uInputCursor, &Tevra_CommandConsole::HandleKey,
                              Tevra_Input::GetChars(), Tevra_Input::GetCharCount());
}

// ---- The console's interface -----------------------------------------------------------------------------------

const char16_t* Tevra_CommandConsole::GetInputLine()
{
    // This is the live buffer, not a copy: its text changes with the next edit.
    return s_awcInput;
}

u32 Tevra_CommandConsole::GetInputCursor()
{
    return s_uInputCursor;
}

// Null empties the line, text that is too long is cut to INPUT_SIZE - 1 characters, and the cursor
// goes to the end.
void Tevra_CommandConsole::SetInputLine(const char16_t* pwcText)
{
    CopyText(s_awcInput, INPUT_SIZE, pwcText ? pwcText : u"", pwcText ? BoundedLength(pwcText, INPUT_SIZE - 1) : 0);
    s_uInputCursor = TextLength(s_awcInput);
}

u32 Tevra_CommandConsole::GetNumInputHistoryLines()
{
    return s_uConsoleNumInputHistoryLines;
}

// The pointer leads into the history, so the text behind it changes when the next line is added.
const char16_t* Tevra_CommandConsole::GetInputHistoryLine(u32 uIndex)
{
    return uIndex < s_uConsoleNumInputHistoryLines ? s_aawcInputHistory[uIndex] : nullptr;
}
