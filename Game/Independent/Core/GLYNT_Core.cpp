/*
 * Runs the top level of the game: PreInit hands the engine its hooks and builds the mission table,
 * Init loads the player's settings, Update does one step of the current core state, and Shutdown
 * saves and takes things down. The state and its flags are file-scope variables, changed through
 * the static setters. Update goes on returning true until the quit flag is set.
 */
#include "Game/Independent/Core/GLYNT_Core.h"

#include "Game/Independent/ChunkSystem/GLYNT_Chunk_ProjectHandler.h"
#include "Game/Independent/Core/GLYNT_Core_Data.h"
#include "Game/Independent/Core/GLYNT_Mission_Table.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/PC/GLYNT_Platform.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Time_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Interface/Tevra_LocalisedText.h"

namespace
{
u32 s_uCoreState = GLYNT_Core::GLYNT_CORE_STATE_STARTUP;
// A request is not yet a quit: in this code the development front end turns it into s_bQuit, and
// s_bQuit is what ends Update.
bool s_bQuitRequest = false;
bool s_bQuit = false;
bool s_bSettingsChangePending = false;
// Seconds left, counted down while in game and held at 0.
f32 s_fSettingsSendCooldown = 0.0f;
// Read when startup ends, to choose between the two front ends. EnterFrontEnd sets it back to
// true.
bool s_bUseFrontEnd = true;

// The project's side of the engine's date and time texts: no day or month names, the 12-hour time and the
// day/month/year date.
const char16_t* NoName(u32)
{
    return u"";
}

u32 FormatOne()
{
    return 1;
}

void UpdateStartup()
{
    // Startup lasts a single update. The change goes through SetCoreState so that the entry work
    // of the new state is done.
    GLYNT_Core::SetCoreState(s_bUseFrontEnd ? GLYNT_Core::GLYNT_CORE_STATE_FRONTEND
                                            : GLYNT_Core::GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND);
}

void UpdateDevelopmentFrontEnd()
{
    // The developer's choice ends this state; a quit request ends it too.
    if (!s_bQuitRequest)
        return;
    s_bQuit = true;
}

void UpdateFrontEnd()
{
}

void UpdateInGame()
{
    // The clamp keeps the value from going negative: 0.01 left and a frame of 0.016 gives 0, not
    // -0.006.
    s_fSettingsSendCooldown -= Tevra_Timers::GetFrameTime();
    if (s_fSettingsSendCooldown < 0.0f)
        s_fSettingsSendCooldown = 0.0f;
}
} // namespace

bool GLYNT_Core::PreInit()
{
    const Tevra_Time_System::ProjectHooks xTimeHooks{&NoName, &NoName, &NoName, &FormatOne, &FormatOne};
    Tevra_Time_System::SetProjectHooks(&xTimeHooks);
    Tevra_Chunk_Loaders::SetUnknownChunkHandler(&GLYNT_Chunk_ProcessProjectChunk);
    GLYNT_Platform::PreInitHook();
    GLYNT_Mission_Table::Build();

    // From here on every assertion behaves as if "Ignore Always" had been chosen: a running game shows no
    // assertion dialog (a developer console command switches them on again).
    Tevra_Assert::SetIgnoreAll(true);
    return true;
}

void GLYNT_Core::Init()
{
    GLYNT_Platform::InitHook();
    GLYNT_Platform::InitSavePath();
    // Last: the player's settings from the save file.
    GLYNT_LoadAndSave::LoadSaveFile(GetCoreData());
}

bool GLYNT_Core::Update()
{
    switch (s_uCoreState)
    {
    case GLYNT_CORE_STATE_STARTUP:
        UpdateStartup();
        break;
    case GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND:
        UpdateDevelopmentFrontEnd();
        break;
    case GLYNT_CORE_STATE_FRONTEND:
        UpdateFrontEnd();
        break;
    case GLYNT_CORE_STATE_INGAME:
        UpdateInGame();
        break;
    default:
        TEVRA_FAIL("unhandled game state");
        break;
    }
    // Read after the switch, so a quit set by this update's own state handler ends the run at once
    // and not one update later.
    return !s_bQuit;
}

void GLYNT_Core::Shutdown()
{
    GLYNT_LoadAndSave::SaveIfChanged(GetCoreData());
    StopNetwork();
    Tevra_LocalisedText::Shutdown();
    // Cleared before the mission table is shut down, so the core data does not hold a mission
    // pointer beyond the table's life.
    GetCoreData().SetCurrentMission(nullptr);
    GLYNT_Mission_Table::Shutdown();
}

void GLYNT_Core::StopNetwork()
{
    Tevra_Timers::Reset();
}

// The entry work runs before the new state is stored, so GetCoreState still gives the old state
// during it. Setting the current state again repeats its entry work.
void GLYNT_Core::SetCoreState(u32 uState)
{
    switch (uState)
    {
    case GLYNT_CORE_STATE_STARTUP:
        StopNetwork();
        break;
    case GLYNT_CORE_STATE_DEVELOPMENT_FRONTEND:
        break;
    case GLYNT_CORE_STATE_FRONTEND:
        EnterFrontEnd();
        break;
    case GLYNT_CORE_STATE_INGAME:
        s_bSettingsChangePending = false;
        s_fSettingsSendCooldown = 0.0f;
        break;
    default:
        TEVRA_FAIL("unhandled GLYNT_Core state");
        break;
    }
    s_uCoreState = uState;
}

u32 GLYNT_Core::GetCoreState()
{
    return s_uCoreState;
}

// Resets the flags but leaves the core state alone; SetCoreState calls this as the entry work of
// the front-end state.
void GLYNT_Core::EnterFrontEnd()
{
    s_bUseFrontEnd = true;
    s_bSettingsChangePending = false;
    s_fSettingsSendCooldown = 0.0f;
}

void GLYNT_Core::SetQuitRequest()
{
    s_bQuitRequest = true;
}

bool GLYNT_Core::GetQuitRequest()
{
    return s_bQuitRequest;
}

void GLYNT_Core::SetQuit()
{
    s_bQuit = true;
}

bool GLYNT_Core::GetQuit()
{
    return s_bQuit;
}

void GLYNT_Core::SetUseFrontEnd(bool bUseFrontEnd)
{
    s_bUseFrontEnd = bUseFrontEnd;
}

bool GLYNT_Core::GetUseFrontEnd()
{
    return s_bUseFrontEnd;
}

void GLYNT_Core::SetSettingsChangePending(bool bPending)
{
    s_bSettingsChangePending = bPending;
}

bool GLYNT_Core::GetSettingsChangePending()
{
    return s_bSettingsChangePending;
}

f32 GLYNT_Core::GetSettingsSendCooldown()
{
    return s_fSettingsSendCooldown;
}

GLYNT_Core_Data& GLYNT_Core::GetCoreData()
{
    return GLYNT_Core_Data::Get();
}

const char16_t* GLYNT_Core::GetGameNameText()
{
    return u"GLYNT";
}
