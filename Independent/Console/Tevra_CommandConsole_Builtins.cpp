/*
 * Supplies the commands the console offers by itself: help and listings, quitting, display
 * settings, game time scale and the network simulator. Register binds each name to a function
 * here, and the console later calls that function with the parsed parameter. The functions share
 * one pattern: bHelp is tested first and only prints, a missing parameter usually shows the
 * current value, and otherwise the value is checked or passed on. They keep no settings of their
 * own; these live in the console's display, Tevra_Timers and Tevra_InternetSimulation.
 */
#include "Independent/Console/Tevra_CommandConsole_Builtins.h"

#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_Text.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_InternetSimulation.h"

using namespace Tevra_CommandConsole_Text;

namespace
{
using Console = Tevra_CommandConsole;

// With one decimal this prints as 0.3, so the messages show the round limit.
constexpr f32 FONT_SCALE_MIN = 0.29999989f; // 0.3, kept just below so that 0.3 itself passes
constexpr f32 FONT_SCALE_MAX = 2.0f;
constexpr f32 TEXT_BORDER_MIN = 0.0f;
constexpr f32 TEXT_BORDER_MAX = 10.0f;
constexpr f32 TIME_SCALE_MAX = 3.0f;

bool Clear(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"    Clears the console.");
        return true;
    }
    Console::ClearOutput();
    return true;
}

// Serves both Help and ?. With a name it makes that command print its own help, so "help help"
// comes back here with bHelp set. Only commands are looked up: the name of a variable ends in the
// "not found" message and a failure.
bool Help(const char16_t* pwcName, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"    Describes how to use the console.");
        return true;
    }
    if (!bNoParam)
    {
        if (Console::ShowCmdHelp(pwcName))
            return true;
        Console::Printf(u"Command '%s' not found.", pwcName);
        return false;
    }
    static const char16_t* const s_apwcLines[] = {
        u"How to use the console:",
        u"",
        u"    Type 'listcmds' for a list of all available commands.",
        u"    Type 'listcmds <prefix>' for a list of commands beginning with <prefix>.",
        u"    Type 'help <command>' or '? <command>' for help with a specific command.",
        u"    Type '<command> [<parameter>]' to execute a command.",
        u"",
        u"    Type 'listvars' for a list of all available variables.",
        u"    Type 'listvars <prefix>' for a list of variables beginning with <prefix>.",
        u"    Type '<var name>' to view the value of a variable.",
        u"    Type '<var name> <value>' to set the value of a variable.",
    };
    for (const char16_t* pwcLine : s_apwcLines)
        Console::Printf(u"%s", pwcLine);
    return true;
}

// ListCmds and ListVars: the names beginning with the prefix, in sorted order.
template <class GetName>
bool ListNames(const char16_t* pwcPrefix, const char16_t* pwcHeader, const char16_t* pwcNone, GetName xGetName)
{
    // A null first name means the list is empty, which is told apart from a list where nothing
    // matches the prefix. Both cases still count as success.
    if (!xGetName(0))
    {
        Console::Printf(u"%s", pwcNone);
        return true;
    }
    // The header is printed before the search, so a prefix without a match gives the header
    // followed by the "none found" line.
    Console::Printf(u"%s", pwcHeader);
    bool bAny = false;
    // The loop stops at the first null, so the getter must return null once the index passes the
    // last name. With the prefix "net", Clear and Help are skipped while NetSim and NetSim_Latency
    // are printed, since letter case does not count.
    for (u32 u = 0; const char16_t* pwcName = xGetName(u); ++u)
    {
        if (!StartsWithNoCase(pwcName, pwcPrefix))
            continue;
        // The name goes in as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        Console::Printf(u"    %s", pwcName);
        bAny = true;
    }
    if (!bAny)
        Console::Printf(u"    [none found matching specified prefix]");
    return true;
}

bool ListCmds(const char16_t* pwcPrefix, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"ListCmds [<prefix>]");
        Console::Printf(u"    Lists all available console commands. If the prefix");
        Console::Printf(u"    parameter is specified then only commands beginning");
        Console::Printf(u"    with that string are listed.");
        return true;
    }
    // bNoParam needs no test: the prefix is empty when none was typed, and every name begins with
    // the empty text.
    return ListNames(pwcPrefix, u"Available console commands:", u"No commands available.",
                     [](u32 uIndex) { return Console::GetCmdName(uIndex); });
}

bool ListVars(const char16_t* pwcPrefix, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"ListVars [<prefix>]");
        Console::Printf(u"    Lists all available variables. If the prefix");
        Console::Printf(u"    parameter is specified then only variables beginning");
        Console::Printf(u"    with that string are listed.");
        return true;
    }
    // The variables are a plain table, so the index is compared with the count before the entry is
    // read; the null past the end is what stops ListNames.
    return ListNames(pwcPrefix, u"Available variables:", u"No variables available.", [](u32 uIndex) {
        return uIndex < Console::GetNumVars() ? static_cast<const char16_t*>(Console::GetVars()[uIndex].wszName)
                                              : nullptr;
    });
}

bool Quit(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Closes the application.");
        return true;
    }
    // A refusal leaves the application running and prints nothing; the farewell appears only once
    // the game has agreed.
    if (!Console::RequestQuit())
        return false;
    Console::Printf(u"Bye!");
    return true;
}

bool FontScale(f32 fScale, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"FontScale <float size>");
        Console::Printf(u"    changes the console font scale. Must be between %.1f and %.1f.", FONT_SCALE_MIN,
                        FONT_SCALE_MAX);
        return true;
    }
    if (bNoParam)
    {
        Console::Printf(u"    current font scale is %.1f.", Console::GetFontScale());
        return true;
    }
    // Written as a negated range test so that a value that is not a number is refused too, as each
    // comparison with it is false. A value outside the range is rejected and not clamped: 2.5
    // prints the limits and leaves the scale as it was.
    if (!(fScale >= FONT_SCALE_MIN && fScale <= FONT_SCALE_MAX))
    {
        Console::Printf(u"value must be between %.1f and %.1f.", FONT_SCALE_MIN, FONT_SCALE_MAX);
        return false;
    }
    Console::SetFontScale(fScale);
    return true;
}

bool TextBorder(f32 fBorder, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"changes the horizontal border. value must be between 0.0 and 10.0");
        return true;
    }
    if (bNoParam)
    {
        Console::Printf(u"cur border is %.1f.", Console::GetTextBorder());
        return true;
    }
    // The same negated form as in FontScale, so not-a-number is refused here as well; both ends,
    // 0.0 and 10.0, are accepted.
    if (!(fBorder >= TEXT_BORDER_MIN && fBorder <= TEXT_BORDER_MAX))
    {
        Console::Printf(u"value must be between 0.0 and 10.0");
        return false;
    }
    Console::SetTextBorder(fBorder);
    return true;
}

bool SetFont(s32 iFontHandle, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"sets font handle. out-of-range values will cause default font to be used");
        return true;
    }
    // The handle is 0 when no parameter was given, so the command fails here instead of setting
    // font 0 by accident.
    if (bNoParam)
        return false;
    return Console::SetFont(iFontHandle);
}

// Unlike FontScale, this clamps a value outside the range and succeeds: 5 becomes 3.0 and -1
// becomes 0.
bool TimeScale(f32 fScale, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"TimeScale: sets game time scale");
        return true;
    }
    if (bNoParam)
    {
        Console::Printf(u"Timescale = %.2f", Tevra_Timers::GetGameTimeScale());
        return true;
    }
    if (!(fScale >= 0.0f)) // below 0, or not a number
        fScale = 0.0f;
    // This test is false for not-a-number, so the step above must already have turned such a value
    // into 0.
    if (fScale > TIME_SCALE_MAX)
        fScale = TIME_SCALE_MAX;
    Tevra_Timers::SetGameTimeScale(fScale);
    // Prints the clamped value, so typing 5 answers 3.00 and shows what was really set.
    Console::Printf(u"Timescale set to %.2f", fScale);
    return true;
}
const char16_t* OnOff(bool bOn)
{
    return bOn ? u"on" : u"off";
}

// Switches the simulator without touching its loss or latency. When it goes on, the settings in
// force are read back and shown, since the NetSim_ commands can change them while it is off.
bool NetSim(bool bOn, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"NetSim: turns network packet simulator on/off. Also see other commands with NetSimprefix.");
        return true;
    }
    if (bNoParam)
    {
        Console::Printf(u"NetSim currently: %s", OnOff(Tevra_InternetSimulation::IsEnabled()));
        return true;
    }
    Tevra_InternetSimulation::SetEnabled(bOn);
    Console::Printf(u"NetSim now: %s", OnOff(bOn));
    if (bOn)
        Console::Printf(u"  PacketLoss: %.1f%%, Latency Mean %u, Latency StdDev %u",
                        Tevra_InternetSimulation::GetDropPercent(), Tevra_InternetSimulation::GetLatency(),
                        Tevra_InternetSimulation::GetLatencyDeviation());
    return true;
}

// Stores the number as typed, whether or not the simulator is on, and prints nothing after setting
// it. The two functions below work the same way for the deviation and the packet loss.
bool NetSimLatency(u32 uMilliseconds, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"NetSim_Latency: sets mean latency.");
    else if (bNoParam)
        Console::Printf(u"Mean Latency currently: %u", Tevra_InternetSimulation::GetLatency());
    else
        Tevra_InternetSimulation::SetLatency(uMilliseconds);
    return true;
}

bool NetSimLatencyStdDev(u32 uMilliseconds, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"NetSim_LatencyStdDev: sets standard deviation of latency.");
    else if (bNoParam)
        Console::Printf(u"Latency standard deviation currently: %u", Tevra_InternetSimulation::GetLatencyDeviation());
    else
        Tevra_InternetSimulation::SetLatencyDeviation(uMilliseconds);
    return true;
}

bool NetSimPacketLoss(f32 fPercent, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"NetSim_PacketLoss: sets percentage of packets dropped.");
    else if (bNoParam)
        Console::Printf(u"Packet loss currently: %.1f%%", Tevra_InternetSimulation::GetDropPercent());
    else
        Tevra_InternetSimulation::SetDropPercent(fPercent);
    return true;
}
} // namespace

void Tevra_CommandConsole_Builtins::Register()
{
    // Lifetime 0 keeps these commands through a console reset, which removes only those with flag
    // 1. Hook word 0 lets a line typed here run them without asking the game, while a remote line
    // still goes to the game's hook if there is one. The names are kept by pointer, which string
    // literals allow because they last as long as the program.
    Console::AddCmdNone(u"Clear", &Clear, 0, 0);
    Console::AddCmdWideString(u"Help", &Help, 0, 0);
    Console::AddCmdWideString(u"?", &Help, 0, 0);
    Console::AddCmdWideString(u"ListCmds", &ListCmds, 0, 0);
    Console::AddCmdWideString(u"ListVars", &ListVars, 0, 0);
    Console::AddCmdNone(u"Quit", &Quit, 0, 0);
    Console::AddCmdFloat(u"FontScale", &FontScale, 0, 0);
    Console::AddCmdFloat(u"TextBorder", &TextBorder, 0, 0);
    Console::AddCmdInt(u"SetFont", &SetFont, 0, 0);
    Console::AddCmdFloat(u"TimeScale", &TimeScale, 0, 0);
    Console::AddCmdBool(u"NetSim", &NetSim, 0, 0);
    Console::AddCmdUnsigned(u"NetSim_Latency", &NetSimLatency, 0, 0);
    Console::AddCmdUnsigned(u"NetSim_LatencyStdDev", &NetSimLatencyStdDev, 0, 0);
    Console::AddCmdFloat(u"NetSim_PacketLoss", &NetSimPacketLoss, 0, 0);
}
