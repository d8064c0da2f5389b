#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

GLYNT_FreeAI_System::GLYNT_FreeAI_System(GLYNT_ServerEntity_NPC* pxOwner) : m_pxOwner(pxOwner)
{
    TEVRA_ASSERT(pxOwner, "Expecting valid NPC pointer to create AI system");
    Reset();
    if (m_pxOwner)
        m_pxMovementSystem = std::make_unique<GLYNT_FreeAI_MovementSystem>(m_pxOwner, this);
    m_pxThreat = std::make_unique<GLYNT_FreeAI_Threat>();
    m_pxPreviousThreat = std::make_unique<GLYNT_FreeAI_Threat>();
}

GLYNT_FreeAI_System::~GLYNT_FreeAI_System() = default;

void GLYNT_FreeAI_System::Reset()
{
    m_vHomePosition = m_pxOwner ? m_pxOwner->Tevra_ServerEntity_PhysicalObject::GetPosition() : Tevra_Vector_3();
    m_fHomeRadiusSquared = HOME_RADIUS_SQUARED;
    m_fPostureDelay = 0.0f;
    m_uFreeAIFlags = FLAGS_AT_RESET;
}

void GLYNT_FreeAI_System::Update()
{
    // The AI system places the home area when it takes the NPC into free AI; an NPC without one has it centred on
    // itself at its first frame.
    if (!m_bEntered && m_pxOwner && !m_pxOwner->GetAISystem())
    {
        m_bEntered = true;
        m_vHomePosition = m_pxOwner->Tevra_ServerEntity_PhysicalObject::GetPosition();
    }
    if (m_pxMovementSystem && IsInFreeAI())
    {
        m_pxMovementSystem->UpdateWaypointCache();
        if (IsGoToUnderWay())
        {
            // The NPC walks in the dynamics world while free AI moves it.
            if (const Tevra_Dynamic_Object* pxBlock = m_pxOwner->GetDynamicsBlock())
                if (pxBlock->GetType() != TEVRA_DYNAMIC_BLOCK_DYNAMIC)
                    m_pxOwner->ChangeDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC);
            m_pxMovementSystem->Update();
        }
        else
            GLYNT_FreeAI_MovementHelpers::SetWalkVelocity(*m_pxOwner, Tevra_Vector_3());
    }
    if (m_fPostureDelay > 0.0f)
        m_fPostureDelay -= Tevra_Timers::GetGameFrameTime();
}

GLYNT_NPCFreeAI* GLYNT_FreeAI_System::Create(GLYNT_ServerEntity_NPC& rxOwner)
{
    return new GLYNT_FreeAI_System(&rxOwner);
}

GLYNT_FreeAI_System* GLYNT_FreeAI_System::Of(const GLYNT_ServerEntity_NPC& rxNPC)
{
    // Every free AI an NPC holds is made by Create.
    return static_cast<GLYNT_FreeAI_System*>(rxNPC.GetFreeAI());
}

bool GLYNT_FreeAI_System::IsInsideHome(const Tevra_Vector_3& xPosition) const
{
    return (xPosition - m_vHomePosition).MagnitudeSquared() <= m_fHomeRadiusSquared;
}

void GLYNT_FreeAI_System::SetPosture(u32 uPosture)
{
    if (!m_pxOwner || uPosture == m_pxOwner->GetPosture() || m_fPostureDelay > 0.0f)
        return;
    if (m_pxOwner->SetPosture(uPosture))
        m_fPostureDelay = POSTURE_DELAY_SECONDS;
}

Tevra_Guid GLYNT_FreeAI_System::GetAttractorNode() const
{
    const GLYNT_AI_System* pxAI = m_pxOwner ? GLYNT_AI_System::Of(*m_pxOwner) : nullptr;
    return pxAI ? pxAI->GetAttractorNode() : TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_FreeAI_System::IsInFreeAI() const
{
    const GLYNT_ActorAI* pxAI = m_pxOwner ? m_pxOwner->GetAISystem() : nullptr;
    return !pxAI || pxAI->IsFreeAI();
}
