#pragma once
// GLYNT_Gamescene_NavWidget: a widget an actor walks to or along (nodes, start points, attractors, node links),
// with what the actor waits for there, what it plays and does on arriving and the node links that leave it (for
// a node link: the links it may branch into). Every navigation widget is listed in the navigation registry and
// takes part in the path search, which gives it its index in the search's records.
//
// Navigation-widget part (versions 0 to 4), after the widget part: version, flags, wait type, link count n, n
// link GUIDs, then from version 2 the wait time (else 0.0), from 3 the animation template (else -1), from 4 the
// special action and its target (else 0 and 999). Version-0 files have flag bit 2 cleared and bit 1 set. A
// widget with more than MAX_LINKS links, or a count beyond the record's bytes, is refused.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Widget.h"

class GLYNT_Gamescene_NavWidget : public GLYNT_Gamescene_Widget
{
public:
    static constexpr s32 NAV_WIDGET_VERSION = 4;
    static constexpr u32 NAV_WIDGET_PART_BYTES = 32; // plus 4 per link
    // The movement behaviour keeps a widget's links in a 32-bit mask with one bit to spare: more are refused.
    static constexpr u32 MAX_LINKS = 31;

    enum : u32
    {
        FLAG_GROUND_FOLLOWING = 1u << 0,
        FLAG_STAND_COVER = 1u << 1,
        FLAG_CROUCH_COVER = 1u << 2,
        FLAG_RELEASE_TO_FREE_AI = 1u << 3,
        FLAG_GROUND_FOLLOWING_VEHICLES_ONLY = 1u << 4,
    };
    enum : s32
    {
        SPECIAL_ACTION_NONE = 0,
        SPECIAL_ACTION_FLASHBANG = 1,
        SPECIAL_ACTION_BAZOOKA = 2,
    };

    ~GLYNT_Gamescene_NavWidget() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    u32 GetNavWidgetFlags() const { return m_uNavWidgetFlags; }
    u32 GetNumberLinks() const { return m_uNumberNavWidgetLinks; }
    Tevra_Guid GetLink(u32 uIndex) const;
    s32 GetWaitType() const { return m_eWaitType; }
    f32 GetWaitTime() const { return m_fWaitTime; }
    s32 GetAnimationTemplateId() const { return m_iAnimationTemplateId; }
    s32 GetSpecialAction() const { return m_eSpecialAction; }
    Tevra_Guid GetSpecialActionTarget() const { return m_uSpecialActionTargetGuid; }
    u32 GetAStarIndex() const { return m_uAStarIndex; }
    void SetAStarIndex(u32 uIndex) { m_uAStarIndex = uIndex; }

    // The live navigation widget with the GUID, or none.
    static GLYNT_Gamescene_NavWidget* FindEntity(Tevra_Guid uGuid);
    static Tevra_HashedList<GLYNT_Gamescene_NavWidget>& GetList() { return s_xNavWidgetList; }

protected:
    explicit GLYNT_Gamescene_NavWidget(Tevra_Guid uGuid);

    bool ReadNavWidgetPart(Tevra_Chunk_Stream& rxRecord);

    u32 m_uNavWidgetFlags = 0;
    s32 m_eWaitType = 0;
    f32 m_fWaitTime = 0.0f;
    u32 m_uNumberNavWidgetLinks = 0;
    Tevra_Guid* m_puNavWidgetLinkGuids = nullptr; // owned; none without links
    u32 m_uAStarIndex = 0;                        // run time only
    s32 m_iAnimationTemplateId = -1;
    s32 m_eSpecialAction = SPECIAL_ACTION_NONE;
    Tevra_Guid m_uSpecialActionTargetGuid = TEVRA_GUID_UNREGISTERED;

private:
    static Tevra_HashedList<GLYNT_Gamescene_NavWidget> s_xNavWidgetList;
    bool m_bNavListed = false;
};
