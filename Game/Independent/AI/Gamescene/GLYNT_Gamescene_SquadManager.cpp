#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
