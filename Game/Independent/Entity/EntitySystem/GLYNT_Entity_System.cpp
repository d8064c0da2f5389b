#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"

namespace
{
u32 s_uFrameCounter = 0;
} // namespace

void GLYNT_Entity_System::IncrementFrameCounter()
{
    ++s_uFrameCounter;
}

u32 GLYNT_Entity_System::GetFrameCounter()
{
    return s_uFrameCounter;
}

bool GLYNT_Entity_System::CheckMessageTimeStamp(const Tevra_Message& rxMessage, f32* pfStamp)
{
    if (!pfStamp)
        return true;
    const f32 fSent = rxMessage.GetSentTime();
    // A periodic message overtaken by a newer one must not undo what the newer one said.
    if (fSent < *pfStamp || fSent > Tevra_Timers::GetGlobalTime() + MAX_SECONDS_AHEAD)
        return false;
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
