#include "Independent/Compression/Tevra_HuffmanReader.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <bit>
#include <cstring>

namespace
{
constexpr u32 TABLE_MASK = Tevra_HuffmanReader::TABLE_ENTRIES - 1;
constexpr u32 MULTI_TABLE_MASK = Tevra_HuffmanReader::MULTI_TABLE_ENTRIES - 1;
// The fast path's steps between refills: a refill leaves at least 56 bits, each lookup takes at most
// MULTI_TABLE_BITS of them.
constexpr u32 LOOKUPS_PER_REFILL = 56 / Tevra_HuffmanReader::MULTI_TABLE_BITS;
// Room the fast path needs: every lookup stores four bytes, of which up to three count.
constexpr u32 FAST_ROOM = LOOKUPS_PER_REFILL * Tevra_HuffmanReader::MAX_CODES_PER_LOOKUP + 1;
// Two lanes pay for the lookups the second makes before it falls into step: below these sizes they would not.
constexpr u32 TWO_LANE_MIN_INPUT = 4096;
constexpr u32 TWO_LANE_MIN_ROOM = 8192;
// The second lane's first lookups, of which the first lane must meet one.
constexpr u32 SYNC_MARKS = 256;
// The marks are made before any check of input or room: together they take at most SYNC_MARKS lookups' bits and
// a refill's 8 bytes of the second lane's half of the input, and SYNC_MARKS lookups' bytes and a store's overhang
// of its share of the room.
static_assert(SYNC_MARKS * Tevra_HuffmanReader::MULTI_TABLE_BITS / 8 + 9 <= TWO_LANE_MIN_INPUT / 2,
              "the marks need input at hand");
static_assert(SYNC_MARKS * Tevra_HuffmanReader::MAX_CODES_PER_LOOKUP + 4 <= TWO_LANE_MIN_ROOM / 8 * 3,
              "the marks need room");

// Coded bytes come from files: a fault in them is the file's, not the program's, so it is reported on the
// debugger output and the data are refused, never raised as an assertion. A refused reader gives nothing more, so
// a bad file costs a line or two, never a flood.
void Refuse(const char* pcReason)
{
    Tevra_PlatformLogfile::DebugPrintf("Compressed data refused: %s\n", pcReason);
}

// Whole-word access for the fast path: one load or store each on a little-endian machine.
inline u64 LoadLE64(const u8* pucBytes)
{
    u64 uValue;
    std::memcpy(&uValue, pucBytes, sizeof(uValue));
    if constexpr (std::endian::native == std::endian::big)
        uValue = __builtin_bswap64(uValue);
    return uValue;
}

inline void StoreLE32(u8* pucBytes, u32 uValue)
{
    if constexpr (std::endian::native == std::endian::big)
        uValue = __builtin_bswap32(uValue);
    std::memcpy(pucBytes, &uValue, sizeof(uValue));
}

// One decoding position in the coded bits: the next coded byte not yet in the bit buffer, the buffer (its bits
// above the count are those of the bytes that follow, so a refill may load them again), and where bytes go.
struct Lane
{
    const u8* pucInput;
    u64 uBits;
    u32 uBitCount;
    u8* pucOut;
};

// Tops the buffer up to at least 56 bits from 8 bytes at the lane's input.
inline void Refill(Lane& rxLane)
{
    rxLane.uBits |= LoadLE64(rxLane.pucInput) << rxLane.uBitCount;
    rxLane.pucInput += (63 - rxLane.uBitCount) >> 3;
    rxLane.uBitCount |= 56;
}

// One lookup in the multi-code table; false, with nothing used, when the next code is the end code.
inline bool Step(Lane& rxLane, const u32* puMultiTable)
{
    const u32 uEntry = puMultiTable[rxLane.uBits & MULTI_TABLE_MASK];
    if ((uEntry & 0xC0) == 0)
        return false;
    // The shift takes the low six bits, which hold the bits used.
    rxLane.uBits >>= uEntry & 63;
    rxLane.uBitCount -= uEntry & 63;
    StoreLE32(rxLane.pucOut, uEntry >> 8);
    rxLane.pucOut += (uEntry >> 6) & 3;
    return true;
}

// Runs a lane while a whole round of lookups has its input (a refill at or before pucInputLast) and its room (the
// output at or before pucOutLast); false when it stopped before the end code.
inline bool Run(Lane& rxLane, const u8* pucInputLast, const u8* pucOutLast, const u32* puMultiTable)
{
    while (rxLane.pucInput <= pucInputLast && rxLane.pucOut <= pucOutLast)
    {
        Refill(rxLane);
        for (u32 u = 0; u < LOOKUPS_PER_REFILL; ++u)
            if (!Step(rxLane, puMultiTable))
                return false;
    }
    return true;
}

// The bit a lane reads next, counted from pucBase.
inline s64 BitPosition(const Lane& rxLane, const u8* pucBase)
{
    return 8 * static_cast<s64>(rxLane.pucInput - pucBase) - static_cast<s64>(rxLane.uBitCount);
}
} // namespace

void Tevra_HuffmanReader::Package::Parse(const u8* pucBytes)
{
    m_uCompressedDataSize = Tevra_ReadLE32(pucBytes);
    m_uUncompressedSize = Tevra_ReadLE32(pucBytes + 4);
    for (u32 u = 0; u < MAX_CODE_LENGTH; ++u)
        m_auCodeCounts[u] = Tevra_ReadLE32(pucBytes + 8 + 4 * u);
    std::memcpy(m_aucSymbols, pucBytes + 8 + 4 * MAX_CODE_LENGTH, sizeof(m_aucSymbols));
}

void Tevra_HuffmanReader::Package::Store(u8* pucBytes) const
{
    Tevra_WriteLE32(pucBytes, m_uCompressedDataSize);
    Tevra_WriteLE32(pucBytes + 4, m_uUncompressedSize);
    for (u32 u = 0; u < MAX_CODE_LENGTH; ++u)
        Tevra_WriteLE32(pucBytes + 8 + 4 * u, m_auCodeCounts[u]);
    std::memcpy(pucBytes + 8 + 4 * MAX_CODE_LENGTH, m_aucSymbols, sizeof(m_aucSymbols));
}

bool Tevra_HuffmanReader::Package::IsValid() const
{
    u64 uCodes = 0;
    u64 uSpace = 0;
    for (u32 u = 0; u < MAX_CODE_LENGTH; ++u)
    {
        uCodes += m_auCodeCounts[u];
        uSpace += static_cast<u64>(m_auCodeCounts[u]) << (MAX_CODE_LENGTH - 1 - u);
    }
    return uCodes == NUM_SYMBOLS && uSpace == TABLE_ENTRIES && (m_uCompressedDataSize & 3) == 0;
}

Tevra_HuffmanReader::Tevra_HuffmanReader()
{
    m_puTable = TEVRA_NEW_ARRAY(u32, TABLE_ENTRIES);
    m_puMultiTable = TEVRA_NEW_ARRAY(u32, MULTI_TABLE_ENTRIES);
}

Tevra_HuffmanReader::~Tevra_HuffmanReader()
{
    TEVRA_DELETE_ARRAY(m_puTable);
    TEVRA_DELETE_ARRAY(m_puMultiTable);
    TEVRA_DELETE_ARRAY(m_pucInputBuffer);
}

void Tevra_HuffmanReader::BuildTable(const Package& rxPackage, u32* puTable)
{
    s32 iCursor = 255; // symbols are taken from the end of the list backwards
    u32 uCode = 0;     // the next code in stream order: its first bit is bit 0
    for (u32 uLength = 1; uLength <= MAX_CODE_LENGTH; ++uLength)
    {
        for (u32 u = 0; u < rxPackage.m_auCodeCounts[uLength - 1]; ++u)
        {
            const u32 uEntry = iCursor >= 0 ? uLength | static_cast<u32>(rxPackage.m_aucSymbols[iCursor]) << 8
                                            : END_CODE_LENGTH;
            --iCursor;
            for (u32 uIndex = uCode; uIndex < TABLE_ENTRIES; uIndex += 1u << uLength)
                puTable[uIndex] = uEntry;
            // The next code: add one counting the code's last bit as the least significant, which in stream
            // order is a carry running from bit L - 1 down towards bit 0.
            s32 iBit = static_cast<s32>(uLength) - 1;
            for (;;)
            {
                uCode ^= 1u << iBit;
                if (uCode & (1u << iBit))
                    break;
                if (--iBit < 0)
                    return; // the code space is full
            }
        }
    }
}

void Tevra_HuffmanReader::BuildMultiTable(const u32* puTable, u32* puMultiTable)
{
    // Each entry holds the codes that fit whole in its MULTI_TABLE_BITS bits, up to three: the next code's length
    // is known once its lookup in the single table has no more bits than are left.
    for (u32 uIndex = 0; uIndex < MULTI_TABLE_ENTRIES; ++uIndex)
    {
        u32 uUsed = 0;
        u32 uCount = 0;
        u32 uBytes = 0;
        while (uCount < MAX_CODES_PER_LOOKUP)
        {
            const u32 uEntry = puTable[(uIndex >> uUsed) & TABLE_MASK];
            const u32 uLength = uEntry & 0xFF;
            if (uLength == END_CODE_LENGTH || uUsed + uLength > MULTI_TABLE_BITS)
                break;
            uBytes |= (uEntry >> 8 & 0xFF) << (8 * uCount);
            uUsed += uLength;
            ++uCount;
        }
        puMultiTable[uIndex] = uUsed | uCount << 6 | uBytes << 8;
    }
}

bool Tevra_HuffmanReader::Start(const u8* pucPackage)
{
    m_xPackage.Parse(pucPackage);
    m_bStarted = false;
    m_bEnded = false;
    m_uBitBuffer = 0;
    m_uBitCount = 0;
    m_uBytesRead = 0;
    m_uBytesDecoded = 0;
    if (!m_xPackage.IsValid())
    {
        Refuse("the code package is invalid.");
        m_bEnded = true;
        return false;
    }
    BuildTable(m_xPackage, m_puTable);
    BuildMultiTable(m_puTable, m_puMultiTable);
    return true;
}

bool Tevra_HuffmanReader::StartOnFile(s32 iFileHandle, const FileSource& rxSource)
{
    m_pucInput = m_pucInputEnd = nullptr;
    m_iFileHandle = -1;
    m_xFileSource = rxSource;
    // Only a file needs somewhere to fetch its coded bytes to.
    if (!m_pucInputBuffer)
        m_pucInputBuffer = TEVRA_NEW_ARRAY(u8, INPUT_BUFFER_BYTES);
    u8 aucPackage[PACKAGE_BYTES];
    if (!m_xFileSource.pfnRead(iFileHandle, aucPackage, PACKAGE_BYTES))
    {
        Refuse("the file is too short for its code package.");
        m_bEnded = true;
        return false;
    }
    if (!Start(aucPackage))
        return false;
    const u64 uRest = m_xFileSource.pfnGetBytesLeft(iFileHandle);
    if (m_xPackage.m_uCompressedDataSize > uRest)
    {
        Refuse("the coded size passes the end of the file.");
        m_bEnded = true;
        return false;
    }
    m_iFileHandle = iFileHandle;
    return true;
}

bool Tevra_HuffmanReader::StartOnMemory(const void* pBuffer, u32 uBufferSize)
{
    m_pucInput = m_pucInputEnd = nullptr;
    m_iFileHandle = -1;
    if (!pBuffer || uBufferSize < PACKAGE_BYTES)
    {
        Refuse("the data are too short for their code package.");
        m_bEnded = true;
        return false;
    }
    const u8* pucBuffer = static_cast<const u8*>(pBuffer);
    if (!Start(pucBuffer))
        return false;
    if (m_xPackage.m_uCompressedDataSize > uBufferSize - PACKAGE_BYTES)
    {
        Refuse("the coded size passes the end of the buffer.");
        m_bEnded = true;
        return false;
    }
    m_pucInput = pucBuffer + PACKAGE_BYTES;
    m_pucInputEnd = m_pucInput + m_xPackage.m_uCompressedDataSize;
    m_uBytesRead = m_xPackage.m_uCompressedDataSize;
    return true;
}

void Tevra_HuffmanReader::EndRead()
{
    m_pucInput = m_pucInputEnd = nullptr;
    m_iFileHandle = -1;
    m_bStarted = false;
    m_bEnded = true;
    m_uBitBuffer = 0;
    m_uBitCount = 0;
}

bool Tevra_HuffmanReader::FetchInput()
{
    if (m_iFileHandle < 0 || m_uBytesRead >= m_xPackage.m_uCompressedDataSize)
        return false;
    const u32 uRest = m_xPackage.m_uCompressedDataSize - m_uBytesRead;
    const u32 uFetch = uRest < INPUT_BUFFER_BYTES ? uRest : INPUT_BUFFER_BYTES;
    if (!m_xFileSource.pfnRead(m_iFileHandle, m_pucInputBuffer, uFetch))
    {
        Refuse("the coded bytes could not be read from the file.");
        m_uBytesRead = m_xPackage.m_uCompressedDataSize;
        return false;
    }
    m_uBytesRead += uFetch;
    m_pucInput = m_pucInputBuffer;
    m_pucInputEnd = m_pucInputBuffer + uFetch;
    return true;
}

void Tevra_HuffmanReader::RefillSlow()
{
    while (m_uBitCount <= 55)
    {
        if (m_pucInput == m_pucInputEnd && !FetchInput())
            return;
        m_uBitBuffer |= static_cast<u64>(*m_pucInput++) << m_uBitCount;
        m_uBitCount += 8;
    }
}

u32 Tevra_HuffmanReader::DecodeFast(u8* pucOut, u32 uDone, u32 uWanted)
{
    // With 8 coded bytes at hand a refill leaves at least 56 bits in the buffer, enough for LOOKUPS_PER_REFILL
    // lookups. The lane stops before a lookup that starts with the end code: the careful path meets it.
    if (m_pucInputEnd - m_pucInput < 8 || uWanted - uDone < FAST_ROOM)
        return uDone;
    Lane xLane{m_pucInput, m_uBitBuffer, m_uBitCount, pucOut + uDone};
    Run(xLane, m_pucInputEnd - 8, pucOut + uWanted - FAST_ROOM, m_puMultiTable);
    m_pucInput = xLane.pucInput;
    m_uBitBuffer = xLane.uBits;
    m_uBitCount = xLane.uBitCount;
    return static_cast<u32>(xLane.pucOut - pucOut);
}

u32 Tevra_HuffmanReader::DecodeTwoLanes(u8* pucOut, u32 uDone, u32 uWanted)
{
    // One code's lookup waits for the one before it, so a single lane leaves the processor idle most of the time.
    // A second lane starts in the middle of the coded bytes at hand, at a byte boundary that is most likely inside
    // a code: it decodes nonsense for a while, but a prefix code falls back into step within a few codes. The
    // first lane decodes up to where the second started and on until it starts a lookup at a place where the
    // second started one; from there both would give the same bytes, so the second lane's bytes from that place
    // on follow the first lane's, and the second lane's position becomes the reader's. When they never meet,
    // the second lane's work is dropped and the first lane's position stands: the bytes are always those a
    // single lane gives.
    const u32* puMultiTable = m_puMultiTable;
    for (;;)
    {
        const u8* const pucBase = m_pucInput;
        const u64 uAtHand = static_cast<u64>(m_pucInputEnd - pucBase);
        const u32 uRoom = uWanted - uDone;
        if (uAtHand < TWO_LANE_MIN_INPUT || uRoom < TWO_LANE_MIN_ROOM)
            return uDone;
        // Each lane is given about half the output: the coded bytes that half takes, by the package's average.
        u64 uSplit = uAtHand / 2;
        const u64 uForHalf = static_cast<u64>(uRoom / 2) * m_xPackage.m_uCompressedDataSize /
                             (m_xPackage.m_uUncompressedSize ? m_xPackage.m_uUncompressedSize : 1);
        if (uForHalf < uSplit)
            uSplit = uForHalf;
        if (uSplit < TWO_LANE_MIN_INPUT / 2)
            return uDone;
        // The first lane's share of the room has a margin, as it must reach the second lane's start to be of use;
        // the second lane simply stops where its share ends.
        u8* const pucSecondOut = pucOut + uDone + uRoom / 8 * 5;
        const u8* const pucInputLast = m_pucInputEnd - 8;
        const u8* const pucFirstInputLast = pucBase + uSplit - 8;
        const u8* const pucFirstOutLast = pucSecondOut - FAST_ROOM;
        const u8* const pucSecondOutLast = pucOut + uWanted - FAST_ROOM;
        Lane xFirst{pucBase, m_uBitBuffer, m_uBitCount, pucOut + uDone};
        Lane xSecond{pucBase + uSplit, 0, 0, pucSecondOut};

        // The second lane's first lookups, with the bit and the output place where each starts.
        s64 aiMarks[SYNC_MARKS];
        u32 auMarkOut[SYNC_MARKS];
        u32 uMarks = 0;
        bool bSecondGoes = true;
        while (uMarks < SYNC_MARKS)
        {
            Refill(xSecond);
            aiMarks[uMarks] = BitPosition(xSecond, pucBase);
            auMarkOut[uMarks++] = static_cast<u32>(xSecond.pucOut - pucSecondOut);
            if (!Step(xSecond, puMultiTable))
            {
                bSecondGoes = false;
                break;
            }
        }

        // Both lanes at once while both have input and room.
        while (bSecondGoes && xFirst.pucInput <= pucFirstInputLast && xFirst.pucOut <= pucFirstOutLast &&
               xSecond.pucInput <= pucInputLast && xSecond.pucOut <= pucSecondOutLast)
        {
            Refill(xFirst);
            Refill(xSecond);
            for (u32 u = 0; u < LOOKUPS_PER_REFILL; ++u)
            {
                const u32 uFirst = puMultiTable[xFirst.uBits & MULTI_TABLE_MASK];
                const u32 uSecond = puMultiTable[xSecond.uBits & MULTI_TABLE_MASK];
                if ((uFirst & 0xC0) == 0 || (uSecond & 0xC0) == 0)
                {
                    // An end code in either lane: the second stops, the first goes on alone below.
                    bSecondGoes = false;
                    break;
                }
                xFirst.uBits >>= uFirst & 63;
                xFirst.uBitCount -= uFirst & 63;
                StoreLE32(xFirst.pucOut, uFirst >> 8);
                xFirst.pucOut += (uFirst >> 6) & 3;
                xSecond.uBits >>= uSecond & 63;
                xSecond.uBitCount -= uSecond & 63;
                StoreLE32(xSecond.pucOut, uSecond >> 8);
                xSecond.pucOut += (uSecond >> 6) & 3;
            }
        }

        // The first lane alone up to the second lane's start, then one lookup at a time until it meets a mark.
        bool bMet = false;
        if (Run(xFirst, pucFirstInputLast, pucFirstOutLast, puMultiTable))
        {
            u32 uMark = 0;
            for (;;)
            {
                const s64 iPosition = BitPosition(xFirst, pucBase);
                while (uMark < uMarks && aiMarks[uMark] < iPosition)
                    ++uMark;
                if (uMark == uMarks)
                    break;
                if (aiMarks[uMark] == iPosition)
                {
                    bMet = true;
                    break;
                }
                if (xFirst.pucInput > pucInputLast || xFirst.pucOut > pucFirstOutLast)
                    break;
                Refill(xFirst);
                if (!Step(xFirst, puMultiTable))
                    break;
            }
            if (bMet)
            {
                const u8* const pucFrom = pucSecondOut + auMarkOut[uMark];
                const std::size_t uBytes = static_cast<std::size_t>(xSecond.pucOut - pucFrom);
                std::memmove(xFirst.pucOut, pucFrom, uBytes);
                xFirst.pucOut += uBytes;
                xFirst.pucInput = xSecond.pucInput;
                xFirst.uBits = xSecond.uBits;
                xFirst.uBitCount = xSecond.uBitCount;
            }
        }
        m_pucInput = xFirst.pucInput;
        m_uBitBuffer = xFirst.uBits;
        m_uBitCount = xFirst.uBitCount;
        uDone = static_cast<u32>(xFirst.pucOut - pucOut);
        if (!bMet)
            return uDone; // the single lane goes on from here
    }
}

u32 Tevra_HuffmanReader::Read(void* pDestination, u32 uNumBytes)
{
    if (!m_bStarted)
    {
        m_bStarted = true;
        RefillSlow();
    }
    if (m_bEnded || !pDestination)
        return 0;
    // The decoded data never run past the uncompressed size the package gives.
    const u32 uLeft = m_xPackage.m_uUncompressedSize - m_uBytesDecoded;
    const u32 uWanted = uNumBytes < uLeft ? uNumBytes : uLeft;
    u8* pucOut = static_cast<u8*>(pDestination);
    const u32* puTable = m_puTable;
    u32 uDone = 0;
    while (uDone < uWanted)
    {
        uDone = DecodeTwoLanes(pucOut, uDone, uWanted);
        uDone = DecodeFast(pucOut, uDone, uWanted);
        if (uDone == uWanted)
            break;
        // One code at a time: near the end of the coded bytes at hand, of the room, or at the end code.
        if (m_uBitCount < MAX_CODE_LENGTH)
            RefillSlow();
        const u32 uEntry = puTable[m_uBitBuffer & TABLE_MASK];
        const u32 uLength = uEntry & 0xFF;
        if (uLength == END_CODE_LENGTH)
        {
            m_bEnded = true;
            break;
        }
        if (uLength > m_uBitCount)
        {
            // Every coded bit has been used and the code is still incomplete.
            Refuse("the coded data ended before the end code.");
            m_bEnded = true;
            break;
        }
        m_uBitBuffer >>= uLength;
        m_uBitCount -= uLength;
        pucOut[uDone++] = static_cast<u8>(uEntry >> 8);
    }
    m_uBytesDecoded += uDone;
    return uDone;
}

bool Tevra_HuffmanReader::Decompress(const void* pCompressed, u32 uCompressedBytes, void* pDestination,
                                     u32 uDestinationSize)
{
    Tevra_HuffmanReader xReader;
    if (!xReader.StartOnMemory(pCompressed, uCompressedBytes))
        return false;
    const u32 uSize = xReader.GetPackage().m_uUncompressedSize;
    if (uSize > uDestinationSize)
    {
        Refuse("the uncompressed size passes the end of the destination.");
        return false;
    }
    return xReader.Read(pDestination, uSize) == uSize;
}

void* Tevra_HuffmanReader::DecompressAlloc(const void* pCompressed, u32 uCompressedBytes, u32* puUncompressedSize)
{
    if (puUncompressedSize)
        *puUncompressedSize = 0;
    Tevra_HuffmanReader xReader;
    if (!xReader.StartOnMemory(pCompressed, uCompressedBytes))
        return nullptr;
    const u32 uSize = xReader.GetPackage().m_uUncompressedSize;
    // Each coded bit gives at most one byte: a size beyond that cannot be real and is not allocated.
    if (static_cast<u64>(uSize) > static_cast<u64>(xReader.GetPackage().m_uCompressedDataSize) * 8)
    {
        Refuse("the uncompressed size is larger than the coded data can hold.");
        return nullptr;
    }
    void* pBlock = Tevra_MemoryManagement::Alloc(uSize, Tevra_MemoryManagement::KIND_ALLOCATE, 0, __FILE__,
                                                 __LINE__, 0);
    if (!pBlock)
        return nullptr;
    if (xReader.Read(pBlock, uSize) != uSize)
    {
        Tevra_MemoryManagement::Free(pBlock, Tevra_MemoryManagement::KIND_DEALLOCATE);
        return nullptr;
    }
    if (puUncompressedSize)
        *puUncompressedSize = uSize;
    return pBlock;
}
