/*
 * Admits a camera command only if its id, source and sender all fit; without the unregistered
 * test, a message from nobody would match a camera with no operator.
 */
#include "Game/Independent/Player/Movement/GLYNT_NetworkFPSHoverCam.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

bool GLYNT_ServerEntity_NetworkFPSHoverCam::MayCommand(const Tevra_Message& xMessage) const
{
    const u16 uId = xMessage.GetMessageId();
    return (uId == TEVRA_MSG_CLIENTUPDATE || uId == TEVRA_MSG_PLAYER_UPDATEPACKAGE) && m_uOperator != TEVRA_GUID_UNREGISTERED &&
           Tevra_Network_SenderCheck::IsTrustedSource(xMessage) && xMessage.GetFrom() == m_uOperator;
}
