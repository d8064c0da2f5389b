#pragma once
// The small modal pages that cover a player-state page while a request travels to the host. A state request page
// asks the host for one player state once and waits; the spawn-parameters page sends the player's choices, waits
// for the host to take them and then (joining) asks to come into play or (respawning) closes its owner. Both close
// with their owner when the desktop moves on to the page of the new state, and by themselves after 5 s when there is
// no local player to ask for.

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_PlayerState_Client;

class GLYNT_HUDItem_StateRequestPage : public GLYNT_HUDItem_MenuPage
{
public:
    enum eKind : s32
    {
        KIND_JOIN = 0,
        KIND_SPECTATE = 1,
        KIND_RESPAWN = 2,
        KIND_PLAY = 4,
        KIND_SUICIDE = 5,
        KIND_SPAWN_PARAMS_PAGE = 7,
    };
    static constexpr s32 PAGE_TYPE = 3;
    static constexpr s32 TEXT_TITLE = 1082;
    static constexpr f32 GIVE_UP_SECONDS = 5.0f;

    GLYNT_HUDItem_StateRequestPage(s32 iKind, GLYNT_HUDItem* pxOwner, s32 iClass);

    bool IsModal() const override { return true; }
    bool UpdateSelf() override;
    void Open() override;

    // The page name of a request kind; "UnknownReq" (reported) for any other.
    static const char16_t* NameOfKind(s32 iKind);
    // The wait every request page shares: opening any of them starts it again.
    static f32 GetWaitTimer();
    static void SetWaitTimer(f32 fSeconds);
    // The state object of an item's local player; null without one.
    static GLYNT_PlayerState_Client* GetStateObject(const GLYNT_HUDItem& rxItem);
    // The title a request page shows: the text, or " " in a game this machine runs alone over the network layer.
    static const char16_t* TitleText(s32 iTextID);

    s32 GetKind() const { return m_iKind; }
    bool WasSent() const { return m_bSent; }

private:
    s32 m_iKind;
    bool m_bSent = false;
};

class GLYNT_HUDItem_SpawnParamsRequestPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_TITLE = 1081;

    GLYNT_HUDItem_SpawnParamsRequestPage(GLYNT_HUDItem* pxOwner, s32 iClass, bool bJoinMode);

    bool IsModal() const override { return true; }
    bool UpdateSelf() override;
    void Open() override;

    bool WasSent() const { return m_bSent; }
    bool IsDone() const { return m_bDone; }
    bool WasForwarded() const { return m_bForwarded; }
    GLYNT_HUDItem_StateRequestPage* GetRespawnRequestPage() const { return m_pxRespawnRequest; }

private:
    GLYNT_PlayerInfo m_xInfo;
    GLYNT_HUDItem_StateRequestPage* m_pxRespawnRequest;
    bool m_bSent = false;
    bool m_bDone = false;
    bool m_bForwarded = false;
    bool m_bJoinMode;
};
