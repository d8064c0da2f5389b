/*
 * Saves the running level into memory and rebuilds it from there. Update serves the server's
 * pending request and SaveCheckpoint a direct call; both write through WriteBlock, which fills the
 * spare block and swaps the pointers on success. LoadCheckpoint, HasCheckpoint and
 * GetCheckpointBytes read only the current block. Initialise must have made the blocks before a
 * save or a load, and ResetForLevel must run between levels, since nothing here checks which level
 * a checkpoint came from.
 */
#include "Game/Independent/Startup/GLYNT_InGame_Saves.h"

#include "Game/Independent/AI/Movement/GLYNT_AI_Convoy_Manager.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Independent/SpecialFX/Tevra_3dDecal_System.h"
#include "Independent/Startup/Tevra_LoadAndSave.h"

namespace
{
// SAVED means that an attempt has ended, including one that failed or was refused because the
// mission was decided. Whether there is a checkpoint to go back to is told by HasCheckpoint, not
// by this state.
u32 s_eInGameSaveState = GLYNT_InGame_Saves::GLYNT_INGAME_SAVE_STATE_NO_SAVE;
// The block holding the last whole checkpoint (empty when there is none) and the one the next save goes into.
Tevra_FixedSaveBlock* s_pxCurrent = nullptr;
Tevra_FixedSaveBlock* s_pxSpare = nullptr;
// 0 stands for BLOCK_BYTES. Read only in Initialise, so a change leaves existing blocks as they
// are.
u32 s_uBlockBytes = 0;

constexpr f32 MUSIC_FADE_SECONDS = 0.5f;

// The external-network question is asked only once the network is initialised.
bool IsExternalNetwork()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive();
}

// Writes the game into the spare block; when it is whole the blocks change places.
bool WriteBlock()
{
    if (!TEVRA_VERIFY(s_pxSpare && s_pxCurrent, "Caller should check block is available."))
        return false;
    // Empties the spare first: after a swap it still holds the checkpoint before last.
    s_pxSpare->Rewind(true);
    if (!Tevra_LoadAndSave::Save(*s_pxSpare))
    {
        // The older checkpoint stays; the spare's bytes are nobody's.
        s_pxSpare->Rewind(true);
        return false;
    }
    // Only the pointers move, no bytes are copied. The former checkpoint becomes the spare and is
    // overwritten by the next save.
    Tevra_FixedSaveBlock* pxWhole = s_pxSpare;
    s_pxSpare = s_pxCurrent;
    s_pxCurrent = pxWhole;
    return true;
}

// Without a message box system the save still stands and only the notice is left out.
void ShowSavedMessage()
{
    if (!GLYNT_MessageBox_System::Exists())
        return;
    for (u32 u = 0; u < GLYNT_Game_Core::GetNumberLocalPlayers(); ++u)
        if (const GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(u))
            GLYNT_MessageBox_System::ShowMessage(GLYNT_InGame_Saves::MESSAGE_CHECKPOINT_SAVED, 1, pxPlayer->GetGuid());
}

// A local player slot without a controller is reported and passed over, so the remaining players
// still get their call.
template <typename Fn> void ForEachSavingLocalPlayer(Fn&& fnRun)
{
    for (u32 u = 0; u < GLYNT_Game_Core::GetNumberLocalPlayers(); ++u)
    {
        GLYNT_ControllerEntity* pxPlayer = GLYNT_Game_Core::GetLocalPlayer(u);
        if (TEVRA_VERIFY(pxPlayer, "Sanity check"))
            fnRun(*pxPlayer);
    }
}
} // namespace

// Shutdown comes first so that a second call releases the earlier blocks instead of leaking them.
// Any checkpoint they held is lost.
void GLYNT_InGame_Saves::Initialise()
{
    Shutdown();
    const u32 uBytes = s_uBlockBytes ? s_uBlockBytes : BLOCK_BYTES;
    s_pxCurrent = TEVRA_NEW Tevra_FixedSaveBlock(uBytes);
    s_pxSpare = TEVRA_NEW Tevra_FixedSaveBlock(uBytes);
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_NO_SAVE;
}

void GLYNT_InGame_Saves::Shutdown()
{
    TEVRA_DELETE(s_pxCurrent);
    TEVRA_DELETE(s_pxSpare);
    s_pxCurrent = nullptr;
    s_pxSpare = nullptr;
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_NO_SAVE;
}

// Only the current block needs emptying, as WriteBlock rewinds the spare before using it. The null
// test allows a call while there are no blocks.
void GLYNT_InGame_Saves::ResetForLevel()
{
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_NO_SAVE;
    if (s_pxCurrent)
        s_pxCurrent->Rewind(true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_InGame_Saves::Update
//   A request outside a campaign, or once the mission is decided, is dropped: a decided mission is not worth
//   going back to.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_InGame_Saves::Update()
{
    // The level's first checkpoint, as its players are placed, is saved quietly: the level has only begun.
    const bool bQuiet = GLYNT_Server::IsCheckpointSaveQuiet();
    if (!GLYNT_Server::TakeCheckpointSaveRequest())
        return;
    if (!GLYNT_Core::GetIsCampaign() || IsExternalNetwork() || GLYNT_Objective_System::IsMissionOver())
        return;
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_SAVING;
    const bool bSuccess = WriteBlock();
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_SAVED;
    if (!TEVRA_VERIFY(bSuccess, "Failed to perform checkpoint save"))
        return;
    // The blocks have changed places by now, so this is the size of the checkpoint just written.
    Tevra_PlatformLogfile::DebugPrintf("Checkpoint saved (%u bytes).\n", static_cast<unsigned>(s_pxCurrent->GetUsed()));
    if (!bQuiet)
        ShowSavedMessage();
}

// Unlike Update it shows no message and does not ask whether this is a campaign; that is left to
// the caller. Either kind of save leaves the state at SAVED, so a further call in the same level
// trips the assert until ResetForLevel.
bool GLYNT_InGame_Saves::SaveCheckpoint()
{
    TEVRA_ASSERT(s_eInGameSaveState == GLYNT_INGAME_SAVE_STATE_NO_SAVE, "Wrong state");
    if (GLYNT_Objective_System::IsMissionOver())
    {
        s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_SAVED;
        return false;
    }
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_SAVING;
    const bool bSuccess = WriteBlock();
    s_eInGameSaveState = GLYNT_INGAME_SAVE_STATE_SAVED;
    return bSuccess;
}

bool GLYNT_InGame_Saves::HasCheckpoint()
{
    // A block with exactly 24 bytes used counts as empty; 25 is the least that counts as a
    // checkpoint.
    return s_pxCurrent && s_pxCurrent->GetUsed() > EMPTY_BLOCK_BYTES;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_InGame_Saves::LoadCheckpoint
//   What the level made since the checkpoint goes first (effects, music, speech, bodies, boxes, convoys), then the
//   level is cleared and rebuilt from the block; the local players' halves stay and are told before and after.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_InGame_Saves::LoadCheckpoint(bool /*bRestorePlayers*/)
{
    if (!TEVRA_VERIFY(s_pxCurrent, "Caller should check block is available.") || !HasCheckpoint())
        return false;

    Tevra_3dDecal_System::ResetLevel();
    Tevra_PFX_System::Reset();
    Tevra_Music::StopMusic(MUSIC_FADE_SECONDS);
    GLYNT_Sound_DialogueController::StopAllDialogue();
    GLYNT_Objective_System::Reset();
    GLYNT_Corpse_Management::RemoveAllCorpses();
    if (GLYNT_MessageBox_System::Exists())
        GLYNT_MessageBox_System::ClearBoxes(0xFFFFFFFFu, TEVRA_GUID_UNREGISTERED);
    GLYNT_AI_Convoy_Manager::Reset();
    GLYNT_Entity_System::ResetFrameCounters();

    // The controllers outlive the clearing of the level, so they are released before Load removes
    // what they were tied to.
    ForEachSavingLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.ReleaseForCheckpoint(); });
    // A failed load does not return early: the players were released above and must be restored,
    // and the steps below also run on a level rebuilt in part.
    const bool bSuccess = Tevra_LoadAndSave::Load(*s_pxCurrent, true);
    TEVRA_ASSERT(bSuccess, "Failed to load from buffer");
    ForEachSavingLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) { rxPlayer.RestoreAfterCheckpoint(); });

    GLYNT_Entity_System::AfterLoad();
    // Pairs with the Reset above: objectives are stopped before the level is cleared and started
    // again once its entities are back.
    GLYNT_Objective_System::Restart();
    // The local client's halves of what the load rebuilt.
    ForEachSavingLocalPlayer([](GLYNT_ControllerEntity& rxPlayer) {
        GLYNT_ServerEntity_PhysicalObject::SendAllCreateMessages(rxPlayer.GetGuid());
    });
    Tevra_PlatformLogfile::DebugPrintf("Checkpoint restored%s.\n", bSuccess ? "" : " in part");
    return bSuccess;
}

u32 GLYNT_InGame_Saves::GetState()
{
    return s_eInGameSaveState;
}

// The pointer leads into the current block itself. It outlasts one more save, which goes into the
// other block, but the save after that overwrites these bytes, and Shutdown or Initialise frees
// them.
const u8* GLYNT_InGame_Saves::GetCheckpointBytes(u32& ruSize)
{
    ruSize = 0;
    if (!HasCheckpoint())
        return nullptr;
    ruSize = s_pxCurrent->GetUsed();
    return s_pxCurrent->GetStart();
}

void GLYNT_InGame_Saves::SetBlockBytesForTest(u32 uBytes)
{
    s_uBlockBytes = uBytes;
}
