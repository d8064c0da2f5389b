#include "Game/Independent/Player/Movement/GLYNT_NetworkFPSHoverCam.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

bool GLYNT_ServerEntity_NetworkFPSHoverCam::MayCommand(const Tevra_Message& xMessage) const
{
    return xMessage.GetMessageId() == TEVRA_MSG_CLIENTUPDATE && m_uOperator != TEVRA_GUID_UNREGISTERED &&
           Tevra_Network_SenderCheck::IsTrustedSource(xMessage) && xMessage.GetFrom() == m_uOperator;
}
