#pragma once
// Text boxes that write their own text every frame from the game's state: the game clock, the announcement
// ticker and the announcement pop-up.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Independent/Core/Tevra_Guid.h"

// "<clock glyph> h:mm:ss" of the game clock; white and highlighted for the last half minute of a time limit.
class GLYNT_HUDItem_GameClock : public GLYNT_HUDItem_BufferedTextBox
{
public:
    static constexpr u32 CAPACITY = 15;
    static constexpr char16_t CLOCK_GLYPH = 0xE872;
    static constexpr f32 WARNING_SECONDS = 30.0f;

    explicit GLYNT_HUDItem_GameClock(GLYNT_HUDItem* pxParent);
    bool UpdateSelf() override;
    // Shows the seconds (left under a time limit, else played).
    void ShowClock(f32 fSeconds, bool bTimeLimit);
};

// The line of announcements: at most 16 waiting in the order they came, the front one shown for 4 s, or 2 s
// while others wait; announcements of one replacing group take each other's place in the queue. With none
// waiting the persistent text shows. Announcements of a player's deed are lines of the shared event feed instead.
class GLYNT_HUDItem_AnnouncementTicker : public GLYNT_HUDItem_BufferedTextBox
{
public:
    static constexpr u32 CAPACITY = 96;
    static constexpr u32 MAX_QUEUED = 16;
    static constexpr f32 SHOW_SECONDS = 4.0f;
    static constexpr f32 QUEUED_SHOW_SECONDS = 2.0f;
    static constexpr u32 FORMAT_CHARS = 128;
    static constexpr u32 NAME_CHARS = 32;

    GLYNT_HUDItem_AnnouncementTicker(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    void ClearText() override;

    void Post(s32 iTextID, u32 uParameter);
    void SetPersistentText(s32 iTextID);
    virtual bool IsActive() const;

    // The text of an announcement; a player's announcement names him (empty when he is not present).
    static void Format(s32 iTextID, u32 uParameter, char16_t* pwcOut, u32 uCapacity);
    // The player and team an announcement's parameter names: the player's GUID less 999 in the low 16 bits, as
    // the message boxes pack players, and the team in the high 16 bits.
    static Tevra_Guid UnpackPlayer(u32 uParameter);
    static s32 UnpackTeam(u32 uParameter);
    // Whether the text names a player.
    static bool NamesPlayer(s32 iTextID);

    u32 GetQueuedCount() const { return m_uCount; }
    s32 GetQueuedText(u32 uIndex) const { return uIndex < m_uCount ? m_axQueue[uIndex].iTextID : 0; }
    f32 GetTimer() const { return m_fTimer; }
    s32 GetPersistentText() const { return m_iPersistentText; }
    s32 GetClass() const { return m_iClass; }

private:
    struct Announcement
    {
        s32 iTextID;
        u32 uParameter;
    };

    Announcement m_axQueue[MAX_QUEUED] = {};
    u32 m_uCount = 0;
    f32 m_fTimer = 0.0f;
    s32 m_iPersistentText = 0;
    bool m_bPersistentChanged = false;
    s32 m_iClass;
};

// A large line in the middle of the page for a given time.
class GLYNT_HUDItem_AnnouncementPopup : public GLYNT_HUDItem_LocalisedTextBox
{
public:
    static constexpr s32 TEXT = 1450;
    GLYNT_HUDItem_AnnouncementPopup(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    // 0 or less hides it at once.
    void Show(f32 fSeconds);
    f32 GetTimer() const { return m_fTimer; }

private:
    f32 m_fTimer = 0.0f;
    f32 m_fDuration = 0.0f;
};
