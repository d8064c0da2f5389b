/*
 * Passes a filled Tevra_GameHooks on to the engine's systems, one setter call for each member of
 * the table, and keeps nothing itself.
 */
#include "Independent/Startup/Tevra_GameHooks.h"

#include "Independent/Network/Tevra_Network.h"

void Tevra_InstallGameHooks(const Tevra_GameHooks& rxHooks)
{
    // Members are handed over without a check, null ones included. A member added to the table
    // needs its own line in this function, or the game's hook would not reach the system that asks
    // for it.
    Tevra_Chunk_Loaders::SetUnknownChunkHandler(rxHooks.pfnProcessProjectChunk);
    Tevra_Time_System::SetProjectHooks(&rxHooks.xTime);
    Tevra_Input::SetJoystickHook(rxHooks.pfnSelectJoystick);
    Tevra_CommandConsole::SetProjectHooks(&rxHooks.xConsole);
    Tevra_Project_Entity::SetHooks(rxHooks.xEntity);
    Tevra_Project_Chunk_Entity::SetHooks(rxHooks.xChunkEntity);
    Tevra_Network::SetProjectHooks(rxHooks.xNetwork);
    Tevra_Multiplayer_Comms_System::SetProjectHooks(rxHooks.xChat);
    Tevra_Project_Sound::SetHooks(rxHooks.xSound);
    Tevra_Project_Hierarchy::SetHooks(rxHooks.xHierarchy);
    Tevra_SpecialFX_System::SetProjectHooks(rxHooks.xSpecialFX);
    Tevra_3dDecal_System::SetTemplateLookup(rxHooks.pfn3dDecalTemplate);
    Tevra_Beam_System::SetProjectHooks(rxHooks.xBeams);
    Tevra_Decal_System::SetProjectHooks(rxHooks.xDecals);
    Tevra_Project_AnimTable::SetHooks(rxHooks.xAnimTable);
    Tevra_Platform_Render::SetDeviceFailureHook(rxHooks.pfnDeviceFailure);
    Tevra_Font_System::SetProjectHooks(&rxHooks.xFont);
}
