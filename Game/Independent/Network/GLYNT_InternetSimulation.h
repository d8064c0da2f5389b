#pragma once
// Keeps every client of a game on the host's network-condition simulation (Tevra_InternetSimulation, set with
// the NetSim console commands): the host announces its settings to every client when they change and every 10
// seconds, and answers the request a client sends once it has joined; a client applies what it receives to its
// own simulation.
//
// Message 0x8082, the settings request: client to server (To 0), From the client's player, no data, guaranteed.
// Message 0x8083, the settings: host to clients, one 32-bit word, To every remote client (9) From 0, or To the
// client of player From (11); guaranteed when it answers a request.
//
//  bit  31 ............ 21 20 ............ 11 10 ............. 1   0
//      | drop % x 10      | latency std dev  | mean latency     | on |
//      | 0..1000          | ms, 0..1023      | ms, 0..1023      |    |
//
// The host answers a machine's requests at most once a second, whatever player they claim, and always to that
// machine's own player.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_InternetSimulation
{
public:
    static constexpr u32 SETTINGS_SIZE = 4;         // bytes of the settings message's data
    static constexpr u32 MAX_MILLISECONDS = 1023;   // the largest latency and deviation a word holds
    static constexpr f32 ANNOUNCE_INTERVAL = 10.0f; // seconds between announcements of unchanged settings
    static constexpr u32 ANSWER_INTERVAL_MS = 1000; // the least time between answers to one machine

    struct Settings
    {
        bool m_bOn = false;
        u32 m_uMean = 0;      // milliseconds
        u32 m_uDeviation = 0; // milliseconds
        f32 m_fDropPercent = 0.0f;
    };

    // A mean or deviation above 1023 is reported and sent as 1023; a drop percentage outside 0..100 is reported
    // and clamped; the drop field holds the percentage x 10, rounded to the nearest.
    static u32 PackSettings(bool bOn, u32 uMean, u32 uDeviation, f32 fDropPercent);
    static Settings UnpackSettings(u32 uWord);
    // The engine simulation's current settings, packed.
    static u32 PackCurrentSettings();

    // Client: asks the host for its settings (when the client has joined). False on the server and before the
    // client has a player GUID.
    static bool RequestSettings(bool bGuaranteed);
    // Host: sends the current settings to one player's machine (a player GUID) or to every client (8 or 9).
    // True when the message went out.
    static bool SendSettings(Tevra_Guid uRecipient, bool bGuaranteed);
    // Both dispatchers hand 0x8082 and 0x8083 here; true when the message was acted on.
    static bool HandleMessage(Tevra_Message* pxMessage);
    // Every joined frame with that frame's time; acts on the host only: a change of the settings is announced
    // at once, unchanged settings every 10 seconds.
    static void Update(f32 fFrameTime);
    // Forgets what was announced and when each machine was last answered (a new game).
    static void Reset();
};
