#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"

GLYNT_AI_Behaviour_Movement_Gamescene::GLYNT_AI_Behaviour_Movement_Gamescene(GLYNT_AI_Strategy* pxParentStrategy)
    : GLYNT_AI_Behaviour_Movement(pxParentStrategy)
{
}

void GLYNT_AI_Behaviour_Movement_Gamescene::OnInitialise() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::Update() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::Start()
{
    GLYNT_AI_Behaviour_Movement::Start();
}

void GLYNT_AI_Behaviour_Movement_Gamescene::HandleMessage(const GLYNT_AI_Message& /*xMessage*/) {}

void GLYNT_AI_Behaviour_Movement_Gamescene::OnFreeAIEnded() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::Save(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_AI_Behaviour_Movement::Save(rxCursor);
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::Load(Tevra_Chunk_Stream& rxCursor)
{
    return GLYNT_AI_Behaviour_Movement::Load(rxCursor);
}
