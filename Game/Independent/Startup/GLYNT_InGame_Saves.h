#pragma once
// GLYNT_InGame_Saves: one checkpoint of a running campaign game (single player or co-operative, on one machine),
// kept in memory so that the level can be put back to it ("Restart" in the pause menu). Nothing goes to disk.
//
// Two fixed save blocks of 0x60000 bytes: the one holding the last whole checkpoint and a spare. A save is written
// into the spare and the two change places only when it is whole, so a save that fails (a full block, a part that
// could not be written) keeps the older checkpoint. A checkpoint belongs to its level: every level start and end
// forgets it.
//
// Requests come from the host's message 0x800C handler and the player's first placement in a level
// (GLYNT_Server's checkpoint request), and are taken first thing in the game frame.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_InGame_Saves
{
public:
    static constexpr u32 BLOCK_BYTES = 0x60000;
    // A block of this size or less holds no checkpoint (the magic and an end marker).
    static constexpr u32 EMPTY_BLOCK_BYTES = 24;
    // The message box shown to every local player when a checkpoint has been saved.
    static constexpr u32 MESSAGE_CHECKPOINT_SAVED = 15;

    enum eInGameSaveState : u32
    {
        GLYNT_INGAME_SAVE_STATE_NO_SAVE = 0,
        GLYNT_INGAME_SAVE_STATE_SAVED = 1,
        GLYNT_INGAME_SAVE_STATE_SAVING = 2,
    };

    // The blocks: made at the game's start, released at its shut-down.
    static void Initialise();
    static void Shutdown();
    // Every level start and end: state NO_SAVE, the checkpoint forgotten.
    static void ResetForLevel();

    // The frame's first step: takes a pending request (campaign games only; dropped once the mission is decided).
    static void Update();
    // The player's checkpoint: asserts the state is NO_SAVE; after the mission is decided nothing is written
    // (false). True when the checkpoint was saved whole.
    static bool SaveCheckpoint();
    // Puts the level back to the checkpoint. False, with nothing changed, when there is none; false too when the
    // block could not be read whole (what it held up to the refusal stays).
    static bool LoadCheckpoint(bool bRestorePlayers);
    static bool HasCheckpoint();
    // The front end's restart from the checkpoint (it reports on its own when there is none).
    static bool LoadCheckpointForFrontEnd() { return LoadCheckpoint(true); }

    static u32 GetState();
    // The bytes of the last whole checkpoint (tests and the fuzz seeds); null when there is none.
    static const u8* GetCheckpointBytes(u32& ruSize);
    // For tests: the capacity of the blocks made by the next Initialise (0: BLOCK_BYTES).
    static void SetBlockBytesForTest(u32 uBytes);
};
