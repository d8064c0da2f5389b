#pragma once
// The debugging system's platform seam is declared by the engine: Independent/Debugging/Tevra_PlatformDebug.h.
// This old path is kept only for the renderer's files that still include it; it goes when they include the seam.

#include "Independent/Debugging/Tevra_PlatformDebug.h"
