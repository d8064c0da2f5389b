#pragma once
// The steps the engine's core runs, by name and in order, as a traced run reports them: a level reset
// (Tevra_Core::ResetLevel) and the engine's shut-down. Tests that trace a run build their expected lists from these
// and the steps of their own around them.

#include <initializer_list>
#include <string>
#include <vector>

namespace CoreTrace
{
// One level reset.
inline const std::vector<std::string>& LevelReset()
{
    static const std::vector<std::string> s_xSteps = {
        "Tevra_Render::Shutdown",
        "Tevra_TiledTextureManagement::ReleaseLevelTiles",
        "Tevra_TextureManagement::ReleaseLevelTextures",
        "Tevra_Material_System::Reset",
        "Tevra_DebugText::Reset",
        "Tevra_CommandConsole::Reset",
        "Tevra_Cutscene_System::Reset",
        "Tevra_Entity_System::Reset",
        "Tevra_Entity_System::ResetToolsGuids",
        "Tevra_NetMsg_System::Reset",
        "Tevra_Dynamics_System::ResetLevel",
        "Tevra_Physics_System::Reset",
        "Tevra_Module_System::Reset",
        "Tevra_Environment_System::ResetLevel",
        "Tevra_StaticMessage_System::Reset",
        "Tevra_SpecialFX_System::Reset",
        "Tevra_Fragment_System::ResetLevel",
        "Tevra_Phonon::Reset",
        "Tevra_Sound_System::Reset",
        "Tevra_GI_Solution::Reset",
        "Tevra_Light::Reset",
        "Tevra_Botanicals_TemplateManager::Reset",
        "Tevra_Shapes::Reset",
        "Tevra_Animation_System::Reset",
        "Tevra_LocalisedText::ResetPages",
        "Tevra_Timers::Reset",
        "Tevra_AI_Navigation_System::Reset",
    };
    return s_xSteps;
}

// The engine's shut-down, after the level's last reset.
inline const std::vector<std::string>& Shutdown()
{
    static const std::vector<std::string> s_xSteps = {
        "Tevra_Platform_Render::BeginShutdown",
        "Tevra_HashedLocalisedText::Shutdown",
        "Tevra_Botanicals_TemplateManager::Shutdown",
        "Tevra_Shapes::Shutdown",
        "Tevra_Cutscene_System::Shutdown",
        "Tevra_Entity_System::Shutdown",
        "Tevra_AI_Navigation_System::Shutdown",
        "Tevra_Dynamics_System::Shutdown",
        "Tevra_Physics_System::Shutdown",
        "Tevra_Module_System::Shutdown",
        "Tevra_Environment_System::Shutdown",
        "Tevra_Animation_System::Shutdown",
        "Tevra_ClassifiedList_System::Shutdown",
        "Tevra_StaticMessage_System::Shutdown",
        "Tevra_SpecialFX_System::Shutdown",
        "Tevra_Fragment_System::Shutdown",
        "Tevra_GI_Solution::Shutdown",
        "Tevra_Light::Shutdown",
        "Tevra_Fog::Shutdown",
        "Tevra_Phonon::Shutdown",
        "Tevra_Sound_System::Shutdown",
        "Tevra_CommandConsole::Shutdown",
        "Tevra_Input::Shutdown",
        "Tevra_LocalisedText::Shutdown",
        "Tevra_Font_System::Shutdown",
        "Tevra_TiledTextureManagement::ReleaseAllTiles",
        "Tevra_TextureManagement::Shutdown",
        "Tevra_Material_System::Shutdown",
        "Tevra_Chunk_ResourceFile_PC::Shutdown",
        "Tevra_Platform_Render::Shutdown",
        "Tevra_FileAccess::Shutdown",
        "Tevra_DebugText::Shutdown",
        "Tevra_Timers::Shutdown",
    };
    return s_xSteps;
}

// The lists one after the other.
inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> axParts)
{
    std::vector<std::string> xSteps;
    for (const std::vector<std::string>& rxPart : axParts)
        xSteps.insert(xSteps.end(), rxPart.begin(), rxPart.end());
    return xSteps;
}
} // namespace CoreTrace
