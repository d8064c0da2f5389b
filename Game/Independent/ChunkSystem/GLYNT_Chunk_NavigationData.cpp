/*
 * Keeps the raw body of the level's navigation block in memory until it is asked for. Process
 * checks version, duplicates and size, reads into a local buffer and swaps it into the file-level
 * storage only when it is complete. GetBlock and GetBlockSize then expose that storage. Reset must
 * run between levels, or the next level's block is refused as a second one.
 */
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <vector>

namespace
{
// The kept body. Plain heap storage: it may outlive the level's tracked allocations until the next load.
std::vector<u8> s_xNavigationBlock;
// Separate from the vector's size because a block with an empty body also counts as kept, and a
// second block after it is still refused.
bool s_bNavigationBlockKept = false;

// Moves past what is left of the chunk and returns false, so that a refusal in Process can skip
// and report failure in one statement.
bool SkipRest(Tevra_Chunk_Stream& rxStream)
{
    const s64 iLeft = static_cast<s64>(rxStream.GetChunkEnd()) - rxStream.Tell();
    if (iLeft > 0)
        rxStream.Skip(static_cast<u32>(iLeft));
    return false;
}
} // namespace

bool GLYNT_Chunk_NavigationData::Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader)
{
    if (rxHeader.m_iVersion != GLYNT_CHUNK_NAVD_VERSION)
    {
        Tevra_NetTransport_System::LogRemote("navd: version %d is not known - skipped\n",
                                             static_cast<int>(rxHeader.m_iVersion));
        return SkipRest(rxStream);
    }
    if (s_bNavigationBlockKept)
    {
        Tevra_NetTransport_System::LogRemote("navd: a second navigation data block in one level - skipped\n");
        return SkipRest(rxStream);
    }
    const s64 iBody = static_cast<s64>(rxStream.GetChunkEnd()) - rxStream.Tell();
    // The size is taken from the chunk's end, so it is bounded on both sides before it sizes the
    // vector; a negative value cast to size_t would ask for an enormous allocation.
    if (iBody < 0 || iBody > static_cast<s64>(GLYNT_CHUNK_NAVD_MAX_BODY_BYTES))
    {
        Tevra_NetTransport_System::LogRemote("navd: a body of %lld bytes is refused\n", static_cast<long long>(iBody));
        return SkipRest(rxStream);
    }
    std::vector<u8> xBlock(static_cast<size_t>(iBody));
    // An empty body is accepted without a read. On a short read nothing has been stored and the
    // kept flag is still false, so a later block of the level can still be taken.
    if (iBody > 0 && rxStream.Read(static_cast<u32>(iBody), xBlock.data()) != static_cast<u32>(iBody))
    {
        Tevra_NetTransport_System::LogRemote("navd: the body could not be read whole\n");
        return false;
    }
    s_xNavigationBlock.swap(xBlock);
    s_bNavigationBlockKept = true;
    return true;
}

// Null for an empty kept block too, matching the size of 0. The pointer is valid only until Reset.
const u8* GLYNT_Chunk_NavigationData::GetBlock()
{
    return s_bNavigationBlockKept && !s_xNavigationBlock.empty() ? s_xNavigationBlock.data() : nullptr;
}

u32 GLYNT_Chunk_NavigationData::GetBlockSize()
{
    return s_bNavigationBlockKept ? static_cast<u32>(s_xNavigationBlock.size()) : 0;
}

void GLYNT_Chunk_NavigationData::Reset()
{
    // Swapping with a temporary releases the memory; clear() alone may leave the capacity
    // allocated.
    std::vector<u8>().swap(s_xNavigationBlock);
    s_bNavigationBlockKept = false;
}
