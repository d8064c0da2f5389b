/*
 * Drives the console through its public calls and checks what comes out at its edges: the output
 * ring, the input line, the hooks and the fake display. Tests register small recording functions
 * as commands, run lines or send keys, then compare what s_xReceived and the capture lists hold.
 * The fixture gives each test a freshly started console. Tests that need other starting conditions
 * shut it down, change the display's flags or register something early, and initialise it again.
 */
#include "ConsoleTestSupport.h"

#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Support/AssertCapture.h"

#include <cmath>

namespace
{
using Console = Tevra_CommandConsole;
using Lines = std::vector<std::string>;

// What the test commands last received.
struct Received
{
    int iCalls = 0;
    bool bValue = false;
    s32 iValue = 0;
    u32 uValue = 0;
    f32 fValue = 0.0f;
    std::string xText;
    bool bNoParam = false;
    bool bHelp = false;
};
// Shared by the command functions below, which are plain functions and have nowhere else to
// record. The call count adds up over a test, while a value stays until a command of that type
// overwrites it.
Received s_xReceived;

bool OnNone(bool bHelp)
{
    ++s_xReceived.iCalls;
    s_xReceived.bHelp = bHelp;
    return true;
}
bool OnBool(bool bValue, bool bNoParam, bool bHelp)
{
    ++s_xReceived.iCalls;
    s_xReceived.bValue = bValue;
    s_xReceived.bNoParam = bNoParam;
    return true;
}
bool OnInt(s32 iValue, bool bNoParam, bool bHelp)
{
    ++s_xReceived.iCalls;
    s_xReceived.iValue = iValue;
    s_xReceived.bNoParam = bNoParam;
    return true;
}
bool OnUnsigned(u32 uValue, bool bNoParam, bool bHelp)
{
    ++s_xReceived.iCalls;
    s_xReceived.uValue = uValue;
    return true;
}
bool OnFloat(f32 fValue, bool bNoParam, bool bHelp)
{
    ++s_xReceived.iCalls;
    s_xReceived.fValue = fValue;
    return true;
}
bool OnString(const char* pcValue, bool bNoParam, bool bHelp)
{
    ++s_xReceived.iCalls;
    // Copies the text, so a later check does not depend on the console's buffer. The assignment
    // needs a real pointer: a missing parameter has to arrive as an empty string, not as null.
    s_xReceived.xText = pcValue;
    s_xReceived.bNoParam = bNoParam;
    return true;
}
bool OnWide(const char16_t* pwcValue, bool bNoParam, bool bHelp)
{
    ++s_xReceived.iCalls;
    // Writes the same field as OnString, so the later of the two calls decides what a test reads.
    s_xReceived.xText = Narrow(pwcValue);
    return true;
}
// Prints two lines.
bool OnTwoLines(bool bHelp)
{
    // Two separate prints, because an output function takes one line and the ring takes the rest.
    // The numbers show which line went where.
    Console::Printf(u"first %d", 1);
    Console::Printf(u"second %d", 2);
    return true;
}

// Filled by the function given to the outermost ExecuteLine. It is kept apart from s_xInnerLines
// so that a test can tell which caller's function got a line.
std::vector<std::string> s_xOverrideLines;
void CaptureOverride(const char16_t* pwcLine)
{
    s_xOverrideLines.push_back(Narrow(pwcLine));
}

std::vector<std::string> s_xInnerLines;
void CaptureInner(const char16_t* pwcLine)
{
    s_xInnerLines.push_back(Narrow(pwcLine));
}

// Runs a line of its own while its caller's line runs: one that shows a value (no output function of its own),
// one with an output function of its own, then prints its answer.
bool s_bShowFirst = true;
bool OnNested(bool bHelp)
{
    bool bResult = false;
    // What this prints uses up the outer caller's output function, so the later answer goes to the
    // ring. Switched off, the outer function is still unused when the answer comes.
    if (s_bShowFirst)
        Console::ExecuteLine(u"Shown", bResult, nullptr);
    // The inner function takes "first 1" and the ring takes "second 2". The print after it then
    // shows whether the outer function was put back.
    Console::ExecuteLine(u"Two", bResult, &CaptureInner);
    Console::Printf(u"done");
    return true;
}

// Replaces the whole input line directly, without passing through HandleKey. A test that needs a
// key press to end a completion has to send one itself.
void TypeKeys(const std::string& xText)
{
    Console::SetInputLine(Wide(xText).c_str());
}
} // namespace

class Tevra_CommandConsoleTest : public ConsoleTest
{
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // These recorders are globals and would carry over from the test before. s_xInnerLines is
        // emptied by the test that uses it.
        s_xReceived = Received();
        s_xOverrideLines.clear();
    }
    void TearDown() override
    {
        // Keys and characters typed by the test go with it.
        Tevra_Input::ClearAll();
        // Queued characters are held apart from the key states, so both need clearing. Leftovers
        // could otherwise be typed into the next test's console.
        Tevra_Windows::ClearCharQueue();
        ConsoleTest::TearDown();
    }
};

TEST_F(Tevra_CommandConsoleTest, RegistrationRefusesBadNamesFunctionsAndDuplicates)
{
    AssertCapture xCapture;
    // The last two arguments are the lifetime and the hook word; 0 means kept over a reset and no
    // question to the hook.
    EXPECT_FALSE(Console::AddCmdNone(nullptr, &OnNone, 0, 0));
    EXPECT_FALSE(Console::AddCmdNone(u"", &OnNone, 0, 0));
    EXPECT_FALSE(Console::AddCmdNone(u"Nothing", nullptr, 0, 0));
    // One assertion for each refusal: the null name, the empty name and the null function.
    EXPECT_EQ(xCapture.Count(), 3u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid parameter(s) passed to AddCmd()."));

    xCapture.Clear();
    EXPECT_TRUE(Console::AddCmdNone(u"Thing", &OnNone, 0, 0));
    // Names are compared without regard to case, so "THING" collides with "Thing" and the first
    // registration stays.
    EXPECT_FALSE(Console::AddCmdNone(u"THING", &OnNone, 0, 0));
    EXPECT_TRUE(xCapture.HasMessage("This command already exists."));

    xCapture.Clear();
    EXPECT_FALSE(Console::RemoveCmd(u"NoSuchThing"));
    EXPECT_TRUE(xCapture.HasMessage("This command doesn't exist."));
    EXPECT_TRUE(Console::RemoveCmd(u"thing"));
    EXPECT_FALSE(Console::CmdExists(u"Thing"));

    xCapture.Clear();
    s32 iStorage = 0;
    // For a number the range stands between the storage and the lifetime, here 0 to 1.
    EXPECT_FALSE(Console::AddVarInt(u"", &iStorage, 0, 1, 0, 0));
    EXPECT_FALSE(Console::AddVarInt(u"NoStorage", nullptr, 0, 1, 0, 0));
    EXPECT_TRUE(xCapture.HasMessage("Invalid parameter(s) passed to AddVar()."));
    EXPECT_TRUE(Console::AddVarInt(u"Storage", &iStorage, 0, 1, 0, 0));
    EXPECT_FALSE(Console::AddVarInt(u"STORAGE", &iStorage, 0, 1, 0, 0));
    EXPECT_TRUE(xCapture.HasMessage("This variable already exists."));
}

TEST_F(Tevra_CommandConsoleTest, SixtyFifthVariableIsRefusedAndTheFirstSixtyFourStaySorted)
{
    // Static, so that the addresses handed to the console stay valid until TearDown shuts it down,
    // after this body has returned.
    static s32 s_aiStorage[TEVRA_COMMAND_CONSOLE_MAX_VARS + 1];
    static char16_t s_aawcNames[TEVRA_COMMAND_CONSOLE_MAX_VARS + 1][8];
    const u32 uAlreadyRegistered = Console::GetNumVars(); // the remote console's password
    u32 uAdded = 0;
    AssertCapture xCapture;
    for (u32 u = 0; u <= TEVRA_COMMAND_CONSOLE_MAX_VARS; ++u)
    {
        // Registered in a scrambled order: v(u * 37 mod 65).
        const u32 uKey = (u * 37) % (TEVRA_COMMAND_CONSOLE_MAX_VARS + 1);
        s_aawcNames[u][0] = u'v';
        // Two letters spell the key in base 26: 9 becomes "vAj" and 37 becomes "vBl". The names
        // differ by more than case, so none is refused as a duplicate.
        s_aawcNames[u][1] = static_cast<char16_t>(u'A' + uKey / 26);
        s_aawcNames[u][2] = static_cast<char16_t>(u'a' + uKey % 26);
        s_aawcNames[u][3] = 0;
        if (Console::AddVarInt(s_aawcNames[u], &s_aiStorage[u], 0, 10, 0, 0))
            ++uAdded;
    }
    // Variables registered at start take up places too. With one of them, 63 of the 65 attempts
    // succeed and the last two are refused.
    EXPECT_EQ(uAdded, TEVRA_COMMAND_CONSOLE_MAX_VARS - uAlreadyRegistered);
    EXPECT_TRUE(xCapture.HasMessage("Too many variables."));
    ASSERT_EQ(Console::GetNumVars(), TEVRA_COMMAND_CONSOLE_MAX_VARS);
    // The strict comparison also rules out duplicates. It goes by character code, which agrees
    // with an order that ignores case because these names have the same case at each position.
    for (u32 u = 1; u < Console::GetNumVars(); ++u)
        EXPECT_LT(Narrow(Console::GetVars()[u - 1].wszName), Narrow(Console::GetVars()[u].wszName)) << u;
}

TEST_F(Tevra_CommandConsoleTest, ParametersAreParsedByTheCommandsType)
{
    Console::AddCmdBool(u"B", &OnBool, 0, 0);
    Console::AddCmdInt(u"I", &OnInt, 0, 0);
    Console::AddCmdUnsigned(u"U", &OnUnsigned, 0, 0);
    Console::AddCmdFloat(u"F", &OnFloat, 0, 0);
    Console::AddCmdString(u"S", &OnString, 0, 0);
    Console::AddCmdWideString(u"W", &OnWide, 0, 0);

    struct Case
    {
        const char* pcLine;
        bool bResult;
        const char* pcOutput; // the one line printed, or none
    };
    // Good and bad parameters for each type. A null output means that the ring must stay empty, so
    // a successful command prints nothing of its own here.
    const Case axCases[] = {
        {"B true", true, nullptr},
        {"B maybe", false, "B: ERROR: Invalid parameter."},
        {"I -12", true, nullptr},
        {"I 12x", false, "I: ERROR: Invalid parameter."},
        {"U 7", true, nullptr},
        {"U -7", false, "U: ERROR: Parameter cannot be negative."},
        {"F 2.5", true, nullptr},
        {"F two", false, "F: ERROR: Invalid parameter."},
        {"S  narrow text  ", true, nullptr},
        {"W wide", true, nullptr},
    };
    for (const Case& rxCase : axCases)
    {
        bool bFound = false;
        bool bResult = false;
        const Lines xOutput = RunAndRead(rxCase.pcLine, &bFound, &bResult);
        // Found is about the name alone: a line with a bad parameter still counts as found, and
        // its failure shows in bResult.
        EXPECT_TRUE(bFound) << rxCase.pcLine;
        EXPECT_EQ(bResult, rxCase.bResult) << rxCase.pcLine;
        EXPECT_EQ(xOutput, rxCase.pcOutput ? Lines{rxCase.pcOutput} : Lines{}) << rxCase.pcLine;
    }
    // Six of the lines are valid. A parameter that can't be parsed stops the line before the
    // command's function is called, so the values below are those of the valid lines.
    EXPECT_EQ(s_xReceived.iCalls, 6);
    EXPECT_TRUE(s_xReceived.bValue);
    EXPECT_EQ(s_xReceived.iValue, -12);
    EXPECT_EQ(s_xReceived.uValue, 7u);
    EXPECT_FLOAT_EQ(s_xReceived.fValue, 2.5f);
    // "W wide" ran after the narrow command and overwrote the text they share.
    EXPECT_EQ(s_xReceived.xText, "wide");

    // Names match without regard to case; an empty parameter is flagged and gives the zero value.
    s_xReceived = Received();
    EXPECT_TRUE(Run("s"));
    EXPECT_TRUE(s_xReceived.bNoParam);
    EXPECT_EQ(s_xReceived.xText, "");
    // Blanks after the name are no parameter, so this is flagged just like the bare name.
    EXPECT_TRUE(Run("i   "));
    EXPECT_TRUE(s_xReceived.bNoParam);
    EXPECT_EQ(s_xReceived.iValue, 0);
}

TEST_F(Tevra_CommandConsoleTest, NarrowParameterKeepsTheTextBetweenTheBlanks)
{
    Console::AddCmdString(u"S", &OnString, 0, 0);
    // Blanks and tabs are trimmed at both ends, but the one between the words belongs to the
    // parameter.
    Run("S \t two words \t ");
    EXPECT_EQ(s_xReceived.xText, "two words");
}

TEST_F(Tevra_CommandConsoleTest, HookWordIsAskedBeforeACommandRunsOrAVariableIsSet)
{
    s32 iValue = 3;
    // The last argument is the hook word, 18 here and 20 for the variable. The two differ so that
    // the recorded calls can be told apart.
    Console::AddCmdNone(u"Guarded", &OnNone, 0, 18);
    Console::AddCmdNone(u"Open", &OnNone, 0, 0);
    Console::AddVarInt(u"GuardedVar", &iValue, 0, 10, 0, 20);

    s_bHookAgrees = false;
    // Starts opposite to the expected result, so the check shows that it was written.
    bool bResult = true;
    // A refusal by the hook still counts as found; just the result turns false.
    EXPECT_TRUE(Run("Guarded", &bResult));
    EXPECT_FALSE(bResult);
    EXPECT_TRUE(Run("GuardedVar 5", &bResult));
    EXPECT_FALSE(bResult);
    EXPECT_EQ(iValue, 3);
    EXPECT_EQ(s_xReceived.iCalls, 0);
    // Reading a variable and running a command without a hook word ask nothing.
    EXPECT_TRUE(Run("GuardedVar"));
    EXPECT_TRUE(Run("Open"));
    EXPECT_EQ(s_xReceived.iCalls, 1);
    // Each pair is the hook word and whether it belongs to a command: 1 for the command, 0 for the
    // variable. Four lines ran, but reading the variable and the command with hook word 0 added
    // nothing.
    EXPECT_EQ(s_xHookCalls, (std::vector<std::pair<u32, u32>>{{18, 1}, {20, 0}}));

    s_bHookAgrees = true;
    EXPECT_TRUE(Run("GuardedVar 5", &bResult));
    EXPECT_TRUE(bResult);
    EXPECT_EQ(iValue, 5);
}

TEST_F(Tevra_CommandConsoleTest, VariablesAreSetWithinTheirRangesAndPrinted)
{
    bool bFlag = false;
    s32 iCount = 4;
    f32 fRate = 0.5f;
    // The size of 16 includes the terminator, so the longest text that fits has 15 characters.
    char16_t awcName[16] = u"abc";
    Console::AddVarBool(u"Flag", &bFlag, 0, 0);
    Console::AddVarInt(u"Count", &iCount, 0, 10, 0, 0);
    Console::AddVarFloat(u"Rate", &fRate, 0.0f, 1.0f, 0, 0);
    Console::AddVarString(u"Name", awcName, 16, 0, 0);

    struct Case
    {
        const char* pcLine;
        bool bResult;
        const char* pcOutput;
    };
    // The lines run in order on the same variables, so a later read shows what an earlier line
    // left: "Count: 10" comes after three refused values. Both ends of a range are allowed. Quotes
    // around a string are taken off before its length is checked: "fifteen chars.." has 15
    // characters and fits, although it is 17 with them.
    const Case axCases[] = {
        {"Flag 1", true, nullptr},
        {"Flag", true, "Flag: true"},
        {"Flag perhaps", false, "Could not set boolean variable 'Flag' because value specified was invalid."},
        {"Count 10", true, nullptr},
        {"Count 11", false, "Could not set integer variable 'Count' because value specified was outside permitted range."},
        {"Count -1", false, "Could not set integer variable 'Count' because value specified was outside permitted range."},
        {"Count ten", false, "Could not set integer variable 'Count' because value specified was invalid."},
        {"count", true, "Count: 10"},
        {"Rate 0.25", true, nullptr},
        {"Rate 1.5", false, "Could not set floating point variable 'Rate' because value specified was outside permitted range."},
        {"Rate", true, "Rate: 0.250000"},
        {"Name \"fifteen chars..\"", true, nullptr},
        {"Name", true, "Name: fifteen chars.."},
        {"Name sixteen chars....", false, "Could not set string variable 'Name' because value specified was too long."},
        {"Name 123456789012345", true, nullptr},
        {"Name 1234567890123456", false, "Could not set string variable 'Name' because value specified was too long."},
    };
    for (const Case& rxCase : axCases)
    {
        // Starts as the opposite of the expected result, so a value left unwritten would fail the
        // check.
        bool bResult = !rxCase.bResult;
        const Lines xOutput = RunAndRead(rxCase.pcLine, nullptr, &bResult);
        EXPECT_EQ(bResult, rxCase.bResult) << rxCase.pcLine;
        EXPECT_EQ(xOutput, rxCase.pcOutput ? Lines{rxCase.pcOutput} : Lines{}) << rxCase.pcLine;
    }
    // A refused value leaves the variable as it was. The 16 digits are one too many, so the 15 set
    // before them remain.
    EXPECT_TRUE(bFlag);
    EXPECT_EQ(iCount, 10);
    EXPECT_FLOAT_EQ(fRate, 0.25f);
    EXPECT_EQ(Narrow(awcName), "123456789012345");
}

TEST_F(Tevra_CommandConsoleTest, LinesThatAreEmptyCommentsOrUnknownDoNothing)
{
    Console::AddCmdNone(u"Cmd", &OnNone, 0, 0);
    bool bFound = true;
    EXPECT_EQ(RunAndRead("   \t ", &bFound), Lines{});
    EXPECT_FALSE(bFound);
    // In the source each backslash is doubled: the line is two backslashes and "Cmd", which the
    // console skips as a comment without a message.
    EXPECT_EQ(RunAndRead("\\\\Cmd", &bFound), Lines{});
    EXPECT_FALSE(bFound);
    EXPECT_EQ(RunAndRead("Nonsense 5", &bFound), Lines{"Invalid command or variable 'Nonsense'."});
    EXPECT_FALSE(bFound);
    // A line break is not skipped like the blanks before a name. It makes the line a syntax error,
    // and the message quotes the line with the break in it.
    EXPECT_EQ(RunAndRead("\n Cmd", &bFound), Lines{"Syntax error: command \"\n Cmd\" found."});
    EXPECT_FALSE(bFound);
    EXPECT_EQ(s_xReceived.iCalls, 0);

    AssertCapture xCapture;
    // Name, blank and 124 characters make 128, which is too long: the line is refused with one
    // assertion and the command doesn't run.
    EXPECT_FALSE(Run("Cmd " + std::string(124, 'x')));
    EXPECT_EQ(xCapture.Count(), 1u);
    EXPECT_EQ(s_xReceived.iCalls, 0);
    // Without its three leading blanks this line has 124 characters and is accepted. The command
    // takes no parameter and still runs with text after its name.
    EXPECT_TRUE(Run("   Cmd " + std::string(120, 'x'))); // the leading blanks don't count
    EXPECT_EQ(s_xReceived.iCalls, 1);
}

TEST_F(Tevra_CommandConsoleTest, OutputFunctionReceivesOnlyTheFirstPrintedLine)
{
    Console::AddCmdNone(u"Two", &OnTwoLines, 0, 0);
    Console::ClearOutput();
    bool bResult = false;
    // The two flags are echo and history. This call asks for the echo alone.
    EXPECT_TRUE(Console::ExecuteLine(u"Two", true, false, bResult, &CaptureOverride));
    EXPECT_TRUE(bResult);
    // With echo the echo is that first line.
    EXPECT_EQ(s_xOverrideLines, Lines{"> Two"});
    // The echo used up the output function, so both lines of the command go to the ring.
    EXPECT_EQ(Output(), (Lines{"first 1", "second 2"}));

    s_xOverrideLines.clear();
    Console::ClearOutput();
    Console::ExecuteLine(u"Two", bResult, &CaptureOverride);
    EXPECT_EQ(s_xOverrideLines, Lines{"first 1"});
    EXPECT_EQ(Output(), Lines{"second 2"});
    // The override does not outlive the line.
    Console::Printf(u"later");
    // "later" is the first line printed after the call, but the function is no longer in place, so
    // its list hasn't grown.
    EXPECT_EQ(s_xOverrideLines, Lines{"first 1"});
}

// A line run inside another (a command that shows a setting through its own line, as the game's do) prints into
// the outer caller's output function, and one with an output function of its own hands the outer one back: a
// remote administrator's command still gets its answer.
TEST_F(Tevra_CommandConsoleTest, NestedLinesLeaveTheOuterOutputFunctionInPlace)
{
    s32 iShown = 7;
    Console::AddVarInt(u"Shown", &iShown, 0, 10, 0, 0);
    Console::AddCmdNone(u"Two", &OnTwoLines, 0, 0);
    Console::AddCmdNone(u"Nested", &OnNested, 0, 0);
    s_xInnerLines.clear();
    s_bShowFirst = true;
    Console::ClearOutput();
    bool bResult = false;
    EXPECT_TRUE(Console::ExecuteLine(u"Nested", bResult, &CaptureOverride));
    // "Shown: 7" is the first line printed while the outer line runs, although a nested line
    // printed it, so it takes the outer function's one turn.
    EXPECT_EQ(s_xOverrideLines, Lines{"Shown: 7"});
    EXPECT_EQ(s_xInnerLines, Lines{"first 1"});
    // "second 2" comes after the inner function's one line, and "done" after the outer one's, so
    // both land in the ring.
    EXPECT_EQ(Output(), (Lines{"second 2", "done"}));

    // With nothing shown before it, the answer after the nested line reaches the outer function.
    s_xOverrideLines.clear();
    s_xInnerLines.clear();
    s_bShowFirst = false;
    Console::ClearOutput();
    Console::ExecuteLine(u"Nested", bResult, &CaptureOverride);
    EXPECT_EQ(s_xInnerLines, Lines{"first 1"});
    // The nested line put its own function in place for a while. Once it ended the outer function
    // was back, still unused, and received the answer.
    EXPECT_EQ(s_xOverrideLines, Lines{"done"});
    EXPECT_EQ(Output(), Lines{"second 2"});
    // Nothing is left waiting for a later line.
    Console::Printf(u"later");
    EXPECT_EQ(s_xOverrideLines, Lines{"done"});
}

TEST_F(Tevra_CommandConsoleTest, HistoryKeepsTheEightNewestLinesAndClearsTheInput)
{
    Console::AddCmdInt(u"I", &OnInt, 0, 0);
    for (int i = 0; i < 10; ++i)
    {
        TypeKeys("I " + std::to_string(i));
        bool bResult = false;
        // The line passed in is the console's own input buffer, which the same call empties. The
        // text has to be taken out before the clearing, or the command would see nothing.
        Console::ExecuteLine(Console::GetInputLine(), true, true, bResult, nullptr);
        EXPECT_EQ(s_xReceived.iValue, i);
        EXPECT_EQ(Narrow(Console::GetInputLine()), "");
    }
    ASSERT_EQ(Console::GetNumInputHistoryLines(), CONSOLE_INPUT_HISTORY_MAX_LINES);
    // Index 0 is the newest line. Of "I 0" to "I 9" the two oldest have dropped out, which leaves
    // "I 2" at index 7.
    EXPECT_EQ(Narrow(Console::GetInputHistoryLine(0)), "I 9");
    EXPECT_EQ(Narrow(Console::GetInputHistoryLine(7)), "I 2");
    EXPECT_EQ(Output().back(), "> I 9");

    // Up starts at the newest and goes older; Down from there goes newer; past either end the line clears.
    Console::HandleKey(294);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "I 9");
    Console::HandleKey(294);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "I 8");
    // A recalled line puts the cursor at its end, after the three characters of "I 8".
    EXPECT_EQ(Console::GetInputCursor(), 3u);
    // The first Down goes from "I 8" to the newer "I 9"; the second steps past the newest and
    // clears the line.
    Console::HandleKey(296);
    Console::HandleKey(296);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "");
    // Down alone starts at the oldest.
    Console::HandleKey(296);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "I 2");
    Console::HandleKey(294); // nothing older
    EXPECT_EQ(Narrow(Console::GetInputLine()), "");
}

// With no history at all, Up and Down step past its end at once: the typed line is cleared.
TEST_F(Tevra_CommandConsoleTest, UpOrDownWithAnEmptyHistoryClearsTheTypedLine)
{
    ASSERT_EQ(Console::GetNumInputHistoryLines(), 0u);
    for (u32 uKey : {294u, 296u})
    {
        // Typed again for each key, since the key before it cleared the line.
        TypeKeys("typed");
        Console::HandleKey(uKey);
        EXPECT_EQ(Narrow(Console::GetInputLine()), "") << uKey;
        EXPECT_EQ(Console::GetInputCursor(), 0u);
    }
}

TEST_F(Tevra_CommandConsoleTest, KeysRunClearAndScroll)
{
    Console::AddCmdInt(u"I", &OnInt, 0, 0);
    FakeConsoleIO* pxIO = FakeConsoleIO::s_pxLast;
    ASSERT_NE(pxIO, nullptr);

    TypeKeys("I 42");
    // 13 is Enter. A return of 1 means that the console has used up the key; 0 lets it go on to
    // the text entry.
    EXPECT_EQ(Console::HandleKey(13), 1);
    EXPECT_EQ(s_xReceived.iValue, 42);
    EXPECT_EQ(Narrow(Console::GetInputHistoryLine(0)), "I 42");

    TypeKeys("garbage");
    // 27 is Escape, which drops the typed line without running it.
    EXPECT_EQ(Console::HandleKey(27), 1);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "");

    // Emptied, so that the two entries checked below come from the two keys that follow.
    pxIO->m_xScrolls.clear();
    // 289 scrolls back and 290 forward, both by a step and not to the end.
    EXPECT_EQ(Console::HandleKey(289), 1);
    EXPECT_EQ(Console::HandleKey(290), 1);
    ASSERT_EQ(pxIO->m_xScrolls.size(), 2u);
    EXPECT_FALSE(pxIO->m_xScrolls[0].bDown);
    EXPECT_TRUE(pxIO->m_xScrolls[1].bDown);
    EXPECT_FALSE(pxIO->m_xScrolls[1].bToEnd);

    // Everything else goes on to the text entry.
    EXPECT_EQ(Console::HandleKey('a'), 0);
    EXPECT_EQ(Console::HandleKey(293), 0);
}

TEST_F(Tevra_CommandConsoleTest, TabCompletesCommandsThenVariablesAndWraps)
{
    s32 iValue = 0;
    Console::AddCmdNone(u"ListThings", &OnNone, 0, 0);
    Console::AddVarInt(u"ListSize", &iValue, 0, 1, 0, 0);

    // The trailing blank and the lower case don't matter to the match. "ListCmds" and "ListVars"
    // are built in, so they take part beside the two names registered here.
    TypeKeys("list ");
    Console::HandleKey(9);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "ListCmds");
    EXPECT_EQ(Console::GetInputCursor(), 8u);
    // Later Tabs go on from the prefix first typed, not from the text now in the line: "ListCmds"
    // as a prefix would not match "ListThings".
    Console::HandleKey(9);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "ListThings");
    Console::HandleKey(9);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "ListVars");
    Console::HandleKey(9);
    // In one sorted list "ListSize" would stand before "ListThings"; it comes last because the
    // variables are searched after the commands.
    EXPECT_EQ(Narrow(Console::GetInputLine()), "ListSize"); // variables after all commands
    Console::HandleKey(9);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "ListCmds");

    // Another key drops the completion: the next Tab starts from what is typed.
    Console::HandleKey('x');
    TypeKeys("time");
    Console::HandleKey(9);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "TimeScale");

    Console::HandleKey('x');
    TypeKeys("zzz");
    Console::HandleKey(9);
    // With no match the typed text stays as it is.
    EXPECT_EQ(Narrow(Console::GetInputLine()), "zzz");
}

TEST_F(Tevra_CommandConsoleTest, ResetRemovesOnlyLifetimeOneRegistrations)
{
    s32 iValue = 0;
    // The lifetime is the argument before the hook word. Lifetime 1 goes at a reset, while 0 and 2
    // both stay.
    Console::AddCmdNone(u"Level", &OnNone, 1, 0);
    Console::AddCmdNone(u"Kept", &OnNone, 0, 0);
    Console::AddCmdNone(u"AlsoKept", &OnNone, 2, 0);
    Console::AddVarInt(u"LevelVar", &iValue, 0, 1, 1, 0);
    Console::AddVarInt(u"KeptVar", &iValue, 0, 1, 0, 0);
    const u32 uVarsBefore = Console::GetNumVars();

    Console::Reset();
    EXPECT_FALSE(Console::CmdExists(u"Level"));
    EXPECT_TRUE(Console::CmdExists(u"Kept"));
    EXPECT_TRUE(Console::CmdExists(u"AlsoKept"));
    EXPECT_TRUE(Console::CmdExists(u"Help"));
    EXPECT_EQ(Console::FindVar(u"LevelVar"), nullptr);
    EXPECT_NE(Console::FindVar(u"KeptVar"), nullptr);
    // Exactly one variable has gone, so those registered at start have survived too.
    EXPECT_EQ(Console::GetNumVars(), uVarsBefore - 1);
    // The display counts from its creation, so 1 means that Reset was passed on once and that
    // starting the console sends none.
    EXPECT_EQ(FakeConsoleIO::s_pxLast->m_uResets, 1u);
    // Registered again after the reset, as the game does.
    EXPECT_TRUE(Console::AddCmdNone(u"Level", &OnNone, 1, 0));
}

// Starting the console empties the command list and registers the built-ins; a variable that a system
// registered before the console started keeps its place.
TEST_F(Tevra_CommandConsoleTest, InitialiseClearsTheCommandsOnly)
{
    // Ends the console that SetUp started, so that the registrations below come before a start.
    // Both succeed without a running console.
    Console::Shutdown();
    s32 iEarly = 3;
    ASSERT_TRUE(Console::AddVarInt(u"EarlyVar", &iEarly, 0, 10, 0, 0));
    ASSERT_TRUE(Console::AddCmdNone(u"EarlyCmd", &OnNone, 0, 0));
    Console::Initialise();
    EXPECT_NE(Console::FindVar(u"EarlyVar"), nullptr);
    EXPECT_NE(Console::FindVar(u"con_szRemoteCmdPassword"), nullptr);
    EXPECT_FALSE(Console::CmdExists(u"EarlyCmd"));
    EXPECT_TRUE(Console::CmdExists(u"Help"));
    // The early variable is still tied to its storage after the start, not merely listed.
    EXPECT_EQ(RunAndRead("EarlyVar"), Lines{"EarlyVar: 3"});
}

TEST_F(Tevra_CommandConsoleTest, OutputRingKeepsTheNewestSixtyFourLines)
{
    Console::ClearOutput();
    for (int i = 0; i < 70; ++i)
        Console::Printf(u"line %d   ", i);
    const Lines xOutput = Output();
    ASSERT_EQ(xOutput.size(), TEVRA_COMMAND_CONSOLE_MAX_LINES);
    // 70 lines into 64 places push out the six oldest, 0 to 5.
    EXPECT_EQ(xOutput.front(), "line 6");
    EXPECT_EQ(xOutput.back(), "line 69"); // trailing blanks trimmed

    // Long lines break where the display says, the blanks at the break dropped.
    FakeConsoleIO::s_uFitChars = 6;
    Console::ClearOutput();
    Console::OutputLine(u"abcdef ghijkl mn");
    // Six characters are taken, the blank after them is dropped and the rest is asked about again.
    // The last piece has two characters, fewer than the six that fit, and is put out whole.
    EXPECT_EQ(Output(), (Lines{"abcdef", "ghijkl", "mn"}));

    // A piece longer than a line asserts and is cut.
    FakeConsoleIO::s_uFitChars = 0;
    Console::ClearOutput();
    AssertCapture xCapture;
    Console::OutputLine(Wide(std::string(130, 'z')).c_str());
    EXPECT_TRUE(xCapture.HasMessage("Output buffer truncated"));
    // 127 of the 130 characters are kept; the last three are lost.
    EXPECT_EQ(Output(), Lines{std::string(127, 'z')});
}

TEST_F(Tevra_CommandConsoleTest, DisplayThatKeepsOutputReceivesEveryLine)
{
    Console::Shutdown();
    // Set between Shutdown and Initialise, so that the console meets such a display from its
    // start.
    FakeConsoleIO::s_bKeepsOutput = true;
    Console::Initialise();
    Console::Printf(u"to the display");
    EXPECT_EQ(FakeConsoleIO::s_pxLast->m_xOutput, Lines{"to the display"});
    // The display holds the text itself, so the console's own ring stays empty.
    EXPECT_EQ(Console::GetNumOutputLines(), 0u);
    // Clearing has to reach the display as well, because the lines are kept there.
    Run("Clear");
    EXPECT_TRUE(FakeConsoleIO::s_pxLast->m_xOutput.empty());
}

TEST_F(Tevra_CommandConsoleTest, BuiltInCommands)
{
    struct Case
    {
        const char* pcLine;
        Lines xOutput;
    };
    // The order matters, since later lines read what earlier ones set. TimeScale pulls a value
    // into its range, so 5 becomes 3.00 and -1 becomes 0.00, while FontScale and TextBorder refuse
    // one outside theirs and keep the old. The border of 3.25 set at start therefore still shows,
    // printed as 3.2. The three NetSim values are set without output and appear together when
    // NetSim is switched on.
    const Case axCases[] = {
        {"TimeScale 5", {"Timescale set to 3.00"}},
        {"TimeScale", {"Timescale = 3.00"}},
        {"TimeScale -1", {"Timescale set to 0.00"}},
        {"FontScale 0.3", {}},
        {"FontScale", {"    current font scale is 0.3."}},
        {"FontScale 2.1", {"value must be between 0.3 and 2.0."}},
        {"TextBorder 11", {"value must be between 0.0 and 10.0"}},
        {"TextBorder", {"cur border is 3.2."}},
        {"help fontscale", {"FontScale <float size>", "    changes the console font scale. Must be between 0.3 and 2.0."}},
        {"? nothing", {"Command 'nothing' not found."}},
        {"ListVars zz", {"Available variables:", "    [none found matching specified prefix]"}},
        {"ListCmds list", {"Available console commands:", "    ListCmds", "    ListVars"}},
        {"Quit", {"Bye!"}},
        {"NetSim_Latency 120", {}},
        {"NetSim_LatencyStdDev 15", {}},
        {"NetSim_PacketLoss 12.5", {}},
        {"NetSim 1", {"NetSim now: on", "  PacketLoss: 12.5%, Latency Mean 120, Latency StdDev 15"}},
        {"NetSim", {"NetSim currently: on"}},
        {"NetSim 0", {"NetSim now: off"}},
        {"NetSim_Latency", {"Mean Latency currently: 120"}},
        {"NetSim_PacketLoss", {"Packet loss currently: 12.5%"}},
    };
    for (const Case& rxCase : axCases)
        EXPECT_EQ(RunAndRead(rxCase.pcLine), rxCase.xOutput) << rxCase.pcLine;

    // The accepted 0.3 reached the display, and the refused 2.1 did not replace it.
    EXPECT_FLOAT_EQ(FakeConsoleIO::s_pxLast->m_fFontScale, 0.3f);
    EXPECT_EQ(s_uQuitRequests, 1u);
    // When the hook declines, Quit prints nothing: the farewell depends on its answer.
    s_bQuitAgrees = false;
    EXPECT_EQ(RunAndRead("Quit"), Lines{});

    const Lines xHelp = RunAndRead("Help");
    ASSERT_EQ(xHelp.size(), 11u);
    EXPECT_EQ(xHelp.front(), "How to use the console:");
    // An empty line is kept in the ring as a line of its own, so it counts towards the eleven.
    EXPECT_EQ(xHelp[1], "");
    EXPECT_EQ(xHelp.back(), "    Type '<var name> <value>' to set the value of a variable.");

    // Makes sure that there is something to clear.
    Console::Printf(u"something");
    Run("Clear");
    EXPECT_EQ(Console::GetNumOutputLines(), 0u);
}

TEST_F(Tevra_CommandConsoleTest, ComesDownOnTheToggleAndGoesUpUnlessTheGameHoldsIt)
{
    FakeConsoleIO* pxIO = FakeConsoleIO::s_pxLast;
    EXPECT_FALSE(Console::IsDown());
    // The fake display begins with a border of 0.25, so this value was set by the console when it
    // started.
    EXPECT_FLOAT_EQ(pxIO->m_fTextBorder, 3.25f);

    // Stays true from here on, so each Update below is asked to toggle the console.
    s_bToggle = true;
    Console::Update();
    EXPECT_TRUE(Console::IsDown());
    EXPECT_TRUE(pxIO->m_bDown);
    EXPECT_FALSE(pxIO->m_bInstant);

    TypeKeys("half typed");
    s_bAllowUp = false;
    // The toggle asks for the console to go up, but the hook refuses, so it stays down and tries
    // again at the next Update.
    Console::Update();
    EXPECT_TRUE(Console::IsDown()); // the game kept it down
    s_bAllowUp = true;
    Console::Update();
    EXPECT_FALSE(Console::IsDown());
    // Going up throws away the half-typed line.
    EXPECT_EQ(Narrow(Console::GetInputLine()), "");
    // The display is updated on each of the three calls: coming down, held down and going up.
    EXPECT_EQ(pxIO->m_uUpdates, 3u);

    // Disabled, the toggle does nothing; disabling while down forces it up.
    Console::Enable(false);
    Console::Update();
    EXPECT_FALSE(Console::IsDown());
    Console::Enable(true);
    Console::BringDown();
    // Disabling does not give way to this hook. The console goes up all the same and asserts that
    // the refusal was overridden.
    s_bAllowUp = false;
    {
        AssertCapture xCapture;
        Console::Enable(false);
        EXPECT_TRUE(xCapture.HasMessage("Console being forced up but project code tried to suppress event."));
    }
    EXPECT_FALSE(Console::IsDown());
}

TEST_F(Tevra_CommandConsoleTest, DisplayThatCantBeHiddenStaysDownAndEnabled)
{
    Console::Shutdown();
    FakeConsoleIO::s_bCanBeHidden = false;
    Console::Initialise();
    // It is down straight after the start, without a toggle, because this display can't be hidden.
    EXPECT_TRUE(Console::IsDown());
    AssertCapture xCapture;
    Console::Enable(false);
    // The request is refused with an assertion, and the console stays enabled.
    EXPECT_TRUE(xCapture.HasMessage("Can't disable console since it can't be hidden."));
    EXPECT_TRUE(Console::IsEnabled());
    s_bToggle = true;
    // The toggle that would send another console up has no effect here, and neither has the reset
    // below.
    Console::Update();
    EXPECT_TRUE(Console::IsDown());
    Console::Reset();
    EXPECT_TRUE(Console::IsDown());
}

TEST_F(Tevra_CommandConsoleTest, SecretVariableIsNeverShown)
{
    // Static, so that the buffer outlives the test body and is still there when TearDown shuts the
    // console down.
    static char16_t s_awcSecret[16] = {};
    Console::AddVarString(u"Secret", s_awcSecret, 16, 0, 0);
    // The name is found without regard to case, as elsewhere.
    ASSERT_TRUE(Console::SetVarSecret(u"secret"));

    EXPECT_EQ(RunAndRead("Secret"), Lines{"Secret: (not set)"});
    // Leading blanks and case don't hide a line that sets the secret. Without a value it merely
    // reads the variable, and a longer name that starts the same is another name.
    EXPECT_TRUE(Console::LineSetsSecret(u"  SECRET  x "));
    EXPECT_FALSE(Console::LineSetsSecret(u"Secret   "));
    EXPECT_FALSE(Console::LineSetsSecret(u"Secretive x"));
    Console::ClearOutput();
    TypeKeys("Secret hunter2");
    Console::HandleKey(13);
    EXPECT_EQ(Narrow(s_awcSecret), "hunter2");
    // The echo shows eight stars for a value of seven characters, so their number doesn't give its
    // length away.
    EXPECT_EQ(Output(), Lines{"> Secret ********"});
    // The line is left out of the history too, or Up would bring the value back into view.
    EXPECT_EQ(Console::GetNumInputHistoryLines(), 0u);
    EXPECT_EQ(RunAndRead("Secret"), Lines{"Secret: (set)"});
}

TEST_F(Tevra_CommandConsoleTest, TypedKeysReachTheInputLineWhileDown)
{
    Console::AddCmdInt(u"I", &OnInt, 0, 0);
    Console::BringDown();
    FakeConsoleIO* pxIO = FakeConsoleIO::s_pxLast;
    // Drops what was recorded before this point, so the single entry expected below belongs to the
    // key press.
    pxIO->m_xScrolls.clear();

    // Ctrl with Home pages back to the start; Home alone moves the cursor.
    Tevra_PC_Input::KeyDown(273);
    Tevra_PC_Input::KeyDown(Tevra_Input::KEY_HOME);
    // Runs between the key events and the console's Update, which works from the states as they
    // stand after this call.
    Tevra_Input::UpdateKeyStates();
    Console::Update();
    ASSERT_EQ(pxIO->m_xScrolls.size(), 1u);
    EXPECT_FALSE(pxIO->m_xScrolls[0].bDown);
    EXPECT_TRUE(pxIO->m_xScrolls[0].bToEnd);
    // Both keys are released before the typing, so that the next Update doesn't page again.
    Tevra_PC_Input::KeyUp(273);
    Tevra_PC_Input::KeyUp(Tevra_Input::KEY_HOME);

    // One Update takes in the whole queue in order. The return character runs "I 5" and empties
    // the line, and the characters after it begin a new one that is left waiting, with the cursor
    // behind its three characters.
    for (char16_t wc : std::u16string(u"I 5\rI 6"))
        Tevra_Windows::AddChar(wc);
    Tevra_Input::UpdateKeyStates();
    Console::Update();
    EXPECT_EQ(s_xReceived.iValue, 5);
    EXPECT_EQ(Narrow(Console::GetInputLine()), "I 6");
    EXPECT_EQ(Console::GetInputCursor(), 3u);
}
