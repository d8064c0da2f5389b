/*
 * Feeds the words of a chunk into the chat's word list. Process loads the body and takes the count
 * from the header, and Parse cuts the body into words and hands them on one at a time.
 */
#include "Independent/Multiplayer/Tevra_Chunk_RudeWords.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Multiplayer/Tevra_Multiplayer_Comms_System.h"

namespace
{
constexpr u32 TEVRA_CHUNK_RUDE = Tevra_MakeChunkID("RUDE");
}

bool Tevra_Chunk_RudeWords::Parse(u32 uCount, const u8* pucBody, u32 uBodyBytes)
{
    // Even an empty word fills 4 bytes, so this bounds the count before the loop starts.
    if (!Tevra_InputRefusal::Verify(static_cast<u64>(uCount) * 4 <= uBodyBytes, "Word list holds more words than its body."))
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    for (u32 uWord = 0; uWord < uCount; ++uWord)
    {
        char acWord[TEVRA_STREAM_MAX_STRING_BYTES + 1];
        u32 uLength = 0;
        bool bEnded = false;
        while (!bEnded && uLength < TEVRA_STREAM_MAX_STRING_BYTES)
        {
            const u32 uValue = xReader.ReadU32();
            if (xReader.Failed())
                break;
            // Characters come lowest byte first: 0x00006261 is "ab". The NUL ends the word, and
            // the rest of its four bytes is skipped as padding.
            for (u32 u = 0; u < 4 && !bEnded; ++u)
            {
                acWord[uLength] = static_cast<char>((uValue >> (8 * u)) & 0xFF);
                bEnded = acWord[uLength] == '\0';
                if (!bEnded)
                    ++uLength;
            }
        }
        // Reached without a NUL when the body ran out or the word exceeded the buffer.
        if (!Tevra_InputRefusal::Verify(bEnded, "Word %u of the word list runs past its chunk.",
                                        static_cast<unsigned>(uWord)))
            return false;
        if (uLength > 0)
            Tevra_Multiplayer_Comms_System::AddWord(acWord);
    }
    return true;
}

bool Tevra_Chunk_RudeWords::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Word list could not be read"))
        return false;
    // The result is not used: words added before a damaged one stay, and the chunk still counts as
    // processed.
    Parse(rxHeader.GetWord(16), xBody.GetBytes(), xBody.GetSize());
    return true;
}

void Tevra_Chunk_RudeWords::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_RUDE, &Tevra_Chunk_RudeWords::Process);
}
