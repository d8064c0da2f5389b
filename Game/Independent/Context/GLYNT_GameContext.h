#pragma once
// The game context: what the game's systems ask of the game's flow. The flow (core, connection and rule states,
// the game frame) sits at the top of the game and drives every system; a system that needs to know where the game
// stands asks here, and never includes the flow itself. Declarations only: the flow implements them
// (Game/Independent/Startup/GLYNT_GameContext.cpp).
//
//   the game        campaign or not, the game type, the one core-data object
//   local players   how many this machine runs, and which controller belongs to a player GUID
//   the game phase  the rule state of the running game, whether it has started or ended, its clock
//   the connection  ending the connection with a reason, the join check of the server, the flow's messages
//   names in text   a player's display name, and a game text that names one player
//   the event feed  the shared feed of game events over the view: a line shown in it, and where it lies

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_ControllerEntity;
class GLYNT_Core_Data;
class GLYNT_PlayerInfo;
class Tevra_Message;

// The rule states of one game on one level (the game phase), in the order the game goes through them.
enum GLYNT_GameRuleState : u32
{
    GLYNT_GAME_RULE_STATE_LIMBO = 0,
    GLYNT_GAME_RULE_STATE_STARTING = 1,
    GLYNT_GAME_RULE_STATE_RESTARTING = 2,
    GLYNT_GAME_RULE_STATE_PLAYING = 3,
    GLYNT_GAME_RULE_STATE_CUTSCENE = 4,
    GLYNT_GAME_RULE_STATE_DEBRIEFING = 5,
    GLYNT_GAME_RULE_STATE_FAILED = 6,
    GLYNT_GAME_RULE_STATE_AWARDS = 7,
    GLYNT_GAME_RULE_STATE_SCOREBOARD = 8,
    GLYNT_GAME_RULE_STATE_ENDING = 9,
    GLYNT_NUM_GAME_RULE_STATES = 10,
};

// The reasons a connection ends or a join is refused; they share one value space with the transport's disconnect
// reasons (0..14).
enum GLYNT_ConnectionProblem : u32
{
    GLYNT_CONNECTION_PROBLEM_ENGINE = 100,
    GLYNT_CONNECTION_PROBLEM_NONE = 101,
    GLYNT_CONNECTION_PROBLEM_SERVER_BUSY = 102,
    GLYNT_CONNECTION_PROBLEM_SERVER_MESSAGE_INCOMPLETE = 103,
    GLYNT_CONNECTION_PROBLEM_SERVER_LOST = 104,
    GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP = 105,
    GLYNT_CONNECTION_PROBLEM_SERVER_NO_MORE_MAPS = 106,
    GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP = 107,
    GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_SESSION = 108,
    GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MODE = 109,
    GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_TEAM = 110,
    GLYNT_CONNECTION_PROBLEM_SERVER_IN_TOOLS = 111,
    GLYNT_CONNECTION_PROBLEM_CLIENT_NOT_JOINED = 112,
    GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP = 113,
    GLYNT_CONNECTION_PROBLEM_CONNECTION_ABORTED = 114,
    GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND = 115,
    GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS = 116,
    GLYNT_CONNECTION_PROBLEM_QUIT_TO_GAME = 117,
    GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD = 118,
    GLYNT_CONNECTION_PROBLEM_UNKNOWN = 119,
    GLYNT_CONNECTION_PROBLEM_PROFILE_ID_BANNED = 120,
    GLYNT_CONNECTION_PROBLEM_START_OF_GROUP2 = 121,
    GLYNT_CONNECTION_PROBLEM_RANK_TOO_LOW = 122,
    GLYNT_CONNECTION_PROBLEM_RANK_TOO_HIGH = 123,
    GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY = 124,
};

namespace GLYNT_GameContext
{
// ---- The game ----
// Single player or co-operative.
bool GetIsCampaign();
// Voice chat is in use: an external network game of a mode that talks (co-operative, deathmatch, team deathmatch).
bool GetShouldUseVoiceChat();
s32 GetGameTypeID();
// The one core-data object: game type, current mission, rules, the save record.
GLYNT_Core_Data& GetCoreData();

// ---- Local players ----
u32 GetNumberLocalPlayers();
// The controller of local player uIndex; null beyond the count or where none could be made.
GLYNT_ControllerEntity* GetLocalPlayer(u32 uIndex);
// The local player whose controller carries the player GUID: its index (-1 none) or controller (null).
s32 GetLocalPlayerIndex(Tevra_Guid uPlayer);
GLYNT_ControllerEntity* GetLocalPlayerForEntity(Tevra_Guid uPlayer);
bool IsLocalPlayerEntity(Tevra_Guid uPlayer);

// ---- The game phase ----
// The rule state (a GLYNT_GameRuleState).
u32 GetRuleState();
bool HasGameStarted(); // Playing or later
bool HasGameEnded();   // Debriefing or later
// The seconds since the game clock started.
f32 GetClockElapsed();
// With a time limit the seconds left, else the seconds played.
f32 GetClockSeconds();
bool HasTimeLimit();

// ---- The connection ----
// Ends the connection with a reason (a GLYNT_ConnectionProblem); false when it has already ended.
bool TerminateConnection(u32 uReason);
// Server: a joining player must be playing the server's mission; else reason 107 with the game type in the
// value's upper 16 bits.
bool CheckJoinMission(Tevra_Guid uPlayer, u32 uMissionID, u32& ruReason, u32& ruValue);
// Server: a joining player's choices (team, skill, weapons) made valid under the current rules; false when any
// had to change.
bool ValidateSpawnParams(Tevra_Guid uPlayer, GLYNT_PlayerInfo& rxInfo);
// The messages of the connection states and of the rule states; true when handled.
bool HandleConnectionMessage(Tevra_Message* pxMessage);
bool HandleGameStateMessage(Tevra_Message* pxMessage);

// ---- Player names in text lines ----
// A player's display name: the colour code, the network's name of the player and the end of colour, led by the
// rank marker, the rank's glyph and a blank when the rank is above 0, the external network runs and ranks are
// shown. A name that does not fit ends in "..." and the end of colour.
void FormatPlayerName(Tevra_Guid uPlayer, char16_t* pwcOut, u32 uCapacity, s32 iRank, char16_t wcColour);
// A game text whose first string placeholder takes the name, which is inserted as text, never read as a format.
void FormatTextWithName(const char16_t* pwcText, const char16_t* pwcName, char16_t* pwcOut, u32 uCapacity);

// ---- The event feed ----
// The machine's shared feed of game events (the message boxes' kind 5). Both answer false when the game shows no
// such feed.
// A literal line in the feed; the text is copied at once.
bool ShowEventFeedText(const char16_t* pwcText);
// Places the feed at normalised screen corners (left, top, right, bottom).
bool PlaceEventFeed(const f32 afCorners[4]);
// A line of a message box of the kind for the player (line 0 the oldest still shown); null without such a box
// or line.
const char16_t* GetMessageBoxText(s32 iKind, u32 uPlayer, s32 iLine);
} // namespace GLYNT_GameContext
