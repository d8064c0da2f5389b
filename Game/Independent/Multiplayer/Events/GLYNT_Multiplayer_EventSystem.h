#pragma once
// Where the host turns what happens in a multiplayer game into scores, award statistics and events for every
// client, and where each client turns the events into kill lines, announcements and sounds.
//
// The host's operations act only while the game runs (Playing, not yet ended) and, most of them, outside campaign
// games and before a score limit has been reached; each says whether it acted. When the top score reaches the
// rules' score limit the score-limit flag is set, which ends the play (the rule states move to Awards). As the top
// score nears the limit, 10, 5, 3, 2 and 1 points left are announced once each.
//
// The records the events carry are in GLYNT_MultiplayerEventRecords.h; the kill notice 0x8052 (u32 killer GUID,
// From the victim, To 3) tells the victim's machine who killed him.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

// What the events ask of the systems above them. Empty members: no actor, nothing shown, nothing heard.
struct GLYNT_EventHooks
{
    // The host: the team of a server actor (a player or an NPC); false when there is no such actor.
    bool (*pfnGetActorTeam)(Tevra_Guid uActor, s32& riTeam) = nullptr;
    // The host: whether the GUID is a live server player.
    bool (*pfnIsServerPlayer)(Tevra_Guid uPlayer) = nullptr;
    // The host: a message-box text to every player, or to one.
    void (*pfnBroadcastText)(u32 uTextID, u32 uParameter) = nullptr;
    void (*pfnSendText)(Tevra_Guid uPlayer, u32 uTextID, u32 uParameter) = nullptr;
    // The host: the bomb sites left to a team.
    s32 (*pfnGetBombSitesLeft)(s32 iTeam) = nullptr;

    // A client: the free lines of the kill box, whether a player stands within the distance of the camera, the
    // kill box's new line, an announcement on the game desktop, a sound at full volume.
    s32 (*pfnGetKillBoxFreeLines)() = nullptr;
    bool (*pfnIsNearCamera)(Tevra_Guid uPlayer, f32 fMetres) = nullptr;
    void (*pfnShowKillLine)(const char16_t* pwcLine) = nullptr;
    void (*pfnAnnounce)(s32 iTextID, u32 uParameter) = nullptr;
    void (*pfnPlaySound)(u32 uSoundID) = nullptr;
    // A client: a player's name for a line (with his team's colour), the glyph of a weapon, local player 0 and the
    // team he asked for, and the team-kill warning on a local player's HUD.
    void (*pfnFormatPlayerName)(Tevra_Guid uPlayer, s32 iTeam, char16_t* pwcName, u32 uCapacity) = nullptr;
    char16_t (*pfnGetWeaponGlyph)(u32 uWeapon) = nullptr;
    Tevra_Guid (*pfnGetLocalPlayer)() = nullptr;
    s32 (*pfnGetLocalRequestedTeam)() = nullptr;
    void (*pfnTeamKillWarning)(Tevra_Guid uLocalPlayer) = nullptr;
};

class GLYNT_Multiplayer_EventSystem
{
public:
    static constexpr u16 MSG_KILLEDBY = 0x8052;
    // A top score this close to the limit has reached it (19.9995 of 20 has), as the points-left count rounds.
    static constexpr f32 SCORE_LIMIT_MARGIN = 0.001f;
    static constexpr u32 TEXT_POINTS_LEFT_10 = 579; // 579..583: 10, 5, 3, 2, 1 points left
    static constexpr u32 LINE_LENGTH = 64;
    static constexpr f32 NEAR_CAMERA_METRES = 6.0f;
    static constexpr char16_t GLYPH_HEAD = 0xE853;
    static constexpr char16_t GLYPH_EXPLOSION = 0xE8BE;
    static constexpr char16_t GLYPH_FALL = 0xE851;
    static constexpr char16_t GLYPH_OTHER = 0xE850;
    static constexpr u32 SOUND_TAKEN = 4022;
    static constexpr u32 SOUND_TAKEN_ENEMY = 4023;
    static constexpr u32 SOUND_DROPPED = 1121;
    static constexpr u32 SOUND_RETURNED = 4024;
    static constexpr u32 SOUND_CAPTURED_LOCAL = 4006;

    static void SetHooks(const GLYNT_EventHooks& xHooks);
    static const GLYNT_EventHooks& GetHooks();
    // A new game: no score limit reached, no points-left announcement made.
    static void Reset();
    static bool IsScoreLimitReached();
    // Playing or later and not yet ended.
    static bool IsRunning();

    // ---- The host ----
    static bool OnPlayerKilled(Tevra_Guid uKiller, Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType, u32 uWeapon);
    static bool SendKillNotice(Tevra_Guid uKiller, Tevra_Guid uVictim);
    // A carried item's events: kind 2 flag, 4 ball, 5 tag item.
    static bool SendCarriedItemTaken(Tevra_Guid uPlayer, s32 iKind);
    static bool SendCarriedItemDropped(Tevra_Guid uPlayer, s32 iKind);
    static bool SendCarriedItemReturned(Tevra_Guid uPlayer, s32 iKind);
    static bool SendFlagCapturedEvent(Tevra_Guid uPlayer);
    static bool SendBallScoredEvent(Tevra_Guid uPlayer);
    static bool AddTagTime(Tevra_Guid uPlayer, f32 fSeconds);
    static bool DrainTeamScore(s32 iTeam, f32 fAmount);
    static bool AddHillScore(s32 iTeam, f32 fAmount, const Tevra_Guid* puPlayers, u32 uCount);
    // A spawn zone's capture started (text 1495) or ended (1496): told to every player with the parameter
    // (zone index & 0xFF) << 24 | team << 16 | player, outside campaign games while the game runs.
    static constexpr u32 TEXT_SPAWN_ZONE_CAPTURE_STARTED = 1495;
    static constexpr u32 TEXT_SPAWN_ZONE_CAPTURED = 1496;
    static bool OnSpawnZoneEvent(s32 iZoneIndex, s32 iTeam, Tevra_Guid uPlayer, bool bCaptured);
    // A bomb site destroyed by the player; bKnownSite: the site is one of the host's bomb sites.
    static bool SendBombEvent(bool bKnownSite, Tevra_Guid uPlayer);
    // Notices to one player's message boxes while the game runs: a computer's data copied (642), a body scanned
    // (643), a bomb disarmed (14).
    static constexpr u32 TEXT_PC_LEACHED = 642;
    static constexpr u32 TEXT_NPC_SCANNED = 643;
    static constexpr u32 TEXT_BOMB_DISARMED = 14;
    static bool ShowPCLeachedMessage(Tevra_Guid uPlayer);
    static bool ShowNPCScannedMessage(Tevra_Guid uPlayer);
    static bool ShowBombDisarmedMessage(Tevra_Guid uPlayer);
    static bool RecordShotStats(Tevra_Guid uPlayer, u32 uWeapon, u32 uCount, bool bFlag);
    static bool RecordDamageStats(Tevra_Guid uAttacker, Tevra_Guid uVictim, u32 uBodyRegion, u32 uDamageType,
                                  u32 uWeapon, f32 fAmount);
    static bool RecordMedicStats(Tevra_Guid uMedic, f32 fHealAmount, bool bRevived, bool bSilentKill);
    static bool RecordCampingStats(Tevra_Guid uPlayer);
    static void CheckScoreLimit();
    static void CheckBombSitesLeft();

    // ---- A client ----
    // The frag, flag and bomb events; false for any other message.
    static bool HandleMessage(const Tevra_Message& rxMessage);
    // The kill line of a frag event as a client shows it (at most 64 characters).
    static void FormatKillLine(Tevra_Guid uKiller, Tevra_Guid uVictim, s32 iKillerTeam, s32 iVictimTeam,
                               u32 uDamageType, u32 uWeapon, u32 uBodyRegion, char16_t* pwcLine, u32 uCapacity);

private:
    static bool HandleFragEvent(const Tevra_Message& rxMessage);
    static bool HandleFlagEvent(const Tevra_Message& rxMessage);
    static bool HandleBombEvent(const Tevra_Message& rxMessage);
    static bool SendFlagEvent(Tevra_Guid uPlayer, s32 iKind, bool bTaken, bool bDropped, bool bReturned,
                              bool bCaptured);
    static bool ScoreObjective(Tevra_Guid uPlayer, s32 iKind);
    static void AnnouncePointsLeft(s32 iLeft);
    static bool SendPlayerText(Tevra_Guid uPlayer, u32 uTextID);
};
