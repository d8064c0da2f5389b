#pragma once
// GLYNT_DeltaSquad_ChatManager: the soldiers of the player's own squad comment on what happens round the player:
// taking fire, the player hitting friends or civilians, kills by the player or by squad mates, a squad mate or a
// player going down. The weapons and the damage code feed it events; it picks which squad soldier speaks and hands
// the line to that soldier's speech. It knows the player's squad as the activated squad manager with the player's
// squad bit.
//
// Static, main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_Gamescene_SquadManager;

class GLYNT_DeltaSquad_ChatManager
{
public:
    // Actor classes.
    enum : s32
    {
        CLASS_NONE = 0,
        CLASS_ENEMY = 1,
        CLASS_NEUTRAL = 2,
        CLASS_FRIENDLY = 3,
        CLASS_SQUAD_MEMBER = 4,
        CLASS_PLAYER = 5,
        CLASS_NEUTRAL_TURRET = 6,
    };
    // Events.
    enum : u32
    {
        EVENT_SHOTS_FIRED = 0, // the shooter, the actor shot at
        EVENT_DAMAGE = 1,      // the attacker, the victim (who lives on)
        EVENT_KILL = 2,        // the killer, the victim
    };
    // Lines.
    enum : s32
    {
        LINE_CIVILIAN_HIT = 1,
        LINE_FIRE_AHEAD = 9,
        LINE_FIRE_BEHIND = 10,
        LINE_FIRE_LEFT = 11,
        LINE_FIRE_RIGHT = 12,
        LINE_HIT_BY_PLAYER = 13,
        LINE_FRIEND_HIT = 14,
        LINE_SQUAD_KILL = 15,
        LINE_MAN_DOWN = 16,
        LINE_UNDER_FIRE = 19,
        LINE_LONG_KILL = 24,
    };
    static constexpr f32 SHOT_LULL_SECONDS = 20.0f;
    static constexpr f32 DIRECTION_RANGE_SQUARED = 225.0f; // 15 m
    static constexpr f32 DIRECTION_COSINE = 0.9238f;        // 22.5 degrees
    static constexpr f32 LONG_KILL_SQUARED = 1600.0f;       // 40 m
    static constexpr f32 LONG_KILL_LISTENER_SQUARED = 100.0f;
    static constexpr f32 SQUAD_KILL_LISTENER_SQUARED = 225.0f;
    static constexpr Tevra_Guid FIRST_LOCAL_PLAYER = 1000;

    static void SetPlayerSquad(GLYNT_Gamescene_SquadManager* pxSquad);
    static void ClearPlayerSquad(GLYNT_Gamescene_SquadManager* pxSquad);
    static GLYNT_Gamescene_SquadManager* GetPlayerSquad();

    static s32 ClassifyActor(Tevra_Guid uGuid);
    static void HandleEvent(u32 uKind, Tevra_Guid uFirst, Tevra_Guid uSecond);
    // The line said by the speaker (999: the squad soldier nearest the player, or nearest any player).
    static void SayLine(s32 iLine, Tevra_Guid uSpeaker, Tevra_Guid uPlayer);

    // Whether any spoken line plays now (the squad keeps quiet over one). Empty: none.
    using PlayingTest = bool (*)();
    static void SetPlayingTest(PlayingTest pfnTest);
    // Where a line goes (the NPC's speech). Empty: the NPC signals it to its client halves.
    using LineSink = void (*)(s32 iLine, Tevra_Guid uSpeaker);
    static void SetLineSink(LineSink pfnSink);
};
