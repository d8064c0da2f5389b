/*
 * Formats printed text and passes it on to one of three places: a function waiting for a single
 * line, a display that stores its own output, or the ring kept here. The Printf functions go
 * through PrintLine, which chooses between the waiting function and OutputLine and then scrolls
 * the display to the newest line. OutputLine called directly skips both the override and the
 * scrolling. StartOutput must have given the ring its memory before lines can be stored in it, and
 * StopOutput gives that memory back.
 */
#include "Independent/Console/Tevra_CommandConsole_Parts.h"

#include "Independent/Console/Tevra_CommandConsole_IO.h"
#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstdarg>

using namespace Tevra_CommandConsole_Text;

// Printed lines go to the display when it keeps its own output, else into a ring of the 64 most recent lines,
// each broken where the display says it no longer fits. An output override takes the next printed line instead
// (the remote console sends a command's answer back this way).

namespace
{
constexpr u32 LINE_SIZE = TEVRA_COMMAND_CONSOLE_LINE_SIZE;

// One allocation holds the ring's text; the line pointers below lead into it and own nothing.
char16_t* s_pwcOutputBlock = nullptr;
char16_t* s_apwcOutputLines[TEVRA_COMMAND_CONSOLE_MAX_LINES] = {};
u32 s_uConsoleNumLinesUsed = 0;
u32 s_uConsoleFirstLineUsed = 0;
u32 s_uConsoleLastLineUsed = 0;

Tevra_CommandConsole::OutputFunction s_pfnOutputOverride = nullptr;

// The last index names the newest line itself, not the slot after it, so the first line needs its
// own case to land in slot 0. Once the ring is full, both ends move: with 64 slots, the 65th line
// goes into slot 0 and the first index becomes 1.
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
        // Cleared before the call, so anything the function prints itself goes to the console
        // instead of coming back to it.
        const Tevra_CommandConsole::OutputFunction pfnOverride = s_pfnOutputOverride;
        s_pfnOutputOverride = nullptr;
        pfnOverride(pwcLine);
    }
    else
    {
        Tevra_CommandConsole::OutputLine(pwcLine);
    }
    if (Tevra_CommandConsole_IO* pxIO = Tevra_CommandConsole::GetIO())
        pxIO->SetFirstLine(true, true);
}
} // namespace

// ---- Between the console's parts -------------------------------------------------------------------------------

void Tevra_CommandConsole_Parts::StartOutput(bool bOwnRing)
{
    // Without a ring of its own the block stays null, and OutputLine stops there if the display
    // doesn't take the text. A second start with a ring needs StopOutput first, or the earlier
    // block is lost.
    if (bOwnRing)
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
}

void Tevra_CommandConsole_Parts::StopOutput()
{
    if (s_pwcOutputBlock)
        TEVRA_DELETE_ARRAY(s_pwcOutputBlock);
    for (char16_t*& rpwcLine : s_apwcOutputLines)
        rpwcLine = nullptr;
    s_uConsoleNumLinesUsed = 0;
    s_pfnOutputOverride = nullptr;
}

Tevra_CommandConsole::OutputFunction Tevra_CommandConsole_Parts::GetOutputOverride()
{
    return s_pfnOutputOverride;
}

void Tevra_CommandConsole_Parts::SetOutputOverride(Tevra_CommandConsole::OutputFunction pfnOutput)
{
    s_pfnOutputOverride = pfnOutput;
}

// ---- The console's interface -----------------------------------------------------------------------------------

void Tevra_CommandConsole::PrintfArgs(const char16_t* pwcFormat, ...)
{
    // The text is on the stack, so an override gets a pointer that is good only during its call.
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
    // The finished text goes in as an argument and not as the format, so a percent sign in it
    // isn't read as a conversion.
    PrintfArgs(u"%S", acLine);
}

void Tevra_CommandConsole::OutputLine(const char16_t* pwcText)
{
    if (!IsInitialised() || !pwcText)
        return;
    Tevra_CommandConsole_IO* pxIO = GetIO();
    if (pxIO && pxIO->KeepsOutput())
    {
        pxIO->Output(pwcText);
        return;
    }
    if (!s_pwcOutputBlock)
        return;

    // The loop runs at least once, so empty text still stores an empty line. With 100 characters,
    // no blanks and 40 fitting on a line, the pieces are 40, 40 and 20. Each round takes at least
    // one character while any remain, because a piece of 0 becomes the whole rest.
    u32 uRemaining = TextLength(pwcText);
    do
    {
        u32 uPiece = pxIO ? pxIO->FitText(pwcText) : 0;
        if (uPiece == 0 || uPiece > uRemaining)
            uPiece = uRemaining;
        // Only the stored length is limited. The text still advances by the full piece, so the cut
        // characters are dropped and don't turn up on the next line.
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

// Resetting the counters is enough for the ring, since its old text can't be reached through
// GetOutputLine any more. A waiting override stays in place.
void Tevra_CommandConsole::ClearOutput()
{
    Tevra_CommandConsole_IO* pxIO = GetIO();
    if (pxIO && pxIO->KeepsOutput())
        pxIO->ClearOutput();
    s_uConsoleNumLinesUsed = 0;
    s_uConsoleFirstLineUsed = 0;
    s_uConsoleLastLineUsed = 0;
}

// Lines that went to a display with its own storage aren't counted.
u32 Tevra_CommandConsole::GetNumOutputLines()
{
    return s_uConsoleNumLinesUsed;
}

// Index 0 is the oldest line. In a full ring of 64 whose first slot is 1, index 63 gives (1 + 63)
// % 64 = 0, the newest.
const char16_t* Tevra_CommandConsole::GetOutputLine(u32 uIndex)
{
    if (uIndex >= s_uConsoleNumLinesUsed)
        return nullptr;
    return s_apwcOutputLines[(s_uConsoleFirstLineUsed + uIndex) % TEVRA_COMMAND_CONSOLE_MAX_LINES];
}

// A slot in the ring, not an index for GetOutputLine, which adds this offset itself.
u32 Tevra_CommandConsole::GetFirstOutputLine()
{
    return s_uConsoleFirstLineUsed;
}

// Also a slot. It is 0 both for an empty ring and after the first line, so the line count has to
// tell the two apart.
u32 Tevra_CommandConsole::GetLastOutputLine()
{
    return s_uConsoleLastLineUsed;
}
