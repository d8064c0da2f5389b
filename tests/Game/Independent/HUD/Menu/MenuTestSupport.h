#pragma once
// Test support for the in-game menus: a fixed frame clock, and a focusable item that records what it is asked.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/FakeNetworkTransport.h"

#include <string>
#include <vector>

// Game types for the tests: a campaign game's and a multiplayer game's.
constexpr s32 MENU_TEST_GAME_TYPE_CAMPAIGN = 0;
constexpr s32 MENU_TEST_GAME_TYPE_MULTIPLAYER = 2;

// Frames of a chosen length: the platform counter moves by that much before each frame is measured.
class MenuClock
{
public:
    MenuClock()
    {
        s_uCounter = 1000000000u;
        Tevra_PlatformClock::SetCounterOverride(&Counter);
        Tevra_Timers::Initialise();
    }
    ~MenuClock()
    {
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
    }
    MenuClock(const MenuClock&) = delete;
    MenuClock& operator=(const MenuClock&) = delete;

    static void Frame(f32 fSeconds)
    {
        s_uCounter += static_cast<u64>(static_cast<f64>(fSeconds) * 1e9 + 0.5);
        Tevra_Timers::UpdateFrameTime();
    }

private:
    static u64 Counter() { return s_uCounter; }
    static inline u64 s_uCounter = 0;
};

// An external network runs while it lives (a host without local players).
class MenuExternalNetwork
{
public:
    MenuExternalNetwork()
    {
        Tevra_Network::SetTransport(&m_xTransport);
        m_bStarted = Tevra_Network::Start(true, true, IgnoreMessage, IgnoreMessage, 0, 8, 4, nullptr);
    }
    ~MenuExternalNetwork()
    {
        Tevra_Network::Stop();
        Tevra_Network::SetTransport(nullptr);
    }
    MenuExternalNetwork(const MenuExternalNetwork&) = delete;
    MenuExternalNetwork& operator=(const MenuExternalNetwork&) = delete;
    bool IsStarted() const { return m_bStarted; }

private:
    static bool IgnoreMessage(Tevra_Message*) { return true; }
    FakeNetworkTransport m_xTransport;
    bool m_bStarted = false;
};

// An item that can take the focus, logs its draws by name and counts the accepts it answers.
class RecordingItem : public GLYNT_HUDItem
{
public:
    RecordingItem(GLYNT_HUDItem* pxParent, std::string xName, std::vector<std::string>* pxLog = nullptr)
        : GLYNT_HUDItem(pxParent), m_xName(std::move(xName)), m_pxLog(pxLog)
    {
    }

    bool DrawSelf() override
    {
        if (m_pxLog)
            m_pxLog->push_back(m_xName);
        return true;
    }
    bool UpdateSelf() override
    {
        ++m_iUpdates;
        return false;
    }
    bool CanFocus() const override { return m_bFocusable && IsVisible(); }
    GLYNT_HUDInputResult OnAccept() override
    {
        ++m_iAccepts;
        return GLYNT_HUDItem::OnAccept();
    }
    GLYNT_HUDInputResult OnTab() override
    {
        ++m_iTabs;
        return GLYNT_HUDItem::OnTab();
    }

    const std::string& Name() const { return m_xName; }

    bool m_bFocusable = true;
    s32 m_iUpdates = 0;
    s32 m_iAccepts = 0;
    s32 m_iTabs = 0;

private:
    std::string m_xName;
    std::vector<std::string>* m_pxLog;
};
