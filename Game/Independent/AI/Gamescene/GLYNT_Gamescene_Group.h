#pragma once
// GLYNT_Gamescene_Group: a widget with an ordered list of members. A member GUID names a widget, or the actor a
// start point spawns (the start point's GUID plus 1).
//
// Group part (version 0), after the widget part: version, member count n, then n member GUIDs. A count beyond the
// record's bytes is refused.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Widget.h"

class GLYNT_Gamescene_Group : public GLYNT_Gamescene_Widget
{
public:
    static constexpr s32 GROUP_VERSION = 0;
    static constexpr u32 GROUP_PART_BYTES = 8; // plus 4 per member

    ~GLYNT_Gamescene_Group() override;

    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    // The index of the first member with the GUID, or -1.
    virtual s32 FindMemberIndex(Tevra_Guid uGuid) const;

    u32 GetNumberMembers() const { return m_uNumberGamesceneWidgets; }
    Tevra_Guid GetMember(u32 uIndex) const;

protected:
    explicit GLYNT_Gamescene_Group(Tevra_Guid uGuid);

    bool ReadGroupPart(Tevra_Chunk_Stream& rxRecord);

    u32 m_uNumberGamesceneWidgets = 0;
    Tevra_Guid* m_puGamesceneWidgetGuids = nullptr; // owned; none without members
};
