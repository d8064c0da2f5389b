// The AI debug display on the real entity system with NPCs that own their AI: the console's command and variables,
// the marks AIAdd and AIRemove serve, the updating counters, the frame's line queue, and what the display draws of
// the marked actors (through a painter that records instead of drawing).

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/AIDebug/GLYNT_AIDebug_Manager.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Support/FakeServerPlayer.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace FreeAITestSupport;
using Manager = GLYNT_AIDebug_Manager;

namespace
{
struct DrawnLine
{
    Tevra_Vector_3 xFrom;
    Tevra_Vector_3 xTo;
    u32 uColour;
};
struct DrawnText
{
    std::string xText;
    f32 fX;
    f32 fY;
    f32 fScale;
    u32 uColour;
};

// What the display drew; every point projects to the middle of an 800 x 600 screen, 10 m ahead.
struct Recording
{
    std::vector<DrawnLine> xLines;
    std::vector<DrawnText> xTexts;
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> xOut;
        for (const DrawnText& rxText : xTexts)
            xOut.push_back(rxText.xText);
        return xOut;
    }
};
Recording s_xDrawn;

std::string Narrow(const char16_t* pwcText)
{
    std::string xOut;
    for (; pwcText && *pwcText; ++pwcText)
        xOut.push_back(static_cast<char>(*pwcText));
    return xOut;
}

void RecordLine(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour)
{
    s_xDrawn.xLines.push_back({xFrom, xTo, uColour});
}

void RecordText(const char16_t* pwcText, f32 fX, f32 fY, f32 fScale, u32 uColour)
{
    s_xDrawn.xTexts.push_back({Narrow(pwcText), fX, fY, fScale, uColour});
}

bool ProjectToMiddle(const Tevra_Vector_3&, Tevra_Vector_3& rxScreen)
{
    rxScreen = Tevra_Vector_3(0.5f, 0.5f, 10.0f);
    return true;
}

void Screen800x600(f32& rfWidth, f32& rfHeight)
{
    rfWidth = 800.0f;
    rfHeight = 600.0f;
}

Manager::Painter RecordingPainter()
{
    Manager::Painter xPainter;
    xPainter.pfnDrawLine = &RecordLine;
    xPainter.pfnDrawText = &RecordText;
    xPainter.pfnProject = &ProjectToMiddle;
    xPainter.pfnGetScreenSize = &Screen800x600;
    return xPainter;
}

// Where the links display's look meets the level.
Tevra_Vector_3 s_xLookPoint;

bool LookFromAbove(Tevra_Vector_3& rxEye, Tevra_Vector_3& rxDirection)
{
    rxEye = s_xLookPoint - Tevra_Vector_3(0.0f, 10.0f, 0.0f);
    rxDirection = Tevra_Vector_3(0.0f, 1.0f, 0.0f);
    return true;
}

bool MeetLookPoint(const Tevra_Vector_3&, const Tevra_Vector_3&, f32 fDistance, Tevra_Vector_3& rxHit)
{
    EXPECT_FLOAT_EQ(fDistance, 250.0f);
    rxHit = s_xLookPoint;
    return true;
}

// A squad manager that knows, for its members, the sense links a test gives it.
class KnowingSquadManager : public GLYNT_AI_SquadManagerLink, public GLYNT_AI_SenseKnowledge
{
public:
    static constexpr Tevra_Guid GUID = 100900;
    Tevra_Guid GetGuid() const override { return GUID; }
    Tevra_Vector_3 GetPosition() const override { return Tevra_Vector_3(); }
    void UpdateSeen(Tevra_Guid, Tevra_Guid, u32, f32) override {}
    void UpdateHeard(Tevra_Guid, const GLYNT_AI_SoundRecord&) override {}
    void SetSenseLinkBit(Tevra_Guid, Tevra_Guid, u32, bool) override {}
    const GLYNT_AI_SenseLink* FindLink(Tevra_Guid, Tevra_Guid uEntity) const override
    {
        const auto xAt = m_xLinks.find(uEntity);
        return xAt == m_xLinks.end() ? nullptr : &xAt->second;
    }
    void Know(Tevra_Guid uEntity, u32 uType)
    {
        m_xLinks[uEntity].m_uGuid = uEntity;
        m_xLinks[uEntity].SetType(uType);
    }

    static inline KnowingSquadManager* s_pxOne = nullptr;
    static GLYNT_AI_SquadManagerLink* Find(Tevra_Guid uGuid) { return uGuid == GUID ? s_pxOne : nullptr; }

private:
    std::map<Tevra_Guid, GLYNT_AI_SenseLink> m_xLinks;
};

// The console's output, oldest first.
std::vector<std::string> ConsoleLines()
{
    std::vector<std::string> xLines;
    for (u32 u = 0; u < Tevra_CommandConsole::GetNumOutputLines(); ++u)
        xLines.push_back(Narrow(Tevra_CommandConsole::GetOutputLine(u)));
    return xLines;
}

void Console(const char16_t* pwcLine)
{
    bool bResult = false;
    EXPECT_TRUE(Tevra_CommandConsole::ExecuteLine(pwcLine, bResult, nullptr)) << Narrow(pwcLine);
    EXPECT_TRUE(bResult) << Narrow(pwcLine);
}
} // namespace

class GLYNT_AIDebug_ManagerTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
        GLYNT_ActorHooks xHooks = m_xPreviousHooks;
        xHooks.pfnCreateAI = &GLYNT_AI_System::Create;
        xHooks.pfnCountAIActor = &Manager::CountUpdating;
        GLYNT_Actor_Hooks::SetHooks(xHooks);
        GLYNT_AI_SensesWorld_Game::InstallGameWorld();
        GLYNT_AI_StrategyWorld::SetWorld(&GLYNT_AI_StrategyWorld_Game::Instance());
        Manager::Reset();
        Manager::SetPainter(RecordingPainter());
        s_xDrawn = Recording();
        Tevra_CommandConsole::Initialise();
        Manager::RegisterConsoleCommands();
    }
    void TearDown() override
    {
        Tevra_CommandConsole::Shutdown();
        m_xPlayers.clear();
        m_xNPCs.clear();
        GLYNT_ServerEntity_Actor::SetAIUpdate(true);
        GLYNT_ClientEntity_Actor::SetAIRender(true);
        Manager::SetPainter(Manager::MakeGamePainter());
        Manager::Reset();
        GLYNT_AI_StrategyWorld::SetWorld(nullptr);
        GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
        GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
        FreeAIMovementTest::TearDown();
    }

    TestNPC& AddNPCWithGuid(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
    {
        m_xNPCs.push_back(std::make_unique<TestNPC>(uGuid, SKIN_MILITIA, xPosition));
        return *m_xNPCs.back();
    }
    FakeServerActor& AddPlayer(const Tevra_Vector_3& xPosition)
    {
        m_xPlayers.push_back(std::make_unique<FakeServerActor>(1000 + static_cast<Tevra_Guid>(m_xPlayers.size()), 1,
                                                               GLYNTEntityClass_Player, xPosition));
        return *m_xPlayers.back();
    }
    // A game frame of the display: the update, then the render.
    static void DisplayFrame()
    {
        Manager::Update();
        s_xDrawn = Recording();
        Manager::Render();
    }

    GLYNT_ActorHooks m_xPreviousHooks;
    std::vector<std::unique_ptr<FakeServerActor>> m_xPlayers;
};

// Numbers below 1000 name the level's entities: AIAdd 5 marks the actor 100005, and AIAdd goes back to 999.
// An actor named that is not there yet stays requested (by its GUID) until it comes.
TEST_F(GLYNT_AIDebug_ManagerTest, AIAddMarksTheLevelEntityOfThatNumberOrWaitsForIt)
{
    AddNPCWithGuid(100005, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    AddNPCWithGuid(100006, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    Console(u"AIAdd 5");
    EXPECT_EQ(Manager::GetAddRequest(), 5);
    Manager::Update();
    EXPECT_TRUE(Manager::IsMarked(100005));
    EXPECT_FALSE(Manager::IsMarked(100006));
    EXPECT_EQ(Manager::GetAddRequest(), Manager::NO_REQUEST);

    Console(u"AIAdd 7");
    Manager::Update();
    EXPECT_EQ(Manager::GetAddRequest(), 100007);
    EXPECT_EQ(Manager::GetNumMarked(), 1u);
    AddNPCWithGuid(100007, Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    Manager::Update();
    EXPECT_TRUE(Manager::IsMarked(100007));
    EXPECT_EQ(Manager::GetAddRequest(), Manager::NO_REQUEST);

    // A GUID of 1000 and up is taken as it is; AIRemove 5 removes the mark of 100005.
    Console(u"AIAdd 100006");
    Manager::Update();
    EXPECT_TRUE(Manager::IsMarked(100006));
    Console(u"AIRemove 5");
    Manager::Update();
    EXPECT_FALSE(Manager::IsMarked(100005));
    EXPECT_TRUE(Manager::IsMarked(100006));
    EXPECT_EQ(Manager::GetRemoveRequest(), Manager::NO_REQUEST);
}

// AIRemove waits a frame after a served AIAdd, so that both typed before a frame end with the removal; while AIAdd
// waits for an actor that is not there, AIRemove is served in the same frame.
TEST_F(GLYNT_AIDebug_ManagerTest, AIRemoveWaitsAFrameAfterAServedAIAdd)
{
    AddNPCWithGuid(100001, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    Manager::SetAddRequest(0);
    Manager::SetRemoveRequest(0);
    Manager::Update();
    EXPECT_TRUE(Manager::IsMarked(100001));
    EXPECT_EQ(Manager::GetRemoveRequest(), 0);
    Manager::Update();
    EXPECT_FALSE(Manager::IsMarked(100001));

    Manager::SetAddRequest(0);
    Manager::Update();
    Manager::SetAddRequest(42);
    Manager::SetRemoveRequest(100001);
    Manager::Update();
    EXPECT_FALSE(Manager::IsMarked(100001));
    EXPECT_EQ(Manager::GetAddRequest(), 100042);
}

// "AI 1" marks every live AI actor and turns every display on but vision and view cones, and the counts; "AI 0"
// turns all of it off, links and volumes too, and removes every mark. Only live actors with an AI are marked.
TEST_F(GLYNT_AIDebug_ManagerTest, AIOneShowsTheUsualDisplaysOfEveryAIActorAndAIZeroTurnsAllOff)
{
    AddNPCWithGuid(100001, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    AddNPCWithGuid(100002, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    AddNPCWithGuid(100003, Tevra_Vector_3(3.0f, 0.0f, 0.0f)).SetHealth(0.0f);
    AddPlayer(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Console(u"AI 1");
    Manager::Update();
    EXPECT_TRUE(Manager::IsMarked(100001));
    EXPECT_TRUE(Manager::IsMarked(100002));
    EXPECT_FALSE(Manager::IsMarked(100003));
    EXPECT_FALSE(Manager::IsMarked(1000));
    for (u32 u = Manager::DISPLAY_GUID; u < Manager::NUM_DISPLAYS; ++u)
        EXPECT_EQ(Manager::IsDisplayOn(u), u != Manager::DISPLAY_VISION && u != Manager::DISPLAY_VIEW_CONE) << u;
    EXPECT_TRUE(Manager::IsShowingUpdating());

    Console(u"AIShowVision 1");
    Console(u"AIShowViewCone 1");
    Console(u"AIShowLinks 1");
    Console(u"AIShowVolumes 1");
    EXPECT_TRUE(Manager::IsDisplayOn(Manager::DISPLAY_VISION));
    EXPECT_TRUE(Manager::IsShowingLinks());
    Console(u"AI 0");
    for (u32 u = Manager::DISPLAY_NONE; u < Manager::NUM_DISPLAYS; ++u)
        EXPECT_FALSE(Manager::IsDisplayOn(u)) << u;
    EXPECT_FALSE(Manager::IsShowingUpdating());
    EXPECT_FALSE(Manager::IsShowingLinks());
    EXPECT_FALSE(Manager::IsShowingVolumes());
    DisplayFrame();
    EXPECT_EQ(Manager::GetNumMarked(), 0u);
    EXPECT_TRUE(s_xDrawn.xTexts.empty());
    EXPECT_TRUE(s_xDrawn.xLines.empty());
}

// Without a value the command says how it is used, as the console shows it.
TEST_F(GLYNT_AIDebug_ManagerTest, TheAICommandWithoutAValueShowsItsHelp)
{
    Tevra_CommandConsole::ClearOutput();
    Console(u"AI");
    const std::vector<std::string> xLines = ConsoleLines();
    ASSERT_EQ(xLines.size(), 16u);
    EXPECT_EQ(xLines[0], "Type 'AI 1' to display AI default debug info.");
    EXPECT_EQ(xLines[1], "Type 'AI 0' to turn it off.");
    EXPECT_EQ(xLines[2], "Other Commands:");
    EXPECT_EQ(xLines[3], "AiAdd          <GUID/0> - Adds debug info for that Guid (0 is everyone)");
    EXPECT_EQ(xLines[10], "AIShowEyeDir   <1/0>  - Shows/Hides eye directions");
    EXPECT_EQ(xLines[15], "AIHearing      <1/0>  - Enables/Disables AIs hearing updating");
    EXPECT_EQ(Manager::GetNumMarked(), 0u);
    EXPECT_FALSE(Manager::IsShowingUpdating());
}

// The console's variables reach the switches; AIRender reaches the actors' client halves at the next frame.
TEST_F(GLYNT_AIDebug_ManagerTest, TheConsoleVariablesSetTheSwitches)
{
    Console(u"AIShowGuid 1");
    Console(u"AIShowOri 1");
    Console(u"AIShowTarget 1");
    Console(u"AIShowEyeDir 1");
    Console(u"AIShowUpdating 1");
    Console(u"AIClipDist 25.5");
    EXPECT_TRUE(Manager::IsDisplayOn(Manager::DISPLAY_GUID));
    EXPECT_TRUE(Manager::IsDisplayOn(Manager::DISPLAY_ORIENTATION));
    EXPECT_TRUE(Manager::IsDisplayOn(Manager::DISPLAY_TARGET));
    EXPECT_TRUE(Manager::IsDisplayOn(Manager::DISPLAY_EYE_DIRECTION));
    EXPECT_FALSE(Manager::IsDisplayOn(Manager::DISPLAY_STATE_TEXT));
    EXPECT_TRUE(Manager::IsShowingUpdating());
    EXPECT_FLOAT_EQ(Manager::GetClipDistance(), 25.5f);
    Console(u"AIRender 0");
    EXPECT_TRUE(GLYNT_ClientEntity_Actor::GetAIRender());
    Manager::Update();
    EXPECT_FALSE(GLYNT_ClientEntity_Actor::GetAIRender());
}

// Each actor whose AI updates counts by its kind; the frame's update starts the counts again; the counts show in
// the corner, one row each, the total first.
TEST_F(GLYNT_AIDebug_ManagerTest, UpdatingActorsAreCountedByTheirClassification)
{
    struct Case
    {
        u16 uClassification;
        bool bFreeAI;
        u32 uCounter;
    };
    const Case axCases[] = {
        {GLYNTEntityClass_NPC, false, Manager::COUNTER_NPC_ON_RAILS},
        {GLYNTEntityClass_NPC, true, Manager::COUNTER_NPC_FREE_AI},
        {GLYNTEntityClass_WheeledVehicle, false, Manager::COUNTER_WHEELED_VEHICLE},
        {GLYNTEntityClass_Helicopter, false, Manager::COUNTER_HELICOPTER},
        {GLYNTEntityClass_GunTurret, true, Manager::COUNTER_GUN_TURRET},
        {GLYNTEntityClass_Boat, false, Manager::COUNTER_BOAT},
        {GLYNTEntityClass_Player, false, Manager::COUNTER_UNKNOWN},
        {0x8030, false, Manager::COUNTER_UNKNOWN},
    };
    for (const Case& rxCase : axCases)
    {
        Manager::Update();
        Manager::CountUpdating(rxCase.uClassification, rxCase.bFreeAI);
        for (u32 u = 0; u < Manager::NUM_COUNTERS; ++u)
            EXPECT_EQ(Manager::GetCounter(u), u == rxCase.uCounter ? 1u : 0u)
                << "class " << rxCase.uClassification << " counter " << u;
    }

    // Through the actors' hook: an NPC whose AI runs counts itself in its update.
    AddNPCWithGuid(100001, Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    AddNPCWithGuid(100002, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    Manager::Update();
    Manager::CountUpdating(GLYNTEntityClass_Boat, false);
    for (const auto& rpxNPC : m_xNPCs)
        rpxNPC->Update();
    EXPECT_EQ(Manager::GetCounter(Manager::COUNTER_NPC_ON_RAILS) + Manager::GetCounter(Manager::COUNTER_NPC_FREE_AI),
              2u);
    EXPECT_EQ(Manager::GetTotalUpdating(), 3u);

    Manager::SetShowUpdating(true);
    s_xDrawn = Recording();
    Manager::Render();
    ASSERT_EQ(s_xDrawn.xTexts.size(), 8u);
    EXPECT_EQ(s_xDrawn.xTexts[0].xText, "Total Updating:   3");
    EXPECT_EQ(s_xDrawn.xTexts[6].xText, "Boats:            1");
    EXPECT_EQ(s_xDrawn.xTexts[7].xText, "Unknowns:         0");
    const f32 afRows[] = {23.0f, 45.0f, 65.0f, 85.0f, 105.0f, 125.0f, 145.0f, 165.0f};
    for (u32 u = 0; u < 8; ++u)
    {
        EXPECT_FLOAT_EQ(s_xDrawn.xTexts[u].fX, 23.0f);
        EXPECT_FLOAT_EQ(s_xDrawn.xTexts[u].fY, afRows[u]);
    }
    Manager::Update();
    EXPECT_EQ(Manager::GetTotalUpdating(), 0u);
}

// At most 1000 lines are queued in a frame: a frame that queues 1200 draws the first 1000, and the next frame
// starts with none.
TEST_F(GLYNT_AIDebug_ManagerTest, AFrameThatQueues1200LinesDrawsTheFirst1000)
{
    Manager::Update();
    for (u32 u = 0; u < 1200; ++u)
        Manager::AddLine(Tevra_Vector_3(static_cast<f32>(u), 0.0f, 0.0f), Tevra_Vector_3(0.0f, 0.0f, 1.0f), u);
    EXPECT_EQ(Manager::GetNumQueuedLines(), Manager::MAX_LINES);
    Manager::Render();
    ASSERT_EQ(s_xDrawn.xLines.size(), 1000u);
    for (u32 u = 0; u < 1000; ++u)
        ASSERT_EQ(s_xDrawn.xLines[u].uColour, u);
    DisplayFrame();
    EXPECT_TRUE(s_xDrawn.xLines.empty());
}

// An actor farther than AIClipDist (1000 m) from every player shows nothing; one player in range is enough.
TEST_F(GLYNT_AIDebug_ManagerTest, AnActorFarFromEveryPlayerIsNotAnnotated)
{
    AddNPCWithGuid(100001, Tevra_Vector_3(20.0f, 0.0f, 0.0f));
    AddNPCWithGuid(100002, Tevra_Vector_3(1500.0f, 0.0f, 0.0f));
    AddPlayer(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Manager::SetAI(true);
    DisplayFrame();
    ASSERT_EQ(Manager::GetNumMarked(), 2u);
    std::vector<std::string> xTexts = s_xDrawn.Texts();
    EXPECT_NE(std::find(xTexts.begin(), xTexts.end(), "Guid: 100001"), xTexts.end());
    EXPECT_EQ(std::find(xTexts.begin(), xTexts.end(), "Guid: 100002"), xTexts.end());
    for (const DrawnLine& rxLine : s_xDrawn.xLines)
        EXPECT_LT(rxLine.xFrom.x, 1000.0f);

    AddPlayer(Tevra_Vector_3(1400.0f, 0.0f, 0.0f));
    DisplayFrame();
    xTexts = s_xDrawn.Texts();
    EXPECT_NE(std::find(xTexts.begin(), xTexts.end(), "Guid: 100002"), xTexts.end());
}

// With AI 1 a marked NPC shows, from its place on the screen down, its GUID and its state (a scripted NPC, or
// one whose AI does not update), and its orientation and eye direction as lines; an actor off the screen or behind
// the camera shows nothing.
TEST_F(GLYNT_AIDebug_ManagerTest, AMarkedNPCShowsItsGuidStateOrientationAndEyeDirection)
{
    AddNPCWithGuid(100001, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    AddPlayer(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Manager::SetAI(true);
    DisplayFrame();
    ASSERT_EQ(s_xDrawn.xTexts.size(), 10u); // the two lines beside the actor and the eight counts
    const DrawnText& rxGuid = s_xDrawn.xTexts[0];
    EXPECT_EQ(rxGuid.xText, "Guid: 100001");
    EXPECT_FLOAT_EQ(rxGuid.fX, 400.0f);
    EXPECT_FLOAT_EQ(rxGuid.fY, 300.0f);
    EXPECT_FLOAT_EQ(rxGuid.fScale, 0.8f);
    EXPECT_EQ(rxGuid.uColour, 0xDDFFFFFFu);
    EXPECT_EQ(s_xDrawn.xTexts[1].xText, "SCRIPTED");
    EXPECT_FLOAT_EQ(s_xDrawn.xTexts[1].fY, 317.0f);
    // The orientation from a metre up the body (y points down), two metres long; the eye direction as long.
    ASSERT_EQ(s_xDrawn.xLines.size(), 2u);
    EXPECT_EQ(s_xDrawn.xLines[0].uColour, Manager::COLOUR_ORIENTATION);
    EXPECT_FLOAT_EQ(s_xDrawn.xLines[0].xFrom.y, -1.0f);
    EXPECT_NEAR((s_xDrawn.xLines[0].xTo - s_xDrawn.xLines[0].xFrom).Magnitude(), 2.0f, 1e-4f);
    EXPECT_EQ(s_xDrawn.xLines[1].uColour, Manager::COLOUR_EYE_DIRECTION);

    GLYNT_ServerEntity_Actor::SetAIUpdate(false);
    DisplayFrame();
    EXPECT_EQ(s_xDrawn.xTexts[1].xText, "NOT UPDATING!");
    EXPECT_FLOAT_EQ(s_xDrawn.xTexts[1].fScale, 1.0f);
    EXPECT_EQ(s_xDrawn.xTexts[1].uColour, 0xDDFF00FFu);
    GLYNT_ServerEntity_Actor::SetAIUpdate(true);

    Manager::Painter xBehind = RecordingPainter();
    xBehind.pfnProject = [](const Tevra_Vector_3&, Tevra_Vector_3& rxScreen) {
        rxScreen = Tevra_Vector_3(0.5f, 0.5f, -1.0f);
        return true;
    };
    Manager::SetPainter(xBehind);
    Manager::SetShowUpdating(false);
    DisplayFrame();
    EXPECT_TRUE(s_xDrawn.xTexts.empty());
    EXPECT_TRUE(s_xDrawn.xLines.empty());
}

// Each of the four view cones of a marked actor whose senses have been made: its two edges from the eye and the
// line joining their ends, at the cone's range (60 m for a standard human's first cone).
TEST_F(GLYNT_AIDebug_ManagerTest, TheViewConesAreDrawnAsTheirEdgesAtTheirRanges)
{
    TestNPC& rxNPC = AddNPCWithGuid(100001, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    AddPlayer(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    rxNPC.Update();
    ASSERT_NE(GLYNT_AI_System::Of(rxNPC)->GetSenses(), nullptr);
    Manager::SetAddRequest(Manager::EVERY_ACTOR);
    Manager::SetDisplay(Manager::DISPLAY_VIEW_CONE, true);
    DisplayFrame();
    ASSERT_EQ(s_xDrawn.xLines.size(), 12u);
    std::vector<f32> xEdges;
    for (const DrawnLine& rxLine : s_xDrawn.xLines)
    {
        EXPECT_EQ(rxLine.uColour, 0x50FFFFFFu);
        if ((rxLine.xFrom - rxNPC.Position()).Magnitude() < 1e-4f)
            xEdges.push_back((rxLine.xTo - rxLine.xFrom).Magnitude());
    }
    ASSERT_EQ(xEdges.size(), 8u);
    EXPECT_NEAR(xEdges[0], 60.0f, 1e-3f);
    EXPECT_NEAR(xEdges[7], 3.0f, 1e-3f);
    EXPECT_TRUE(s_xDrawn.xTexts.empty());
}

// Vision: a line from each entity the actor's squad has a sense link to, to the actor's eye, coloured by the link's
// visibility state; an entity without a link has none.
TEST_F(GLYNT_AIDebug_ManagerTest, VisionDrawsALineFromEachSensedEntityColouredByItsVisibility)
{
    KnowingSquadManager xSquad;
    KnowingSquadManager::s_pxOne = &xSquad;
    GLYNT_AI_SquadManagerLink::SetFinder(&KnowingSquadManager::Find);
    TestNPC& rxNPC = AddNPCWithGuid(100001, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    rxNPC.SetAI(new GLYNT_AI_System(rxNPC.GetGuid(), KnowingSquadManager::GUID, TEVRA_GUID_UNREGISTERED));
    GLYNT_AI_System::Of(rxNPC)->Initialise();
    AddNPCWithGuid(100002, Tevra_Vector_3(5.0f, 0.0f, 3.0f));
    AddNPCWithGuid(100003, Tevra_Vector_3(5.0f, 0.0f, 6.0f));
    AddPlayer(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    xSquad.Know(1000, GLYNT_VISIBILITY_SEEN);
    xSquad.Know(100002, GLYNT_VISIBILITY_NOT_ENEMY);
    Manager::SetAddRequest(100001);
    Manager::SetDisplay(Manager::DISPLAY_VISION, true);
    DisplayFrame();
    GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
    KnowingSquadManager::s_pxOne = nullptr;

    ASSERT_EQ(s_xDrawn.xLines.size(), 2u);
    std::sort(s_xDrawn.xLines.begin(), s_xDrawn.xLines.end(),
              [](const DrawnLine& rxA, const DrawnLine& rxB) { return rxA.xFrom.z < rxB.xFrom.z; });
    EXPECT_FLOAT_EQ(s_xDrawn.xLines[0].xFrom.x, 0.0f);
    EXPECT_EQ(s_xDrawn.xLines[0].uColour, 0xDDFFFF00u);
    EXPECT_FLOAT_EQ(s_xDrawn.xLines[1].xFrom.z, 3.0f);
    EXPECT_EQ(s_xDrawn.xLines[1].uColour, 0xDD0000FFu);
    for (const DrawnLine& rxLine : s_xDrawn.xLines)
        EXPECT_LT((rxLine.xTo - rxNPC.Position()).Magnitude(), 1e-4f);
}

// Links: round the point the camera's look meets the level, every link of each waypoint nearer than the square root
// of 50 m, green, or black where it leads back to its own waypoint; volumes alone draw none.
TEST_F(GLYNT_AIDebug_ManagerTest, TheLinksOfTheWaypointsNearThePointLookedAtAreDrawn)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f)}, {Tevra_Vector_3(7.0f, 0.0f, 0.0f)},
                {Tevra_Vector_3(20.0f, 0.0f, 0.0f)}},
               {{0, 1}, {1, 2}, {2, 2}});
    Manager::Painter xPainter = RecordingPainter();
    xPainter.pfnGetView = &LookFromAbove;
    xPainter.pfnCastSight = &MeetLookPoint;
    Manager::SetPainter(xPainter);
    const auto Count = [](u32 uColour) {
        return std::count_if(s_xDrawn.xLines.begin(), s_xDrawn.xLines.end(),
                             [uColour](const DrawnLine& rxLine) { return rxLine.uColour == uColour; });
    };

    s_xLookPoint = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    Manager::SetShowVolumes(true);
    DisplayFrame();
    EXPECT_TRUE(s_xDrawn.xLines.empty());
    Manager::SetShowLinks(true);
    DisplayFrame();
    // Waypoint 0 and waypoint 1 (7 m off): 0 to 1, 1 to 0 and 1 to 2.
    EXPECT_EQ(s_xDrawn.xLines.size(), 3u);
    EXPECT_EQ(Count(0xDD00FF00u), 3);

    // Waypoint 2 alone: its link to 1, and its link to itself (both ways round) in black.
    s_xLookPoint = Tevra_Vector_3(19.0f, 0.0f, 1.0f);
    DisplayFrame();
    EXPECT_EQ(s_xDrawn.xLines.size(), 3u);
    EXPECT_EQ(Count(0xDD00FF00u), 1);
    EXPECT_EQ(Count(0xDD000000u), 2);
}

// An NPC in free AI shows its free-AI state, read from its threat while the free AI keeps no states of its own:
// idle without one, suspicious when it heard it, alerted when it sees it.
TEST_F(GLYNT_AIDebug_ManagerTest, AnNPCInFreeAIShowsItsStateFromItsThreat)
{
    TestNPC& rxNPC = AddNPCWithGuid(100001, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    AddPlayer(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    GLYNT_AI_System& rxAI = *GLYNT_AI_System::Of(rxNPC);
    rxAI.Initialise();
    rxAI.ChangeState(GLYNT_AI_TOPLEVEL_STATE_FREEAI);
    ASSERT_TRUE(rxAI.IsDoingFreeAI());
    Manager::SetAddRequest(Manager::EVERY_ACTOR);
    Manager::SetDisplay(Manager::DISPLAY_STATE_TEXT, true);
    GLYNT_FreeAI_Threat& rxThreat = rxNPC.FreeAI().GetThreat();
    struct Case
    {
        u32 uFlags;
        const char* pcText;
        u32 uColour;
    };
    const Case axCases[] = {
        {0, "IDLE", 0xDD00FF00u},
        {GLYNT_FreeAI_Threat::FLAG_VALID, "SUSPICIOUS", 0xDDFFFF00u},
        {GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_SEEN, "ALERTED", 0xDDFF0000u},
    };
    for (const Case& rxCase : axCases)
    {
        rxThreat.m_uGuid = 1000;
        rxThreat.m_uFlags = rxCase.uFlags;
        DisplayFrame();
        ASSERT_EQ(s_xDrawn.xTexts.size(), 1u) << rxCase.pcText;
        EXPECT_EQ(s_xDrawn.xTexts[0].xText, rxCase.pcText);
        EXPECT_EQ(s_xDrawn.xTexts[0].uColour, rxCase.uColour);
        EXPECT_FLOAT_EQ(s_xDrawn.xTexts[0].fScale, 0.8f);
    }
}

// The free AI's states and sub-states by name and colour; anything outside the table is an error.
TEST_F(GLYNT_AIDebug_ManagerTest, FreeAIStatesAreNamedAndColouredByTheirTable)
{
    struct Case
    {
        s32 iState;
        s32 iSubState;
        const char* pcText;
        u32 uColour;
    };
    const Case axCases[] = {
        {0, -1, "IDLE", 0xDD00FF00u},           {0, 7, "IDLE", 0xDD00FF00u},
        {1, -1, "SUSPICIOUS", 0xDDFFFF00u},     {1, 0, "SEARCHING", 0xDDFFFF00u},
        {1, 1, "MOVING_TO_SUSPECT", 0xDDFFFF00u}, {1, 2, "ERROR", 0xDDFFFF00u},
        {1, -2, "ERROR", 0xDDFFFF00u},          {2, -1, "ALERTED", 0xDDFF0000u},
        {2, 0, "IDLE", 0xDDFF0000u},            {2, 3, "CHASE_ENEMY", 0xDDFF0000u},
        {2, 9, "IN_COVER", 0xDDFF0000u},        {2, 15, "PRONE", 0xDDFF0000u},
        {2, 16, "ERROR", 0xDDFF0000u},          {3, 0, "ERROR", 0xDDFFFFFFu},
        {-1, 0, "ERROR", 0xDDFFFFFFu},
    };
    for (const Case& rxCase : axCases)
    {
        const Manager::StateText xText = Manager::GetFreeAIStateText(rxCase.iState, rxCase.iSubState);
        EXPECT_EQ(Narrow(xText.pwcText), rxCase.pcText) << rxCase.iState << "/" << rxCase.iSubState;
        EXPECT_EQ(xText.uColour, rxCase.uColour) << rxCase.iState << "/" << rxCase.iSubState;
    }
    EXPECT_EQ(Narrow(Manager::GetBuddyStateText(0)), "BUDDY GUARDING");
    EXPECT_EQ(Narrow(Manager::GetBuddyStateText(7)), "BUDDY DUCKING");
    EXPECT_EQ(Manager::GetBuddyStateText(8), nullptr);
    EXPECT_EQ(Manager::GetBuddyStateText(-1), nullptr);
}
