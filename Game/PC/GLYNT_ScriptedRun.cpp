#include "Game/PC/GLYNT_ScriptedRun.h"

#include "Game/Independent/Core/GLYNT_Core.h"
#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Game/PC/GLYNT_RunReport.h"
#include "PC/Core/Tevra_Windows.h"
#include "PC/Debugging/Tevra_PlatformLogfile.h"
#include "PC/Rendering/Tevra_Direct3D.h"
#include "PC/Rendering/Tevra_PNGWriter.h"
#include "PC/Rendering/Tevra_Platform_ScreenShot_System.h"

#include <SDL.h>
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
    WaitState,
};

struct ScriptEvent
{
    u32 uFrame = 0;
    eCommand eWhat = eCommand::Quit;
    s32 iCode = 0; // scancode, SDL button or wheel notches; dx for a move; the players or player state a wait asks for
    s32 iDy = 0;   // dy for a move; for a state wait, 1 when it is the other player's state
    bool bDown = false;
    std::string xName; // the picture's name
};

constexpr u32 MAX_SHOT_NAME = 64;
constexpr long MAX_PLAYER_STATE = 8;

bool s_bLoaded = false;
bool s_bStarted = false;
bool s_bWaiting = false; // a wait holds the frame count where it stands
u32 s_uFrame = 0;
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

    std::string xFirst;
    std::string xSecond;
    xWords >> xFirst;
    if (xCommand == "wait" && xFirst == "other")
    {
        // The other player's state: the rest of the line reads as for this machine's own player.
        rxEvent.iDy = 1;
        xWords >> xFirst;
        if (xFirst != "state")
        {
            rxWhy = "a wait for the other player is \"wait other state <s>\"";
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
        rxWhy = "a wait is \"wait players <n>\" with 1 to 32 players, or \"wait [other] state <s>\" with a player "
                "state 0 to 8";
        return false;
    }
    if (xCommand == "aim")
    {
        if (xFirst != "other" || !xSecond.empty())
        {
            rxWhy = "an aim is \"aim other\"";
            return false;
        }
        rxEvent.eWhat = eCommand::AimOther;
        return true;
    }
    if (xCommand == "report" || xCommand == "quit" || xCommand == "close")
    {
        if (!xFirst.empty())
        {
            rxWhy = "\"" + xCommand + "\" takes nothing more";
            return false;
        }
        rxEvent.eWhat = xCommand == "report" ? eCommand::Report : xCommand == "quit" ? eCommand::Quit : eCommand::Close;
        return true;
    }
    rxWhy = "\"" + xCommand + "\" is no command (key, button, move, wheel, shot, report, wait, aim, quit, close)";
    return false;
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
    case eCommand::Close:
        // What the window's close box sends: the quit event goes through the window's own pump next frame.
        xEvent.type = SDL_QUIT;
        SDL_PushEvent(&xEvent);
        break;
    case eCommand::Shot:
        break; // taken by the frame hook once the frame is drawn
    case eCommand::WaitPlayers:
    case eCommand::AimOther:
    case eCommand::WaitState:
        break; // held in Feed until the players are there, the aim is taken or the state is reached
    }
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
        if (!xEvents.empty() && xEvent.uFrame < xEvents.back().uFrame)
            return Refuse(pcScriptPath, uLine, "the frame numbers go down");
        xEvents.push_back(std::move(xEvent));
    }
    if (xIn.bad())
        return Refuse(pcScriptPath, uLine, "the file cannot be read to its end");
    s_xEvents = std::move(xEvents);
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
    if (!s_bStarted)
    {
        if (GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING)
            return;
        s_bStarted = true;
        s_uFrame = 0;
        Tevra_PlatformLogfile::DebugPrintf("Input script started.\n");
    }
    else if (!s_bWaiting)
    {
        ++s_uFrame;
    }
    s_xOwnStates.Watch(false, s_uFrame);
    s_xOtherStates.Watch(true, s_uFrame);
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
        else if (rxEvent.eWhat == eCommand::WaitState)
        {
            const bool bOther = rxEvent.iDy != 0;
            Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
            const s32 iState = GLYNT_RunReport::GetPlayerState(bOther, uPlayer);
            const bool bWasWaiting = s_bWaiting;
            // The other player's state is not waited for once he has left (this machine knows no other player).
            const bool bGone = bOther && iState < 0;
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
            // A player who has left cannot be aimed at: the script goes on. One who is down is waited for.
            const bool bGone = !bOther && GLYNT_RunReport::GetPlayerState(true, uOther) < 0;
            if (bGone)
                Tevra_PlatformLogfile::DebugPrintf("Input script at frame %u: no other player to aim at.\n", s_uFrame);
            s_bWaiting = !bGone && (!bOther || iDx != 0 || iDy != 0);
            if (s_bWaiting)
            {
                if (iDx != 0 || iDy != 0)
                    FeedEvent(ScriptEvent{s_uFrame, eCommand::Move, iDx, iDy, false, std::string()});
                return;
            }
        }
        FeedEvent(rxEvent);
        ++s_uNext;
    }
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
    s_uNext = 0;
    s_uNextShot = 0;
    s_xEvents.clear();
    s_xShotFolder.clear();
    s_xOwnStates = StateHistory();
    s_xOtherStates = StateHistory();
}
