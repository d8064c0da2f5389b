/*
 * Turns a stream's file name into the path to open. It keeps what follows the last slash,
 * backslash or colon and looks for that in one fixed folder. If nothing is there, the caller's own
 * pointer comes back, so that answer lives only as long as the caller's string.
 */
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

#include <cstdio>
#include <cstring>

const char* Tevra_Platform_StreamingBackgroundSound_System::GetStreamPath(const char* pcFilename)
{
    // One buffer: the answer holds until the next call.
    static char s_acPath[260];
    if (!TEVRA_VERIFY(pcFilename, "pszFilename"))
        return "";
    const char* pcFile = pcFilename;
    for (const char* pc = pcFilename; *pc; ++pc)
        if (*pc == '/' || *pc == ':' || *pc == '\\')
            pcFile = pc + 1;
    std::snprintf(s_acPath, sizeof(s_acPath), "Sounds\\Streams\\Stereo Indoor Wavs\\%s", pcFile);
    if (Tevra_PlatformFileAccess::FileExists(s_acPath))
        return s_acPath;
    return pcFilename;
}
