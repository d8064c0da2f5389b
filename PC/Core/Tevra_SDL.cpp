#include "PC/Core/Tevra_SDL.h"

#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <SDL.h>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#if defined(__SANITIZE_ADDRESS__)
#define TEVRA_KEEP_LIBRARIES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVRA_KEEP_LIBRARIES 1
#endif
#endif

#if defined(TEVRA_KEEP_LIBRARIES)
// The GL driver's threads leave dynamic TLS blocks behind that the leak check at exit crashes on while it walks
// them ("Tracer caught signal 11"); without tracking those blocks it checks everything else as before. A setting
// in ASAN_OPTIONS still wins.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

namespace
{
bool IsHeadlessDriver(const char* pcDriver)
{
    return pcDriver && (strcasecmp(pcDriver, "offscreen") == 0 || strcasecmp(pcDriver, "dummy") == 0);
}
} // namespace

bool Tevra_SDL::InitSubSystem(u32 uFlags)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(uFlags) != 0)
    {
        Tevra_PlatformLogfile::DebugPrintf("SDL could not start (0x%x): %s\n", uFlags, SDL_GetError());
        return false;
    }
    return true;
}

void Tevra_SDL::QuitSubSystem(u32 uFlags)
{
    SDL_QuitSubSystem(uFlags);
    // Once nothing runs any more SDL releases what it still holds.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

bool Tevra_SDL::IsVideoStarted()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool Tevra_SDL::IsAudioStarted()
{
    return SDL_WasInit(SDL_INIT_AUDIO) != 0;
}

bool Tevra_SDL::IsHeadless()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    const char* pcDriver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (pcDriver && *pcDriver)
        return IsHeadlessDriver(pcDriver);
    const char* pcDisplay = std::getenv("DISPLAY");
    const char* pcWayland = std::getenv("WAYLAND_DISPLAY");
    return !(pcDisplay && *pcDisplay) && !(pcWayland && *pcWayland);
}

void Tevra_SDL::KeepLoadedLibraries()
{
#if defined(TEVRA_KEEP_LIBRARIES)
    dl_iterate_phdr(
        [](dl_phdr_info* pxInfo, size_t, void*) -> int {
            // Opening a loaded library again with "no delete" pins it; the handle itself is not needed.
            if (pxInfo->dlpi_name && pxInfo->dlpi_name[0])
                dlopen(pxInfo->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}
