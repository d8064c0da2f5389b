/*
 * Turns the host's create and update records into what a player sees and hears of a boat: skin,
 * driver, animations and engine loop. CreateFromMessage makes the boat and passes the same message
 * on to HandleMessage, which builds the skin once and then applies the update held inside the
 * create record. Later update messages go straight to ApplyUpdate, while UpdateAnimationState
 * compares the boat's speed with the state last shown. Until a create record is read, the boat
 * counts as type 0.
 */
#include "Game/Independent/Vehicle/Boat/GLYNT_ClientEntity_Boat.h"

#include "Game/Independent/Animation/GLYNT_SkinNames.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Sound/GLYNT_SoundLoopTransitionHandler.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"
#include "Game/Independent/Vehicle/GLYNT_Vehicle_Assembler.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
Tevra_EntityKindList<GLYNT_ClientEntity_Boat, 3> s_xClientBoats;
} // namespace

GLYNT_ClientEntity_Boat::GLYNT_ClientEntity_Boat()
{
    SetClassification(GLYNTEntityClass_Boat);
    // The first boat with a guid takes the list entry. m_bListed remembers who did, so a
    // duplicate's destructor leaves the list alone.
    if (!s_xClientBoats.GetList().FindObject(GetGuid(), false))
    {
        s_xClientBoats.Add(this);
        m_bListed = true;
    }
    m_pxEngineLoop = TEVRA_NEW GLYNT_SoundLoopTransitionHandler(6.0f, 20.0f);
}

GLYNT_ClientEntity_Boat::~GLYNT_ClientEntity_Boat()
{
    if (m_bListed)
        s_xClientBoats.Remove(this);
    if (m_pxEngineLoop)
        m_pxEngineLoop->StopSounds();
    TEVRA_DELETE(m_pxEngineLoop);
    // The driver belongs to the boat's animation, which goes with the vehicle.
    m_pxDriver = nullptr;
}

void GLYNT_ClientEntity_Boat::Destroy()
{
    if (m_pxEngineLoop)
        m_pxEngineLoop->StopSounds();
    GLYNT_ClientEntity_Vehicle::Destroy();
}

GLYNT_ClientEntity_Boat* GLYNT_ClientEntity_Boat::FindEntity(Tevra_Guid uGuid)
{
    return s_xClientBoats.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ClientEntity_Boat>& GLYNT_ClientEntity_Boat::GetList()
{
    return s_xClientBoats.GetList();
}

Tevra_Entity_Client* GLYNT_ClientEntity_Boat::CreateFromMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return nullptr;
    if (pxMessage->GetMessageId() != GLYNT_MSG_CLIENTCREATE || pxMessage->GetClassification() != GLYNTEntityClass_Boat)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "boat create message of another kind"), nullptr;
    // A create message is either empty or exactly one create record. An empty one gives a boat
    // with no skin, and because it has no animation yet, a later create message with data can
    // still build it.
    if (pxMessage->GetDataSize() != 0 && pxMessage->GetDataSize() != GLYNT_Helicopter_CreateData::SIZE)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "boat create data of the wrong size"), nullptr;
    GLYNT_ClientEntity_Boat* pxBoat = TEVRA_NEW GLYNT_ClientEntity_Boat();
    if (!TEVRA_VERIFY(pxBoat, "Failed to create client-side object"))
        return nullptr;
    pxBoat->HandleMessage(pxMessage);
    return pxBoat;
}

void GLYNT_ClientEntity_Boat::SetUpSkin(s32 iType)
{
    if (!TEVRA_VERIFY(!GetAnimation(), "Skin should never change and should only be set up from the create message!"))
        return;
    m_eBoatType = iType;
    const u32 uSkin = GLYNT_SkinNames::GetBoatSkin(iType);
    if (uSkin == 0)
        return;
    if (!Tevra_Hierarchy_System::FindSkin(uSkin))
    {
        Tevra_InputRefusal::Report("Boat %u: no skin for boat type %d", static_cast<unsigned>(GetGuid()),
                                   static_cast<int>(iType));
        return;
    }
    Tevra_Animation* pxAnimation = TEVRA_NEW Tevra_Animation(uSkin);
    if (!pxAnimation)
        return;
    pxAnimation->SetOwnerGuid(GetGuid());
    GLYNT_ClientEntity_Vehicle::SetAnimation(pxAnimation);
    // AssembleBoat hands the driver back through m_pxDriver. ApplyAnimations has to follow it, or
    // the driver would miss the first resting animation.
    GLYNT_Vehicle_Assembler::AssembleBoat(*pxAnimation, iType, &m_pxDriver);
    ApplyAnimations(false);
}

// A name the level's resources lack leaves the animation as it was.
void GLYNT_ClientEntity_Boat::SetAnimation(Tevra_Animation* pxAnimation, const char* pcName, bool bLoop)
{
    if (!pxAnimation || !Tevra_Hierarchy_System::FindAnimationByName(pcName))
        return;
    pxAnimation->SetPrimaryAnimationByName(pcName, bLoop, true, false);
    if (pxAnimation == GetAnimation())
    {
        // The pointer is kept, not the text, so pcName must outlive the boat; the callers here
        // pass string literals.
        m_pcShownAnimation = pcName;
        ++m_uAnimationChanges;
    }
}

void GLYNT_ClientEntity_Boat::ApplyAnimations(bool bMoving)
{
    // The state is recorded before any animation is set, so a name the level lacks is tried again
    // at the next change and not at every update.
    m_bRestPending = bMoving;
    if (m_eBoatType == 2)
    {
        SetAnimation(GetAnimation(), !bMoving && GetHealth() <= 0.0f ? "target_down_rest" : "target_rest", true);
        return;
    }
    if (!TEVRA_VERIFY(m_eBoatType == 0 || m_eBoatType == 1, "Unknown boat Type"))
        return;
    SetAnimation(GetAnimation(), bMoving ? "eboat_forward" : "eboat_rest", true);
    SetAnimation(m_pxDriver, bMoving ? "human_special_eboat_drive" : "human_stand_rest_ohwn", true);
}

void GLYNT_ClientEntity_Boat::UpdateAnimationState()
{
    if (m_pxEngineLoop)
        m_pxEngineLoop->Update(GetPosition());
    // Squared speeds are compared, which saves a square root. A velocity of (1, 0, 0) gives 1.0,
    // which is not above the limit, so the boat rests; 1.5 m/s gives 2.25 and it moves.
    const bool bMoving = GetVelocity().MagnitudeSquared() > MOVING_SPEED_SQUARED;
    if (bMoving != m_bRestPending)
        ApplyAnimations(bMoving);
}

// The death animation is not looped and leaves m_bRestPending as it was. A target that was already
// still therefore keeps it, while one that was moving goes on to "target_down_rest" when it slows
// down with no health left.
void GLYNT_ClientEntity_Boat::OnDestroyed()
{
    if (m_eBoatType == 2)
        SetAnimation(GetAnimation(), "target_death", false);
}

void GLYNT_ClientEntity_Boat::ApplyUpdate(const GLYNT_Helicopter_UpdateData& xData, f32 fTime)
{
    ApplyClientUpdate(xData.m_xObject, fTime, true);
    const bool bExit = (xData.m_uBits & GLYNT_Helicopter_UpdateData::BIT_EXIT_ALLOWED) != 0;
    // The prompt starts or ends when the bit changes. m_bExitAllowed begins as true, so a first
    // update that allows the exit shows nothing; a change from refused to allowed at game time 10
    // shows the prompt until 13.
    if (bExit != m_bExitAllowed)
    {
        m_bExitAllowed = bExit;
        m_fPromptUntil = bExit ? Tevra_Timers::GetGameTime() + PROMPT_SECONDS : 0.0f;
    }
    SetEngineSound((xData.m_uBits & GLYNT_Helicopter_UpdateData::BIT_ENGINE_ON) != 0);
    ApplyActorBits(xData.m_uActorBits);
}

bool GLYNT_ClientEntity_Boat::IsExitPromptShown() const
{
    return m_bExitAllowed && Tevra_Timers::GetGameTime() < m_fPromptUntil;
}

void GLYNT_ClientEntity_Boat::SetEngineSound(bool bOn)
{
    // The first call passes even for an engine that is off, since m_bEngineKnown is still false
    // and the "off" loop has yet to start. After that an unchanged flag does nothing, so the loop
    // is not restarted by each update.
    if (!m_pxEngineLoop || (m_bEngineKnown && bOn == m_bEngineOn))
        return;
    m_bEngineOn = bOn;
    m_bEngineKnown = true;
    // A level whose sounds lack the engine's keeps the boat silent.
    const s32 iLoop = bOn ? SOUND_ENGINE_ON : SOUND_ENGINE_OFF;
    if (Tevra_Sound_System::IsSoundLoaded(iLoop))
        m_pxEngineLoop->PlayLoopingSound(GetPosition(), iLoop, ENGINE_CROSSFADE);
}

bool GLYNT_ClientEntity_Boat::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId != GLYNT_MSG_CLIENTCREATE && uId != TEVRA_MSG_CLIENTUPDATE)
        return GLYNT_ClientEntity_Vehicle::HandleMessage(pxMessage);
    if (!GLYNT_Entity_System::CheckMessageTimeStamp(*pxMessage, GetMessageTimeStamp(uId)))
        return false;
    if (pxMessage->GetDataSize() == 0)
        return true;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    if (uId == TEVRA_MSG_CLIENTUPDATE)
    {
        GLYNT_Helicopter_UpdateData xData;
        // The record must fill the message exactly: leftover bytes refuse it just as a failed read
        // does. Everything is read into xData first, so a refused record leaves the boat as it
        // was.
        if (!xData.Read(xReader) || !xReader.IsAtEnd())
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, "boat update refused"), true;
        ApplyUpdate(xData, pxMessage->GetSentTime());
        return true;
    }
    if (GetAnimation())
        return true; // the boat is made once
    GLYNT_Helicopter_CreateData xData;
    if (!xData.Read(xReader, GetGuid()) || !xReader.IsAtEnd())
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "boat create data refused"), true;
    // SetUpSkin picks a resting animation before the record's update is applied, so it cannot
    // count on the health that came with it. That is why the target's animation is chosen again
    // below.
    SetUpSkin(xData.m_iType);
    ApplyUpdate(xData.m_xUpdate, pxMessage->GetSentTime());
    // A target first seen shot down lies as it fell.
    if (m_eBoatType == 2 && GetHealth() <= 0.0f)
        ApplyAnimations(false);
    ApplyCreatePart(xData.m_xVehicle);
    return true;
}

s32 GLYNT_ClientEntity_Boat::GetTeam()
{
    return GLYNT_ServerEntity_Boat::GetTeamForType(m_eBoatType);
}
