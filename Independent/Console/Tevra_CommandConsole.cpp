/*
 * Drives the console's life and its visible state from frame to frame. Update serves the remote
 * console first, then either passes keys on while the console is down or watches for the toggle
 * while it is up, and updates the display last. BringDown and ForceUp switch the down state and
 * tell the display, and Enable governs whether the toggle may bring the console down. The display
 * is optional, so calls to it sit behind a null check. Reset, Update and Shutdown return at once
 * unless Initialise has run.
 */
#include "Independent/Console/Tevra_CommandConsole.h"

#include "Independent/Console/Tevra_CommandConsole_Builtins.h"
#include "Independent/Console/Tevra_CommandConsole_IO.h"
#include "Independent/Console/Tevra_CommandConsole_Parts.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

using namespace Tevra_CommandConsole_Parts;

// The console itself: it starts and stops its parts, comes down and goes up at the game's word, and hands the
// display its settings. Its other parts each have their own file (Tevra_CommandConsole_Parts.h).

namespace
{
bool s_bInitialised = false;
Tevra_CommandConsole::ProjectHooks s_xHooks = {};

Tevra_CommandConsole_IO* s_pxIO = nullptr;
bool s_bConsoleDown = false;
bool s_bEnabled = false;
} // namespace

bool Tevra_CommandConsole_Parts::AskCommandHook(u32 uHookWord, u32 uIsCommand)
{
    if (!s_xHooks.pfnCommandHook)
        return true;
    // A line typed here runs an unflagged command at once; one from another machine asks the game about every
    // command and variable, flagged or not, so that nothing reaches past the game's word.
    if (uHookWord == 0 && !Tevra_CommandConsole_Remote::IsRunningRemoteLine())
        return true;
    return s_xHooks.pfnCommandHook(uHookWord, uIsCommand);
}

// ---- Lifetime ----------------------------------------------------------------------------------------------

void Tevra_CommandConsole::SetProjectHooks(const ProjectHooks* pxHooks)
{
    // The hooks are copied, so the caller's structure need not outlive this call. Shutdown leaves
    // them set, and a later Initialise uses them again.
    s_xHooks = pxHooks ? *pxHooks : ProjectHooks{};
}

void Tevra_CommandConsole::Initialise()
{
    if (!TEVRA_VERIFY(!s_bInitialised, "Tevra_CommandConsole already initialised"))
        return;
    s_bInitialised = true;

    s_pxIO = s_xHooks.pfnCreateIO ? s_xHooks.pfnCreateIO() : nullptr;
    // Without a factory the game has no display yet: the console runs on its own output ring.
    if (s_xHooks.pfnCreateIO)
        TEVRA_ASSERT(s_pxIO, "g_pxIO");
    // A display that can't be hidden starts with the console down; the toggle then can't take it
    // up, and Enable refuses to switch it off.
    s_bConsoleDown = s_pxIO && !s_pxIO->CanBeHidden();
    s_bEnabled = true;

    // The console keeps its own output ring when there is no display, or when the display does not
    // keep lines itself.
    StartOutput(!s_pxIO || !s_pxIO->KeepsOutput());
    RestartLineEditor();
    // A system that started before the console may already have registered its variables: they stay.
    RemoveCommands(false);

    // The built-ins must follow RemoveCommands, which would otherwise take them out again. The
    // border must follow the creation of the display, since SetTextBorder does nothing without
    // one.
    Tevra_CommandConsole_Builtins::Register();
    SetTextBorder(3.25f);
    Tevra_CommandConsole_Remote::Initialise();
}

void Tevra_CommandConsole::Reset()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_CommandConsole not initialised"))
        return;
    Tevra_CommandConsole_Remote::Reset();
    // True limits the removal to lifetime flag 1. The built-in commands are registered with 0, so
    // they survive and are not registered again here.
    RemoveRegistrations(true);
    if (s_pxIO)
        s_pxIO->Reset();
    // The state is set directly rather than through ForceUp, so the game is not asked whether the
    // console may go up. A console switched off by Enable is on again afterwards.
    s_bConsoleDown = s_pxIO && !s_pxIO->CanBeHidden();
    s_bEnabled = true;
    SetOutputOverride(nullptr);
}

void Tevra_CommandConsole::Shutdown()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_CommandConsole not initialised"))
        return;
    Tevra_CommandConsole_Remote::Shutdown();
    // False removes every registration, whatever its lifetime, unlike the call in Reset.
    RemoveRegistrations(false);
    StopOutput();
    if (s_pxIO)
        TEVRA_DELETE(s_pxIO);
    s_bConsoleDown = false;
    s_bEnabled = false;
    RestartLineEditor();
    s_bInitialised = false;
}

bool Tevra_CommandConsole::IsInitialised()
{
    return s_bInitialised;
}

void Tevra_CommandConsole::Update()
{
    if (!TEVRA_VERIFY(s_bInitialised, "Tevra_CommandConsole not initialised"))
        return;
    Tevra_CommandConsole_Remote::Update();

    // The toggle is polled in every frame, whichever branch follows, because the hook reports only
    // a key newly pressed in this frame.
    const bool bToggle = s_xHooks.pfnToggleCheck && s_xHooks.pfnToggleCheck();
    if (s_bConsoleDown)
    {
        // A display that handles input itself gets the key function, and the toggle is ignored.
        // Otherwise the toggle asks to go up without force, so the game may refuse, and the input
        // line is not edited in that frame.
        if (s_pxIO && s_pxIO->HandlesInput())
            s_pxIO->InputUpdate(&Tevra_CommandConsole::HandleKey);
        else if (bToggle && s_pxIO && s_pxIO->CanBeHidden())
            ForceUp(false, false);
        else
            EditInputLine();
    }
    else if (s_bEnabled && bToggle)
    {
        if (!s_xHooks.pfnBeforeShowing || s_xHooks.pfnBeforeShowing())
            BringDown();
    }
    if (s_pxIO)
        s_pxIO->Update();
}

bool Tevra_CommandConsole::IsDown()
{
    return s_bConsoleDown;
}

bool Tevra_CommandConsole::IsEnabled()
{
    return s_bEnabled;
}

void Tevra_CommandConsole::Enable(bool bEnabled)
{
    // The request is refused before s_bEnabled changes, so the console stays enabled as well as
    // down.
    if (!bEnabled && s_pxIO && !s_pxIO->CanBeHidden())
    {
        TEVRA_ASSERT(bEnabled, "Can't disable console since it can't be hidden.");
        return;
    }
    s_bEnabled = bEnabled;
    if (!bEnabled && s_bConsoleDown)
        ForceUp(true, false);
}

// Neither s_bEnabled nor the pfnBeforeShowing hook is looked at here; Update checks both before it
// calls this.
void Tevra_CommandConsole::BringDown()
{
    TEVRA_ASSERT(!s_bConsoleDown, "Console is already down.");
    s_bConsoleDown = true;
    if (s_pxIO)
        s_pxIO->SetDown(true, false);
}

bool Tevra_CommandConsole::ForceUp(bool bForced, bool bInstant)
{
    TEVRA_ASSERT(s_bConsoleDown, "Console is already up.");
    // A refusal by the game stops only an unforced call, and then nothing has changed yet. A
    // forced call reports the conflict and goes up all the same, as when Enable switches off a
    // console that is down.
    if (s_xHooks.pfnAllowGoingUp && !s_xHooks.pfnAllowGoingUp())
    {
        if (!bForced)
            return false;
        TEVRA_FAIL("Console being forced up but project code tried to suppress event.");
    }
    s_bConsoleDown = false;
    if (s_pxIO)
        s_pxIO->SetDown(false, bInstant);
    ClearInputLine();
    StopBrowsingHistory();
    return true;
}

void Tevra_CommandConsole::Draw()
{
    if (s_pxIO)
        s_pxIO->Draw();
}

// ---- The game's quit request and the forwarders to the display ---------------------------------------------

bool Tevra_CommandConsole::RequestQuit()
{
    // Without a hook the answer is false, which makes the Quit command fail.
    return s_xHooks.pfnQuitRequest && s_xHooks.pfnQuitRequest();
}

Tevra_CommandConsole_IO* Tevra_CommandConsole::GetIO()
{
    return s_pxIO;
}

void Tevra_CommandConsole::SetFontScale(f32 fScale)
{
    if (s_pxIO)
        s_pxIO->SetFontScale(fScale);
}

f32 Tevra_CommandConsole::GetFontScale()
{
    // The 0.0 given without a display lies outside the range the FontScale command accepts,
    // whereas for GetTextBorder 0.0 is also a legal border.
    return s_pxIO ? s_pxIO->GetFontScale() : 0.0f;
}

void Tevra_CommandConsole::SetTextBorder(f32 fBorder)
{
    if (s_pxIO)
        s_pxIO->SetTextBorder(fBorder);
}

f32 Tevra_CommandConsole::GetTextBorder()
{
    return s_pxIO ? s_pxIO->GetTextBorder() : 0.0f;
}

bool Tevra_CommandConsole::SetFont(s32 iFontHandle)
{
    return s_pxIO && s_pxIO->SetFont(iFontHandle);
}

void Tevra_CommandConsole::SetFontName(const char* pcFontName)
{
    if (s_pxIO)
        s_pxIO->SetFontName(pcFontName);
}

void Tevra_CommandConsole::SetBackgroundColour(u32 uARGB)
{
    if (s_pxIO)
        s_pxIO->SetBackgroundColour(uARGB);
}

void Tevra_CommandConsole::SetBackgroundTexture(s32 iTextureIndex)
{
    if (s_pxIO)
        s_pxIO->SetBackgroundTexture(iTextureIndex);
}
