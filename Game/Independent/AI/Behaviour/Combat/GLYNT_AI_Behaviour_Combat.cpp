/*
 * Common ground for the combat behaviours: it registers the concrete classes with the behaviour
 * allocator, finds the owner's control record, and offers a shared way to look at an actor and to
 * save a target. A derived Update calls RefreshControls before it writes requests and then tests
 * m_pxControls, which is null when no record can be found. Saving and loading mirror each other:
 * the target word first, then the root's data.
 */
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Fire.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Look.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Special_Attack.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat(GLYNT_AI_Strategy* pxParentStrategy)
    : GLYNT_AI_Behaviour(pxParentStrategy)
{
    RefreshControls();
}

void GLYNT_AI_Behaviour_Combat::InstallConstructors()
{
    using Allocator = GLYNT_AI_BehaviourAllocator;
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Idle>(GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Reload>(GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Attack_Target>(GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Look_At>(GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Using_GunTurret>(
        GLYNT_AI_BEHAVIOUR_COMBAT_USING_GUNTURRET);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Special_Attack>(GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Turret_Scan>(GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Human_Scan>(GLYNT_AI_BEHAVIOUR_COMBAT_HUMAN_SCAN);
    Allocator::InstallConstructor<GLYNT_AI_Behaviour_Combat_Relentless_Fire>(
        GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE);
}

void GLYNT_AI_Behaviour_Combat::RemoveConstructors()
{
    // Relies on the IDs from Idle to Relentless_Fire being consecutive; a behaviour installed
    // outside that range would keep its constructor.
    for (u32 uID = GLYNT_AI_BEHAVIOUR_COMBAT_IDLE; uID <= GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE; ++uID)
        GLYNT_AI_BehaviourAllocator::SetConstructor(uID, nullptr);
}

void GLYNT_AI_Behaviour_Combat::RefreshControls()
{
    // The parent is tested because FindControls takes a reference. The result is null too when the
    // strategy has no system or no owner.
    m_pxControls = m_pxParentStrategy ? World().FindControls(*m_pxParentStrategy) : nullptr;
}

bool GLYNT_AI_Behaviour_Combat::LookAtActor(Tevra_Guid uGuid)
{
    Tevra_Vector_3 xPosition;
    // Filled in but not consulted: a dead actor that can still be found is looked at as well.
    bool bAlive = false;
    if (!World().FindActor(uGuid, xPosition, bAlive))
        return false;
    World().LookAt(Strategy(), xPosition);
    return true;
}

void GLYNT_AI_Behaviour_Combat::SaveTarget(Tevra_Chunk_Stream& rxCursor, Tevra_Guid uTarget) const
{
    rxCursor << uTarget;
    GLYNT_AI_Behaviour::Save(rxCursor);
}

bool GLYNT_AI_Behaviour_Combat::LoadTarget(Tevra_Chunk_Stream& rxCursor, Tevra_Guid& ruTarget)
{
    // Read into a local so that a failed read leaves the caller's guid as it was.
    u32 uTarget = TEVRA_GUID_UNREGISTERED;
    if (!ReadSavedWords(rxCursor, &uTarget, 1))
        return false;
    ruTarget = uTarget;
    return GLYNT_AI_Behaviour::Load(rxCursor);
}
