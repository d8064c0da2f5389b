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

// Coded bytes come from files: a fault in them is the file's, not the program's, so it is reported on the
// debugger output and the data are refused, never raised as an assertion. A reader refuses at most once per start.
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
    if (!m_xFileSource.pfnRead(m_iFileHandle, m_aucInput, uFetch))
    {
        Refuse("the coded bytes could not be read from the file.");
        m_uBytesRead = m_xPackage.m_uCompressedDataSize;
        return false;
    }
    m_uBytesRead += uFetch;
    m_pucInput = m_aucInput;
    m_pucInputEnd = m_aucInput + uFetch;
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
    // lookups. The loop stops before a lookup that starts with the end code: the careful path meets it.
    const u32* puMultiTable = m_puMultiTable;
    const u8* pucInput = m_pucInput;
    u8* pucWrite = pucOut + uDone;
    u64 uBits = m_uBitBuffer;
    u32 uBitCount = m_uBitCount;
    if (m_pucInputEnd - pucInput >= 8 && uWanted - uDone >= FAST_ROOM)
    {
        const u8* const pucInputLast = m_pucInputEnd - 8;       // the last place a whole word can be loaded from
        u8* const pucWriteLast = pucOut + uWanted - FAST_ROOM; // the last place with room for a whole round
        for (;;)
        {
            uBits |= LoadLE64(pucInput) << uBitCount;
            pucInput += (63 - uBitCount) >> 3;
            uBitCount |= 56;
            u32 uEntry = 0;
            for (u32 u = 0; u < LOOKUPS_PER_REFILL; ++u)
            {
                uEntry = puMultiTable[uBits & MULTI_TABLE_MASK];
                if ((uEntry & 0xC0) == 0)
                    break;
                // The shift takes the low six bits, which hold the bits used.
                uBits >>= uEntry & 63;
                uBitCount -= uEntry & 63;
                StoreLE32(pucWrite, uEntry >> 8);
                pucWrite += (uEntry >> 6) & 3;
            }
            if ((uEntry & 0xC0) == 0 || pucInput > pucInputLast || pucWrite > pucWriteLast)
                break;
        }
    }
    m_pucInput = pucInput;
    m_uBitBuffer = uBits;
    m_uBitCount = uBitCount;
    return static_cast<u32>(pucWrite - pucOut);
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
