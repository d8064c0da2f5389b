#include "Independent/Compression/Tevra_HuffmanReader.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

namespace
{
constexpr u32 TABLE_MASK = Tevra_HuffmanReader::TABLE_ENTRIES - 1;

inline u64 LoadLE64(const u8* pucBytes)
{
    u64 uValue = 0;
    for (u32 u = 0; u < 8; ++u)
        uValue |= static_cast<u64>(pucBytes[u]) << (8 * u);
    return uValue;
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
    m_puPairTable = TEVRA_NEW_ARRAY(u32, TABLE_ENTRIES);
}

Tevra_HuffmanReader::~Tevra_HuffmanReader()
{
    TEVRA_DELETE_ARRAY(m_puTable);
    TEVRA_DELETE_ARRAY(m_puPairTable);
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

bool Tevra_HuffmanReader::Start(const u8* pucPackage)
{
    m_xPackage.Parse(pucPackage);
    m_bStarted = false;
    m_bEnded = false;
    m_uBitBuffer = 0;
    m_uBitCount = 0;
    m_uBytesRead = 0;
    m_uBytesDecoded = 0;
    if (!TEVRA_VERIFY(m_xPackage.IsValid(), "Compressed file has an invalid code package."))
    {
        m_bEnded = true;
        return false;
    }
    BuildTable(m_xPackage, m_puTable);
    // The pair table decodes two bytes at once where both codes fit in the 11 bits looked up: bits 0-7 the bits
    // used (255 for the end code), bits 8-15 and 16-23 the bytes, bits 24-31 how many bytes (1 or 2).
    for (u32 uIndex = 0; uIndex < TABLE_ENTRIES; ++uIndex)
    {
        const u32 uFirst = m_puTable[uIndex];
        const u32 uFirstLength = uFirst & 0xFF;
        if (uFirstLength == END_CODE_LENGTH)
        {
            m_puPairTable[uIndex] = END_CODE_LENGTH;
            continue;
        }
        const u32 uSecond = m_puTable[uIndex >> uFirstLength];
        const u32 uSecondLength = uSecond & 0xFF;
        if (uSecondLength != END_CODE_LENGTH && uFirstLength + uSecondLength <= MAX_CODE_LENGTH)
            m_puPairTable[uIndex] = (uFirstLength + uSecondLength) | (uFirst & 0xFF00) | (uSecond & 0xFF00) << 8 |
                                    2u << 24;
        else
            m_puPairTable[uIndex] = uFirstLength | (uFirst & 0xFF00) | 1u << 24;
    }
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
        TEVRA_FAIL("Compressed file is too short for its code package.");
        m_bEnded = true;
        return false;
    }
    if (!Start(aucPackage))
        return false;
    const u64 uRest = m_xFileSource.pfnGetBytesLeft(iFileHandle);
    if (!TEVRA_VERIFY(m_xPackage.m_uCompressedDataSize <= uRest, "Compressed data size passes the end of the file."))
    {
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
    if (!pBuffer || !TEVRA_VERIFY(uBufferSize >= PACKAGE_BYTES, "Compressed data is too short for its code package."))
    {
        m_bEnded = true;
        return false;
    }
    const u8* pucBuffer = static_cast<const u8*>(pBuffer);
    if (!Start(pucBuffer))
        return false;
    if (!TEVRA_VERIFY(m_xPackage.m_uCompressedDataSize <= uBufferSize - PACKAGE_BYTES,
                      "Compressed data size passes the end of the buffer."))
    {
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
    if (!TEVRA_VERIFY(m_xFileSource.pfnRead(m_iFileHandle, m_aucInput, uFetch),
                      "Could not read compressed data from the file."))
    {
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
    u64 uBits = m_uBitBuffer;
    u32 uBitCount = m_uBitCount;
    u32 uDone = 0;

    // Fast path: with 8 coded bytes at hand the buffer holds at least 56 bits, enough for five lookups of up to 11
    // bits; each gives one or two bytes (both are stored, the count says how many count), so ten bytes of room
    // are needed.
    const u32* puPairTable = m_puPairTable;
    bool bEndSeen = false;
    while (!bEndSeen && uWanted - uDone >= 10 && m_pucInputEnd - m_pucInput >= 8)
    {
        uBits |= LoadLE64(m_pucInput) << uBitCount;
        m_pucInput += (63 - uBitCount) >> 3;
        uBitCount |= 56;
        for (u32 u = 0; u < 5; ++u)
        {
            const u32 uEntry = puPairTable[uBits & TABLE_MASK];
            const u32 uLength = uEntry & 0xFF;
            if (uLength > MAX_CODE_LENGTH)
            {
                bEndSeen = true; // the end code: the careful path below meets it
                break;
            }
            uBits >>= uLength;
            uBitCount -= uLength;
            pucOut[uDone] = static_cast<u8>(uEntry >> 8);
            pucOut[uDone + 1] = static_cast<u8>(uEntry >> 16);
            uDone += uEntry >> 24;
        }
    }

    m_uBitBuffer = uBits;
    m_uBitCount = uBitCount;
    while (uDone < uWanted)
    {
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
            TEVRA_FAIL("Compressed data ended before the end of the file.");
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
    if (!TEVRA_VERIFY(uSize <= uDestinationSize, "Destination too small for the decompressed data."))
        return false;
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
    if (!TEVRA_VERIFY(static_cast<u64>(uSize) <= static_cast<u64>(xReader.GetPackage().m_uCompressedDataSize) * 8,
                      "Uncompressed size is larger than the coded data can hold."))
        return nullptr;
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
