// Checkpoint save blocks: any bytes, walked as a saved level (Tevra_LoadAndSave::Load, the level cleared first):
// the delayed static messages (SMGM), entities (ENTI, the engine's logic kinds through its own factory; the game's
// kinds are refused with reports), the interactive music's state (MMUG) and the game's chunks through its hook
// (the players' intelligence, INTL, written back by the save too).
// The level that came of it runs a few frames, is saved again and that save must load back whole. A damaged block
// must be refused without a crash, a read out of bounds, a hang, a leak or an assertion.
// Seeds: a save of the content writer's logic kinds, a checkpoint of Depot from the game and the same with a
// player's intelligence (two documents, a bomb disarmed).

#include "FuzzSupport.h"
#include "Game/Independent/LoadAndSave/GLYNT_LoadAndSave.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Independent/Startup/Tevra_LoadAndSave.h"

namespace
{
bool SaveBlockHandler(Tevra_Message*)
{
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    Tevra_Timers::Initialise();
    Tevra_FileAccess::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::Start(false, true, SaveBlockHandler, SaveBlockHandler, 1, 8, 1, nullptr);
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_LoadAndSave::ProjectHooks xHooks;
    xHooks.pfnLoadUnknownChunk = &GLYNT_LoadAndSave::LoadUnknownChunk;
    xHooks.pfnSave = &GLYNT_GameHooks_Intel::WriteSaveChunk;
    Tevra_LoadAndSave::SetProjectHooks(xHooks);
    GLYNT_LoadAndSave::SetGameChunkReader(Tevra_MakeChunkID("INTL"), &GLYNT_GameHooks_Intel::ReadSaveChunk);
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize > 0x100000)
        return 0;
    Tevra_LoadAndSave::Load(pucData, static_cast<u32>(uSize), true);
    for (u32 u = 0; u < 3; ++u)
        Tevra_Entity_System::Update();

    // What the level holds now saves whole and loads back whole.
    Tevra_GrowingSaveBlock xSave;
    FuzzSupport::Check(Tevra_LoadAndSave::Save(xSave));
    FuzzSupport::Check(Tevra_LoadAndSave::Load(xSave, true));

    Tevra_LoadAndSave::ClearLevelState();
    GLYNT_GameHooks_Intel::Reset();
    Tevra_Entity_System::ResetToolsGuids();
    Tevra_Entity_System::Reset();
    Tevra_StaticMessage_System::Reset();
    return 0;
}
