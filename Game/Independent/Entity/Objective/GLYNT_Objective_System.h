#pragma once
// GLYNT_Objective_System: the one keeper of how a campaign mission ends, and the lists of the mission's objectives
// and waymarkers that the HUD walks.
//
// Outcome: the first mission condition that reports success or failure decides; a player's death, a player kept
// out of the mission area and co-op players kept apart are failures of their own. Any of the five flags means the
// mission has an outcome; the rule states end the mission on it. While a cutscene plays a failure is ignored and
// a success kept. A decided outcome shows the condition's text (page GLYNT_OBJECT) to every local player.
//
// Kill accounting: each dead NPC counts down the mission conditions' event counters:
//   team 1 (the players' army): kind 0 when a player killed it, then kind 1
//   team 0 (neutral):           kind 2 when a player killed it, then kind 3
// and team 2 (the enemy) and team 1 losses are credited to a player (a squad member's kill to its leader).
//
// Condition message (host to a client, game message GLYNT_MSG_OBJECTIVE_CONDITION), 4 bytes:
//   0  u16 text ID, 0..171
//   2  u8  flags: bit 0 failure, bit 1 success (exactly one)
//   3  u8  reserved, zero
// The host sends it when a condition decides, so that a client's players see the outcome's text too.

#include "Game/Independent/Entity/Objective/GLYNT_SortedGuidList.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_ConditionMessage
{
    static constexpr u32 SIZE = 4;
    static constexpr u8 FLAG_FAILURE = 1u << 0;
    static constexpr u8 FLAG_SUCCESS = 1u << 1;

    u16 m_uTextID = 0;
    u8 m_uFlags = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

class GLYNT_Objective_System
{
public:
    static constexpr s32 MAX_TEXT_ID = 171;
    static constexpr u32 MESSAGE_OBJECTIVE_COMPLETE = 1215;
    static constexpr u32 MESSAGE_NEW_OBJECTIVE = 501;
    static constexpr s32 SOUND_NEW_OBJECTIVE = 1123;
    static constexpr const char* TEXT_PAGE_NAME = "GLYNT_OBJECT";

    enum eKillKind : s32
    {
        KILL_FRIENDLY_BY_PLAYER = 0,
        KILL_FRIENDLY = 1,
        KILL_NEUTRAL_BY_PLAYER = 2,
        KILL_NEUTRAL = 3,
        NUM_KILL_KINDS = 4,
    };

    // What the players, squads and message boxes answer; installed by the game's start-up. Until then nothing is
    // shown, nobody is in a squad and no kill is credited.
    struct Hooks
    {
        // A text or a message-box message for every local player.
        void (*pfnShowText)(const char16_t* pwcText) = nullptr;
        void (*pfnShowMessage)(u32 uMessageID) = nullptr;
        // The player an NPC's squad names as its leader (999 none), and whether the NPC's AI counts it a member.
        Tevra_Guid (*pfnGetSquadLeader)(Tevra_Guid uNpc) = nullptr;
        bool (*pfnIsSquadMember)(Tevra_Guid uNpc) = nullptr;
        // An enemy kill (true) or a friendly loss (false) for the player's counters.
        void (*pfnCreditPlayer)(Tevra_Guid uPlayer, bool bEnemyKill) = nullptr;
        // Told when the outcome is decided (the host sends the condition message to its clients).
        void (*pfnOutcomeDecided)(bool bSuccess, s32 iTextID) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    // Clears the outcome and both lists: at a level's end and when a checkpoint is restored.
    static void Reset();
    // Clears the outcome, then lets every fired condition report again: at a level's start and a restore.
    static void Restart();

    static void OnConditionTriggered(bool bSuccess, s32 iTextID);
    // A client's condition message from its host; a bad one is refused (rate-limited report). False when refused.
    static bool OnConditionMessage(const Tevra_Message& xMessage);
    // The console's MissionSuccess / MissionFailure.
    static void SetMissionResult(bool bSuccess);
    static void OnPlayerTimerFailed();
    static void OnCoopTimerFailed();
    static void OnActorKilled(Tevra_Guid uKilled, Tevra_Guid uKiller);
    static void NotifyConditions(s32 iKind);

    static bool IsMissionOver();
    static bool HasFailed() { return s_bFailed != 0; }
    static bool HasSucceeded() { return s_bSuccess != 0; }
    static bool WasPlayerKilled() { return s_bPlayerKilled != 0; }
    static bool HasPlayerTimerFailed() { return s_bPlayerTimerFailed != 0; }
    static bool HasCoopTimerFailed() { return s_bCoopTimerFailed != 0; }
    // Failed by any of the four failure flags.
    static bool IsMissionFailed();
    static s32 GetOutcomeTextID() { return s_uOutcomeTextID; }

    static GLYNT_SortedGuidList& GetObjectives() { return s_xObjectives; }
    static GLYNT_SortedGuidList& GetWayMarkers() { return s_xWayMarkers; }

    // Whether a cutscene plays (failures wait until it is over); the game phase answers.
    static bool IsCutscenePlaying();

private:
    static void ClearOutcome();
    static Tevra_Guid ChooseCreditedPlayer(Tevra_Guid uNpc, bool& rbFound);
    // Player 1001 or 1000 at random (1000 when 1001 is not there).
    static Tevra_Guid ChooseRandomPlayer();

    static u8 s_bFailed;
    static u8 s_bSuccess;
    static u8 s_bPlayerKilled;
    static u8 s_bPlayerTimerFailed;
    static u8 s_bCoopTimerFailed;
    static u8 s_bSpare;
    static s32 s_uOutcomeTextID;
    static GLYNT_SortedGuidList s_xObjectives;
    static GLYNT_SortedGuidList s_xWayMarkers;
};
