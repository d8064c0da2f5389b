#pragma once
// GLYNT_AI_Strategy_Vehicle: the strategy of a vehicle driven by its AI. It keeps its first behaviours and thinks
// nothing; it saves no words of its own.

#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"

class GLYNT_AI_Strategy_Vehicle : public GLYNT_AI_Strategy
{
public:
    explicit GLYNT_AI_Strategy_Vehicle(GLYNT_AI_System* pxParentSystem);

    void Initialise() override;
    void Think() override {}
};
