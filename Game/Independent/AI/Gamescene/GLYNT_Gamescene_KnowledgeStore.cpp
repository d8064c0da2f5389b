#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_KnowledgeStore.h"
