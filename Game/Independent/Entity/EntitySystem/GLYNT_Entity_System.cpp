#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
u32 s_uFrameCounter = 0;
u32 s_uFramesSinceLastLoad = 0;
GLYNT_Entity_System::AfterLoadStep s_pfnAfterLoadStep = nullptr;
} // namespace

void GLYNT_Entity_System::FillHooks(Tevra_Project_Entity::Hooks& rxHooks)
{
    rxHooks.pfnHandleUntargetedMessage = &HandleUntargetedMessage;
    rxHooks.pfnRegisterUpdateMessage = &RegisterUpdateMessage;
    rxHooks.pfnGetUpdatePeriod = &GetUpdatePeriod;
}

bool GLYNT_Entity_System::HandleUntargetedMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message sent to Project_ClientCreateEntity"))
        return false;
    // A message before the level is loaded is reported (another machine's with the remote report) and still taken.
    if (!Tevra_Environment_System::GetEnvironment())
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "Environment should be loaded before we receive any messages!");
    // Level-object messages that neither make nor ask for a client half (its object has gone) are dropped
    // quietly.
    return ClientCreate(pxMessage) || RequestCreateMessage(pxMessage) ||
           GLYNT_ClientEntity_StaticObject::IsDroppedWithoutClientHalf(pxMessage->GetMessageId()) ||
           FilterEarlyMessage(pxMessage);
}

f32 GLYNT_Entity_System::GetUpdatePeriod(u16 /*uMessageId*/, u16 /*uClassification*/)
{
    return 0.0f;
}

void GLYNT_Entity_System::Update()
{
    if (Tevra_Entity_System::IsInitialised())
        Tevra_Entity_System::Update();
    IncrementFrameCounter();
}

void GLYNT_Entity_System::IncrementFrameCounter()
{
    ++s_uFrameCounter;
    ++s_uFramesSinceLastLoad;
}

u32 GLYNT_Entity_System::GetFrameCounter()
{
    return s_uFrameCounter;
}

u32 GLYNT_Entity_System::GetFramesSinceLastLoad()
{
    return s_uFramesSinceLastLoad;
}

void GLYNT_Entity_System::ResetFrameCounters()
{
    s_uFrameCounter = 0;
    s_uFramesSinceLastLoad = 0;
}

void GLYNT_Entity_System::AfterLoad()
{
    s_uFramesSinceLastLoad = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList());
         !xIterator.Done();)
    {
        GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        xIterator.Next();
        pxObject->OnLoadedFromSave();
    }
    if (s_pfnAfterLoadStep)
        s_pfnAfterLoadStep();
}

void GLYNT_Entity_System::SetAfterLoadStep(AfterLoadStep pfnStep)
{
    s_pfnAfterLoadStep = pfnStep;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Entity_System::CheckMessageTimeStamp
//   A time far ahead of the local clock is never stored: stored, it would make every genuine message of its kind
//   look out of order until the clock caught up with it. Such a message still counts (the host's clock runs ahead
//   of a client's until the join sets it), and its kind keeps the local clock's reading as its stamp.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Entity_System::CheckMessageTimeStamp(const Tevra_Message& rxMessage, f32* pfStamp)
{
    const f32 fSent = rxMessage.GetSentTime();
    if (!Tevra_Network::IsExternalNetworkActive())
    {
        if (pfStamp)
            *pfStamp = fSent;
        return true;
    }
    if (!pfStamp)
        return true;
    const f32 fClock = Tevra_Timers::GetGlobalTime();
    const f32 fAhead = fSent - fClock;
    if (!std::isfinite(fSent) || fAhead > OLD_GAME_SECONDS_AHEAD)
        return Tevra_Network_SenderCheck::Refuse(
            rxMessage, "Message was sent before an Tevra_Timers::Reset(). Probably from old game, so ignoring it.");
    // Unguaranteed messages overtake each other as a matter of course: the late one is logged and dropped.
    if (fSent < *pfStamp)
    {
        Tevra_PlatformLogfile::DebugPrintf("message out of order. (ID 0x%04X sent at %.3f, last %.3f)\n",
                                           static_cast<unsigned>(rxMessage.GetMessageId()), static_cast<double>(fSent),
                                           static_cast<double>(*pfStamp));
        return false;
    }
    if (fAhead > MAX_SECONDS_AHEAD)
    {
        Tevra_PlatformLogfile::DebugPrintf("message stamped %.3f s ahead of the local clock: its time is not kept.\n",
                                           static_cast<double>(fAhead));
        *pfStamp = fClock > *pfStamp ? fClock : *pfStamp;
        return true;
    }
    *pfStamp = fSent;
    return true;
}

bool GLYNT_Entity_System::HasGameClientHalf(u16 uClassification)
{
    switch (uClassification)
    {
    case TevraEntityClass_StaticObject:
    case TevraEntityClass_DestructibleLight:
    case TevraEntityClass_AdvancedLight:
    case TevraEntityClass_Door:
    case TevraEntityClass_Lift:
    case TevraEntityClass_SwitchObject:
        return true;
    default:
        return uClassification >= TevraEntityClass_FirstGameClass;
    }
}
