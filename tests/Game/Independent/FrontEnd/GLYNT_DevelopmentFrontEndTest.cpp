// The development front end's rows, steps and choices, driven frame by frame with keys pressed the way the game
// frame reads them, over a small mission table and found games given in place of the network's browser.

#include "Game/Independent/FrontEnd/GLYNT_DevelopmentFrontEnd.h"
#include "Game/Independent/HUD/Menu/MenuTestSupport.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_Network_Session_System.h"
#include "Independent/Rendering/Tevra_MousePointer.h"
#include "Support/CoreDataGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using DFE = GLYNT_DevelopmentFrontEnd;

constexpr u32 DFE_KEY_UP = 294;
constexpr u32 DFE_KEY_DOWN = 296;
constexpr u32 DFE_KEY_LEFT = 293;
constexpr u32 DFE_KEY_RIGHT = 295;
constexpr u32 DFE_KEY_ENTER = 13;
constexpr u32 DFE_KEY_ESCAPE = 27;

// The found games the browser would give: a number of them shown, out of two made.
struct DfeFakeBrowser
{
    Tevra_Network_Session axSessions[2];
    u32 uShown = 0;
    u32 uStarts = 0;
    u32 uStops = 0;
};
DfeFakeBrowser* s_pxDfeBrowser = nullptr;

bool DfeStart()
{
    ++s_pxDfeBrowser->uStarts;
    return true;
}
void DfeStop()
{
    ++s_pxDfeBrowser->uStops;
}
void DfeUpdate() {}
u32 DfeCount()
{
    return s_pxDfeBrowser->uShown;
}
const Tevra_Network_Session* DfeSession(u32 uIndex)
{
    return uIndex < s_pxDfeBrowser->uShown ? &s_pxDfeBrowser->axSessions[uIndex] : nullptr;
}

// A host's answer record: size 12, its mission and its game type, little-endian.
std::vector<u8> DfeRecord(u32 uMission, u32 uGameType)
{
    std::vector<u8> xBytes(12, 0);
    xBytes[0] = 12;
    xBytes[4] = static_cast<u8>(uMission);
    xBytes[8] = static_cast<u8>(uGameType);
    return xBytes;
}

void DfeAddMission(u32 uID, const char* pcName, u32 uMask)
{
    GLYNT_Mission* pxMission = GLYNT_Mission::Create();
    pxMission->m_uMissionID = uID;
    pxMission->m_strName = pcName;
    pxMission->m_uCategoryMask = uMask;
    pxMission->m_bUnnumbered = 1;
    pxMission->m_uCampaignOrder = GLYNT_NOT_A_CAMPAIGN_MISSION;
    GLYNT_Mission_Table::AddMission(pxMission);
}

class DevelopmentFrontEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_pxDfeBrowser = &m_xBrowser;
        DFE::SessionHooks xHooks;
        xHooks.pfnStart = &DfeStart;
        xHooks.pfnStop = &DfeStop;
        xHooks.pfnUpdate = &DfeUpdate;
        xHooks.pfnGetCount = &DfeCount;
        xHooks.pfnGetSession = &DfeSession;
        DFE::SetSessionHooks(xHooks);
        DFE::ResetState();
        Tevra_PC_Input::ClearKeys();
        Tevra_Input::UpdateKeyStates();
        // The pointer rests below every row.
        Tevra_MousePointer::SetPosition(10, 100000);
    }
    void TearDown() override
    {
        DFE::ResetState();
        DFE::ResetSessionHooks();
        Tevra_PC_Input::ClearKeys();
        Tevra_Input::UpdateKeyStates();
        GLYNT_Mission_Table::Shutdown();
        s_pxDfeBrowser = nullptr;
    }
    // The front end's level (campaign only), a level of every game type, and one of team deathmatch only.
    static void UsualLevels()
    {
        DfeAddMission(1, "FrontEnd", 0x1);
        DfeAddMission(2, "Depot", 0xFFF);
        DfeAddMission(3, "Yard", 1u << GLYNT_GAME_TYPE_TDM);
    }
    // A frame with nothing pressed, or with one key going down (and up again after it).
    static bool Frame(u32 uKey = 0)
    {
        if (uKey)
            Tevra_PC_Input::KeyDown(uKey);
        MenuClock::Frame(0.05f);
        const bool bDone = DFE::Update();
        if (uKey)
            Tevra_PC_Input::KeyUp(uKey);
        return bDone;
    }
    static void Keys(std::initializer_list<u32> xKeys)
    {
        for (u32 uKey : xKeys)
        {
            Frame(uKey);
            Frame();
        }
    }
    static void ChooseMode(s32 iMode)
    {
        SelectRow(DFE::ROW_MODE);
        while (DFE::GetMode() != iMode)
            Keys({DFE_KEY_RIGHT});
    }
    static void SelectRow(s32 iRow)
    {
        for (u32 u = 0; u < DFE::NUM_ROWS && DFE::GetSelectedRow() != iRow; ++u)
            Keys({DFE_KEY_DOWN});
        ASSERT_EQ(DFE::GetSelectedRow(), iRow);
    }

    CoreDataGuard m_xCoreData;
    MenuClock m_xClock;
    DfeFakeBrowser m_xBrowser;
};
} // namespace

// Down and Up walk the rows a mode can choose, wrapping; from no row, Down takes the first and Up the last.
TEST_F(DevelopmentFrontEnd, TheArrowsWalkOnlyTheRowsTheModeCanChoose)
{
    UsualLevels();
    struct Case
    {
        s32 iMode;
        std::vector<s32> xRows; // from the mode row down, round to it again
    };
    const Case axCases[] = {
        {DFE::MODE_LOCAL, {DFE::ROW_MODE, DFE::ROW_LEVEL, DFE::ROW_PLAY, DFE::ROW_QUIT, DFE::ROW_MODE}},
        {DFE::MODE_LOCAL_SPLIT,
         {DFE::ROW_MODE, DFE::ROW_LEVEL, DFE::ROW_COUNT, DFE::ROW_PLAY, DFE::ROW_QUIT, DFE::ROW_MODE}},
        {DFE::MODE_HOST, {DFE::ROW_MODE, DFE::ROW_LEVEL, DFE::ROW_COUNT, DFE::ROW_PLAY, DFE::ROW_QUIT, DFE::ROW_MODE}},
        // No game found: PLAY cannot be chosen.
        {DFE::MODE_JOIN, {DFE::ROW_MODE, DFE::ROW_SESSION, DFE::ROW_QUIT, DFE::ROW_MODE}},
        {DFE::MODE_FRONT_END, {DFE::ROW_MODE, DFE::ROW_PLAY, DFE::ROW_QUIT, DFE::ROW_MODE}},
    };
    Frame();
    EXPECT_EQ(DFE::GetSelectedRow(), DFE::ROW_NONE);
    Keys({DFE_KEY_UP});
    EXPECT_EQ(DFE::GetSelectedRow(), DFE::ROW_QUIT);
    for (const Case& rxCase : axCases)
    {
        ChooseMode(rxCase.iMode);
        for (std::size_t u = 1; u < rxCase.xRows.size(); ++u)
        {
            Keys({DFE_KEY_DOWN});
            EXPECT_EQ(DFE::GetSelectedRow(), rxCase.xRows[u]) << "mode " << rxCase.iMode << ", step " << u;
        }
        Keys({DFE_KEY_UP});
        EXPECT_EQ(DFE::GetSelectedRow(), rxCase.xRows[rxCase.xRows.size() - 2]) << "mode " << rxCase.iMode;
        Keys({DFE_KEY_DOWN});
    }
}

// The mode wraps both ways and gives the count the new mode's most; the count wraps within its range.
TEST_F(DevelopmentFrontEnd, TheModeAndCountStepWithinTheirRanges)
{
    UsualLevels();
    Keys({DFE_KEY_DOWN, DFE_KEY_LEFT});
    EXPECT_EQ(DFE::GetMode(), DFE::MODE_FRONT_END);
    EXPECT_EQ(DFE::GetCount(), 0);
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(DFE::GetMode(), DFE::MODE_LOCAL);
    EXPECT_EQ(DFE::GetCount(), 1);
    ChooseMode(DFE::MODE_HOST);
    EXPECT_EQ(DFE::GetCount(), 32);
    SelectRow(DFE::ROW_COUNT);
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(DFE::GetCount(), 2);
    Keys({DFE_KEY_LEFT, DFE_KEY_LEFT});
    EXPECT_EQ(DFE::GetCount(), 31);
}

// The level row passes over the front end's own level and over nothing else of the category; the team game
// offers both of its levels in turn.
TEST_F(DevelopmentFrontEnd, LevelsSkipTheFrontEndsOwnLevel)
{
    UsualLevels();
    Frame();
    ASSERT_NE(DFE::GetLevel(), nullptr);
    EXPECT_STREQ(DFE::GetLevel()->m_strName.GetTextOrEmpty(), "Depot");
    EXPECT_EQ(GLYNT_Core_Data::Get().GetCurrentMission(), DFE::GetLevel());
    SelectRow(DFE::ROW_LEVEL);
    for (u32 uKey : {DFE_KEY_RIGHT, DFE_KEY_LEFT, DFE_KEY_RIGHT})
    {
        Keys({uKey});
        ASSERT_NE(DFE::GetLevel(), nullptr);
        EXPECT_STREQ(DFE::GetLevel()->m_strName.GetTextOrEmpty(), "Depot");
    }
    ChooseMode(DFE::MODE_HOST);
    EXPECT_EQ(DFE::GetCategory(), GLYNT_GAME_TYPE_TDM);
    SelectRow(DFE::ROW_LEVEL);
    const GLYNT_Mission* pxFirst = DFE::GetLevel();
    Keys({DFE_KEY_RIGHT});
    const GLYNT_Mission* pxSecond = DFE::GetLevel();
    ASSERT_NE(pxFirst, nullptr);
    ASSERT_NE(pxSecond, nullptr);
    EXPECT_NE(pxFirst, pxSecond);
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(DFE::GetLevel(), pxFirst);
}

// A category holding no level to play: stepping ends (it does not go round for ever) and PLAY starts nothing.
TEST_F(DevelopmentFrontEnd, ACategoryWithoutALevelStepsOnceAndPlaysNothing)
{
    DfeAddMission(1, "FrontEnd", 0x1);
    DfeAddMission(3, "Yard", 1u << GLYNT_GAME_TYPE_TDM);
    Frame();
    EXPECT_EQ(DFE::GetLevel(), nullptr);
    SelectRow(DFE::ROW_LEVEL);
    Keys({DFE_KEY_RIGHT, DFE_KEY_LEFT});
    EXPECT_EQ(DFE::GetLevel(), nullptr);
    SelectRow(DFE::ROW_PLAY);
    EXPECT_FALSE(Frame(DFE_KEY_ENTER));
    EXPECT_FALSE(Frame());
}

// PLAY in each mode hands the core data the game to start.
TEST_F(DevelopmentFrontEnd, PlayHandsTheCoreTheChosenGame)
{
    UsualLevels();
    struct Case
    {
        s32 iMode;
        s32 iCountSteps; // presses of Right on the count row
        u32 uLocalPlayers;
        u32 uMaxPlayers;
        bool bNetwork;
        s32 eGameType;
    };
    const Case axCases[] = {
        {DFE::MODE_LOCAL, 0, 1, 32, false, GLYNT_GAME_TYPE_SINGLEPLAYER},
        // Two players chosen here: this machine draws one view, so one plays.
        {DFE::MODE_LOCAL_SPLIT, 1, 1, 32, false, GLYNT_GAME_TYPE_TDM},
        {DFE::MODE_HOST, 6, 1, 7, true, GLYNT_GAME_TYPE_TDM},
        {DFE::MODE_DEDICATED, 4, 0, 4, true, GLYNT_GAME_TYPE_TDM},
    };
    for (const Case& rxCase : axCases)
    {
        DFE::ResetState();
        Frame();
        ChooseMode(rxCase.iMode);
        if (rxCase.iCountSteps > 0)
        {
            SelectRow(DFE::ROW_COUNT);
            for (s32 i = 0; i < rxCase.iCountSteps; ++i)
                Keys({DFE_KEY_RIGHT});
        }
        SelectRow(DFE::ROW_PLAY);
        EXPECT_TRUE(Frame(DFE_KEY_ENTER)) << "mode " << rxCase.iMode;
        EXPECT_FALSE(DFE::UseRealFrontEnd());
        EXPECT_FALSE(DFE::IsQuitChosen());
        const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        EXPECT_EQ(rxData.GetNumLocalPlayers(), rxCase.uLocalPlayers) << "mode " << rxCase.iMode;
        EXPECT_EQ(rxData.GetMaxPlayers(), rxCase.uMaxPlayers) << "mode " << rxCase.iMode;
        EXPECT_EQ(rxData.GetNetworkGame(), rxCase.bNetwork) << "mode " << rxCase.iMode;
        EXPECT_TRUE(rxData.GetHost()) << "mode " << rxCase.iMode;
        EXPECT_EQ(rxData.GetGameType(), rxCase.eGameType) << "mode " << rxCase.iMode;
        EXPECT_EQ(rxData.GetCurrentMission(), DFE::GetLevel()) << "mode " << rxCase.iMode;
        EXPECT_NE(rxData.GetCurrentMission(), nullptr);
    }
}

// Joining: the search runs only in mode 4; until a game is found and chosen PLAY does nothing; the chosen game
// gives the address, the level and the game type; leaving the mode stops the search.
TEST_F(DevelopmentFrontEnd, JoiningTakesTheChosenGamesAddressLevelAndType)
{
    UsualLevels();
    const std::vector<u8> xRecord = DfeRecord(2, GLYNT_GAME_TYPE_DM);
    m_xBrowser.axSessions[0].Set(Tevra_NetAddress::Make(127, 0, 0, 1), 24000, 1, 8, u"host", 3, 77, nullptr, 0,
                                 xRecord.data(), static_cast<u32>(xRecord.size()));
    ChooseMode(DFE::MODE_JOIN);
    EXPECT_EQ(m_xBrowser.uStarts, 1u);
    Keys({DFE_KEY_ENTER});
    SelectRow(DFE::ROW_SESSION);
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(DFE::GetSessionIndex(), -1) << "nothing found yet";
    EXPECT_FALSE(DFE::IsRowSelectable(DFE::ROW_PLAY));

    m_xBrowser.uShown = 1;
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(DFE::GetSessionIndex(), 0);
    EXPECT_EQ(DFE::GetSubMode(), 1) << "a deathmatch host";
    EXPECT_STREQ(DFE::GetLevel()->m_strName.GetTextOrEmpty(), "Depot");
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(DFE::GetSessionIndex(), -1) << "past the last found comes none";
    Keys({DFE_KEY_LEFT});
    EXPECT_EQ(DFE::GetSessionIndex(), 0);

    // The game goes away while chosen: the choice goes with it.
    m_xBrowser.uShown = 0;
    Frame();
    EXPECT_EQ(DFE::GetSessionIndex(), -1);
    m_xBrowser.uShown = 1;
    Keys({DFE_KEY_RIGHT, DFE_KEY_DOWN});
    ASSERT_EQ(DFE::GetSelectedRow(), DFE::ROW_PLAY);
    EXPECT_TRUE(Frame(DFE_KEY_ENTER));
    const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    EXPECT_STREQ(rxData.GetJoinAddressText(), "127.0.0.1:24000");
    EXPECT_FALSE(rxData.GetHost());
    EXPECT_TRUE(rxData.GetNetworkGame());
    EXPECT_EQ(rxData.GetNumLocalPlayers(), 1u);
    EXPECT_EQ(rxData.GetGameType(), GLYNT_GAME_TYPE_DM);
    EXPECT_EQ(rxData.GetCurrentMission(), GLYNT_Mission_Table::FindMission(2));
    EXPECT_FALSE(rxData.GetStartRequested());

    DFE::Shutdown();
    EXPECT_EQ(m_xBrowser.uStops, 1u);
}

TEST_F(DevelopmentFrontEnd, LeavingTheJoinModeStopsTheSearch)
{
    UsualLevels();
    ChooseMode(DFE::MODE_JOIN);
    Keys({DFE_KEY_RIGHT});
    EXPECT_EQ(m_xBrowser.uStarts, 1u);
    EXPECT_EQ(m_xBrowser.uStops, 1u);
    EXPECT_EQ(DFE::GetMode(), DFE::MODE_DEDICATED);
}

// Escape ends the program from any row; QUIT does on Enter; PLAY in mode 6 asks for the real front end.
TEST_F(DevelopmentFrontEnd, EscapeAndQuitEndTheProgramAndModeSixLeavesForTheFrontEnd)
{
    UsualLevels();
    for (s32 iRow : {DFE::ROW_NONE, DFE::ROW_MODE, DFE::ROW_LEVEL, DFE::ROW_PLAY})
    {
        DFE::ResetState();
        Frame();
        if (iRow != DFE::ROW_NONE)
            SelectRow(iRow);
        EXPECT_TRUE(Frame(DFE_KEY_ESCAPE)) << "row " << iRow;
        EXPECT_TRUE(DFE::IsQuitChosen()) << "row " << iRow;
    }
    DFE::ResetState();
    Frame();
    Keys({DFE_KEY_UP});
    EXPECT_TRUE(Frame(DFE_KEY_ENTER));
    EXPECT_TRUE(DFE::IsQuitChosen());

    DFE::ResetState();
    Frame();
    ChooseMode(DFE::MODE_FRONT_END);
    SelectRow(DFE::ROW_PLAY);
    EXPECT_TRUE(Frame(DFE_KEY_ENTER));
    EXPECT_TRUE(DFE::UseRealFrontEnd());
    EXPECT_FALSE(DFE::IsQuitChosen());
}

TEST_F(DevelopmentFrontEnd, AFoundGamesRowNamesItsHostAddressPingPlayersTypeAndLevel)
{
    UsualLevels();
    const std::vector<u8> xTeam = DfeRecord(3, GLYNT_GAME_TYPE_TDM);
    const std::vector<u8> xOther = {1, 2, 3};
    Tevra_Network_Session axSessions[2];
    axSessions[0].Set(Tevra_NetAddress::Make(127, 0, 0, 2), 24000, 3, 16, u"Glynt host", 12, 1, nullptr, 0,
                      xTeam.data(), static_cast<u32>(xTeam.size()));
    axSessions[1].Set(Tevra_NetAddress::Make(127, 0, 0, 1), 24001, 1, 4, u"bare", 0, 2, nullptr, 0, xOther.data(),
                      static_cast<u32>(xOther.size()));
    struct Case
    {
        const Tevra_Network_Session* pxSession;
        u32 uSize;
        std::u16string xExpected;
    };
    const Case axCases[] = {
        {nullptr, 64, u"-No Servers Available-"},
        {&axSessions[0], 160, u"Glynt host 127.0.0.2 (12 ms) - 3/16 - TDM - \"Yard\""},
        {&axSessions[1], 160, u"bare 127.0.0.1 (0 ms) - 1/4"},
        {&axSessions[0], 8, u"Glynt h"},
    };
    for (const Case& rxCase : axCases)
    {
        char16_t awcText[160] = {};
        DFE::FormatSessionRow(rxCase.pxSession, awcText, rxCase.uSize);
        const std::u16string xText(awcText);
        EXPECT_TRUE(xText == rxCase.xExpected) << rxCase.uSize << ": " << std::string(xText.begin(), xText.end());
    }
}
