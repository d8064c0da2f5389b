#pragma once
// The rule state machine of one game on one level. It runs once per frame while the connection is joined, and
// each state runs the game frame (GLYNT_Game_Core::Update) and decides from its timers, the frame's result and
// the game's outcome when the game moves on. The server decides; clients follow the state it sends, with a few
// changes they also make by themselves.
//
//   0 Limbo       before the join: the game frame runs, nothing moves on by itself
//   1 Starting    2 s, then Playing
//   2 Restarting  the server restarts the game: one frame, then Starting
//   3 Playing     until the time limit (after at least 5 s), the mission's end or its failure
//   4 Cutscene
//   5 Debriefing  2 s, then Ending (server)
//   6 Failed      3.5 s of game time, then the failure pause ends the connection towards the front end
//   7 Awards      17 s, then Scoreboard (server)
//   8 Scoreboard  12 s, then Ending (server)
//   9 Ending      2 s, then the next map (server); leaving the game asks for the front end instead
//
// The same class keeps the clients in step: the rule state, the game clock with its time limit and warnings, the
// game settings and the game speed travel in request and set messages (GLYNT_MSG_GAME_*). A client accepts a set
// message only when it is not older than the last one of its kind, so a late periodic broadcast cannot undo a
// newer change.

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_PlayerInfo;
class Tevra_Message;

class GLYNT_Game_State
{
public:
    // The rule states are the game phase of the game context.
    using eRuleState = GLYNT_GameRuleState;
    using enum GLYNT_GameRuleState;

    static constexpr f32 STARTING_SECONDS = 2.0f;
    static constexpr f32 MIN_PLAYING_SECONDS = 5.0f;
    static constexpr f32 DEBRIEFING_SECONDS = 2.0f;
    static constexpr f32 FAILED_GAME_SECONDS = 3.5f;
    static constexpr f32 AWARDS_SECONDS = 17.0f;
    static constexpr f32 SCOREBOARD_SECONDS = 12.0f;
    static constexpr f32 ENDING_SECONDS = 2.0f;
    static constexpr f32 STATE_BROADCAST_SECONDS = 3.0f;
    static constexpr u32 CONNECTION_PROBLEM_STEP_SECONDS = 7;
    static constexpr u32 NUM_TIME_WARNINGS = 7;
    static constexpr u32 NUM_MESSAGE_STAMPS = 6;

    // ---- The machine ----
    // The game start: state Limbo, every timer, request and flag cleared; bStartPlaying joins straight into
    // Playing and shortens the end of the game.
    static void Reset(bool bStartPlaying);
    // The one state change: a repeat is ignored unless forced; with other machines in the game, Starting,
    // Restarting and Ending are left only when forced. A request only records the state for the next Update.
    static void ChangeState(u32 uState, bool bRequestOnly, bool bForce);
    // The per-frame step of the joined connection.
    static void Update();
    // Leaves the current state, ends the game frame's level systems and, unless the players are kept, frees the
    // local players; clears the record.
    static void Stop(bool bKeepPlayers);
    // Server: enters Restarting unless in Limbo or Ending or while the connection loads a map.
    static bool Restart();
    // False in Limbo. Otherwise clears the timers and either raises the next-map request and drops to Limbo at
    // once, or enters Ending.
    static bool EndGame(bool bImmediately);
    // False in Limbo; otherwise enters Failed.
    static bool EnterFailed();

    // ---- The join ----
    // Server: the decision on a join request (101 accepts; else the refusal reason and its value). An accepted
    // player is sent the state, the clock and the settings.
    static bool CheckJoinRequest(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue);
    // Server: a joining player must be playing the server's mission; else reason 107 with the game type in the
    // value's upper 16 bits.
    static bool CheckJoinMission(Tevra_Guid uPlayer, u32 uMissionID, u32& ruReason, u32& ruValue);
    // Client: reads the server's acknowledgement. On the machine that is also the server the state is set at
    // once (Playing when starting to play, else Starting).
    static bool ApplyJoinAccept(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue);

    // ---- The players' choices (GLYNT_Game_State_Choices.cpp) ----
    // Server: the check of the spawn parameters a player's machine sends. Under multiplayer rules each weapon
    // choice must be one the player could pick for its slot (primary, sidearm, equipment): a weapon of that slot
    // that is offered at all, that the rules do not restrict and that the player's skill may carry; a slot that
    // offers the skill nothing the packed player info can carry takes only its fallback (M16, Dashkov, satchel
    // charges). The skill must not be restricted, nor, in team games, full on the player's team. In team games
    // the team is one of the two sides or the request for either (a player already on a side keeps it, another
    // gets the balanced one); in other games it becomes the deathmatch team.
    // Campaign games restrict nothing. False refuses the record (rxInfo may then be partly corrected).
    static bool ValidatePlayerInfo(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo);
    // Server: the join's check of the same choices, which makes them valid instead of refusing them: the team
    // becomes the deathmatch team outside team games; in team games a request for either side (7) gets the
    // balanced side (PickAutoTeam) and a team that names no side the first side; the spawn zone one his team may
    // spawn at (else none); a
    // skill the rules restrict (or full on the team) becomes the first one free; each weapon the player could not
    // pick becomes the first the skill may pick for the slot, or the slot's fallback. True when nothing changed.
    static bool ValidateSpawnParams(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo);
    // Server: the side a player who asks for either joins (team games; 1 outside multiplayer rules, the deathmatch
    // team outside team games): the side with fewer other players, on equal numbers the one with the lower score,
    // on equal scores alpha for an even GUID and beta for an odd one.
    static s32 PickAutoTeam(Tevra_Guid uPlayer);
    // The teams' scores that PickAutoTeam weighs (the scoring system installs them); without them both are 0.
    static void SetTeamScoreSource(f32 (*pfnGetTeamScore)(s32 iTeam));
    // Whether the weapon may be chosen for the spawn slot (1 primary, 2 sidearm, 6 equipment) by the skill under
    // the current rules.
    static bool IsWeaponAllowed(s32 eWeapon, s32 iSlot, s32 iSkill);
    // The players on the team with the skill, the given player left out.
    static u32 CountPlayersOfSkill(s32 iSkill, s32 iTeam, Tevra_Guid uExcluded);

    // ---- Cycling through the choices (GLYNT_Game_State_Cycling.cpp) ----
    // Each builds the list of the choices the rules allow in their natural order and steps from the current one
    // (-1 left, 0 none, +1 right), wrapping both ways; a current value not in the list counts as the first.
    // pbHasChoice (may be null) says whether there is more than one. Campaign games restrict nothing.
    //
    // Weapons of the spawn slot (1 primary, 2 sidearm, 6 equipment; another slot means the weapon's own) that the
    // skill may pick. With none: a report and the slot's fallback.
    static s32 GetNextAvailableWeapon(s32 eCurrent, s32 iStep, s32 iSlot, s32 iSkill, bool* pbHasChoice);
    // The skills (class slots) the rules leave free to the player: not restricted and, in team games, under their
    // limit on his team. With none free: a report and skill 1.
    static s32 GetNextAvailableSkill(Tevra_Guid uPlayer, s32 iStep, s32 iSkill, bool* pbHasChoice);
    // The player's class, 0 or 1.
    static s32 GetNextClass(s32 iStep, s32 iClass);
    // Teams: unchanged in campaign games, the deathmatch team outside team games. In team games a player on 7
    // who did not choose it himself, or bForceAuto, gets PickAutoTeam; otherwise 4, 5 and 7 in turn, or with
    // bOwnMask only the teams whose bit (bit 0 team 4, bit 1 team 5, bit 2 spectators) is set in uTeamMask.
    // False when there is nothing to choose from.
    static bool GetNextAvailableTeam(Tevra_Guid uPlayer, s32 iStep, s32& riTeam, bool bForceAuto, bool bPlayerChosen,
                                     bool bOwnMask, u32 uTeamMask, bool* pbHasChoice);
    // Spawn zones of the player's team (multiplayer team games only, else -1): the first choice is -1 (none),
    // then the numbers of the active zones his team may spawn at: on the host the zones it owns, on a client the
    // zones that machine sees his team own.
    static s32 GetNextSpawnZone(Tevra_Guid uPlayer, s32 iStep, s32 iZone, bool* pbHasChoice);
    // Players a local player may watch while he waits (client): the living players this machine knows, in GUID
    // order; in team games during Playing and Cutscene, unless bAllPlayers, only the watcher and the players not
    // hostile to his team. With nobody to watch, the watcher himself.
    static Tevra_Guid GetNextSpectateTarget(Tevra_Guid uWatcher, s32 iStep, Tevra_Guid uTarget, bool bAllPlayers,
                                            bool* pbHasChoice);
    // Server: which teams the player may change to, as the bits above; the player's machine is sent it while he
    // waits dead. 0 on a client, outside team games and for a player who is not in the game; 7 outside Playing
    // and Cutscene; with nobody on one side, that side alone (4 when both are empty); with both sides manned, 0
    // once he has used up the team changes the host allows him (SetMaxTeamSwaps, below 1: no limit), else 7.
    static u8 CanChangeTeam(Tevra_Guid uPlayer);
    static void SetMaxTeamSwaps(s32 iMaxSwaps);
    static s32 GetMaxTeamSwaps();

    // ---- The choices' display texts (GLYNT_Game_State_Texts.cpp): game text IDs ----
    // Any value without a text of its own gives the generic text (TEXT_UNKNOWN); a team without a name (the
    // deathmatch team) gives TEXT_NONE, an empty text.
    static constexpr s32 TEXT_UNKNOWN = 1024;
    static constexpr s32 TEXT_NONE = -1;
    static s32 GetSkillText(s32 iSkill);
    static s32 GetClassText(s32 iClass);
    static s32 GetTeamText(s32 iTeam);
    static s32 GetWeaponSlotText(s32 iSlot);
    static s32 GetWeaponNameText(s32 eWeapon);

    // ---- Messages ----
    // GLYNT_MSG_GAME_RESTART .. GLYNT_MSG_GAME_RESERVED_8071, after the freshness test of the set messages.
    static bool HandleMessage(Tevra_Message* pxMessage);
    // Server: recipient TEVRA_GUID_ALLCLIENTS (8) for every client, else a player GUID (SendSettings also takes
    // TEVRA_GUID_ALLREMOTECLIENTS, 9).
    static bool SendState(Tevra_Guid uRecipient, bool bReliable);
    static bool SendClock(Tevra_Guid uRecipient, bool bReliable);
    static bool SendSettings(Tevra_Guid uRecipient, bool bReliable);
    static bool SendSpeed(Tevra_Guid uRecipient, bool bReliable);
    static bool SendRestart(Tevra_Guid uRecipient, bool bReliable);

    // ---- The game clock ----
    // Server, entering Playing: the clock starts now, the warnings are cleared, and every client is told.
    static void ResetGameClock();
    // Each frame in Playing; false once the time limit is reached.
    static bool UpdateGameClock();
    // With a time limit the seconds left, else the seconds played.
    static f32 GetClockSeconds();
    static f32 GetTimeLimitSeconds();
    static bool HasTimeLimit();
    static f32 GetClockStart();
    static f32 GetClockElapsed();
    static bool GetTimeWarningShown(u32 uWarning);

    // ---- Queries ----
    static u32 GetState();
    static u32 GetRequestedState();
    static f32 GetTimeInState();
    static f32 GetGameTimeInState();
    static bool HasGameStarted();   // Playing or later
    static bool HasGameEnded();     // Debriefing or later
    static bool IsRunning();        // not Limbo
    static bool IsDebriefing();
    static bool IsInPlay();         // Playing to Scoreboard
    static bool IsGameRunningOnServer();
    static bool GetQuitToFrontEndRequest();
    static bool GetNextMapRequest();
    static bool GetStartPlaying();
    static s32 GetLastSentGameSpeed();
    // "Limbo" .. "Ending"; "Unknown" for any other value.
    static const char16_t* GetStateName(u32 uState);
    static const char* GetStateNameNarrow(u32 uState);

    // A client's stamp of the last accepted message of a kind: the four set messages, the restart and 0x8071 have
    // one; any other ID has none ("No timestamp for that type of message.").
    static f32* GetMessageStamp(u16 uMessageId);
    static void ClearMessageStamps();

    // ---- Player names in text lines (GLYNT_Game_State_Names.cpp) ----
    // A player's display name: the colour code, the network's name of the player and the end of colour, led by
    // the rank marker, the rank's glyph and a blank when the rank is above 0, the external network runs and ranks
    // are shown. A name that does not fit ends in "..." and the end of colour. Empty for a player without a name
    // or a capacity of 5 or less.
    static void FormatPlayerName(Tevra_Guid uPlayer, char16_t* pwcOut, u32 uCapacity, s32 iRank, char16_t wcColour);
    // A game text that names one player: its first string placeholder (%s, %ls or %S) takes the name, "%%" gives
    // "%", anything else is copied as it stands. The name is inserted as text and never read as a format.
    static void FormatTextWithName(const char16_t* pwcText, const char16_t* pwcName, char16_t* pwcOut,
                                   u32 uCapacity);

private:
    static void UpdateState();
    static void UpdateConnectionNotice();
    static void UpdatePlayerTimeouts();
    static bool HandleClientMessage(Tevra_Message* pxMessage);
    static bool HandleServerMessage(Tevra_Message* pxMessage);
};
