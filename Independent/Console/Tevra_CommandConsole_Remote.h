#pragma once
// Tevra_CommandConsole_Remote: console lines run on the server for a player on a client machine. The client
// types "RemoteCmd <line>"; the server runs the line as if typed at its own console and sends the output back.
// Both machines hold the password in the console variable con_szRemoteCmdPassword (at most 15 characters); the
// password never travels: for every command the server issues a fresh, unpredictable challenge, and the client
// answers with the MD5 digest of the wide text "%i%s%s" (challenge as a signed 32-bit number, password,
// command), its UTF-16 bytes without the terminator.
//
// Four engine messages carry it, all guaranteed and stamped: 70 asks for a challenge, 71 brings it, 72 sends the
// digest and the command, 73 brings a line of output (their data: Tevra_CommandConsole_RemoteMessages.h).
// A challenge answers one command only and lives 2 seconds; the client gives up on a reply after 2 seconds.
// The requester is the player of the machine the request arrived from, never a GUID the request names.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class Tevra_CommandConsole_Remote
{
public:
    static constexpr u32 PASSWORD_CAPACITY = 16; // characters, terminator included
    static constexpr u32 DIGEST_BYTES = 16;
    static constexpr f32 CHALLENGE_LIFETIME = 2.0f; // seconds a challenge may be answered in
    static constexpr f32 REPLY_TIMEOUT = 2.0f;      // seconds a client waits for the reply

    // Registers RemoteCmd and con_szRemoteCmdPassword (kept until shut-down), clears the pending command and
    // the challenges. Called by Tevra_CommandConsole::Initialise.
    static void Initialise();
    // Clears the pending command and frees the challenges (console reset).
    static void Reset();
    // Reset, and the network no longer hands messages here (console shut-down).
    static void Shutdown();
    // First in every console update: the client's reply time-out, the server's expired challenges.
    static void Update();
    // The network hands messages 70 to 73 here; true when the message was one of them.
    static bool HandleMessage(Tevra_Message* pxMessage);
    // The network client's connected flag.
    static bool IsConnected();

    // The digest of a command under a challenge and a password.
    static void ComputeDigest(s32 iChallenge, const char16_t* pwcPassword, const char16_t* pwcCommand,
                              u8 auDigest[DIGEST_BYTES]);

    // Client: whether a command waits for its reply. Server: how many challenges are outstanding.
    static bool IsCommandPending();
    static u32 GetNumChallenges();
    // Server: whether the line running now came from another machine (commands that reach this machine's files
    // or programs refuse such lines).
    static bool IsRunningRemoteLine();
};
