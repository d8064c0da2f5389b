/*
 * Carries the advanced light's parameters between memory, the create message and the saved chunk.
 * One visitor walks the 28 floats in their stored order, and the check, both writers and both
 * readers go through it, so the forms cannot drift apart on those words. The attachment and flag
 * words are handled by hand, because the two forms order them differently. Each reader fills a
 * local object, tests it with IsValid and only then copies it over the members, so a failed read
 * leaves the old values standing.
 */
#include "Independent/Entity/Light/Tevra_AdvancedLightRecords.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

#include <cmath>
#include <initializer_list>

// The order of this list is the storage format: moving an entry breaks existing messages and
// records. Some pairs run maximum first and others minimum first. It hands out mutable references
// so that the readers can assign through it, which is why the const callers work on a copy.
template <class Visit> void Tevra_AdvancedLightParameters::ForEachWord(Visit&& fnVisit)
{
    for (f32* pfWord : {&m_fMinOffTime, &m_fMaxOffTime, &m_fMinOnTime, &m_fMaxOnTime, &m_xEndColour.x, &m_xEndColour.y,
                        &m_xEndColour.z, &m_xStartColour.x, &m_xStartColour.y, &m_xStartColour.z, &m_fMaxDownTime,
                        &m_fMinDownTime, &m_fMaxUpTime, &m_fMinUpTime, &m_fMinStartTime, &m_fMaxStartTime,
                        &m_fMinEndTime, &m_fMaxEndTime, &m_fStartRange, &m_fEndRange, &m_fMaxRangeDownTime,
                        &m_fMinRangeDownTime, &m_fMaxRangeUpTime, &m_fMinRangeUpTime, &m_fMinRangeStartTime,
                        &m_fMaxRangeStartTime, &m_fMinRangeEndTime, &m_fMaxRangeEndTime})
        fnVisit(*pfWord);
}

bool Tevra_AdvancedLightParameters::IsValid() const
{
    Tevra_AdvancedLightParameters xCopy = *this;
    bool bNumbers = true;
    // An infinite maximum would pass the comparisons below, so finiteness is tested separately.
    // Equal pairs pass, so an unset pair of -1 and -1 is valid.
    xCopy.ForEachWord([&](f32& rfWord) { bNumbers = bNumbers && std::isfinite(rfWord); });
    return bNumbers && std::isfinite(m_xAttachOffset.x) && std::isfinite(m_xAttachOffset.y) &&
           std::isfinite(m_xAttachOffset.z) && m_fMaxOnTime >= m_fMinOnTime && m_fMaxOffTime >= m_fMinOffTime &&
           m_fMaxDownTime >= m_fMinDownTime && m_fMaxUpTime >= m_fMinUpTime && m_fMaxStartTime >= m_fMinStartTime &&
           m_fMaxEndTime >= m_fMinEndTime && m_fMaxRangeDownTime >= m_fMinRangeDownTime &&
           m_fMaxRangeUpTime >= m_fMinRangeUpTime && m_fMaxRangeStartTime >= m_fMinRangeStartTime &&
           m_fMaxRangeEndTime >= m_fMinRangeEndTime;
}

void Tevra_AdvancedLightParameters::Write(Tevra_RecordWriter& rxWriter) const
{
    Tevra_AdvancedLightParameters xCopy = *this;
    xCopy.ForEachWord([&](f32& rfWord) { rxWriter.WriteF32(rfWord); });
    rxWriter.WriteU32(m_uAttachGuid);
    rxWriter.WriteF32(m_xAttachOffset.x);
    rxWriter.WriteF32(m_xAttachOffset.y);
    rxWriter.WriteF32(m_xAttachOffset.z);
    rxWriter.WriteU32(m_uAttachMarker);
    // 28 words, GUID, three offsets, marker and flags make 34 x 4 = 136 bytes, which is SIZE.
    rxWriter.WriteU32(m_uFlags & FLAGS);
}

bool Tevra_AdvancedLightParameters::Read(Tevra_RecordReader& rxReader)
{
    Tevra_AdvancedLightParameters xRead;
    xRead.ForEachWord([&](f32& rfWord) { rfWord = rxReader.ReadF32(); });
    xRead.m_uAttachGuid = rxReader.ReadU32();
    xRead.m_xAttachOffset.x = rxReader.ReadF32();
    xRead.m_xAttachOffset.y = rxReader.ReadF32();
    xRead.m_xAttachOffset.z = rxReader.ReadF32();
    xRead.m_uAttachMarker = rxReader.ReadU32();
    xRead.m_uFlags = rxReader.ReadU32() & FLAGS;
    // One test after the last read covers a shortage at any earlier word.
    if (rxReader.Failed() || !xRead.IsValid())
        return false;
    *this = xRead;
    return true;
}

void Tevra_AdvancedLightParameters::WriteChunk(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_AdvancedLightParameters xCopy = *this;
    rxCursor << CURRENT_VERSION;
    xCopy.ForEachWord([&](f32& rfWord) { rxCursor << rfWord; });
    // Flags come before the GUID here, but last in the message.
    rxCursor << (m_uFlags & FLAGS) << m_uAttachGuid << m_xAttachOffset.x << m_xAttachOffset.y << m_xAttachOffset.z
             << m_uAttachMarker;
}

bool Tevra_AdvancedLightParameters::ReadChunk(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 2, CURRENT_VERSION, iVersion, "Unknown advanced light version"))
        return false;
    Tevra_AdvancedLightParameters xRead;
    xRead.ForEachWord([&](f32& rfWord) { rxCursor >> rfWord; });
    rxCursor >> xRead.m_uFlags >> xRead.m_uAttachGuid >> xRead.m_xAttachOffset.x >> xRead.m_xAttachOffset.y >>
        xRead.m_xAttachOffset.z;
    // Older records keep the default marker 0.
    if (iVersion >= 4)
        rxCursor >> xRead.m_uAttachMarker;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    xRead.m_uFlags &= FLAGS;
    // Each colour is judged alone. In version 3 or 4, (1, 0.5, 0) becomes (255, 127.5, 0), while
    // (2, 0.5, 0) stays as it is. Scaling precedes IsValid, so an overflow to infinity is caught
    // too.
    for (Tevra_Vector_3* pxColour : {&xRead.m_xStartColour, &xRead.m_xEndColour})
        if (iVersion == 2 || (pxColour->x <= 1.0f && pxColour->y <= 1.0f && pxColour->z <= 1.0f))
            *pxColour = *pxColour * 255.0f;
    if (!xRead.IsValid())
    {
        Tevra_InputRefusal::Report("advanced light record holds a maximum time below its minimum, or not a number");
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    *this = xRead;
    return true;
}
