/*
 * Turns message IDs and ready-made text into lines in a set of message boxes, and carries message
 * IDs between machines. A request by ID looks up a table entry, which names a box kind, then picks
 * the box for the player and hands it the line. A received message is checked for size and a known
 * ID, then takes that same path. The boxes belong to one internal object behind a file-wide
 * pointer, so Create must come before anything can be shown. The line hook and the table sit
 * outside that object and outlast it.
 */
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox.h"
#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include <algorithm>
#include <array>

// ---------------------------------------------------------------------------------------------------------------
// The table of text entries: which box shows each message ID, and the few lines with a sound or style of their
// own. Every other style field is zero, so the lines take their box's settings.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
using Style = GLYNT_MessageBox_TextStyle;

constexpr u32 OWN_FLAGS_A = 124;
constexpr u32 OWN_FLAGS_B = 122;
constexpr u32 OWN_FLAGS_C = 126;

// An entry that differs from the others only in its ID, kind and sound. A sound of 0 leaves the
// style's sound field at zero like the rest, so the box's settings apply.
GLYNT_MessageBox_TextEntry Entry(u32 uID, u32 uKind, s32 iSound = 0)
{
    GLYNT_MessageBox_TextEntry xEntry;
    xEntry.m_uMessageID = uID;
    xEntry.m_uBoxKind = uKind;
    xEntry.m_xStyle.m_iSound = iSound;
    return xEntry;
}

// Event-feed entries with a whole style of their own, built by Style::Own with 3.0 as its first
// argument. The kind is fixed at 5, so a line of another kind cannot be made this way.
GLYNT_MessageBox_TextEntry OwnEntry(u32 uID, u32 uFlags, s32 iSound)
{
    GLYNT_MessageBox_TextEntry xEntry;
    xEntry.m_uMessageID = uID;
    xEntry.m_uBoxKind = 5;
    xEntry.m_xStyle = Style::Own(3.0f, uFlags, iSound);
    return xEntry;
}

// The array size must equal the number of entries: one too many does not compile, while one too
// few leaves a default entry that gets sorted in with the rest. The order here is free because
// Table() sorts, but each ID may appear only once, since the sort does not settle which of two
// equal IDs a search would find. Only kinds 1, 4 and 5 occur, so no message ID names a subtitle or
// bulletin box.
std::array<GLYNT_MessageBox_TextEntry, 67> MakeTable()
{
    return {
        // Game info.
        Entry(19, 1), Entry(20, 1), Entry(21, 1), Entry(15, 1), Entry(16, 1), Entry(501, 1), Entry(1215, 1),
        // Notices.
        Entry(637, 4), Entry(639, 4), Entry(638, 4), Entry(11, 4), Entry(9, 4), Entry(640, 4), Entry(641, 4),
        Entry(642, 4), Entry(643, 4), Entry(13, 4), Entry(14, 4),
        // The event feed: joins and leaves, kills, flags and bombs.
        Entry(528, 5, 4003), Entry(529, 5, 4004), Entry(530, 5), Entry(531, 5), Entry(532, 5), Entry(533, 5),
        Entry(592, 5, 4022), Entry(595, 5, 4012), Entry(496, 5, 4012), Entry(495, 5, 4012), Entry(1495, 5, 4012),
        Entry(1496, 5, 4012), Entry(604, 5, 4012), Entry(607, 5, 4012), Entry(613, 5, 4012), Entry(615, 5, 4012),
        Entry(617, 5, 4012), Entry(620, 5, 4012), Entry(626, 5, 4012), Entry(628, 5, 4012), Entry(598, 5, 4006),
        Entry(610, 5, 4006), Entry(623, 5, 4006), Entry(636, 5, 4006), Entry(601, 5, 4024), Entry(546, 5),
        Entry(547, 5), Entry(548, 5), Entry(552, 5), Entry(553, 5), Entry(554, 5), Entry(555, 5), Entry(556, 5),
        Entry(562, 5), Entry(563, 5), Entry(564, 5), Entry(565, 5), Entry(549, 5, 4019), Entry(550, 5, 4020),
        Entry(551, 5, 4021), Entry(557, 5, 4007), Entry(558, 5, 4008), Entry(566, 5, 4015), Entry(567, 5, 4016),
        Entry(568, 5, 4017),
        // Event-feed lines that linger and fade in their own way.
        OwnEntry(559, OWN_FLAGS_A, 4009), OwnEntry(560, OWN_FLAGS_B, 4010), OwnEntry(561, OWN_FLAGS_C, 4011),
        OwnEntry(569, OWN_FLAGS_B, 4018),
    };
}

// Sorted by ID once, at first use, and searched by halves from then on.
const std::array<GLYNT_MessageBox_TextEntry, 67>& Table()
{
    // Nothing changes the table after this initialiser has run, so the entry pointers that
    // FindTextEntry gives out stay valid until the program ends.
    static const std::array<GLYNT_MessageBox_TextEntry, 67> s_axTable = [] {
        std::array<GLYNT_MessageBox_TextEntry, 67> axTable = MakeTable();
        std::sort(axTable.begin(), axTable.end(),
                  [](const auto& rxA, const auto& rxB) { return rxA.m_uMessageID < rxB.m_uMessageID; });
        return axTable;
    }();
    return s_axTable;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MessageBox_System_Internal: the boxes and the bodies behind the static front.
// ---------------------------------------------------------------------------------------------------------------
class GLYNT_MessageBox_System_Internal
{
public:
    ~GLYNT_MessageBox_System_Internal() { DeleteBoxes(); }

    // Makes the boxes in the order they will be updated, drawn and searched. Bit (1 << kind)
    // selects a kind, so 0x10 is kind 4 and 0x20 is kind 5. Kinds 1, 2 and 4 get a box per local
    // player, and kinds 3 and 5 one shared box: with four players and all five bits that makes 4 *
    // 3 + 2 = 14 boxes.
    void CreateBoxes(u32 uMask, bool bCompetitive)
    {
        TEVRA_ASSERT(m_iNumMessageBoxes == 0, "Message boxes not shutdown.");
        // Keeps the mask as it was asked for, before the game-info bit may be dropped below.
        // FollowKindMask compares against this value; if it held the reduced mask, a competitive
        // game without an external network would rebuild its boxes, and lose their lines, each
        // time the same rules were applied.
        m_uKindMask = uMask;
        m_bCompetitive = bCompetitive;
        // Competitive games on this machine alone show no game-info boxes.
        const bool bExternal = Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsExternalNetworkActive();
        if (bCompetitive && !bExternal)
            uMask &= ~0x02u;
        // The count is read once, so per-player boxes exist for the players present now. FindBox
        // reads it afresh at each call.
        const u32 uPlayers = GLYNT_GameContext::GetNumberLocalPlayers();
        for (u32 u = 0; u < uPlayers; ++u)
        {
            const s32 iPlayer = static_cast<s32>(PlayerGuid(u));
            if (uMask & 0x10)
                AddBox(TEVRA_NEW GLYNT_MessageBox_Notice(iPlayer));
            if (uMask & 0x04)
                AddBox(TEVRA_NEW GLYNT_MessageBox_Subtitles(iPlayer));
            if (uMask & 0x02)
                AddBox(TEVRA_NEW GLYNT_MessageBox_GameInfo(iPlayer, bCompetitive));
        }
        if (uMask & 0x20)
            AddBox(TEVRA_NEW GLYNT_MessageBox_EventFeed(TEVRA_GUID_CLIENT));
        if (uMask & 0x08)
            AddBox(TEVRA_NEW GLYNT_MessageBox_Bulletin(TEVRA_GUID_CLIENT));
    }

    // Resetting the count matters as much as the deletes: only slots below it count as live, and
    // CreateBoxes asserts that it is zero.
    void DeleteBoxes()
    {
        for (s32 i = 0; i < m_iNumMessageBoxes; ++i)
            TEVRA_DELETE(m_apxBoxes[i]);
        m_iNumMessageBoxes = 0;
    }

    // Takes ownership of the box at once: a box that finds the array full is deleted here, so the
    // caller must not use its pointer after a result of -1. A null box also gives -1 and uses no
    // slot.
    s32 AddBox(GLYNT_MessageBox* pxBox)
    {
        if (!pxBox)
            return -1;
        if (!TEVRA_VERIFY(m_iNumMessageBoxes < GLYNT_MessageBox_System::GLYNT_MAX_MESSAGEBOXES, "Too many text boxes."))
        {
            TEVRA_DELETE(pxBox);
            return -1;
        }
        m_apxBoxes[m_iNumMessageBoxes] = pxBox;
        return m_iNumMessageBoxes++;
    }

    // Looks for a box in widening steps: the player's own, then the shared one of that kind, then
    // the event feed. With two local players, a bulletin for GUID 1000 misses at first, because
    // the bulletin box belongs to player 1, and is found by the second search. The result can
    // therefore be of another kind than the one asked for, and is null only when there is no event
    // feed either.
    GLYNT_MessageBox* FindBox(s32 iKind, u32 uPlayer) const
    {
        // Any value that is not a local player, such as a remote player's GUID, is treated as a
        // request for the shared boxes.
        if (!GLYNT_GameContext::IsLocalPlayerEntity(uPlayer))
            uPlayer = TEVRA_GUID_CLIENT;
        // With fewer than two local players the owner is ignored and the first box of the kind
        // serves. Otherwise a request for the shared value 1 would miss the single player's own
        // subtitle or notice box, which carries his GUID.
        const bool bCompare = GLYNT_GameContext::GetNumberLocalPlayers() >= 2;
        if (GLYNT_MessageBox* pxBox = Search(iKind, uPlayer, bCompare))
            return pxBox;
        if (uPlayer != TEVRA_GUID_CLIENT)
            if (GLYNT_MessageBox* pxBox = Search(iKind, TEVRA_GUID_CLIENT, bCompare))
                return pxBox;
        if (iKind == GLYNT_MESSAGEBOX_EVENTFEED)
            return nullptr;
        return Search(GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT, bCompare);
    }

    static Tevra_Guid PlayerGuid(u32 uIndex);

    // Owned by this object. Only the first m_iNumMessageBoxes slots are live, and they are filled
    // without gaps, so loops over them need no null check.
    GLYNT_MessageBox* m_apxBoxes[GLYNT_MessageBox_System::GLYNT_MAX_MESSAGEBOXES] = {};
    s32 m_iNumMessageBoxes = 0;
    u32 m_uKindMask = 0;
    bool m_bCompetitive = false;

private:
    GLYNT_MessageBox* Search(s32 iKind, u32 uPlayer, bool bCompare) const
    {
        for (s32 i = 0; i < m_iNumMessageBoxes; ++i)
            if (m_apxBoxes[i]->GetKind() == iKind &&
                (!bCompare || static_cast<u32>(m_apxBoxes[i]->GetPlayer()) == uPlayer))
                return m_apxBoxes[i];
        return nullptr;
    }
};

namespace
{
// Null means no system exists. The static functions test this before they touch a box; some report
// the absence through Present() and others return quietly.
GLYNT_MessageBox_System_Internal* s_pxSystem = nullptr;
GLYNT_MessageBox_System::LineHook s_pfnLineHook = nullptr;

// Adds the line and tells the hook of it.
bool AddToBox(GLYNT_MessageBox& rxBox, const GLYNT_MessageBox_TextEntry& rxEntry, u32 uParameter, f32 fMinimum)
{
    if (!rxBox.AddLine(rxEntry, uParameter, fMinimum))
        return false;
    // A line just added is the last one, hence the index of count less one. The hook is told the
    // kind and player of the box that took the line, so a subtitle that fell back to the event
    // feed is reported as kind 5.
    if (s_pfnLineHook)
        s_pfnLineHook(rxBox.GetKind(), rxBox.GetPlayer(), rxBox.GetLine(rxBox.GetLineCount() - 1)->GetText());
    return true;
}

// The operations that need the system report its absence; the others do nothing quietly.
bool Present()
{
    return TEVRA_VERIFY(s_pxSystem, "Message box system not initialised.");
}

// A game whose rules make no box of a kind gets lines of that kind (a chat line in a campaign) now and then:
// reported in the log, not as a fault.
bool NoBox()
{
    Tevra_PlatformLogfile::DebugPrintf("Can't find Message box to display the text with.\n");
    return false;
}

GLYNT_MessageBox_FrameTimes FrameTimes()
{
    GLYNT_MessageBox_FrameTimes xTimes;
    xTimes.fReal = Tevra_Timers::GetFrameTime();
    xTimes.fGame = Tevra_Timers::GetGameFrameTime();
    return xTimes;
}

// Builds the 8-byte record and gives it to the network. True means that a message was made and
// passed on, not that it arrived; false means that no message could be created.
bool SendBoxMessage(u32 uMessageID, u32 uParameter, u32 uRecipient, bool bGuaranteed)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_MESSAGEBOX, GLYNT_MessageBox_Message::SIZE, 0);
    if (!pxMessage)
        return false;
    GLYNT_MessageBox_Message xRecord;
    xRecord.uParameter = uParameter;
    // The ID travels in 16 bits, so a value above 65535 would lose its upper bits. The largest ID
    // in the table is 1496.
    xRecord.uMessageID = static_cast<u16>(uMessageID);
    xRecord.Write(static_cast<u8*>(pxMessage->GetData()));
    // A player is reached through the machine that holds him; any other value is a destination of its own.
    if (uRecipient >= TEVRA_GUID_FIRST_PLAYER && uRecipient <= TEVRA_GUID_LAST_PLAYER)
    {
        // Here the From field carries the GUID of the player to be reached, not that of the
        // sender.
        pxMessage->SetTo(TEVRA_GUID_PLAYER);
        pxMessage->SetFrom(uRecipient);
    }
    else
    {
        pxMessage->SetTo(uRecipient);
        pxMessage->SetFrom(0);
    }
    if (bGuaranteed)
        pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}
} // namespace

// A player slot without a controller entity gets the shared value 1, so its boxes are made as
// shared ones. FindBox can still reach them through its second search.
Tevra_Guid GLYNT_MessageBox_System_Internal::PlayerGuid(u32 uIndex)
{
    const GLYNT_ControllerEntity* pxPlayer = GLYNT_GameContext::GetLocalPlayer(uIndex);
    return pxPlayer ? pxPlayer->GetGuid() : TEVRA_GUID_CLIENT;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MessageBox_Message
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_MessageBox_Message::Read(const u8* pucData, u32 uSize)
{
    // The size must match exactly, and a mismatch leaves both fields as they were. The checks in
    // HandleMessage rely on this coming first.
    if (uSize != SIZE)
        return false;
    Tevra_RecordReader xReader(pucData, uSize);
    uParameter = xReader.ReadU32();
    uMessageID = xReader.ReadU16();
    // Steps over the reserved two bytes so that the reader covers the whole record (4 + 2 + 2 = 8)
    // and Failed() answers for all of it.
    xReader.ReadU16();
    return !xReader.Failed();
}

// The buffer must hold at least SIZE bytes. The fields go out in the order in which Read takes
// them, so the two must change together.
void GLYNT_MessageBox_Message::Write(u8* pucData) const
{
    Tevra_RecordWriter xWriter(pucData, SIZE);
    xWriter.WriteU32(uParameter);
    xWriter.WriteU16(uMessageID);
    xWriter.WriteU16(0);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MessageBox_System
// ---------------------------------------------------------------------------------------------------------------
GLYNT_MessageBox_System_Internal* GLYNT_MessageBox_System::Create(u32 uKindMask, bool bCompetitive)
{
    // The old system goes first, and its boxes and their lines with it. Box pointers obtained
    // earlier from FindBox or GetBox must not be used after this.
    Destroy();
    s_pxSystem = TEVRA_NEW GLYNT_MessageBox_System_Internal;
    if (s_pxSystem)
        s_pxSystem->CreateBoxes(uKindMask, bCompetitive);
    return s_pxSystem;
}

void GLYNT_MessageBox_System::Destroy()
{
    TEVRA_DELETE(s_pxSystem);
}

bool GLYNT_MessageBox_System::Exists()
{
    return s_pxSystem != nullptr;
}

u32 GLYNT_MessageBox_System::GetKindMask()
{
    return s_pxSystem ? s_pxSystem->m_uKindMask : 0;
}

void GLYNT_MessageBox_System::FollowKindMask(u32 uKindMask)
{
    // Does nothing when the mask is unchanged, which keeps the lines on screen. The competitive
    // flag is passed by value, so it is read before Create destroys the object that holds it.
    if (s_pxSystem && s_pxSystem->m_uKindMask != uKindMask)
        Create(uKindMask, s_pxSystem->m_bCompetitive);
}

bool GLYNT_MessageBox_System::Update()
{
    return Update(FrameTimes());
}

bool GLYNT_MessageBox_System::Update(const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    if (!Present())
        return false;
    for (s32 i = 0; i < s_pxSystem->m_iNumMessageBoxes; ++i)
        s_pxSystem->m_apxBoxes[i]->Update(rxTimes);
    return true;
}

bool GLYNT_MessageBox_System::Draw()
{
    return Draw(FrameTimes());
}

bool GLYNT_MessageBox_System::Draw(const GLYNT_MessageBox_FrameTimes& rxTimes)
{
    if (!Present())
        return false;
    // A hidden HUD counts as success: true is returned although nothing is drawn. False is kept
    // for a missing system.
    if (GLYNT_GameCamera::IsHUDHideSet())
        return true;
    // Primitives batched so far are flushed before the viewport changes, so that they are drawn
    // with the viewport they were meant for. The flush after the loop does the same for the boxes'
    // own primitives. The earlier viewport is not put back here.
    Tevra_Platform_Render::FlushPrimitiveBatches();
    Tevra_Platform_Render::SetFullScreenViewport();
    for (s32 i = 0; i < s_pxSystem->m_iNumMessageBoxes; ++i)
        s_pxSystem->m_apxBoxes[i]->Draw(rxTimes);
    Tevra_Platform_Render::FlushPrimitiveBatches();
    return true;
}

// Matches the owner exactly, without the fallbacks of FindBox. Mask 0x30 with player 999 clears
// every notice and event-feed box, while mask 0x20 with a player's GUID clears nothing, because
// the event feed belongs to player 1.
void GLYNT_MessageBox_System::ClearBoxes(u32 uKindMask, u32 uPlayer)
{
    if (!s_pxSystem)
        return;
    for (s32 i = 0; i < s_pxSystem->m_iNumMessageBoxes; ++i)
    {
        GLYNT_MessageBox* pxBox = s_pxSystem->m_apxBoxes[i];
        if ((uKindMask & (1u << pxBox->GetKind())) &&
            (uPlayer == static_cast<u32>(pxBox->GetPlayer()) || uPlayer == TEVRA_GUID_UNREGISTERED))
            pxBox->Clear();
    }
}

bool GLYNT_MessageBox_System::SetBoxRect(s32 iKind, u32 uPlayer, const f32* pfRect)
{
    if (!Present())
        return false;
    GLYNT_MessageBox* pxBox = s_pxSystem->FindBox(iKind, uPlayer);
    if (!pxBox)
        return false;
    pxBox->SetRect(pfRect);
    return true;
}

// None of these IDs is in the text table; ShowMessage tests for them first, so an entry added for
// one of them would never be used.
bool GLYNT_MessageBox_System::IsAnnouncement(u32 uMessageID)
{
    return (uMessageID >= 524 && uMessageID <= 527) || (uMessageID >= 579 && uMessageID <= 590) ||
           uMessageID == 1218 || uMessageID == 1302 || uMessageID == 1303;
}

const GLYNT_MessageBox_TextEntry* GLYNT_MessageBox_System::FindTextEntry(u32 uMessageID)
{
    const auto& rxTable = Table();
    const auto xAt = std::lower_bound(rxTable.begin(), rxTable.end(), uMessageID,
                                      [](const auto& rxEntry, u32 uID) { return rxEntry.m_uMessageID < uID; });
    // The search stops at the first ID that is not smaller, which need not be equal: for 12 it
    // lands on 13. Hence the comparison, and the test for the end when the ID is above all
    // entries.
    return xAt != rxTable.end() && xAt->m_uMessageID == uMessageID ? &*xAt : nullptr;
}

// True means the message was taken. For an announcement that holds even when there is no game
// desktop to post it to; for a line it means that a box accepted it. The player index -1 stands
// for the shared value 1.
bool GLYNT_MessageBox_System::ShowMessage(u32 uMessageID, u32 uParameter, u32 uPlayer)
{
    if (!s_pxSystem)
        return false;
    if (IsAnnouncement(uMessageID))
    {
        if (GLYNT_HUDItem_GameDesktop* pxDesktop =
                GLYNT_HUDItem_GameDesktop::Exists() ? GLYNT_HUDItem_GameDesktop::Get() : nullptr)
        {
            const s32 iIndex = uPlayer == TEVRA_GUID_CLIENT ? -1 : GLYNT_GameContext::GetLocalPlayerIndex(uPlayer);
            pxDesktop->PostAnnouncement(static_cast<s32>(uMessageID), static_cast<s32>(uParameter), iIndex);
        }
        return true;
    }
    const GLYNT_MessageBox_TextEntry* pxEntry = FindTextEntry(uMessageID);
    if (!TEVRA_VERIFY(pxEntry, "Can't find text entry."))
        return false;
    GLYNT_MessageBox* pxBox = s_pxSystem->FindBox(static_cast<s32>(pxEntry->m_uBoxKind), uPlayer);
    return pxBox && AddToBox(*pxBox, *pxEntry, uParameter, 0.0f);
}

bool GLYNT_MessageBox_System::ShowText(const char16_t* pwcText, s32 iKind, u32 uPlayer, f32 fMinimumSeconds)
{
    if (!s_pxSystem || !pwcText)
        return false;
    GLYNT_MessageBox_TextEntry xEntry;
    xEntry.m_pwcText = pwcText;
    GLYNT_MessageBox* pxBox = s_pxSystem->FindBox(iKind, uPlayer);
    // Reached only when the event feed is missing too, since FindBox falls back to it.
    if (!pxBox)
        return NoBox();
    return AddToBox(*pxBox, xEntry, 0, fMinimumSeconds);
}

// Callers can tell the cases apart: null means there is no system, and an empty string means that
// no box was found or that the line has no text to give.
const char16_t* GLYNT_MessageBox_System::GetBoxText(s32 iKind, u32 uPlayer, s32 iLine)
{
    if (!s_pxSystem)
        return nullptr;
    GLYNT_MessageBox* pxBox = s_pxSystem->FindBox(iKind, uPlayer);
    if (!pxBox)
    {
        NoBox();
        return u"";
    }
    return pxBox->GetLineText(iLine);
}

s32 GLYNT_MessageBox_System::GetLineSpace(s32 iKind, u32 uPlayer)
{
    if (!s_pxSystem)
        return 0;
    const GLYNT_MessageBox* pxBox = s_pxSystem->FindBox(iKind, uPlayer);
    // Can be negative, because a box may hold more lines than fit: with 4 that fit and 6 held the
    // answer is -2. A missing box gives 0, the same as a full one.
    return pxBox ? pxBox->GetLinesToFit() - pxBox->GetLineCount() : 0;
}

bool GLYNT_MessageBox_System::SendMessage(u32 uRecipient, u32 uMessageID, u32 uParameter, bool bGuaranteed)
{
    if (!Present())
        return false;
    return SendBoxMessage(uMessageID, uParameter, uRecipient, bGuaranteed);
}

bool GLYNT_MessageBox_System::BroadcastMessage(u32 uMessageID, u32 uParameter, bool bGuaranteed)
{
    if (!Present())
        return false;
    return SendBoxMessage(uMessageID, uParameter, TEVRA_GUID_ALLCLIENTS, bGuaranteed);
}

bool GLYNT_MessageBox_System::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    // A joining machine hears the host before its game has started and made its boxes: nothing to show them in.
    if (!s_pxSystem)
    {
        Tevra_PlatformLogfile::DebugPrintf("Message box system not initialised.\n");
        return false;
    }
    if (pxMessage->GetMessageId() != GLYNT_MSG_MESSAGEBOX)
        return TEVRA_VERIFY(false, "Unhandled message.");
    GLYNT_MessageBox_Message xRecord;
    if (!xRecord.Read(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize()))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
    // An ID the table does not know is the host's to answer for, not this machine's fault: refused with a report.
    if (!IsAnnouncement(xRecord.uMessageID) && !FindTextEntry(xRecord.uMessageID))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "unknown message box text");
    // The ID was checked above, so the lookup in ShowMessage cannot raise its own report over what
    // another machine sent. The result is ignored: a valid message counts as handled even if no
    // box takes the line.
    ShowMessage(xRecord.uMessageID, xRecord.uParameter, pxMessage->GetTo());
    return true;
}

bool GLYNT_MessageBox_System::PackPlayerGUIDs(u32 uFirst, u32 uSecond, u32& ruPacked)
{
    ruPacked = 0;
    const auto Fits = [](u32 uGuid) { return uGuid >= TEVRA_GUID_FIRST_PLAYER && uGuid < MAX_PACKED_GUID; };
    if (!TEVRA_VERIFY(Fits(uFirst) && Fits(uSecond), "Guid too big. Score message will be messed up"))
        return false;
    // Each half holds a GUID less 999, so 1000 and 1003 become 1 and 4, packed as 0x00010004;
    // unpacking adds 999 back. The range check keeps each half within 1 to 65534, so it cannot
    // spill into the other and no valid pair packs to 0.
    ruPacked = ((uFirst - TEVRA_GUID_UNREGISTERED) << 16) | (uSecond - TEVRA_GUID_UNREGISTERED);
    return true;
}

// Drops the success flag, so a result of 0 is the only sign of failure here.
u32 GLYNT_MessageBox_System::PackPlayerGUIDs(u32 uFirst, u32 uSecond)
{
    u32 uPacked = 0;
    PackPlayerGUIDs(uFirst, uSecond, uPacked);
    return uPacked;
}

GLYNT_MessageBox* GLYNT_MessageBox_System::FindBox(s32 iKind, u32 uPlayer)
{
    return s_pxSystem ? s_pxSystem->FindBox(iKind, uPlayer) : nullptr;
}

s32 GLYNT_MessageBox_System::GetNumBoxes()
{
    return s_pxSystem ? s_pxSystem->m_iNumMessageBoxes : 0;
}

// Indexes follow the order of creation and hold only until the boxes are made again. An index out
// of range, or a missing system, gives null.
GLYNT_MessageBox* GLYNT_MessageBox_System::GetBox(s32 iIndex)
{
    return s_pxSystem && iIndex >= 0 && iIndex < s_pxSystem->m_iNumMessageBoxes ? s_pxSystem->m_apxBoxes[iIndex]
                                                                                 : nullptr;
}

// Replaces the hook, and null turns it off. It runs inside ShowMessage and ShowText, before they
// return, and hears nothing of announcements.
void GLYNT_MessageBox_System::SetLineHook(LineHook pfnHook)
{
    s_pfnLineHook = pfnHook;
}
