#include "Independent/Multiplayer/Tevra_Multiplayer_CommsMessage.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
void Write32(u8* puData, u32 uValue)
{
    puData[0] = static_cast<u8>(uValue);
    puData[1] = static_cast<u8>(uValue >> 8);
    puData[2] = static_cast<u8>(uValue >> 16);
    puData[3] = static_cast<u8>(uValue >> 24);
}

u32 Read32(const u8* puData)
{
    return static_cast<u32>(puData[0]) | (static_cast<u32>(puData[1]) << 8) | (static_cast<u32>(puData[2]) << 16) |
           (static_cast<u32>(puData[3]) << 24);
}

bool HasItsSize(const Tevra_Message& xMessage)
{
    return TEVRA_VERIFY(xMessage.GetConstData() &&
                            xMessage.GetDataSize() == Tevra_Multiplayer_CommsMessage::GetDataSize(xMessage.GetMessageId()),
                        "Invalid message size.");
}
} // namespace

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
    u8* puData = static_cast<u8*>(pxMessage->GetData());
    Write32(puData, uSender);
    u8* puText = puData + TEVRA_MPCOMMS_TEXT_OFFSET;
    for (u32 u = 0; pcText && u + 1 < TEVRA_MPCOMMS_MAX_MSG_SIZE && pcText[u] != 0; ++u)
    {
        puText[u * 2] = static_cast<u8>(pcText[u]);
        puText[u * 2 + 1] = static_cast<u8>(pcText[u] >> 8);
    }
    if (uMessageId == TEVRA_MSG_MULTIPLAYERCOMMS_TELL)
        Write32(puData + TEVRA_MPCOMMS_RECIPIENT_OFFSET, uRecipient);
    pxMessage->SetFrom(uSender);
    return pxMessage;
}

bool Tevra_Multiplayer_CommsMessage::Read(const Tevra_Message& xMessage, Tevra_Multiplayer_CommsLine& xLine)
{
    xLine = Tevra_Multiplayer_CommsLine{};
    if (!TEVRA_VERIFY(IsCommsMessage(xMessage.GetMessageId()), "Wrong Message ID.") || !HasItsSize(xMessage))
        return false;
    const u8* puData = static_cast<const u8*>(xMessage.GetConstData());
    xLine.m_uSender = Read32(puData);
    const u8* puText = puData + TEVRA_MPCOMMS_TEXT_OFFSET;
    u32 u = 0;
    for (; u + 1 < TEVRA_MPCOMMS_MAX_MSG_SIZE; ++u)
    {
        const char16_t cChar = static_cast<char16_t>(puText[u * 2] | (puText[u * 2 + 1] << 8));
        if (cChar == 0)
            break;
        xLine.m_acText[u] = cChar;
    }
    xLine.m_acText[u] = 0;
    if (xMessage.GetMessageId() == TEVRA_MSG_MULTIPLAYERCOMMS_TELL)
        xLine.m_uRecipient = Read32(puData + TEVRA_MPCOMMS_RECIPIENT_OFFSET);
    return true;
}

bool Tevra_Multiplayer_CommsMessage::BindSender(Tevra_Message* pxMessage)
{
    if (!pxMessage || !HasItsSize(*pxMessage) || !TEVRA_VERIFY(pxMessage->OwnsData(), "Invalid message size."))
        return false;
    u8* puData = static_cast<u8*>(pxMessage->GetData());
    u8* puLast = puData + TEVRA_MPCOMMS_TEXT_OFFSET + (TEVRA_MPCOMMS_MAX_MSG_SIZE - 1) * 2;
    puLast[0] = 0;
    puLast[1] = 0;
    if (Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage))
        return true;
    const Tevra_Guid uSender = Tevra_Network_SenderCheck::GetSenderPlayer(*pxMessage, Read32(puData));
    if (!TEVRA_VERIFY(uSender != TEVRA_GUID_UNREGISTERED, "chat line from a machine without players"))
        return false;
    Write32(puData, uSender);
    pxMessage->SetFrom(uSender);
    return true;
}
