/*
 * Gives a vehicle its gamescene movement and idle combat behaviours at Initialise, after the base
 * has set itself up, and changes neither afterwards.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Vehicle.h"

GLYNT_AI_Strategy_Vehicle::GLYNT_AI_Strategy_Vehicle(GLYNT_AI_System* pxParentSystem)
    : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_VEHICLE, pxParentSystem)
{
}

void GLYNT_AI_Strategy_Vehicle::Initialise()
{
    GLYNT_AI_Strategy::Initialise();
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT, GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
    SetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT, GLYNT_AI_BEHAVIOUR_COMBAT_IDLE);
}
