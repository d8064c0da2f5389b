#pragma once
// The three chat messages and their data, little-endian (Tevra_Multiplayer_CommsLine reads and writes it):
//   TEVRA_MSG_MULTIPLAYERCOMMS_TALK (74), TEAMTALK (75): 516 bytes
//     offset 0    u32 sender GUID
//     offset 4    256 UTF-16 characters of text, zero-terminated within them
//   TEVRA_MSG_MULTIPLAYERCOMMS_TELL (76): 520 bytes, as above and
//     offset 516  u32 recipient GUID
// The text holds at most 255 characters, so its last character is always the terminator; a reader that gets
// a text without one (from an older or a hostile sender) ends it there all the same. What follows the
// terminator is read as zeros.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;
struct Tevra_Network_ChatHooks;

constexpr u32 TEVRA_MPCOMMS_MAX_MSG_SIZE = 256; // characters, the terminator included
constexpr u32 TEVRA_MPCOMMS_TEXT_OFFSET = 4;
constexpr u32 TEVRA_MPCOMMS_TALK_DATA_SIZE = TEVRA_MPCOMMS_TEXT_OFFSET + TEVRA_MPCOMMS_MAX_MSG_SIZE * 2;
constexpr u32 TEVRA_MPCOMMS_RECIPIENT_OFFSET = TEVRA_MPCOMMS_TALK_DATA_SIZE;
constexpr u32 TEVRA_MPCOMMS_TELL_DATA_SIZE = TEVRA_MPCOMMS_TALK_DATA_SIZE + 4;

// One chat line: the record of a chat message's data, a tell's with its recipient.
struct Tevra_Multiplayer_CommsLine
{
    Tevra_Guid m_uSender = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uRecipient = TEVRA_GUID_UNREGISTERED; // tells only
    char16_t m_acText[TEVRA_MPCOMMS_MAX_MSG_SIZE] = {};

    // The text, cut to 255 characters.
    void SetText(const char16_t* pcText);
    void Write(Tevra_RecordWriter& rxWriter, bool bTell) const;
    bool Read(Tevra_RecordReader& rxReader, bool bTell);
    bool operator==(const Tevra_Multiplayer_CommsLine&) const = default;
};

class Tevra_Multiplayer_CommsMessage
{
public:
    static bool IsCommsMessage(u16 uMessageId);
    // The data size of a chat message ID; 0 for another ID.
    static u32 GetDataSize(u16 uMessageId);

    // A chat message with the sender, the first 255 characters of the text and, for a tell, the recipient;
    // none when the pool is empty.
    static Tevra_Message* Create(u16 uMessageId, Tevra_Guid uSender, const char16_t* pcText, Tevra_Guid uRecipient);

    // Reads a received chat message: its size must match its ID ("Invalid message size." otherwise, false). The
    // text is copied and always terminated.
    static bool Read(const Tevra_Message& xMessage, Tevra_Multiplayer_CommsLine& xLine);

    // The host's step before it passes a chat message on: the size must match (false otherwise), the text is
    // terminated in place, and the sender (in the data and as From) becomes the sending machine's own player,
    // whatever the message claims (Tevra_Network_SenderCheck). The message must own its data.
    static bool BindSender(Tevra_Message* pxMessage);
    // The recipient of a tell that BindSender passed; 999 for anything else.
    static Tevra_Guid GetRecipient(const Tevra_Message* pxMessage);
    // The network front's hooks into the chat (Tevra_Network::SetChatHooks).
    static Tevra_Network_ChatHooks GetNetworkHooks();
};
