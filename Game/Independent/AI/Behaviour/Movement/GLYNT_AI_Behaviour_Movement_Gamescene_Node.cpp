// The gamescene movement behaviour at a standing place: wait conditions, cover, animation templates and special
// actions.

#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"

void GLYNT_AI_Behaviour_Movement_Gamescene::CheckWaitCondition() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateCover() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::SetCoverState(u32 eCoverState)
{
    m_eCoverState = eCoverState;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::ChooseCover() {}

bool GLYNT_AI_Behaviour_Movement_Gamescene::IsClearOfThreat() const
{
    return true;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::StartAnimationTemplate(s32 /*iTemplateId*/) {}

void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateAnimationTemplate() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::SendTemplatePlacement() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::PlayAnimationTemplate() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::FinishAnimationTemplate() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::StopAnimationTemplate() {}

void GLYNT_AI_Behaviour_Movement_Gamescene::DoSpecialAction() {}
