/*
 * Builds, reads and rebinds the data of a chat message, so that a sender, a text and, for a tell,
 * a recipient travel as one record of fixed size. Create fills a line and writes it into a new
 * message, and Read turns a received message back into a line. On the host BindSender comes first:
 * it settles the sender and rewrites the data, and GetRecipient then tells whom a tell is for.
 * These steps tie the layout to the message ID through GetDataSize and IsTell, and no state is
 * kept between calls.
 */
#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
// The size must be exact, neither shorter nor longer, and null data is refused in the same way as
// a wrong size.
bool HasItsSize(const Tevra_Message& xMessage)
{
    return (xMessage.GetConstData() &&
            xMessage.GetDataSize() == Tevra_Multiplayer_CommsMessage::GetDataSize(xMessage.GetMessageId())) ||
           Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid message size.");
}

bool IsTell(const Tevra_Message& xMessage)
{
    return xMessage.GetMessageId() == TEVRA_MSG_MULTIPLAYERCOMMS_TELL;
}

// The whole data of a chat message that owns data of its size.
bool WriteLine(Tevra_Message& xMessage, const Tevra_Multiplayer_CommsLine& xLine)
{
    if (!xMessage.OwnsData())
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(xMessage.GetData()), xMessage.GetDataSize());
    xLine.Write(xWriter, IsTell(xMessage));
    // The record must fill the data to its last byte: 4 + 256 * 2 = 516 bytes for a talk, 4 more
    // for a tell. A longer buffer fails here although each write fitted.
    return !xWriter.Failed() && xWriter.GetRemaining() == 0;
}
} // namespace

void Tevra_Multiplayer_CommsLine::SetText(const char16_t* pcText)
{
    u32 u = 0;
    // Stopping at u + 1 < 256 keeps index 255 for the terminator. A null text copies nothing and
    // gives an empty line.
    for (; pcText && u + 1 < TEVRA_MPCOMMS_MAX_MSG_SIZE && pcText[u] != 0; ++u)
        m_acText[u] = pcText[u];
    // The rest is zeroed so that nothing of an earlier, longer text stays behind and operator==,
    // which compares the whole array, finds equal texts equal.
    for (; u < TEVRA_MPCOMMS_MAX_MSG_SIZE; ++u)
        m_acText[u] = 0;
}

void Tevra_Multiplayer_CommsLine::Write(Tevra_RecordWriter& rxWriter, bool bTell) const
{
    rxWriter.WriteU32(m_uSender);
    // The field is always terminated, whatever the line holds.
    bool bEnded = false;
    for (u32 u = 0; u < TEVRA_MPCOMMS_MAX_MSG_SIZE; ++u)
    {
        // Once set, bEnded stays set: characters after the first zero go out as zeros, and the
        // field keeps its 512 bytes.
        bEnded = bEnded || m_acText[u] == 0 || u + 1 == TEVRA_MPCOMMS_MAX_MSG_SIZE;
        rxWriter.WriteU16(bEnded ? 0 : static_cast<u16>(m_acText[u]));
    }
    if (bTell)
        rxWriter.WriteU32(m_uRecipient);
}

bool Tevra_Multiplayer_CommsLine::Read(Tevra_RecordReader& rxReader, bool bTell)
{
    m_uSender = rxReader.ReadU32();
    char16_t acText[TEVRA_MPCOMMS_MAX_MSG_SIZE];
    rxReader.ReadWide(acText, TEVRA_MPCOMMS_MAX_MSG_SIZE);
    SetText(acText);
    m_uRecipient = bTell ? rxReader.ReadU32() : TEVRA_GUID_UNREGISTERED;
    // Bytes left over fail the read just as missing ones do. The members are already assigned by
    // then, so the line means nothing after a false.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

bool Tevra_Multiplayer_CommsMessage::IsCommsMessage(u16 uMessageId)
{
    return GetDataSize(uMessageId) != 0;
}

u32 Tevra_Multiplayer_CommsMessage::GetDataSize(u16 uMessageId)
{
    switch (uMessageId)
    {
    case TEVRA_MSG_MULTIPLAYERCOMMS_TALK:
    case TEVRA_MSG_MULTIPLAYERCOMMS_TEAMTALK:
        return TEVRA_MPCOMMS_TALK_DATA_SIZE;
    case TEVRA_MSG_MULTIPLAYERCOMMS_TELL:
        return TEVRA_MPCOMMS_TELL_DATA_SIZE;
    default:
        return 0;
    }
}

Tevra_Message* Tevra_Multiplayer_CommsMessage::Create(u16 uMessageId, Tevra_Guid uSender, const char16_t* pcText,
                                                      Tevra_Guid uRecipient)
{
    const u32 uDataSize = GetDataSize(uMessageId);
    if (!TEVRA_VERIFY(uDataSize != 0, "Wrong Message ID."))
        return nullptr;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uDataSize, 0);
    if (!pxMessage)
        return nullptr;
    Tevra_Multiplayer_CommsLine xLine;
    xLine.m_uSender = uSender;
    xLine.SetText(pcText);
    xLine.m_uRecipient = uRecipient;
    if (!TEVRA_VERIFY(WriteLine(*pxMessage, xLine), "Invalid message size."))
    {
        // The caller is given no pointer on failure, so the message has to be freed here.
        Tevra_Network::FreeMessage(pxMessage);
        return nullptr;
    }
    pxMessage->SetFrom(uSender);
    return pxMessage;
}

bool Tevra_Multiplayer_CommsMessage::Read(const Tevra_Message& xMessage, Tevra_Multiplayer_CommsLine& xLine)
{
    // Reset first, so that a refused message leaves an empty line and not the caller's previous
    // one.
    xLine = Tevra_Multiplayer_CommsLine{};
    if (!TEVRA_VERIFY(IsCommsMessage(xMessage.GetMessageId()), "Wrong Message ID.") || !HasItsSize(xMessage))
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize());
    return xLine.Read(xReader, IsTell(xMessage));
}

bool Tevra_Multiplayer_CommsMessage::BindSender(Tevra_Message* pxMessage)
{
    if (!pxMessage || !HasItsSize(*pxMessage) || !TEVRA_VERIFY(pxMessage->OwnsData(), "Invalid message size."))
        return false;
    Tevra_Multiplayer_CommsLine xLine;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    if (!xLine.Read(xReader, IsTell(*pxMessage)))
        return false;
    // A source that passes IsTrustedSource keeps the sender its data names. For another one
    // GetSenderPlayer decides, and the data and From are changed together so that they agree.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
    {
        const Tevra_Guid uSender = Tevra_Network_SenderCheck::GetSenderPlayer(*pxMessage, xLine.m_uSender);
        if (uSender == TEVRA_GUID_UNREGISTERED)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "chat line from a machine without players");
        xLine.m_uSender = uSender;
        pxMessage->SetFrom(uSender);
    }
    // Written back terminated, and with the sender it is now bound to.
    return WriteLine(*pxMessage, xLine);
}

Tevra_Guid Tevra_Multiplayer_CommsMessage::GetRecipient(const Tevra_Message* pxMessage)
{
    Tevra_Multiplayer_CommsLine xLine;
    // IsTell is tested before the size, so a talk or team talk gives 999 without being reported as
    // refused.
    if (!pxMessage || !IsTell(*pxMessage) || !HasItsSize(*pxMessage))
        return TEVRA_GUID_UNREGISTERED;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    return xLine.Read(xReader, true) ? xLine.m_uRecipient : TEVRA_GUID_UNREGISTERED;
}

Tevra_Network_ChatHooks Tevra_Multiplayer_CommsMessage::GetNetworkHooks()
{
    Tevra_Network_ChatHooks xHooks;
    xHooks.pfnBindSender = &BindSender;
    xHooks.pfnGetRecipient = &GetRecipient;
    return xHooks;
}
