/*
 * Fills the environment's numbered list from level chunks and answers the game's questions about
 * where to start. Both questions look at the live start-point entities first and turn to the
 * environment's list when those give no answer. A chunk passes through two steps, one that fetches
 * its body from the file and one that decodes header and body from memory.
 */
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Spawners/Tevra_ServerEntity_StartPoint.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include <cstring>

namespace
{
// Copies the bits instead of converting the number: the word 0x3F800000 becomes 1.0, where a cast
// would give 1065353216.0.
f32 FloatOfWord(u32 uWord)
{
    f32 fValue = 0.0f;
    std::memcpy(&fValue, &uWord, sizeof(fValue));
    return fValue;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_StartPositions::ReadChunk
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_StartPositions::ReadChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    u8 aucBody[8] = {};
    const u32 uBodyBytes = rxHeader.GetBodyBytes();
    // At most 8 bytes are fetched, enough for the index and the extra value. A body of 12 bytes
    // gives uRead 8, and an empty body skips the file read.
    const u32 uRead = uBodyBytes < sizeof(aucBody) ? uBodyBytes : static_cast<u32>(sizeof(aucBody));
    if (uRead > 0 && !Tevra_FileAccess::Read(iFileHandle, aucBody, static_cast<s32>(uRead)))
        return false;
    return ReadChunk(static_cast<const Tevra_Chunk_Header&>(rxHeader), aucBody, uRead);
}

bool Tevra_StartPositions::ReadChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    Tevra_Chunk_MemoryStream xBody(uBodyBytes, static_cast<const void*>(pucBody));
    // Versions below 2 keep this 0, so each such chunk writes entry 0 and a later one replaces an
    // earlier one.
    s32 iIndex = 0;
    Tevra_StartPosition xPosition;
    if (rxHeader.m_iVersion >= CHUNK_VERSION_INDEX)
        xBody >> iIndex;
    if (rxHeader.m_iVersion >= CHUNK_VERSION_EXTRA)
        xBody >> xPosition.m_uValue;
    if (!Tevra_InputRefusal::Verify(!xBody.HasFailed(), "start position chunk cut short") ||
        !Tevra_InputRefusal::Verify(iIndex >= 0 && static_cast<u32>(iIndex) < MAX_START_POSITIONS,
                                    "Invalid start position index %d", static_cast<int>(iIndex)))
        return false;
    // The nine words lie at offsets 16, 20 and so on up to 48, which is why the position starts at
    // 52.
    for (u32 u = 0; u < 9; ++u)
        xPosition.m_xOrientation.m[u] = FloatOfWord(rxHeader.GetWord(CHUNK_ORIENTATION_OFFSET + u * 4));
    xPosition.m_xPosition = Tevra_Vector_3(FloatOfWord(rxHeader.GetWord(CHUNK_POSITION_OFFSET)),
                                           FloatOfWord(rxHeader.GetWord(CHUNK_POSITION_OFFSET + 4)),
                                           FloatOfWord(rxHeader.GetWord(CHUNK_POSITION_OFFSET + 8)));
    return SetEnvironmentPosition(iIndex, xPosition);
}

// ---------------------------------------------------------------------------------------------------------------
// What the game asks
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_StartPositions::GetNumberOfStartPositions()
{
    u32 uLive = 0;
    for (Tevra_HashedList<Tevra_ServerEntity_StartPoint>::Iterator xIterator(&Tevra_ServerEntity_StartPoint::GetList(),
                                                                          true);
         !xIterator.Done(); xIterator.Next())
        ++uLive;
    // Disabled points count here too. With three live points, one of them disabled, the result is
    // 3, while GetStartPosition finds entities for indices 0 and 1 and looks up index 2 in the
    // environment's list.
    return uLive > 0 ? uLive : GetNumberOfEnvironmentPositions();
}

bool Tevra_StartPositions::GetStartPosition(u32 uIndex, Tevra_StartPosition& rxPosition)
{
    u32 uEnabled = 0;
    for (Tevra_HashedList<Tevra_ServerEntity_StartPoint>::Iterator xIterator(&Tevra_ServerEntity_StartPoint::GetList(),
                                                                          true);
         !xIterator.Done(); xIterator.Next())
    {
        const Tevra_ServerEntity_StartPoint* pxPoint = xIterator.GetCurrent();
        // The counter moves for enabled points alone, because the first test cuts the second
        // short. For index 1 and points on, off, on, the first compares 0, the second is passed
        // over and the third compares 1 and is taken.
        if (!pxPoint->IsEnabled() || uEnabled++ != uIndex)
            continue;
        rxPosition.m_xPosition = pxPoint->GetPosition();
        rxPosition.m_xOrientation = pxPoint->GetOrientation();
        rxPosition.m_uValue = 0;
        return true;
    }
    if (const Tevra_StartPosition* pxEntry = GetEnvironmentPosition(uIndex))
    {
        rxPosition = *pxEntry;
        return true;
    }
    // The output is filled even when the result is false, so the caller has a usable place either
    // way.
    rxPosition = GetDefaultPosition();
    return false;
}
