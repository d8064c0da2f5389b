// The program's entry: the working folder, the command line, the window, the engine's and the game's start-up
// phases, the main loop, and the shut-down in the reverse order.
//
// Environment variables serve tests, diagnostics and the demo, since the command line accepts nothing but its own
// words, the main loop ends only when the game says so (or the window's close box is pressed), and scripts start
// network games without going through the menus:
//   GLYNT_QUIT_AFTER_FRAMES=N   the game is told to quit after N frames, as its front end's Quit entry does;
//   GLYNT_QUIT_AFTER_SECONDS=N  the same after N seconds;
//   GLYNT_TRACE_LIFECYCLE=1     every start-up and shut-down step is written to the debugger output;
//   GLYNT_HOST=1                the game hosts a network game (a multiplayer mode) on the command line's level;
//   GLYNT_DEDICATED=1           the game is a dedicated host of a network game on the command line's level: no
//                               local player, no window, nothing drawn and no sound device, so it needs no display
//                               (a server run over ssh). It runs 60 frames a second by the real clock (or at
//                               GLYNT_FRAME_RATE), says what it does on standard output, and SIGINT or SIGTERM
//                               end it in order as the game's Quit does. GLYNT_JOIN and GLYNT_HOST are not
//                               looked at;
//   GLYNT_JOIN=a.b.c.d:port     the game joins the network game of that host;
//   GLYNT_GAME_TYPE=name        the rules a host plays (GLYNT_HOST or GLYNT_DEDICATED): a mode's short or long
//                               name (COOP, TDM, CTF, ... or Cooperative, TeamDeathmatch, ...); an unknown name is
//                               refused and the host plays a deathmatch;
//   GLYNT_MAX_PLAYERS=N         the players a host takes (2 to 32), a dedicated host's clients all of them;
//   GLYNT_BIND_ADDRESS=a.b.c.d, GLYNT_BROADCAST_ADDRESS=a.b.c.d, GLYNT_PORT=N
//                               the network's bind and broadcast addresses and this machine's port (tests and the
//                               demo keep everything on the loopback network);
//   GLYNT_SEARCH_PORT=N         the one port the network-game menu's search asks on (the default port and its
//                               fallbacks otherwise), where a host of GLYNT_PORT=N is found;
//   GLYNT_INPUT_SCRIPT=path     timed keyboard and mouse events, pictures and reports (GLYNT_ScriptedRun);
//   GLYNT_SHOT_FOLDER=path      where the script's pictures go (the working folder when unset);
//   GLYNT_FRAME_RATE=N          every frame is measured as 1/N s, however long it took, so that a run repeats (in
//                               a network game no faster than real time, and a client never ahead of the host);
//                               the sound is mixed on that clock too (Tevra_MeasuredMix);
//   GLYNT_RANDOM_SEED=N         the game's random stream starts from N instead of the clock;
//   GLYNT_START_POSITIONS=i,j   where this machine's game places players: at the first of these start positions
//                               that is free, in place of a random one (so that where players start repeats);
//   GLYNT_SCREEN_SIZE=WxH       the picture's size in pixels (the default is the saved graphics settings', 1024x768).
//   GLYNT_DEBUG_DRAW=a,b        the render core's debug display: lights (a corona at each marked light), volumes
//                               (their reach), shadows (blob shadows under animated objects), motion (each one's
//                               sweep over its last move), or all.

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_GameHooks.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameTypeSetting.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Platform/GLYNT_Platform.h"
#include "Game/Program/GLYNT_ScriptedRun.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Game/PC/GLYNT_DisplaySettings.h"
#include "Independent/Startup/Tevra_Core.h"
#include "PC/Core/Tevra_SDL.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_MeasuredMix.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Window/Tevra_PlatformDialogs.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
void PrintStep(const char* pcStep)
{
    Tevra_PlatformLogfile::DebugPrintf("lifecycle: %s\n", pcStep);
}

// A step of the program's own start-up or shut-down, reported to the trace like the engine's phases.
template <class Function> void Step(const char* pcName, Function fnRun)
{
    Tevra_Core::Trace(pcName);
    fnRun();
}

// A positive whole number from the environment; 0 when the variable is unset or not such a number.
u32 NumberSetting(const char* pcName)
{
    const char* pcValue = std::getenv(pcName);
    if (!pcValue || !*pcValue)
        return 0;
    char* pcEnd = nullptr;
    const unsigned long uValue = std::strtoul(pcValue, &pcEnd, 10);
    return (*pcEnd == '\0' && uValue > 0 && uValue <= 0xFFFFFFFFul) ? static_cast<u32>(uValue) : 0;
}

// ---- The dedicated host ----
// Frames a second of a dedicated host that is given no rate: it has nothing to draw, so its frames are paced.
constexpr u32 DEDICATED_FRAME_RATE = 60;
volatile std::sig_atomic_t s_iStopSignal = 0;

void NoteStopSignal(int iSignal)
{
    s_iStopSignal = iSignal;
}

// An operator reads what a dedicated host says where he started it: one write a text, at once.
void PrintToStandardOutput(const char* pcText, void*)
{
    std::fputs(pcText, stdout);
    std::fflush(stdout);
}

// Where the dedicated host stands, at its start and at its end: what it has opened shows that it drew nothing.
void ReportDedicatedHost(const char* pcWhen, u32 uFrames)
{
    auto YesNo = [](bool bYes) { return bYes ? "yes" : "no"; };
    Tevra_PlatformLogfile::DebugPrintf("Dedicated host %s: %u frames; window %s, video %s, render device %s, "
                                       "sound device %s, audio %s, local players %u.\n",
                                       pcWhen, uFrames, YesNo(Tevra_Windows::GetWindowHandle() != nullptr),
                                       YesNo(Tevra_SDL::IsVideoStarted()), YesNo(Tevra_Platform_Render::HasDevice()),
                                       YesNo(Tevra_DirectSound::HasDevice()), YesNo(Tevra_SDL::IsAudioStarted()),
                                       GLYNT_Core_Data::Get().GetNumLocalPlayers());
}

void ApplyAddressSetting(const char* pcName, void (*pfnSet)(u32))
{
    const char* pcValue = std::getenv(pcName);
    u32 uAddress = 0;
    u16 uPort = 0;
    if (!pcValue || !*pcValue)
        return;
    if (Tevra_NetAddress::Parse(pcValue, &uAddress, &uPort))
        pfnSet(uAddress);
    else
        Tevra_PlatformLogfile::DebugPrintf("%s: \"%s\" is no IPv4 address; the setting is ignored.\n", pcName, pcValue);
}

// The rules a host plays, until a front end chooses them. Set before the host is requested, which keeps any mode
// but the campaign alone (that becomes a deathmatch).
void ApplyGameTypeSetting(GLYNT_Core_Data& rxCoreData)
{
    const char* pcValue = std::getenv("GLYNT_GAME_TYPE");
    if (!pcValue || !*pcValue)
        return;
    s32 eGameType = GLYNT_GAME_TYPE_INVALID;
    std::string xWhy;
    if (!GLYNT_GameTypeSetting::Parse(pcValue, eGameType, xWhy))
    {
        Tevra_PlatformLogfile::DebugPrintf("GLYNT_GAME_TYPE: %s; the setting is ignored.\n", xWhy.c_str());
        return;
    }
    rxCoreData.SetGameType(eGameType);
    Tevra_PlatformLogfile::DebugPrintf("GLYNT_GAME_TYPE: the host plays %s.\n", GLYNT_GetGameTypeName(eGameType));
}

// The network settings of this machine, and the network game it hosts or joins.
void ApplyNetworkSettings(bool bDedicated)
{
    ApplyAddressSetting("GLYNT_BIND_ADDRESS", &Tevra_NetTransport_System::SetBindAddress);
    ApplyAddressSetting("GLYNT_BROADCAST_ADDRESS", &Tevra_NetTransport_System::SetBroadcastAddress);
    const u32 uPort = NumberSetting("GLYNT_PORT");
    if (uPort > 0 && uPort <= 0xFFFF)
        Tevra_NetTransport_System::SetLocalPort(static_cast<u16>(uPort));
    // The one port a search for network games asks on, in place of the default port and its fallbacks.
    const u32 uSearchPort = NumberSetting("GLYNT_SEARCH_PORT");
    if (uSearchPort > 0 && uSearchPort <= 0xFFFF)
    {
        Tevra_NetTransport_PortSettings xPorts = Tevra_NetTransport_System::GetPortSettings();
        xPorts.m_uDefaultPort = static_cast<u16>(uSearchPort);
        xPorts.m_uNumEnumFallbackPorts = 0;
        Tevra_NetTransport_System::SetPortSettings(xPorts);
    }

    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    if (const u32 uMaxPlayers = NumberSetting("GLYNT_MAX_PLAYERS"))
        rxCoreData.SetMaxPlayers(uMaxPlayers);
    const char* pcJoin = std::getenv("GLYNT_JOIN");
    if (bDedicated)
    {
        // A host without local players: every player of the game is a client's.
        rxCoreData.SetNumLocalPlayers(0);
        ApplyGameTypeSetting(rxCoreData);
        rxCoreData.RequestHost();
    }
    else if (pcJoin && *pcJoin)
    {
        // A client plays what its host plays.
        if (const char* pcGameType = std::getenv("GLYNT_GAME_TYPE"); pcGameType && *pcGameType)
            Tevra_PlatformLogfile::DebugOutput("GLYNT_GAME_TYPE: a joining machine plays its host's game type; the "
                                               "setting is ignored.\n");
        rxCoreData.RequestJoin(pcJoin);
    }
    else if (NumberSetting("GLYNT_HOST"))
    {
        ApplyGameTypeSetting(rxCoreData);
        rxCoreData.RequestHost();
    }
    else if (const char* pcGameType = std::getenv("GLYNT_GAME_TYPE"); pcGameType && *pcGameType)
        Tevra_PlatformLogfile::DebugOutput("GLYNT_GAME_TYPE: only a host (GLYNT_HOST or GLYNT_DEDICATED) chooses the "
                                           "game type; the setting is ignored.\n");
}

// A fixed frame time: the clock moves by one frame's ticks at each pass of the main loop and stands still within
// a pass, so that a run repeats frame for frame however long its frames took.
//
// In a network game the machines' clocks must keep together: a client's clock is steered towards the host's, and
// the host grants each client's commands no more time than passed on its own clock. Counted in frames, two clocks
// keep together only if their frames do, so at a fixed rate:
//   - a machine in a network game never runs faster than real time: a pass starts no sooner than a frame's time
//     after the last one began (a machine too busy for the rate simply runs slower, as a real clock's 0.2 s frame
//     limit would have it), so that its time-outs of the others are never shorter than real time;
//   - a joining client never runs ahead of the host: once it plays, while its next frame would take its own time
//     ahead of the host's as the host's messages bring it (the timers' lead over the master clock), it holds the
//     frame and takes in the host's messages. A host that has said nothing for a second is not waited for (the
//     client's own time-outs find a host that has gone);
//   - a joining client's global clock, which it steers towards the host's, runs by the real clock: the host's
//     never runs faster than real time, so the steering (which can slow the clock to 1% of its speed, but speed it
//     up to no more than double) can always follow it, however slow the client's own frames.
// So a client's commands never claim more time than passed on the host, and each machine's frames still repeat.
// A client slower than the host simply plays more slowly, as a slow machine does.
u64 s_uFixedClockTicks = 0;
u64 s_uFixedFrameTicks = 0;
bool s_bPacedToRealTime = false;
bool s_bFollowsTheHost = false;
std::chrono::nanoseconds s_xFramePeriod(0);
std::chrono::steady_clock::time_point s_xNextPass;
// The host's latest time as a client last saw it change, and when.
f32 s_fHostTimeSeen = 0.0f;
std::chrono::steady_clock::time_point s_xHostTimeSeenAt;
constexpr std::chrono::seconds HOST_SILENCE_NOT_WAITED_FOR(1);

u64 FixedClock()
{
    return s_uFixedClockTicks;
}

u64 RealClock()
{
    const auto xSinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(xSinceEpoch).count());
}

void NoteHostTime()
{
    const f32 fLatest = Tevra_Timers::GetLatestMasterSample();
    if (fLatest != s_fHostTimeSeen)
    {
        s_fHostTimeSeen = fLatest;
        s_xHostTimeSeenAt = std::chrono::steady_clock::now();
    }
}

bool IsAheadOfTheHost()
{
    return GLYNT_Game_State::GetState() == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING &&
           Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer() &&
           Tevra_Timers::GetLeadOverMaster() + std::chrono::duration<f32>(s_xFramePeriod).count() > 0.0f &&
           std::chrono::steady_clock::now() - s_xHostTimeSeenAt < HOST_SILENCE_NOT_WAITED_FOR;
}

// A network game the menus start (hosted, joined, or only looked for) is paced as one the settings start: from
// the frame its transport runs, at real time, and a joining client follows its host.
void FollowNetworkRole()
{
    if (s_uFixedFrameTicks == 0)
        return;
    if (!s_bPacedToRealTime && Tevra_NetTransport_System::IsStarted())
    {
        s_bPacedToRealTime = true;
        s_xNextPass = std::chrono::steady_clock::now();
    }
    if (!s_bFollowsTheHost && Tevra_Network::IsNetworkInitialised() && !Tevra_Network::IsServer() &&
        GLYNT_Core_Data::Get().GetNetworkGame())
    {
        s_bFollowsTheHost = true;
        Tevra_Timers::SetGlobalClockCounter(&RealClock);
    }
}

// Before each pass at a fixed rate: the pace of a network game's machine (see above). A dedicated host without a
// fixed rate is paced the same way by the real clock.
void PaceFrame()
{
    FollowNetworkRole();
    if (s_bPacedToRealTime)
    {
        const auto xNow = std::chrono::steady_clock::now();
        if (xNow < s_xNextPass)
            std::this_thread::sleep_until(s_xNextPass);
        s_xNextPass = std::max(xNow, s_xNextPass) + s_xFramePeriod;
    }
    if (!s_bFollowsTheHost)
        return;
    NoteHostTime();
    while (IsAheadOfTheHost())
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Tevra_Network::Update();
        NoteHostTime();
    }
}

void ApplyFrameRateSetting(bool bDedicated)
{
    u32 uRate = NumberSetting("GLYNT_FRAME_RATE");
    if (uRate > 1000)
    {
        Tevra_PlatformLogfile::DebugPrintf("GLYNT_FRAME_RATE: %u frames a second is beyond 1000; the setting is ignored.\n",
                                           uRate);
        uRate = 0;
    }
    if (uRate == 0)
    {
        // Nothing holds a dedicated host's frames back (no picture waits to be shown): it sleeps out each frame's
        // time, and its clock stays the real one.
        if (bDedicated)
        {
            s_bPacedToRealTime = true;
            s_xFramePeriod = std::chrono::nanoseconds(1000000000u / DEDICATED_FRAME_RATE);
            s_xNextPass = std::chrono::steady_clock::now();
        }
        return;
    }
    const char* pcJoin = std::getenv("GLYNT_JOIN");
    s_bFollowsTheHost = !bDedicated && pcJoin && *pcJoin;
    s_bPacedToRealTime = s_bFollowsTheHost || bDedicated || NumberSetting("GLYNT_HOST") != 0;
    s_uFixedFrameTicks = Tevra_PlatformClock::GetFrequency() / uRate;
    s_uFixedClockTicks = s_uFixedFrameTicks;
    s_xFramePeriod = std::chrono::nanoseconds(1000000000u / uRate);
    s_xNextPass = std::chrono::steady_clock::now();
    Tevra_PlatformClock::SetCounterOverride(&FixedClock);
    // The sound is mixed on the same measured clock, so that what waits on a sound's end repeats too.
    if (!bDedicated)
        Tevra_MeasuredMix::Use(uRate);
    if (s_bFollowsTheHost)
        Tevra_Timers::SetGlobalClockCounter(&RealClock);
}

// "i,j,..." makes the spawn choices of this machine's game begin at those start positions (the first one free);
// false for anything else.
bool ApplyStartPositionsSetting()
{
    const char* pcValue = std::getenv("GLYNT_START_POSITIONS");
    if (!pcValue || !*pcValue)
        return true;
    s32 aiStarts[GLYNT_Multiplayer_SpawnSystem::MAX_FIRST_STARTS];
    u32 uCount = 0;
    for (const char* pc = pcValue;;)
    {
        char* pcEnd = nullptr;
        const unsigned long uStart = std::strtoul(pc, &pcEnd, 10);
        if (pcEnd == pc || *pc < '0' || *pc > '9' || uStart >= GLYNT_Multiplayer_SpawnSystem::MAX_POSITIONS ||
            uCount == GLYNT_Multiplayer_SpawnSystem::MAX_FIRST_STARTS)
            return false;
        aiStarts[uCount++] = static_cast<s32>(uStart);
        if (*pcEnd == '\0')
            break;
        if (*pcEnd != ',')
            return false;
        pc = pcEnd + 1;
    }
    GLYNT_Multiplayer_SpawnSystem::SetFirstStarts(aiStarts, uCount);
    return true;
}

// "lights,volumes,shadows,motion" (any of them, or "all") switches the render core's debug display on for those;
// false for a word it does not know.
bool ApplyDebugDrawSetting()
{
    const char* pcValue = std::getenv("GLYNT_DEBUG_DRAW");
    if (!pcValue || !*pcValue)
        return true;
    struct Word
    {
        const char* pcWord;
        u32 uSwitch;
    };
    constexpr Word WORDS[] = {{"lights", Tevra_Render::DEBUG_LIGHT_MARKERS},
                              {"volumes", Tevra_Render::DEBUG_LIGHT_VOLUMES},
                              {"shadows", Tevra_Render::DEBUG_BLOB_SHADOWS},
                              {"motion", Tevra_Render::DEBUG_OBJECT_MOTION},
                              {"all", Tevra_Render::DEBUG_ALL}};
    u32 uSwitches = 0;
    for (const char* pc = pcValue; *pc;)
    {
        const char* pcEnd = std::strchr(pc, ',');
        const std::size_t uLength = pcEnd ? static_cast<std::size_t>(pcEnd - pc) : std::strlen(pc);
        bool bKnown = false;
        for (const Word& rxWord : WORDS)
            if (std::strlen(rxWord.pcWord) == uLength && std::strncmp(rxWord.pcWord, pc, uLength) == 0)
            {
                uSwitches |= rxWord.uSwitch;
                bKnown = true;
            }
        if (!bKnown)
            return false;
        pc += uLength + (pcEnd ? 1 : 0);
    }
    Tevra_Render::SetDebugDisplay(uSwitches);
    return true;
}

// "WxH" sets the size of the picture the game draws; false for anything else.
bool ApplyScreenSizeSetting()
{
    const char* pcValue = std::getenv("GLYNT_SCREEN_SIZE");
    if (!pcValue || !*pcValue)
        return true;
    char* pcEnd = nullptr;
    const unsigned long uWidth = std::strtoul(pcValue, &pcEnd, 10);
    if (*pcEnd != 'x')
        return false;
    const unsigned long uHeight = std::strtoul(pcEnd + 1, &pcEnd, 10);
    if (*pcEnd != '\0' || uWidth < 320 || uHeight < 240 || uWidth > 8192 || uHeight > 8192)
        return false;
    Tevra_VirtualScreen::Set(static_cast<s32>(uWidth), static_cast<s32>(uHeight));
    return true;
}

#if defined(GLYNT_BOT_PROGRAM)
// ---- The bot ----
// glynt_bot is this program built as a bot: a headless copy of the game (no display, no sound card) that joins a
// game and plays a script, started by the bot spawner of the game's console. Its command line is
//   -FileDatabase <folder> -Map <level> -Exec <script> -Join <a.b.c.d:port>
// each flag followed by one value (which may be empty). The folder is its own, the one it runs in; the script, in
// the GLYNT_INPUT_SCRIPT format, is a path inside it (none: the bot only stands there). When the game it joined
// ends (its host quits), the bot ends too.
struct BotArguments
{
    std::string xFolder = ".";
    std::string xMap;
    std::string xScript;
    std::string xJoin;
};

// A path inside the bot's folder: not absolute, no "..".
bool IsInnerPath(const std::string& rxPath)
{
    if (!rxPath.empty() && (rxPath[0] == '/' || rxPath[0] == '\\'))
        return false;
    std::size_t uStart = 0;
    for (;;)
    {
        const std::size_t uEnd = rxPath.find_first_of("/\\", uStart);
        if (rxPath.compare(uStart, uEnd == std::string::npos ? std::string::npos : uEnd - uStart, "..") == 0)
            return false;
        if (uEnd == std::string::npos)
            return true;
        uStart = uEnd + 1;
    }
}

bool ReadBotArguments(int iArgc, char** ppcArgv, BotArguments& rxBot)
{
    for (int i = 1; i < iArgc; i += 2)
    {
        if (i + 1 >= iArgc)
            return false;
        const std::string xFlag = ppcArgv[i];
        const std::string xValue = ppcArgv[i + 1];
        if (xFlag == "-FileDatabase")
            rxBot.xFolder = xValue;
        else if (xFlag == "-Map")
            rxBot.xMap = xValue;
        else if (xFlag == "-Exec")
            rxBot.xScript = xValue;
        else if (xFlag == "-Join")
            rxBot.xJoin = xValue;
        else
            return false;
    }
    return !rxBot.xJoin.empty() && IsInnerPath(rxBot.xFolder) && IsInnerPath(rxBot.xScript);
}

// The bot's settings as the program's own: it joins, plays its script, and draws and plays nothing anyone sees.
void ApplyBotSettings(const BotArguments& rxBot)
{
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ::setenv("GLYNT_JOIN", rxBot.xJoin.c_str(), 1);
    ::unsetenv("GLYNT_HOST");
    ::unsetenv("GLYNT_DEDICATED");
    if (rxBot.xScript.empty())
        ::unsetenv("GLYNT_INPUT_SCRIPT");
    else
        ::setenv("GLYNT_INPUT_SCRIPT", rxBot.xScript.c_str(), 1);
}
#endif

bool ProcessCommandLine(int iArgc, const char* const* ppcArgv)
{
    char* pcCommandLine = Tevra_Platform::BuildCommandLine(iArgc, ppcArgv);
    const bool bAccepted = pcCommandLine && Tevra_Platform::ProcessCommandLine(pcCommandLine);
    TEVRA_DELETE_ARRAY(pcCommandLine);
    // A level name cut to the platform's buffer would start the game on another level: refused.
    return bAccepted && !Tevra_Platform::WasCommandLineLevelCut();
}
} // namespace

int main(int iArgc, char** ppcArgv)
{
    char acProgramPath[PATH_MAX];
    Tevra_Platform::SetWorkingFolderFromCommandLine(
        Tevra_Platform::GetProgramPath(acProgramPath, sizeof(acProgramPath)) ? acProgramPath : ppcArgv[0]);
    GLYNT_Core::InstallCrashHandler();
#if defined(GLYNT_BOT_PROGRAM)
    BotArguments xBot;
    if (!ReadBotArguments(iArgc, ppcArgv, xBot))
    {
        std::fputs("usage: glynt_bot -FileDatabase <folder> -Map <level> -Exec <script> -Join <a.b.c.d:port> (paths "
                   "inside the bot's folder)\n",
                   stderr);
        return EXIT_FAILURE;
    }
    ApplyBotSettings(xBot);
    // The level is the only word the game's own command line takes.
    char* apcBotArgv[] = {ppcArgv[0], xBot.xMap.empty() ? nullptr : xBot.xMap.data(), nullptr};
    iArgc = xBot.xMap.empty() ? 1 : 2;
    ppcArgv = apcBotArgv;
#endif
    const bool bDedicated = NumberSetting("GLYNT_DEDICATED") != 0;
    if (bDedicated)
        Tevra_PlatformLogfile::SetOutputHook(&PrintToStandardOutput, nullptr);

    const char* pcTrace = std::getenv("GLYNT_TRACE_LIFECYCLE");
    if (pcTrace && *pcTrace && *pcTrace != '0')
        Tevra_Core::SetTraceHook(&PrintStep);
    const u32 uFramesBeforeQuit = NumberSetting("GLYNT_QUIT_AFTER_FRAMES");
    const u32 uSecondsBeforeQuit = NumberSetting("GLYNT_QUIT_AFTER_SECONDS");

    if (!ProcessCommandLine(iArgc, ppcArgv))
    {
        // A refused command line ends the program before any window exists, and says so to the caller too.
        Tevra_PlatformLogfile::DebugOutput(Tevra_Platform::COMMAND_LINE_ERROR);
        Tevra_PlatformDialogs::ShowErrorBox(Tevra_Platform::COMMAND_LINE_ERROR, "Error");
        return EXIT_FAILURE;
    }

    // The command line's level is where the game starts.
    GLYNT_Core::SetEnvironmentPath(Tevra_Platform::GetCommandLineLevel());
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    if (!ApplyScreenSizeSetting())
    {
        Tevra_PlatformLogfile::DebugPrintf("GLYNT_SCREEN_SIZE: \"%s\" is no size such as 640x480.\n",
                                           std::getenv("GLYNT_SCREEN_SIZE"));
        return EXIT_FAILURE;
    }
    if (!ApplyStartPositionsSetting())
    {
        Tevra_PlatformLogfile::DebugPrintf("GLYNT_START_POSITIONS: \"%s\" is no list of up to %u start positions "
                                           "such as 0,2.\n",
                                           std::getenv("GLYNT_START_POSITIONS"),
                                           GLYNT_Multiplayer_SpawnSystem::MAX_FIRST_STARTS);
        return EXIT_FAILURE;
    }
    if (!ApplyDebugDrawSetting())
    {
        Tevra_PlatformLogfile::DebugPrintf("GLYNT_DEBUG_DRAW: \"%s\" is no list of lights, volumes, shadows, motion "
                                           "or all.\n",
                                           std::getenv("GLYNT_DEBUG_DRAW"));
        return EXIT_FAILURE;
    }
    const char* pcScript = std::getenv("GLYNT_INPUT_SCRIPT");
    if (pcScript && *pcScript && !GLYNT_ScriptedRun::Load(pcScript, std::getenv("GLYNT_SHOT_FOLDER")))
        return EXIT_FAILURE;
    GLYNT_Platform::SetFixedRandomSeed(NumberSetting("GLYNT_RANDOM_SEED"));
    ApplyFrameRateSetting(bDedicated);

    if (bDedicated)
    {
        // No window, so no display is needed; no render device and no sound device either. The systems that draw
        // and play still run (the level's data goes through them), with nothing behind them.
        Tevra_Core::Trace("dedicated host: no window, no render device, no sound device");
        Tevra_Platform_Render::SetNoDevice(true);
        Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_NONE);
        std::signal(SIGINT, &NoteStopSignal);
        std::signal(SIGTERM, &NoteStopSignal);
    }
    else
    {
        Tevra_Core::Trace("Tevra_Windows::CreateMainWindow");
        if (!Tevra_Windows::CreateMainWindow(Tevra_Platform::GetFullScreen()))
        {
            Tevra_PlatformLogfile::DebugOutput("The program cannot run without its window.\n");
            return EXIT_FAILURE;
        }
        // The profile's graphics settings reach the renderer as the save file is read and as the player applies
        // them; a picture size given in the environment (and a bot's) stays what it is.
#if defined(GLYNT_BOT_PROGRAM)
        GLYNT_DisplaySettings::Install(false);
#else
        const char* pcScreenSize = std::getenv("GLYNT_SCREEN_SIZE");
        GLYNT_DisplaySettings::Install(!(pcScreenSize && *pcScreenSize));
#endif
    }

    Step("Tevra_Core::PreInitialise", &Tevra_Core::PreInitialise);
    Step("GLYNT_Core::PreInit", &GLYNT_Core::PreInit);
    Step("Tevra_Core::Initialise", &Tevra_Core::Initialise);
    Step("GLYNT_Core::Init", &GLYNT_Core::Init);
    if (GLYNT_Platform::HasDeviceFailed())
    {
        // The game's device-failure hook has said why; everything that started stops again, and no frame is run.
        Step("GLYNT_Core::Shutdown", &GLYNT_Core::Shutdown);
        Step("Tevra_Core::Shutdown", &Tevra_Core::Shutdown);
        GLYNT_GameHooks::Remove();
        Step("Tevra_Windows::DestroyMainWindow", &Tevra_Windows::DestroyMainWindow);
        return EXIT_FAILURE;
    }
    ApplyNetworkSettings(bDedicated);
    if (bDedicated)
        ReportDedicatedHost("started", 0);

    Tevra_Core::Trace("main loop");
    u32 uFrames = 0;
    bool bTimeIsUp = false;
    bool bStopSignalled = false;
    const auto xStart = std::chrono::steady_clock::now();
    do
    {
        PaceFrame();
        Tevra_MeasuredMix::Advance();
        s_uFixedClockTicks += s_uFixedFrameTicks;
        ++uFrames;
        // A dedicated host has no window whose events could be pumped.
        if (!bDedicated)
            Tevra_Windows::PumpMessages();
        GLYNT_ScriptedRun::Feed();
        // The front end's Quit entry is not in this program yet: until it is, the close box ends the game as
        // that entry would (the game shuts down in order), so a player is never left without a way out.
        if (Tevra_Windows::TakeCloseRequest())
            GLYNT_Core::SetQuit();
        // A dedicated host has no close box: its operator's interrupt or a service manager's stop does the same.
        if (s_iStopSignal != 0 && !bStopSignalled)
        {
            bStopSignalled = true;
            Tevra_PlatformLogfile::DebugPrintf("Dedicated host: signal %d, shutting down.\n",
                                               static_cast<int>(s_iStopSignal));
            GLYNT_Core::SetQuit();
        }
        if (uFramesBeforeQuit && uFrames >= uFramesBeforeQuit)
            GLYNT_Core::SetQuit();
#if defined(GLYNT_BOT_PROGRAM)
        // The game the bot joined has ended: so has the bot.
        if (GLYNT_Core_State::GetJoinedCount() > 0 &&
            GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED)
            GLYNT_Core::SetQuit();
#endif
        if (uSecondsBeforeQuit && std::chrono::steady_clock::now() - xStart >= std::chrono::seconds(uSecondsBeforeQuit))
        {
            // A run that never got where it was going says where it stood.
            if (!bTimeIsUp)
                GLYNT_ScriptedRun::ReportUnfinished("the time limit (GLYNT_QUIT_AFTER_SECONDS) ended the run");
            bTimeIsUp = true;
            GLYNT_Core::SetQuit();
        }
    } while (GLYNT_Core::Update());

    if (bDedicated)
        ReportDedicatedHost("ending", uFrames);
    GLYNT_ScriptedRun::Unload();
    // Every entity goes first, while the game and the engine systems they lean on still stand.
    Step("Tevra_Entity_System::Shutdown", &Tevra_Entity_System::Shutdown);
    Step("GLYNT_Core::Shutdown", &GLYNT_Core::Shutdown);
    Step("Tevra_Core::Shutdown", &Tevra_Core::Shutdown);
    // What the game's pre-initialisation installed in the engine goes with it.
    GLYNT_GameHooks::Remove();
    GLYNT_DisplaySettings::Remove();
    Tevra_MeasuredMix::Stop();
    Step("Tevra_Windows::DestroyMainWindow", &Tevra_Windows::DestroyMainWindow);
#if defined(GLYNT_BOT_PROGRAM)
    std::printf("Bot %d: exits with status 0.\n", static_cast<int>(::getpid()));
    std::fflush(stdout);
#endif
    return EXIT_SUCCESS;
}
