/*
 * Gives a test a running game core on a temporary data folder holding three small levels. SetUp
 * writes the levels, points the data root at them, makes the test clock and starts the engine core
 * and the game core in two interleaved stages. Tests then step time through Frame and Frames, and
 * TearDown undoes the setup in reverse.
 */
#include "GameCoreTestSupport.h"

#include "Game/Independent/Core/GLYNT_Core.h"
#include "Independent/Core/Tevra_Core.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"
#include "PC/FileAccess/Tevra_PlatformPath.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

namespace
{
// Returns void because ASSERT_TRUE leaves the function with a plain return. Each level gets a pair
// of files, the .pc one built from an empty description.
void WriteLevel(const TempFolder& rxData, const char* pcName, const std::string& xMissionData)
{
    Tevra_ContentDescription xLevel;
    ASSERT_TRUE(xLevel.Build(xMissionData)) << xLevel.xError;
    ASSERT_TRUE(xLevel.xWriter.SaveToFile(rxData / (std::string("Environments/") + pcName + ".lvl")));
    Tevra_ContentDescription xPlatform;
    ASSERT_TRUE(xPlatform.Build("")) << xPlatform.xError;
    ASSERT_TRUE(xPlatform.xWriter.SaveToFile(rxData / (std::string("Environments/") + pcName + ".pc")));
}
} // namespace

void GameCoreTest::SetUp()
{
    m_xData.MakeFolder("Environments");
    WriteLevel(m_xData, "FrontEnd", "misd id=1 name=\"FrontEnd\" mask=0x1 unnumbered=1\nend\n");
    WriteLevel(m_xData, "Depot", "misd id=2 name=\"Depot\" mask=0xFFF order=1\nend\n");
    WriteLevel(m_xData, "Yard", "misd id=3 name=\"Yard\" mask=0xFFF order=2\nend\n");
    Tevra_PlatformPath::SetDataRoot(m_xData.Path().c_str());
    m_pxClock = std::make_unique<TestClock>();

    Tevra_Core::PreInitialise();
    GLYNT_Core::PreInit();
    // The game silences assertions; a test hears every one.
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_Core::Initialise();
    GLYNT_Core::Init();
}

void GameCoreTest::TearDown()
{
    GLYNT_Core::Shutdown();
    Tevra_Core::Shutdown();
    // Only a test that called UseFakeTransport has a transport to take back out.
    if (m_bFakeTransport)
        Tevra_Network::SetTransport(nullptr);
    m_pxClock.reset();
    Tevra_PlatformPath::SetDataRoot(nullptr);
}

void GameCoreTest::UseFakeTransport()
{
    Tevra_Network::SetTransport(&m_xTransport);
    m_bFakeTransport = true;
}

void GameCoreTest::Frame(u32 uMs)
{
    // Time moves first, so the update already sees the new time.
    m_pxClock->AdvanceMs(uMs);
    GLYNT_Core::Update();
}

void GameCoreTest::Frames(u32 uCount, u32 uMs)
{
    for (u32 u = 0; u < uCount; ++u)
        Frame(uMs);
}
