/*
 * Keeps the registry of scripted-scene widgets and the steps their makers share. A record passes
 * the GUID check, then construction, which lists the widget, then the part readers, and ends in
 * FinishMaking. A failed step marks the stream as refused, and FinishMaking judges by that mark.
 * Writing mirrors reading word for word, so the two must change together.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Widget.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

Tevra_HashedList<GLYNT_Gamescene_Widget> GLYNT_Gamescene_Widget::s_xWidgetList;

GLYNT_Gamescene_Widget::GLYNT_Gamescene_Widget(Tevra_Guid uGuid)
{
    (void)uGuid; // the server half, a virtual base, is given the GUID by the concrete kind
    // Widgets live on the host only and have nothing to show.
    StopClientUpdates();
    m_bListed = List(s_xWidgetList, LOG2_BUCKETS, this);
}

GLYNT_Gamescene_Widget::~GLYNT_Gamescene_Widget()
{
    // The flag stays true when List has dropped this widget, pending destruction, for a new one
    // with its GUID, so Unlist may get a widget no longer in the list.
    if (m_bListed)
        Unlist(s_xWidgetList, this);
}

GLYNT_Gamescene_Widget* GLYNT_Gamescene_Widget::FindEntity(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    return s_xWidgetList.FindObject(uGuid, true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Widget::PostLoadInitialiseAll
//   A widget's step may destroy widgets (a squad manager that finds its level broken): the iterator moves on
//   before the step runs.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_Widget::PostLoadInitialiseAll()
{
    for (Tevra_HashedList<GLYNT_Gamescene_Widget>::Iterator xIterator(&s_xWidgetList); !xIterator.Done();)
    {
        GLYNT_Gamescene_Widget* pxWidget = xIterator.GetCurrent();
        xIterator.Next();
        // An earlier step in this loop may have destroyed a widget that is still listed.
        if (!pxWidget->IsDestroyPending())
            pxWidget->PostLoadInitialise();
    }
}

// Must run before construction: the constructor lists the widget, which would then be found as the
// holder of its own GUID.
bool GLYNT_Gamescene_Widget::CheckGuidFree(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The unregistered GUID needs its own test, because FindEntity returns none for it and it
    // would pass as free.
    if (Tevra_InputRefusal::Verify(uGuid != TEVRA_GUID_UNREGISTERED && !FindEntity(uGuid),
                                   "Gamescene widget %u: the GUID is already in use - refused",
                                   static_cast<unsigned>(uGuid)))
        return true;
    Tevra_EntityRecord::Refuse(rxRecord);
    return false;
}

Tevra_Entity_Server* GLYNT_Gamescene_Widget::FinishMaking(GLYNT_Gamescene_Widget* pxWidget,
                                                          Tevra_Chunk_Stream& rxRecord)
{
    if (!pxWidget)
        return nullptr;
    if (!Tevra_EntityRecord::IsRefused(rxRecord))
        return pxWidget;
    Tevra_EntityRecord::ReportBadRecord(pxWidget->GetClassification(), pxWidget->GetGuid());
    // Out of every registry's lookups at once; deleted at the end of the frame.
    pxWidget->Destroy();
    return nullptr;
}

bool GLYNT_Gamescene_Widget::ReadWidgetPart(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    // With VERSION at 0 only 0 passes; 1 or -1 gives the record up, since the layout after it is
    // unknown.
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= VERSION,
                                    "Gamescene widget %u: widget part version %d is not known",
                                    static_cast<unsigned>(GetGuid()), static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    // Read into a local first, so a record that ends early leaves m_xPosition unchanged.
    Tevra_Vector_3 xPosition;
    rxRecord >> xPosition.x >> xPosition.y >> xPosition.z;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    m_xPosition = xPosition;
    return true;
}

u32 GLYNT_Gamescene_Widget::GetChunkBufferSize() const
{
    return PART_BYTES;
}

void GLYNT_Gamescene_Widget::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // Four words of 4 bytes make the 16 of PART_BYTES.
    rxCursor << VERSION << m_xPosition.x << m_xPosition.y << m_xPosition.z;
}

bool GLYNT_Gamescene_Widget::IsPeerMessage(const Tevra_Message& rxMessage)
{
    return !Tevra_Network_SenderCheck::IsHostsOwn(rxMessage);
}
