/*
 * Reads a table of timed texts from a chunk body and answers which text shows at a movie time and
 * how far it has faded in. The body overload of Process parses into a local vector and moves it
 * into s_xEntries only after the last check passes, so a refused chunk leaves the previous table
 * in use. The lookups scan that same static table.
 */
#include "Independent/Cutscene/Tevra_FMVSubtitles.h"

#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Cutscene/Tevra_CutsceneChunkFormat.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"

#include <algorithm>

std::vector<Tevra_FMVSubtitles::Entry> Tevra_FMVSubtitles::s_xEntries;

namespace
{
constexpr u32 ENTRY_BYTES = 12;
} // namespace

bool Tevra_FMVSubtitles::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_FMVSubtitles::Process>(rxHeader, iFileHandle);
}

bool Tevra_FMVSubtitles::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    if (!Tevra_InputRefusal::Verify(rxHeader.m_iVersion >= 0 && rxHeader.m_iVersion <= TEVRA_CHUNK_FMVSUBTITLES_VERSION,
                                    "Unsupported chunk version."))
        return false;
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_SUBT, pucBody, uBodyBytes);
    s32 iEntries = 0;
    xReader >> iEntries;
    // The count comes from the file and sizes the allocation below, so it is checked first against
    // the 12 bytes one entry takes.
    if (!xReader.CheckCount(iEntries, ENTRY_BYTES, "subtitle count"))
        return false;
    std::vector<Entry> xEntries(static_cast<u32>(iEntries));
    for (Entry& rxEntry : xEntries)
        xReader >> rxEntry.m_fStart >> rxEntry.m_fEnd >> rxEntry.m_uTextHash;
    // The reads in the loop are not checked one by one; this result decides for all of them.
    if (!xReader.Finish())
        return false;
    s_xEntries = std::move(xEntries);
    return true;
}

void Tevra_FMVSubtitles::RegisterReader(bool bRegister)
{
    // Process has two overloads, so the cast picks the one that fits the reader type.
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_SUBT, bRegister ? static_cast<Tevra_Chunk_Reader>(&Tevra_FMVSubtitles::Process) : nullptr);
}

void Tevra_FMVSubtitles::Clear()
{
    s_xEntries.clear();
    s_xEntries.shrink_to_fit();
}

s32 Tevra_FMVSubtitles::FindEntry(f32 fTime, f32& rfFade)
{
    rfFade = 0.0f;
    for (u32 u = 0; u < s_xEntries.size(); ++u)
    {
        const Entry& rxEntry = s_xEntries[u];
        if (rxEntry.m_fStart <= fTime && fTime < rxEntry.m_fEnd)
        {
            // The nearer end sets the fade. For an entry from 10 to 14, time 10.1 gives 4 * 0.1 =
            // 0.4, and time 12 gives 8, capped to 1. An entry shorter than half a second never
            // reaches 1.
            rfFade = std::min(FADE_RATE * std::min(rxEntry.m_fEnd - fTime, fTime - rxEntry.m_fStart), 1.0f);
            return static_cast<s32>(u);
        }
    }
    return -1;
}

const char16_t* Tevra_FMVSubtitles::GetSubtitle(f32 fTime, f32& rfFade)
{
    const s32 iEntry = FindEntry(fTime, rfFade);
    // The index test must come first, since -1 cast to u32 would index far outside the table.
    if (iEntry < 0 || s_xEntries[static_cast<u32>(iEntry)].m_uTextHash == 0)
        return nullptr;
    return Tevra_HashedLocalisedText::GetText(s_xEntries[static_cast<u32>(iEntry)].m_uTextHash);
}
