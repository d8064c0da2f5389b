// The avoidance of vehicles and people: placeholders that take nothing over
// until the real steps land here.
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"

bool GLYNT_FreeAI_MovementSystem::AvoidVehicles() { return false; }

bool GLYNT_FreeAI_MovementSystem::AvoidHumans() { return false; }

void GLYNT_FreeAI_MovementSystem::StepAroundHuman(Tevra_Guid /*uHuman*/) {}

bool GLYNT_FreeAI_MovementSystem::RaySphereIntersect(
    const Tevra_Vector_3 & /*xOrigin*/, const Tevra_Vector_3 & /*xDirection*/,
    const Tevra_Vector_3 & /*xCentre*/, f32 /*fRadius*/, f32 * /*pfNear*/,
    f32 * /*pfFar*/, bool * /*pbInside*/) {
  return false;
}
