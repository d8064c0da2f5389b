/*
 * Answers the network console commands and starts bot processes that join the current game. The
 * console calls a handler with its parsed argument, a flag for a missing argument where the
 * command takes one, and a flag for a help request. The handlers keep what they are told in one
 * shared settings record, and SpawnBots later builds the bot's program path and argument list from
 * it. Processes, the working directory and the debugger are reached through a replaceable table of
 * functions. Handlers that touch these or change a bot setting first check whether the line came
 * from a remote administrator.
 */
#include "Game/Independent/Network/GLYNT_NetworkCommands.h"

#include "Game/Independent/Network/GLYNT_NetworkCommands_Platform.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include <string>
#include <vector>

namespace
{
using Console = Tevra_CommandConsole;
using Platform = GLYNT_NetworkCommands_Platform;

// The console's registration values: kept until shut-down, and the hook words the game's command hook sees.
constexpr u32 NETWORK_COMMAND_LIFETIME = 0;
constexpr u32 HOOK_ANY_TIME = 1;
constexpr u32 HOOK_SERVER_SETTING = 18;

// More bots than a game has players would only be turned away.
constexpr s32 MAX_BOTS_AT_ONCE = 32;
constexpr u32 ADDRESS_TEXT_SIZE = 32;
// Counted in UTF-16 units with the terminator, so a message keeps 255 of them; as UTF-8 that can
// be up to 765 bytes.
constexpr u32 SERVER_MESSAGE_SIZE = 256;

// The initialisers are the first values that Reset restores by assigning a fresh record. The
// command handlers check or clamp a value before they store it here, so SpawnBots uses the texts
// without checking them again.
struct BotSettings
{
    std::string m_xExecutable = GLYNT_NetworkCommands::DEFAULT_EXECUTABLE;
    std::string m_xPath = GLYNT_NetworkCommands::DEFAULT_PATH;
    std::string m_xConfigFile;
    // Never negative: BotAdapter turns a negative number into 0. An index without an adapter is
    // kept and shows an empty address.
    s32 m_iAdapter = 0;
    u16 m_uPort = 0; // 0: the transport's default
};
BotSettings s_xBotSettings;
// Filled during static initialisation, which works because GetPlatformLauncher only gathers
// function addresses and needs no other object to exist yet.
GLYNT_NetworkCommands::Launcher s_xLauncher = GLYNT_NetworkCommands::GetPlatformLauncher();
// Null until SetMapNameFunction is called; SpawnBots then passes an empty map name.
GLYNT_NetworkCommands::MapNameFunction s_pfnMapName = nullptr;

// The first uCharacters characters of a wide text, as UTF-8.
std::string CutToUtf8(const char16_t* pwcText, u32 uCharacters)
{
    std::u16string xCut;
    // The pointer is tested before it is read, so a null text gives an empty string.
    for (u32 u = 0; pwcText && pwcText[u] && u < uCharacters; ++u)
        xCut.push_back(pwcText[u]);
    // One UTF-16 unit needs at most 3 bytes of UTF-8 (a surrogate pair makes 4 bytes out of two
    // units), and one byte is added for the terminator: 63 units get 190 bytes.
    std::vector<char> xBuffer(xCut.size() * 3 + 1);
    Tevra_String::WideToUTF8(xCut.c_str(), xBuffer.data(), static_cast<u32>(xBuffer.size()));
    return std::string(xBuffer.data());
}

// A file name of the program's folder: not empty, no folder separators, not "." or "..".
bool IsBareFileName(const std::string& rxName)
{
    return !rxName.empty() && rxName != "." && rxName != ".." && rxName.find_first_of("/\\") == std::string::npos;
}

// A path below the program's folder: '\' becomes '/'; not absolute and no ".." component. Empty: the folder.
bool MakeInnerPath(std::string xPath, std::string& rxInner)
{
    // The separators are unified before the checks, so that "a\..\b" is seen as "a/../b" and
    // refused.
    for (char& rc : xPath)
    {
        if (rc == '\\')
            rc = '/';
    }
    if (!xPath.empty() && xPath[0] == '/')
        return false;
    // Walks the components between slashes. For "a/../b" the first pass sees "a" (0 to 1) and the
    // second sees ".." (2 to 4) and refuses. The test is <= so that an empty last component, as in
    // "a/", or an empty path still gets its pass; uStart then moves beyond the size and ends the
    // loop.
    for (std::size_t uStart = 0; uStart <= xPath.size();)
    {
        std::size_t uEnd = xPath.find('/', uStart);
        if (uEnd == std::string::npos)
            uEnd = xPath.size();
        // Only a whole component counts, so a name such as "a..b" passes.
        if (xPath.compare(uStart, uEnd - uStart, "..") == 0 && uEnd - uStart == 2)
            return false;
        uStart = uEnd + 1;
    }
    // Written on success only; after a refusal the caller's string is unchanged.
    rxInner = xPath;
    return true;
}

// The commands that reach this machine's files and programs refuse a remote administrator's line.
bool RefusedFromAfar()
{
    // True means that the refusal has already been printed and the caller must leave the machine
    // and its settings as they are.
    if (!Tevra_CommandConsole_Remote::IsRunningRemoteLine())
        return false;
    Console::Printf(u"This command runs from the server's own console only.");
    return true;
}

// An empty result stands for no address: a negative index or a failed lookup. The sign is tested
// before the cast, which would turn -1 into 4294967295.
std::string LocalAddress(s32 iAdapter)
{
    char acAddress[ADDRESS_TEXT_SIZE] = {};
    if (iAdapter < 0 || !Tevra_NetTransport_System::GetLocalAddressText(static_cast<u32>(iAdapter), acAddress,
                                                                        ADDRESS_TEXT_SIZE))
        return std::string();
    return acAddress;
}

u16 ShownPort()
{
    // While the transport has a socket its own port comes first, because a port set by the Port
    // command in the meantime is not in use yet.
    if (Tevra_NetTransport_System::IsStarted() && Tevra_NetTransport_System::GetSocket())
        return Tevra_NetTransport_System::GetPort();
    return s_xBotSettings.m_uPort != 0 ? s_xBotSettings.m_uPort : TEVRA_NET_DEFAULT_PORT;
}

// Where the bots join: a host's own address and port (on the loopback network unless it is bound to another
// address), a client's host.
std::string JoinAddress()
{
    if (!Tevra_Network::IsServer())
        return GLYNT_Core_Data::Get().GetJoinAddressText();
    u32 uAddress = Tevra_NetTransport_System::GetBindAddress();
    // The "any" address is one to listen on, not one to connect to. The bots run on this machine,
    // so loopback reaches the host.
    if (uAddress == Tevra_NetAddress::Any())
        uAddress = Tevra_NetAddress::Loopback();
    return Tevra_NetAddress::Format(uAddress, ShownPort()).c_str();
}

// Takes the error numbers of the launcher's spawn function. SPAWN_ARGUMENTS_TOO_LONG can also come
// from SpawnBots itself, which then never calls the launcher.
void ReportSpawnFailure(s32 iError, const std::string& rxProgram)
{
    switch (iError)
    {
    case Platform::SPAWN_NOT_FOUND:
        Console::PrintfNarrow("Spawn failed : path to %s not found.", rxProgram.c_str());
        break;
    case Platform::SPAWN_ARGUMENTS_TOO_LONG:
        Console::PrintfNarrow("Spawn failed : argument list greater than 128 bytes.");
        break;
    case Platform::SPAWN_NOT_EXECUTABLE:
        Console::PrintfNarrow("Spawn failed : %s is an invalid executable.", rxProgram.c_str());
        break;
    case Platform::SPAWN_NO_MEMORY:
        Console::PrintfNarrow("Spawn failed : Not enough memory is available to execute new process");
        break;
    case Platform::SPAWN_INVALID:
        Console::PrintfNarrow("Spawn failed : mode argument is invalid.");
        break;
    default:
        Console::PrintfNarrow("Spawn Failed : Unhandled errno = %d", static_cast<int>(iError));
        break;
    }
}

// ---- The commands --------------------------------------------------------------------------------------------

bool ServerIP(bool bHelp)
{
    if (bHelp)
        return true;
    if (!Tevra_Network::IsNetworkInitialised())
    {
        Console::Printf(u"Network not initialsied.");
        return true;
    }
    if (Tevra_Network::IsServer())
    {
        Console::Printf(u"We are the server...");
        // Shows the address of the adapter chosen with BotSpawner.Adapter, not the address the
        // socket is bound to.
        Console::PrintfNarrow("IP Address : [%s]", LocalAddress(s_xBotSettings.m_iAdapter).c_str());
        return true;
    }
    Console::PrintfNarrow("Server IP Address : [%s]", GLYNT_Core_Data::Get().GetJoinAddressText());
    return true;
}

bool ServerPort(bool bHelp)
{
    if (bHelp)
        return true;
    // A host shows its own port, any other machine the port of the host it knows; a 0 is replaced
    // by the default port on the next line.
    const u16 uPort = Tevra_NetTransport_System::IsServer() ? ShownPort() : Tevra_NetTransport_System::GetHostPort();
    Console::Printf(u"Server Port : [%d]", static_cast<int>(uPort != 0 ? uPort : TEVRA_NET_DEFAULT_PORT));
    return true;
}

// The message is printed in every case, so after a change the line shows what was really stored.
bool ServerMessage(const char16_t* pwcMessage, bool bNoParam, bool bHelp)
{
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    if (bHelp)
        Console::Printf(u"Display the current server message");
    else if (!bNoParam)
        rxCoreData.SetServerMessage(CutToUtf8(pwcMessage, SERVER_MESSAGE_SIZE - 1).c_str());
    Console::PrintfNarrow("Server Message : \"%s\"", rxCoreData.GetServerMessage());
    return true;
}

bool IP(s32 iAdapter, bool bNoParam, bool bHelp)
{
    // The number only picks the adapter to look at for this call; the stored adapter does not
    // change.
    const s32 iShown = (bNoParam || bHelp) ? s_xBotSettings.m_iAdapter : iAdapter;
    const std::string xAddress = LocalAddress(iShown);
    if (xAddress.empty())
        Console::Printf(u"No address for adapter %d.", static_cast<int>(iShown));
    else
        Console::PrintfNarrow("IP Address : [%s]", xAddress.c_str());
    return !xAddress.empty();
}

bool Port(s32 iPort, bool bNoParam, bool bHelp)
{
    bool bResult = true;
    if (bHelp)
    {
        Console::Printf(u"Sets network port to use.");
    }
    else if (!bNoParam)
    {
        // Checked as s32 before the cast to u16, where 65537 would become 1.
        if (iPort < 1 || iPort > 0xFFFF)
        {
            Console::Printf(u"A port is a number from 1 to 65535.");
            bResult = false;
        }
        else
        {
            // Kept here for ShownPort and the printed line, and handed to the transport for its
            // next start.
            s_xBotSettings.m_uPort = static_cast<u16>(iPort);
            Tevra_NetTransport_System::SetLocalPort(s_xBotSettings.m_uPort);
        }
    }
    // A port set while the network runs is the next start's.
    Console::Printf(u"Port : [%d]",
                    static_cast<int>(bNoParam || bHelp || !bResult ? ShownPort() : s_xBotSettings.m_uPort));
    return bResult;
}

bool Break(bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"break the program execution, so it can be debugged.");
        return true;
    }
    if (RefusedFromAfar())
        return false;
    Console::Printf(u"breaking the program execution.");
    s_xLauncher.pfnBreak();
    return true;
}

bool FileDatabase(const char* pcPath, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Sets the working directory for the application.");
        return true;
    }
    if (RefusedFromAfar())
        return false;
    // Without a parameter nothing is changed and the command only shows the current directory.
    if (!bNoParam && !s_xLauncher.pfnSetWorkingDirectory(pcPath))
    {
        Console::Printf(u"Failed to set the working directory");
        return false;
    }
    // The directory is read back rather than echoed, so the line shows what the platform reports.
    // A path that does not fit in 128 bytes with its terminator ends in the failure message.
    char acDirectory[GLYNT_NetworkCommands::ARGUMENT_SIZE] = {};
    if (!s_xLauncher.pfnGetWorkingDirectory(acDirectory, sizeof(acDirectory)))
    {
        Console::Printf(u"Failed to get the working directory");
        return false;
    }
    Console::PrintfNarrow("Working Directory set to \"%s\".", acDirectory);
    return true;
}

// A remote line with a number gets the refusal, then still sees the adapter in use, and the result
// stays true. A number such as -3 is stored as 0.
bool BotAdapter(s32 iAdapter, bool bNoParam, bool bHelp)
{
    if (bHelp)
        Console::Printf(u"Sets the NIC adapter used by the server (if server is on local machine). Kind of a pain at "
                        u"the moment...");
    else if (!bNoParam && !RefusedFromAfar())
        s_xBotSettings.m_iAdapter = iAdapter < 0 ? 0 : iAdapter;
    Console::PrintfNarrow("using net adapter %d (IP = %s)", static_cast<int>(s_xBotSettings.m_iAdapter),
                          LocalAddress(s_xBotSettings.m_iAdapter).c_str());
    return true;
}

// The three bot settings: set from this machine's console only, each checked before it is kept.
enum eBotSetting
{
    BOT_SETTING_EXECUTABLE,
    BOT_SETTING_PATH,
    BOT_SETTING_CONFIG_FILE,
};

bool SetBotSetting(eBotSetting eSetting, const char16_t* pwcValue, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"Sets the exe used to spawn bots.");
        return true;
    }
    bool bResult = true;
    // RefusedFromAfar is asked only when there is a value to set, so a remote administrator can
    // still read the settings.
    if (!bNoParam && !RefusedFromAfar())
    {
        switch (eSetting)
        {
        case BOT_SETTING_EXECUTABLE:
        {
            const std::string xName = CutToUtf8(pwcValue, GLYNT_NetworkCommands::EXECUTABLE_SIZE - 1);
            bResult = IsBareFileName(xName);
            if (bResult)
                s_xBotSettings.m_xExecutable = xName;
            else
                Console::Printf(u"The bot executable is a file name in the program's folder.");
            break;
        }
        case BOT_SETTING_PATH:
        case BOT_SETTING_CONFIG_FILE:
        {
            // Both settings pass the same path check and differ in two ways: the length limit, and
            // an empty value, which becomes "." for the path but stays empty for the configuration
            // file.
            const bool bPath = eSetting == BOT_SETTING_PATH;
            const u32 uSize = bPath ? GLYNT_NetworkCommands::PATH_SIZE : GLYNT_NetworkCommands::CONFIG_FILE_SIZE;
            std::string xInner;
            bResult = MakeInnerPath(CutToUtf8(pwcValue, uSize - 1), xInner);
            if (bResult)
                (bPath ? s_xBotSettings.m_xPath : s_xBotSettings.m_xConfigFile) = xInner.empty() && bPath ? "." : xInner;
            else
                Console::Printf(u"Bot paths stay inside the program's folder: no absolute path, no \"..\".");
            break;
        }
        }
    }
    else if (!bNoParam)
    {
        // Reached only when a remote line tried to set a value.
        bResult = false;
    }
    // Prints the value now in force; after a refusal that is the old one.
    switch (eSetting)
    {
    case BOT_SETTING_EXECUTABLE:
        Console::PrintfNarrow("Bot executable : \"%s\"", s_xBotSettings.m_xExecutable.c_str());
        break;
    case BOT_SETTING_PATH:
        Console::PrintfNarrow("path to Bot working directory/exe/config : \"%s\"", s_xBotSettings.m_xPath.c_str());
        break;
    case BOT_SETTING_CONFIG_FILE:
        Console::PrintfNarrow("Bot config file : \"%s\"", s_xBotSettings.m_xConfigFile.c_str());
        break;
    }
    return bResult;
}

// The callback does not say which command was typed, so each setting has its own small handler
// that names it to SetBotSetting.
bool BotExecutable(const char16_t* pwcValue, bool bNoParam, bool bHelp)
{
    return SetBotSetting(BOT_SETTING_EXECUTABLE, pwcValue, bNoParam, bHelp);
}

bool BotPath(const char16_t* pwcValue, bool bNoParam, bool bHelp)
{
    return SetBotSetting(BOT_SETTING_PATH, pwcValue, bNoParam, bHelp);
}

bool BotConfigFile(const char16_t* pwcValue, bool bNoParam, bool bHelp)
{
    return SetBotSetting(BOT_SETTING_CONFIG_FILE, pwcValue, bNoParam, bHelp);
}

// A missing count starts nothing. The result is true even when no bot could be started; failures
// show only as printed lines.
bool Spawn(s32 iCount, bool bNoParam, bool bHelp)
{
    if (bHelp || bNoParam)
    {
        Console::Printf(u"Spawn GLYNT bot applications.");
        return true;
    }
    if (RefusedFromAfar())
        return false;
    GLYNT_NetworkCommands::SpawnBots(iCount);
    return true;
}
} // namespace

// Replaces the whole table. The commands call its entries without a null test, so all of them must
// be set.
void GLYNT_NetworkCommands::SetLauncher(const Launcher& xLauncher)
{
    s_xLauncher = xLauncher;
}

GLYNT_NetworkCommands::Launcher GLYNT_NetworkCommands::GetPlatformLauncher()
{
    return Launcher{&Platform::Spawn, &Platform::SetWorkingDirectory, &Platform::GetWorkingDirectory,
                    &Platform::GetProgramFolder, &Platform::Break};
}

void GLYNT_NetworkCommands::SetMapNameFunction(MapNameFunction pfnMapName)
{
    s_pfnMapName = pfnMapName;
}

void GLYNT_NetworkCommands::Register()
{
    Console::AddCmdNone(u"ServerIP", &ServerIP, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdNone(u"ServerPort", &ServerPort, NETWORK_COMMAND_LIFETIME, HOOK_SERVER_SETTING);
    Console::AddCmdWideString(u"ServerMessage", &ServerMessage, NETWORK_COMMAND_LIFETIME, HOOK_SERVER_SETTING);
    Console::AddCmdInt(u"IP", &IP, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdInt(u"Port", &Port, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdNone(u"Break", &Break, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdString(u"FileDatabase", &FileDatabase, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdInt(u"BotSpawner.Adapter", &BotAdapter, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdWideString(u"BotSpawner.ConfigFile", &BotConfigFile, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdWideString(u"BotSpawner.Executable", &BotExecutable, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdWideString(u"BotSpawner.Path", &BotPath, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
}

// Both names share one handler and behave alike.
void GLYNT_NetworkCommands::RegisterBotSpawner()
{
    Console::AddCmdInt(u"BotSpawner.Spawn", &Spawn, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
    Console::AddCmdInt(u"AddBot", &Spawn, NETWORK_COMMAND_LIFETIME, HOOK_ANY_TIME);
}

// The launcher and the map name function are not part of the record and stay installed.
void GLYNT_NetworkCommands::Reset()
{
    s_xBotSettings = BotSettings{};
}

// This pointer and those of the next two getters point into the stored strings, so they hold only
// until that setting changes or Reset runs.
const char* GLYNT_NetworkCommands::GetBotExecutable()
{
    return s_xBotSettings.m_xExecutable.c_str();
}

const char* GLYNT_NetworkCommands::GetBotPath()
{
    return s_xBotSettings.m_xPath.c_str();
}

const char* GLYNT_NetworkCommands::GetBotConfigFile()
{
    return s_xBotSettings.m_xConfigFile.c_str();
}

// A count of zero or less still prints the command line but starts nothing and returns 0.
u32 GLYNT_NetworkCommands::SpawnBots(s32 iCount)
{
    if (!Tevra_Network::IsNetworkInitialised())
    {
        Console::Printf(u"Nwetwork not initialised.");
        return 0;
    }
    if (iCount > MAX_BOTS_AT_ONCE)
    {
        Console::Printf(u"At most %d bots are started at once.", static_cast<int>(MAX_BOTS_AT_ONCE));
        iCount = MAX_BOTS_AT_ONCE;
    }
    const BotSettings& rxSettings = s_xBotSettings;
    // With the first values this is "./glynt_bot". The relative form is used for messages and the
    // length check, the full one for starting.
    const std::string xRelative = rxSettings.m_xPath + "/" + rxSettings.m_xExecutable;
    const std::string xProgram = std::string(s_xLauncher.pfnGetProgramFolder()) + "/" + xRelative;
    // A missing function and a null name both become an empty string, which std::string could not
    // be built from a null pointer to give.
    const std::string xMap = s_pfnMapName && s_pfnMapName() ? s_pfnMapName() : "";
    const std::string xJoin = JoinAddress();
    // The entries point into the strings above, which must live until the last spawn call. The
    // order follows the usual argument vector: program name first, null last.
    const char* const apcArguments[] = {rxSettings.m_xExecutable.c_str(),
                                        "-FileDatabase",
                                        rxSettings.m_xPath.c_str(),
                                        "-Map",
                                        xMap.c_str(),
                                        "-Exec",
                                        rxSettings.m_xConfigFile.c_str(),
                                        "-Join",
                                        xJoin.c_str(),
                                        nullptr};
    // Only shown and measured, never parsed. Its fixed words and spaces take 34 bytes, which
    // leaves 93 for path, map, configuration file and join address together, since 128 is already
    // too long.
    const std::string xLine = "-FileDatabase " + rxSettings.m_xPath + " -Map " + xMap + " -Exec " +
                              rxSettings.m_xConfigFile + " -Join " + xJoin;
    Console::PrintfNarrow("Spawning : \"%s %s\"", xRelative.c_str(), xLine.c_str());
    // The line as a whole kept its limit; each value still reaches the bot as an argument of its own.
    const bool bTooLong = xRelative.size() >= ARGUMENT_SIZE || xLine.size() >= ARGUMENT_SIZE;
    u32 uStarted = 0;
    // Every bot gets the same arguments. A failure is reported for each bot and does not stop the
    // remaining tries.
    for (s32 i = 0; i < iCount; ++i)
    {
        const s32 iError = bTooLong ? Platform::SPAWN_ARGUMENTS_TOO_LONG
                                    : s_xLauncher.pfnSpawn(xProgram.c_str(), apcArguments);
        if (iError == 0)
            ++uStarted;
        else
            ReportSpawnFailure(iError, xRelative);
    }
    return uStarted;
}
