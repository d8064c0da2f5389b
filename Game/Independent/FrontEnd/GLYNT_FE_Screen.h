#pragma once
// A front-end screen and its menu. Each screen draws one UI layout, found by its page name, and plays a 0.2 s
// enter and leave transition; a menu screen turns the groups under its layout's menu element into items chosen
// with the arrow keys, Enter, Escape and the mouse. Each child element of an item is a part, named
// "<item>.<child>" (the Text of the item Start is Start.Text).

#include "Independent/Core/Tevra_Types.h"

class Tevra_UI_Element;
class Tevra_UI_Layout;

class GLYNT_FE_Screen
{
public:
    static constexpr f32 TRANSITION_SPEED = 5.0f;

    explicit GLYNT_FE_Screen(const char* pcPage);
    virtual ~GLYNT_FE_Screen() = default;
    GLYNT_FE_Screen(const GLYNT_FE_Screen&) = delete;
    GLYNT_FE_Screen& operator=(const GLYNT_FE_Screen&) = delete;

    // The screen's own logic, one frame.
    virtual void HandleInput(bool bFirstFrame);
    // Drawing after the layout.
    virtual void DrawExtra() {}

    // False when a leave transition has just finished; otherwise advances a running transition, handles input
    // and returns true.
    bool Update(bool bFirstFrame);
    void Draw();
    void BeginEnter();
    void BeginLeave();
    bool IsInTransition() const { return m_bTransitionActive; }
    f32 GetTransitionLevel() const { return m_fTransitionLevel; }
    Tevra_UI_Layout* GetLayout() const { return m_pxLayout; }

protected:
    Tevra_UI_Layout* m_pxLayout = nullptr;
    bool m_bTransitionActive = false;
    f32 m_fTransitionLevel = 0.0f;
    f32 m_fTransitionSpeed = TRANSITION_SPEED;
};

class GLYNT_FE_Menu
{
public:
    static constexpr u32 MAX_ITEMS = 15;
    static constexpr u32 MAX_PARTS = 128;
    static constexpr u32 NORMAL_COLOUR = 0x04D039;
    static constexpr u32 SELECTED_COLOUR = 0xFFFFFF;

    enum eExitCode : s32
    {
        EXIT_NONE = 0,
        EXIT_ACTIVE = 1,
        EXIT_PAST_LAST = 2,
        EXIT_BEFORE_FIRST = 3,
    };

    // The groups under the menu element become items (at most 15), their children parts. A missing layout or
    // element leaves the menu empty.
    void Build(Tevra_UI_Layout* pxLayout, Tevra_UI_Element* pxMenuElement, bool bColouringOn);
    // One frame of keys, mouse and colouring.
    void Update();

    void ChangeSelection(s32 iDelta);
    void SetSelection(u32 uIndex);
    // Position 1 selects the last item, 2 the first.
    void Activate(bool bActive, s32 iPosition);

    // The selected item pressed this frame (Enter or a click) while it did not move, or -1.
    s32 GetPressedItem() const;
    bool IsItemPressed(const char* pcName) const;
    bool IsItemActivatedBy(const char* pcName, s32 iAction) const;
    // The hovered part clicked this frame, or -1.
    s32 GetClickedPart() const;
    bool IsPartClicked(const char* pcName) const;
    bool IsAnyItemClicked() const;
    void SetItemEnabled(const char* pcName, bool bEnabled);
    void SetPartEnabled(const char* pcName, bool bEnabled);
    bool IsPartEnabled(const char* pcName) const;
    bool IsItemEnabled(const char* pcName) const;
    void SetPartText(const char* pcName, const char* pcText);
    void SetPartText(const char* pcName, const char16_t* pwcText);
    void SetPartColour(const char* pcName, u32 uRGB);
    Tevra_UI_Element* GetPartElement(const char* pcName) const;
    Tevra_UI_Element* GetPartElement(s32 iPart) const;

    u32 GetItemCount() const { return m_uItemCount; }
    u32 GetPartCount() const { return m_uPartCount; }
    s32 GetSelected() const { return m_iSelected; }
    const char* GetSelectedName() const;
    s32 GetHoveredPart() const { return m_iHoveredPart; }
    bool IsActive() const { return m_bActive; }
    s32 GetExitCode() const { return m_iExitCode; }
    void SetLeaveAtTop(bool bLeave) { m_bLeaveAtTop = bLeave; }
    void SetLeaveAtBottom(bool bLeave) { m_bLeaveAtBottom = bLeave; }
    f32 GetHighlight(u32 uItem) const { return uItem < m_uItemCount ? m_axItems[uItem].fHighlight : 0.0f; }

private:
    struct Item
    {
        Tevra_UI_Element* pxElement = nullptr;
        u32 uNameHash = 0;
        f32 fHighlight = 0.0f;
        bool bEnabled = true;
    };
    struct Part
    {
        Tevra_UI_Element* pxElement = nullptr;
        u32 uNameHash = 0;
        u32 uItem = 0;
        bool bEnabled = true;
        bool bSelectable = true;
    };
    s32 FindItem(const char* pcName) const;
    s32 FindPart(const char* pcName) const;

    Item m_axItems[MAX_ITEMS];
    u32 m_uItemCount = 0;
    Part m_axParts[MAX_PARTS];
    u32 m_uPartCount = 0;
    s32 m_iSelected = 0;
    s32 m_iHoveredPart = -1;
    bool m_bColouringOn = true;
    bool m_bMovedThisFrame = false;
    bool m_bActive = false;
    s32 m_iExitCode = EXIT_NONE;
    bool m_bLeaveAtTop = false;
    bool m_bLeaveAtBottom = false;
};

// A screen with a menu built from its layout's menu element.
class GLYNT_FE_MenuScreen : public GLYNT_FE_Screen
{
public:
    GLYNT_FE_MenuScreen(const char* pcPage, const char* pcMenuElement, bool bColouringOn = true);
    void HandleInput(bool bFirstFrame) override;
    GLYNT_FE_Menu& GetMenu() { return m_xMenu; }

protected:
    GLYNT_FE_Menu m_xMenu;
};
