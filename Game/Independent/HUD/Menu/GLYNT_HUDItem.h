#pragma once
// GLYNT_HUDItem: the base of everything in the in-game menus (desktops, pages, buttons, lists, selectors, frames,
// tiles). Items form a tree: each owns its children, kept in ascending layer order (negative layers draw before
// the item itself), holds a rectangle relative to its parent and the absolute one derived from it, a visibility
// that fades, a flash highlight, focus and enable flags, and the player it belongs to.
//
// Once per frame the owner calls Update() and then Draw() on the root; between updates the player's input router
// asks the focused item for its answer to one of the ten menu actions (OnAccept .. OnRight).
//
// Coordinates are virtual units of a 1024 x 768 screen.

#include "Game/Independent/HUD/Menu/GLYNT_HUDRects.h"
#include "Game/Independent/HUD/Menu/GLYNT_LinkList.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_ControllerEntity;
class GLYNT_HUDItem;
class GLYNT_HUDItem_MenuPage;
class GLYNT_HUDPlayerInputs;

// What an item answers to a menu action: an operation for the input router, the item it concerns, and the clicks
// to play.
struct GLYNT_HUDInputResult
{
    enum eOperation : s32
    {
        OPERATION_NONE = 0,
        OPERATION_FOCUS = 1, // the item, or the input root's default focus when there is none
        OPERATION_MOVE_LEFT = 2,
        OPERATION_MOVE_RIGHT = 3,
        OPERATION_MOVE_UP = 4,
        OPERATION_MOVE_DOWN = 5,
    };
    enum eSound : s32
    {
        SOUND_NONE = 0,
        SOUND_ACCEPT = 1 << 0,
        SOUND_BACK = 1 << 2,
    };

    s32 iOperation = OPERATION_NONE;
    GLYNT_HUDItem* pxItem = nullptr;
    s32 iSound = SOUND_NONE;
};

class GLYNT_HUDItem
{
public:
    using ChildList = GLYNT_LinkList<GLYNT_HUDItem>;
    using ChildNode = ChildList::Node;

    // Players at or above this are entity GUIDs; below it, 1-based player numbers.
    static constexpr s32 FIRST_GUID_PLAYER = 1000;
    // Full fade in or out per second (a fade takes 0.2 s).
    static constexpr f32 FADE_RATE = 5.0f;
    // Movement per second of a non-instant MoveTo: the position at this rate, the size at twice it.
    static constexpr f32 MOVE_RATE = 600.0f;
    // Alpha at or below which an item is not visible.
    static constexpr f32 VISIBLE_ALPHA = 0.01f;

    explicit GLYNT_HUDItem(GLYNT_HUDItem* pxParent);
    GLYNT_HUDItem(const GLYNT_HUDItem&) = delete;
    GLYNT_HUDItem& operator=(const GLYNT_HUDItem&) = delete;
    virtual ~GLYNT_HUDItem();

    virtual bool Draw();
    virtual void AddChild(GLYNT_HUDItem* pxChild);
    virtual void RemoveChild(GLYNT_HUDItem* pxChild);
    virtual bool IsChild(const GLYNT_HUDItem* pxChild) const;
    // Null gives the front (lowest layer) node; iteration runs in layer order.
    virtual ChildNode* GetNextChild(ChildNode* pxNode) const;
    virtual GLYNT_HUDRect GetLocalRect() const;
    virtual GLYNT_HUDRect GetContentRect() const;
    virtual void MoveTo(const GLYNT_HUDRect& rxTarget, bool bInstant);
    virtual void SetAbsoluteRect(const GLYNT_HUDRect& rxRect);
    virtual bool DrawSelf();
    virtual bool UpdateSelf();
    // Lays out the item's own children after a rectangle change; overrides end by calling the base.
    virtual bool OnRectChanged();
    virtual void Flash();
    virtual void FadeIn();
    virtual void FadeOut();
    virtual void SetVisibility(f32 fVisibility);
    virtual f32 GetHighlight() const;
    virtual f32 GetAlpha() const;
    virtual void SetVisible(bool bVisible, bool bInstant);
    virtual bool IsVisible() const;
    virtual void SetFocused(bool bFocused);
    virtual void SetEnabled(bool bEnabled);
    virtual bool IsFocused() const;
    virtual bool IsEnabled() const;
    virtual s32 GetLayer() const;
    virtual void SetLayer(s32 iLayer);
    virtual const char16_t* GetHelpText() const;
    virtual bool CanFocus() const;
    virtual GLYNT_HUDPoint GetEdgePoint(GLYNT_HUDPoint xDirection) const;
    virtual bool Adjust(s32 iStep);
    virtual bool Reset();
    virtual bool EvaluateScript(const char16_t* pwcScript);
    virtual GLYNT_HUDItem_MenuPage* AsPage();
    virtual GLYNT_HUDItem* GetFocusTarget();
    virtual bool AllowsValue(s32 iValue) const;
    virtual bool OnFocusGained();
    virtual bool OnFocusLost();
    virtual GLYNT_HUDInputResult OnAccept();
    virtual GLYNT_HUDInputResult OnAlternate();
    virtual GLYNT_HUDInputResult OnExtra();
    virtual GLYNT_HUDInputResult OnBack();
    virtual GLYNT_HUDInputResult OnTab();
    virtual GLYNT_HUDInputResult OnStart();
    virtual GLYNT_HUDInputResult OnUp();
    virtual GLYNT_HUDInputResult OnDown();
    virtual GLYNT_HUDInputResult OnLeft();
    virtual GLYNT_HUDInputResult OnRight();

    // The per-frame step, recursive: fade, alpha, flash, layout, then UpdateSelf and the children's updates.
    bool Update();
    // Marks the item and every item below it for a new absolute rectangle.
    void MarkDirty();
    bool IsDirty() const { return m_bDirty; }
    const GLYNT_HUDRect& GetRect() const { return m_xRect; }
    const GLYNT_HUDRect& GetAbsoluteRect() const { return m_xAbsoluteRect; }
    void SetPosition(GLYNT_HUDPoint xPosition);
    void SetSize(GLYNT_HUDPoint xSize);
    void SetAbsolutePosition(GLYNT_HUDPoint xPosition);
    GLYNT_HUDItem* GetParent() const { return m_pxParent; }
    f32 GetVisibility() const { return m_fVisibility; }
    f32 GetFadeDirection() const { return m_fFadeDirection; }
    f32 GetFlash() const { return m_fFlash; }
    void SetPulseWhenFocused(bool bPulse) { m_bPulseWhenFocused = bPulse; }
    void SetOutlineColour(u32 uColour) { m_uOutlineColour = uColour; }

    // Stores the player on this item and every item below it.
    void SetPlayer(s32 iPlayer);
    s32 GetPlayer() const { return m_iPlayer; }
    // The local player's controller whose entity is the item's player; null when there is none.
    GLYNT_ControllerEntity* GetLocalPlayer() const;
    // 0..3: the local player of the item's player entity, else the player number - 1 limited to 0..3.
    s32 GetLocalPlayerIndex() const;
    // The input router of the item's player; null when there is none.
    GLYNT_HUDPlayerInputs* GetPlayerInputs() const;

    // Debug outlines of the absolute rectangle: red, and the item's own outline colour when it has one.
    void DrawOutline() const;
    void DrawOwnOutline() const;

protected:
    // Steps 1-2 of the update: the fade and the effective alpha.
    void UpdateAlpha();
    void SetDirtyFlag(bool bDirty) { m_bDirty = bDirty; }
    // The absolute rectangle from the relative one and the parent's position.
    void ComputeAbsoluteRect();
    GLYNT_HUDInputResult ParentAnswer(GLYNT_HUDInputResult (GLYNT_HUDItem::*pfnAction)(), s32 iRootSound);

private:
    ChildList m_xChildren;
    GLYNT_HUDItem* m_pxParent = nullptr;
    s32 m_iPlayer = 0;
    s32 m_iLayer = 0;
    f32 m_fVisibility = 1.0f;
    f32 m_fAlpha = 1.0f;
    f32 m_fFadeDirection = 0.0f;
    f32 m_fFlash = 0.0f;
    bool m_bEnabled = false;
    bool m_bFocused = false;
    bool m_bDirty = false;
    bool m_bPulseWhenFocused = false;
    u32 m_uOutlineColour = 0;
    GLYNT_HUDRect m_xRect;
    GLYNT_HUDRect m_xAbsoluteRect;
};
