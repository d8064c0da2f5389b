/*
 * Installs a table of game callbacks and checks through the systems themselves that the callbacks
 * arrived, then installs an empty table and checks again. The test functions answer differently
 * from the defaults, such as a period of 0.25 against 0, so a hook that is not passed on shows up
 * as a wrong value. The hooks outlive the call that installs them, so the second install also
 * removes the pointers to these functions.
 */
#include "Independent/Startup/Tevra_GameHooks.h"

#include "Independent/Network/Tevra_Network.h"

#include <gtest/gtest.h>

namespace
{
bool IsLocalPlayer(Tevra_Guid)
{
    return true;
}
f32 UpdatePeriod(u16, u16)
{
    return 0.25f;
}
bool FilterOff()
{
    return false;
}
bool RefuseSound(s32)
{
    return false;
}
u32 s_uJoystickCalls = 0;
void SelectJoystick()
{
    ++s_uJoystickCalls;
}
void ResetHierarchies()
{
}
} // namespace

TEST(GameHooks, EveryPartReachesItsSystemAndAnEmptyTableRestoresTheDefaults)
{
    Tevra_Input::Initialise();
    s_uJoystickCalls = 0;
    Tevra_Multiplayer_Comms_System::AddWord("darn");
    char16_t acLine[] = u"darn";

    Tevra_GameHooks xHooks;
    xHooks.pfnSelectJoystick = &SelectJoystick;
    xHooks.xEntity.pfnGetUpdatePeriod = &UpdatePeriod;
    xHooks.xNetwork.pfnIsLocalPlayerGuid = &IsLocalPlayer;
    xHooks.xChat.pfnIsProfanityFilterOn = &FilterOff;
    xHooks.xSound.pfnAllowLoadSound = &RefuseSound;
    xHooks.xHierarchy.pfnResetHooks = &ResetHierarchies;
    Tevra_InstallGameHooks(xHooks);
    // The install itself runs the joystick selector, once; the counter was cleared after
    // Initialise.
    EXPECT_EQ(s_uJoystickCalls, 1u);
    EXPECT_EQ(Tevra_Project_Entity::GetUpdatePeriod(1, 2), 0.25f);
    EXPECT_EQ(Tevra_Network::GetProjectHooks().pfnIsLocalPlayerGuid, &IsLocalPlayer);
    EXPECT_FALSE(Tevra_Multiplayer_Comms_System::FilterProfanity(acLine));
    EXPECT_FALSE(Tevra_Project_Sound::AllowLoadSound(5));
    EXPECT_EQ(Tevra_Project_Hierarchy::GetHooks().pfnResetHooks, &ResetHierarchies);

    Tevra_InstallGameHooks(Tevra_GameHooks{});
    EXPECT_EQ(Tevra_Project_Hierarchy::GetHooks().pfnResetHooks, nullptr);
    EXPECT_EQ(Tevra_Project_Entity::GetUpdatePeriod(1, 2), 0.0f);
    EXPECT_EQ(Tevra_Network::GetProjectHooks().pfnIsLocalPlayerGuid, nullptr);
    EXPECT_TRUE(Tevra_Multiplayer_Comms_System::FilterProfanity(acLine));
    EXPECT_TRUE(Tevra_Project_Sound::AllowLoadSound(5));

    // The added word would otherwise stay in the shared list.
    Tevra_Multiplayer_Comms_System::ClearWordList();
    Tevra_Input::Shutdown();
}
