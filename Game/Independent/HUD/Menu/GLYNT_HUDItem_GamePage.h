#pragma once
// GLYNT_HUDItem_GamePage: the overlay of the shared desktop over every player's view in a multiplayer game (and in
// a game without a network): the game clock, the markers of the hills and tents in a row from the right (after the
// two sides' bomb-site counts in the bomb modes), copies
// of the head line of the event feed (split screen) or of the game-info box (one player), the talkers on voice
// chat and the notice of a running vote, and black bands over the gaps of a split screen. It draws in the second
// pass while its player plays (or spawns protected), never under a modal page.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_BombSiteCounter;
class GLYNT_HUDItem_GameClock;
class GLYNT_HUDItem_HillZoneMarker;
class GLYNT_HUDItem_SimpleTileRect;
class GLYNT_HUDItem_SpawnZoneMarker;
class GLYNT_HUDItem_ValueText;
class GLYNT_HUDItem_VoiceTalker;
class GLYNT_HUDItem_VoteNotice;
class GLYNT_HUDItem_ZoneMarker;

class GLYNT_HUDItem_GamePage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 NUM_HILL_MARKERS = 2;
    static constexpr s32 NUM_BOMB_COUNTERS = 2;
    static constexpr s32 NUM_SPAWN_MARKERS = 6;
    static constexpr s32 NUM_TALKERS = 6;
    static constexpr u32 COPY_CHARS = 48;
    static constexpr u32 BAND_COLOUR = 0xFF000000;
    static constexpr f32 MARKER_GAP = 3.0f;
    static constexpr f32 EVENT_FEED_LEFT = 32.0f;
    static constexpr f32 TALKER_GAP = 8.0f;
    static constexpr s32 SHARED_PLAYER = 5;
    // The message boxes the copies show: the shared event feed and the game-info box of the machine's players.
    static constexpr s32 EVENT_FEED_KIND = 5;
    static constexpr s32 GAME_INFO_KIND = 1;
    static constexpr u32 SHARED_BOX_PLAYER = 1;

    GLYNT_HUDItem_GamePage(GLYNT_HUDItem* pxParent, s32 iClass, s32 iLocalPlayers);

    bool Draw() override;
    bool UpdateSelf() override;

    GLYNT_HUDItem_GameClock* GetClock() const { return m_pxClock; }
    GLYNT_HUDItem_SimpleTileRect* GetBand(s32 i) const { return m_apxBands[i & 1]; }
    GLYNT_HUDItem_ValueText* GetEventFeedCopy() const { return m_pxEventFeedCopy; }
    GLYNT_HUDItem_ValueText* GetGameInfoCopy() const { return m_pxGameInfoCopy; }
    GLYNT_HUDItem_HillZoneMarker* GetHillMarker(s32 i) const;
    // Counter 0 is side 4's, counter 1 side 5's.
    GLYNT_HUDItem_BombSiteCounter* GetBombSiteCounter(s32 i) const;
    GLYNT_HUDItem_SpawnZoneMarker* GetSpawnMarker(s32 i) const;
    GLYNT_HUDItem_VoiceTalker* GetTalker(s32 i) const;
    GLYNT_HUDItem_VoteNotice* GetVoteNotice() const { return m_pxVoteNotice; }
    s32 GetHillMarkersShown() const { return m_iHillShown; }
    s32 GetCountersShown() const { return m_iCountersShown; }
    s32 GetSpawnMarkersShown() const { return m_iSpawnShown; }
    s32 GetPlayerCountIndex() const { return m_iPlayerCountIndex; }

private:
    void UpdateEventFeedCopy();
    void UpdateGameInfoCopy();
    void UpdateBombSiteCounters();
    bool IsClockShown() const;
    // Gives the markers to the active zones of the list, placed in a row leftwards from the place; answers how
    // many are shown.
    template <class Zone, class Marker>
    s32 PlaceZoneMarkers(Marker* const* ppxMarkers, s32 iMarkers, GLYNT_HUDRect xPlace, const char* pcTooMany,
                         bool& rbTold);

    s32 m_iClass;
    GLYNT_HUDItem_VoteNotice* m_pxVoteNotice = nullptr;
    GLYNT_HUDItem_GameClock* m_pxClock = nullptr;
    GLYNT_HUDItem_SimpleTileRect* m_apxBands[2] = {};
    GLYNT_HUDItem_ValueText* m_pxEventFeedCopy = nullptr;
    GLYNT_HUDItem_ValueText* m_pxGameInfoCopy = nullptr;
    GLYNT_HUDItem_BombSiteCounter* m_apxCounters[NUM_BOMB_COUNTERS] = {};
    s32 m_iCountersShown = 0;
    GLYNT_HUDItem_HillZoneMarker* m_apxHillMarkers[NUM_HILL_MARKERS] = {};
    s32 m_iHillShown = 0;
    GLYNT_HUDItem_SpawnZoneMarker* m_apxSpawnMarkers[NUM_SPAWN_MARKERS] = {};
    s32 m_iSpawnShown = 0;
    s32 m_iPlayerCountIndex = 1;
    GLYNT_HUDItem_VoiceTalker* m_apxTalkers[NUM_TALKERS] = {};
};
