#include "Game/Program/GLYNT_ScriptedRun.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Cutscene.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Program/GLYNT_RunNPC.h"
#include "Game/Program/GLYNT_RunReport.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Session_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_PNGWriter.h"

#include <SDL.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
enum class eCommand
{
    Key,
    Button,
    Move,
    Wheel,
    Shot,
    Report,
    Quit,
    Close,
    WaitPlayers,
    AimOther,
    AimSoldier,
    WaitState,
    WaitOtherMoved,
    WaitOtherNear,
    WaitOtherStill,
    WaitOtherGone,
    WaitFile,
    WaitHurt,
    WaitFlashes,
    WaitDives,
    WaitSessions,
    Npc,
    Message,
    Console,
    Squad,
    Skip,
    Type,
    QuitWhenOtherGone,
};

struct ScriptEvent
{
    u32 uFrame = 0;
    eCommand eWhat = eCommand::Quit;
    s32 iCode = 0; // scancode, SDL button or wheel notches; dx for a move; the players or player state a wait asks for
    s32 iDy = 0;   // dy for a move; 1 for the other player's state wait, or a squad order naming its place
    bool bDown = false;
    f32 fMetres = 0.0f; // how far the other must have moved
    std::string xName;  // the picture's or the awaited file's name
    f32 afPoints[6] = {}; // an NPC's place and destination; a squad order's place
    u32 uLine = 0;      // where it stands in the script, and what it says there, for reports
    std::string xText;
};

constexpr u32 MAX_SHOT_NAME = 64;
constexpr long MAX_PLAYER_STATE = 8;
// The other player stands still once he has kept within this of one spot for this many frames in a row.
constexpr f32 STILL_METRES = 0.01f;
constexpr u32 STILL_FRAMES = 30;

bool s_bLoaded = false;
bool s_bStarted = false;
bool s_bWaiting = false; // a wait holds the frame count where it stands
bool s_bQuitWhenOtherGone = false; // the run ends once the other player has left, whatever lines are left
// A skip line skips the camera cutscene that plays, or one that begins before this frame (it may still be on its
// way from the host when the line comes).
constexpr u32 SKIP_WINDOW_FRAMES = 60;
u32 s_uSkipUntilFrame = 0;
bool s_bSkipArmed = false;
u32 s_uFrame = 0;
u32 s_uHeldFrames = 0; // passes the script's waits have held the frame count, since it started
f32 s_fArmourAtWait = 0.0f; // the own player's armour when a "wait hurt" began
std::size_t s_uNext = 0;       // the first event not fed yet
std::size_t s_uNextShot = 0;   // the first event not looked at by the frame hook
std::vector<ScriptEvent> s_xEvents;
std::string s_xShotFolder;

// The player states one player has been in since the script started, in order, and how far the state waits have
// read them: a wait is met by the state he is in now or by one he passed through after the last state it met.
struct StateHistory
{
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    std::vector<s32> xStates;
    std::size_t uRead = 0; // the first entry after the one the last met wait took

    // Each pass: a change of state (or of player) is noted and said on the debugger output.
    void Watch(bool bOther, u32 uFrame)
    {
        Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
        const s32 iState = GLYNT_RunReport::GetPlayerState(bOther, uGuid);
        if (iState < 0)
            return;
        if (uGuid != uPlayer)
        {
            uPlayer = uGuid;
            xStates.clear();
            uRead = 0;
        }
        if (!xStates.empty() && xStates.back() == iState)
            return;
        xStates.push_back(iState);
        Tevra_PlatformLogfile::DebugPrintf("Input script frame %u: player %u is in state %d.\n", uFrame,
                                           static_cast<u32>(uGuid), iState);
    }
    bool Meet(s32 iState)
    {
        for (std::size_t u = uRead; u < xStates.size(); ++u)
            if (xStates[u] == iState)
            {
                uRead = u + 1;
                return true;
            }
        // Or he is in it now, still in the state the last wait took.
        if (!xStates.empty() && xStates.back() == iState)
        {
            uRead = xStates.size();
            return true;
        }
        return false;
    }
};
StateHistory s_xOwnStates;
StateHistory s_xOtherStates;

// The awards or the scoreboard show: a score limit ended the play.
bool RunScript_ScoreEndedPlay()
{
    const auto eState = GLYNT_Game_State::GetState();
    return eState == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_AWARDS ||
           eState == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_SCOREBOARD;
}

// Where the other player has stood, as this machine shows him: where it first saw him alive in his present life,
// and how long he has kept to one spot.
struct OtherWatch
{
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    bool bAlive = false;
    f32 fFirstX = 0.0f;
    f32 fFirstZ = 0.0f;
    f32 fSpotX = 0.0f;
    f32 fSpotZ = 0.0f;
    f32 fX = 0.0f;
    f32 fZ = 0.0f;
    u32 uFramesOnSpot = 0;

    // Each pass.
    void Watch()
    {
        Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
        f32 fNowX = 0.0f;
        f32 fNowZ = 0.0f;
        bool bNowAlive = false;
        if (!GLYNT_RunReport::GetOtherPosition(fNowX, fNowZ, bNowAlive, uGuid))
            return;
        fX = fNowX;
        fZ = fNowZ;
        // A new player, or a new life: where he stands now is where he starts from.
        if (uGuid != uPlayer || (bNowAlive && !bAlive))
        {
            uPlayer = uGuid;
            fFirstX = fSpotX = fX;
            fFirstZ = fSpotZ = fZ;
            uFramesOnSpot = 0;
        }
        bAlive = bNowAlive;
        if (std::hypot(fX - fSpotX, fZ - fSpotZ) > STILL_METRES)
        {
            fSpotX = fX;
            fSpotZ = fZ;
            uFramesOnSpot = 0;
            return;
        }
        ++uFramesOnSpot;
    }
    // Until he is first seen alive he has moved nowhere.
    f32 Moved() const { return bAlive ? std::hypot(fX - fFirstX, fZ - fFirstZ) : 0.0f; }
};
OtherWatch s_xOtherWhere;

bool Refuse(const char* pcPath, u32 uLine, const std::string& xWhy)
{
    Tevra_PlatformLogfile::DebugPrintf("Input script \"%s\", line %u: %s\n", pcPath, uLine, xWhy.c_str());
    return false;
}

bool ParseUpDown(const std::string& xWord, bool& rbDown)
{
    if (xWord == "down" || xWord == "up")
    {
        rbDown = xWord == "down";
        return true;
    }
    return false;
}

bool ParseWhole(const std::string& xWord, long lMin, long lMax, long& rlValue)
{
    if (xWord.empty())
        return false;
    char* pcEnd = nullptr;
    rlValue = std::strtol(xWord.c_str(), &pcEnd, 10);
    return *pcEnd == '\0' && rlValue >= lMin && rlValue <= lMax;
}

bool ParseMetres(const std::string& xWord, f32& rfValue)
{
    if (xWord.empty())
        return false;
    char* pcEnd = nullptr;
    const double dValue = std::strtod(xWord.c_str(), &pcEnd);
    if (*pcEnd != '\0' || !(dValue >= 0.01 && dValue <= 100.0))
        return false;
    rfValue = static_cast<f32>(dValue);
    return true;
}

// A picture name is a plain file name: it can name no other folder.
bool IsPlainName(const std::string& xName)
{
    if (xName.empty() || xName.size() > MAX_SHOT_NAME)
        return false;
    for (char c : xName)
    {
        const bool bLetterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!bLetterOrDigit && c != '-' && c != '_')
            return false;
    }
    return true;
}

// The rest of the line after the words read so far, spaces at either end dropped.
std::string Rest(std::istringstream& rxWords)
{
    std::string xRest;
    std::getline(rxWords, xRest);
    const std::size_t uFirst = xRest.find_first_not_of(" \t");
    if (uFirst == std::string::npos)
        return std::string();
    const std::size_t uLast = xRest.find_last_not_of(" \t\r");
    return xRest.substr(uFirst, uLast - uFirst + 1);
}

bool ParseLine(const std::string& xLine, ScriptEvent& rxEvent, std::string& rxWhy)
{
    std::istringstream xWords(xLine);
    std::string xFrame;
    std::string xCommand;
    xWords >> xFrame >> xCommand;
    long lValue = 0;
    if (!ParseWhole(xFrame, 0, 0x7FFFFFFF, lValue))
    {
        rxWhy = "\"" + xFrame + "\" is no frame number";
        return false;
    }
    rxEvent.uFrame = static_cast<u32>(lValue);

    if (xCommand == "key")
    {
        // The key's name may hold spaces ("Left Shift"): the last word is the direction.
        std::string xRest = Rest(xWords);
        const std::size_t uSpace = xRest.find_last_of(" \t");
        const std::string xName = uSpace == std::string::npos ? std::string() : xRest.substr(0, uSpace);
        const std::string xDirection = uSpace == std::string::npos ? xRest : xRest.substr(uSpace + 1);
        const SDL_Scancode eScancode = SDL_GetScancodeFromName(xName.c_str());
        if (xName.empty() || eScancode == SDL_SCANCODE_UNKNOWN)
        {
            rxWhy = "\"" + xName + "\" is no key name";
            return false;
        }
        rxEvent.eWhat = eCommand::Key;
        rxEvent.iCode = eScancode;
        if (!ParseUpDown(xDirection, rxEvent.bDown))
        {
            rxWhy = "a key goes \"down\" or \"up\"";
            return false;
        }
        return true;
    }

    if (xCommand == "npc")
    {
        // Three coordinates, "to", three more.
        std::istringstream xRest(Rest(xWords));
        std::string axWords[7];
        std::string xExtra;
        for (std::string& rxWord : axWords)
            xRest >> rxWord;
        xRest >> xExtra;
        bool bGood = axWords[3] == "to" && xExtra.empty();
        for (u32 u = 0, uPoint = 0; u < 7 && bGood; ++u)
        {
            if (u == 3)
                continue;
            char* pcEnd = nullptr;
            const double dValue = std::strtod(axWords[u].c_str(), &pcEnd);
            bGood = !axWords[u].empty() && *pcEnd == '\0' && std::isfinite(dValue) && std::fabs(dValue) <= 10000.0;
            rxEvent.afPoints[uPoint++] = static_cast<f32>(dValue);
        }
        if (!bGood)
        {
            rxWhy = "an NPC is \"npc <x> <y> <z> to <x> <y> <z>\"";
            return false;
        }
        rxEvent.eWhat = eCommand::Npc;
        return true;
    }

    if (xCommand == "message")
    {
        // An entity's GUID and a message ID without data, as a level's message statement names them.
        std::istringstream xRest(Rest(xWords));
        std::string xGuid;
        std::string xId;
        std::string xExtra;
        xRest >> xGuid >> xId >> xExtra;
        long lGuid = 0;
        if (!ParseWhole(xGuid, 1, 0x7FFFFFFF, lGuid) || !ParseWhole(xId, 0, 0xFFFF, lValue) || !xExtra.empty())
        {
            rxWhy = "a message is \"message <guid> <message ID>\", an ID 0 to 65535";
            return false;
        }
        rxEvent.eWhat = eCommand::Message;
        rxEvent.iCode = static_cast<s32>(lGuid);
        rxEvent.iDy = static_cast<s32>(lValue);
        return true;
    }

    if (xCommand == "squad")
    {
        // A squad command as the command wheel gives it: 1 hold fire .. 16 report in; a go-to (6) may name its
        // place instead of taking where the player aims.
        std::istringstream xRest(Rest(xWords));
        std::string xNumber;
        std::string axWords[3];
        std::string xExtra;
        xRest >> xNumber >> axWords[0] >> axWords[1] >> axWords[2] >> xExtra;
        bool bGood = ParseWhole(xNumber, 1, 16, lValue) && xExtra.empty();
        rxEvent.iDy = axWords[0].empty() ? 0 : 1;
        for (u32 u = 0; u < 3 && bGood && rxEvent.iDy; ++u)
        {
            char* pcEnd = nullptr;
            const double dValue = std::strtod(axWords[u].c_str(), &pcEnd);
            bGood = lValue == 6 && !axWords[u].empty() && *pcEnd == '\0' && std::isfinite(dValue) &&
                    std::fabs(dValue) <= 10000.0;
            rxEvent.afPoints[u] = static_cast<f32>(dValue);
        }
        if (!bGood)
        {
            rxWhy = "a squad order is \"squad <command>\", a command 1 to 16, or \"squad 6 <x> <y> <z>\"";
            return false;
        }
        rxEvent.eWhat = eCommand::Squad;
        rxEvent.iCode = static_cast<s32>(lValue);
        return true;
    }

    if (xCommand == "type")
    {
        // Text typed on the keyboard, as the window's text input brings it.
        const std::string xText = Rest(xWords);
        if (xText.empty() || xText.size() >= sizeof(SDL_TextInputEvent::text))
        {
            rxWhy = "typed text is \"type <text>\", 1 to 31 characters";
            return false;
        }
        rxEvent.eWhat = eCommand::Type;
        rxEvent.xName = xText;
        return true;
    }

    if (xCommand == "console")
    {
        // The rest of the line, as a developer types it into the console.
        const std::string xConsoleLine = Rest(xWords);
        if (xConsoleLine.empty() || xConsoleLine.size() >= TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE)
        {
            rxWhy = "a console line is \"console <line>\", a line of 1 to 127 characters";
            return false;
        }
        rxEvent.eWhat = eCommand::Console;
        rxEvent.xName = xConsoleLine;
        return true;
    }

    if (xCommand == "quit")
    {
        // Now, or once the other player has left.
        const std::string xCondition = Rest(xWords);
        if (xCondition.empty() || xCondition == "when other gone")
        {
            rxEvent.eWhat = xCondition.empty() ? eCommand::Quit : eCommand::QuitWhenOtherGone;
            return true;
        }
        rxWhy = "a quit is \"quit\" or \"quit when other gone\"";
        return false;
    }

    std::string xFirst;
    std::string xSecond;
    xWords >> xFirst;
    if (xCommand == "wait" && xFirst == "other")
    {
        // The other player's state reads as for this machine's own player; where he stands, for him alone.
        rxEvent.iDy = 1;
        xWords >> xFirst;
        if (xFirst != "state" && xFirst != "moved" && xFirst != "near" && xFirst != "still" && xFirst != "gone")
        {
            rxWhy = "a wait for the other player is \"wait other state <s>\", \"wait other moved <metres>\", "
                    "\"wait other near <metres>\", \"wait other still\" or \"wait other gone\"";
            return false;
        }
    }
    xWords >> xSecond;
    std::string xExtra;
    if (xWords >> xExtra)
    {
        rxWhy = "\"" + xExtra + "\" is one word too many";
        return false;
    }
    if (xCommand == "button")
    {
        rxEvent.eWhat = eCommand::Button;
        if (xFirst == "left")
            rxEvent.iCode = SDL_BUTTON_LEFT;
        else if (xFirst == "right")
            rxEvent.iCode = SDL_BUTTON_RIGHT;
        else if (xFirst == "middle")
            rxEvent.iCode = SDL_BUTTON_MIDDLE;
        else
        {
            rxWhy = "\"" + xFirst + "\" is no mouse button (left, right or middle)";
            return false;
        }
        if (!ParseUpDown(xSecond, rxEvent.bDown))
        {
            rxWhy = "a button goes \"down\" or \"up\"";
            return false;
        }
        return true;
    }
    if (xCommand == "move")
    {
        long lDx = 0;
        long lDy = 0;
        if (!ParseWhole(xFirst, -10000, 10000, lDx) || !ParseWhole(xSecond, -10000, 10000, lDy))
        {
            rxWhy = "a move is two whole numbers of counts (-10000 to 10000)";
            return false;
        }
        rxEvent.eWhat = eCommand::Move;
        rxEvent.iCode = static_cast<s32>(lDx);
        rxEvent.iDy = static_cast<s32>(lDy);
        return true;
    }
    if (xCommand == "wheel")
    {
        if (!ParseWhole(xFirst, -100, 100, lValue) || !xSecond.empty())
        {
            rxWhy = "a wheel movement is a whole number of notches (-100 to 100)";
            return false;
        }
        rxEvent.eWhat = eCommand::Wheel;
        rxEvent.iCode = static_cast<s32>(lValue);
        return true;
    }
    if (xCommand == "shot")
    {
        if (!IsPlainName(xFirst) || !xSecond.empty())
        {
            rxWhy = "a picture's name is up to 64 letters, digits, '-' and '_'";
            return false;
        }
        rxEvent.eWhat = eCommand::Shot;
        rxEvent.xName = xFirst;
        return true;
    }
    if (xCommand == "wait")
    {
        if (rxEvent.iDy != 0 && xFirst == "moved")
        {
            if (!ParseMetres(xSecond, rxEvent.fMetres))
            {
                rxWhy = "a wait for the other player to move is \"wait other moved <metres>\" (0.01 to 100)";
                return false;
            }
            rxEvent.eWhat = eCommand::WaitOtherMoved;
            return true;
        }
        if (rxEvent.iDy != 0 && xFirst == "near")
        {
            if (!ParseMetres(xSecond, rxEvent.fMetres))
            {
                rxWhy = "a wait for the other player to be near is \"wait other near <metres>\" (0.01 to 100)";
                return false;
            }
            rxEvent.eWhat = eCommand::WaitOtherNear;
            return true;
        }
        if (rxEvent.iDy != 0 && (xFirst == "still" || xFirst == "gone"))
        {
            if (!xSecond.empty())
            {
                rxWhy = "\"" + xSecond + "\" is one word too many";
                return false;
            }
            rxEvent.eWhat = xFirst == "still" ? eCommand::WaitOtherStill : eCommand::WaitOtherGone;
            return true;
        }
        if (rxEvent.iDy == 0 && xFirst == "hurt" && xSecond.empty())
        {
            rxEvent.eWhat = eCommand::WaitHurt;
            return true;
        }
        if (xFirst == "file")
        {
            if (!IsPlainName(xSecond))
            {
                rxWhy = "a wait for a file is \"wait file <name>\", a name of up to 64 letters, digits, '-' and '_'";
                return false;
            }
            rxEvent.eWhat = eCommand::WaitFile;
            rxEvent.xName = xSecond;
            return true;
        }
        if (xFirst == "flashes" && ParseWhole(xSecond, 1, 100000, lValue))
        {
            rxEvent.eWhat = eCommand::WaitFlashes;
            rxEvent.iCode = static_cast<s32>(lValue);
            return true;
        }
        if (xFirst == "dives" && ParseWhole(xSecond, 1, 100000, lValue))
        {
            rxEvent.eWhat = eCommand::WaitDives;
            rxEvent.iCode = static_cast<s32>(lValue);
            return true;
        }
        if (xFirst == "sessions" && ParseWhole(xSecond, 1, 16, lValue))
        {
            rxEvent.eWhat = eCommand::WaitSessions;
            rxEvent.iCode = static_cast<s32>(lValue);
            return true;
        }
        if (xFirst == "players" && ParseWhole(xSecond, 1, 32, lValue))
        {
            rxEvent.eWhat = eCommand::WaitPlayers;
            rxEvent.iCode = static_cast<s32>(lValue);
            return true;
        }
        if (xFirst == "state" && ParseWhole(xSecond, 0, MAX_PLAYER_STATE, lValue))
        {
            rxEvent.eWhat = eCommand::WaitState;
            rxEvent.iCode = static_cast<s32>(lValue);
            return true;
        }
        rxWhy = "a wait is \"wait players <n>\" with 1 to 32 players, \"wait [other] state <s>\" with a player state "
                "0 to 8, \"wait other moved <metres>\", \"wait other near <metres>\", \"wait other still\", \"wait hurt\", \"wait flashes <n>\", "
                "\"wait dives <n>\", \"wait sessions <n>\" or \"wait file <name>\"";
        return false;
    }
    if (xCommand == "aim")
    {
        // A soldier may be named by his GUID; without one the nearest is aimed at.
        long lGuid = 0;
        if ((xFirst != "other" && xFirst != "soldier") || (xFirst == "other" && !xSecond.empty()) ||
            (!xSecond.empty() && !ParseWhole(xSecond, 1, 0x7FFFFFFF, lGuid)))
        {
            rxWhy = "an aim is \"aim other\" or \"aim soldier [<guid>]\"";
            return false;
        }
        rxEvent.eWhat = xFirst == "other" ? eCommand::AimOther : eCommand::AimSoldier;
        rxEvent.iDy = static_cast<s32>(lGuid);
        return true;
    }
    if (xCommand == "skip")
    {
        if (!xFirst.empty())
        {
            rxWhy = "\"skip\" takes nothing more";
            return false;
        }
        rxEvent.eWhat = eCommand::Skip;
        return true;
    }
    if (xCommand == "report" || xCommand == "close")
    {
        if (!xFirst.empty())
        {
            rxWhy = "\"" + xCommand + "\" takes nothing more";
            return false;
        }
        rxEvent.eWhat = xCommand == "report" ? eCommand::Report : eCommand::Close;
        return true;
    }
    rxWhy = "\"" + xCommand +
            "\" is no command (key, button, move, wheel, shot, report, wait, aim, npc, message, squad, console, skip, "
            "quit, close)";
    return false;
}

// A console line, run as if typed; what became of it is said on the debugger output.
void RunConsoleLine(const ScriptEvent& rxEvent)
{
    char16_t awcLine[TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE] = {};
    for (std::size_t u = 0; u < rxEvent.xName.size() && u + 1 < TEVRA_COMMAND_CONSOLE_INPUT_BUFFER_SIZE; ++u)
        awcLine[u] = static_cast<char16_t>(static_cast<unsigned char>(rxEvent.xName[u]));
    bool bResult = false;
    const bool bFound =
        Tevra_CommandConsole::IsInitialised() && Tevra_CommandConsole::ExecuteLine(awcLine, bResult, nullptr);
    Tevra_PlatformLogfile::DebugPrintf("Input script frame %u: console \"%s\" %s.\n", s_uFrame,
                                       rxEvent.xName.c_str(),
                                       !bFound ? "names no command or variable" : bResult ? "done" : "refused");
}

// A message without data to an entity of the host's, as a level's message statement sends it when its block fires.
void SendLevelMessage(const ScriptEvent& rxEvent)
{
    Tevra_Message* pxMessage =
        Tevra_Network::IsServer() ? Tevra_Network::CreateMessage(static_cast<u16>(rxEvent.iDy), 0, 0) : nullptr;
    if (!pxMessage)
    {
        Tevra_PlatformLogfile::DebugPrintf("Input script line %u: no server to send message %d to %d.\n", rxEvent.uLine,
                                           rxEvent.iDy, rxEvent.iCode);
        return;
    }
    pxMessage->SetTo(static_cast<Tevra_Guid>(rxEvent.iCode));
    pxMessage->SetFrom(TEVRA_GUID_UNREGISTERED);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void FeedEvent(const ScriptEvent& rxEvent)
{
    SDL_Event xEvent{};
    switch (rxEvent.eWhat)
    {
    case eCommand::Key:
        xEvent.type = rxEvent.bDown ? SDL_KEYDOWN : SDL_KEYUP;
        xEvent.key.state = rxEvent.bDown ? SDL_PRESSED : SDL_RELEASED;
        xEvent.key.keysym.scancode = static_cast<SDL_Scancode>(rxEvent.iCode);
        xEvent.key.keysym.sym = SDL_GetKeyFromScancode(xEvent.key.keysym.scancode);
        Tevra_Windows::HandleEvent(xEvent);
        break;
    case eCommand::Button:
        xEvent.type = rxEvent.bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        xEvent.button.button = static_cast<u8>(rxEvent.iCode);
        xEvent.button.state = rxEvent.bDown ? SDL_PRESSED : SDL_RELEASED;
        xEvent.button.clicks = 1;
        Tevra_Windows::HandleEvent(xEvent);
        break;
    case eCommand::Move:
        xEvent.type = SDL_MOUSEMOTION;
        xEvent.motion.xrel = rxEvent.iCode;
        xEvent.motion.yrel = rxEvent.iDy;
        Tevra_Windows::HandleEvent(xEvent);
        break;
    case eCommand::Wheel:
        xEvent.type = SDL_MOUSEWHEEL;
        xEvent.wheel.y = rxEvent.iCode;
        xEvent.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Tevra_Windows::HandleEvent(xEvent);
        break;
    case eCommand::Report:
        GLYNT_RunReport::Print(s_uFrame);
        break;
    case eCommand::Quit:
        GLYNT_Core::SetQuit();
        break;
    case eCommand::QuitWhenOtherGone:
        s_bQuitWhenOtherGone = true;
        break;
    case eCommand::Skip:
        s_bSkipArmed = true;
        s_uSkipUntilFrame = s_uFrame + SKIP_WINDOW_FRAMES;
        Tevra_PlatformLogfile::DebugPrintf("Input script frame %u: skip (%s).\n", s_uFrame,
                                           Tevra_Cutscene_System::IsCameraCutscenePlaying() ? "a cutscene plays"
                                                                                           : "no cutscene plays yet");
        GLYNT_CutsceneHooks::SkipCutscenes();
        GLYNT_CutsceneHooks::SetSkipAsTheyStart(true);
        break;
    case eCommand::Close:
        // What the window's close box sends: the quit event goes through the window's own pump next frame.
        xEvent.type = SDL_QUIT;
        SDL_PushEvent(&xEvent);
        break;
    case eCommand::Npc:
        if (!GLYNT_RunNPC::SpawnWalking(
                Tevra_Vector_3(rxEvent.afPoints[0], rxEvent.afPoints[1], rxEvent.afPoints[2]),
                Tevra_Vector_3(rxEvent.afPoints[3], rxEvent.afPoints[4], rxEvent.afPoints[5])))
            Tevra_PlatformLogfile::DebugPrintf("Input script line %u: no server to place an NPC in.\n", rxEvent.uLine);
        break;
    case eCommand::Message:
        SendLevelMessage(rxEvent);
        break;
    case eCommand::Console:
        RunConsoleLine(rxEvent);
        break;
    case eCommand::Type:
        xEvent.type = SDL_TEXTINPUT;
        std::snprintf(xEvent.text.text, sizeof(xEvent.text.text), "%s", rxEvent.xName.c_str());
        Tevra_Windows::HandleEvent(xEvent);
        break;
    case eCommand::Squad:
        if (GLYNT_ControllerEntity* pxPlayer = GLYNT_GameContext::GetLocalPlayer(0))
        {
            if (rxEvent.iDy)
                pxPlayer->SetSquadCommandAt(rxEvent.iCode, false,
                                            Tevra_Vector_3(rxEvent.afPoints[0], rxEvent.afPoints[1], rxEvent.afPoints[2]));
            else
                pxPlayer->SetSquadCommand(rxEvent.iCode, false);
        }
        else
            Tevra_PlatformLogfile::DebugPrintf("Input script line %u: no local player to order a squad.\n",
                                               rxEvent.uLine);
        break;
    case eCommand::Shot:
        break; // taken by the frame hook once the frame is drawn
    case eCommand::AimSoldier:
    {
        // One step of the hand towards the soldier named, or the nearest; a script repeats it frame by frame to
        // follow him.
        ScriptEvent xStep;
        xStep.uFrame = rxEvent.uFrame;
        xStep.eWhat = eCommand::Move;
        if (GLYNT_RunReport::AimAtSoldier(
                rxEvent.iDy ? static_cast<Tevra_Guid>(rxEvent.iDy) : TEVRA_GUID_UNREGISTERED, xStep.iCode, xStep.iDy) &&
            (xStep.iCode != 0 || xStep.iDy != 0))
            FeedEvent(xStep);
        break;
    }
    case eCommand::WaitPlayers:
    case eCommand::AimOther:
    case eCommand::WaitState:
    case eCommand::WaitOtherMoved:
    case eCommand::WaitOtherNear:
    case eCommand::WaitOtherStill:
    case eCommand::WaitOtherGone:
    case eCommand::WaitFile:
    case eCommand::WaitHurt:
    case eCommand::WaitFlashes:
    case eCommand::WaitDives:
    case eCommand::WaitSessions:
        break; // held in Feed until what it waits for is there
    }
}

// A line a message box took, for the test that reads the run: "Run box line <kind> <player>: <text>", the text
// narrowed (colour codes and icons read "?").
void PrintBoxLine(s32 iKind, s32 iPlayer, const char16_t* pwcText)
{
    std::string xText;
    for (const char16_t* pwc = pwcText; pwc && *pwc; ++pwc)
        xText += *pwc >= 32 && *pwc < 127 ? static_cast<char>(*pwc) : '?';
    Tevra_PlatformLogfile::DebugPrintf("Run box line %d %d: %s\n", static_cast<int>(iKind), static_cast<int>(iPlayer),
                                       xText.c_str());
}

// An announcement posted on the game desktop: "Run announcement <text ID> <argument> <player>" (-1: every player).
void PrintAnnouncement(s32 iText, s32 iArgument, s32 iPlayer)
{
    Tevra_PlatformLogfile::DebugPrintf("Run announcement %d %d %d\n", static_cast<int>(iText),
                                       static_cast<int>(iArgument), static_cast<int>(iPlayer));
}
} // namespace

bool GLYNT_ScriptedRun::Load(const char* pcScriptPath, const char* pcShotFolder)
{
    Unload();
    std::ifstream xIn(pcScriptPath);
    if (!xIn)
    {
        Tevra_PlatformLogfile::DebugPrintf("Input script \"%s\" cannot be read.\n", pcScriptPath);
        return false;
    }
    std::vector<ScriptEvent> xEvents;
    std::string xLine;
    u32 uLine = 0;
    while (std::getline(xIn, xLine))
    {
        ++uLine;
        const std::size_t uComment = xLine.find('#');
        if (uComment != std::string::npos)
            xLine.erase(uComment);
        if (xLine.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        ScriptEvent xEvent;
        std::string xWhy;
        if (!ParseLine(xLine, xEvent, xWhy))
            return Refuse(pcScriptPath, uLine, xWhy);
        xEvent.uLine = uLine;
        const std::size_t uFirst = xLine.find_first_not_of(" \t");
        const std::size_t uLast = xLine.find_last_not_of(" \t\r");
        xEvent.xText = xLine.substr(uFirst, uLast - uFirst + 1);
        if (!xEvents.empty() && xEvent.uFrame < xEvents.back().uFrame)
            return Refuse(pcScriptPath, uLine, "the frame numbers go down");
        xEvents.push_back(std::move(xEvent));
    }
    if (xIn.bad())
        return Refuse(pcScriptPath, uLine, "the file cannot be read to its end");
    s_xEvents = std::move(xEvents);
    // A skip at frame 0 also skips what begins before the script starts: a level's intro starts as the level
    // loads, before the game plays.
    if (!s_xEvents.empty() && s_xEvents.front().eWhat == eCommand::Skip && s_xEvents.front().uFrame == 0)
    {
        s_bSkipArmed = true;
        s_uSkipUntilFrame = SKIP_WINDOW_FRAMES;
        GLYNT_CutsceneHooks::SetSkipAsTheyStart(true);
    }
    s_xShotFolder = pcShotFolder && *pcShotFolder ? pcShotFolder : ".";
    s_bLoaded = true;
    Tevra_Platform_ScreenShot_System::SetFrameHook(&GLYNT_ScriptedRun::SaveFrame);
    return true;
}

bool GLYNT_ScriptedRun::IsLoaded()
{
    return s_bLoaded;
}

void GLYNT_ScriptedRun::Feed()
{
    if (!s_bLoaded)
        return;
    // The lines the message boxes take, from the first frame on (a join line comes before the script starts).
    GLYNT_MessageBox_System::SetLineHook(&PrintBoxLine);
    GLYNT_HUDItem_GameDesktop::SetAnnouncementHook(&PrintAnnouncement);
    if (!s_bStarted)
    {
        if (GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING)
            return;
        s_bStarted = true;
        s_uFrame = 0;
    s_uHeldFrames = 0;
        Tevra_PlatformLogfile::DebugPrintf("Input script started.\n");
    }
    else if (!s_bWaiting)
    {
        ++s_uFrame;
    }
    else
    {
        ++s_uHeldFrames;
    }
    if (s_bSkipArmed && s_uFrame >= s_uSkipUntilFrame)
    {
        s_bSkipArmed = false;
        GLYNT_CutsceneHooks::SetSkipAsTheyStart(false);
    }
    s_xOwnStates.Watch(false, s_uFrame);
    s_xOtherStates.Watch(true, s_uFrame);
    s_xOtherWhere.Watch();
    Tevra_Guid uOther = TEVRA_GUID_UNREGISTERED;
    if (s_bQuitWhenOtherGone && GLYNT_RunReport::GetPlayerState(true, uOther) < 0)
    {
        // The lines still to come are for while he plays: none of them is left undone.
        s_bQuitWhenOtherGone = false;
        s_bWaiting = false;
        s_uNext = s_xEvents.size();
        Tevra_PlatformLogfile::DebugPrintf("Input script frame %u: no other player: quit.\n", s_uFrame);
        GLYNT_Core::SetQuit();
        return;
    }
    while (s_uNext < s_xEvents.size() && s_xEvents[s_uNext].uFrame <= s_uFrame)
    {
        const ScriptEvent& rxEvent = s_xEvents[s_uNext];
        if (rxEvent.eWhat == eCommand::WaitPlayers)
        {
            const bool bWasWaiting = s_bWaiting;
            s_bWaiting = GLYNT_RunReport::CountLivePlayers() != static_cast<u32>(rxEvent.iCode);
            if (s_bWaiting)
            {
                if (!bWasWaiting)
                    Tevra_PlatformLogfile::DebugPrintf("Input script waits at frame %u for %d players.\n", s_uFrame,
                                                       rxEvent.iCode);
                return;
            }
            if (bWasWaiting)
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u.\n", s_uFrame);
        }
        else if (rxEvent.eWhat == eCommand::WaitSessions)
        {
            const bool bWasWaiting = s_bWaiting;
            s_bWaiting = Tevra_Network_Session_System::GetNumberOfSessions() < static_cast<u32>(rxEvent.iCode);
            if (s_bWaiting)
            {
                if (!bWasWaiting)
                    Tevra_PlatformLogfile::DebugPrintf("Input script waits at frame %u for %d network games found.\n",
                                                       s_uFrame, rxEvent.iCode);
                return;
            }
            if (bWasWaiting)
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u.\n", s_uFrame);
        }
        else if (rxEvent.eWhat == eCommand::WaitState)
        {
            const bool bOther = rxEvent.iDy != 0;
            Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
            const s32 iState = GLYNT_RunReport::GetPlayerState(bOther, uPlayer);
            const bool bWasWaiting = s_bWaiting;
            // The other player's state is not waited for once he has left (this machine knows no other player), nor
            // once a score has ended the play (the awards, the scoreboard: he comes into play no more).
            const bool bGone = bOther && (iState < 0 || RunScript_ScoreEndedPlay());
            s_bWaiting = !bGone && !(bOther ? s_xOtherStates : s_xOwnStates).Meet(rxEvent.iCode);
            if (s_bWaiting)
            {
                if (!bWasWaiting)
                    Tevra_PlatformLogfile::DebugPrintf("Input script waits at frame %u for %s player to be in state %d.\n",
                                                       s_uFrame, bOther ? "the other" : "its own", rxEvent.iCode);
                return;
            }
            if (bGone)
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: no other player.\n", s_uFrame);
            else
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: player %u in state %d.\n", s_uFrame,
                                                   static_cast<u32>(uPlayer), rxEvent.iCode);
        }
        else if (rxEvent.eWhat == eCommand::AimOther)
        {
            // The view turns a step each frame, as a player's hand would, until it points at the other player.
            s32 iDx = 0;
            s32 iDy = 0;
            const bool bOther = GLYNT_RunReport::AimAtOther(iDx, iDy);
            Tevra_Guid uOther = TEVRA_GUID_UNREGISTERED;
            // A player who has left cannot be aimed at, nor anyone once the play is over (the awards, the
            // scoreboard): the script goes on. One who is down in play is waited for.
            const bool bPlayOver = GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING;
            const bool bGone = !bOther && (bPlayOver || GLYNT_RunReport::GetPlayerState(true, uOther) < 0);
            if (bGone)
                Tevra_PlatformLogfile::DebugPrintf("Input script at frame %u: no other player to aim at.\n", s_uFrame);
            s_bWaiting = !bGone && (!bOther || iDx != 0 || iDy != 0);
            if (s_bWaiting)
            {
                if (iDx != 0 || iDy != 0)
                {
                    ScriptEvent xStep;
                    xStep.uFrame = s_uFrame;
                    xStep.eWhat = eCommand::Move;
                    xStep.iCode = iDx;
                    xStep.iDy = iDy;
                    FeedEvent(xStep);
                }
                return;
            }
        }
        else if (rxEvent.eWhat == eCommand::WaitHurt)
        {
            // Until this machine's own player has lost health, or armour since the wait began (armour takes a
            // hit before health does), or has none to show, as when he is gone.
            const bool bWasWaiting = s_bWaiting;
            f32 fHealth = 0.0f;
            f32 fArmour = 0.0f;
            const bool bShown = GLYNT_RunReport::GetOwnHealth(fHealth, fArmour);
            if (!bWasWaiting)
                s_fArmourAtWait = fArmour;
            s_bWaiting = bShown && !(fHealth < GLYNT_RunReport::FULL_HEALTH) && !(fArmour < s_fArmourAtWait);
            if (s_bWaiting)
            {
                if (!bWasWaiting)
                    Tevra_PlatformLogfile::DebugPrintf("Input script waits at frame %u for its player to be hurt.\n",
                                                       s_uFrame);
                return;
            }
            // The frames held so far let a reader put the script's frames on the game's clock.
            Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: its player's health is %.2f, "
                                               "armour %.3f (waits have held %u frames).\n",
                                               s_uFrame, static_cast<double>(fHealth), static_cast<double>(fArmour),
                                               s_uHeldFrames);
        }
        else if (rxEvent.eWhat == eCommand::WaitFlashes || rxEvent.eWhat == eCommand::WaitDives)
        {
            // Until this machine has shown so many muzzle flashes of any actor's shots (others' bursts seen here),
            // or started playing so many dives and rolls of the level's soldiers.
            const bool bFlashes = rxEvent.eWhat == eCommand::WaitFlashes;
            const char* pcWhat = bFlashes ? "muzzle flashes" : "dives";
            const bool bWasWaiting = s_bWaiting;
            const u32 uShown =
                bFlashes ? GLYNT_Weapon_Fire_Effect::GetActorShotsShown() : GLYNT_RunReport::CountDivesShown();
            s_bWaiting = uShown < static_cast<u32>(rxEvent.iCode);
            if (s_bWaiting)
            {
                if (!bWasWaiting)
                    Tevra_PlatformLogfile::DebugPrintf("Input script waits at frame %u for %d %s.\n", s_uFrame,
                                                       rxEvent.iCode, pcWhat);
                return;
            }
            Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: %u %s shown.\n", s_uFrame, uShown,
                                               pcWhat);
        }
        else if (rxEvent.eWhat == eCommand::WaitOtherMoved || rxEvent.eWhat == eCommand::WaitOtherNear ||
                 rxEvent.eWhat == eCommand::WaitOtherStill || rxEvent.eWhat == eCommand::WaitOtherGone ||
                 rxEvent.eWhat == eCommand::WaitFile)
        {
            const bool bWasWaiting = s_bWaiting;
            Tevra_Guid uOther = TEVRA_GUID_UNREGISTERED;
            // Where the other player stands is not waited for once he has left, nor once a score has ended the play.
            const bool bGone = rxEvent.eWhat != eCommand::WaitFile &&
                               (GLYNT_RunReport::GetPlayerState(true, uOther) < 0 || RunScript_ScoreEndedPlay());
            bool bMet = bGone;
            f32 fRange = 0.0f;
            if (rxEvent.eWhat == eCommand::WaitOtherMoved)
                bMet = bMet || s_xOtherWhere.Moved() >= rxEvent.fMetres;
            else if (rxEvent.eWhat == eCommand::WaitOtherNear)
                bMet = bMet || (GLYNT_RunReport::GetOtherRange(fRange) && fRange <= rxEvent.fMetres);
            else if (rxEvent.eWhat == eCommand::WaitOtherStill)
                bMet = bMet || s_xOtherWhere.uFramesOnSpot >= STILL_FRAMES;
            else if (rxEvent.eWhat == eCommand::WaitFile)
                bMet = std::ifstream(s_xShotFolder + "/" + rxEvent.xName).good();
            s_bWaiting = !bMet;
            if (s_bWaiting)
            {
                if (!bWasWaiting)
                    Tevra_PlatformLogfile::DebugPrintf("Input script waits at frame %u (line %u: %s).\n", s_uFrame,
                                                       rxEvent.uLine, rxEvent.xText.c_str());
                return;
            }
            if (bGone)
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: no other player.\n", s_uFrame);
            else if (rxEvent.eWhat == eCommand::WaitFile)
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: \"%s\" is there.\n", s_uFrame,
                                                   rxEvent.xName.c_str());
            else if (rxEvent.eWhat == eCommand::WaitOtherNear)
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: player %u stands %.2f m away.\n",
                                                   s_uFrame, static_cast<u32>(s_xOtherWhere.uPlayer),
                                                   static_cast<double>(fRange));
            else
                Tevra_PlatformLogfile::DebugPrintf("Input script goes on at frame %u: player %u at %.2f %.2f, %.2f m "
                                                   "from where he was first seen, there for %u frames.\n",
                                                   s_uFrame, static_cast<u32>(s_xOtherWhere.uPlayer),
                                                   static_cast<double>(s_xOtherWhere.fX),
                                                   static_cast<double>(s_xOtherWhere.fZ),
                                                   static_cast<double>(s_xOtherWhere.Moved()),
                                                   s_xOtherWhere.uFramesOnSpot);
        }
        FeedEvent(rxEvent);
        ++s_uNext;
    }
}

void GLYNT_ScriptedRun::ReportUnfinished(const char* pcWhy)
{
    if (!s_bLoaded || s_uNext >= s_xEvents.size())
        return;
    if (!s_bStarted)
    {
        Tevra_PlatformLogfile::DebugPrintf("Input script: %s before the game played (the script never started).\n",
                                           pcWhy);
        return;
    }
    const ScriptEvent& rxEvent = s_xEvents[s_uNext];
    if (!s_bWaiting)
    {
        Tevra_PlatformLogfile::DebugPrintf("Input script: %s at frame %u, before line %u (%s).\n", pcWhy, s_uFrame,
                                           rxEvent.uLine, rxEvent.xText.c_str());
        return;
    }
    // What the wait saw last.
    char acSeen[256] = "";
    const bool bOther = rxEvent.iDy != 0;
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    switch (rxEvent.eWhat)
    {
    case eCommand::WaitPlayers:
        std::snprintf(acSeen, sizeof(acSeen), "this machine knew %u live players", GLYNT_RunReport::CountLivePlayers());
        break;
    case eCommand::WaitSessions:
        std::snprintf(acSeen, sizeof(acSeen), "the network-game menu had found %u games",
                      Tevra_Network_Session_System::GetNumberOfSessions());
        break;
    case eCommand::WaitState:
    {
        const s32 iState = GLYNT_RunReport::GetPlayerState(bOther, uPlayer);
        std::string xStates;
        for (s32 iSeen : (bOther ? s_xOtherStates : s_xOwnStates).xStates)
            xStates += " " + std::to_string(iSeen);
        std::snprintf(acSeen, sizeof(acSeen), "%s player %u was in state %d (states seen since the script started:%s)",
                      bOther ? "the other" : "its own", static_cast<u32>(uPlayer), static_cast<int>(iState),
                      xStates.c_str());
        break;
    }
    case eCommand::AimOther:
    {
        s32 iDx = 0;
        s32 iDy = 0;
        if (GLYNT_RunReport::AimAtOther(iDx, iDy))
            std::snprintf(acSeen, sizeof(acSeen), "the view was %d, %d counts off the other player",
                          static_cast<int>(iDx), static_cast<int>(iDy));
        else
            std::snprintf(acSeen, sizeof(acSeen), "no other player was alive");
        break;
    }
    case eCommand::WaitOtherNear:
    {
        f32 fRange = 0.0f;
        if (GLYNT_RunReport::GetOtherRange(fRange))
            std::snprintf(acSeen, sizeof(acSeen), "the other player stood %.2f m away", static_cast<double>(fRange));
        else
            std::snprintf(acSeen, sizeof(acSeen), "this machine showed no other player beside its own");
        break;
    }
    case eCommand::WaitOtherMoved:
    case eCommand::WaitOtherStill:
    case eCommand::WaitOtherGone:
        std::snprintf(acSeen, sizeof(acSeen),
                      "the other player %u stood at %.2f %.2f, %.2f m from where he was first seen, there for %u "
                      "frames",
                      static_cast<u32>(s_xOtherWhere.uPlayer), static_cast<double>(s_xOtherWhere.fX),
                      static_cast<double>(s_xOtherWhere.fZ), static_cast<double>(s_xOtherWhere.Moved()),
                      s_xOtherWhere.uFramesOnSpot);
        break;
    case eCommand::WaitHurt:
    {
        f32 fHealth = 0.0f;
        f32 fArmour = 0.0f;
        GLYNT_RunReport::GetOwnHealth(fHealth, fArmour);
        std::snprintf(acSeen, sizeof(acSeen), "its player's health was %.2f, armour %.3f (%.3f when the wait began)",
                      static_cast<double>(fHealth), static_cast<double>(fArmour),
                      static_cast<double>(s_fArmourAtWait));
        break;
    }
    case eCommand::WaitFlashes:
        std::snprintf(acSeen, sizeof(acSeen), "%u muzzle flashes were shown",
                      GLYNT_Weapon_Fire_Effect::GetActorShotsShown());
        break;
    case eCommand::WaitDives:
        std::snprintf(acSeen, sizeof(acSeen), "%u dives were shown", GLYNT_RunReport::CountDivesShown());
        break;
    case eCommand::WaitFile:
        std::snprintf(acSeen, sizeof(acSeen), "there was no \"%s\" in \"%s\"", rxEvent.xName.c_str(),
                      s_xShotFolder.c_str());
        break;
    default:
        break;
    }
    Tevra_PlatformLogfile::DebugPrintf("Input script: %s at frame %u while line %u (%s) waited: %s.\n", pcWhy, s_uFrame,
                                       rxEvent.uLine, rxEvent.xText.c_str(), acSeen);
}

void GLYNT_ScriptedRun::SaveFrame()
{
    if (!s_bStarted)
        return;
    // Only what Feed has reached: a frame held by a wait saves nothing beyond the wait.
    while (s_uNextShot < s_uNext)
    {
        const ScriptEvent& rxEvent = s_xEvents[s_uNextShot++];
        if (rxEvent.eWhat != eCommand::Shot)
            continue;
        const u32 uWidth = Tevra_Direct3D::GetBackBufferWidth();
        const u32 uHeight = Tevra_Direct3D::GetBackBufferHeight();
        std::vector<u8> xRGBA(static_cast<std::size_t>(uWidth) * uHeight * 4);
        const std::string xPath = s_xShotFolder + "/" + rxEvent.xName + ".png";
        if (!xRGBA.empty() && Tevra_Platform_ScreenShot_System::ReadFrame(xRGBA.data(), uWidth, uHeight) &&
            Tevra_PNGWriter::Write(xPath.c_str(), uWidth, uHeight, xRGBA.data()))
            Tevra_PlatformLogfile::DebugPrintf("Frame %u saved as %s\n", s_uFrame, xPath.c_str());
        else
            Tevra_PlatformLogfile::DebugPrintf("Frame %u could not be saved as %s\n", s_uFrame, xPath.c_str());
    }
}

void GLYNT_ScriptedRun::Unload()
{
    if (s_bLoaded)
        Tevra_Platform_ScreenShot_System::SetFrameHook(nullptr);
    s_bLoaded = false;
    s_bStarted = false;
    s_bWaiting = false;
    s_uFrame = 0;
    s_bSkipArmed = false;
    GLYNT_CutsceneHooks::SetSkipAsTheyStart(false);
    s_uHeldFrames = 0;
    s_uNext = 0;
    s_uNextShot = 0;
    s_xEvents.clear();
    s_xShotFolder.clear();
    s_xOwnStates = StateHistory();
    s_xOtherStates = StateHistory();
    s_xOtherWhere = OtherWatch();
}
