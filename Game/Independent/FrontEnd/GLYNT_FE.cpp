/*
 * Runs a stack of menu screens on top of the game and reports one result when it closes. Start,
 * PushScreen, PopScreen and Exit only move the wanted top of the stack; Update then catches up,
 * letting the shown screen leave before the next one enters. All of them share s_xState, whose
 * fade also decides the ending: when a fade-out passes full level, Update deactivates the front
 * end and raises the finished flag. The owner calls Initialise, then Update and Draw each frame,
 * takes the flag with ConsumeRequest, and reads GetResult.
 */
#include "Game/Independent/FrontEnd/GLYNT_FE.h"

#include "Game/Independent/FrontEnd/GLYNT_FE_Screen.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Rendering/Tevra_MousePointer.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "Independent/UI/Tevra_UI_System.h"

#include <cmath>

namespace
{
constexpr s32 SCREEN_SPLASH = 1;
constexpr s32 SOUND_PUSH = 1124;
constexpr s32 SOUND_POP = 1125;
constexpr s32 SOUND_CLICK = 1113;
// The engine's key slots of the front end's actions: the arrows, Enter and Escape, then the pad's hat (up, down,
// left, right) and its first two buttons (accept, back).
constexpr u32 KEY_UP = 294;
constexpr u32 KEY_DOWN = 296;
constexpr u32 KEY_LEFT = 293;
constexpr u32 KEY_RIGHT = 295;
constexpr u32 KEY_ENTER = 13;
constexpr u32 KEY_ESCAPE = 27;
constexpr u32 PAD_HAT_UP = 433;
constexpr u32 PAD_HAT_DOWN = 434;
constexpr u32 PAD_HAT_LEFT = 435;
constexpr u32 PAD_HAT_RIGHT = 436;
constexpr u32 PAD_BUTTON_0 = 449;
constexpr u32 PAD_BUTTON_1 = 450;

// Everything that one run of the front end changes. Initialise replaces it as a whole, so a field
// added here needs a default value that suits a fresh start.
struct State
{
    s32 aiStack[GLYNT_FE::MAX_SCREENS] = {};
    // Index of the screen that is wanted, -1 for an empty stack. It may differ from iShown for
    // several frames while the old screen leaves.
    s32 iTop = -1;
    // Index of the screen being updated and drawn, -1 for none. Only Update moves it to another
    // screen; ClearStack sets it back to -1.
    s32 iShown = -1;
    s32 aiSavedStack[GLYNT_FE::MAX_SCREENS] = {};
    s32 iSavedTop = -1;
    bool bHasSavedStack = false;
    // Set when Update switches screens and handed to the new screen's first Update on the
    // following frame, then cleared.
    bool bFirstFrame = false;
    GLYNT_FE_Screen* pxModal = nullptr;
    bool bModalFirstFrame = false;
    bool bActive = false;
    bool bFading = false;
    // 0 is fully visible and 1 fully faded. The speed is added per second, so at 2.0 a 0.02 s
    // frame moves the level by 0.04 and a whole fade takes 0.5 s.
    f32 fFadeLevel = 0.0f;
    f32 fFadeSpeed = 0.0f;
    // Chooses how a fade looks: a black cover over the whole picture, or, when false, only the
    // backdrop's own opacity.
    bool bBlackFade = false;
    s32 iResult = 0;
    bool bFinished = false;
    Tevra_UI_Layout* pxBackdrop = nullptr;
    Tevra_UI_Layout* pxMouse = nullptr;
    Tevra_UI_Element* pxPointer = nullptr;
    f32 fTime = 0.0f;
    bool bInGame = false;
    u32 uMessageBoxAnswer = 0;
    const GLYNT_Mission* pxChosenMission = nullptr;
    // The mouse counts as in use for a second after it moved or clicked; until then it selects nothing, so the
    // pointer resting where the window put it does not pick an item.
    f32 fMouseIdle = GLYNT_FE::MOUSE_ACTIVE_SECONDS;
    s32 iMouseX = 0;
    s32 iMouseY = 0;
};
State s_xState;
// Kept outside s_xState, as the hooks are, so that a mode set before Initialise is still there
// after the state has been replaced.
s32 s_iEntryMode = GLYNT_FE::ENTRY_SPLASH;
GLYNT_FE::Hooks s_xHooks;

// Looks up the screen through iShown, not iTop, so a popped screen is still found while it plays
// its leave.
GLYNT_FE_Screen* ShownScreen()
{
    if (s_xState.iShown < 0)
        return nullptr;
    return GLYNT_FE_ScreenList::GetScreen(s_xState.aiStack[s_xState.iShown]);
}

// The screen whose transition blocks input: the modal one when there is one.
bool IsScreenInTransition()
{
    if (s_xState.pxModal)
        return s_xState.pxModal->IsInTransition();
    const GLYNT_FE_Screen* pxShown = ShownScreen();
    return pxShown && pxShown->IsInTransition();
}

// Input is refused during fades and transitions, so one key press cannot act on a screen that is
// already on its way out.
bool IsInputBlocked()
{
    return s_xState.bFading || IsScreenInTransition();
}

// Sets the shown index back as well, which drops the current screen at once without a leave
// transition.
void ClearStack()
{
    s_xState.iShown = -1;
    s_xState.iTop = -1;
    for (s32& riID : s_xState.aiStack)
        riID = 0;
}

// The exit fade has ended: the checkpoint results are carried out here, the others by the core.
void ActOnResult()
{
    switch (s_xState.iResult)
    {
    case GLYNT_FE::RESULT_LOAD_CHECKPOINT:
        // Without a saved checkpoint there is nothing to load: the request is reported and dropped.
        if (!s_xHooks.pfnHasCheckpoint || !s_xHooks.pfnHasCheckpoint())
        {
            Tevra_InputRefusal::Report("No checkpoint save to restart from!");
            break;
        }
        // Draw keeps painting a black fade while its level is above 0, even when the front end is
        // inactive, so the level is cleared for the game that carries on.
        s_xState.fFadeLevel = 0.0f;
        if (s_xHooks.pfnLoadCheckpoint)
            s_xHooks.pfnLoadCheckpoint();
        break;
    case GLYNT_FE::RESULT_RESTART:
        // With no checkpoint hook, or none saved, the restart falls through to the mission's own
        // start.
        if (s_xHooks.pfnHasCheckpoint && s_xHooks.pfnHasCheckpoint())
        {
            s_xState.fFadeLevel = 0.0f;
            if (s_xHooks.pfnLoadCheckpoint)
                s_xHooks.pfnLoadCheckpoint();
        }
        else if (s_xHooks.pfnRestartMission)
        {
            s_xHooks.pfnRestartMission();
        }
        break;
    default:
        break;
    }
}

// A failed load is reported and does not stop the start-up, which is why the layout pointers are
// tested before they are used.
void LoadLayoutFile(const char* pcPath)
{
    if (!Tevra_Chunk_Loaders::LoadFile(pcPath))
        Tevra_InputRefusal::Report("Front end: \"%s\" could not be loaded", pcPath);
}
} // namespace

// Copies the whole set. Each pointer may be null and is tested before its call.
void GLYNT_FE::SetHooks(const Hooks& rxHooks)
{
    s_xHooks = rxHooks;
}

void GLYNT_FE::Initialise(bool bInGame)
{
    GLYNT_FE_ScreenList::Destroy();
    s_xState = State();
    s_xState.bInGame = bInGame;
    Tevra_UI_System::SetFrontEndMark(true);
    LoadLayoutFile("Graphics\\FrontEnd\\UI\\Common.tvx");
    LoadLayoutFile("Graphics\\FrontEnd\\UI\\Options.tvx");
    if (!bInGame)
        LoadLayoutFile("Graphics\\FrontEnd\\UI\\FrontEnd.tvx");
    // The lookups come after the loads, because these layouts are expected from the files just
    // read.
    s_xState.pxBackdrop = Tevra_UI_System::FindLayout("BackdropWB");
    s_xState.pxMouse = Tevra_UI_System::FindLayout("Mouse");
    s_xState.pxPointer = s_xState.pxMouse ? s_xState.pxMouse->FindElement("Pointer") : nullptr;
    Tevra_UI_System::SetFrontEndMark(false);
    // Taken now so that the first Update compares against the real position; from 0,0 a resting
    // pointer would count as moved and start picking items.
    Tevra_MousePointer::GetPosition(s_xState.iMouseX, s_xState.iMouseY);
    GLYNT_FE_ScreenList::Create(bInGame);
    ClearStack();
    // In a game nothing is started here: the front end stays inactive until Start is called.
    if (!bInGame)
    {
        // Stays in force for an entry mode with no case below; mode 1, for example, asks for
        // screen 15.
        s32 iFirst = 15;
        switch (s_iEntryMode)
        {
        case ENTRY_SPLASH:
            iFirst = SCREEN_SPLASH;
            break;
        case ENTRY_DEMO_MENU:
            iFirst = GLYNT_FE_ScreenList::SCREEN_DEMO_MENU;
            break;
        case ENTRY_OPTIONS_RESTORED:
            iFirst = GLYNT_FE_ScreenList::SCREEN_OPTIONS;
            break;
        default:
            break;
        }
        // An entry mode whose screen does not exist would leave the front end running with nothing on it and no
        // way out: it opens on the demo menu instead.
        if (!GLYNT_FE_ScreenList::GetScreen(iFirst))
            iFirst = GLYNT_FE_ScreenList::SCREEN_DEMO_MENU;
        Start(iFirst, true);
        if (s_iEntryMode == ENTRY_OPTIONS_RESTORED)
            RestoreScreenStack();
        // The entry mode holds for one start. Unless SetEntryMode is called again, the next
        // Initialise outside a game opens the demo menu.
        s_iEntryMode = ENTRY_DEMO_MENU;
    }
}

// Fades in from full level. The screen is only pushed here; since iShown is -1, the next Update
// that gets past the fade step makes it enter.
void GLYNT_FE::Start(s32 iScreenID, bool bFadeToBlack)
{
    s_xState.bActive = true;
    s_xState.bFinished = false;
    s_xState.iResult = 0;
    s_xState.bBlackFade = bFadeToBlack;
    s_xState.fFadeLevel = 1.0f;
    s_xState.fFadeSpeed = -FADE_SPEED;
    s_xState.bFading = true;
    ClearStack();
    PushScreen(iScreenID);
}

void GLYNT_FE::Update()
{
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    if (s_xState.bFading)
    {
        s_xState.fFadeLevel += s_xState.fFadeSpeed * fFrameTime;
        // The comparisons are strict because a fade-in starts at exactly 1 and a fade-out at
        // exactly 0: a frame of zero length must end neither of them.
        if (s_xState.fFadeLevel > 1.0f)
        {
            s_xState.fFadeLevel = 1.0f;
            s_xState.bFading = false;
            s_xState.bActive = false;
            s_xState.bFinished = true;
            // The stack is emptied before the result is acted on, so no screen is left to draw
            // when a hook changes the level.
            ClearStack();
            ActOnResult();
        }
        else if (s_xState.fFadeLevel < 0.0f)
        {
            s_xState.fFadeLevel = 0.0f;
            s_xState.bFading = false;
        }
    }
    if (!s_xState.bActive)
        return;

    // Repeated on each active frame, leaving only the menu bits enabled while the front end runs.
    GLYNT_Input::DisableInputMask(GLYNT_Input::ALL_BITS);
    GLYNT_Input::EnableInputMask(GLYNT_Input::MENU_BITS);
    s_xState.fTime += fFrameTime;
    Tevra_MousePointer::Update();
    s32 iMouseX = 0;
    s32 iMouseY = 0;
    Tevra_MousePointer::GetPosition(iMouseX, iMouseY);
    if (iMouseX != s_xState.iMouseX || iMouseY != s_xState.iMouseY ||
        Tevra_Input::IsKeyNewlyPressed(Tevra_Input::KEY_MOUSE_BUTTON_0))
        s_xState.fMouseIdle = 0.0f;
    else
        s_xState.fMouseIdle += fFrameTime;
    s_xState.iMouseX = iMouseX;
    s_xState.iMouseY = iMouseY;

    // A modal screen takes the whole frame: the screen below is neither updated nor switched until
    // the modal one's Update returns false.
    if (s_xState.pxModal)
    {
        const bool bFirst = s_xState.bModalFirstFrame;
        s_xState.bModalFirstFrame = false;
        if (!s_xState.pxModal->Update(bFirst))
            s_xState.pxModal = nullptr;
        return;
    }
    bool bShownRuns = false;
    if (GLYNT_FE_Screen* pxShown = ShownScreen())
    {
        const bool bFirst = s_xState.bFirstFrame;
        s_xState.bFirstFrame = false;
        bShownRuns = pxShown->Update(bFirst);
    }
    // Trace of a push from index 0 to 1: the shown screen's Update returns true, so BeginLeave is
    // called; later frames keep running it until Update returns false; then iShown becomes 1 and
    // the new screen enters. After Exit the top is -1, so the same path ends with nothing shown.
    if (s_xState.iShown == s_xState.iTop)
        return;
    if (bShownRuns)
    {
        GLYNT_FE_Screen* pxShown = ShownScreen();
        // The test keeps a running transition from being started again on each frame of the wait.
        if (pxShown && !pxShown->IsInTransition())
            pxShown->BeginLeave();
        return;
    }
    s_xState.iShown = s_xState.iTop;
    s_xState.bFirstFrame = true;
    if (GLYNT_FE_Screen* pxNew = ShownScreen())
        pxNew->BeginEnter();
}

// Paints from back to front: backdrop, shown screen, modal screen, pointer, black cover. The
// splash screen gets neither backdrop nor pointer.
void GLYNT_FE::Draw()
{
    const s32 iTopID = GetTopScreenID();
    if (s_xState.bActive)
    {
        // Without a black fade the backdrop follows the level: at 0.25 it is drawn with 0.75.
        if (s_xState.pxBackdrop && iTopID != SCREEN_SPLASH)
            s_xState.pxBackdrop->Draw(s_xState.bFading && !s_xState.bBlackFade ? 1.0f - s_xState.fFadeLevel : 1.0f);
        if (GLYNT_FE_Screen* pxShown = ShownScreen())
            pxShown->Draw();
        if (s_xState.pxModal)
            s_xState.pxModal->Draw();
        if (iTopID != SCREEN_SPLASH && s_xState.pxMouse && s_xState.pxPointer)
        {
            s32 iX = 0;
            s32 iY = 0;
            Tevra_MousePointer::GetPosition(iX, iY);
            s_xState.pxPointer->SetPositionInPixels(static_cast<f32>(iX), static_cast<f32>(iY));
            s_xState.pxMouse->Draw(1.0f);
        }
    }
    // Outside the active test on purpose of order: a finished fade-out stays at level 1, and the
    // picture remains black until the level is cleared.
    if (s_xState.bBlackFade && s_xState.fFadeLevel > 0.0f)
        DrawFade(s_xState.fFadeLevel);
}

// Reading clears the flag, so an ending is seen by one caller only. The result itself stays until
// the next Exit, Start or Initialise.
bool GLYNT_FE::ConsumeRequest()
{
    const bool bFinished = s_xState.bFinished;
    s_xState.bFinished = false;
    return bFinished;
}

s32 GLYNT_FE::GetResult()
{
    return s_xState.iResult;
}

// Leaves the result and the chosen mission untouched, so both can still be read afterwards.
void GLYNT_FE::Reset()
{
    GLYNT_FE_ScreenList::Destroy();
    ClearStack();
    s_xState.pxModal = nullptr;
    s_xState.pxBackdrop = nullptr;
    s_xState.pxMouse = nullptr;
    s_xState.pxPointer = nullptr;
    s_xState.bActive = false;
    s_xState.bFading = false;
    s_xState.bFinished = false;
    // The black of an exit fade belongs to the front end: the game it hands over to starts uncovered.
    s_xState.bBlackFade = false;
    s_xState.fFadeLevel = 0.0f;
    // Undoes the menu-only mask that Update sets.
    GLYNT_Input::EnableInputMask(GLYNT_Input::ALL_BITS);
}

bool GLYNT_FE::IsActive()
{
    return s_xState.bActive;
}

bool GLYNT_FE::IsInGame()
{
    return s_xState.bInGame;
}

void GLYNT_FE::PushScreen(s32 iScreenID)
{
    if (!TEVRA_VERIFY(GLYNT_FE_ScreenList::GetScreen(iScreenID), "FE screen stack - Trying to push a missing screen!"))
        return;
    // Ten screens fit: with iTop at 9 a further push is refused and the stack stays as it was.
    if (!TEVRA_VERIFY(s_xState.iTop + 1 < static_cast<s32>(MAX_SCREENS), "FE screen stack overflow!"))
        return;
    s_xState.aiStack[++s_xState.iTop] = iScreenID;
    Tevra_Sound_System::PlayOneShotSound(SOUND_PUSH, 1.0f);
}

void GLYNT_FE::PopScreen()
{
    // Popping the last screen closes the front end with the resume result instead of leaving it
    // active and empty.
    if (s_xState.iTop <= 0)
    {
        Exit(RESULT_RESUME, false);
        s_xState.iTop = -1;
    }
    else
    {
        // The popped ID stays in the array, because iShown still refers to it during the leave.
        --s_xState.iTop;
    }
    Tevra_Sound_System::PlayOneShotSound(SOUND_POP, 1.0f);
}

// Emptying the wanted stack lets the shown screen leave while the fade runs. The result is acted
// on only when that fade ends.
void GLYNT_FE::Exit(s32 iResult, bool bFadeToBlack)
{
    BeginFadeOut(bFadeToBlack);
    s_xState.iResult = iResult;
    s_xState.iTop = -1;
    GLYNT_Input::EnableInputMask(GLYNT_Input::ALL_BITS);
}

void GLYNT_FE::SaveScreenStack()
{
    // A stack saved by an earlier Start that no return restored is simply replaced: starting a second game from
    // the menu is an ordinary path, not a fault.
    for (u32 u = 0; u < MAX_SCREENS; ++u)
        s_xState.aiSavedStack[u] = s_xState.aiStack[u];
    s_xState.iSavedTop = s_xState.iTop;
    s_xState.bHasSavedStack = true;
}

void GLYNT_FE::RestoreScreenStack()
{
    if (!s_xState.bHasSavedStack)
        return;
    for (u32 u = 0; u < MAX_SCREENS; ++u)
        s_xState.aiStack[u] = s_xState.aiSavedStack[u];
    s_xState.iTop = s_xState.iSavedTop;
    s_xState.bHasSavedStack = false;
}

void GLYNT_FE::SetEntryMode(s32 iMode)
{
    s_iEntryMode = iMode;
}

s32 GLYNT_FE::GetEntryMode()
{
    return s_iEntryMode;
}

void GLYNT_FE::ShowMessageBoxYesNo(const char16_t* pwcTitle, const char16_t* pwcMessage)
{
    // The answer is set to open before the box appears, so a caller polling GetMessageBoxAnswer
    // cannot take an earlier answer for the new one.
    s_xState.uMessageBoxAnswer = MESSAGE_BOX_OPEN;
    GLYNT_FE_ScreenList::SetMessageBoxTexts(pwcTitle, pwcMessage);
    PushScreen(GLYNT_FE_ScreenList::SCREEN_MESSAGE_BOX_YES_NO);
}

u32 GLYNT_FE::GetMessageBoxAnswer()
{
    return s_xState.uMessageBoxAnswer;
}

void GLYNT_FE::SetMessageBoxAnswer(u32 uAnswer)
{
    s_xState.uMessageBoxAnswer = uAnswer;
}

bool GLYNT_FE::IsActionPressed(s32 iAction)
{
    if (IsInputBlocked())
        return false;
    // Indexed by eAction, keyboard key first and pad key second. A new action needs a row here in
    // the same order and a new upper bound in the test below.
    static const u32 s_aauKeys[6][2] = {{KEY_UP, PAD_HAT_UP},       {KEY_DOWN, PAD_HAT_DOWN},
                                        {KEY_LEFT, PAD_HAT_LEFT},   {KEY_RIGHT, PAD_HAT_RIGHT},
                                        {KEY_ENTER, PAD_BUTTON_0}, {KEY_ESCAPE, PAD_BUTTON_1}};
    if (iAction < 0 || iAction > ACTION_BACK)
        return false;
    return Tevra_Input::IsKeyNewlyPressed(s_aauKeys[iAction][0]) || Tevra_Input::IsKeyNewlyPressed(s_aauKeys[iAction][1]);
}

namespace
{
// The rectangle is x, y, width, height, with its right and bottom edges excluded: at x 100 and
// width 50, 149 is inside and 150 is not, so touching items never both match. The element must not
// be null.
bool IsMouseInside(Tevra_UI_Element* pxElement)
{
    s32 iX = 0;
    s32 iY = 0;
    Tevra_MousePointer::GetPosition(iX, iY);
    const f32* pfRect = pxElement->GetAbsoluteRect();
    const f32 fX = static_cast<f32>(iX);
    const f32 fY = static_cast<f32>(iY);
    return pfRect[0] <= fX && fX < pfRect[0] + pfRect[2] && pfRect[1] <= fY && fY < pfRect[1] + pfRect[3];
}
} // namespace

// Plays the click sound as part of a successful test, so a call is more than a query.
bool GLYNT_FE::IsMouseClickOn(Tevra_UI_Element* pxElement)
{
    if (!pxElement || IsInputBlocked() || !Tevra_Input::IsKeyNewlyPressed(Tevra_Input::KEY_MOUSE_BUTTON_0))
        return false;
    if (!IsMouseInside(pxElement))
        return false;
    Tevra_Sound_System::PlayOneShotSound(SOUND_CLICK, 1.0f);
    return true;
}

// Also false once the mouse has been idle for a second, which leaves the selection to keys and
// pad.
bool GLYNT_FE::IsMouseOver(Tevra_UI_Element* pxElement)
{
    if (!pxElement || IsInputBlocked() || s_xState.fMouseIdle >= MOUSE_ACTIVE_SECONDS)
        return false;
    return IsMouseInside(pxElement);
}

bool GLYNT_FE::IsBusy()
{
    return s_xState.bActive && IsInputBlocked();
}

// Blends towards opaque black by up to 35% in one half of the sine and towards white by up to 70%
// in the other; a cycle takes about 0.42 s.
u32 GLYNT_FE::GetPulseColour(u32 uColour)
{
    const f32 fSin = std::sin(s_xState.fTime * 15.0f);
    const u32 uTarget = fSin > 0.0f ? 0xFF000000u : 0xFFFFFFFFu;
    const f32 fWeight = fSin > 0.0f ? fSin * 0.35f : -fSin * 0.7f;
    // Weight in 256ths, so the blend stays in integers. At the dark peak it is 89, and a channel
    // of 255 becomes 255 * 167 / 256 = 166; at the bright peak it is 179, and a channel of 0
    // becomes 178.
    const u32 uC = static_cast<u32>(fWeight * 256.0f);
    u32 uResult = 0;
    for (u32 uShift = 0; uShift < 32; uShift += 8)
    {
        const u32 uA = (uColour >> uShift) & 0xFFu;
        const u32 uB = (uTarget >> uShift) & 0xFFu;
        uResult |= (((uA * (256u - uC) + uB * uC) / 256u) & 0xFFu) << uShift;
    }
    return uResult;
}

void GLYNT_FE::BeginFadeIn()
{
    s_xState.fFadeLevel = 1.0f;
    s_xState.fFadeSpeed = -FADE_SPEED;
    s_xState.bFading = true;
}

// Update treats any fade that passes level 1 as the end of the front end, so this closes it even
// without Exit. Passing false does not clear a black fade chosen by Start.
void GLYNT_FE::BeginFadeOut(bool bToBlack)
{
    s_xState.fFadeLevel = 0.0f;
    s_xState.fFadeSpeed = FADE_SPEED;
    s_xState.bFading = true;
    if (bToBlack)
        s_xState.bBlackFade = true;
}

void GLYNT_FE::DrawFade(f32 fLevel)
{
    const f32 fClamped = fLevel < 0.0f ? 0.0f : (fLevel > 1.0f ? 1.0f : fLevel);
    // A quarter sine makes the cover darken quickly at first: level 0.5 gives 0.707 * 255, an
    // alpha of 180. The clamp keeps the value within the eight bits shifted into place.
    f32 fAlpha = std::sin(fClamped * 3.14159265f * 0.5f) * 255.0f;
    fAlpha = fAlpha < 0.0f ? 0.0f : (fAlpha > 255.0f ? 255.0f : fAlpha);
    const u32 uColour = static_cast<u32>(fAlpha) << 24;
    // Flushed before and after, so that what was batched earlier lies under the cover and the
    // cover is out before anything drawn later.
    Tevra_Platform_Render::FlushPrimitiveBatches();
    Tevra_Quad2D::FillScreen(uColour);
    Tevra_Platform_Render::FlushPrimitiveBatches();
}

void GLYNT_FE::OpenMemoryCardScreen()
{
    if (!TEVRA_VERIFY(s_xState.bActive, "Can't do memcard operation - FE isn't active"))
        return;
    if (!TEVRA_VERIFY(!s_xState.pxModal, "Can't fo memcard operation - Modal screen already active"))
        return;
    // There is no memory-card screen on this platform: the modal screen stays none.
    s_xState.pxModal = GLYNT_FE_ScreenList::GetScreen(21);
    s_xState.bModalFirstFrame = true;
}

void GLYNT_FE::OpenWebPage(const char* pcPath)
{
    if (s_xHooks.pfnOpenWebPage)
        s_xHooks.pfnOpenWebPage(pcPath);
}

// Stores the pointer only, so the mission must outlive its use. Initialise sets it back to null.
void GLYNT_FE::SetChosenMission(const GLYNT_Mission* pxMission)
{
    s_xState.pxChosenMission = pxMission;
}

const GLYNT_Mission* GLYNT_FE::GetChosenMission()
{
    return s_xState.pxChosenMission;
}

s32 GLYNT_FE::GetTopIndex()
{
    return s_xState.iTop;
}

s32 GLYNT_FE::GetShownIndex()
{
    return s_xState.iShown;
}

// Checks the bounds of the array, not the top of the stack: an index above the top can still give
// the ID of a popped screen.
s32 GLYNT_FE::GetScreenAt(s32 iIndex)
{
    return iIndex >= 0 && iIndex < static_cast<s32>(MAX_SCREENS) ? s_xState.aiStack[iIndex] : 0;
}

s32 GLYNT_FE::GetTopScreenID()
{
    return s_xState.iTop >= 0 ? s_xState.aiStack[s_xState.iTop] : 0;
}

f32 GLYNT_FE::GetFadeLevel()
{
    return s_xState.fFadeLevel;
}

bool GLYNT_FE::IsFading()
{
    return s_xState.bFading;
}

GLYNT_FE_Screen* GLYNT_FE::GetModalScreen()
{
    return s_xState.pxModal;
}
