#include "Independent/Startup/Tevra_Core.h"

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Botanicals/Tevra_Botanicals_ShapeManager.h"
#include "Independent/Botanicals/Tevra_Botanicals_Template.h"
#include "Independent/Botanicals/Tevra_Chunk_Botanicals.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Chunk_Phonon.h"
#include "Independent/Sound/Tevra_ModuleReverb_System.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"
#include "Independent/SpecialFX/Tevra_Chunk_Fragment.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"
#include "Independent/Startup/Tevra_GameHooks.h"
#include "Independent/Startup/Tevra_StartupPlatform.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/Spawners/Tevra_Entity_Spawner.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_Chunk_Navigation.h"

#include <string>

namespace
{
bool s_abDebugSwitches[Tevra_Core::NUM_DEBUG_SWITCHES] = {};
Tevra_Core::TraceHook s_pfnTraceHook = nullptr;

struct Step
{
    const char* pcName;
    void (*pfnRun)();
};

// The engine's wide text is 16-bit: a library whose wide length counts otherwise would break every text. The
// text is reached through a volatile pointer, so the library's routine measures it at run time rather than the
// compiler folding the answer.
void CheckWideLength()
{
    const char16_t* volatile pwcText = u"1234";
    const std::size_t uLength = std::char_traits<char16_t>::length(pwcText);
    TEVRA_ASSERT(uLength == 4, "incorrect version of wcslen");
}

// The fragment types and their FRAG reader; a physical object that breaks asks them for the shape it leaves.
bool GetFragmentType(u32 uShapeID, u32& ruFragmentType)
{
    return Tevra_Fragment_System::FindFragmentTypeIndex(uShapeID, ruFragmentType);
}

u32 GetMainFragmentShapeOfType(u32 uFragmentType)
{
    const Tevra_FragmentType* pxType = Tevra_Fragment_System::GetFragmentType(static_cast<s32>(uFragmentType));
    return pxType ? Tevra_Fragment_System::GetMainFragmentShape(pxType->m_uShapeID) : 0;
}

// The vegetation starts empty and reads its chunks from the first level on.
void InitialiseBotanicals()
{
    Tevra_Botanicals_ShapeManager::Initialise();
    Tevra_Chunk_Botanicals::RegisterChunkReaders();
}

void InitialiseFragments()
{
    Tevra_Fragment_System::Initialise();
    Tevra_Chunk_Fragment::RegisterChunkReader();
    Tevra_ServerEntity_PhysicalObject::FragmentHooks xHooks;
    xHooks.pfnGetFragmentType = &GetFragmentType;
    xHooks.pfnGetMainFragmentShape = &GetMainFragmentShapeOfType;
    Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(xHooks);
}

void ShutdownFragments()
{
    Tevra_ServerEntity_PhysicalObject::SetFragmentHooks(Tevra_ServerEntity_PhysicalObject::FragmentHooks());
    Tevra_Fragment_System::Shutdown();
}

// Hashed text held from an earlier start is released before the engine starts again.
void ReleaseHeldHashedText()
{
    if (Tevra_HashedLocalisedText::IsInitialised())
        Tevra_HashedLocalisedText::Shutdown();
}

// The update packages thin distant entities' updates by the server physical objects' places.
void InstallUpdatePackageQueries()
{
    Tevra_NetMsg_System::WorldQueries xQueries;
    xQueries.pfnGetEntityPosition = &Tevra_ServerEntity_PhysicalObject::GetEntityPosition;
    Tevra_NetMsg_System::SetWorldQueries(xQueries);
}

// The render device comes up in the first phase; a failure reaches the game through its hook, and the
// phase goes on. What other systems ask of the renderer is installed first, as the device needs none of it.
void InitialiseRender()
{
    Tevra_EngineLinks::InstallRenderLinks();
    Tevra_Render::Initialise();
}

// What the module reverb asks of the level's modules: their number, and the one that holds a position.
s32 FindModuleAtPosition(const Tevra_Vector_3& xPosition)
{
    s32 iFound = -1;
    const Tevra_BoundingBox xPoint(xPosition.x, xPosition.x, xPosition.y, xPosition.y, xPosition.z, xPosition.z);
    Tevra_Module_System::ForEachModuleInBox(xPoint, [&](s32 iModule) {
        if (iFound < 0)
            iFound = iModule;
    });
    return iFound;
}

void InstallModuleReverbQueries()
{
    Tevra_ModuleReverb_System::ModuleQueries xQueries;
    xQueries.pfnGetNumberOfModules = &Tevra_Module_System::GetNumberOfModules;
    xQueries.pfnFindModule = &FindModuleAtPosition;
    Tevra_ModuleReverb_System::SetModuleQueries(xQueries);
    // The ambience closes while a cutscene plays its own soundtrack.
    Tevra_StreamingBackgroundSound_System::Queries xAmbientQueries;
    xAmbientQueries.pfnIsPlayingSoundTrack = &Tevra_Cutscene_System::IsPlayingSoundTrack;
    Tevra_StreamingBackgroundSound_System::SetQueries(xAmbientQueries);
}

// The PC resource reader, with the sound system's side of its replaceable-sound table.
void InitialiseResourceFilePC()
{
    Tevra_Chunk_ResourceFile_PC::Initialise();
    Tevra_Chunk_ResourceFile_PC::SoundHooks xHooks;
    xHooks.pfnStart = &Platform_InitialiseReplaceableSounds;
    xHooks.pfnAdd = &Platform_AddReplaceableSound;
    Tevra_Chunk_ResourceFile_PC::SetSoundHooks(xHooks);
}

// The systems below take their links to the systems above them with them, as they come up and go down.
void InitialiseModules()
{
    Tevra_Module_System::Initialise();
    Tevra_EngineLinks::InstallLevelLinks();
    InstallModuleReverbQueries();
}

void ShutdownModules()
{
    Tevra_Module_System::Shutdown();
    Tevra_EngineLinks::RemoveLevelLinks();
}

void InitialiseSpecialFX()
{
    Tevra_SpecialFX_System::Initialise();
    Tevra_EngineLinks::InstallEffectEntityLinks();
}

void ShutdownSpecialFX()
{
    Tevra_EngineLinks::RemoveEffectEntityLinks();
    Tevra_SpecialFX_System::Shutdown();
}

void InitialiseDynamics()
{
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
}

void ShutdownDynamics()
{
    Tevra_Dynamics_System::Shutdown();
    Tevra_EngineLinks::RemoveDynamicsLinks();
}

void ResetLevelTextPages()
{
    Tevra_LocalisedText::ResetPages(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
}

// The phases. A system joins its phase's list when it becomes part of the engine.
// The waypoint graph: its reader, and the doors' word on the connections through them.
void BlockDoorConnection(u32 uConnection, bool bBlocked)
{
    Tevra_AI_Navigation_System::GetCurrentHandler().SetConnectionBlocked(
        Tevra_AI_Navigation_ConnectionIndex::FromWord(uConnection), bBlocked);
}

void InitialiseNavigation()
{
    Tevra_AI_Navigation_System::Init();
    Tevra_Chunk_Navigation::RegisterChunkReader();
    Tevra_ServerEntity_Door::SetPathfinderNotice(&BlockDoorConnection);
    Tevra_Entity_TargetSpawner::SetWaypointSearch(&Tevra_AI_Navigation_System::SearchWaypoints);
}

void ShutdownNavigation()
{
    Tevra_Entity_TargetSpawner::SetWaypointSearch(nullptr);
    Tevra_ServerEntity_Door::SetPathfinderNotice(nullptr);
    Tevra_Chunk_Navigation::UnregisterChunkReader();
    Tevra_AI_Navigation_System::Shutdown();
}

constexpr Step s_axPreInitialise[] = {
    {"Tevra_FileAccess::Initialise", &Tevra_FileAccess::Initialise},
    {"Tevra_HashedLocalisedText::Shutdown", &ReleaseHeldHashedText},
    {"Tevra_Render::Initialise", &InitialiseRender},
    {"Tevra_Camera::ResetCurrentCamera", &Tevra_Camera::ResetCurrentCamera},
    {"Tevra_Random::Reset", &Tevra_Random::Reset},
    {"Tevra_Input::Initialise", &Tevra_Input::Initialise},
    {"Tevra_Module_System::Initialise", &InitialiseModules},
    {"Tevra_Material_System::Initialise", &Tevra_Material_System::Initialise},
    {"Tevra_TextureManagement::Initialise", &Tevra_TextureManagement::Initialise},
    {"Tevra_Font_System::Initialise", &Tevra_Font_System::Initialise},
};


constexpr Step s_axInitialise[] = {
    {"Tevra_CommandConsole::Initialise", &Tevra_CommandConsole::Initialise},
    {"Tevra_DebugText::Initialise", &Tevra_DebugText::Initialise},
    {"Tevra_Core::ResetDebugSwitches", &Tevra_Core::ResetDebugSwitches},
    {"Tevra_Animation_System::Initialise", &Tevra_Animation_System::Initialise},
    {"Tevra_Hierarchy_System::Initialise", &Tevra_Hierarchy_System::Initialise},
    {"Tevra_GI_Solution::Initialise", &Tevra_GI_Solution::Initialise},
    {"Tevra_Photon::Initialise", &Tevra_Photon::Initialise},
    {"Tevra_Light::RegisterChunkReaders", &Tevra_Light::RegisterChunkReaders},
    {"Tevra_ClassifiedList_System::Initialise", &Tevra_ClassifiedList_System::Initialise},
    {"Tevra_Dynamics_System::Init", &InitialiseDynamics},
    {"Tevra_Physics_System::Initialise", &Tevra_Physics_System::Initialise},
    {"Tevra_Sound_System::Initialise", &Tevra_Sound_System::Initialise},
    {"Tevra_Chunk_Phonon::RegisterChunkReader", &Tevra_Chunk_Phonon::RegisterChunkReader},
    {"Tevra_Entity_System::Init", &Tevra_Entity_System::Init},
    {"Tevra_StaticMessage_System::Initialise", &Tevra_StaticMessage_System::Initialise},
    {"Tevra_NetMsg_System::SetWorldQueries", &InstallUpdatePackageQueries},
    {"Tevra_Timers::Initialise", &Tevra_Timers::Initialise},
    {"Tevra_Shapes::Initialise", &Tevra_Shapes::Initialise},
    {"Tevra_Botanicals_ShapeManager::Initialise", &InitialiseBotanicals},
    {"Tevra_Fog::Initialise", &Tevra_Fog::Initialise},
    {"Tevra_Chunk_ResourceFile_PC::Initialise", &InitialiseResourceFilePC},
    {"Tevra_TiledTextureManagement::Initialise", &Tevra_TiledTextureManagement::Initialise},
    {"Tevra_ScreenShot_System::Initialise", &Tevra_ScreenShot_System::Initialise},
    {"Tevra_SpecialFX_System::Initialise", &InitialiseSpecialFX},
    {"Tevra_Fragment_System::Initialise", &InitialiseFragments},
    {"Tevra_AI_Navigation_System::Init", &InitialiseNavigation},
    {"Tevra_Cutscene_System::Initialise", &Tevra_Cutscene_System::Initialise},
    {"wide text length check", &CheckWideLength},
};

constexpr Step s_axResetLevel[] = {
    {"Tevra_Render::Shutdown", &Tevra_Render::Shutdown},
    {"Tevra_TiledTextureManagement::ReleaseLevelTiles", &Tevra_TiledTextureManagement::ReleaseLevelTiles},
    {"Tevra_TextureManagement::ReleaseLevelTextures", &Tevra_TextureManagement::ReleaseLevelTextures},
    {"Tevra_Material_System::Reset", &Tevra_Material_System::Reset},
    {"Tevra_DebugText::Reset", &Tevra_DebugText::Reset},
    {"Tevra_CommandConsole::Reset", &Tevra_CommandConsole::Reset},
    // Cutscenes finish (showing what their actors stood in for) before the entities go.
    {"Tevra_Cutscene_System::Reset", &Tevra_Cutscene_System::Reset},
    {"Tevra_Entity_System::Reset", &Tevra_Entity_System::Reset},
    {"Tevra_Entity_System::ResetToolsGuids", &Tevra_Entity_System::ResetToolsGuids},
    {"Tevra_NetMsg_System::Reset", &Tevra_NetMsg_System::Reset},
    {"Tevra_Dynamics_System::ResetLevel", &Tevra_Dynamics_System::ResetLevel},
    {"Tevra_Physics_System::Reset", &Tevra_Physics_System::Reset},
    {"Tevra_Module_System::Reset", &Tevra_Module_System::Reset},
    {"Tevra_Environment_System::ResetLevel", &Tevra_Environment_System::ResetLevel},
    {"Tevra_StaticMessage_System::Reset", &Tevra_StaticMessage_System::Reset},
    // Effects let go of their sounds before the sound system drops them.
    {"Tevra_SpecialFX_System::Reset", &Tevra_SpecialFX_System::Reset},
    {"Tevra_Fragment_System::ResetLevel", &Tevra_Fragment_System::ResetLevel},
    // The level's sound sources let go of their sounds before the sound system drops them.
    {"Tevra_Phonon::Reset", &Tevra_Phonon::Reset},
    {"Tevra_Sound_System::Reset", &Tevra_Sound_System::Reset},
    {"Tevra_GI_Solution::Reset", &Tevra_GI_Solution::Reset},
    {"Tevra_Light::Reset", &Tevra_Light::Reset},
    // Placed vegetation lets go of its shape instances before the shapes go.
    {"Tevra_Botanicals_TemplateManager::Reset", &Tevra_Botanicals_TemplateManager::Reset},
    {"Tevra_Shapes::Reset", &Tevra_Shapes::Reset},
    {"Tevra_Animation_System::Reset", &Tevra_Animation_System::Reset},
    {"Tevra_LocalisedText::ResetPages", &ResetLevelTextPages},
    {"Tevra_Timers::Reset", &Tevra_Timers::Reset},
    {"Tevra_AI_Navigation_System::Reset", &Tevra_AI_Navigation_System::Reset},
};

constexpr Step s_axShutdown[] = {
    {"Tevra_Platform_Render::BeginShutdown", &Tevra_Platform_Render::BeginShutdown},
    {"Tevra_HashedLocalisedText::Shutdown", &Tevra_HashedLocalisedText::Shutdown},
    {"Tevra_Botanicals_TemplateManager::Shutdown", &Tevra_Botanicals_TemplateManager::Shutdown},
    {"Tevra_Shapes::Shutdown", &Tevra_Shapes::Shutdown},
    {"Tevra_Cutscene_System::Shutdown", &Tevra_Cutscene_System::Shutdown},
    {"Tevra_Entity_System::Shutdown", &Tevra_Entity_System::Shutdown},
    {"Tevra_AI_Navigation_System::Shutdown", &ShutdownNavigation},
    {"Tevra_Dynamics_System::Shutdown", &ShutdownDynamics},
    {"Tevra_Physics_System::Shutdown", &Tevra_Physics_System::Shutdown},
    {"Tevra_Module_System::Shutdown", &ShutdownModules},
    {"Tevra_Environment_System::Shutdown", &Tevra_Environment_System::Shutdown},
    {"Tevra_Animation_System::Shutdown", &Tevra_Animation_System::Shutdown},
    {"Tevra_ClassifiedList_System::Shutdown", &Tevra_ClassifiedList_System::Shutdown},
    {"Tevra_StaticMessage_System::Shutdown", &Tevra_StaticMessage_System::Shutdown},
    {"Tevra_SpecialFX_System::Shutdown", &ShutdownSpecialFX},
    {"Tevra_Fragment_System::Shutdown", &ShutdownFragments},
    {"Tevra_GI_Solution::Shutdown", &Tevra_GI_Solution::Shutdown},
    {"Tevra_Light::Shutdown", &Tevra_Light::Shutdown},
    {"Tevra_Fog::Shutdown", &Tevra_Fog::Shutdown},
    {"Tevra_Phonon::Shutdown", &Tevra_Phonon::Shutdown},
    {"Tevra_Sound_System::Shutdown", &Tevra_Sound_System::Shutdown},
    {"Tevra_CommandConsole::Shutdown", &Tevra_CommandConsole::Shutdown},
    {"Tevra_Input::Shutdown", &Tevra_Input::Shutdown},
    {"Tevra_LocalisedText::Shutdown", &Tevra_LocalisedText::Shutdown},
    {"Tevra_Font_System::Shutdown", &Tevra_Font_System::Shutdown},
    {"Tevra_TiledTextureManagement::ReleaseAllTiles", &Tevra_TiledTextureManagement::ReleaseAllTiles},
    {"Tevra_TextureManagement::Shutdown", &Tevra_TextureManagement::Shutdown},
    {"Tevra_Material_System::Shutdown", &Tevra_Material_System::Shutdown},
    {"Tevra_Chunk_ResourceFile_PC::Shutdown", &Tevra_Chunk_ResourceFile_PC::Shutdown},
    {"Tevra_Platform_Render::Shutdown", &Tevra_Platform_Render::Shutdown},
    {"Tevra_FileAccess::Shutdown", &Tevra_FileAccess::Shutdown},
    {"Tevra_DebugText::Shutdown", &Tevra_DebugText::Shutdown},
    {"Tevra_Timers::Shutdown", &Tevra_Timers::Shutdown},
};

template <std::size_t N> void RunPhase(const Step (&axSteps)[N])
{
    for (const Step& rxStep : axSteps)
    {
        Tevra_Core::Trace(rxStep.pcName);
        rxStep.pfnRun();
    }
}
} // namespace

void Tevra_Core::PreInitialise()
{
    RunPhase(s_axPreInitialise);
}

void Tevra_Core::Initialise()
{
    RunPhase(s_axInitialise);
}

void Tevra_Core::ResetLevel()
{
    RunPhase(s_axResetLevel);
}

void Tevra_Core::Shutdown()
{
    RunPhase(s_axShutdown);
    // What the game installed in its pre-initialisation ends with the engine: a later start (another run in the
    // same process) must not meet the last game's answers, such as which players may receive what.
    Tevra_InstallGameHooks(Tevra_GameHooks());
}

void Tevra_Core::ResetDebugSwitches()
{
    for (bool& rbSwitch : s_abDebugSwitches)
        rbSwitch = false;
    Tevra_Platform_Render::SetWireframeView(false);
}

bool Tevra_Core::GetDebugSwitch(u32 uSwitch)
{
    return uSwitch < NUM_DEBUG_SWITCHES && s_abDebugSwitches[uSwitch];
}

void Tevra_Core::SetDebugSwitch(u32 uSwitch, bool bOn)
{
    if (uSwitch >= NUM_DEBUG_SWITCHES)
        return;
    s_abDebugSwitches[uSwitch] = bOn;
    // The device clears the picture to black while the world is drawn as wires.
    if (uSwitch == DEBUG_SWITCH_WIREFRAME)
        Tevra_Platform_Render::SetWireframeView(bOn);
}

void Tevra_Core::SetTraceHook(TraceHook pfnHook)
{
    s_pfnTraceHook = pfnHook;
}

void Tevra_Core::Trace(const char* pcStep)
{
    if (s_pfnTraceHook)
        s_pfnTraceHook(pcStep);
}
