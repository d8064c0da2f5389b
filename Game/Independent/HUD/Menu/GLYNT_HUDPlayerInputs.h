#pragma once
// GLYNT_HUDPlayerInputs: one local player's menu input router. Each frame it finds the player's input root (the
// top page), keeps a focused item inside it, turns the ten menu keys into the ten input operations of the focused
// item and carries out the answer: focus an item, move the focus to the nearest sibling in a direction, play the
// accept or back click. For 0.3 s after the top page changes the keys are ignored (not in a campaign game).
//
// Routers are kept in a table by player ID, where any item finds its player's router.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_MenuPage;

class GLYNT_HUDPlayerInputs
{
public:
    enum eAction : s32
    {
        ACTION_ACCEPT = 0,
        ACTION_BACK = 1,
        ACTION_EXTRA = 2,
        ACTION_ALTERNATE = 3,
        ACTION_TAB = 4,
        ACTION_START = 5,
        ACTION_UP = 6,
        ACTION_DOWN = 7,
        ACTION_LEFT = 8,
        ACTION_RIGHT = 9,
        NUM_ACTIONS = 10,
    };
    static constexpr f32 LOCK_SECONDS = 0.3f;
    static constexpr f32 FIRST_REPEAT_SECONDS = 1.0f / 3.0f;
    static constexpr f32 REPEAT_SECONDS = 2.0f / 15.0f;
    static constexpr u32 SOUND_ACCEPT = 4012;
    static constexpr u32 SOUND_BACK = 4014;
    static constexpr f32 SOUND_VOLUME = 0.05f;
    // The player ID no router answers to.
    static constexpr s32 NO_ROUTER_PLAYER = 999;

    struct ActionRecord
    {
        s32 iKey = 0;
        bool bFired = false;
        f32 fRepeatTimer = FIRST_REPEAT_SECONDS;
        s32 iRepeatCount = 0;
    };

    GLYNT_HUDPlayerInputs(s32 iPlayerIndex, s32 iPlayerID, const s32 aiKeys[NUM_ACTIONS]);
    GLYNT_HUDPlayerInputs(const GLYNT_HUDPlayerInputs&) = delete;
    GLYNT_HUDPlayerInputs& operator=(const GLYNT_HUDPlayerInputs&) = delete;
    virtual ~GLYNT_HUDPlayerInputs();

    virtual void Update();

    void SetFocus(GLYNT_HUDItem* pxItem);
    GLYNT_HUDInputResult Dispatch(s32 iAction);
    void Apply(const GLYNT_HUDInputResult& rxResult);
    GLYNT_HUDItem* FindNearest(GLYNT_HUDPoint xDirection) const;

    GLYNT_HUDItem* GetFocusedItem() const { return m_pxFocused; }
    GLYNT_HUDItem_MenuPage* GetInputRoot() const { return m_pxInputRoot; }
    s32 GetPlayerIndex() const { return m_iPlayerIndex; }
    s32 GetPlayerID() const { return m_iPlayerID; }
    f32 GetLockTimer() const { return m_fLockTimer; }
    const ActionRecord& GetAction(s32 iAction) const { return m_axActions[iAction]; }
    // The action the keys last carried out (-1 none yet), for run reports.
    s32 GetLastAction() const { return m_iLastAction; }
    // How many actions the keys have carried out.
    u32 GetActionCount() const { return m_uActionCount; }

    // The router of a player ID; null for none (and always for NO_ROUTER_PLAYER).
    static GLYNT_HUDPlayerInputs* Find(s32 iPlayerID);
    // Called when an item is deleted: a router focused on it lets it go.
    static void ForgetItem(const GLYNT_HUDItem* pxItem);

    // Where the shared event feed lies under a top page of a placement (0 low on the screen, 1 high), as normalised
    // corners (left, top, right, bottom). Placements outside 0..1 are taken as the nearer one.
    static void GetEventFeedCorners(s32 iPlacement, f32 afCorners[4]);

    // Steps one action record by the key's state; true when it fires this frame.
    static bool StepAction(ActionRecord& rxRecord, bool bDown, f32 fFrameTime);

    // The router table's key.
    u32 GetGuid() const { return static_cast<u32>(m_iPlayerID); }

    // The permission bits the menu keys are read with.
    static constexpr u32 MENU_INPUT_BITS = 0x1E0;

private:
    // A new root resets the lock timer and drops the focus; true when the root changed.
    bool TakeRoot(GLYNT_HUDItem_MenuPage* pxRoot);
    void DropFocus();
    // Whether an earlier action has the same key.
    bool IsKeyTakenBefore(s32 iAction) const;

    ActionRecord m_axActions[NUM_ACTIONS];
    GLYNT_HUDItem* m_pxFocused = nullptr;
    GLYNT_HUDItem_MenuPage* m_pxPreviousRoot = nullptr;
    GLYNT_HUDItem_MenuPage* m_pxInputRoot = nullptr;
    s32 m_iPlayerIndex;
    s32 m_iPlayerID;
    f32 m_fLockTimer = LOCK_SECONDS;
    s32 m_iLastAction = -1;
    u32 m_uActionCount = 0;
};
