/*
 * Lets the player edit the mouse settings and key bindings on menu screens that share one working
 * copy, s_xWorking. BeginEditing fills the copy from core data and has to run before the screens
 * are used. Screen_Look and Screen_Bindings change the copy and raise bUnapplied; Screen_Controls
 * writes it back through Apply and then calls SaveSettings. On a binding screen, choosing a row
 * hands input over to Capture until a key arrives, and Bind stores that key, swapping it with
 * another action that held it.
 */
#include "Game/Independent/FrontEnd/GLYNT_FE_ControlScreens.h"

#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_Screen.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"

#include <iterator>

namespace
{
constexpr s32 SOUND_CAPTURED = 1113;

// The edits in progress. The screens are separate objects, so a change made on the look or binding
// screens reaches the controls screen through this one shared instance.
struct Working
{
    GLYNT_ControlBindings xBindings = {};
    bool bInvertMouse = false;
    f32 fLookSensitivity = 0.5f;
    // Raised by edits on the look and binding screens; lowered by BeginEditing, by Apply and when
    // the question on leaving is answered. It enables "Apply" and decides whether leaving asks at
    // all.
    bool bUnapplied = false;
};
Working s_xWorking;

// The words a captured key is looked for in, in this order, when it is taken from another action.
constexpr u32 SWAP_ORDER[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                              23, 24, 25, 26, 38, 27, 28, 29, 30, 32, 33, 34, 35, 36, 37, 39, 40, 41, 42, 43, 44,
                              45, 46, 47};

struct KeyName
{
    s32 iCode;
    const char* pcName;
};
// GetKeyName searches this table before it works a name out from the number. The table has to win:
// 32 also lies in the character range, but must show as "SPACE" and not as a blank.
constexpr KeyName KEY_NAMES[] = {
    {0, "VOID"},         {8, "BACKSPACE"},    {9, "TAB"},          {13, "ENTER"},       {27, "ESC"},
    {32, "SPACE"},       {272, "SHIFT"},      {273, "CTRL"},       {274, "ALT"},        {275, "PAUSE"},
    {276, "CAPS"},       {289, "PAGEUP"},     {290, "PAGEDOWN"},   {291, "END"},        {292, "HOME"},
    {293, "L-ARROW"},    {294, "U-ARROW"},    {295, "R-ARROW"},    {296, "D-ARROW"},    {301, "INS"},
    {302, "DEL"},        {362, "MULT"},       {363, "ADD"},        {364, "NUMENT"},     {365, "SUB"},
    {366, "NUMDEL"},     {367, "DEV"},        {400, "NUMLOCK"},    {401, "SCROLLLOCK"}, {416, "L-SHIFT"},
    {417, "R-SHIFT"},    {418, "L-ALT"},      {419, "R-ALT"},      {420, "L-CTRL"},     {421, "R-CTRL"},
    {422, "L-WIN"},      {423, "R-WIN"},      {424, "APPS"},       {425, "LMB"},        {426, "RMB"},
    {427, "MMB"},        {430, "WHEEL UP"},   {431, "WHEEL DOWN"},
};

// One row of a binding screen. pcItem names the menu item and is the stem of its part names
// ("Forward.Text", "Forward.Value"); uWord is the row's index into m_aiBindings.
struct Binding
{
    const char* pcItem;
    u32 uWord;
};
constexpr Binding MOVE_BINDINGS[] = {{"Forward", 5},     {"Backward", 6}, {"StrafeLeft", 7},
                                     {"StrafeRight", 8}, {"Lean", 27},    {"Posture", 30}};
constexpr Binding SHOOT_BINDINGS[] = {{"FirePrimary", 25}, {"NextWeapon", 14}, {"PreviousWeapon", 13},
                                      {"Reload", 29},      {"Grenades", 18},   {"Zoom", 38}};
constexpr Binding INTERACT_BINDINGS[] = {{"Action", 32}, {"Pause", 39}};

// Gives an empty string, not null, when the layout, the root or the text is missing. The type test
// must come before the cast, because GetPageText is called through Tevra_UI_Root while the layout
// hands out a plain element.
const char16_t* PageText(const Tevra_UI_Layout* pxLayout, s32 iTextID)
{
    const Tevra_UI_Element* pxRoot = pxLayout ? pxLayout->GetRoot() : nullptr;
    if (!pxRoot || pxRoot->GetType() != Tevra_UI_Element::TYPE_ROOT)
        return u"";
    const char16_t* pwcText = static_cast<const Tevra_UI_Root*>(pxRoot)->GetPageText(iTextID);
    return pwcText ? pwcText : u"";
}

// Marks the profile before calling the hook, so the hook runs with the change already noted. The
// hook is optional; without one, the mark is all that happens.
void SaveSettings()
{
    GLYNT_Core_Data::Get().MarkProfileChanged();
    if (GLYNT_FE_ScreenList::GetHooks().pfnSaveSettingsIfChanged)
        GLYNT_FE_ScreenList::GetHooks().pfnSaveSettingsIfChanged();
}

// 5: the controls screen.
class Screen_Controls : public GLYNT_FE_MenuScreen
{
public:
    Screen_Controls() : GLYNT_FE_MenuScreen("ControlsMenu", "menu") {}

    // While the question is open, the call ends before the menu choices are looked at, so no
    // screen is opened and nothing is reset behind the box. Otherwise at most one choice is acted
    // on per call, and back is tested first.
    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        // Set again on each call, because the flag is changed by the screens pushed on top of this
        // one as well as by the branches below.
        m_xMenu.SetItemEnabled("Apply", s_xWorking.bUnapplied);
        if (m_bAsked)
        {
            if (GLYNT_FE::GetMessageBoxAnswer() == GLYNT_FE::MESSAGE_BOX_OPEN)
                return;
            // Yes writes the same record "Apply" writes: the current profile's.
            if (GLYNT_FE::GetMessageBoxAnswer() == 1)
                GLYNT_FE_ControlScreens::Apply();
            // Any answer but 1 skips Apply and still comes here. The edited values then stay in
            // s_xWorking with the flag down, until the next BeginEditing overwrites them.
            s_xWorking.bUnapplied = false;
            m_bAsked = false;
            SaveSettings();
            GLYNT_FE::PopScreen();
            return;
        }
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("back"))
        {
            if (s_xWorking.bUnapplied)
            {
                // Leaving is put off. The answer is read on later calls, which enter the branch
                // above until the box is closed.
                m_bAsked = true;
                GLYNT_FE::ShowMessageBoxYesNo(PageText(m_pxLayout, 103), PageText(m_pxLayout, 104));
                return;
            }
            SaveSettings();
            GLYNT_FE::PopScreen();
        }
        else if (m_xMenu.IsItemPressed("Look"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ControlScreens::SCREEN_LOOK);
        }
        else if (m_xMenu.IsItemPressed("Move"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ControlScreens::SCREEN_MOVE);
        }
        else if (m_xMenu.IsItemPressed("Shoot"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ControlScreens::SCREEN_SHOOT);
        }
        else if (m_xMenu.IsItemPressed("Interact"))
        {
            GLYNT_FE::PushScreen(GLYNT_FE_ControlScreens::SCREEN_INTERACT);
        }
        else if (m_xMenu.IsItemPressed("Apply") && s_xWorking.bUnapplied)
        {
            // Apply calls no save itself. SaveSettings has to follow it, so that the hook finds
            // the new values in core data.
            GLYNT_FE_ControlScreens::Apply();
            SaveSettings();
        }
        else if (m_xMenu.IsItemPressed("Defaults"))
        {
            // Defaults go straight into core data without waiting for "Apply". BeginEditing must
            // come after the resets: it copies the fresh values into the working copy, which drops
            // unapplied edits and lowers the flag.
            GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
            rxData.ResetControls(rxData.GetCurrentProfile());
            rxData.SetInvertMouse(0, false);
            rxData.SetLookSensitivity(0, 0.5f);
            GLYNT_FE_ControlScreens::BeginEditing();
            SaveSettings();
        }
    }

private:
    bool m_bAsked = false;
};

// 6: the look controls: invert mouse (a tick) and the look sensitivity (0.1 steps up to 1), into the working
// state the controls screen applies.
class Screen_Look : public GLYNT_FE_MenuScreen
{
public:
    static constexpr f32 STEP = 0.1f;

    Screen_Look() : GLYNT_FE_MenuScreen("LookControlsMenu", "menu") {}

    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        if (bFirstFrame)
            Refresh();
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("back"))
        {
            GLYNT_FE::PopScreen();
            return;
        }
        // A reference, so the steps below change the working copy itself; Changed then raises the
        // flag and updates the parts.
        f32& rfSensitivity = s_xWorking.fLookSensitivity;
        if (m_xMenu.IsPartClicked("InvertMouse.Tick") || m_xMenu.IsItemPressed("InvertMouse"))
        {
            s_xWorking.bInvertMouse = !s_xWorking.bInvertMouse;
            Changed();
        }
        else if ((m_xMenu.IsPartClicked("MouseSensitivity.Right") ||
                  m_xMenu.IsItemActivatedBy("MouseSensitivity", GLYNT_FE::ACTION_RIGHT)) &&
                 rfSensitivity < 1.0f - 0.001f)
        {
            // The last step is cut to 1: from 0.95 the result is 1, not 1.05. The 0.001 in the
            // test above treats a value that float sums left just under 1, such as 0.9999, as
            // already full.
            rfSensitivity = rfSensitivity + STEP > 1.0f ? 1.0f : rfSensitivity + STEP;
            Changed();
        }
        else if ((m_xMenu.IsPartClicked("MouseSensitivity.Left") ||
                  m_xMenu.IsItemActivatedBy("MouseSensitivity", GLYNT_FE::ACTION_LEFT)) &&
                 rfSensitivity > STEP + 0.001f)
        {
            // From 0.5 the steps go 0.4, 0.3, 0.2, 0.1, and there the test above fails, so they
            // stop short of 0. Its 0.001 margin absorbs the drift of repeated subtraction.
            rfSensitivity -= STEP;
            Changed();
        }
    }

private:
    void Changed()
    {
        s_xWorking.bUnapplied = true;
        Refresh();
    }
    void Refresh()
    {
        m_xMenu.SetPartText("InvertMouse.Tick", s_xWorking.bInvertMouse ? "[X]" : "[ ]");
        char acValue[16];
        // Shown in tenths: 0.5 gives 5 and 1 gives 10. Adding 0.5 before the cast rounds to the
        // nearest number, so a value that drifted just below 0.3 shows as 3 and not as 2.
        Tevra_String::Printf(acValue, "%d", sizeof(acValue), true,
                             static_cast<s32>(s_xWorking.fLookSensitivity * 10.0f + 0.5f));
        m_xMenu.SetPartText("MouseSensitivity.Value", acValue);
        m_xMenu.SetPartEnabled("MouseSensitivity.Right", s_xWorking.fLookSensitivity < 1.0f - 0.001f);
        m_xMenu.SetPartEnabled("MouseSensitivity.Left", s_xWorking.fLookSensitivity > 0.001f);
    }
};

// 7, 8, 9: a list of actions, each showing its key; choosing one captures the next key pressed.
class Screen_Bindings : public GLYNT_FE_MenuScreen
{
public:
    Screen_Bindings(const char* pcPage, const Binding* pxBindings, u32 uCount)
        : GLYNT_FE_MenuScreen(pcPage, "menu"), m_pxBindings(pxBindings), m_uCount(uCount)
    {
    }

    void HandleInput(bool bFirstFrame) override
    {
        // During a capture the base menu handling and the back test are both skipped, so an arrow
        // key is taken as the key to bind and not as a menu command.
        if (m_iCapturing >= 0)
        {
            Capture();
            return;
        }
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        if (bFirstFrame)
            Refresh();
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("back"))
        {
            GLYNT_FE::PopScreen();
            return;
        }
        for (u32 u = 0; u < m_uCount; ++u)
        {
            char acText[48];
            char acValue[48];
            Tevra_String::Printf(acText, "%s.Text", sizeof(acText), true, m_pxBindings[u].pcItem);
            Tevra_String::Printf(acValue, "%s.Value", sizeof(acValue), true, m_pxBindings[u].pcItem);
            if (m_xMenu.IsItemPressed(m_pxBindings[u].pcItem) || m_xMenu.IsPartClicked(acText) ||
                m_xMenu.IsPartClicked(acValue))
            {
                // The capture waits over the frames that follow, so the rest of the game (a network game too)
                // goes on while the player chooses.
                m_iCapturing = static_cast<s32>(u);
                m_xMenu.SetPartText(acValue, "...");
                // Capture must not run in this same call: the key or button that chose the row is
                // still newly pressed and would be bound at once.
                return;
            }
        }
    }

private:
    void Refresh()
    {
        for (u32 u = 0; u < m_uCount; ++u)
        {
            char acPart[48];
            char acName[32];
            Tevra_String::Printf(acPart, "%s.Value", sizeof(acPart), true, m_pxBindings[u].pcItem);
            // Read from the working copy, so unapplied keys show too, including one that a swap
            // made on another binding screen has changed.
            GLYNT_FE_ControlScreens::GetKeyName(s_xWorking.xBindings.m_aiBindings[m_pxBindings[u].uWord], acName,
                                                sizeof(acName));
            m_xMenu.SetPartText(acPart, acName);
        }
    }

    // Tried once per HandleInput call while a row waits. When no key is newly pressed, it changes
    // nothing and the row goes on waiting.
    void Capture()
    {
        // Escape ends the capture and keeps the old key; Refresh puts the key's name back in place
        // of the dots. The scan below skips Escape too, so it can't be bound here.
        if (Tevra_Input::IsKeyNewlyPressed(Tevra_Input::KEY_ESCAPE))
        {
            m_iCapturing = -1;
            Refresh();
            return;
        }
        // Scanned from the highest code down, which settles ties: if 416 (L-SHIFT) and 272 (SHIFT)
        // are both newly pressed in one frame, 416 is bound.
        for (s32 iCode = static_cast<s32>(Tevra_Input::NUM_KEYS) - 1; iCode >= 0; --iCode)
        {
            if (iCode == Tevra_Input::KEY_ESCAPE || !Tevra_Input::IsKeyNewlyPressed(static_cast<u32>(iCode)))
                continue;
            GLYNT_FE_ControlScreens::Bind(s_xWorking.xBindings, m_pxBindings[m_iCapturing].uWord, iCode);
            s_xWorking.bUnapplied = true;
            m_iCapturing = -1;
            // Every row is rewritten, not just the captured one, since Bind may have given the old
            // key to another row of this page.
            Refresh();
            Tevra_Sound_System::PlayOneShotSound(SOUND_CAPTURED, 1.0f);
            return;
        }
    }

    // Points at one of the constant tables above, which outlive the screen; it isn't owned.
    const Binding* m_pxBindings;
    u32 m_uCount;
    // Index of the row waiting for a key, or -1 when none is. It indexes m_pxBindings and is not a
    // word of m_aiBindings.
    s32 m_iCapturing = -1;
};
} // namespace

// Each call allocates a new screen. The binding screens are one class given different pages and
// tables.
GLYNT_FE_Screen* GLYNT_FE_ControlScreens::Make(s32 iID)
{
    switch (iID)
    {
    case SCREEN_CONTROLS:
        return TEVRA_NEW Screen_Controls();
    case SCREEN_LOOK:
        return TEVRA_NEW Screen_Look();
    case SCREEN_MOVE:
        return TEVRA_NEW Screen_Bindings("MoveControlsMenu", MOVE_BINDINGS, std::size(MOVE_BINDINGS));
    case SCREEN_SHOOT:
        return TEVRA_NEW Screen_Bindings("ShootControlsMenu", SHOOT_BINDINGS, std::size(SHOOT_BINDINGS));
    case SCREEN_INTERACT:
        return TEVRA_NEW Screen_Bindings("InteractControlsMenu", INTERACT_BINDINGS, std::size(INTERACT_BINDINGS));
    default:
        return nullptr;
    }
}

// Overwrites the whole working copy, so unapplied edits are lost. The bindings come from the
// current profile and the two mouse values from the settings of player 0, matching what Apply
// writes.
void GLYNT_FE_ControlScreens::BeginEditing()
{
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    s_xWorking.xBindings = rxData.GetProfileControls();
    const GLYNT_PlayerSettings& rxSettings = rxData.GetPlayerSettings(0);
    s_xWorking.bInvertMouse = rxSettings.m_bInvertY != 0;
    s_xWorking.fLookSensitivity = rxSettings.m_fLookSensitivity;
    s_xWorking.bUnapplied = false;
}

// Refers to the live working copy, not a snapshot: later binds show through the reference.
const GLYNT_ControlBindings& GLYNT_FE_ControlScreens::GetWorking()
{
    return s_xWorking.xBindings;
}

bool GLYNT_FE_ControlScreens::GetWorkingInvertMouse()
{
    return s_xWorking.bInvertMouse;
}

f32 GLYNT_FE_ControlScreens::GetWorkingLookSensitivity()
{
    return s_xWorking.fLookSensitivity;
}

bool GLYNT_FE_ControlScreens::HasUnappliedChanges()
{
    return s_xWorking.bUnapplied;
}

void GLYNT_FE_ControlScreens::Apply()
{
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    rxData.SetProfileControls(s_xWorking.xBindings);
    rxData.SetInvertMouse(0, s_xWorking.bInvertMouse);
    rxData.SetLookSensitivity(0, s_xWorking.fLookSensitivity);
    s_xWorking.bUnapplied = false;
}

void GLYNT_FE_ControlScreens::GetKeyName(s32 iCode, char* pcBuffer, u32 uSize)
{
    if (!pcBuffer || uSize == 0)
        return;
    for (const KeyName& rxName : KEY_NAMES)
        if (rxName.iCode == iCode)
        {
            Tevra_String::Printf(pcBuffer, "%s", uSize, true, rxName.pcName);
            return;
        }
    // Outside the table, names are worked out from ranges: 355 gives "NUM3", 372 gives "F5" (368
    // is "F1"), and 114, a small r, gives "R". A code in none of them, such as 300 or a negative
    // one, gives "UNKNOWN".
    if (iCode >= 352 && iCode <= 361)
        Tevra_String::Printf(pcBuffer, "NUM%d", uSize, true, iCode - 352);
    else if (iCode >= 368 && iCode <= 383)
        Tevra_String::Printf(pcBuffer, "F%d", uSize, true, iCode - 367);
    else if (iCode > 0 && iCode < 256)
        Tevra_String::Printf(pcBuffer, "%c", uSize, true,
                             static_cast<char>(iCode >= 'a' && iCode <= 'z' ? iCode - 'a' + 'A' : iCode));
    else
        Tevra_String::Printf(pcBuffer, "UNKNOWN", uSize, true);
}

// For example, if word 5 holds 119 and word 6 holds 115, binding 115 to word 5 leaves 115 in word
// 5 and 119 in word 6, and returns 6. A result of -1 means that no searched word held the key, or
// that uWord was out of range and nothing changed.
s32 GLYNT_FE_ControlScreens::Bind(GLYNT_ControlBindings& rxBindings, u32 uWord, s32 iKey)
{
    if (uWord >= GLYNT_NUM_CONTROL_BINDINGS)
        return -1;
    // Saved before the search, since the word that gives up the key receives this one.
    const s32 iOld = rxBindings.m_aiBindings[uWord];
    s32 iGaveUp = -1;
    // The first holder found gives the key up and the search stops, so the order matters if
    // several words share a key. Words 0, 3 and 31 are not in the order and keep their keys.
    for (const u32 uOther : SWAP_ORDER)
        if (uOther != uWord && rxBindings.m_aiBindings[uOther] == iKey)
        {
            rxBindings.m_aiBindings[uOther] = iOld;
            iGaveUp = static_cast<s32>(uOther);
            break;
        }
    rxBindings.m_aiBindings[uWord] = iKey;
    return iGaveUp;
}
