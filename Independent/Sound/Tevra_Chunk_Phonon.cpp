/*
 * Makes phonons from the records of a PHON chunk. Parse bounds the record count by the body size,
 * then cuts the body into records whose length depends on the version, each followed by a name
 * when the chunk's flag says so. Fields common to the versions are read in Parse and later ones in
 * ReadRecord from the same reader, so both must agree with GetRecordBytes. Phonons made before a
 * damaged record stay.
 */
#include "Independent/Sound/Tevra_Chunk_Phonon.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Sound/Tevra_Phonon.h"

namespace
{
constexpr u32 TEVRA_CHUNK_PHON = Tevra_MakeChunkID("PHON");

// The reads are separate statements because C++ does not fix the order in which function arguments
// are evaluated.
Tevra_Vector_3 ReadVector(Tevra_RecordReader& rxReader)
{
    const f32 fX = rxReader.ReadF32();
    const f32 fY = rxReader.ReadF32();
    const f32 fZ = rxReader.ReadF32();
    return Tevra_Vector_3(fX, fY, fZ);
}

// A chunk string: words up to the one holding its NUL, at most the stream's longest string.
void SkipString(Tevra_RecordReader& rxReader)
{
    // A NUL in any byte ends the string with that word: abc takes 4 bytes, abcd takes 8 with its
    // NUL in the second word. With no NUL inside the limit, the reader is made to fail.
    for (u32 uWord = 0; uWord * 4 < TEVRA_STREAM_MAX_STRING_BYTES; ++uWord)
    {
        const u32 uValue = rxReader.ReadU32();
        if (rxReader.Failed() || (uWord == 0 && uValue == TEVRA_STREAM_NULL_STRING))
            return;
        for (u32 u = 0; u < 4; ++u)
            if (((uValue >> (8 * u)) & 0xFF) == 0)
                return;
    }
    rxReader.Fail();
}

// The record's fields into the phonon, each only from the version that has it.
void ReadRecord(Tevra_RecordReader& rxReader, s32 iVersion, Tevra_Phonon& rxPhonon, u32 uFlags)
{
    // Bits 0, 1 and 7 count whatever the version; the others are ignored in versions before the
    // one that brought them in. Before version 6 a phonon starts enabled.
    rxPhonon.m_bRepeat = (uFlags & 1u) != 0;
    rxPhonon.m_bUse3DPanning = (uFlags & 2u) != 0;
    rxPhonon.m_bGateExcludesInside = (uFlags & 0x80u) != 0;
    rxPhonon.m_bUseBoxRadii = iVersion >= 5 && (uFlags & 4u) != 0;
    rxPhonon.m_bRandomStartDelay = iVersion >= 9 && (uFlags & 8u) != 0;
    rxPhonon.m_bStartEnabled = iVersion < 6 || (uFlags & 0x10u) != 0;
    rxPhonon.m_bUseGateBox = iVersion >= 7 && (uFlags & 0x20u) != 0;
    rxPhonon.m_bUseOrientation = iVersion >= 8 && (uFlags & 0x40u) != 0;
    if (iVersion >= 5)
    {
        rxPhonon.m_xInnerHalfExtents = ReadVector(rxReader);
        rxPhonon.m_xOuterHalfExtents = ReadVector(rxReader);
    }
    if (iVersion >= 6)
        rxReader.Skip(4); // the phonon ID, taken before the phonon was made
    if (iVersion >= 7)
        for (f32& rfValue : rxPhonon.m_afGateBox)
            rfValue = rxReader.ReadF32();
    if (iVersion >= 8)
        for (f32& rfValue : rxPhonon.m_afOrientation)
            rfValue = rxReader.ReadF32();
}
} // namespace

// The base record is 14 words, 56 bytes. Version 5 adds two vectors (24), 6 the ID (4), 7 the gate
// box (24) and 8 the orientation (16), which makes 124. Version 9 adds only a flag bit, so it
// shares the default.
u32 Tevra_Chunk_Phonon::GetRecordBytes(s32 iVersion)
{
    switch (iVersion)
    {
    case 4:
        return 56;
    case 5:
        return 80;
    case 6:
        return 84;
    case 7:
        return 108;
    default:
        return 124;
    }
}

bool Tevra_Chunk_Phonon::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Phonons could not be read"))
        return false;
    return Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Chunk_Phonon::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    const u32 uCount = rxHeader.GetWord(16);
    const bool bNamed = (rxHeader.m_iFlags & FLAG_NAMED) != 0;
    if (uCount > 0)
    {
        Tevra_InputRefusal::Verify(iVersion <= TEVRA_PHONON_CHUNK_VERSION,
                                   "unknown phonon chunk version, please abort");
        Tevra_InputRefusal::Verify(iVersion >= TEVRA_PHONON_CHUNK_MIN_VERSION, "incompatible phonon chunk version");
    }
    // Three named version 7 records, for example, need at least 3 * (108 + 4) = 336 bytes.
    const u32 uRecordBytes = GetRecordBytes(iVersion);
    // Each record needs its bytes, and a named one at least a word of name.
    if (!Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * (uRecordBytes + (bNamed ? 4 : 0)) <= uBodyBytes,
                                    "Phonon chunk holds more records than its body."))
        return true;

    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    for (u32 u = 0; u < uCount; ++u)
    {
        // The record is read whole first: only one that fits makes a phonon.
        Tevra_RecordReader xRecord(xReader.ReadSpan(uRecordBytes), uRecordBytes);
        if (bNamed)
            SkipString(xReader);
        if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Phonon record runs past the chunk."))
            return true;
        // Create needs the ID before any field is stored, so it is read through a copy and xRecord
        // stays at its start. The ID follows the 80 bytes of a version 5 record.
        Tevra_RecordReader xID = xRecord;
        xID.Skip(80);
        const u32 uID = iVersion >= 6 ? xID.ReadU32() : Tevra_Phonon::NEXT_FREE_ID;
        Tevra_Phonon* pxPhonon = Tevra_Phonon::Create(uID);
        // xReader is already past this record and its name, so a taken ID costs one phonon and not
        // the rest.
        if (!Tevra_InputRefusal::Verify(pxPhonon, "Phonon ID is taken."))
            continue;
        pxPhonon->m_iSoundID = xRecord.ReadS32();
        pxPhonon->m_xPosition = ReadVector(xRecord);
        pxPhonon->m_fInnerRadius = xRecord.ReadF32();
        pxPhonon->m_fOuterRadius = xRecord.ReadF32();
        pxPhonon->m_fMinDelay = xRecord.ReadF32();
        pxPhonon->m_fMaxDelay = xRecord.ReadF32();
        pxPhonon->m_fStartDelay = xRecord.ReadF32();
        pxPhonon->m_fMinVolume = xRecord.ReadF32();
        pxPhonon->m_fMaxVolume = xRecord.ReadF32();
        pxPhonon->m_fMinPitch = xRecord.ReadF32();
        pxPhonon->m_fMaxPitch = xRecord.ReadF32();
        const u32 uFlags = xRecord.ReadU32();
        ReadRecord(xRecord, iVersion, *pxPhonon, uFlags);
        // Runs after ReadRecord so that the record's fields are all in place; m_bStartEnabled,
        // used below, is also set there.
        pxPhonon->ComputeAudibleRadius();
        pxPhonon->m_bNeedsSetup = true;
        pxPhonon->m_bEnabled = pxPhonon->m_bStartEnabled;
        // The first wait is both delays together: a start delay of 2 and a minimum delay of 3 give
        // 5.
        pxPhonon->m_fTimer = pxPhonon->m_fStartDelay + pxPhonon->m_fMinDelay;
    }
    return true;
}

void Tevra_Chunk_Phonon::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_PHON, &Tevra_Chunk_Phonon::Process);
}

void Tevra_Chunk_Phonon::UnregisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_PHON, nullptr);
}
