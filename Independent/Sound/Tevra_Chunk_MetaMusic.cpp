/*
 * Reads an MMUS chunk into a list of tracks and hands the whole list to the music system at once.
 * Process settles the version and reads the body, Parse bounds the track count and walks the
 * tracks, and ReadTrack reads and checks one track. Tracks carry no size of their own, so each
 * starts where the one before ended and one bad track spoils the rest. The system must hold no
 * tracks when the chunk arrives.
 */
#include "Independent/Sound/Tevra_Chunk_MetaMusic.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Sound/Tevra_Chunk_String.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"

#include <cmath>
#include <string>

namespace
{
constexpr u32 TEVRA_CHUNK_MMUS = Tevra_MakeChunkID("MMUS");
// The smallest track: every field a word, no files.
constexpr u32 MIN_TRACK_BYTES = 4 * (1 + 4 + 11 * 4 + 1);

bool IsFinite(f32 fValue)
{
    return std::isfinite(fValue);
}

// Fields that an older version lacks get defaults here, so later code need not know the version.
// The reads must keep the stored order, as nothing marks one field from the next. After a false
// result the track may be partly filled.
bool ReadTrack(Tevra_RecordReader& rxReader, s32 iVersion, Tevra_MetaMusic_Track& rxTrack)
{
    rxTrack.m_xName = Tevra_Chunk_ReadPaddedString(rxReader);
    rxTrack.m_uNameHash = rxReader.ReadU32();
    rxTrack.m_fMaxLoopTime = rxReader.ReadF32();
    rxTrack.m_afBeatsPerMinute[0] = rxReader.ReadF32();
    rxTrack.m_afBeatsPerBar[0] = rxReader.ReadF32();
    // Versions below 4 store one tempo pair, which is copied to the other two slots: 120 and 4
    // then stand in all three.
    for (s32 i = 1; i < 3; ++i)
    {
        rxTrack.m_afBeatsPerMinute[i] = iVersion >= 4 ? rxReader.ReadF32() : rxTrack.m_afBeatsPerMinute[0];
        rxTrack.m_afBeatsPerBar[i] = iVersion >= 4 ? rxReader.ReadF32() : rxTrack.m_afBeatsPerBar[0];
    }
    rxTrack.m_fVolume = iVersion >= 1 ? rxReader.ReadF32() : 1.0f;
    rxTrack.m_uFlags = iVersion >= 3 ? rxReader.ReadU32() : 0;
    rxTrack.m_eDefaultState = iVersion >= 5 ? rxReader.ReadS32() : TEVRA_METAMUSIC_STATE_AMBIENT;
    for (s32 eState = 0; eState < TEVRA_METAMUSIC_NUM_STATES; ++eState)
    {
        Tevra_MetaMusic_StateEntry& rxEntry = rxTrack.m_axStates[eState];
        // No bytes are read for these two states in versions 0 and 1. The copy works because the
        // loop runs upwards and has already filled state 1.
        if (iVersion < 2 && (eState == 2 || eState == 3))
        {
            rxEntry = rxTrack.m_axStates[1];
            continue;
        }
        rxEntry.m_iFirstFile = rxReader.ReadS32();
        rxEntry.m_iFileCount = rxReader.ReadS32();
        rxEntry.m_fFadeInTime = rxReader.ReadF32();
        rxEntry.m_fFadeOutTime = rxReader.ReadF32();
    }
    const s32 iFiles = rxReader.ReadS32();
    // Each file takes at least a word: a count beyond what is left is damage, not a size to allocate.
    if (rxReader.Failed() || iFiles < 0 || static_cast<u32>(iFiles) > rxReader.GetRemaining() / 4)
        return false;
    rxTrack.m_xFiles.resize(static_cast<size_t>(iFiles));
    for (Tevra_MetaMusic_File& rxFile : rxTrack.m_xFiles)
    {
        rxFile.m_xPath = Tevra_Chunk_ReadPaddedString(rxReader);
        rxFile.m_fVolume = iVersion >= 1 ? rxReader.ReadF32() : 1.0f;
    }
    if (rxReader.Failed())
        return false;

    // What the system indexes with is checked here, once.
    bool bGood = Tevra_MetaMusic_System::IsLoopingState(rxTrack.m_eDefaultState) && IsFinite(rxTrack.m_fVolume) &&
                 IsFinite(rxTrack.m_fMaxLoopTime) && rxTrack.m_fMaxLoopTime >= 0.0f;
    for (s32 i = 0; i < 3; ++i)
        bGood = bGood && IsFinite(rxTrack.m_afBeatsPerMinute[i]) && rxTrack.m_afBeatsPerMinute[i] >= 0.0f &&
                IsFinite(rxTrack.m_afBeatsPerBar[i]) && rxTrack.m_afBeatsPerBar[i] >= 0.0f;
    // The sum is made in 64 bits so that two large s32 values cannot overflow. With 5 files, first
    // 3 and count 2 fit (3 + 2 = 5) but count 3 does not; an entry with no files passes with any
    // first index that is not negative.
    for (const Tevra_MetaMusic_StateEntry& rxEntry : rxTrack.m_axStates)
        bGood = bGood && rxEntry.m_iFileCount >= 0 && rxEntry.m_iFirstFile >= 0 &&
                (rxEntry.m_iFileCount == 0 ||
                 static_cast<s64>(rxEntry.m_iFirstFile) + rxEntry.m_iFileCount <= static_cast<s64>(iFiles)) &&
                IsFinite(rxEntry.m_fFadeInTime) && rxEntry.m_fFadeInTime >= 0.0f &&
                IsFinite(rxEntry.m_fFadeOutTime) && rxEntry.m_fFadeOutTime >= 0.0f;
    for (const Tevra_MetaMusic_File& rxFile : rxTrack.m_xFiles)
        bGood = bGood && IsFinite(rxFile.m_fVolume) && rxFile.m_fVolume >= 0.0f;
    return bGood;
}
} // namespace

// A refused count leaves rxTracks untouched and a damaged track leaves it empty, so the caller
// does not get part of a list.
bool Tevra_Chunk_MetaMusic::Parse(s32 iVersion, u32 uTrackCount, const u8* pucBody, u32 uBodyBytes,
                                  std::vector<Tevra_MetaMusic_Track>& rxTracks)
{
    // Asks for 100 bytes a track, half the 200-byte minimum, to bound the resize below: 10 tracks
    // need a body of at least 1000 bytes. ReadTrack fails on a body that passes here but is still
    // too short.
    if (!Tevra_InputRefusal::Verify(static_cast<u64>(uTrackCount) * MIN_TRACK_BYTES / 2 <= uBodyBytes,
                                    "Meta music chunk holds more tracks than its body."))
        return false;
    rxTracks.clear();
    rxTracks.resize(uTrackCount);
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    for (u32 u = 0; u < uTrackCount; ++u)
        if (!Tevra_InputRefusal::Verify(ReadTrack(xReader, iVersion, rxTracks[u]),
                                        "Meta music track %u is damaged.", static_cast<unsigned>(u)))
        {
            rxTracks.clear();
            return false;
        }
    return true;
}

bool Tevra_Chunk_MetaMusic::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // A version above the newest is reported and then read with the newest layout; a negative one
    // is refused.
    s32 iVersion = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion <= TEVRA_CHUNK_METAMUSIC_VERSION, "Unknown chunk version"))
        iVersion = TEVRA_CHUNK_METAMUSIC_VERSION;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0, "Unknown chunk version") ||
        !Tevra_InputRefusal::Verify(Tevra_MetaMusic_System::GetNumberOfTracks() == 0,
                                    "meta music tracks already loaded"))
        return false;
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Meta music could not be read"))
        return false;
    std::vector<Tevra_MetaMusic_Track> xTracks;
    // Parse has reported the damage by now. No track is loaded, but the chunk counts as handled.
    if (!Parse(iVersion, rxHeader.GetWord(16), xBody.GetBytes(), xBody.GetSize(), xTracks))
        return true;
    Tevra_MetaMusic_System::LoadTracks(std::move(xTracks));
    // Tested after LoadTracks, so with the flag set the tracks are kept although the result is
    // false.
    return Tevra_InputRefusal::Verify((rxHeader.m_iFlags & FLAG_ZONE_DATA) == 0, "Unexpected meta music zone data");
}

void Tevra_Chunk_MetaMusic::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_MMUS, &Tevra_Chunk_MetaMusic::Process);
}

void Tevra_Chunk_MetaMusic::UnregisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_MMUS, nullptr);
}
