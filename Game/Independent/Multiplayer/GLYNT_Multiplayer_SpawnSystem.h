#pragma once
// GLYNT_Multiplayer_SpawnSystem: where, and whether now, a player may enter the world (the server's player state
// machine asks it for every spawn and respawn).
//
// It keeps a table of the level's usable start positions (Tevra_StartPositions; a position's value is its
// category mask: 0 serves every game, otherwise the mission table's category bits name its teams and game types)
// and scores them for the asking player's team: danger from the enemies in play near it and from recent deaths
// there, the friends in play near it (team games), and whether a standing player fits there. It serves fixed
// positions, level start positions and the multiplayer zones on request, and runs the reinforcement-wave clock
// that makes teams wait for the next wave.
//
// Request types of GetSpawnPosition:
//   1, 4     a random level start position, refused when it stays blocked    2  the same, even when blocked
//   3        the position passed in, refused when it stays blocked
//   5..8     hill zone number type - 5, for the team that holds it
//   9..20    spawn zone number type - 9 (zones are numbered 0..9)
//   21, 22   level start position 0 or 1
//   other    the scored choice
// Results: 0 placed, 2 no position, 3 not now (the team waits for its wave), 4 the zone does not exist or is
// inactive, 5 the zone is not the team's.
//
// The players, the zones, the standing box's placement test and the drawing of the overlay belong to the game's
// player, zone, collision and render systems: the hooks below reach them. Until a hook is installed its answer
// is the one written beside it. The clock is the game's rule-state clock. Server only; main thread only.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_SpawnPosition
{
public:
    s32 m_iStartPosition = -1; // index into the level's start positions
    f32 m_fDangerTime = 0.0f;  // clock time of the last danger mark; 0 = never
    f32 m_fVisitTime = 0.0f;   // written when a danger mark is cleared; nothing reads it
    f32 m_fDangerScore = 0.0f;
    f32 m_fFriendScore = 0.0f;
    f32 m_fTotalScore = 0.0f;
    bool m_bBlocked = true;

    // Scores the entry for a team: blocked (and no scores) when it has no start position, does not serve the team
    // and game type, or no standing player fits there even when raised.
    void Score(s32 iTeam);
};

class GLYNT_Multiplayer_SpawnSystem
{
public:
    static constexpr u32 MAX_POSITIONS = 128;
    static constexpr f32 REINFORCEMENT_START = 60.0f;
    static constexpr f32 DANGER_FADE_SECONDS = 20.0f;
    static constexpr f32 DANGER_HOLD_SECONDS = 12.0f;
    static constexpr f32 MARK_RADIUS = 20.0f;
    // A listed first start (SetFirstStarts) given to one player is not free for another for this long.
    static constexpr f32 GIVEN_HOLD_SECONDS = 3.0f;
    static constexpr f32 RAISE_STEP = 0.1f;
    static constexpr u32 RAISE_STEPS = 10; // at most 1 m
    static constexpr f32 RAISE_REPORT_LIFT = 0.3f;

    // What a spawn request asks for; any other type takes the scored choice.
    enum eRequest : s32
    {
        REQUEST_RANDOM_START = 1,       // a random level start position, the next free one when it stays
                                        // blocked; refused when every one is
        REQUEST_ANY_RANDOM_START = 2,   // the same, served at the drawn one even when every one is blocked
        REQUEST_GIVEN_POSITION = 3,     // the position and orientation the caller passes in
        REQUEST_PLACE_AT_START = 4,     // as REQUEST_RANDOM_START: a player placed at a start position
        REQUEST_HILL_FIRST = 5,         // 5..8: the hill zone numbered type - 5
        REQUEST_HILL_LAST = 8,
        REQUEST_SPAWN_ZONE_FIRST = 9,   // 9..20: the spawn zone numbered type - 9
        REQUEST_SPAWN_ZONE_LAST = 20,
        REQUEST_COOP_FIRST_START = 21,  // level start position 0: the first co-operative player
        REQUEST_COOP_SECOND_START = 22, // level start position 1: the second
    };

    enum eResult : s32
    {
        SPAWN_OK = 0,
        SPAWN_NO_POSITION = 2,
        SPAWN_NOT_NOW = 3,
        SPAWN_NO_ZONE = 4,
        SPAWN_NOT_YOUR_ZONE = 5,
    };

    // A server player as the spawn system sees it.
    struct Player
    {
        Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
        s32 m_iTeam = 0;
        Tevra_Vector_3 m_xPosition;
        bool m_bInPlay = false;     // in play as the player state machine defines it
        bool m_bAlive = false;      // a live server player
        s32 m_iCarriedItem = -1;    // -1 none
    };
    // A hill or spawn zone.
    struct Zone
    {
        u32 m_uIndex = 0;           // the hook's own index, handed back to pfnZoneSpawnPosition
        s32 m_iNumber = -1;
        bool m_bActive = false;
        s32 m_iTeam = 0;            // a hill's controlling team (0 on a tie), a spawn zone's owner
        bool m_bContested = false;  // spawn zones: contested
    };
    enum eZoneKind : u32
    {
        ZONE_HILL = 0,
        ZONE_SPAWN = 1,
    };
    using PlayerVisitor = void (*)(const Player& xPlayer, void* pUser);

    struct Hooks
    {
        // The server player with the GUID (with a state, not destroyed); false when there is none. Default: none.
        bool (*pfnFindPlayer)(Tevra_Guid uGuid, Player& rxPlayer) = nullptr;
        // Every server player with a state. Default: none.
        void (*pfnForEachPlayer)(PlayerVisitor pfnVisit, void* pUser) = nullptr;
        // Zone i of a kind in list order; false past the last. Default: no zones.
        bool (*pfnGetZone)(u32 uKind, u32 uIndex, Zone& rxZone) = nullptr;
        // The zone's own spawn-position operation; false when it found none. Default: none.
        bool (*pfnZoneSpawnPosition)(u32 uKind, const Zone& xZone, Tevra_Vector_3& rxPosition,
                                     Tevra_Matrix& rxOrientation) = nullptr;
        // Whether the standing box fits at the point without collision. Default: it fits.
        bool (*pfnCanStandAt)(const Tevra_Vector_3& xPoint) = nullptr;
        // The standing box (box 0 of the game's bounding boxes). Default: none (the overlay draws nothing).
        bool (*pfnGetStandingBox)(Tevra_BoundingBox& rxBox) = nullptr;
        // The rule-state clock. Default: the game state's clock.
        f32 (*pfnGetClock)() = nullptr;
        // The overlay's drawing: text at a screen place (0..1) with its size and colour (0xAARRGGBB), and a box at
        // a place. Default: nothing drawn.
        void (*pfnDrawText)(const char16_t* pwcText, f32 fX, f32 fY, f32 fSize, u32 uColour) = nullptr;
        void (*pfnDrawBox)(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition,
                           const Tevra_Matrix& xOrientation, u32 uColour) = nullptr;
        f32 fFontHeight = 1.0f;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    // Inactive, no positions, the waves from 60 s (every rule-state change).
    static void Reset();
    // Active, the waves from 60 s, and the level's usable start positions collected (when a game starts).
    static void Start();
    // The per-frame hook of the game update: nothing to do.
    static void Update() {}

    // Where the choices begin, for runs that must repeat (the program's start-positions setting): with a list,
    // the walks over the start positions begin at the first listed start position a standing player fits on, and
    // a random start position (kinds 1, 2 and 4) is that one, in place of a random draw from the engine's stream;
    // the scored choice takes it too when the player's team may start there, enemies near it or not.
    // A listed start another player was placed at within GIVEN_HOLD_SECONDS is not free: his body may not stand in
    // the world yet. With none listed, or none of them free, the draws decide as usual. Up to MAX_FIRST_STARTS; a
    // count of 0 clears the list. Kept across games and levels.
    static constexpr u32 MAX_FIRST_STARTS = 8;
    static void SetFirstStarts(const s32* piStarts, u32 uCount);

    static s32 GetSpawnPosition(s32 iType, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation,
                                Tevra_Guid uPlayer);
    // Every entry near the player's body is marked dangerous now (a player died there; not in campaign games).
    static void MarkDangerNear(Tevra_Guid uPlayer);

    // The reinforcement waves.
    static bool IsUsingReinforcements(s32 iTeam);
    static bool CanSpawnNow(s32 iTeam);
    static f32 GetTimeToNextWave();

    // The overlay of the positions' scores, drawn while the switch is on; and the console command that sets it
    // ("RenderSpawnPoints", boolean), in the console's command form.
    static void RenderSpawnPoints();
    static bool RenderSpawnPointsCommand(bool bValue, bool bNoParam, bool bHelp);
    static bool IsRenderingSpawnPoints();

    static bool IsActive();
    static u32 GetNumberOfPositions();
    static GLYNT_SpawnPosition* GetPosition(u32 uIndex);
    // The entry by an index that may run one count past either end (it wraps once); none outside that.
    static GLYNT_SpawnPosition* GetAvailablePosition(s32 iIndex);

    // Whether a category mask lets the team spawn in the current game type.
    static bool IsPositionAllowed(u32 uMask, s32 iTeam);
    // Raises a blocked point by 0.1 m steps (y points down) until a standing player fits, up to 1 m; false when it
    // stays blocked. The point keeps its lift. A point raised 0.3 m or more, or still blocked, is an ordinary event
    // of a level: it gets one log line, the first time it is met in the level, and the callers choose another.
    static bool RaiseBlockedPoint(Tevra_Vector_3& rxPoint);
    // The threat of an enemy at P to a start point S (measured to the point 1.25 m above S).
    static f32 GetThreat(const Tevra_Vector_3& xEnemy, const Tevra_Vector_3& xStart);
    static f32 GetClock();

private:
    static s32 ChooseSpawnPosition(const Player& xPlayer);
    static s32 PlaceAtChosen(s32 iStartPosition, const Player& xPlayer, Tevra_Vector_3& rxPosition,
                             Tevra_Matrix& rxOrientation);
    static s32 SpawnAtZone(u32 uKind, s32 iNumber, const Player& xPlayer, Tevra_Vector_3& rxPosition,
                           Tevra_Matrix& rxOrientation, bool& rbFound);
    static s32 ScoredChoice(const Player& xPlayer, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation);
};
