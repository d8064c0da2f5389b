#pragma once
// Paths as the engine writes them ("Environments\\Level.lvl", "Logfiles\\Memory.txt") name files on a file system
// that ignores case and takes either separator. Here the separators become '/', relative paths are taken under
// the data root (the executable's folder, which the entry point makes the current directory), and each component
// is matched without case against what exists, so that every spelling of a name reaches the one file.

#include "Independent/Core/Tevra_Types.h"

class Tevra_PlatformPath
{
public:
    static constexpr u32 MAX_PATH_CHARS = 1024; // a resolved path, including the terminator

    // The folder relative paths are resolved under; null or empty means the current directory.
    static void SetDataRoot(const char* pcFolder);
    static const char* GetDataRoot();

    // Resolves a path into pcOut (uOutSize characters including the terminator). A component that exists with
    // the given spelling is kept; otherwise the first entry of its folder that matches it without case is taken;
    // when none does (a file about to be created) the rest of the path is kept as given. False when the path is
    // null or the result does not fit.
    static bool Resolve(const char* pcPath, char* pcOut, u32 uOutSize);
};
