/*
 * Passes dialog and clipboard requests on to functions installed through SetDialogServices, and
 * handles debugger detection and breaking itself. Without an installed function a request reports
 * that nothing was shown or set, so callers need an answer for that case.
 */
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
Tevra_PlatformDebug::DialogServices s_xServices;
}

void Tevra_PlatformDebug::SetDialogServices(const DialogServices* pxServices)
{
    // The table is copied, so the caller's need not outlive the call; null clears the whole set.
    s_xServices = pxServices ? *pxServices : DialogServices{};
}

Tevra_PlatformDebug::eDialogResult Tevra_PlatformDebug::ShowAssertDialog(const char* pcText)
{
    if (!s_xServices.pfnShowAssertDialog)
        return eDialogResult::NotShown;
    // The two hooks are optional and independent of each other, and run only around a dialog that
    // can be shown.
    if (s_xServices.pfnBeforeModalDialog)
        s_xServices.pfnBeforeModalDialog();
    const eDialogResult eResult = s_xServices.pfnShowAssertDialog(pcText);
    if (s_xServices.pfnAfterModalDialog)
        s_xServices.pfnAfterModalDialog();
    return eResult;
}

Tevra_PlatformDebug::eYesNo Tevra_PlatformDebug::AskYesNo(const char* pcText, const char* pcCaption)
{
    if (!s_xServices.pfnAskYesNo)
        return eYesNo::NotShown;
    return s_xServices.pfnAskYesNo(pcText, pcCaption);
}

bool Tevra_PlatformDebug::SetClipboardText(const char* pcText)
{
    if (!s_xServices.pfnSetClipboardText)
        return false;
    return s_xServices.pfnSetClipboardText(pcText);
}

bool Tevra_PlatformDebug::IsDebuggerPresent()
{
    // Linux reports the tracing process in /proc/self/status; 0 means nobody is attached.
    FILE* pxFile = std::fopen("/proc/self/status", "r");
    if (!pxFile)
        return false;
    char acLine[256];
    bool bTraced = false;
    while (std::fgets(acLine, sizeof(acLine), pxFile))
    {
        // The number follows the ten characters of the label, and strtol skips the white space
        // between: a value of 1234 means traced, 0 not.
        if (std::strncmp(acLine, "TracerPid:", 10) == 0)
        {
            bTraced = std::strtol(acLine + 10, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(pxFile);
    return bTraced;
}

void Tevra_PlatformDebug::Break()
{
    // An attached debugger stops here; without one, the signal's default action ends the program.
    std::raise(SIGTRAP);
}
