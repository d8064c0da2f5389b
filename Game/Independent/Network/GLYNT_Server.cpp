#include "Game/Independent/Network/GLYNT_Server.h"

#include "Game/Independent/Core/GLYNT_Core_State.h"
#include "Game/Independent/Core/GLYNT_Game_State.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

bool GLYNT_Server::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return false;
    const u16 uMessageId = pxMessage->GetMessageId();
    if (uMessageId == TEVRA_MSG_PLAYERCONNECTED || uMessageId == TEVRA_MSG_PLAYERDISCONNECTED ||
        (uMessageId >= GLYNT_MSG_CLIENT_TERMINATED && uMessageId <= GLYNT_MSG_JOINGAME_RETRYREQ))
        return GLYNT_Core_State::HandleMessage(pxMessage);
    if (uMessageId >= GLYNT_MSG_GAME_RESTART && uMessageId <= GLYNT_MSG_GAME_RESERVED_8071)
        return GLYNT_Game_State::HandleMessage(pxMessage);
    return false;
}
