#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
