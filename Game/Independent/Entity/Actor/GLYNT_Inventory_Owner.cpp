#include "Game/Independent/Entity/Actor/GLYNT_Inventory_Owner.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// A message of the id carrying a copy of the bytes; none without a network.
Tevra_Message* InventoryOwnerMessage(u16 uMessageId, const u8* pData, u32 uSize)
{
    if (!Tevra_Network::IsNetworkInitialised())
        return nullptr;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    // A message without data has no buffer of its own to write into.
    if (pxMessage && uSize > 0)
    {
        u8* pOut = static_cast<u8*>(pxMessage->GetData());
        for (u32 u = 0; u < uSize && pOut; ++u)
            pOut[u] = pData[u];
    }
    return pxMessage;
}
} // namespace

void GLYNT_Inventory_Owner::SendToServer(Tevra_Guid uOwner, u16 uMessageId, const u8* pData, u32 uSize,
                                         bool bGuaranteed)
{
    Tevra_Message* pxMessage = InventoryOwnerMessage(uMessageId, pData, uSize);
    if (!pxMessage)
        return;
    pxMessage->SetTo(uOwner);
    pxMessage->SetFrom(uOwner);
    pxMessage->SetGuaranteed(bGuaranteed);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void GLYNT_Inventory_Owner::SendToPlayer(Tevra_Guid uPlayer, u16 uMessageId, const u8* pData, u32 uSize)
{
    Tevra_Message* pxMessage = InventoryOwnerMessage(uMessageId, pData, uSize);
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_PLAYER);
    pxMessage->SetFrom(uPlayer);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
