#pragma once
// File access's platform seam is declared by the engine: Independent/FileAccess/Tevra_PlatformFileAccess.h. This
// old path is kept only for the renderer's files that still include it; it goes when they include the seam.

#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
