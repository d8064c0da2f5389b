#pragma once
// GLYNT_GameHooks_Intel: the host's timed work of its players. Each server player gets an intelligence manager and
// a bomb-disarm manager when he first needs one; the server player's hooks add his documents, run his work each
// frame and report it to the HUD; a player's use of a notebook or a bomb starts his leach or disarm; the timed
// work finds players, objects and NPCs among the server entities; and the network front asks the medic's check
// before it passes a medic's notice from another machine. The managers go at each level start.

#include "Independent/Core/Tevra_Guid.h"

class GLYNT_Intelligence_Manager;
class GLYNT_BombDisarm_Manager;
class Tevra_SaveBlock;
class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;

class GLYNT_GameHooks_Intel
{
public:
    static void Install();
    static void Remove();
    // Every player's managers go (a new level, a new game).
    static void Reset();

    // The player's managers, made on first use while he is a server player; null otherwise.
    static GLYNT_Intelligence_Manager* GetIntelligence(Tevra_Guid uPlayer);
    static GLYNT_BombDisarm_Manager* GetBombDisarm(Tevra_Guid uPlayer);

    // A checkpoint keeps what each player has gathered and disarmed (work under way is not kept): the chunk
    // "INTL", its 16-byte header, then u32 players and for each u32 GUID, u32 documents, computers and bodies
    // gathered, u32 bombs disarmed n and their n GUIDs. Loading it puts every player's work back as it was saved
    // (players it does not name start afresh); a chunk whose counts or size do not fit is refused whole.
    static constexpr u32 SAVE_CHUNK_HEADER_BYTES = 16;
    static bool IsSaveChunk(const Tevra_Chunk_Header& rxHeader);
    static bool WriteSaveChunk(Tevra_SaveBlock& rxBlock);
    static bool ReadSaveChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxStream);
};
