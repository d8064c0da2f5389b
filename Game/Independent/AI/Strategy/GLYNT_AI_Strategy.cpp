/*
 * Runs an actor's movement and combat behaviours and times the subclass's thinking. CreateStrategy
 * builds and initialises a subclass; from then on Update drives the behaviours and calls Think,
 * which can swap them through SetBehaviour. The allocator owns the behaviour objects, while the
 * slots and the ID array, both indexed by behaviour type, say what is in use. Save and Load must
 * go through the same words in the same order.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"

#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Civilian.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_GunTurret.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_LittleBird.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Vehicle.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <bit>
#include <cmath>

GLYNT_AI_Strategy* GLYNT_AI_Strategy::CreateStrategy(u32 uStrategyType, GLYNT_AI_System* pxParentSystem)
{
    GLYNT_AI_Strategy* pxStrategy = nullptr;
    switch (uStrategyType)
    {
    case GLYNT_AI_STRATEGY_GAMESCENE:
        pxStrategy = TEVRA_NEW GLYNT_AI_Strategy_Gamescene(pxParentSystem);
        break;
    case GLYNT_AI_STRATEGY_VEHICLE:
        pxStrategy = TEVRA_NEW GLYNT_AI_Strategy_Vehicle(pxParentSystem);
        break;
    case GLYNT_AI_STRATEGY_GUNTURRET:
        pxStrategy = TEVRA_NEW GLYNT_AI_Strategy_GunTurret(pxParentSystem);
        break;
    case GLYNT_AI_STRATEGY_CIVILIAN:
        pxStrategy = TEVRA_NEW GLYNT_AI_Strategy_Civilian(pxParentSystem);
        break;
    case GLYNT_AI_STRATEGY_LITTLEBIRD:
        pxStrategy = TEVRA_NEW GLYNT_AI_Strategy_LittleBird(pxParentSystem);
        break;
    default:
        TEVRA_FAIL("Strategy not yet implemented");
        return nullptr;
    }
    // Initialise is virtual and runs only once the object is complete; called from the base
    // constructor, it would not reach a subclass's override.
    if (pxStrategy)
        pxStrategy->Initialise();
    return pxStrategy;
}

GLYNT_AI_Strategy::GLYNT_AI_Strategy(u32 uStrategyType, GLYNT_AI_System* pxParentSystem)
    : m_eStrategyType(uStrategyType), m_pxParentSystem(pxParentSystem)
{
}

// The slots are not deleted one by one, since the allocator would then destroy the same behaviours
// again.
GLYNT_AI_Strategy::~GLYNT_AI_Strategy()
{
    // The allocator destroys the behaviours still built in its blocks and frees the blocks.
    TEVRA_DELETE(m_pxBehaviourAllocator);
}

void GLYNT_AI_Strategy::Initialise()
{
    // A random first delay within one interval spreads the thinking of strategies created together
    // over different frames.
    m_fThinkTimer = Tevra_Random::ToUnitFloat(Tevra_Random::NextSecondary()) * THINK_INTERVAL;
    if (!m_pxBehaviourAllocator)
        m_pxBehaviourAllocator = TEVRA_NEW GLYNT_AI_BehaviourAllocator();
    for (u32 uType = 0; uType < GLYNT_AI_NUM_BEHAVIOUR_TYPES; ++uType)
    {
        m_pxBehaviourAllocator->DestroyBehaviour(&m_apxBehaviours[uType]);
        m_aeBehaviourIDs[uType] = GLYNT_AI_BEHAVIOUR_NONE;
    }
    m_uStrategyFlags = 0;
}

void GLYNT_AI_Strategy::Update(f32 fTimeStep)
{
    // Behaviours run before Think, so one that Think puts in gets its first Update on the next
    // call.
    for (GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour)
            pxBehaviour->Update();
    }
    m_fThinkTimer -= fTimeStep;
    if (m_fThinkTimer < 0.0f)
    {
        // Restarts from the full interval and drops any overshoot, so a long frame still thinks
        // only once. With steps of 0.04 the timer goes 0.06, 0.02, -0.02, thinks on the third call
        // and returns to 0.1, not 0.08.
        m_fThinkTimer = THINK_INTERVAL;
        Think();
    }
}

// Destroys the old behaviour before building the new one, so a pointer fetched earlier for this
// slot must not be used afterwards.
void GLYNT_AI_Strategy::SetBehaviour(u32 uBehaviourType, u32 uBehaviourID)
{
    if (!TEVRA_VERIFY(uBehaviourType < GLYNT_AI_NUM_BEHAVIOUR_TYPES, "Invalid behaviour type"))
        return;
    TEVRA_ASSERT(m_aeBehaviourIDs[uBehaviourType] != uBehaviourID, "Already using this movement behaviour");
    // Stored even when there is no allocator, in which case the ID changes but nothing is built.
    m_aeBehaviourIDs[uBehaviourType] = uBehaviourID;
    if (!m_pxBehaviourAllocator)
        return;
    m_pxBehaviourAllocator->DestroyBehaviour(&m_apxBehaviours[uBehaviourType]);
    m_pxBehaviourAllocator->CreateBehaviour(&m_apxBehaviours[uBehaviourType], uBehaviourID, uBehaviourType, this);
    // Start comes last, when the slot and the ID already describe the new behaviour.
    if (m_apxBehaviours[uBehaviourType])
        m_apxBehaviours[uBehaviourType]->Start();
}

void GLYNT_AI_Strategy::SetCombatBehaviour(u32 uBehaviourID)
{
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, uBehaviourID);
}

// The target goes to whatever is in the combat slot now, so choose the behaviour first; with an
// empty slot the target is not kept for later.
void GLYNT_AI_Strategy::SetCombatTarget(Tevra_Guid uTarget)
{
    if (GLYNT_AI_Behaviour* pxCombat = m_apxBehaviours[GLYNT_AI_BEHAVIOUR_TYPE_COMBAT])
        pxCombat->SetTarget(uTarget);
}

void GLYNT_AI_Strategy::HandleMessage(const GLYNT_AI_Message& xMessage)
{
    for (GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour)
            pxBehaviour->HandleMessage(xMessage);
    }
}

void GLYNT_AI_Strategy::OnInitialise()
{
    for (GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour)
            pxBehaviour->OnInitialise();
    }
}

void GLYNT_AI_Strategy::OnFreeAIEnded()
{
    for (GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour)
            pxBehaviour->OnFreeAIEnded();
    }
}

// One refusal is enough and ends the search; with both slots empty, every action is permitted.
bool GLYNT_AI_Strategy::IsActionPermitted(u32 uActionID) const
{
    for (const GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour && !pxBehaviour->IsActionPermitted(uActionID))
            return false;
    }
    return true;
}

// Null can mean an empty slot or a type out of range; the caller cannot tell which.
GLYNT_AI_Behaviour* GLYNT_AI_Strategy::GetBehaviour(u32 uBehaviourType) const
{
    return uBehaviourType < GLYNT_AI_NUM_BEHAVIOUR_TYPES ? m_apxBehaviours[uBehaviourType] : nullptr;
}

u32 GLYNT_AI_Strategy::GetBehaviourID(u32 uBehaviourType) const
{
    return uBehaviourType < GLYNT_AI_NUM_BEHAVIOUR_TYPES ? m_aeBehaviourIDs[uBehaviourType] : GLYNT_AI_BEHAVIOUR_NONE;
}

// Has to agree with what Save writes. BASE_SAVE_SIZE covers four 4-byte words, so behaviours of 8
// and 12 bytes and no subclass words give 36.
u32 GLYNT_AI_Strategy::GetSaveSize() const
{
    u32 uSize = GetOwnSaveSize() + BASE_SAVE_SIZE;
    for (const GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour)
            uSize += pxBehaviour->GetSaveSize();
    }
    return uSize;
}

void GLYNT_AI_Strategy::Save(Tevra_Chunk_Stream& rxCursor) const
{
    SaveOwn(rxCursor);
    // The IDs go ahead of the behaviours' data because Load needs them to build the objects that
    // read that data.
    rxCursor << m_aeBehaviourIDs[GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT] << m_aeBehaviourIDs[GLYNT_AI_BEHAVIOUR_TYPE_COMBAT]
             << m_fThinkTimer << m_uStrategyFlags;
    for (const GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour)
            pxBehaviour->Save(rxCursor);
    }
}

// Checks all four base words before changing any base member. The subclass's words have been read
// by then, and a behaviour can still refuse its data at the end, so after false the strategy may
// be partly loaded.
bool GLYNT_AI_Strategy::Load(Tevra_Chunk_Stream& rxCursor)
{
    if (!LoadOwn(rxCursor))
        return false;
    u32 auWords[4] = {};
    if (!GLYNT_AI_Behaviour::ReadSavedWords(rxCursor, auWords, 4))
        return false;
    const u32 auIDs[GLYNT_AI_NUM_BEHAVIOUR_TYPES] = {auWords[0], auWords[1]};
    const f32 fThinkTimer = std::bit_cast<f32>(auWords[2]);
    const u32 uFlags = auWords[3];
    // A saved game is outside input: every word must be one the strategy can hold.
    for (u32 uType = 0; uType < GLYNT_AI_NUM_BEHAVIOUR_TYPES; ++uType)
    {
        // An ID must belong to the slot it was saved for: a combat ID in the movement word is
        // refused.
        if (GLYNT_AI_Behaviour::GetTypeOfID(auIDs[uType]) != uType)
            return false;
    }
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(fThinkTimer >= 0.0f && fThinkTimer <= THINK_INTERVAL))
        return false;
    if ((uFlags & ~FLAG_FREE_AI_REQUEST) != 0)
        return false;

    for (u32 uType = 0; uType < GLYNT_AI_NUM_BEHAVIOUR_TYPES; ++uType)
    {
        // A behaviour that already has the saved ID is kept, as SetBehaviour asserts on a repeated
        // ID.
        if (auIDs[uType] != m_aeBehaviourIDs[uType])
            SetBehaviour(uType, auIDs[uType]);
    }
    // Set after the new behaviours have started, so the saved values replace anything their Start
    // changed here.
    m_fThinkTimer = fThinkTimer;
    m_uStrategyFlags = uFlags;
    // Each behaviour takes its data from where the one before stopped, in the slot order used by
    // Save.
    for (GLYNT_AI_Behaviour* pxBehaviour : m_apxBehaviours)
    {
        if (pxBehaviour && !pxBehaviour->Load(rxCursor))
            return false;
    }
    return true;
}
