#pragma once
// The message boxes: the in-game text feeds over the 3D view that are not HUD items (kill and score events, chat,
// server notices to one player, subtitles, mission and checkpoint notices). The static front owns up to 24 boxes,
// finds the box for a kind and a local player, turns a message ID into a line through its table of text entries,
// and carries message IDs from the host to clients in game message 0x8066. A few IDs are announcements on the
// game desktop instead of lines.
//
// Game message 0x8066, host to one client or to all, 8 bytes:
//
//   offset 0  u32  parameter
//   offset 4  u16  message ID
//   offset 6  u16  reserved, zero (ignored)
//
// Player values: a local player's GUID, or 1 (TEVRA_GUID_CLIENT) for the boxes the machine's players share; 999
// means "every player" where an operation says so.

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_Text.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_MessageBox;
class Tevra_Message;

enum GLYNT_MessageBoxKind : s32
{
    GLYNT_MESSAGEBOX_GAMEINFO = 1,
    GLYNT_MESSAGEBOX_SUBTITLES = 2,
    GLYNT_MESSAGEBOX_BULLETIN = 3,
    GLYNT_MESSAGEBOX_NOTICE = 4,
    GLYNT_MESSAGEBOX_EVENTFEED = 5,
};

// The 8 bytes of game message 0x8066.
struct GLYNT_MessageBox_Message
{
    static constexpr u32 SIZE = 8;
    u32 uParameter = 0;
    u16 uMessageID = 0;
    bool Read(const u8* pucData, u32 uSize);
    void Write(u8* pucData) const;
};

class GLYNT_MessageBox_System_Internal;

class GLYNT_MessageBox_System
{
public:
    static constexpr s32 GLYNT_MAX_MESSAGEBOXES = 24;
    // GUIDs the host hands out stay below this, so a GUID less 999 fits in 16 bits.
    static constexpr u32 MAX_PACKED_GUID = TEVRA_GUID_UNREGISTERED + 65535;

    // Makes the boxes of the kinds whose bit (1 << kind) is in the mask; an existing system goes first.
    static GLYNT_MessageBox_System_Internal* Create(u32 uKindMask, bool bCompetitive = false);
    static void Destroy();
    static bool Exists();
    // The mask the boxes were made for. A client learns the host's rules after its level has started: its boxes
    // are made again when the rules it takes ask for other kinds (the lines shown so far go).
    static u32 GetKindMask();
    static void FollowKindMask(u32 uKindMask);
    static bool Update();
    static bool Update(const GLYNT_MessageBox_FrameTimes& rxTimes);
    static bool Draw();
    static bool Draw(const GLYNT_MessageBox_FrameTimes& rxTimes);
    static void ClearBoxes(u32 uKindMask, u32 uPlayer);
    static bool SetBoxRect(s32 iKind, u32 uPlayer, const f32* pfRect);
    static bool ShowMessage(u32 uMessageID, u32 uParameter, u32 uPlayer);
    static bool ShowText(const char16_t* pwcText, s32 iKind, u32 uPlayer, f32 fMinimumSeconds);
    static const char16_t* GetBoxText(s32 iKind, u32 uPlayer, s32 iLine);
    static s32 GetLineSpace(s32 iKind, u32 uPlayer);
    static bool SendMessage(u32 uRecipient, u32 uMessageID, u32 uParameter, bool bGuaranteed);
    static bool BroadcastMessage(u32 uMessageID, u32 uParameter, bool bGuaranteed);
    // A client's 0x8066: the message's ID and parameter shown for its To value. Another size is refused.
    static bool HandleMessage(Tevra_Message* pxMessage);

    // Two player GUIDs in one parameter. A GUID outside 1000..MAX_PACKED_GUID - 1 cannot be packed: the packer
    // reports it and answers false, and the parameter is 0.
    static bool PackPlayerGUIDs(u32 uFirst, u32 uSecond, u32& ruPacked);
    static u32 PackPlayerGUIDs(u32 uFirst, u32 uSecond);
    static u32 UnpackFirstPlayerGUID(u32 uPacked) { return (uPacked >> 16) + TEVRA_GUID_UNREGISTERED; }
    static u32 UnpackSecondPlayerGUID(u32 uPacked) { return (uPacked & 0xFFFF) + TEVRA_GUID_UNREGISTERED; }

    // The IDs that are announcements on the game desktop, never lines.
    static bool IsAnnouncement(u32 uMessageID);
    // The table's entry for an ID, null when it has none.
    static const GLYNT_MessageBox_TextEntry* FindTextEntry(u32 uMessageID);
    static GLYNT_MessageBox* FindBox(s32 iKind, u32 uPlayer);
    // Told of each line a box takes, with the box's kind and player (a scripted run prints them).
    using LineHook = void (*)(s32 iKind, s32 iPlayer, const char16_t* pwcText);
    static void SetLineHook(LineHook pfnHook);
    static s32 GetNumBoxes();
    static GLYNT_MessageBox* GetBox(s32 iIndex);
};
