/*
 * Runs the engine's core through its phases of start, level reset and shutdown, and checks both
 * the order of the steps and that each one had an effect. The core calls a trace hook before each
 * step, and the hook takes a snapshot of a table of small text probes, one per step name. Before
 * each phase the test puts the systems into a state that the phase has to change. Afterwards the
 * step names are compared with the expected list, and each step's own probe is compared between
 * its snapshot and the next one. The phases have to run in their real order within one test, since
 * each builds on what the one before left behind.
 */
#include "Independent/Startup/Tevra_Core.h"

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_CutsceneChunkFormat.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/ChunkSystem/Tevra_Chunk_ResourceFile.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Independent/Rendering/Tevra_DebugText.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_ScreenShot_System.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "Independent/Botanicals/Tevra_Botanicals_Instance.h"
#include "tools/ContentWriter/Tevra_BotanicalsContent.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_NavigationChunkFormat.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Templates.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "Support/AssertCapture.h"
#include "Support/CoreTrace.h"
#include "Support/FogSettingsGuard.h"
#include "Support/RecordingDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_FragmentChunks.h"
#include "tools/ContentWriter/Tevra_NavigationChunks.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
// Shared by the test, which creates this page in each reset round, and by the ResetPages probe,
// which looks for it. The two have to agree or the probe would never see a change.
constexpr u32 LEVEL_PAGE = 7;
// Logged by RunPhase as if it were a step. It is filtered out before the names are compared and
// skipped when the effects are checked.
const char* const PHASE_END = "(end of phase)";

// Steps with nothing to show: the wide-text check unless it fails, the hierarchy system's empty start and the
// empty first step of the render device's end.
// (The fog's own shutdown finds the fog already gone: the weather, shut down with the effects before it, lets it go.)
bool ShowsNothing(const std::string& rxStep)
{
    // The names have to match the trace text exactly. A step that is not listed here needs an
    // entry in Probes, or the test stops at it.
    return rxStep == "wide text length check" || rxStep == "Tevra_Hierarchy_System::Initialise" ||
           rxStep == "Tevra_Platform_Render::BeginShutdown" || rxStep == "Tevra_Fog::Shutdown";
}

// Gives "1" when a reader is registered for the chunk type and "0" when there is none. A type
// registered with a null reader also reads "0", which the test uses to clear readers before the
// start.
std::string HasReader(u32 uType)
{
    return std::to_string(Tevra_Chunk_Loaders::GetChunkReader(uType) != nullptr);
}

// Whether the dynamic photon pool gives a photon (given back at once).
std::string DynamicPhotonAvailable()
{
    // The probe runs before every step of every phase, so it has to leave the pool as it found it.
    // A photon kept here would drain the pool after enough steps, and the answer would change
    // without any step having caused it.
    Tevra_Photon* pxPhoton = Tevra_Photon::CreateDynamicPhoton();
    if (pxPhoton)
        Tevra_Photon::ReleaseDynamicPhoton(pxPhoton);
    // Only compares the pointer with null; the photon has already gone back and must not be read
    // any more.
    return std::to_string(pxPhoton != nullptr);
}

// Looks at one hook out of the set, the one the test clears before the start-up so that its return
// can be seen.
std::string ReadsPlatformResources()
{
    return std::to_string(Tevra_Chunk_ResourceFile::GetHooks().pfnProcessPlatformResource != nullptr);
}

// A level's render data: a light, a GI sample, a shape, a fog curve, the environment's geometry, a phonon and a
// fragment type; and its waypoint graph.
bool LoadLevelRenderData(const TempFolder& rxFolder)
{
    // Each kind of data is written with at least one record, because the reset probes mostly read
    // counts: a system that held nothing before the reset would show no change after it. All of it
    // goes into a single file, closed by one end marker.
    Tevra_ChunkWriter xFile;
    Tevra_RenderChunks::Lights xLights;
    xLights.xLights.resize(1);
    Tevra_RenderChunks::WriteLights(xFile, xLights);
    Tevra_RenderChunks::GISolution xGI;
    xGI.xSamples = Tevra_RenderChunks::BuildGITree({Tevra_RenderChunks::GISample()});
    Tevra_RenderChunks::WriteGISamples(xFile, xGI);
    Tevra_RenderChunks::Shape xShape;
    // The fragment type further down names this same shape ID, and the shape is written to the
    // file before it.
    xShape.uShapeID = 0x51;
    xShape.uRenderParameter = 1;
    Tevra_RenderChunks::WriteShape(xFile, xShape);
    Tevra_RenderChunks::WriteFog(xFile, {}, TEVRA_CHUNK_FOG_FLAG_ENABLED | TEVRA_CHUNK_FOG_FLAG_USE_GRAPH);
    Tevra_PCResourceChunks::Environment xEnvironment;
    xEnvironment.xMeshes.resize(1);
    Tevra_PCResourceChunks::WriteEnvironment(xFile, xEnvironment, true);
    Tevra_SoundContent::WritePhonons(xFile, {Tevra_SoundContent::PhononRecord()});
    Tevra_BotanicalsContent::WriteTemplates(xFile, {Tevra_BotanicalsContent::Template()});
    Tevra_BotanicalsContent::WriteInstances(xFile, {Tevra_BotanicalsContent::Instance()});
    Tevra_FragmentChunks::FragmentType xFragments;
    xFragments.uShapeID = 0x51;
    Tevra_FragmentChunks::WriteFragmentType(xFile, xFragments);
    Tevra_NavigationChunks::Graph xGraph;
    xGraph.xWaypoints.resize(2);
    Tevra_NavigationChunks::WriteNavigation(xFile, xGraph);
    xFile.WriteEndMarker();
    const std::string xPath = rxFolder / "level.pc";
    // The file is loaded only if it could be saved, and the caller asserts on the joint result.
    // The second reset round writes the same path again.
    return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
}

// Either geometry store counts, so the probe does not depend on which of the two takes the level's
// data.
std::string EnvironmentLoaded()
{
    return std::to_string(Tevra_EnvironmentGeometry::HighEnd().IsLoaded() ||
                          Tevra_EnvironmentGeometry::Standard().IsLoaded());
}

// The collision system's module store: whether its chunk readers are registered, and how many modules it holds.
std::string ModuleStore()
{
    // Initialise, Reset and Shutdown of the module system share this text. It joins two facts,
    // such as "1,0" for a registered reader and no modules, and a change in either half is enough
    // to show that a step ran.
    return std::to_string(Tevra_Chunk_Loaders::GetChunkReader(TEVRA_CHUNK_EMOD) != nullptr) + "," +
           std::to_string(Tevra_Module_System::GetNumberOfModules());
}

// What each step leaves behind, as text: a step is shown to have run when its own probe reads differently after
// it than before it.
const std::map<std::string, std::function<std::string()>>& Probes()
{
    // Built on the first call and then kept, so each snapshot reuses the same table. Every probe
    // is read before every step, also before its system has started and after it has ended, so a
    // probe must be harmless at those times and must not change what it reads. The ResetPages
    // probe, for example, asks IsOperational before it looks for a page. A key is the step's trace
    // name, so renaming a step means renaming it here too.
    static const std::map<std::string, std::function<std::string()>> s_xProbes = {
        {"Tevra_FileAccess::Initialise", [] { return std::to_string(Tevra_FileAccess::IsInitialised()); }},
        {"Tevra_FileAccess::Shutdown", [] { return std::to_string(Tevra_FileAccess::IsInitialised()); }},
        {"Tevra_HashedLocalisedText::Shutdown", [] { return std::to_string(Tevra_HashedLocalisedText::IsInitialised()); }},
        {"Tevra_Render::Initialise", [] { return std::to_string(Tevra_Render::IsCutsceneView()); }},
        {"Tevra_Platform_Render::Shutdown", [] { return std::to_string(Tevra_Direct3D::IsFullScreen()); }},
        {"Tevra_Camera::ResetCurrentCamera", [] { return std::to_string(Tevra_Camera::GetFOV()); }},
        {"Tevra_Random::Reset",
         [] {
             // Reads the generator's state without drawing a number. A draw would move the stream
             // on and make each snapshot differ from the last.
             u32 uX = 0, uY = 0;
             Tevra_Random::GetState(uX, uY);
             return std::to_string(uX) + "," + std::to_string(uY);
         }},
        {"Tevra_Input::Initialise", [] { return std::to_string(Tevra_Input::IsInitialised()); }},
        {"Tevra_Input::Shutdown", [] { return std::to_string(Tevra_Input::IsInitialised()); }},
        {"Tevra_CommandConsole::Initialise", [] { return std::to_string(Tevra_CommandConsole::IsInitialised()); }},
        {"Tevra_CommandConsole::Reset",
         [] { return std::to_string(Tevra_CommandConsole::IsInitialised() && Tevra_CommandConsole::CmdExists(u"LevelCmd")); }},
        {"Tevra_CommandConsole::Shutdown", [] { return std::to_string(Tevra_CommandConsole::IsInitialised()); }},
        {"Tevra_Core::ResetDebugSwitches",
         [] { return std::to_string(Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME)); }},
        {"Tevra_Animation_System::Initialise", [] { return std::to_string(Tevra_Animation_System::IsInitialised()); }},
        {"Tevra_Animation_System::Reset", [] { return std::to_string(Tevra_Animation_System::GetNumberOfSkins()); }},
        {"Tevra_Animation_System::Shutdown", [] { return std::to_string(Tevra_Animation_System::IsInitialised()); }},
        {"Tevra_Sound_System::Initialise", [] { return std::to_string(Tevra_Sound_System::IsInitialised()); }},
        {"Tevra_Sound_System::Reset", [] { return std::to_string(Tevra_Sound_System::GetNumActiveSounds()); }},
        {"Tevra_Sound_System::Shutdown", [] { return std::to_string(Tevra_Sound_System::IsInitialised()); }},
        {"Tevra_ClassifiedList_System::Initialise", [] { return std::to_string(Tevra_ClassifiedList_System::IsInitialised()); }},
        {"Tevra_ClassifiedList_System::Shutdown", [] { return std::to_string(Tevra_ClassifiedList_System::IsInitialised()); }},
        {"Tevra_Module_System::Initialise", &ModuleStore},
        {"Tevra_Module_System::Reset", &ModuleStore},
        {"Tevra_Module_System::Shutdown", &ModuleStore},
        {"Tevra_Environment_System::ResetLevel",
         [] { return std::to_string(Tevra_Environment_System::GetNumberOfEnvironments()); }},
        {"Tevra_Environment_System::Shutdown",
         [] { return std::to_string(Tevra_Environment_System::GetNumberOfEnvironments()); }},
        {"Tevra_Dynamics_System::Init", [] { return std::to_string(Tevra_Dynamics_System::IsInitialised()); }},
        {"Tevra_Dynamics_System::ResetLevel",
         [] { return std::to_string(Tevra_Dynamics_System::GetNumberOfUsedBlocks(TEVRA_DYNAMIC_BLOCK_DYNAMIC)); }},
        {"Tevra_Dynamics_System::Shutdown", [] { return std::to_string(Tevra_Dynamics_System::IsInitialised()); }},
        {"Tevra_Physics_System::Initialise", [] { return std::to_string(Tevra_Physics_System::IsInitialised()); }},
        {"Tevra_Physics_System::Reset", [] { return std::to_string(Tevra_Physics_System::GetStepCount()); }},
        {"Tevra_Physics_System::Shutdown", [] { return std::to_string(Tevra_Physics_System::IsInitialised()); }},
        {"Tevra_Entity_System::Init", [] { return std::to_string(Tevra_Entity_System::IsInitialised()); }},
        {"Tevra_Entity_System::Reset", [] { return std::to_string(Tevra_Entity_System::GetNextRunTimeGuid()); }},
        {"Tevra_Entity_System::ResetToolsGuids", [] { return std::to_string(Tevra_Entity_System::GetNextEntityFileGuid()); }},
        {"Tevra_Entity_System::Shutdown", [] { return std::to_string(Tevra_Entity_System::IsInitialised()); }},
        {"Tevra_StaticMessage_System::Initialise", [] { return std::to_string(Tevra_StaticMessage_System::IsInitialised()); }},
        {"Tevra_StaticMessage_System::Reset",
         [] {
             // The handler can be null while the system is not running, and the probe then reads
             // "0", the same as for an empty queue.
             const Tevra_StaticMessage_System* pxSystem = Tevra_StaticMessage_System::GetCurrentHandler();
             return std::to_string(pxSystem ? pxSystem->GetNumberOfPendingDelayedMessages() : 0);
         }},
        {"Tevra_StaticMessage_System::Shutdown", [] { return std::to_string(Tevra_StaticMessage_System::IsInitialised()); }},
        {"Tevra_NetMsg_System::SetWorldQueries",
         [] { return std::to_string(Tevra_NetMsg_System::GetWorldQueries().pfnGetEntityPosition != nullptr); }},
        {"Tevra_NetMsg_System::Reset", [] { return std::to_string(Tevra_NetMsg::GetNumberOfLayouts()); }},
        {"Tevra_Timers::Initialise", [] { return std::to_string(Tevra_Timers::GetGameTimeScale()); }},
        {"Tevra_Timers::Reset", [] { return std::to_string(Tevra_Timers::GetGameTimeScale()); }},
        {"Tevra_Timers::Shutdown", [] { return std::to_string(Tevra_Timers::IsInitialised()); }},
        {"Tevra_LocalisedText::ResetPages",
         [] { return std::to_string(Tevra_LocalisedText::IsOperational() && Tevra_LocalisedText::FindPage(LEVEL_PAGE)); }},
        {"Tevra_LocalisedText::Shutdown", [] { return std::to_string(Tevra_LocalisedText::IsOperational()); }},
        {"Tevra_SpecialFX_System::Initialise", [] { return std::to_string(Tevra_PFX_System::IsInitialised()); }},
        {"Tevra_SpecialFX_System::Reset", [] { return std::to_string(Tevra_PFX_System::GetNumParticleTemplates()); }},
        {"Tevra_SpecialFX_System::Shutdown", [] { return std::to_string(Tevra_PFX_System::IsInitialised()); }},
        {"Tevra_Fragment_System::Initialise",
         [] { return std::to_string(Tevra_Fragment_System::IsInitialised()) + HasReader(TEVRA_CHUNK_FRAG); }},
        {"Tevra_Fragment_System::ResetLevel",
         [] { return std::to_string(Tevra_Fragment_System::GetNumberOfFragmentTypes()); }},
        {"Tevra_Fragment_System::Shutdown", [] { return std::to_string(Tevra_Fragment_System::IsInitialised()); }},
        {"Tevra_Material_System::Initialise", [] { return std::to_string(Tevra_Material_System::IsInitialised()); }},
        {"Tevra_Material_System::Reset", [] { return std::to_string(Tevra_Material_System::GetNumMaterials()); }},
        {"Tevra_Material_System::Shutdown", [] { return std::to_string(Tevra_Material_System::IsInitialised()); }},
        {"Tevra_TextureManagement::Initialise", [] { return std::to_string(Tevra_TextureManagement::IsInitialised()); }},
        {"Tevra_TextureManagement::ReleaseLevelTextures",
         [] { return std::to_string(Tevra_TextureManagement::GetNumTextures()); }},
        {"Tevra_TextureManagement::Shutdown", [] { return std::to_string(Tevra_TextureManagement::IsInitialised()); }},
        {"Tevra_Font_System::Initialise",
         [] { return std::to_string(Tevra_Chunk_Loaders::GetChunkReader(Tevra_MakeChunkID("FONT")) != nullptr); }},
        {"Tevra_Font_System::Shutdown", [] { return std::to_string(Tevra_Font_System::IsInitialised()); }},
        {"Tevra_TiledTextureManagement::Initialise",
         [] { return std::to_string(Tevra_Chunk_Loaders::GetChunkReader(Tevra_MakeChunkID("TTXT")) != nullptr); }},
        {"Tevra_TiledTextureManagement::ReleaseLevelTiles",
         [] { return std::to_string(Tevra_TiledTextureManagement::GetNumTiles()); }},
        {"Tevra_TiledTextureManagement::ReleaseAllTiles",
         [] { return std::to_string(Tevra_TiledTextureManagement::GetNumTiles()); }},
        {"Tevra_ScreenShot_System::Initialise",
         [] { return std::to_string(Tevra_ScreenShot_System::IsScreenShotRequested()); }},
        {"Tevra_DebugText::Initialise", [] { return std::to_string(Tevra_DebugText::GetFontTexture()); }},
        {"Tevra_DebugText::Reset", [] { return std::to_string(Tevra_DebugText::GetNumBlocks()); }},
        {"Tevra_DebugText::Shutdown", [] { return std::to_string(Tevra_DebugText::GetFontTexture()); }},
        {"Tevra_Render::Shutdown", &EnvironmentLoaded},
        {"Tevra_GI_Solution::Initialise", [] { return HasReader(TEVRA_CHUNK_GISN); }},
        {"Tevra_GI_Solution::Reset", [] { return std::to_string(Tevra_GI_Solution::GetNumberOfSamples()); }},
        {"Tevra_GI_Solution::Shutdown", [] { return HasReader(TEVRA_CHUNK_GISN); }},
        {"Tevra_Photon::Initialise", &DynamicPhotonAvailable},
        {"Tevra_Light::RegisterChunkReaders", [] { return HasReader(TEVRA_CHUNK_LITE); }},
        {"Tevra_Light::Reset", [] { return std::to_string(Tevra_Light::GetNumberOfLights()); }},
        {"Tevra_Light::Shutdown", &DynamicPhotonAvailable},
        {"Tevra_Shapes::Initialise", [] { return HasReader(TEVRA_CHUNK_SHAP); }},
        {"Tevra_Shapes::Reset", [] { return std::to_string(Tevra_Shapes::GetNumberOfShapes()); }},
        {"Tevra_Shapes::Shutdown", [] { return HasReader(TEVRA_CHUNK_SHAP); }},
        {"Tevra_Botanicals_ShapeManager::Initialise", [] { return HasReader(Tevra_MakeChunkID("BOTI")); }},
        {"Tevra_Botanicals_TemplateManager::Reset",
         [] { return std::to_string(Tevra_Botanicals_InstanceManager::GetInstanceCount()); }},
        {"Tevra_Botanicals_TemplateManager::Shutdown", [] { return HasReader(Tevra_MakeChunkID("BOTI")); }},
        {"Tevra_Fog::Initialise", [] { return HasReader(TEVRA_CHUNK_FOG); }},
        {"Tevra_Fog::Shutdown", [] { return std::to_string(Tevra_Fog::HasFogGraph()); }},
        {"Tevra_Chunk_ResourceFile_PC::Initialise", &ReadsPlatformResources},
        {"Tevra_Chunk_Phonon::RegisterChunkReader", [] { return HasReader(Tevra_MakeChunkID("PHON")); }},
        {"Tevra_Phonon::Reset", [] { return std::to_string(Tevra_Phonon::GetNumberOfPhonons()); }},
        {"Tevra_Phonon::Shutdown", [] { return std::to_string(Tevra_Phonon::GetNumberOfPhonons()); }},
        {"Tevra_Chunk_ResourceFile_PC::Shutdown", &ReadsPlatformResources},
        {"Tevra_AI_Navigation_System::Init", [] { return HasReader(TEVRA_CHUNK_NAV1); }},
        {"Tevra_AI_Navigation_System::Reset",
         [] { return std::to_string(Tevra_AI_Navigation_System::GetCurrentHandler().GetNumberOfWaypoints()); }},
        {"Tevra_AI_Navigation_System::Shutdown", [] { return HasReader(TEVRA_CHUNK_NAV1); }},
        {"Tevra_Cutscene_System::Initialise", [] { return HasReader(TEVRA_CHUNK_CUTS); }},
        {"Tevra_Cutscene_System::Reset", [] { return std::to_string(Tevra_Cutscene_System::GetNumberOfCutscenes()); }},
        {"Tevra_Cutscene_System::Shutdown", [] { return HasReader(TEVRA_CHUNK_CUTS); }},
    };
    return s_xProbes;
}

// Each step as the trace names it, with every probe read just before it ran.
struct Snapshot
{
    // The step that was about to run when the snapshot was taken, or the phase marker.
    std::string xStep;
    // Probe name to probe text, holding the whole table and not just the entry of this step.
    std::map<std::string, std::string> xValues;
};
// Filled by Record in the order of the steps, over all phases of a test. SetUp empties it, because
// the list outlives the fixture.
std::vector<Snapshot> s_xSnapshots;

// The trace hook, and also what RunPhase calls for its marker. It is a plain function because the
// hook is a bare function pointer, which is why the snapshots live outside the fixture.
void Record(const char* pcStep)
{
    Snapshot xSnapshot{pcStep, {}};
    // All probes are read, because the "after" of one step is the "before" of the next. For steps
    // A and B in a row, the snapshot named B has to hold A's probe too, or there would be nothing
    // to compare A with.
    for (const auto& [xName, fnProbe] : Probes())
        xSnapshot.xValues[xName] = fnProbe();
    s_xSnapshots.push_back(xSnapshot);
}

// Gives each test an empty snapshot list, the trace hook and a temporary current directory with
// the few files that the start-up asks for. It starts no phase itself, and its TearDown ends none,
// so a test that starts the core also has to shut it down.
class Phases : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xSnapshots.clear();
        // Set before any phase is run, so the first step of PreInitialise is already recorded.
        Tevra_Core::SetTraceHook(&Record);
        // The debug text's font, which the start-up requests for good.
        const std::vector<u8> xFont =
            Tevra_RenderContent::MakeDDS(Tevra_RenderContent::Image{4, 4, std::vector<u32>(16, 0xFFFFFFFF)});
        // The folders have to exist before the stream below opens its file, as a stream creates a
        // file but not the path to it.
        std::filesystem::create_directories(m_xDirectory.Path() / "graphics" / "tools");
        // The stream is a temporary and closes at the end of the statement, so the bytes are on
        // disk before the core starts. Binary mode keeps Windows from rewriting newline bytes
        // inside the image.
        std::ofstream(m_xDirectory.Path() / "graphics" / "tools" / "font.dds", std::ios::binary)
            .write(reinterpret_cast<const char*>(xFont.data()), static_cast<std::streamsize>(xFont.size()));
        // The beam tile file the effects load at start-up: its page and no tiles.
        Tevra_ChunkWriter xBeams;
        // Names the page that the loop below writes as beams.dds, so the tile file does not point
        // at a missing texture.
        Tevra_RenderContent::WriteTextureNames(xBeams, {"\\specialfx\\beams.dds"});
        xBeams.WriteEndMarker();
        std::filesystem::create_directories(m_xDirectory.Path() / "graphics" / "specialfx");
        ASSERT_TRUE(xBeams.SaveToFile((m_xDirectory.Path() / "graphics" / "beams.tvx").string()));
        // The particles' atlas and heat-haze noise, which the start-up also requests for good.
        for (const char* pcName : {"beams.dds", "partclfx.dds", "heathaze.dds"})
            std::ofstream(m_xDirectory.Path() / "graphics" / "specialfx" / pcName, std::ios::binary)
                .write(reinterpret_cast<const char*>(xFont.data()), static_cast<std::streamsize>(xFont.size()));
    }
    // Takes off only the hook. The snapshots stay until the next SetUp clears them.
    void TearDown() override { Tevra_Core::SetTraceHook(nullptr); }

    FogSettingsGuard m_xFog; // the level's fog chunk turns the fog on
    // As a member it exists before SetUp writes into it and lasts until after TearDown, so the
    // files are there for the whole test.
    TempCurrentDirectory m_xDirectory;

    // Runs a phase and marks its end, so that its last step has an "after" too.
    static void RunPhase(void (*pfnPhase)())
    {
        // Without the marker, a phase's last step would be compared with a snapshot taken after
        // the test had prepared the next phase, and the test's own changes could pass for the
        // step's work.
        pfnPhase();
        Record(PHASE_END);
    }
};
} // namespace

// Every phase runs its steps in their order, and each step does what its name says: what the step is meant to
// change, and was set up to differ, has changed by the next step.
TEST_F(Phases, RunTheirSystemsInOrder)
{
    // What the first phase puts back: hashed text held from an earlier start, a cutscene's view, a moved camera, a
    // used random stream.
    ASSERT_TRUE(Tevra_HashedLocalisedText::Initialise(4, 64));
    // This view flag, the camera's projection and the random draw below each move one probe off
    // its starting value. Otherwise the first phase would reset what was already reset, and its
    // steps would seem to do nothing.
    Tevra_Render::SetCutsceneView(true);
    Tevra_Camera::SetProjectionVertical(0.5f, 1.0f);
    Tevra_Random::Next();
    // Readers may still be registered from an earlier test in the same process. Clearing them
    // makes the probes read "0" first, so the "1" afterwards has to come from the step itself.
    Tevra_Chunk_Loaders::RegisterChunkReader(Tevra_MakeChunkID("FONT"), nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(Tevra_MakeChunkID("TTXT"), nullptr);
    for (u32 uType : {TEVRA_CHUNK_GISN, TEVRA_CHUNK_LITE, TEVRA_CHUNK_SHAP, TEVRA_CHUNK_FOG, Tevra_MakeChunkID("PHON")})
        Tevra_Chunk_Loaders::RegisterChunkReader(uType, nullptr);
    // Works on a copy of the current hooks with one field cleared, so the other hooks stay as they
    // were.
    Tevra_Chunk_ResourceFile::Hooks xResourceHooks = Tevra_Chunk_ResourceFile::GetHooks();
    xResourceHooks.pfnProcessPlatformResource = nullptr;
    Tevra_Chunk_ResourceFile::SetHooks(&xResourceHooks);
    RunPhase(&Tevra_Core::PreInitialise);
    EXPECT_TRUE(Tevra_Input::IsInitialised());

    // These four lines prepare the next phase in the same way: a switch that is on, a changed time
    // scale, a pending screenshot and empty world queries are each read by a probe of an
    // Initialise step. They come after the first phase has been marked as ended, so they are not
    // taken for its work.
    Tevra_Core::SetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME, true);
    Tevra_Timers::SetGameTimeScale(0.5f);
    Tevra_ScreenShot_System::RequestScreenShot();
    Tevra_NetMsg_System::SetWorldQueries({});
    RunPhase(&Tevra_Core::Initialise);

    {
        AssertCapture xCapture; // no text file: the store stands empty, which is all the pages need
        Tevra_LocalisedText::Initialise("Text\\NoSuchFile.tvx", 0);
    }
    // Registered once, ahead of the loop, while the sounds themselves are created anew in each
    // round.
    constexpr s32 LEVEL_SOUND = 777;
    ASSERT_GE(Tevra_Sound_System::RegisterSound(LEVEL_SOUND), 0);
    TempFolder xFolder;
    // Each round has to build the level again in full, since the reset before it has emptied the
    // systems. It uses the same names and IDs both times.
    for (u32 uReset = 0; uReset < 2; ++uReset) // a second reset finds every system empty again
    {
        s32 iSound = Tevra_Sound_System::CreateSound(LEVEL_SOUND);
        ASSERT_GE(iSound, 0);
        Tevra_Sound_System::FinishedWithSound(iSound); // given up, yet active until the reset
        // A level's ambient emitter still holding the sound it plays: it lets go before the sound system resets.
        Tevra_Phonon* pxPhonon = Tevra_Phonon::Create(Tevra_Phonon::NEXT_FREE_ID);
        ASSERT_NE(pxPhonon, nullptr);
        // This second sound belongs to the emitter and is not given up by the test, unlike the one
        // above. The reset therefore meets both cases: a sound nobody holds and one that is still
        // held.
        pxPhonon->m_iHandle = Tevra_Sound_System::CreateSound(LEVEL_SOUND);
        ASSERT_GE(pxPhonon->m_iHandle, 0);
        ASSERT_TRUE(Tevra_CommandConsole::AddCmdNone(u"LevelCmd", [](bool) { return true; }, 1, 0));
        // Uses one run-time guid and, on the next line, one tools guid, because the two entity
        // probes read the next guid to be handed out and need it moved off its starting value.
        Tevra_Entity_System::CheckGameCreatedGuid(250000);
        Tevra_Entity_System::RegisterToolsGuid(120000);
        // A message with default contents is enough, as the probe only counts what is pending.
        Tevra_StaticMessage_System::DelayedMessage xDelayed;
        ASSERT_TRUE(Tevra_StaticMessage_System::GetCurrentHandler()->RestoreDelayedMessage(xDelayed));
        // The group is set before the page is created, so that the new page falls under the
        // level's reset.
        Tevra_LocalisedText::SetPageResetGroup(Tevra_LocalisedText::PAGERESETGROUP_LEVEL);
        ASSERT_NE(Tevra_LocalisedText::CreatePage(LEVEL_PAGE), nullptr);
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        ASSERT_TRUE(Tevra_Hierarchy_System::CreateSkin("LevelSkin", pxSkin));
        // Allocated without a matching delete in this test; the probe counts the layouts, and the
        // reset has to bring that count down.
        Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg(); // an update layout of the level
        pxLayout->BeginRegistration(39, 0x8005, 1, 4);
        pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, 0, 32, 1, 1, Tevra_Threshold_AnyChange);
        pxLayout->EndRegistration();
        ASSERT_EQ(Tevra_PFX_System::AddParticleTemplate(1234, TEVRA_NEW Tevra_PFX_ParticleTemplate()), 0);
        Tevra_Dynamic_Object* pxBody = nullptr;
        Tevra_Dynamics_System::AllocateBlock(pxBody, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
        ASSERT_TRUE(pxBody);
        // Serves two steps: the environment system's reset is seen in the number of environments,
        // and the module system's reset in the modules that SetEnvironment brings in.
        Tevra_Environment* pxEnvironment = Tevra_Environment_System::AddEnvironment("LevelEnvironment");
        ASSERT_TRUE(pxEnvironment && pxEnvironment->CreateModules(2));
        ASSERT_TRUE(Tevra_Module_System::SetEnvironment(pxEnvironment));
        // Set again in each round, because the reset at the end of the round before has put the
        // scale back.
        Tevra_Timers::SetGameTimeScale(0.5f);
        Tevra_Physics_System::Update(0.1f); // the ragdolls' clock has run
        // The level's tile, texture, material and debug text.
        Tevra_TextureTile xTile;
        ASSERT_EQ(Tevra_TiledTextureManagement::AddTile(1234, xTile), 0);
        // The fixture writes no such texture file. Only the entry in the texture table matters, as
        // the probe reads the number of textures.
        ASSERT_GE(Tevra_TextureManagement::RequestTexture("\\level\\wall.tga", 3), 0);
        ASSERT_GE(Tevra_Material_System::CreateMaterial(), 0);
        // Printing leaves a block of text waiting, which the debug text's reset has to drop.
        Tevra_DebugText::Print(0, 0, 0xFFFFFFFF, 0, "level");
        ASSERT_TRUE(Tevra_Cutscene_System::AddCutscene(TEVRA_NEW Tevra_Cutscene("LevelCutscene")));
        // Its lights, GI, shapes, fog and geometry.
        ASSERT_TRUE(LoadLevelRenderData(xFolder));
        // By now each system that shows its reset through a count or a value has something to
        // lose. Any preparation has to stand above this line to be in place when the phase's first
        // snapshot is taken.
        RunPhase(&Tevra_Core::ResetLevel);
    }

    // The first phase let go of the hashed text and the resets emptied the environments and
    // phonons, so these are made once more to give the shutdown something to remove. Their
    // shutdown probes read state that would otherwise already be at its end value.
    ASSERT_TRUE(Tevra_HashedLocalisedText::Initialise(4, 64));
    ASSERT_TRUE(Tevra_Environment_System::AddEnvironment("ToolsEnvironment"));
    ASSERT_TRUE(Tevra_Phonon::Create(Tevra_Phonon::NEXT_FREE_ID));
    // There is no window here, so no device of its own: a recording one stands in for the end to release.
    RecordingDevice xDevice;
    // The device lives on the test's stack and has to outlast the shutdown that releases it, which
    // holds here because both are in the same scope.
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&xDevice));
    Tevra_TextureTile xPermanentTile;
    // The two level resets have removed their own tiles, so one more is added for the release of
    // all tiles to take away.
    ASSERT_EQ(Tevra_TiledTextureManagement::AddTile(99, xPermanentTile), 0);
    ASSERT_TRUE(Tevra_Font_System::AddFont(TEVRA_NEW Tevra_Font()));
    // The last phase. After it the probes are still read once more for the end marker, with the
    // systems already gone.
    RunPhase(&Tevra_Core::Shutdown);
    EXPECT_FALSE(Tevra_Input::IsInitialised());

    // Drops the phase markers, which are the test's own and have no place in the expected order.
    std::vector<std::string> xSteps;
    for (const Snapshot& rxSnapshot : s_xSnapshots)
        if (rxSnapshot.xStep != PHASE_END)
            xSteps.push_back(rxSnapshot.xStep);
    // The start-up lists are spelled out here, while the reset and shutdown lists come from
    // CoreTrace. A step added to the core needs its name in the right place in these lists and a
    // probe above, unless it has nothing to show.
    const std::vector<std::string> xExpected = CoreTrace::Joined(
        {{
        // PreInitialise
        "Tevra_FileAccess::Initialise", "Tevra_HashedLocalisedText::Shutdown", "Tevra_Render::Initialise",
        "Tevra_Camera::ResetCurrentCamera", "Tevra_Random::Reset", "Tevra_Input::Initialise",
        "Tevra_Module_System::Initialise",
        "Tevra_Material_System::Initialise", "Tevra_TextureManagement::Initialise", "Tevra_Font_System::Initialise",
        // Initialise
        "Tevra_CommandConsole::Initialise", "Tevra_DebugText::Initialise", "Tevra_Core::ResetDebugSwitches", "Tevra_Animation_System::Initialise",
        "Tevra_Hierarchy_System::Initialise", "Tevra_GI_Solution::Initialise", "Tevra_Photon::Initialise",
        "Tevra_Light::RegisterChunkReaders", "Tevra_ClassifiedList_System::Initialise", "Tevra_Dynamics_System::Init",
        "Tevra_Physics_System::Initialise",
        "Tevra_Sound_System::Initialise", "Tevra_Chunk_Phonon::RegisterChunkReader", "Tevra_Entity_System::Init", "Tevra_StaticMessage_System::Initialise",
        "Tevra_NetMsg_System::SetWorldQueries",
        "Tevra_Timers::Initialise", "Tevra_Shapes::Initialise", "Tevra_Botanicals_ShapeManager::Initialise",
        "Tevra_Fog::Initialise",
        "Tevra_Chunk_ResourceFile_PC::Initialise", "Tevra_TiledTextureManagement::Initialise",
        "Tevra_ScreenShot_System::Initialise", "Tevra_SpecialFX_System::Initialise", "Tevra_Fragment_System::Initialise",
        "Tevra_AI_Navigation_System::Init", "Tevra_Cutscene_System::Initialise", "wide text length check",
         },
         // ResetLevel, twice
         CoreTrace::LevelReset(),
         CoreTrace::LevelReset(),
         // Shutdown
         CoreTrace::Shutdown()});
    // Compares order and completeness only. EXPECT lets the test go on, so the effects are still
    // checked below when the order is wrong.
    EXPECT_EQ(xSteps, xExpected);

    // Stops one short of the end, since each snapshot is compared with its successor. Nothing is
    // lost, because the last one is a phase marker. Writing the bound as u + 1 also keeps an empty
    // list from wrapping below zero.
    for (std::size_t u = 0; u + 1 < s_xSnapshots.size(); ++u)
    {
        const std::string& rxStep = s_xSnapshots[u].xStep;
        // A marker is no step, and what changes after it is the test's preparation for the next
        // phase.
        if (rxStep == PHASE_END || ShowsNothing(rxStep))
            continue;
        // Checked first because at() below would throw for a name that is not in the map; this way
        // the message names the step that lacks a probe.
        ASSERT_TRUE(Probes().count(rxStep)) << rxStep << " has no probe";
        // For Tevra_Input::Initialise, the snapshot taken before it holds "0" and the one before
        // the next step holds "1", so the step is shown to have run. Two equal texts mean that it
        // did nothing or that the test did not prepare a difference.
        EXPECT_NE(s_xSnapshots[u].xValues.at(rxStep), s_xSnapshots[u + 1].xValues.at(rxStep))
            << rxStep << " (step " << u << ") changed nothing";
    }
}

// Checks all the switches, where the probe in the table above follows only the wireframe one.
TEST_F(Phases, InitialiseTurnsEveryDebugSwitchOff)
{
    Tevra_Core::SetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME, true);
    // Index 4 is the last valid switch and 5 the first invalid one, so the two calls test both
    // sides of the limit.
    Tevra_Core::SetDebugSwitch(4, true);
    Tevra_Core::SetDebugSwitch(5, true); // no such switch
    EXPECT_TRUE(Tevra_Core::GetDebugSwitch(Tevra_Core::DEBUG_SWITCH_WIREFRAME));
    // Setting a switch outside the range has no effect that can be read back: it still reads as
    // off.
    EXPECT_FALSE(Tevra_Core::GetDebugSwitch(5));
    // The switches are set before the core starts, and both start-up phases are run in their usual
    // order, since the second relies on systems begun in the first.
    Tevra_Core::PreInitialise();
    Tevra_Core::Initialise();
    for (u32 u = 0; u < Tevra_Core::NUM_DEBUG_SWITCHES; ++u)
        EXPECT_FALSE(Tevra_Core::GetDebugSwitch(u)) << u;
    // The fixture does not end the core, so without this call its systems would still be running
    // when the next test begins.
    Tevra_Core::Shutdown();
}
