#pragma once
// A lobby's chat-room model: the users present, each with a flag byte and a value, and a ring of the last 16 chat
// lines, each already formatted ("+name: text" for a marked line, "name: text" otherwise) and filtered for
// profanity. It only keeps text and sends nothing. A line from a user whose flag is set is ignored; a line from a
// user who is not listed is refused. Every operation but the user accessors by index asks for Initialise first.

#include "Independent/Core/Tevra_Types.h"

constexpr u32 uTEVRA_CHAT_HISTORY_MAX_MESSAGES = 16;
constexpr u32 TEVRA_LOBBYCHAT_LINE_CHARS = 256;    // the terminator included
constexpr u32 TEVRA_LOBBYCHAT_MAX_USERS = 64;
constexpr u32 TEVRA_LOBBYCHAT_USER_NAME_CHARS = 52; // the terminator included

class Tevra_LobbyChat
{
public:
    // Asked for each user who joins: false refuses the user; otherwise it gives the user's flag byte and value.
    using UserCheck = bool (*)(const char16_t* pcName, u8& ruFlag, u32& ruValue);

    static bool Initialise(UserCheck pfnUserCheck);
    static void Shutdown();
    // Empties the history and the user list.
    static void Reset();
    static bool IsInitialised();

    static bool AddUser(const char16_t* pcName);
    static bool AddUser(const char* pcName);
    // The last user takes the removed one's place.
    static bool RemoveUser(const char16_t* pcName);
    static bool RemoveUser(const char* pcName);
    // An empty user name is a line of the system.
    static bool AddMessage(const char16_t* pcUserName, const char16_t* pcText, bool bMarked);
    static bool AddMessage(const char* pcUserName, const char* pcText, bool bMarked);

    // 16 once the ring has wrapped, else the lines so far; line 0 is the newest.
    static u32 GetNumMessages();
    static const char16_t* GetMessage(u32 uMessageNumber);

    static u32 GetNumUsers();
    static const char16_t* GetUserName(u32 uUser);
    static void SetUserFlag(u32 uUser, u8 uFlag);
    static void ClearUserFlag(u32 uUser, u8 uFlag);
    static u8 GetUserFlag(u32 uUser);
    static u32 GetUserValue(u32 uUser);
    static void SetUserValue(u32 uUser, u32 uValue);
};
