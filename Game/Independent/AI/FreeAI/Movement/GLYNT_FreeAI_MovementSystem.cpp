#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Independent/Debugging/Tevra_Assert.h"

GLYNT_FreeAI_MovementSystem::GLYNT_FreeAI_MovementSystem(
    GLYNT_ServerEntity_NPC *pxOwner, GLYNT_FreeAI_System *pxFreeAI)
    : m_pxGoToData(std::make_unique<GLYNT_FreeAI_GoToData>()),
      m_pxOwner(pxOwner), m_pxFreeAI(pxFreeAI) {
  TEVRA_ASSERT(pxOwner, "AI Error: Expecting valid owner");
}

GLYNT_FreeAI_MovementSystem::~GLYNT_FreeAI_MovementSystem() = default;

bool GLYNT_FreeAI_MovementSystem::GoTo(
    const GLYNT_FreeAI_GoToData & /*rxRequest*/) {
  return false;
}
void GLYNT_FreeAI_MovementSystem::Stop() {}
void GLYNT_FreeAI_MovementSystem::Update() {}
void GLYNT_FreeAI_MovementSystem::RequestReplan() {
  m_pxGoToData->SetFlags(GLYNT_FreeAI_GoToData::FLAG_REPLAN);
}
bool GLYNT_FreeAI_MovementSystem::IsDestinationBlocked(
    const Tevra_Vector_3 & /*xDestination*/) const {
  return false;
}
void GLYNT_FreeAI_MovementSystem::UpdateWaypointCache() {}
s32 GLYNT_FreeAI_MovementSystem::GetCurrentWaypoint() { return -1; }
bool GLYNT_FreeAI_MovementSystem::CanStepTo(const Tevra_Vector_3 & /*xPoint*/) {
  return false;
}
bool GLYNT_FreeAI_MovementSystem::CanMove() const { return false; }
bool GLYNT_FreeAI_MovementSystem::IsPinnedByActionState() const {
  return false;
}
bool GLYNT_FreeAI_MovementSystem::IsInsideHome(
    const Tevra_Vector_3 &xPosition) const {
  return m_pxFreeAI && m_pxFreeAI->IsInsideHome(xPosition);
}
bool GLYNT_FreeAI_MovementSystem::TurnTowards(
    const Tevra_Vector_3 & /*xDirection*/, f32 /*fRate*/) {
  return true;
}
f32 GLYNT_FreeAI_MovementSystem::GetFacingSpeedFactor() const { return 1.0f; }
f32 GLYNT_FreeAI_MovementSystem::GetHealthSpeedFactor() const { return 1.0f; }
bool GLYNT_FreeAI_MovementSystem::IsFarFromThreat() const { return false; }
bool GLYNT_FreeAI_MovementSystem::IsNearThreat() const { return false; }
bool GLYNT_FreeAI_MovementSystem::FindAdvanceOrRetreatPoint(
    const Tevra_Vector_3 &xWanted, Tevra_Vector_3 &rxPoint) const {
  rxPoint = xWanted;
  return false;
}
bool GLYNT_FreeAI_MovementSystem::IsFriendCloserToThreat() const {
  return false;
}
