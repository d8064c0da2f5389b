/*
 * Gives the engine's console its project callbacks: FillHooks hands over the static functions here
 * together with the caller's quit function. PrepareShow styles whatever display the console
 * currently holds, working the text scale out again from the screen height at each call.
 * MayExecute decides whether a line may run and leaves its arguments in two file-level words for
 * the getters.
 */
#include "Game/Independent/Interface/Tevra_Project_CommandConsole.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Console/Tevra_CommandConsole_Remote.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Rendering/Tevra_Render.h"

namespace
{
u32 s_uLastFlags = 0;
u32 s_uLastIsCommand = 0;
} // namespace

Tevra_CommandConsole_IO* Tevra_Project_CommandConsole::Create()
{
    Tevra_Project_CommandConsole* pxDisplay = TEVRA_NEW Tevra_Project_CommandConsole;
    // The game's content has no picture behind the console: its panel is the plain tint PrepareShow gives it.
    if (pxDisplay)
        pxDisplay->SetBackgroundTexture(-1);
    return pxDisplay;
}

bool Tevra_Project_CommandConsole::IsTogglePressed()
{
    // An unusable binding counts as not pressed. The range test must stay ahead of the cast, which
    // would turn -1 into a huge key number.
    const s32 iKey = GLYNT_Core_Data::Get().GetPlayerSettings(0).m_xControls.m_aiBindings[TOGGLE_BINDING];
    if (iKey < 0 || iKey >= static_cast<s32>(Tevra_Input::NUM_KEYS))
        return false;
    return Tevra_Input::IsKeyNewlyPressed(static_cast<u32>(iKey));
}

f32 Tevra_Project_CommandConsole::GetScaleForHeight(f32 fHeight)
{
    // A height of 1080 gives about 1.05 and is cut to 0.85; 480 gives about 0.47 and is raised to
    // 0.55.
    const f32 fScale = fHeight * (1.0f / 768.0f) * 0.75f;
    return fScale < MIN_SCALE ? MIN_SCALE : fScale > MAX_SCALE ? MAX_SCALE : fScale;
}

bool Tevra_Project_CommandConsole::PrepareShow()
{
    if (Tevra_CommandConsole_IO* pxIO = Tevra_CommandConsole::GetIO())
    {
        pxIO->SetFontScale(GetScaleForHeight(static_cast<f32>(Tevra_Render::GetScreenHeight())));
        pxIO->SetBackgroundColour(BACKGROUND_COLOUR);
    }
    return true;
}

bool Tevra_Project_CommandConsole::MayHide()
{
    return true;
}

bool Tevra_Project_CommandConsole::MayExecute(u32 uFlags, u32 uIsCommand)
{
    // Stored before the decision, so the getters also report refused requests.
    s_uLastFlags = uFlags;
    s_uLastIsCommand = uIsCommand;
    if (!Tevra_CommandConsole_Remote::IsRunningRemoteLine())
        return true;
    // Whole words are compared, not bits: 20 shares bit 16 with 18 and is still refused, as is 1.
    if (uFlags == FLAGS_SERVER || uFlags == FLAGS_FRONTEND_OR_SERVER)
        return true;
    Tevra_CommandConsole::Printf(u"This %s can't be %s from another machine.", uIsCommand ? u"command" : u"variable",
                                 uIsCommand ? u"executed" : u"set");
    return false;
}

u32 Tevra_Project_CommandConsole::GetLastFlags()
{
    return s_uLastFlags;
}

u32 Tevra_Project_CommandConsole::GetLastIsCommand()
{
    return s_uLastIsCommand;
}

void Tevra_Project_CommandConsole::FillHooks(Tevra_CommandConsole::ProjectHooks& rxHooks, bool (*pfnQuit)())
{
    rxHooks.pfnCreateIO = &Create;
    rxHooks.pfnCommandHook = &MayExecute;
    rxHooks.pfnToggleCheck = &IsTogglePressed;
    rxHooks.pfnBeforeShowing = &PrepareShow;
    rxHooks.pfnAllowGoingUp = &MayHide;
    rxHooks.pfnQuitRequest = pfnQuit;
}
