#pragma once
// The advanced light's own parameters (its flicker, its colour and range cycles and the entity it follows) and the
// forms that carry them. Times are in seconds; -1 means "not set". Little-endian.
//
// The 28 words, in this order in every form:
//   min off, max off, min on, max on           the flicker's dark and lit phases
//   end colour r, g, b; start colour r, g, b    0..255
//   max down, min down, max up, min up          fades start -> end (down) and end -> start (up)
//   min start, max start, min end, max end      holds at the start and at the end colour
//   start range, end range
//   max range down, min range down, max range up, min range up
//   min range start, max range start, min range end, max range end
//
// In the create message (bytes 112..247 of message 57): the 28 words, u32 attach GUID (999 none), f32 x 3 attach
// offset, u32 attach marker hash (0 none), u32 flags.
// In the saved record (version 4 written): s32 version, the 28 words, u32 flags, u32 attach GUID, f32 x 3 offset,
// u32 attach marker; versions 2 and 3 have no marker word (and a version 2 colour is in 0..1). A colour whose three
// components are all at most 1 is read x 255. Another version is refused whole.
//
// Flags: bit 0 the colour cycle repeats; bit 1 the range cycle repeats; bit 2 the offset turns with the followed
// entity (and the light takes its orientation); bit 3 switched on.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Chunk_Stream;

struct Tevra_AdvancedLightParameters
{
    static constexpr s32 CURRENT_VERSION = 4;
    static constexpr u32 SIZE = 136;
    static constexpr u32 NO_ATTACHMENT = 999;

    enum : u32
    {
        FLAG_COLOUR_REPEATS = 1u << 0,
        FLAG_RANGE_REPEATS = 1u << 1,
        FLAG_TURN_WITH_ATTACHMENT = 1u << 2,
        FLAG_ON = 1u << 3,
        FLAGS = 0xF,
    };

    f32 m_fMinOffTime = -1.0f, m_fMaxOffTime = -1.0f, m_fMinOnTime = -1.0f, m_fMaxOnTime = -1.0f;
    Tevra_Vector_3 m_xEndColour{0.0f, 0.0f, 0.0f};
    Tevra_Vector_3 m_xStartColour{255.0f, 255.0f, 255.0f};
    f32 m_fMaxDownTime = 1.0f, m_fMinDownTime = 1.0f, m_fMaxUpTime = 1.0f, m_fMinUpTime = 1.0f;
    f32 m_fMinStartTime = -1.0f, m_fMaxStartTime = -1.0f, m_fMinEndTime = -1.0f, m_fMaxEndTime = -1.0f;
    f32 m_fStartRange = 10.0f, m_fEndRange = 10.0f;
    f32 m_fMaxRangeDownTime = 1.0f, m_fMinRangeDownTime = 1.0f, m_fMaxRangeUpTime = 1.0f, m_fMinRangeUpTime = 1.0f;
    f32 m_fMinRangeStartTime = -1.0f, m_fMaxRangeStartTime = -1.0f, m_fMinRangeEndTime = -1.0f,
        m_fMaxRangeEndTime = -1.0f;
    u32 m_uFlags = FLAGS;
    u32 m_uAttachGuid = NO_ATTACHMENT;
    Tevra_Vector_3 m_xAttachOffset;
    u32 m_uAttachMarker = 0;

    // The create message's 136 bytes.
    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when cut short, or a pair's maximum is below its minimum or a value is not a number (nothing taken).
    bool Read(Tevra_RecordReader& rxReader);

    void WriteChunk(Tevra_Chunk_Stream& rxCursor) const;
    // False (reported, the record given up, nothing taken) for another version or values that fail the checks.
    bool ReadChunk(Tevra_Chunk_Stream& rxCursor);

    // Every maximum at or above its minimum, and every value a number.
    bool IsValid() const;

private:
    template <class Visit> void ForEachWord(Visit&& fnVisit);
};
