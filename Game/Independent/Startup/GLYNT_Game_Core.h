#pragma once
// The game frame: the machine's local players and the two fixed per-frame sequences of a running game, the
// update (every game system stepped in a set order) and the render. The rule states call Update from their
// per-frame handlers while the connection is joined; the update ends by rendering the frame. The connection
// starts the game frame when it joins and stops it when the game ends or the map changes.
//
// Up to 4 local players (none on a dedicated server); rendering supports one.
//
// The update's steps, in order (each calls a system that is part of the program; the trace hook hears each
// step's name as it runs):
//   game input permitted and the key states rebuilt; the multiplayer chat; the pause states; the network
//   receive; the entity system and the game's frame counter; the wireframe switch off when the game is left;
//   the local players' first updates (their cameras), then their second updates (their controls); the dynamics;
//   the network send; the render; the sound (with local players); the frame timer and the platform's per-frame hook (the pause-while-inactive
//   flag follows the external network); game input permitted again.
//
// The local players' controllers are made once per connection (Init, while the network runs: each takes the
// machine's next player GUID), start and end with each level, and are freed by Shutdown. The render draws each
// player's weapon pass after the world and its HUD last.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_ControllerEntity;

class GLYNT_Game_Core
{
public:
    static constexpr u32 MAX_LOCAL_PLAYERS = 4;

    // Once per connection, when the local players do not exist: the count from the core data (at most 4).
    static void Init();
    // Starts a level's game: the local players when needed, the level start, and the rule states from Limbo
    // (bStartPlaying: straight into Playing once joined).
    static void StartGame(bool bStartPlaying);
    // Ends a level's game systems (the rule states' stop).
    static void EndGame();
    // Frees the local players (a full reset of the connection).
    static void Shutdown();
    // One game frame; false from the first frame in which the game is to be left.
    static bool Update();
    static void Render();

    static u32 GetNumberLocalPlayers();
    // The controller of local player uIndex; null beyond the count or where none could be made.
    static GLYNT_ControllerEntity* GetLocalPlayer(u32 uIndex);
    // The local player whose controller carries the player GUID: its index (-1 none) or controller (null).
    static s32 GetLocalPlayerIndex(Tevra_Guid uPlayer);
    static GLYNT_ControllerEntity* GetLocalPlayerForEntity(Tevra_Guid uPlayer);
    static bool IsLocalPlayerEntity(Tevra_Guid uPlayer) { return GetLocalPlayerForEntity(uPlayer) != nullptr; }
    static bool AreLocalPlayersCreated();
    // Set by the pause menu's quit: Update returns false; cleared when a game starts.
    static void SetLeaveGame(bool bLeave);
    static bool GetLeaveGame();
    // While a pause state is active.
    static bool IsScreenEffectActive();

    using TraceHook = void (*)(const char* pcStep);
    static void SetTraceHook(TraceHook pfnHook);
};
