#pragma once
// Tevra_FMVSubtitles: the timed subtitles of a full-screen movie, one table read from a SUBT chunk (layout in
// Tevra_CutsceneChunkFormat.h); a new chunk replaces it. Each entry shows a localised text (by hash) from its
// start time up to, not including, its end time, fading in and out over a quarter of a second.

#include "Independent/Core/Tevra_Types.h"

#include <vector>

struct Tevra_Chunk_Header;

class Tevra_FMVSubtitles
{
public:
    struct Entry
    {
        f32 m_fStart = 0.0f;
        f32 m_fEnd = 0.0f;
        u32 m_uTextHash = 0; // 0: no text
    };

    static constexpr f32 FADE_RATE = 4.0f; // fade units per second at either end of an entry

    // SUBT: version 0 only; the count is checked against the chunk before anything is replaced.
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterReader(bool bRegister);

    static void Clear();
    static u32 GetNumberOfEntries() { return static_cast<u32>(s_xEntries.size()); }
    static const Entry& GetEntry(u32 uIndex) { return s_xEntries[uIndex]; }

    // The first entry, in table order, showing at the movie time, or -1; its fade (0..1) in rfFade.
    static s32 FindEntry(f32 fTime, f32& rfFade);
    // The text showing at the movie time and its fade, or null (no entry, an entry without text, or a text that
    // is not loaded).
    static const char16_t* GetSubtitle(f32 fTime, f32& rfFade);

private:
    static std::vector<Entry> s_xEntries;
};
