#include "Game/Independent/AI/System/GLYNT_AI_System.h"

#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_AI_System::GLYNT_AI_System(Tevra_Guid uOwnerGuid)
{
    Construct(uOwnerGuid);
}

GLYNT_AI_System::GLYNT_AI_System(Tevra_Guid uOwnerGuid, Tevra_Guid uSquadManagerGuid, Tevra_Guid uStartPointGuid)
{
    Construct(uOwnerGuid);
    m_uSquadManagerGuid = uSquadManagerGuid;
    m_uStartPointGuid = uStartPointGuid;
}

void GLYNT_AI_System::Construct(Tevra_Guid uOwnerGuid)
{
    m_uOwnerGuid = uOwnerGuid;
    m_pxOwner = GLYNT_ServerEntity_Actor::FindActor(uOwnerGuid);
    TEVRA_ASSERT(m_pxOwner, "Owner does not exist");
}

GLYNT_AI_System::~GLYNT_AI_System() = default;

GLYNT_ActorAI* GLYNT_AI_System::Create(Tevra_Guid uActor, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint)
{
    if (uActor < FIRST_AI_GUID || uActor == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    return new GLYNT_AI_System(uActor, uSquadManager, uStartPoint);
}

GLYNT_AI_System* GLYNT_AI_System::Of(const GLYNT_ServerEntity_Actor& rxActor)
{
    return dynamic_cast<GLYNT_AI_System*>(rxActor.GetAISystem());
}

GLYNT_ServerEntity_NPC* GLYNT_AI_System::GetOwnerNPC() const
{
    if (!m_pxOwner || m_pxOwner->GetClassification() != GLYNTEntityClass_NPC)
        return nullptr;
    return dynamic_cast<GLYNT_ServerEntity_NPC*>(m_pxOwner);
}

void GLYNT_AI_System::Initialise() {}

void GLYNT_AI_System::Process(GLYNT_WeaponControlData* /*pxControl*/)
{
    Process();
}

void GLYNT_AI_System::Process()
{
    Update();
    if (m_fTimeSinceAlerted < NEVER)
        m_fTimeSinceAlerted += Tevra_Timers::GetGameFrameTime();
}

void GLYNT_AI_System::Update() {}

void GLYNT_AI_System::UpdateSenses() {}

void GLYNT_AI_System::ChangeState(GLYNT_AI_TopLevelState eNewState)
{
    LeaveState(m_eCurrentTopLevelState);
    m_eCurrentTopLevelState = eNewState;
}

void GLYNT_AI_System::LeaveState(GLYNT_AI_TopLevelState /*eState*/) {}

const char* GLYNT_AI_System::GetStateName(u32 eState)
{
    static const char* const s_apszNames[GLYNT_AI_TOPLEVEL_STATE_COUNT] = {
        "None", "Unused", "Gamescene", "Free AI", "Return to gamescene", "Wait to stand", "Off"};
    return eState < GLYNT_AI_TOPLEVEL_STATE_COUNT ? s_apszNames[eState] : "Unknown";
}

Tevra_Guid GLYNT_AI_System::GetTargetGuid() const
{
    return TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_AI_System::IsActionPermitted(u32 /*uActionID*/) const
{
    return false;
}

void GLYNT_AI_System::HandleMessage(GLYNT_AI_Message& /*rxMessage*/) {}

void GLYNT_AI_System::PostMessage(u32 uKind, u32 uValue)
{
    GLYNT_AI_Message xMessage(uKind, uValue);
    HandleMessage(xMessage);
}

u32 GLYNT_AI_System::GetSaveSize() const
{
    return SAVE_SIZE;
}

void GLYNT_AI_System::Save(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << static_cast<u32>(m_eCurrentTopLevelState) << m_uSquadManagerGuid << m_uStartPointGuid
             << m_uAttractorNodeGuid << m_uCommandingPlayerGuid;
}

bool GLYNT_AI_System::Load(Tevra_Chunk_Stream& /*rxCursor*/)
{
    return false;
}

void GLYNT_AI_System::CreateStrategy() {}

GLYNT_AI_Strategy* GLYNT_AI_System::CreateNPCStrategy()
{
    return m_pxStrategy;
}

void GLYNT_AI_System::CreateMovement() {}

void GLYNT_AI_System::CreateFreeAISystem() {}

void GLYNT_AI_System::EnterFreeAI() {}

void GLYNT_AI_System::WaitToStand() {}

void GLYNT_AI_System::TurnOffWithoutStrategy() {}
