/*
 * Turns the state of the engine and the game into a list of "name=value" texts and compares two
 * such lists around a test. Small helpers format the values that need more than one query, and
 * Read gathers them with the plain queries into a list of fixed order. The listener keeps the list
 * from the test's start and compares it, entry by entry, with a new one at its end. Reading must
 * not itself change the state, or the check would report its own doing.
 */
#include "Support/EngineStateCheck.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/Multiplayer/Tevra_LobbyChat.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/Rendering/Tevra_Water.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/SpecialFX/Tevra_Fragment_System.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "PC/Window/Tevra_Mouse.h"
#include "Independent/Input/Tevra_PC_Input.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace
{
// Overload resolution picks this one for a plain bool only. A pointer or a string literal would
// also convert to bool, but the template below matches it exactly and wins, so a data root prints
// as its path and not as 1.
std::string Text(const char* pcName, bool bValue)
{
    return std::string(pcName) + "=" + (bValue ? "1" : "0");
}

template <class T> std::string Text(const char* pcName, T xValue)
{
    std::ostringstream xOut;
    xOut << pcName << "=" << xValue;
    return xOut.str();
}

// The key codes held or latched in the platform input, and the characters waiting in the window's queue.
std::string PendingInput()
{
    // With codes 13 and 27 down and no typed text this gives "input keys=13 27 chars=0". Only the
    // number of waiting characters is compared, not what they are.
    std::string xText = "input keys=";
    for (u32 uCode = 0; uCode < Tevra_PC_Input::NUM_KEY_CODES; ++uCode)
        if (Tevra_PC_Input::IsHeld(uCode) || Tevra_PC_Input::IsLatched(uCode))
            xText += std::to_string(uCode) + " ";
    return xText + "chars=" + std::to_string(Tevra_Windows::GetCharCount());
}

// The game's core data: its game set-up and the values tests change.
std::string CoreData()
{
    // Everything goes into one entry, so a change to a single value shows the whole set-up before
    // and after. The mission is printed as an address: the check sees another mission being
    // selected, not a change within the same one.
    const GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    std::ostringstream xOut;
    xOut << "GLYNT_Core_Data: game type " << rxData.GetGameType() << ", mission "
         << static_cast<const void*>(rxData.GetCurrentMission()) << ", local players " << rxData.GetNumLocalPlayers()
         << ", max players " << rxData.GetMaxPlayers() << ", host " << rxData.GetHost() << ", network "
         << rxData.GetNetworkGame() << ", start " << rxData.GetStartRequested() << ", join \""
         << rxData.GetJoinAddressText() << "\", idle " << rxData.GetControllerMinIdleTime() << ".."
         << rxData.GetControllerMaxIdleTime() << ", changed " << rxData.GetSettingsChanged();
    return xOut.str();
}

// The fog's settings, which the engine keeps from one level to the next.
std::string Fog()
{
    std::ostringstream xOut;
    // std::hex stays in force for whatever integers follow it on the stream, so the colour has to
    // remain last. An integer added after it would print in hexadecimal.
    xOut << "Tevra_Fog: on " << Tevra_Fog::IsFogEnabled() << ", curve " << Tevra_Fog::IsUsingFogGraph() << "/"
         << Tevra_Fog::HasFogGraph() << ", range " << Tevra_Fog::GetFogStart() << ".." << Tevra_Fog::GetFogEnd()
         << ", maximum " << Tevra_Fog::GetFogMaximum() << ", blend " << Tevra_Fog::GetBlendFactor() << ", colour "
         << std::hex << Tevra_Fog::GetFogColourARGB();
    return xOut.str();
}

// How many entries of a table of function pointers are set.
template <class Hooks> u32 CountInstalled(const Hooks& rxHooks)
{
    // This checks the size alone and cannot tell a pointer from another member of the same size. A
    // hook table passed here must therefore hold nothing but function pointers, or the count loses
    // its meaning.
    static_assert(sizeof(Hooks) % sizeof(void*) == 0, "a table of function pointers");
    u32 uCount = 0;
    for (std::size_t u = 0; u < sizeof(Hooks); u += sizeof(void*))
    {
        void* pEntry = nullptr;
        // Copying the bytes reads each entry without naming its member or its signature, so the
        // function works for tables of different types. With 8-byte pointers, a 24-byte table is
        // read at offsets 0, 8 and 16, and two set entries among them give 2.
        std::memcpy(&pEntry, reinterpret_cast<const unsigned char*>(&rxHooks) + u, sizeof(pEntry));
        uCount += pEntry != nullptr ? 1u : 0u;
    }
    return uCount;
}

// The game's hooks in the engine: tests install only what they need, and the game installs them all.
std::string GameHooks()
{
    std::ostringstream xOut;
    // Only the number of set entries per table is reported. A test that installs a hook in an
    // empty slot must clear it again to bring the number back, for example from "sound 1" to
    // "sound 0".
    xOut << "game hooks set: network " << CountInstalled(Tevra_Network::GetProjectHooks()) << ", entities "
         << CountInstalled(Tevra_Project_Entity::GetHooks()) << ", hierarchies "
         << CountInstalled(Tevra_Project_Hierarchy::GetHooks()) << ", sound "
         << CountInstalled(Tevra_Project_Sound::GetHooks()) << ", fonts " << CountInstalled(Tevra_Font_System::Hooks());
    return xOut.str();
}

// The screen the renderers and the interface draw for.
std::string Screen()
{
    std::ostringstream xOut;
    // The mirror flag adds a word only when it is on, so switching it changes the text even if the
    // size and offsets stay the same.
    xOut << "screen: " << Tevra_VirtualScreen::GetWidth() << "x" << Tevra_VirtualScreen::GetHeight() << " offset "
         << Tevra_VirtualScreen::GetOffsetX() << "," << Tevra_VirtualScreen::GetOffsetY()
         << (Tevra_Render::IsMirror() ? " mirrored" : "");
    return xOut.str();
}

std::string Environment(const char* pcName)
{
    // getenv returns null for a variable that is not set, and null must not be appended to a
    // string. The substitute text also keeps an unset variable apart from an empty one:
    // "$HOME=(unset)" against "$HOME=".
    const char* pcValue = std::getenv(pcName);
    return std::string("$") + pcName + "=" + (pcValue ? pcValue : "(unset)");
}
} // namespace

// The entries are matched by position later, so every call must return the same number of them in
// the same order. A new state goes in as an unconditional entry; one added only in some cases
// would shift those behind it and make them look changed.
std::vector<std::string> EngineStateCheck::Read()
{
    // The call below fills this in through its address, so the hook must be fetched before the
    // list is built, where both values are used.
    void* pHookUser = nullptr;
    const Tevra_Assert::ReportHook pfnHook = Tevra_Assert::GetReportHook(&pHookUser);
    // Passing an error code selects the form of current_path that does not throw. If the working
    // directory was deleted by a test, the path comes back empty and shows up as a change, instead
    // of an exception ending the reading.
    std::error_code xError;
    const char* pcDataRoot = Tevra_PlatformPath::GetDataRoot();
    // The report hook is cast to an object pointer because a stream has no output for function
    // pointers and would print it as a bool: replacing one hook with another would then read 1
    // both times.
    return {
        Text("assertion report hook", reinterpret_cast<const void*>(pfnHook)),
        Text("assertion report hook's user", pHookUser),
        Text("Tevra_Assert ignore-all", Tevra_Assert::GetIgnoreAll()),
        Text("current directory", std::filesystem::current_path(xError).string()),
        Environment("HOME"),
        Environment("XDG_DOCUMENTS_DIR"),
        Text("data root", pcDataRoot ? pcDataRoot : "(none)"),
        Text("tracked blocks", Tevra_MemoryManagement::GetLiveBlockCount()),
        PendingInput(),
        Text("Tevra_Timers", Tevra_Timers::IsInitialised()),
        Text("Tevra_FileAccess", Tevra_FileAccess::IsInitialised()),
        Text("Tevra_Input", Tevra_Input::IsInitialised()),
        Text("Tevra_CommandConsole", Tevra_CommandConsole::IsInitialised()),
        Text("Tevra_Animation_System", Tevra_Animation_System::IsInitialised()),
        Text("Tevra_Sound_System", Tevra_Sound_System::IsInitialised()),
        Text("Tevra_ClassifiedList_System", Tevra_ClassifiedList_System::IsInitialised()),
        Text("Tevra_Dynamics_System", Tevra_Dynamics_System::IsInitialised()),
        Text("Tevra_Entity_System", Tevra_Entity_System::IsInitialised()),
        Text("Tevra_StaticMessage_System", Tevra_StaticMessage_System::IsInitialised()),
        Text("Tevra_NetMsg_System", Tevra_NetMsg_System::IsInitialised()),
        Text("Tevra_Material_System", Tevra_Material_System::IsInitialised()),
        Text("Tevra_TextureManagement", Tevra_TextureManagement::IsInitialised()),
        Text("Tevra_TiledTextureManagement tiles", Tevra_TiledTextureManagement::GetNumTiles()),
        Text("Tevra_Font_System", Tevra_Font_System::IsInitialised()),
        Text("Tevra_LocalisedText", Tevra_LocalisedText::IsOperational()),
        Text("Tevra_HashedLocalisedText", Tevra_HashedLocalisedText::IsInitialised()),
        Text("Tevra_PFX_System", Tevra_PFX_System::IsInitialised()),
        Text("Tevra_Fragment_System", Tevra_Fragment_System::IsInitialised()),
        Text("Tevra_3dDecal_System", Tevra_3dDecal_System::IsInitialised()),
        Text("Tevra_Water", Tevra_Water::IsInitialised()),
        Text("Tevra_LobbyChat", Tevra_LobbyChat::IsInitialised()),
        Text("Tevra_InternetSimulation", Tevra_InternetSimulation::IsInitialised()),
        Text("Tevra_Network", Tevra_Network::IsNetworkInitialised()),
        Text("Tevra_Multiplayer_Comms_System", Tevra_Multiplayer_Comms_System::IsOpen()),
        Text("Tevra_Module_System modules", Tevra_Module_System::GetNumberOfModules()),
        Text("Tevra_Environment_System environments", Tevra_Environment_System::GetNumberOfEnvironments()),
        Text("Tevra_Light lights", Tevra_Light::GetNumberOfLights()),
        Text("Tevra_Shapes shapes", Tevra_Shapes::GetNumberOfShapes()),
        Fog(),
        Screen(),
        Text("Tevra_Windows window", Tevra_Windows::IsCreated()),
        Text("Tevra_Mouse", Tevra_Mouse::IsInitialised()),
        Text("Tevra_Direct3D_Shaders", Tevra_Direct3D_Shaders::IsInitialised()),
        GameHooks(),
        CoreData(),
        Text("GLYNT_Core state", GLYNT_Core::GetCoreState()),
        Text("GLYNT_Core_State state", GLYNT_Core_State::GetState()),
        Text("GLYNT_Entity_System frames", GLYNT_Entity_System::GetFrameCounter()),
    };
}

// Each start replaces the previous reading, so what one test left behind becomes the next test's
// baseline and is reported only once.
void EngineStateCheck::OnTestStart(const ::testing::TestInfo&)
{
    m_xBefore = Read();
}

// GoogleTest passes end events to its listeners in reverse order of registration. Appended after
// the default printer, this listener adds its failure before the printer writes the test's result,
// so the test is shown as failed.
void EngineStateCheck::OnTestEnd(const ::testing::TestInfo&)
{
    const std::vector<std::string> xAfter = Read();
    std::string xChanges;
    // The second bound keeps the comparison inside the earlier list if the two differ in length.
    for (std::size_t u = 0; u < xAfter.size() && u < m_xBefore.size(); ++u)
        if (xAfter[u] != m_xBefore[u])
            xChanges += "\n  before: " + m_xBefore[u] + "\n  after:  " + xAfter[u];
    // All changes go into one failure. A test that leaves the input system running reports
    // "before: Tevra_Input=0" and "after: Tevra_Input=1" together with any other entry it changed.
    if (!xChanges.empty())
        ADD_FAILURE() << "the test left the engine changed:" << xChanges;
}
