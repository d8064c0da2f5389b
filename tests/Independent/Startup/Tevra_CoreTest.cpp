#include "Independent/Startup/Tevra_Core.h"

#include "Independent/Interface/Tevra_Input.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> s_xSteps;

void Record(const char* pcStep)
{
    s_xSteps.emplace_back(pcStep);
}

class Phases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xSteps.clear();
        Tevra_Core::SetTraceHook(&Record);
    }
    void TearDown() override { Tevra_Core::SetTraceHook(nullptr); }
};
} // namespace

TEST_F(Phases, RunTheirSystemsInOrder)
{
    Tevra_Core::PreInitialise();
    EXPECT_TRUE(Tevra_Input::IsInitialised());
    Tevra_Core::Initialise();
    Tevra_Core::ResetLevel();
    Tevra_Core::ResetLevel(); // a second reset finds every system empty
    Tevra_Core::Shutdown();
    EXPECT_FALSE(Tevra_Input::IsInitialised());
    const std::vector<std::string> xExpected = {
        // PreInitialise
        "Tevra_FileAccess::Initialise", "Tevra_HashedLocalisedText::Shutdown", "Tevra_Camera::ResetCurrentCamera",
        "Tevra_Random::Reset", "Tevra_Input::Initialise", "Tevra_Module_System::Initialise",
        // Initialise
        "Tevra_CommandConsole::Initialise", "Tevra_Core::ResetDebugSwitches", "Tevra_Animation_System::Initialise",
        "Tevra_Hierarchy_System::Initialise", "Tevra_ClassifiedList_System::Initialise", "Tevra_Dynamics_System::Init",
        "Tevra_Sound_System::Initialise", "Tevra_Entity_System::Init", "Tevra_StaticMessage_System::Initialise",
        "Tevra_Timers::Initialise", "wide text length check",
        // ResetLevel, twice
        "Tevra_CommandConsole::Reset", "Tevra_Entity_System::Reset", "Tevra_Entity_System::ResetToolsGuids",
        "Tevra_Dynamics_System::ResetLevel", "Tevra_Module_System::Reset", "Tevra_Environment_System::ResetLevel",
        "Tevra_StaticMessage_System::Reset", "Tevra_Sound_System::Reset", "Tevra_Animation_System::Reset",
        "Tevra_LocalisedText::ResetPages", "Tevra_Timers::Reset",
        "Tevra_CommandConsole::Reset", "Tevra_Entity_System::Reset", "Tevra_Entity_System::ResetToolsGuids",
        "Tevra_Dynamics_System::ResetLevel", "Tevra_Module_System::Reset", "Tevra_Environment_System::ResetLevel",
        "Tevra_StaticMessage_System::Reset", "Tevra_Sound_System::Reset", "Tevra_Animation_System::Reset",
        "Tevra_LocalisedText::ResetPages", "Tevra_Timers::Reset",
        // Shutdown
        "Tevra_HashedLocalisedText::Shutdown", "Tevra_Entity_System::Shutdown", "Tevra_Dynamics_System::Shutdown",
        "Tevra_Module_System::Shutdown", "Tevra_Environment_System::Shutdown", "Tevra_Animation_System::Shutdown",
        "Tevra_ClassifiedList_System::Shutdown", "Tevra_StaticMessage_System::Shutdown", "Tevra_Sound_System::Shutdown",
        "Tevra_CommandConsole::Shutdown", "Tevra_Input::Shutdown", "Tevra_LocalisedText::Shutdown",
        "Tevra_FileAccess::Shutdown"};
    EXPECT_EQ(s_xSteps, xExpected);
}

TEST_F(Phases, InitialiseTurnsEveryDebugSwitchOff)
{
    Tevra_Core::SetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME, true);
    Tevra_Core::SetDebugSwitch(4, true);
    Tevra_Core::SetDebugSwitch(5, true); // no such switch
    EXPECT_TRUE(Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME));
    EXPECT_FALSE(Tevra_Core::GetDebugSwitch(5));
    Tevra_Core::PreInitialise();
    Tevra_Core::Initialise();
    for (u32 u = 0; u < Tevra_Core::NUM_DEBUG_SWITCHES; ++u)
        EXPECT_FALSE(Tevra_Core::GetDebugSwitch(u)) << u;
    Tevra_Core::Shutdown();
}
