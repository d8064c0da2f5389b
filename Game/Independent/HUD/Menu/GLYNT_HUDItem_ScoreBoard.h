#pragma once
// The scoreboard: one list per team (or one for everybody) mirroring the multiplayer score table. Each row shows
// a player's place, ping bars, name, score and three counts; a header row carries the captions and a footer row the
// team's totals. The board reads the table again every half second.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_List.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"
#include "Independent/Core/Tevra_Guid.h"

struct GLYNT_PlayerScore;
class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_ScoreboardPanel;
class GLYNT_HUDItem_TextCell;

class GLYNT_HUDItem_ScoreboardRow : public GLYNT_HUDItem_ListRow
{
public:
    static constexpr s32 NUM_COLUMNS = 9;
    static constexpr u32 PING_CHARS = 16;
    static constexpr char16_t CARRIER_GLYPH = 0xE830;
    static constexpr char16_t MISSING_BARS_COLOUR = 0xEA90;
    static constexpr char16_t SPEAKER_TALKING_GLYPH = 0xE887;
    static constexpr char16_t SPEAKER_SILENT_GLYPH = 0xE888;
    static constexpr u32 SPEAKER_CHARS = 8;

    struct Values
    {
        Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
        s32 iPosition = 0;
        const char16_t* pwcName = nullptr;
        bool bCarries = false;
        bool bVoiceShown = false;
        bool bMuted = false;
        bool bTalking = false;
        s32 iPing = 0;
        s32 iScore = 0;
        s32 iKills = 0;
        s32 iDeaths = 0;
        s32 iThird = 0;
        bool bStarting = false;
    };

    GLYNT_HUDItem_ScoreboardRow(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    bool OnRectChanged() override;

    void SetValues(const Values& rxValues);
    // From a record of the score table; a null record clears the row and answers false.
    bool SetFromScore(const GLYNT_PlayerScore* pxScore, s32 iPosition);
    void Clear();

    // The ping bars: 5 - ping / 60 bars (0..5), the colour code, then the missing bars.
    static void FormatPingBars(s32 iPing, char16_t* pwcOut, u32 uCapacity);
    static s32 PingBars(s32 iPing);

    const char16_t* GetCellText(s32 iColumn) const;
    Tevra_Guid GetPlayerGuid() const { return m_uPlayer; }
    // The player talks on voice chat (the speaker mark shows) and whether this machine has muted him.
    bool IsVoiceShown() const { return m_bVoiceShown; }
    bool IsMuted() const { return m_bMuted; }
    GLYNT_HUDItem_BufferedTextBox* GetSpeakerBox() const { return m_pxSpeaker; }

private:
    GLYNT_HUDItem_TextCell* m_apxCells[NUM_COLUMNS] = {};
    GLYNT_HUDItem_BufferedTextBox* m_pxSpeaker = nullptr;
    s32 m_iClass;
    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    bool m_bStarting = true;
    bool m_bVoiceShown = false;
    bool m_bMuted = false;
};

class GLYNT_HUDItem_ScoreBoard : public GLYNT_HUDItem_List
{
public:
    static constexpr f32 REFRESH_SECONDS = 0.5f;
    static constexpr s32 TEXT_PLAYERS = 169;
    static constexpr s32 MAX_ROWS = 32;

    // Board types 0 (everybody, team 3), 1 (team 4) and 2 (team 5).
    GLYNT_HUDItem_ScoreBoard(GLYNT_HUDItem* pxParent, s32 iClass, s32 iType);

    bool UpdateSelf() override;
    void Refresh() override;
    GLYNT_HUDItem_ListRow* CreateRow() override;
    // On another player's row who talks on voice chat: mutes him, or hears him again.
    GLYNT_HUDInputResult OnAlternate() override;

    s32 GetTeam() const;
    GLYNT_HUDItem_ScoreboardRow* GetFooterRow() const { return m_pxFooterRow; }

private:
    s32 m_iClass;
    s32 m_iType;
    f32 m_fRefreshTimer = 0.0f;
    GLYNT_HUDItem_ScoreboardRow* m_pxFooterRow;
};

// The page Tab shows: the scoreboard panel over the whole page.
class GLYNT_HUDItem_ScoreboardPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_TITLE = 1052;

    GLYNT_HUDItem_ScoreboardPage(GLYNT_HUDItem* pxParent, s32 iClass);

    static constexpr u32 HINTS = 0x40000200u;
    static constexpr u32 HINT_MUTE = 0x20u;
    static constexpr u32 HINT_UNMUTE = 0x40u;

    bool IsModal() const override { return true; }
    void Open() override;
    bool UpdateSelf() override;
    GLYNT_HUDItem* GetFocusTarget() override;
    // Both close the page; a Tab still held from the press that showed the page does not.
    GLYNT_HUDInputResult OnBack() override;
    GLYNT_HUDInputResult OnTab() override;

    // The mute hint for a selected row: 0x20 (mute) or 0x40 (hear again) for another player who talks on voice
    // chat over the external network, else 0.
    static u32 GetVoiceHint(const GLYNT_HUDItem_ListRow* pxSelected);

    GLYNT_HUDItem_ScoreboardPanel* GetPanel() const { return m_pxPanel; }
    GLYNT_HUDItem_ScoreBoard* GetBoard(s32 iType) const;

private:
    // Closes the page through the game desktop, which plays the page sound.
    void CloseFromInput();

    GLYNT_HUDItem_ScoreboardPanel* m_pxPanel = nullptr;
    bool m_bTabReleased = false;
};
