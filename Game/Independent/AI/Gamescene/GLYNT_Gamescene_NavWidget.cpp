/*
 * Keeps a navigation widget's link GUIDs, flags, wait settings and special action, and converts
 * them from and to the entity record. The constructor enters each widget in a shared hashed list,
 * FindEntity looks it up there, and the destructor takes it out again. ReadNavWidgetPart accepts
 * older versions by reading into locals and changes the widget only when the whole part has been
 * taken. WriteChunkBuffer writes the newest version in the same field order, with
 * GetChunkBufferSize giving the size.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NavWidget.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

Tevra_HashedList<GLYNT_Gamescene_NavWidget> GLYNT_Gamescene_NavWidget::s_xNavWidgetList;

GLYNT_Gamescene_NavWidget::GLYNT_Gamescene_NavWidget(Tevra_Guid uGuid) : GLYNT_Gamescene_Widget(uGuid)
{
    // The result is kept so that the destructor unlists only a widget that was really entered.
    m_bNavListed = List(s_xNavWidgetList, LOG2_BUCKETS, this);
}

GLYNT_Gamescene_NavWidget::~GLYNT_Gamescene_NavWidget()
{
    TEVRA_DELETE_ARRAY(m_puNavWidgetLinkGuids);
    if (m_bNavListed)
        Unlist(s_xNavWidgetList, this);
}

GLYNT_Gamescene_NavWidget* GLYNT_Gamescene_NavWidget::FindEntity(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    return s_xNavWidgetList.FindObject(uGuid, true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_NavWidget::ReadNavWidgetPart
//   Versions 0 to 4; the fields a version lacks keep their defaults. The link count is checked against the bytes
//   the record still holds and against the links the movement behaviour can keep before the array is made.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_NavWidget::ReadNavWidgetPart(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    u32 uFlags = 0;
    s32 eWaitType = 0;
    u32 uCount = 0;
    rxRecord >> iVersion >> uFlags >> eWaitType >> uCount;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    // The checks stop at the first failure, so one reason is reported for a record. The size check
    // multiplies in 64 bits to keep a large count from wrapping round.
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= NAV_WIDGET_VERSION,
                                    "Gamescene widget %u: navigation part version %d is not known",
                                    static_cast<unsigned>(GetGuid()), static_cast<int>(iVersion)) ||
        !Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * 4u <= Tevra_EntityRecord::GetBytesLeft(rxRecord),
                                    "Gamescene widget %u: link count %u does not fit the record",
                                    static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uCount)) ||
        !Tevra_InputRefusal::Verify(uCount <= MAX_LINKS, "Gamescene widget %u has %u links; at most %u can be kept",
                                    static_cast<unsigned>(GetGuid()), static_cast<unsigned>(uCount),
                                    static_cast<unsigned>(MAX_LINKS)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    Tevra_Guid* puLinks = uCount > 0 ? TEVRA_NEW_ARRAY(Tevra_Guid, uCount) : nullptr;
    if (puLinks)
        rxRecord.ReadWords(puLinks, uCount);
    f32 fWaitTime = 0.0f;
    s32 iAnimationTemplate = -1;
    s32 eSpecialAction = SPECIAL_ACTION_NONE;
    Tevra_Guid uTarget = TEVRA_GUID_UNREGISTERED;
    // Each version adds its fields behind the links. A version 3 record gives the wait time and
    // the animation template, while the special action stays SPECIAL_ACTION_NONE with an
    // unregistered target. Version 1 has the same fields as version 0 and differs only in how its
    // cover flags are taken.
    if (iVersion >= 2)
        rxRecord >> fWaitTime;
    if (iVersion >= 3)
        rxRecord >> iAnimationTemplate;
    if (iVersion >= 4)
        rxRecord >> eSpecialAction >> uTarget;
    // The widget is still unchanged here, so a refusal frees the new array and leaves the earlier
    // links and settings in place.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
    {
        TEVRA_DELETE_ARRAY(puLinks);
        return false;
    }
    // The first files had no crouching cover and offered standing cover at every node.
    if (iVersion == 0)
        uFlags = (uFlags & ~FLAG_CROUCH_COVER) | FLAG_STAND_COVER;
    // Nothing below can refuse the record any more. Array and count are replaced together, since
    // GetLink and WriteChunkBuffer use the count as the array's length.
    TEVRA_DELETE_ARRAY(m_puNavWidgetLinkGuids);
    m_puNavWidgetLinkGuids = puLinks;
    m_uNumberNavWidgetLinks = uCount;
    m_uNavWidgetFlags = uFlags;
    m_eWaitType = eWaitType;
    m_fWaitTime = fWaitTime;
    m_iAnimationTemplateId = iAnimationTemplate;
    m_eSpecialAction = eSpecialAction;
    m_uSpecialActionTargetGuid = uTarget;
    return true;
}

u32 GLYNT_Gamescene_NavWidget::GetChunkBufferSize() const
{
    // Has to agree with WriteChunkBuffer: five links add 20 bytes to the fixed part. A new field
    // needs a change in the size, the writer and the reader alike.
    return GLYNT_Gamescene_Widget::GetChunkBufferSize() + NAV_WIDGET_PART_BYTES + 4u * m_uNumberNavWidgetLinks;
}

void GLYNT_Gamescene_NavWidget::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_Gamescene_Widget::WriteChunkBuffer(rxCursor);
    // The version written is the newest one whatever was read, so a widget loaded from version 0
    // is saved with its converted cover flags and they are not converted again on the next load.
    rxCursor << NAV_WIDGET_VERSION << m_uNavWidgetFlags << m_eWaitType << m_uNumberNavWidgetLinks;
    if (m_uNumberNavWidgetLinks > 0)
        rxCursor.WriteWords(m_puNavWidgetLinkGuids, m_uNumberNavWidgetLinks);
    rxCursor << m_fWaitTime << m_iAnimationTemplateId << m_eSpecialAction << m_uSpecialActionTargetGuid;
}

Tevra_Guid GLYNT_Gamescene_NavWidget::GetLink(u32 uIndex) const
{
    TEVRA_ASSERT(uIndex < m_uNumberNavWidgetLinks, "Sanity check");
    // Gives the unregistered GUID for an index past the end, which FindEntity in turn answers with
    // none.
    if (uIndex >= m_uNumberNavWidgetLinks || !m_puNavWidgetLinkGuids)
        return TEVRA_GUID_UNREGISTERED;
    return m_puNavWidgetLinkGuids[uIndex];
}
