#pragma once
// GLYNT_HUDItem_MenuPage: the base of every in-game menu page and of the desktops. A page has a name, a screen-size
// class, a frame, a title and a footer (shown by its part flags), an open state, and the list of its child pages
// that are open: the front of that list is on top, takes the menu input and is the only one of its siblings that
// draws. Modal pages go in front of the others.
//
// Buttons drive pages through scripts: "Open <name>" and "Close <name>" open or close the first child page whose
// name contains <name> (ignoring case); "Close" closes the page itself.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_MenuPage : public GLYNT_HUDItem
{
public:
    using PageList = GLYNT_LinkList<GLYNT_HUDItem_MenuPage>;

    enum ePartFlags : u32
    {
        PART_FRAME = 1 << 0,
        PART_TITLE = 1 << 1,
        PART_FOOTER = 1 << 2,
    };
    static constexpr s32 LAYER_OPEN = 100;
    static constexpr s32 LAYER_OPEN_MODAL = 1000;

    // The draw pass now running (the game desktop sets it); a page draws only in the passes it takes part in.
    enum eDrawPass : s32
    {
        DRAW_PASS_ANY = 0,
        DRAW_PASS_FIRST = 1,
        DRAW_PASS_SECOND = 2,
    };
    static void SetDrawPass(s32 iPass);
    static s32 GetDrawPass();

    // The name is not copied: it must outlive the page.
    GLYNT_HUDItem_MenuPage(const char16_t* pwcName, GLYNT_HUDItem* pxParent, s32 iClass, u32 uPartFlags);
    ~GLYNT_HUDItem_MenuPage() override;

    virtual bool IsModal() const;
    virtual GLYNT_HUDItem_MenuPage* FindChildPage(const char16_t* pwcName);
    virtual bool DrawsInFirstPass() const;
    virtual bool DrawsInSecondPass() const;
    // Where the event-feed box goes while this page is the input root: 0 low, 1 high.
    virtual s32 GetMessageBoxPlacement() const;
    virtual bool MatchesName(const char16_t* pwcText) const;
    virtual void Close();
    virtual void Open();
    virtual void OpenChildPage(GLYNT_HUDItem_MenuPage* pxPage);
    virtual void CloseChildPage(GLYNT_HUDItem_MenuPage* pxPage);

    bool Draw() override;
    bool UpdateSelf() override;
    bool OnRectChanged() override;
    bool CanFocus() const override;
    bool Reset() override;
    bool EvaluateScript(const char16_t* pwcScript) override;
    GLYNT_HUDItem_MenuPage* AsPage() override;
    GLYNT_HUDItem* GetFocusTarget() override;
    GLYNT_HUDInputResult OnAccept() override;
    GLYNT_HUDInputResult OnAlternate() override;
    GLYNT_HUDInputResult OnExtra() override;
    GLYNT_HUDInputResult OnBack() override;
    GLYNT_HUDInputResult OnTab() override;
    GLYNT_HUDInputResult OnStart() override;
    GLYNT_HUDInputResult OnUp() override;
    GLYNT_HUDInputResult OnDown() override;
    GLYNT_HUDInputResult OnLeft() override;
    GLYNT_HUDInputResult OnRight() override;

    // Opens or closes a child page; a page that is not a child is reported and changes nothing.
    void SetChildPageOpen(GLYNT_HUDItem_MenuPage* pxPage, bool bOpen);
    void SetTitle(const char16_t* pwcText);
    void SetPartFlags(u32 uFlags);
    void AddPartFlags(u32 uMask) { SetPartFlags(m_uPartFlags | uMask); }
    void RemovePartFlags(u32 uMask) { SetPartFlags(m_uPartFlags & ~uMask); }
    void SetPartFlag(u32 uMask, bool bOn) { SetPartFlags(bOn ? (m_uPartFlags | uMask) : (m_uPartFlags & ~uMask)); }
    u32 GetPartFlags() const { return m_uPartFlags; }
    // The local y at which a stack of (iLast - iFirst + 1) rows, each fUnits unit heights tall, starts so that it
    // ends half a unit height above the footer.
    f32 GetStackTop(s32 iFirst, s32 iLast, f32 fUnits) const;
    // Closes every open child page that is not modal.
    void CloseNonModalChildPages();

    bool IsOpen() const { return m_bOpen; }
    s32 GetScreenClass() const { return m_iClass; }
    const char16_t* GetName() const { return m_pwcName; }
    const PageList& GetOpenPages() const { return m_xOpenPages; }
    // The page on top of the open list; null when none is open.
    GLYNT_HUDItem_MenuPage* GetFrontPage() const;
    GLYNT_HUDItem* GetFrame() const { return m_pxFrame; }
    GLYNT_HUDItem* GetTitle() const { return m_pxTitle; }
    GLYNT_HUDItem* GetFooter() const { return m_pxFooter; }

protected:
    // The menu-page draw step (the page's own rules, as Draw).
    bool DrawPage();

private:
    void ApplyPartFlags(u32 uFlags);
    bool IsPassAdmitted() const;

    PageList m_xOpenPages;
    s32 m_iClass;
    const char16_t* m_pwcName;
    GLYNT_HUDItem* m_pxFrame = nullptr;
    GLYNT_HUDItem* m_pxFooter = nullptr;
    GLYNT_HUDItem* m_pxTitle = nullptr;
    bool m_bOpen = false;
    u32 m_uPartFlags = 0;
};
