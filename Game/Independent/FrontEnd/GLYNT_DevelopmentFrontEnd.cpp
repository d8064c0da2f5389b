#include "Game/Independent/FrontEnd/GLYNT_DevelopmentFrontEnd.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network_Session_System.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_MousePointer.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL.h"

#include <cstdio>

namespace
{
using DFE = GLYNT_DevelopmentFrontEnd;

// Keys, by the engine's codes.
constexpr u32 DFE_KEY_A = 'a';
constexpr u32 DFE_KEY_D = 'd';
constexpr u32 DFE_KEY_S = 's';
constexpr u32 DFE_KEY_W = 'w';
constexpr u32 DFE_KEY_F4 = 371;
constexpr u32 DFE_KEY_MOUSE_RIGHT = 426;
constexpr u32 DFE_PAD_BUTTON_0 = Tevra_Input::KEY_JOYSTICK_BUTTON_0;

struct DfeCountRange
{
    s32 iMin;
    s32 iMax;
};
constexpr DfeCountRange DFE_COUNT_RANGES[DFE::NUM_MODES] = {{1, 1}, {2, 2}, {2, 4}, {2, 32}, {1, 1}, {1, 32}, {0, 0}};
constexpr s32 DFE_SUB_MODE_CATEGORIES[DFE::NUM_SUB_MODES] = {GLYNT_GAME_TYPE_SINGLEPLAYER, GLYNT_GAME_TYPE_DM,
                                                             GLYNT_GAME_TYPE_TDM};
// The core's game type a sub-mode sets as it is stepped.
constexpr s32 DFE_SUB_MODE_GAME_TYPES[DFE::NUM_SUB_MODES] = {GLYNT_GAME_TYPE_COOP, GLYNT_GAME_TYPE_DM,
                                                             GLYNT_GAME_TYPE_TDM};
constexpr const char* DFE_MODE_NAMES[DFE::NUM_MODES] = {
    "SINGLE PLAYER",       "CO-OP SPLIT SCREEN", "SPLIT SCREEN", "HOST A NETWORK GAME",
    "JOIN A NETWORK GAME", "DEDICATED HOST",     "FRONT END"};

// Row bands for the mouse (top and height, fractions of the screen), where the rows are drawn.
struct DfeBand
{
    f32 fTop;
    f32 fHeight;
};
constexpr DfeBand DFE_ROW_BANDS[DFE::NUM_ROWS] = {{0.18f, 0.045f}, {0.245f, 0.045f}, {0.4f, 0.09f},  {0.31f, 0.045f},
                                                  {0.51f, 0.045f}, {0.58f, 0.045f},  {0.67f, 0.045f}};

constexpr u32 DFE_COLOUR_SELECTED = 0xFFFFFFFFu;
constexpr u32 DFE_COLOUR_SELECTABLE = 0xFFB0B0B0u;
constexpr u32 DFE_COLOUR_UNSELECTABLE = 0xFF505050u;
constexpr u32 DFE_COLOUR_SHADOW = 0xFF000000u;
constexpr u32 DFE_COLOUR_BACKGROUND = 0xFF14202Au;
constexpr u32 DFE_COLOUR_PANEL = 0xFF0C1219u;
constexpr u32 DFE_TEXT_FLAGS = Tevra_Font_System::FLAG_SCREEN_FRACTIONS | Tevra_Font_System::FLAG_CENTRE;
constexpr f32 DFE_SHADOW_OFFSET = 0.003f;

struct DfeState
{
    s32 iMode = DFE::MODE_LOCAL;
    s32 iSubMode = 2;
    s32 iCount = 1;
    s32 iLevelIndex = 0;
    s32 iSession = -1;
    s32 iRow = DFE::ROW_NONE;
    bool bDone = false;
    bool bUseRealFrontEnd = false;
    bool bQuitChosen = false;
    bool bSearching = false;
    bool bInitialised = false;
};
DfeState s_xDfeState;

bool DfeStartBrowser()
{
    return Tevra_Network_Session_System::Init();
}
const Tevra_Network_Session* DfeGetBrowsedSession(u32 uIndex)
{
    return uIndex < Tevra_Network_Session_System::GetNumberOfSessions()
               ? Tevra_Network_Session_System::GetSession(uIndex)
               : nullptr;
}
DFE::SessionHooks DfeDefaultSessionHooks()
{
    DFE::SessionHooks xHooks;
    xHooks.pfnStart = &DfeStartBrowser;
    xHooks.pfnStop = &Tevra_Network_Session_System::Shutdown;
    xHooks.pfnUpdate = &Tevra_Network_Session_System::Update;
    xHooks.pfnGetCount = &Tevra_Network_Session_System::GetNumberOfSessions;
    xHooks.pfnGetSession = &DfeGetBrowsedSession;
    return xHooks;
}
DFE::SessionHooks s_xDfeSessionHooks = DfeDefaultSessionHooks();

s32 DfeWrap(s32 iValue, s32 iMin, s32 iMax)
{
    if (iValue < iMin)
        return iMax;
    return iValue > iMax ? iMin : iValue;
}

// ---- Found games ----
void DfeStartSearch()
{
    if (s_xDfeState.bSearching)
        return;
    s_xDfeState.bSearching = s_xDfeSessionHooks.pfnStart && s_xDfeSessionHooks.pfnStart();
    if (!s_xDfeState.bSearching)
        Tevra_PlatformLogfile::DebugOutput("The search for network games could not start.\n");
}

void DfeStopSearch()
{
    if (s_xDfeState.bSearching && s_xDfeSessionHooks.pfnStop)
        s_xDfeSessionHooks.pfnStop();
    s_xDfeState.bSearching = false;
    s_xDfeState.iSession = -1;
}

u32 DfeSessionCount()
{
    return s_xDfeState.bSearching && s_xDfeSessionHooks.pfnGetCount ? s_xDfeSessionHooks.pfnGetCount() : 0;
}

const Tevra_Network_Session* DfeChosenSession()
{
    if (s_xDfeState.iSession < 0 || static_cast<u32>(s_xDfeState.iSession) >= DfeSessionCount() ||
        !s_xDfeSessionHooks.pfnGetSession)
        return nullptr;
    return s_xDfeSessionHooks.pfnGetSession(static_cast<u32>(s_xDfeState.iSession));
}

// The game record a host sent with its answer, when it is the game's own.
bool DfeReadSessionRecord(const Tevra_Network_Session& rxSession, GLYNT_NetworkSession& rxRecord)
{
    if (!rxSession.GetSessionData() || rxSession.GetSessionDataSize() != GLYNT_NetworkSession::SIZE)
        return false;
    rxRecord = GLYNT_NetworkSession::FromBytes(rxSession.GetSessionData(), rxSession.GetSessionDataSize());
    return true;
}

// ---- Levels ----
bool DfeIsLevelSelectable(const GLYNT_Mission* pxMission)
{
    // The front end's own level is no game to start.
    return pxMission && pxMission != GLYNT_Mission_Table::FindMissionByName("FrontEnd");
}

const GLYNT_Mission* DfeLevelAt(s32 iIndex)
{
    const s32 eCategory = DFE::GetCategory();
    const u32 uCount = GLYNT_Mission_Table::GetNumMissions(eCategory);
    if (iIndex < 0 || static_cast<u32>(iIndex) >= uCount)
        return nullptr;
    return GLYNT_Mission_Table::GetMission(eCategory, static_cast<u32>(iIndex));
}

// Steps through the category's levels to the next selectable one (iStep 0 takes the present one if it is); the
// found level becomes the core's current mission. A category without one is reported and left at none: the
// stepping ends after one round.
void DfeStepLevel(s32 iStep)
{
    const s32 eCategory = DFE::GetCategory();
    const s32 iCount = static_cast<s32>(GLYNT_Mission_Table::GetNumMissions(eCategory));
    if (iCount > 0)
    {
        s32 iIndex = s_xDfeState.iLevelIndex < 0 || s_xDfeState.iLevelIndex >= iCount ? 0 : s_xDfeState.iLevelIndex;
        for (s32 i = 0; i <= iCount; ++i)
        {
            if (i > 0 || iStep != 0)
                iIndex = ((iIndex + (iStep < 0 ? -1 : 1)) % iCount + iCount) % iCount;
            if (DfeIsLevelSelectable(DfeLevelAt(iIndex)))
            {
                s_xDfeState.iLevelIndex = iIndex;
                GLYNT_Core_Data::Get().SetCurrentMission(DfeLevelAt(iIndex));
                return;
            }
        }
    }
    s_xDfeState.iLevelIndex = -1;
    Tevra_PlatformLogfile::DebugPrintf("The game type %s has no level to play.\n",
                                       GLYNT_GetGameTypeShortName(eCategory));
}

bool DfeIsSubModeAvailable(s32 iSubMode)
{
    const s32 eCategory = DFE_SUB_MODE_CATEGORIES[iSubMode];
    for (u32 u = 0; u < GLYNT_Mission_Table::GetNumMissions(eCategory); ++u)
        if (DfeIsLevelSelectable(GLYNT_Mission_Table::GetMission(eCategory, u)))
            return true;
    return false;
}

// ---- Steps of the rows' values ----
void DfeSetMode(s32 iMode)
{
    const bool bWasJoin = s_xDfeState.iMode == DFE::MODE_JOIN;
    s_xDfeState.iMode = iMode;
    s_xDfeState.iCount = DFE_COUNT_RANGES[iMode].iMax;
    s_xDfeState.iLevelIndex = 0;
    GLYNT_Core_Data::Get().SetPerPlayerSettings(iMode == DFE::MODE_LOCAL_COOP || iMode == DFE::MODE_LOCAL_SPLIT);
    if (bWasJoin && iMode != DFE::MODE_JOIN)
        DfeStopSearch();
    if (iMode == DFE::MODE_JOIN)
        DfeStartSearch();
    if (iMode != DFE::MODE_JOIN && iMode != DFE::MODE_FRONT_END)
        DfeStepLevel(0);
}

void DfeStepSubMode(s32 iStep)
{
    for (s32 i = 0; i < DFE::NUM_SUB_MODES; ++i)
    {
        const s32 iNext = DfeWrap(s_xDfeState.iSubMode + iStep, 0, DFE::NUM_SUB_MODES - 1);
        s_xDfeState.iSubMode = iNext;
        if (DfeIsSubModeAvailable(iNext))
            break;
    }
    GLYNT_Core_Data::Get().SetGameType(DFE_SUB_MODE_GAME_TYPES[s_xDfeState.iSubMode]);
    s_xDfeState.iLevelIndex = 0;
    DfeStepLevel(0);
}

void DfeStepRow(s32 iStep)
{
    switch (s_xDfeState.iRow)
    {
    case DFE::ROW_MODE:
        DfeSetMode(DfeWrap(s_xDfeState.iMode + iStep, 0, DFE::NUM_MODES - 1));
        break;
    case DFE::ROW_SUB_MODE:
        DfeStepSubMode(iStep);
        break;
    case DFE::ROW_LEVEL:
        DfeStepLevel(iStep);
        break;
    case DFE::ROW_COUNT:
    {
        const DfeCountRange& rxRange = DFE_COUNT_RANGES[s_xDfeState.iMode];
        s_xDfeState.iCount = DfeWrap(s_xDfeState.iCount + iStep, rxRange.iMin, rxRange.iMax);
        break;
    }
    case DFE::ROW_SESSION:
        s_xDfeState.iSession = DfeWrap(s_xDfeState.iSession + iStep, -1, static_cast<s32>(DfeSessionCount()) - 1);
        break;
    default:
        break;
    }
}

void DfeQuit()
{
    s_xDfeState.bQuitChosen = true;
    s_xDfeState.bDone = true;
}

// PLAY: the core data takes the game to start.
void DfePlay()
{
    const s32 iMode = s_xDfeState.iMode;
    if (iMode == DFE::MODE_FRONT_END)
    {
        s_xDfeState.bUseRealFrontEnd = true;
        s_xDfeState.bDone = true;
        return;
    }
    const Tevra_Network_Session* pxSession = nullptr;
    if (iMode == DFE::MODE_JOIN)
    {
        if (s_xDfeState.iSession < 0)
            return;
        pxSession = DfeChosenSession();
        if (!pxSession)
        {
            Tevra_PlatformLogfile::DebugOutput("invalid session index\n");
            return;
        }
    }
    const GLYNT_Mission* pxLevel = iMode == DFE::MODE_JOIN ? nullptr : DfeLevelAt(s_xDfeState.iLevelIndex);
    if (iMode != DFE::MODE_JOIN && !DfeIsLevelSelectable(pxLevel))
    {
        Tevra_PlatformLogfile::DebugOutput("There is no level to play.\n");
        return;
    }

    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    const bool bLocal = iMode <= DFE::MODE_LOCAL_SPLIT;
    u32 uLocalPlayers = bLocal ? static_cast<u32>(s_xDfeState.iCount) : (iMode == DFE::MODE_DEDICATED ? 0u : 1u);
    if (uLocalPlayers > GLYNT_Core_Data::MAX_DRAWN_LOCAL_PLAYERS)
    {
        // Several players on one machine would need split views, which this machine does not draw: the game
        // starts with the first of them rather than stopping on the renderer's single view.
        Tevra_PlatformLogfile::DebugPrintf("Split views are not drawn here: the game starts with one player of the %u "
                                           "chosen.\n",
                                           uLocalPlayers);
        uLocalPlayers = GLYNT_Core_Data::MAX_DRAWN_LOCAL_PLAYERS;
    }
    rxData.SetNumLocalPlayers(uLocalPlayers);
    rxData.SetMaxPlayers(bLocal || iMode == DFE::MODE_JOIN ? 32u : static_cast<u32>(s_xDfeState.iCount));
    s32 eGameType = DFE::GetCategory();
    if (pxSession)
    {
        // The host's game: its level and game type, as its answer named them.
        GLYNT_NetworkSession xRecord;
        if (DfeReadSessionRecord(*pxSession, xRecord))
        {
            pxLevel = GLYNT_Mission_Table::FindMission(xRecord.GetMission());
            if (xRecord.GetGameType() < static_cast<u32>(GLYNT_GAME_TYPE_INVALID))
                eGameType = static_cast<s32>(xRecord.GetGameType());
        }
        const u32 uAddress = pxSession->GetHostAddress();
        char acAddress[32];
        std::snprintf(
            acAddress, sizeof(acAddress), "%u.%u.%u.%u:%d", static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 0)),
            static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 1)),
            static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 2)),
            static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 3)), static_cast<int>(pxSession->GetHostPort()));
        rxData.RequestJoin(acAddress);
        // The terminal says which game is joined, as the menu showed it.
        char16_t awcRow[DFE::SESSION_ROW_CHARS];
        DFE::FormatSessionRow(pxSession, awcRow, DFE::SESSION_ROW_CHARS);
        char acRow[DFE::SESSION_ROW_CHARS];
        u32 u = 0;
        for (; awcRow[u] != 0 && u + 1 < DFE::SESSION_ROW_CHARS; ++u)
            acRow[u] = awcRow[u] < 128 ? static_cast<char>(awcRow[u]) : '?';
        acRow[u] = '\0';
        Tevra_PlatformLogfile::DebugPrintf("Joining %s at %s\n", acRow, acAddress);
        rxData.ClearStartRequested();
    }
    rxData.SetGameType(eGameType);
    rxData.SetCurrentMission(pxLevel);
    rxData.SetHost(iMode != DFE::MODE_JOIN);
    rxData.SetNetworkGame(!bLocal);
    s_xDfeState.bDone = true;
}

// ---- Input ----
bool DfePressed(u32 uKey)
{
    return Tevra_Input::IsKeyNewlyPressed(uKey);
}

bool DfeIsMouseOver(s32 iRow)
{
    f32 fX = 0.0f;
    f32 fY = 0.0f;
    Tevra_MousePointer::GetNormalisedPosition(fX, fY);
    return fY >= DFE_ROW_BANDS[iRow].fTop && fY < DFE_ROW_BANDS[iRow].fTop + DFE_ROW_BANDS[iRow].fHeight;
}

void DfeMoveSelection(s32 iStep)
{
    s32 iRow = s_xDfeState.iRow;
    if (iRow == DFE::ROW_NONE)
        iRow = iStep > 0 ? DFE::NUM_ROWS - 1 : 0;
    for (s32 i = 0; i < DFE::NUM_ROWS; ++i)
    {
        iRow = DfeWrap(iRow + iStep, 0, DFE::NUM_ROWS - 1);
        if (DFE::IsRowSelectable(iRow))
        {
            s_xDfeState.iRow = iRow;
            return;
        }
    }
}

void DfeHandleInput()
{
    Tevra_MousePointer::Update();
    if (DfePressed(DFE_KEY_W) || DfePressed(Tevra_Input::KEY_UP) || DfePressed(Tevra_Input::KEY_HAT_UP))
        DfeMoveSelection(-1);
    else if (DfePressed(DFE_KEY_S) || DfePressed(Tevra_Input::KEY_DOWN_ARROW) || DfePressed(Tevra_Input::KEY_HAT_DOWN))
        DfeMoveSelection(+1);

    const bool bMouseActive = Tevra_MousePointer::GetIdleTime() < DFE::MOUSE_ACTIVE_SECONDS;
    s32 iRowUnderMouse = DFE::ROW_NONE;
    for (s32 iRow = 0; iRow < DFE::NUM_ROWS; ++iRow)
        if (DFE::IsRowSelectable(iRow) && DfeIsMouseOver(iRow))
            iRowUnderMouse = iRow;
    if (bMouseActive && iRowUnderMouse != DFE::ROW_NONE)
        s_xDfeState.iRow = iRowUnderMouse;

    if (DfePressed(DFE_KEY_A) || DfePressed(Tevra_Input::KEY_LEFT) || DfePressed(DFE_KEY_MOUSE_RIGHT) ||
        DfePressed(Tevra_Input::KEY_HAT_LEFT))
        DfeStepRow(-1);
    else if (DfePressed(DFE_KEY_D) || DfePressed(Tevra_Input::KEY_RIGHT) || DfePressed(Tevra_Input::KEY_HAT_RIGHT))
        DfeStepRow(+1);

    const bool bAlt =
        Tevra_Input::GetKeyState(Tevra_Input::KEY_LEFT_ALT) || Tevra_Input::GetKeyState(Tevra_Input::KEY_RIGHT_ALT);
    if (DfePressed(Tevra_Input::KEY_ESCAPE) || (bAlt && DfePressed(DFE_KEY_F4)))
    {
        DfeQuit();
        return;
    }
    const bool bEnter = DfePressed(Tevra_Input::KEY_ENTER) || DfePressed(DFE_PAD_BUTTON_0);
    const bool bClick = DfePressed(Tevra_Input::KEY_MOUSE_BUTTON_0) && iRowUnderMouse == s_xDfeState.iRow;
    if (s_xDfeState.iRow == DFE::ROW_PLAY && (bEnter || bClick))
        DfePlay();
    else if (s_xDfeState.iRow == DFE::ROW_QUIT && (bEnter || bClick))
        DfeQuit();
}

// Each frame: the found game stays within the games found, and in mode 4 the chosen game's type gives the
// sub-mode.
void DfeUpdateRows()
{
    const s32 iFound = static_cast<s32>(DfeSessionCount());
    if (s_xDfeState.iSession >= iFound)
        s_xDfeState.iSession = iFound - 1;
    if (s_xDfeState.iMode != DFE::MODE_JOIN)
        return;
    const Tevra_Network_Session* pxSession = DfeChosenSession();
    GLYNT_NetworkSession xRecord;
    if (!pxSession || !DfeReadSessionRecord(*pxSession, xRecord))
        return;
    switch (xRecord.GetGameType())
    {
    case GLYNT_GAME_TYPE_COOP:
        s_xDfeState.iSubMode = 0;
        break;
    case GLYNT_GAME_TYPE_DM:
        s_xDfeState.iSubMode = 1;
        break;
    case GLYNT_GAME_TYPE_TDM:
        s_xDfeState.iSubMode = 2;
        break;
    default:
        // Another rules set: joining still plays what the host plays.
        break;
    }
}

// ---- Drawing ----
void DfeWiden(const char* pcText, char16_t* pwcText, u32 uSize)
{
    u32 u = 0;
    for (; pcText && pcText[u] != '\0' && u + 1 < uSize; ++u)
        pwcText[u] = static_cast<unsigned char>(pcText[u]);
    pwcText[u] = 0;
}

void DfeDrawLine(const char16_t* pwcText, f32 fY, f32 fScale, u32 uColour)
{
    Tevra_Font_System::RenderText(pwcText, nullptr, 0.5f + DFE_SHADOW_OFFSET, fY + DFE_SHADOW_OFFSET, 0.0f, fScale,
                                  DFE_COLOUR_SHADOW, DFE_TEXT_FLAGS);
    Tevra_Font_System::RenderText(pwcText, nullptr, 0.5f, fY, 0.0f, fScale, uColour, DFE_TEXT_FLAGS);
}

void DfeDrawNarrowLine(const char* pcText, f32 fY, f32 fScale, u32 uColour)
{
    char16_t awcText[DFE::SESSION_ROW_CHARS];
    DfeWiden(pcText, awcText, DFE::SESSION_ROW_CHARS);
    DfeDrawLine(awcText, fY, fScale, uColour);
}

u32 DfeRowColour(s32 iRow)
{
    if (iRow == s_xDfeState.iRow)
        return DFE_COLOUR_SELECTED;
    return DFE::IsRowSelectable(iRow) ? DFE_COLOUR_SELECTABLE : DFE_COLOUR_UNSELECTABLE;
}

void DfeDraw()
{
    if (!Tevra_Platform_Render::HasDevice() || Tevra_Render::IsInFrame())
        return;
    Tevra_Render::BeginFrame();
    Tevra_Quad2D::FillScreen(DFE_COLOUR_BACKGROUND);
    const f32 fWidth = static_cast<f32>(Tevra_Render::GetScreenWidth());
    const f32 fHeight = static_cast<f32>(Tevra_Render::GetScreenHeight());
    Tevra_Quad2D xPanel = {};
    xPanel.SetRectangle(fWidth * 0.08f, fHeight * 0.15f, fWidth * 0.84f, fHeight * 0.6f);
    xPanel.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xPanel.SetColours(DFE_COLOUR_PANEL, DFE_COLOUR_PANEL, DFE_COLOUR_PANEL, DFE_COLOUR_PANEL);
    xPanel.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xPanel.m_iBlend = 1;
    xPanel.Render(true);
    Tevra_Direct3D::FlushPrimitiveBatches();

    const s32 iFont = GLYNT_Font_System::GetFont(1);
    if (iFont >= 0)
    {
        Tevra_Font_System::SelectFont(iFont);
        const f32 fScale = fWidth * 0.001f;
        char acLine[96];
        std::snprintf(acLine, sizeof(acLine), "MODE: %s", DFE_MODE_NAMES[s_xDfeState.iMode]);
        DfeDrawNarrowLine(acLine, DFE_ROW_BANDS[DFE::ROW_MODE].fTop, fScale, DfeRowColour(DFE::ROW_MODE));
        std::snprintf(acLine, sizeof(acLine), "GAME TYPE: %s", GLYNT_GetGameTypeName(DFE::GetCategory()));
        DfeDrawNarrowLine(acLine, DFE_ROW_BANDS[DFE::ROW_SUB_MODE].fTop, fScale, DfeRowColour(DFE::ROW_SUB_MODE));
        std::snprintf(acLine, sizeof(acLine),
                      s_xDfeState.iMode <= DFE::MODE_LOCAL_SPLIT ? "PLAYERS HERE: %d" : "PLAYER LIMIT: %d",
                      s_xDfeState.iCount);
        if (s_xDfeState.iMode != DFE::MODE_JOIN && s_xDfeState.iMode != DFE::MODE_FRONT_END)
            DfeDrawNarrowLine(acLine, DFE_ROW_BANDS[DFE::ROW_COUNT].fTop, fScale, DfeRowColour(DFE::ROW_COUNT));

        const u32 uLevelColour = DfeRowColour(DFE::ROW_LEVEL);
        DfeDrawNarrowLine("SELECT LEVEL", 0.4f, fScale, uLevelColour);
        if (const GLYNT_Mission* pxLevel = DFE::GetLevel())
        {
            const u32 uLanguage = GLYNT_Core_Data::Get().GetLanguage();
            const char16_t* pwcName =
                uLanguage < GLYNT_NUM_LANGUAGES ? pxLevel->m_apwszDisplayNames[uLanguage] : nullptr;
            if (pwcName)
                DfeDrawLine(pwcName, 0.445f, fScale, uLevelColour);
            else
                DfeDrawNarrowLine(pxLevel->m_strName.GetTextOrEmpty(), 0.445f, fScale, uLevelColour);
        }
        if (s_xDfeState.iMode == DFE::MODE_JOIN)
        {
            char16_t awcSession[DFE::SESSION_ROW_CHARS];
            DFE::FormatSessionRow(DfeChosenSession(), awcSession, DFE::SESSION_ROW_CHARS);
            if (s_xDfeState.iSession < 0 && DfeSessionCount() > 0)
            {
                std::snprintf(acLine, sizeof(acLine), "Games found: %u - choose one with Left and Right",
                              DfeSessionCount());
                DfeWiden(acLine, awcSession, DFE::SESSION_ROW_CHARS);
            }
            DfeDrawLine(awcSession, DFE_ROW_BANDS[DFE::ROW_SESSION].fTop, fScale * 0.8f,
                        DfeRowColour(DFE::ROW_SESSION));
        }
        DfeDrawNarrowLine("PLAY", 0.58f, fScale, DfeRowColour(DFE::ROW_PLAY));
        DfeDrawNarrowLine("QUIT", 0.67f, fScale, DfeRowColour(DFE::ROW_QUIT));
    }
    Tevra_Direct3D::FlushPrimitiveBatches();
    Tevra_MousePointer::Draw();
    Tevra_Direct3D::FlushPrimitiveBatches();
    Tevra_Render::EndFrame();
}
} // namespace

void GLYNT_DevelopmentFrontEnd::SetSessionHooks(const SessionHooks& rxHooks)
{
    s_xDfeSessionHooks = rxHooks;
}

void GLYNT_DevelopmentFrontEnd::ResetSessionHooks()
{
    s_xDfeSessionHooks = DfeDefaultSessionHooks();
}

void GLYNT_DevelopmentFrontEnd::Initialise()
{
    s_xDfeState.iLevelIndex = 0;
    s_xDfeState.bDone = false;
    s_xDfeState.bUseRealFrontEnd = false;
    s_xDfeState.bQuitChosen = false;
    s_xDfeState.bInitialised = true;
    GLYNT_Core_Data::Get().SetPerPlayerSettings(s_xDfeState.iMode == MODE_LOCAL_COOP ||
                                                s_xDfeState.iMode == MODE_LOCAL_SPLIT);
    if (s_xDfeState.iMode == MODE_JOIN)
        DfeStartSearch();
    else if (s_xDfeState.iMode != MODE_FRONT_END)
        DfeStepLevel(0);
    Tevra_MousePointer::SetEnabled(true);
}

bool GLYNT_DevelopmentFrontEnd::Update()
{
    if (!s_xDfeState.bInitialised)
        Initialise();
    if (s_xDfeState.bDone)
        return true;
    // The found games are refreshed before the frame's input looks at them.
    if (s_xDfeState.bSearching && s_xDfeSessionHooks.pfnUpdate)
        s_xDfeSessionHooks.pfnUpdate();
    Tevra_Input::UpdateKeyStates();
    DfeHandleInput();
    DfeUpdateRows();
    DfeDraw();
    return s_xDfeState.bDone;
}

void GLYNT_DevelopmentFrontEnd::Shutdown()
{
    if (!s_xDfeState.bInitialised)
        return;
    DfeStopSearch();
    s_xDfeState.bInitialised = false;
}

bool GLYNT_DevelopmentFrontEnd::UseRealFrontEnd()
{
    return s_xDfeState.bUseRealFrontEnd;
}

bool GLYNT_DevelopmentFrontEnd::IsQuitChosen()
{
    return s_xDfeState.bQuitChosen;
}

void GLYNT_DevelopmentFrontEnd::FormatSessionRow(const Tevra_Network_Session* pxSession, char16_t* pwcText, u32 uSize)
{
    if (!pwcText || uSize == 0)
        return;
    if (!pxSession)
    {
        DfeWiden("-No Servers Available-", pwcText, uSize);
        return;
    }
    // The host's name, then the rest in narrow text.
    u32 uAt = 0;
    for (const char16_t* pwc = pxSession->GetHostName(); pwc && *pwc && uAt + 1 < uSize; ++pwc)
        pwcText[uAt++] = *pwc;
    const u32 uAddress = pxSession->GetHostAddress();
    char acRest[128];
    s32 iLength = std::snprintf(
        acRest, sizeof(acRest), " %u.%u.%u.%u (%d ms) - %d/%d",
        static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 0)),
        static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 1)),
        static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 2)),
        static_cast<u32>(Tevra_NetAddress::GetByte(uAddress, 3)), static_cast<int>(pxSession->GetPing()),
        static_cast<int>(pxSession->GetNumberOfPlayers()), static_cast<int>(pxSession->GetMaxNumberOfPlayers()));
    GLYNT_NetworkSession xRecord;
    if (DfeReadSessionRecord(*pxSession, xRecord))
    {
        static const char* const s_apcModes[4] = {"CAMP", "COOP", "DM", "TDM"};
        const u32 uGameType = xRecord.GetGameType();
        const char* pcMode = uGameType < 4 ? s_apcModes[uGameType]
                             : uGameType < static_cast<u32>(GLYNT_GAME_TYPE_INVALID)
                                 ? GLYNT_GetGameTypeShortName(static_cast<s32>(uGameType))
                                 : "?";
        const GLYNT_Mission* pxMission = GLYNT_Mission_Table::FindMission(xRecord.GetMission());
        if (iLength > 0 && static_cast<u32>(iLength) < sizeof(acRest))
            std::snprintf(acRest + iLength, sizeof(acRest) - static_cast<u32>(iLength), " - %s - \"%s\"", pcMode,
                          pxMission ? pxMission->m_strName.GetTextOrEmpty() : "?");
    }
    else
    {
        Tevra_NetTransport_System::LogRemote("Invalid session data");
    }
    for (const char* pc = acRest; *pc != '\0' && uAt + 1 < uSize; ++pc)
        pwcText[uAt++] = static_cast<unsigned char>(*pc);
    pwcText[uAt] = 0;
}

s32 GLYNT_DevelopmentFrontEnd::GetMode()
{
    return s_xDfeState.iMode;
}

s32 GLYNT_DevelopmentFrontEnd::GetSubMode()
{
    return s_xDfeState.iSubMode;
}

s32 GLYNT_DevelopmentFrontEnd::GetCount()
{
    return s_xDfeState.iCount;
}

s32 GLYNT_DevelopmentFrontEnd::GetSelectedRow()
{
    return s_xDfeState.iRow;
}

s32 GLYNT_DevelopmentFrontEnd::GetSessionIndex()
{
    return s_xDfeState.iSession;
}

const GLYNT_Mission* GLYNT_DevelopmentFrontEnd::GetLevel()
{
    if (s_xDfeState.iMode == MODE_JOIN)
    {
        // The chosen game's level, as its host named it.
        const Tevra_Network_Session* pxSession = DfeChosenSession();
        GLYNT_NetworkSession xRecord;
        return pxSession && DfeReadSessionRecord(*pxSession, xRecord)
                   ? GLYNT_Mission_Table::FindMission(xRecord.GetMission())
                   : nullptr;
    }
    if (s_xDfeState.iMode == MODE_FRONT_END)
        return nullptr;
    const GLYNT_Mission* pxLevel = DfeLevelAt(s_xDfeState.iLevelIndex);
    return DfeIsLevelSelectable(pxLevel) ? pxLevel : nullptr;
}

bool GLYNT_DevelopmentFrontEnd::IsRowSelectable(s32 iRow)
{
    const s32 iMode = s_xDfeState.iMode;
    switch (iRow)
    {
    case ROW_MODE:
    case ROW_QUIT:
        return true;
    case ROW_LEVEL:
        return iMode <= MODE_HOST || iMode == MODE_DEDICATED;
    case ROW_COUNT:
        return DFE_COUNT_RANGES[iMode].iMin < DFE_COUNT_RANGES[iMode].iMax;
    case ROW_SESSION:
        return iMode == MODE_JOIN;
    case ROW_PLAY:
        return iMode != MODE_JOIN || s_xDfeState.iSession >= 0;
    default:
        return false;
    }
}

s32 GLYNT_DevelopmentFrontEnd::GetCategory()
{
    switch (s_xDfeState.iMode)
    {
    case MODE_LOCAL:
        return GLYNT_GAME_TYPE_SINGLEPLAYER;
    case MODE_LOCAL_COOP:
        return GLYNT_GAME_TYPE_COOP;
    default:
        return DFE_SUB_MODE_CATEGORIES[s_xDfeState.iSubMode];
    }
}

void GLYNT_DevelopmentFrontEnd::ResetState()
{
    Shutdown();
    s_xDfeState = DfeState();
}
