#pragma once
// The core's platform seam is declared by the engine: Independent/Core/Tevra_Platform.h. This old path is kept
// only for the renderer's files that still include it; it goes when they include the seam.

#include "Independent/Core/Tevra_Platform.h"
