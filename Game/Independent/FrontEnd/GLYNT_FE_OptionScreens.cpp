/*
 * Lets the player change graphics and HUD options on two screens built on one base class,
 * Screen_Settings. The base runs each call: Read loads core data into the subclass's members, Step
 * changes them from input, Refresh shows them, and Write stores them once the player applies.
 * Until then the edits live in the screen object alone, apart from "Defaults", which goes to core
 * data at once. Make creates the screens, and the other public functions look into a graphics
 * screen's mode list or replace it.
 */
#include "Game/Independent/FrontEnd/GLYNT_FE_OptionScreens.h"

#include "Game/Independent/FrontEnd/GLYNT_FE.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_Screen.h"
#include "Game/Independent/FrontEnd/GLYNT_FE_ScreenList.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_SaveData.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/UI/Tevra_UI_Element.h"
#include "Independent/UI/Tevra_UI_Layout.h"
#include "PC/Rendering/Tevra_GL.h"

namespace
{
// The root is cast only after its type is checked, and a missing layout, root or text yields an
// empty string, so the message box is given no null text.
const char16_t* OptionPageText(const Tevra_UI_Layout* pxLayout, s32 iTextID)
{
    const Tevra_UI_Element* pxRoot = pxLayout ? pxLayout->GetRoot() : nullptr;
    if (!pxRoot || pxRoot->GetType() != Tevra_UI_Element::TYPE_ROOT)
        return u"";
    const char16_t* pwcText = static_cast<const Tevra_UI_Root*>(pxRoot)->GetPageText(iTextID);
    return pwcText ? pwcText : u"";
}

// Whether the item's "Right" (or "Left") part was clicked, or the arrow pressed while the item is selected.
bool IsStepped(GLYNT_FE_Menu& rxMenu, const char* pcItem, bool bRight)
{
    char acPart[48];
    Tevra_String::Printf(acPart, bRight ? "%s.Right" : "%s.Left", sizeof(acPart), true, pcItem);
    return rxMenu.IsPartClicked(acPart) ||
           rxMenu.IsItemActivatedBy(pcItem, bRight ? GLYNT_FE::ACTION_RIGHT : GLYNT_FE::ACTION_LEFT);
}

// Enables or disables the two arrow parts that IsStepped listens to. The screens pass the limits
// of the value, so an arrow goes dead at its end of the range.
void SetArrows(GLYNT_FE_Menu& rxMenu, const char* pcItem, bool bLeft, bool bRight)
{
    char acPart[48];
    Tevra_String::Printf(acPart, "%s.Left", sizeof(acPart), true, pcItem);
    rxMenu.SetPartEnabled(acPart, bLeft);
    Tevra_String::Printf(acPart, "%s.Right", sizeof(acPart), true, pcItem);
    rxMenu.SetPartEnabled(acPart, bRight);
}

// The pattern both screens share: read on the first frame and after "Defaults", step, apply, ask on leaving.
class Screen_Settings : public GLYNT_FE_MenuScreen
{
public:
    explicit Screen_Settings(const char* pcPage) : GLYNT_FE_MenuScreen(pcPage, "menu") {}

    // The order matters: the open question comes first, then defaults and reading, then the steps,
    // then leaving or applying. As Step runs before the back test, a value changed in the same
    // call as back still brings up the question.
    void HandleInput(bool bFirstFrame) override
    {
        GLYNT_FE_MenuScreen::HandleInput(bFirstFrame);
        if (m_bAsked)
        {
            if (GLYNT_FE::GetMessageBoxAnswer() == GLYNT_FE::MESSAGE_BOX_OPEN)
                return;
            // Only 1 applies the edits. Any other answer leaves core data as it is, and the edits
            // go no further than this screen's members.
            if (GLYNT_FE::GetMessageBoxAnswer() == 1)
                Apply();
            m_bAsked = false;
            m_bChanged = false;
            GLYNT_FE::PopScreen();
            return;
        }
        const bool bDefaults = m_xMenu.IsItemPressed("Defaults");
        // SetDefaults writes into core data, so it must run before the Read below, which brings
        // the defaults into the members.
        if (bDefaults)
            SetDefaults();
        // Back from a screen of its own (the colour selector) the working values stay.
        const bool bReturning = bFirstFrame && m_bChildOpen;
        // Taken down once the return has been noted, so that a later first frame without a child
        // in between reads core data again.
        if (bFirstFrame)
            m_bChildOpen = false;
        // Skipped on the return from a child screen. Reading then would discard the unapplied
        // edits and lower m_bChanged, and leaving would no longer ask.
        if ((bFirstFrame && !bReturning) || bDefaults)
        {
            m_bChanged = false;
            m_xMenu.SetItemEnabled("Apply", false);
            Read();
            Refresh();
        }
        // A step raises the flag even if a later one brings the value back to where it began;
        // nothing is compared with core data.
        if (Step())
        {
            m_bChanged = true;
            m_xMenu.SetItemEnabled("Apply", true);
            Refresh();
        }
        if (GLYNT_FE::IsActionPressed(GLYNT_FE::ACTION_BACK) || m_xMenu.IsItemPressed("back"))
        {
            if (m_bChanged)
            {
                m_bAsked = true;
                GLYNT_FE::ShowMessageBoxYesNo(OptionPageText(m_pxLayout, 103), OptionPageText(m_pxLayout, 104));
            }
            else
            {
                GLYNT_FE::PopScreen();
            }
        }
        else if (m_xMenu.IsItemPressed("Apply") && m_bChanged)
        {
            Apply();
        }
    }

protected:
    // Puts the defaults into core data, not into the members; the base calls Read straight after
    // it.
    virtual void SetDefaults() = 0;
    // Loads the members from core data. It runs before Step in the same call, so Step works on
    // values that are already loaded.
    virtual void Read() = 0;
    // The frame's steps; true when a value changed.
    virtual bool Step() = 0;
    virtual void Refresh() = 0;
    // Stores the members in core data. The base's Apply does the marking and saving afterwards, so
    // an override needs to do neither.
    virtual void Write() = 0;

    // Use this rather than a bare PushScreen for a screen that returns here: without the mark, the
    // first frame after the return would read core data again and lose the edits.
    void OpenChild(s32 iScreen)
    {
        m_bChildOpen = true;
        GLYNT_FE::PushScreen(iScreen);
    }

private:
    void Apply()
    {
        // Write has to come before the mark and the hook, so that the hook finds the new values in
        // core data.
        Write();
        m_bChanged = false;
        m_xMenu.SetItemEnabled("Apply", false);
        GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        rxData.MarkChanged();
        if (GLYNT_FE_ScreenList::GetHooks().pfnSaveSettingsIfChanged)
            GLYNT_FE_ScreenList::GetHooks().pfnSaveSettingsIfChanged();
    }

    bool m_bChanged = false;
    bool m_bAsked = false;
    bool m_bChildOpen = false;
};

// 10: graphics.
class Screen_Graphics : public Screen_Settings
{
public:
    Screen_Graphics() : Screen_Settings("GraphicsOptionsMenu")
    {
        // The display's modes, as the render device lists them; without any, the present size alone.
        const u32 uCount = Tevra_Direct3D::GetAdapterModeCount();
        // Stops at MAX_MODES, the size of m_axModes, and leaves out modes with a zero width or
        // height.
        for (u32 u = 0; u < uCount && m_uModes < GLYNT_FE_OptionScreens::MAX_MODES; ++u)
        {
            const Tevra_Direct3D::VideoMode xMode = Tevra_Direct3D::GetVideoMode(u);
            if (xMode.uWidth != 0 && xMode.uHeight != 0)
                m_axModes[m_uModes++] = {xMode.uWidth, xMode.uHeight};
        }
        const u32 uWidth = static_cast<u32>(Tevra_Render::GetScreenWidth());
        const u32 uHeight = static_cast<u32>(Tevra_Render::GetScreenHeight());
        // Keeps the list from being empty after construction, so index 0, which Read falls back
        // on, is a real entry.
        if (m_uModes == 0)
            m_axModes[m_uModes++] = {uWidth, uHeight};
        m_uCurrentWidth = uWidth;
        m_uCurrentHeight = uHeight;
    }

    // Replaces the list, cutting it at MAX_MODES. m_iChosen is left alone: the next Read, on a
    // first frame or after "Defaults", matches it to the new list and size, so call this before
    // the screen's first frame.
    void SetModes(const GLYNT_FE_OptionScreens::DisplayMode* pxModes, u32 uCount, u32 uWidth, u32 uHeight)
    {
        m_uModes = 0;
        for (u32 u = 0; u < uCount && m_uModes < GLYNT_FE_OptionScreens::MAX_MODES; ++u)
            m_axModes[m_uModes++] = pxModes[u];
        m_uCurrentWidth = uWidth;
        m_uCurrentHeight = uHeight;
    }
    u32 GetModeCount() const { return m_uModes; }
    GLYNT_FE_OptionScreens::DisplayMode GetMode(u32 uIndex) const
    {
        // An index past the end gives 0 by 0 instead of reading beyond the filled entries.
        return uIndex < m_uModes ? m_axModes[uIndex] : GLYNT_FE_OptionScreens::DisplayMode{0, 0};
    }
    s32 GetChosen() const { return m_iChosen; }

protected:
    void SetDefaults() override { GLYNT_Core_Data::Get().SetGraphicsDefaults(); }

    void Read() override
    {
        const GLYNT_DisplayOptions& rxDisplay = GLYNT_Core_Data::Get().GetDisplayOptions();
        // The last mode of the present screen's size.
        m_iChosen = 0;
        // The loop runs on after a match, so the last one wins. If no mode has the present size,
        // index 0 stays chosen.
        for (u32 u = 0; u < m_uModes; ++u)
            if (m_axModes[u].uWidth == m_uCurrentWidth && m_axModes[u].uHeight == m_uCurrentHeight)
                m_iChosen = static_cast<s32>(u);
        m_bShaderQuality = rxDisplay.m_uShaderQuality != 0;
        m_bShadows = rxDisplay.m_uShadows != 0;
        // Turned into whole steps with rounding, then held to 1 to 10: 0.75 gives 8, while 0 gives
        // 0 and is raised to 1.
        const s32 iBrightness = static_cast<s32>(rxDisplay.m_fBrightness * 10.0f + 0.5f);
        m_iBrightness = iBrightness < 1 ? 1 : (iBrightness > 10 ? 10 : iBrightness);
        // Shader quality can't be changed during a game. Step asks the menu for this state, so
        // disabling the item here also blocks its arrows there.
        m_xMenu.SetItemEnabled("ShaderQuality", !GLYNT_FE::IsInGame());
    }

    bool Step() override
    {
        bool bChanged = false;
        // The list may hold one size several times, so a step moves by size and not by index. With
        // 800x600 at 0 and 1 and 1024x768 at 2 and 3, right from 1 goes to 2, and left from 3
        // passes over 2 and lands on 1.
        if (IsStepped(m_xMenu, "Resolution", true) && m_iChosen + 1 < static_cast<s32>(m_uModes))
        {
            // The first later mode of another size.
            for (u32 u = static_cast<u32>(m_iChosen) + 1; u < m_uModes; ++u)
                if (!SameSize(u, static_cast<u32>(m_iChosen)))
                {
                    m_iChosen = static_cast<s32>(u);
                    bChanged = true;
                    break;
                }
        }
        else if (IsStepped(m_xMenu, "Resolution", false) && m_iChosen > 0)
        {
            // The last mode of the size before this one; nothing at the first size.
            s32 iBefore = -1;
            for (s32 i = m_iChosen - 1; i >= 0; --i)
                if (!SameSize(static_cast<u32>(i), static_cast<u32>(m_iChosen)))
                {
                    iBefore = i;
                    break;
                }
            if (iBefore >= 0)
            {
                m_iChosen = iBefore;
                bChanged = true;
            }
        }
        if (m_xMenu.IsItemEnabled("ShaderQuality"))
        {
            // Two states on a pair of arrows: right turns it on and left turns it off. Stepping
            // towards the state it already has doesn't count as a change.
            if (IsStepped(m_xMenu, "ShaderQuality", true) && !m_bShaderQuality)
                bChanged = m_bShaderQuality = true;
            else if (IsStepped(m_xMenu, "ShaderQuality", false) && m_bShaderQuality)
            {
                m_bShaderQuality = false;
                bChanged = true;
            }
        }
        if (m_xMenu.IsPartClicked("Shadows.Tick") || m_xMenu.IsItemPressed("Shadows"))
        {
            m_bShadows = !m_bShadows;
            bChanged = true;
        }
        if (IsStepped(m_xMenu, "Brightness", true) && m_iBrightness < 10)
        {
            ++m_iBrightness;
            bChanged = true;
        }
        else if (IsStepped(m_xMenu, "Brightness", false) && m_iBrightness > 1)
        {
            --m_iBrightness;
            bChanged = true;
        }
        return bChanged;
    }

    void Refresh() override
    {
        char acValue[32];
        const GLYNT_FE_OptionScreens::DisplayMode xMode = GetMode(static_cast<u32>(m_iChosen));
        Tevra_String::Printf(acValue, "%ux%u", sizeof(acValue), true, xMode.uWidth, xMode.uHeight);
        m_xMenu.SetPartText("Resolution.Value", acValue);
        SetArrows(m_xMenu, "Resolution", m_iChosen > 0, m_iChosen + 1 < static_cast<s32>(m_uModes));
        m_xMenu.SetPartText("ShaderQuality.Value", OptionPageText(m_pxLayout, m_bShaderQuality ? 99 : 101));
        SetArrows(m_xMenu, "ShaderQuality", m_bShaderQuality, !m_bShaderQuality);
        m_xMenu.SetPartText("Shadows.Tick", m_bShadows ? "[X]" : "[ ]");
        Tevra_String::Printf(acValue, "%d", sizeof(acValue), true, m_iBrightness);
        m_xMenu.SetPartText("Brightness.Value", acValue);
        SetArrows(m_xMenu, "Brightness", m_iBrightness > 1, m_iBrightness < 10);
    }

    void Write() override
    {
        GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        const GLYNT_DisplayOptions& rxDisplay = rxData.GetDisplayOptions();
        const GLYNT_FE_OptionScreens::DisplayMode xMode = GetMode(static_cast<u32>(m_iChosen));
        // The mode is set as a whole, so the refresh rate, sync and anti-aliasing, which this page
        // doesn't offer, are passed back with their present values.
        rxData.SetDisplayMode(xMode.uWidth, xMode.uHeight, rxDisplay.m_uRefreshRate, rxDisplay.m_bSync != 0,
                              rxDisplay.m_uAntiAliasing);
        rxData.SetShaderQuality(m_bShaderQuality);
        rxData.SetShadows(m_bShadows);
        // The reverse of the scaling in Read: step 8 is stored as 0.8.
        rxData.SetBrightness(static_cast<f32>(m_iBrightness) * 0.1f);
    }

private:
    // Both indices must be below m_uModes; unlike GetMode, this checks no range.
    bool SameSize(u32 uA, u32 uB) const
    {
        return m_axModes[uA].uWidth == m_axModes[uB].uWidth && m_axModes[uA].uHeight == m_axModes[uB].uHeight;
    }

    GLYNT_FE_OptionScreens::DisplayMode m_axModes[GLYNT_FE_OptionScreens::MAX_MODES] = {};
    u32 m_uModes = 0;
    // The size Read looks for in the list. It is taken at construction or from SetModes, and a
    // step in the menu doesn't alter it.
    u32 m_uCurrentWidth = 0;
    u32 m_uCurrentHeight = 0;
    s32 m_iChosen = 0;
    bool m_bShaderQuality = false;
    bool m_bShadows = false;
    s32 m_iBrightness = 5;
};

// 12: game (the HUD of local player 0).
class Screen_Game : public Screen_Settings
{
public:
    Screen_Game() : Screen_Settings("GameOptionsMenu") {}

protected:
    void SetDefaults() override { GLYNT_Core_Data::Get().SetHUDDefaults(0); }

    void Read() override
    {
        const GLYNT_PlayerSettings& rxSettings = GLYNT_Core_Data::Get().GetPlayerSettings(0);
        // Brings the stored intensity to the menu's scale: 255 gives 10 and 102 gives 4.
        const s32 iLevel = static_cast<s32>(static_cast<f32>(rxSettings.m_uHUDIntensity) / 25.5f);
        m_iIntensity = iLevel > 10 ? 10 : iLevel;
        m_uColour = rxSettings.m_uHUDColour;
        // Drops a choice left from before this screen was opened, which Step would otherwise take
        // for its own. On the return from the selector Read is skipped, so the new choice survives
        // until Step collects it.
        GLYNT_FE_ScreenList::ClearChosenColour();
    }

    bool Step() override
    {
        bool bChanged = false;
        // A colour chosen in the selector this screen opened.
        if (GLYNT_FE_ScreenList::WasColourChosen())
        {
            // The top byte is forced to FF whatever the selector gave: 0x00123456 becomes
            // 0xFF123456. Refresh masks that byte off again for the menu part.
            m_uColour = 0xFF000000u | (GLYNT_FE_ScreenList::GetChosenColour() & 0x00FFFFFFu);
            // Cleared as soon as it is taken, or each later call would count the same choice as a
            // new change.
            GLYNT_FE_ScreenList::ClearChosenColour();
            bChanged = true;
        }
        // Steps stay within 1 to 10. A stored intensity under 25.5 is read as 0; right then leads
        // to 1, and left doesn't lead back to 0.
        if (IsStepped(m_xMenu, "HUDIntensity", true) && m_iIntensity < 10)
        {
            ++m_iIntensity;
            bChanged = true;
        }
        else if (IsStepped(m_xMenu, "HUDIntensity", false) && m_iIntensity > 1)
        {
            --m_iIntensity;
            bChanged = true;
        }
        // Opening the selector is no change in itself. If no colour is chosen there, m_bChanged
        // stays as it was.
        if (m_xMenu.IsPartClicked("HUDColor.ColorSelector") || m_xMenu.IsItemPressed("HUDColor"))
            OpenChild(GLYNT_FE_ScreenList::SCREEN_COLOR_SELECTOR);
        return bChanged;
    }

    void Refresh() override
    {
        char acValue[16];
        Tevra_String::Printf(acValue, "%d", sizeof(acValue), true, m_iIntensity);
        m_xMenu.SetPartText("HUDIntensity.Value", acValue);
        SetArrows(m_xMenu, "HUDIntensity", m_iIntensity > 1, m_iIntensity < 10);
        m_xMenu.SetPartColour("HUDColor.ColorSelector", m_uColour & 0x00FFFFFFu);
    }

    void Write() override
    {
        GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
        rxData.SetHUDIntensity(0, static_cast<u8>(static_cast<f32>(m_iIntensity) * 25.5f));
        rxData.SetHUDColour(0, m_uColour);
    }

private:
    s32 m_iIntensity = 0;
    u32 m_uColour = 0xFFFFFFFFu;
};
} // namespace

// Each call allocates a new screen, and an ID other than these two gives null. The graphics screen
// builds its mode list as it is constructed.
GLYNT_FE_Screen* GLYNT_FE_OptionScreens::Make(s32 iID)
{
    switch (iID)
    {
    case SCREEN_GRAPHICS:
        return TEVRA_NEW Screen_Graphics();
    case SCREEN_GAME:
        return TEVRA_NEW Screen_Game();
    default:
        return nullptr;
    }
}

// Here and in the functions below the cast is unchecked, so the pointer must be null or a screen
// that Make returned for SCREEN_GRAPHICS; a game screen must not be passed. Null counts as a list
// of no modes.
u32 GLYNT_FE_OptionScreens::GetModeCount(const GLYNT_FE_Screen* pxGraphics)
{
    return pxGraphics ? static_cast<const Screen_Graphics*>(pxGraphics)->GetModeCount() : 0;
}

GLYNT_FE_OptionScreens::DisplayMode GLYNT_FE_OptionScreens::GetMode(const GLYNT_FE_Screen* pxGraphics, u32 uIndex)
{
    return pxGraphics ? static_cast<const Screen_Graphics*>(pxGraphics)->GetMode(uIndex) : DisplayMode{0, 0};
}

// The result is an index for GetMode, and it follows the player's steps before they are applied.
// -1 stands for a null screen, since 0 is a valid index.
s32 GLYNT_FE_OptionScreens::GetChosenMode(const GLYNT_FE_Screen* pxGraphics)
{
    return pxGraphics ? static_cast<const Screen_Graphics*>(pxGraphics)->GetChosen() : -1;
}

void GLYNT_FE_OptionScreens::SetModes(GLYNT_FE_Screen* pxGraphics, const DisplayMode* pxModes, u32 uCount,
                                      u32 uCurrentWidth, u32 uCurrentHeight)
{
    if (pxGraphics)
        static_cast<Screen_Graphics*>(pxGraphics)->SetModes(pxModes, uCount, uCurrentWidth, uCurrentHeight);
}
