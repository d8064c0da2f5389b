/*
 * Builds client humans from untargeted create messages, picking the NPC or player class by the
 * message's classification; false tells the caller that the message was not handled here.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Factory.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientEntity_NPC.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Network/Tevra_Message.h"

bool GLYNT_ClientHuman_Factory::HandleUntargetedMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE)
        return false;
    switch (pxMessage->GetClassification())
    {
    case GLYNTEntityClass_NPC:
        GLYNT_ClientEntity_NPC::CreateFromMessage(*pxMessage);
        return true;
    case GLYNTEntityClass_Player:
        GLYNT_ClientEntity_Player::CreateFromMessage(*pxMessage);
        return true;
    // Other entity classes are left alone, so the message can still be offered elsewhere.
    default:
        return false;
    }
}
