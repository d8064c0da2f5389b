/*
 * Sorts a client pane's messages between its two bases: the smash, break and copy messages run the
 * engine glass's handler, everything else the game static object's. A pane without a client half
 * is made from the copy message itself, which the new object then handles like any later message.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ClientEntity_Glass.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

GLYNT_ClientEntity_Glass::GLYNT_ClientEntity_Glass() : GLYNT_ClientEntity_StaticObject(TevraEntityClass_Glass)
{
}

bool GLYNT_ClientEntity_Glass::CreateFromCopyMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != TEVRA_MSG_GLASS_COPYFROMSERVER)
        return false;
    GLYNT_ClientEntity_Glass* pxGlass = TEVRA_NEW GLYNT_ClientEntity_Glass();
    if (pxGlass)
        pxGlass->HandleMessage(pxMessage);
    // True even when the allocation gave nothing: the message was this maker's to take either way.
    return true;
}

bool GLYNT_ClientEntity_Glass::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_GLASS_SMASH:
    case TEVRA_MSG_GLASS_BREAKAT:
    case TEVRA_MSG_GLASS_BREAKWITHIMPULSE:
    case TEVRA_MSG_GLASS_COPYFROMSERVER:
        return Tevra_ClientEntity_Glass::HandleMessage(pxMessage);
    default:
        return GLYNT_ClientEntity_StaticObject::HandleMessage(pxMessage);
    }
}
