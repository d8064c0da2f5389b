/*
 * Keeps a lobby's user list and its recent chat lines in file-level state that one Initialise call
 * allocates and Shutdown frees. A message is copied, filtered for bad words, checked against its
 * sender's entry and formatted into a ring of lines, then printed through the network layer. The
 * narrow-text forms convert to UTF-16 and call the wide ones. Messages are read back by age, users
 * by their present index.
 */
#include "Independent/Multiplayer/Tevra_LobbyChat.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
struct User
{
    char16_t m_acName[TEVRA_LOBBYCHAT_USER_NAME_CHARS];
    // Any bit set here makes AddMessage drop the user's messages.
    u8 m_uFlag;
    u32 m_uValue;
};

bool s_bInitialised = false;
Tevra_LobbyChat::UserCheck s_pfnUserCheck = nullptr;
char16_t (*s_pacHistory)[TEVRA_LOBBYCHAT_LINE_CHARS] = nullptr;
// The slot the next message goes into; it equals the number of messages only until the ring first
// wraps.
u32 s_uHistoryCount = 0;
bool s_bHistoryHasWrapped = false;
User* s_pxUsers = nullptr;
// Entries 0 to s_uNumUsers - 1 are in use, without gaps.
u32 s_uNumUsers = 0;

bool CheckInitialised()
{
    return TEVRA_VERIFY(s_bInitialised, "chat not intialised");
}

// The copy ends in a zero even when it is cut: "abcdef" into a capacity of 4 gives "abc". A null
// source gives an empty string; the capacity must be at least 1.
void CopyWide(char16_t* pcDestination, const char16_t* pcSource, u32 uCapacity)
{
    u32 u = 0;
    for (; pcSource && u + 1 < uCapacity && pcSource[u] != 0; ++u)
        pcDestination[u] = pcSource[u];
    pcDestination[u] = 0;
}

bool SameName(const char16_t* pcA, const char16_t* pcB)
{
    u32 u = 0;
    for (; pcA[u] != 0 && pcA[u] == pcB[u]; ++u)
    {
    }
    return pcA[u] == pcB[u];
}

// The name is first cut to the stored length, so an overlong name still finds its entry. Two long
// names that differ only past the cut therefore count as the same user.
s32 FindUser(const char16_t* pcName)
{
    char16_t acName[TEVRA_LOBBYCHAT_USER_NAME_CHARS];
    CopyWide(acName, pcName, TEVRA_LOBBYCHAT_USER_NAME_CHARS);
    for (u32 u = 0; u < s_uNumUsers; ++u)
    {
        if (SameName(s_pxUsers[u].m_acName, acName))
            return static_cast<s32>(u);
    }
    return -1;
}

bool IsUserIndex(u32 uUser)
{
    return s_bInitialised && TEVRA_VERIFY(uUser < s_uNumUsers, "invalid user number");
}

// Narrow text of the narrow forms, as UTF-16.
struct WideText
{
    // Null text becomes an empty string. The buffer lives inside the object, so a temporary
    // WideText lasts just long enough for the call it is passed to.
    explicit WideText(const char* pcText) { Tevra_String::UTF8ToWide(pcText ? pcText : "", m_acText, TEVRA_LOBBYCHAT_LINE_CHARS); }
    char16_t m_acText[TEVRA_LOBBYCHAT_LINE_CHARS];
};
} // namespace

bool Tevra_LobbyChat::Initialise(UserCheck pfnUserCheck)
{
    if (!TEVRA_VERIFY(!s_bInitialised, "already initialised"))
        return false;
    s_pfnUserCheck = pfnUserCheck;
    // One flat block viewed as rows of one line each; it has to be cast back to its flat type
    // before it is deleted.
    s_pacHistory = reinterpret_cast<char16_t(*)[TEVRA_LOBBYCHAT_LINE_CHARS]>(
        TEVRA_NEW_ARRAY(char16_t, TEVRA_LOBBYCHAT_LINE_CHARS * uTEVRA_CHAT_HISTORY_MAX_MESSAGES));
    s_pxUsers = TEVRA_NEW_ARRAY(User, TEVRA_LOBBYCHAT_MAX_USERS);
    // Either allocation may have failed, so both are released and a later Initialise can start
    // over.
    if (!s_pacHistory || !s_pxUsers)
    {
        char16_t* pcHistory = reinterpret_cast<char16_t*>(s_pacHistory);
        TEVRA_DELETE_ARRAY(pcHistory);
        TEVRA_DELETE_ARRAY(s_pxUsers);
        s_pacHistory = nullptr;
        return false;
    }
    // Must come before Reset, which does nothing until the flag is set.
    s_bInitialised = true;
    Reset();
    return true;
}

void Tevra_LobbyChat::Shutdown()
{
    if (!CheckInitialised())
        return;
    char16_t* pcHistory = reinterpret_cast<char16_t*>(s_pacHistory);
    TEVRA_DELETE_ARRAY(pcHistory);
    s_pacHistory = nullptr;
    TEVRA_DELETE_ARRAY(s_pxUsers);
    s_pfnUserCheck = nullptr;
    s_bInitialised = false;
    s_uNumUsers = 0;
    s_uHistoryCount = 0;
    s_bHistoryHasWrapped = false;
}

void Tevra_LobbyChat::Reset()
{
    if (!CheckInitialised())
        return;
    // A zero first character is enough to make a line empty.
    for (u32 u = 0; u < uTEVRA_CHAT_HISTORY_MAX_MESSAGES; ++u)
        s_pacHistory[u][0] = 0;
    s_uHistoryCount = 0;
    s_bHistoryHasWrapped = false;
    s_uNumUsers = 0;
}

bool Tevra_LobbyChat::IsInitialised()
{
    return s_bInitialised;
}

// ---------------------------------------------------------------------------------------------------------------
// Users
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LobbyChat::AddUser(const char16_t* pcName)
{
    if (!CheckInitialised() || !pcName)
        return false;
    if (!TEVRA_VERIFY(FindUser(pcName) < 0, "user already exists - will not add"))
        return false;
    if (s_uNumUsers >= TEVRA_LOBBYCHAT_MAX_USERS)
        return false;
    // The check runs last, after the duplicate and space tests. It can turn the user down, and it
    // sets the starting flag and value; without a check both are 0.
    u8 uFlag = 0;
    u32 uValue = 0;
    if (s_pfnUserCheck && !s_pfnUserCheck(pcName, uFlag, uValue))
        return false;
    User& xUser = s_pxUsers[s_uNumUsers++];
    CopyWide(xUser.m_acName, pcName, TEVRA_LOBBYCHAT_USER_NAME_CHARS);
    xUser.m_uFlag = uFlag;
    xUser.m_uValue = uValue;
    return true;
}

bool Tevra_LobbyChat::AddUser(const char* pcName)
{
    return AddUser(WideText(pcName).m_acText);
}

bool Tevra_LobbyChat::RemoveUser(const char16_t* pcName)
{
    if (!CheckInitialised() || !pcName)
        return false;
    const s32 iUser = FindUser(pcName);
    if (iUser < 0)
        return false;
    // The last entry fills the gap, so order is not kept: removing B from A, B, C, D leaves A, D,
    // C. An index held across a removal may name another user.
    s_pxUsers[iUser] = s_pxUsers[--s_uNumUsers];
    return true;
}

bool Tevra_LobbyChat::RemoveUser(const char* pcName)
{
    return RemoveUser(WideText(pcName).m_acText);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LobbyChat::AddMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LobbyChat::AddMessage(const char16_t* pcUserName, const char16_t* pcText, bool bMarked)
{
    if (!CheckInitialised())
        return false;
    // Filtering changes the text in place, so it works on a copy and leaves the caller's text
    // alone.
    char16_t acText[TEVRA_LOBBYCHAT_LINE_CHARS];
    CopyWide(acText, pcText, TEVRA_LOBBYCHAT_LINE_CHARS);
    Tevra_Multiplayer_Comms_System::FilterProfanity(acText);

    const char16_t* pcName = pcUserName ? pcUserName : u"";
    // A message without a name skips the user checks. A named sender must be listed, and one with
    // a flag set is dropped without a report.
    if (pcName[0] != 0)
    {
        const s32 iUser = FindUser(pcName);
        if (!TEVRA_VERIFY(iUser >= 0, "chat message from unlisted user"))
            return false;
        if (s_pxUsers[iUser].m_uFlag != 0)
            return false;
    }
    // Once the ring has wrapped, this slot holds the oldest line, which is overwritten. A marked
    // "hi" from "host" is stored as "+host: hi".
    char16_t* pcLine = s_pacHistory[s_uHistoryCount];
    Tevra_String::PrintfWide(pcLine, u"%s%s: %s", TEVRA_LOBBYCHAT_LINE_CHARS, true, bMarked ? u"+" : u"", pcName,
                             acText);
    if (++s_uHistoryCount >= uTEVRA_CHAT_HISTORY_MAX_MESSAGES)
    {
        s_uHistoryCount = 0;
        s_bHistoryHasWrapped = true;
    }
    // Uses the saved pointer, as the slot index has already moved on.
    Tevra_Network::PrintLine(pcLine);
    return true;
}

bool Tevra_LobbyChat::AddMessage(const char* pcUserName, const char* pcText, bool bMarked)
{
    return AddMessage(WideText(pcUserName).m_acText, WideText(pcText).m_acText, bMarked);
}

u32 Tevra_LobbyChat::GetNumMessages()
{
    if (!CheckInitialised())
        return 0;
    return s_bHistoryHasWrapped ? uTEVRA_CHAT_HISTORY_MAX_MESSAGES : s_uHistoryCount;
}

const char16_t* Tevra_LobbyChat::GetMessage(u32 uMessageNumber)
{
    if (!CheckInitialised() || !TEVRA_VERIFY(uMessageNumber < GetNumMessages(), "invalid message number"))
        return u"";
    // Message 0 is the newest. With 10 slots and slot 3 next, message 0 is (3 + 10 - 1 - 0) % 10 =
    // 2 and message 4 is slot 8. Adding the slot count first keeps the unsigned sum from going
    // below zero.
    const u32 uIndex = (s_uHistoryCount + uTEVRA_CHAT_HISTORY_MAX_MESSAGES - 1 - uMessageNumber) %
                       uTEVRA_CHAT_HISTORY_MAX_MESSAGES;
    if (!TEVRA_VERIFY(uIndex < uTEVRA_CHAT_HISTORY_MAX_MESSAGES, "invalid history index"))
        return u"";
    return s_pacHistory[uIndex];
}

// ---------------------------------------------------------------------------------------------------------------
// User accessors by index
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_LobbyChat::GetNumUsers()
{
    // Needs no initialisation check: the count is 0 before Initialise and after Shutdown.
    return s_uNumUsers;
}

const char16_t* Tevra_LobbyChat::GetUserName(u32 uUser)
{
    return IsUserIndex(uUser) ? s_pxUsers[uUser].m_acName : u"????";
}

void Tevra_LobbyChat::SetUserFlag(u32 uUser, u8 uFlag)
{
    // Adds bits and keeps those already set; ClearUserFlag removes only the bits named, so
    // clearing 4 from 5 leaves 1.
    if (IsUserIndex(uUser))
        s_pxUsers[uUser].m_uFlag |= uFlag;
}

void Tevra_LobbyChat::ClearUserFlag(u32 uUser, u8 uFlag)
{
    if (IsUserIndex(uUser))
        s_pxUsers[uUser].m_uFlag &= static_cast<u8>(~uFlag);
}

u8 Tevra_LobbyChat::GetUserFlag(u32 uUser)
{
    return IsUserIndex(uUser) ? s_pxUsers[uUser].m_uFlag : 0;
}

u32 Tevra_LobbyChat::GetUserValue(u32 uUser)
{
    return IsUserIndex(uUser) ? s_pxUsers[uUser].m_uValue : 0;
}

void Tevra_LobbyChat::SetUserValue(u32 uUser, u32 uValue)
{
    // Replaces the whole value, unlike the flag calls, which work bit by bit.
    if (IsUserIndex(uUser))
        s_pxUsers[uUser].m_uValue = uValue;
}
