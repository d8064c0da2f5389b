#pragma once
// The game's client layer: the handler of messages addressed to this machine's client (To 1), and the client's
// connection settings - its time-out and its latency to the server.
//
// The handler passes the connection messages (the join handshake, terminations, map changes) to the game
// connection, the server's state, clock, settings and speed messages to the rule states, and the network-condition
// settings to GLYNT_InternetSimulation.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class GLYNT_Client
{
public:
    // The client players of this machine (the client player entities); null members: none.
    struct Hooks
    {
        const char16_t* (*pfnGetClientPlayerName)(Tevra_Guid uPlayer) = nullptr;
        // The client players, in order; 999 beyond the last.
        Tevra_Guid (*pfnGetClientPlayer)(u32 uIndex) = nullptr;
        // The name of a client physical object (for GUIDs that are not players); none when it has none.
        const char16_t* (*pfnGetObjectName)(Tevra_Guid uObject) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);

    static constexpr f32 DEFAULT_CONNECTION_TIMEOUT = 10.0f; // seconds, until one is set

    // True when the message was handled.
    static bool HandleMessage(Tevra_Message* pxMessage);
    // The handler of the effect messages the host relays (the attack message 0x8036, smoke trails 0x804A): the
    // game's effects install it; without one they are not handled.
    using EffectMessageHandler = bool (*)(Tevra_Message* pxMessage);
    static void SetEffectMessageHandler(EffectMessageHandler pfnHandler);
    // The handler of the message boxes' message (0x8066): the game's message boxes install it.
    static void SetMessageBoxHandler(EffectMessageHandler pfnHandler);
    // The handler of the mission's words from the host (the outcome 0x80A6, the progress display 0x80A7): the
    // objectives install it.
    static void SetConditionHandler(EffectMessageHandler pfnHandler);

    // Seconds without a word from the other side before a connection is given up (the transport's time-out).
    // Unset, it reports and gives 10 s.
    static f32 GetConnectionTimeout();
    static bool HasConnectionTimeout();
    static void SetConnectionTimeout(f32 fSeconds);

    // Whole seconds since anything was last received: from the server (0 on the server, without the external
    // network or before it runs), and on a host with the external network from a player's machine (0 for the
    // host's own players; a player of no machine is reported and answers INVALID_MACHINE_LATENCY).
    static constexpr f32 INVALID_MACHINE_LATENCY = 1000.0f;
    static f32 GetLatencyToServer();
    static f32 GetPlayerLatency(Tevra_Guid uPlayer);
    static bool IsConnected();

    // ---- Answers to the network front ---------------------------------------------------------------------
    // A display name: the player table's or the live server player's name on the host, the client player's on
    // a client, "Player" when there is none; "misc[%u]" for a GUID outside 1000..99999 without a named object
    // (one shared buffer, overwritten by the next call).
    static const char16_t* GetPlayerName(Tevra_Guid uPlayer);
    // The GUID of the first player with that name (A-Z without regard to case); 999 when none.
    static Tevra_Guid FindPlayerByName(const char16_t* pwcName);
    // Whether a machine may receive the message for the player: a live server player receives everything, a
    // player still joining nothing of the entity and game traffic (creations, updates, shots, explosions, score
    // fragments, game events, settings).
    static bool MayReceiveMessage(const Tevra_Message* pxMessage, Tevra_Guid uPlayer);
    static bool IsWithheldWhileJoining(u16 uMessageId);

private:
    static bool HandleVotingState(const Tevra_Message& rxMessage);
    static bool HandleVoice(const Tevra_Message& rxMessage);
};
