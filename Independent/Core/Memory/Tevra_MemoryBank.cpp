/*
 * Hands out aligned arrays from one buffer by moving a fill mark upward, and tallies what each
 * data type took. Allocate advances the mark and updates the tallies that DrawStats later prints,
 * while Reset puts both back to zero so the same memory is used again. The tallies exist once
 * SetDataTypes has built their table; until then Allocate skips them. Names are copied, so a
 * caller's strings need not outlive the call.
 */
#include "Independent/Core/Memory/Tevra_MemoryBank.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr u32 ARRAY_HEADER_BYTES = 8;

// Gives back a new array that the caller must release with TEVRA_DELETE_ARRAY, or null if the
// allocation failed, which is why DrawStats passes names through TextOrUnknown.
char* CopyText(const char* pcText)
{
    if (!pcText)
        pcText = "?";
    const std::size_t uLength = std::strlen(pcText);
    char* pcCopy = TEVRA_NEW_ARRAY(char, uLength + 1);
    if (pcCopy)
        std::memcpy(pcCopy, pcText, uLength + 1);
    return pcCopy;
}

const char* TextOrUnknown(const char* pcText)
{
    return pcText ? pcText : "?";
}

f64 ToMiB(u64 uBytes)
{
    return static_cast<f64>(uBytes) / (1024.0 * 1024.0);
}
} // namespace

Tevra_MemoryBank::Tevra_MemoryBank(const char* pcName, u32 uSize) : m_pcName(CopyText(pcName))
{
    m_puBuffer = TEVRA_NEW_ARRAY(u8, uSize);
    m_bOwnsBuffer = m_puBuffer != nullptr;
    // If no buffer was obtained, the size stays 0 and Allocate refuses each request.
    m_uSize = m_puBuffer ? uSize : 0;
}

Tevra_MemoryBank::Tevra_MemoryBank(const char* pcName, u32 uSize, void* pBuffer)
    : m_pcName(CopyText(pcName)), m_puBuffer(static_cast<u8*>(pBuffer)), m_uSize(pBuffer ? uSize : 0)
{
}

Tevra_MemoryBank::~Tevra_MemoryBank()
{
    if (m_bOwnsBuffer)
        TEVRA_DELETE_ARRAY(m_puBuffer);
    ClearDataTypes();
    TEVRA_DELETE_ARRAY(m_pcName);
}

void* Tevra_MemoryBank::Allocate(u32 uElementSize, u32 uCount, u32 uDataType, u32 uAlignment)
{
    // Raising 0 to 4 also keeps uAlignment - 1 from wrapping in the mask below.
    if (uAlignment < 4)
        uAlignment = 4;
    if (!TEVRA_VERIFY((uAlignment & (uAlignment - 1)) == 0, "alignment must be a power of two"))
        return nullptr;

    // The header goes just before the aligned data; the data's address itself is aligned.
    const std::uintptr_t uBufferAddress = reinterpret_cast<std::uintptr_t>(m_puBuffer);
    const std::uintptr_t uFirst = uBufferAddress + m_uUsed + ARRAY_HEADER_BYTES;
    // Example with the buffer at a multiple of 16, 20 bytes used and alignment 16: uFirst is at
    // offset 28 and rounds up to 32, so the header fills 24 to 31.
    const std::uintptr_t uAligned = (uFirst + uAlignment - 1) & ~static_cast<std::uintptr_t>(uAlignment - 1);
    const u64 uDataOffset = uAligned - uBufferAddress;
    // Multiplied in 64 bits: 65536 elements of 65536 bytes would wrap to 0 in 32 bits and pass the
    // size check.
    const u64 uBytes = static_cast<u64>(uElementSize) * uCount;
    if (!m_puBuffer || uDataOffset + uBytes > m_uSize)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Failed to allocated %d bytes on the memory-bank.", static_cast<int>(uBytes)));
        return nullptr;
    }

    u8* puData = m_puBuffer + uDataOffset;
    std::memcpy(puData - ARRAY_HEADER_BYTES, &uElementSize, sizeof(u32));
    std::memcpy(puData - ARRAY_HEADER_BYTES + sizeof(u32), &uCount, sizeof(u32));
    // Padding and header count as well: continuing the example, 12 data bytes end at offset 44, so
    // 24 bytes are reserved. The check above keeps the end within m_uSize, so it fits in 32 bits.
    const u32 uReserved = static_cast<u32>(uDataOffset + uBytes) - m_uUsed;
    m_uUsed += uReserved;

    if (m_uNumDataTypes != 0)
    {
        if (uDataType < m_uNumDataTypes)
        {
            ++m_pxDataTypes[uDataType].uAllocations;
            m_pxDataTypes[uDataType].uBytes += uReserved;
        }
        else
        {
            // The allocation still stands and counts in m_uUsed, but in no type's row.
            TEVRA_FAIL("Data-type out of range for memory-bank stats collection.");
        }
    }
    return puData;
}

bool Tevra_MemoryBank::Deallocate(void* pAddress)
{
    if (Contains(pAddress))
        TEVRA_ASSERT(m_bAllowDeletion, "Cannot deallocate data from a memory-block.");
    else
        TEVRA_FAIL("Specified handle is not from this memory-block.");
    return false;
}

bool Tevra_MemoryBank::Deallocate(void* pAddress, const char* pcFile, s32 iLine)
{
    if (Contains(pAddress))
        TEVRA_ASSERT_FORMATTED(m_bAllowDeletion, ("Cannot deallocate data from a memory-block.\nFile: %s\nLine: %d",
                                                  pcFile ? pcFile : "", static_cast<int>(iLine)));
    else
        TEVRA_FAIL("Specified handle is not from this memory-block.");
    return false;
}

// Tests against the whole buffer, used or not; the address just past its end is outside.
bool Tevra_MemoryBank::Contains(const void* pAddress) const
{
    const std::uintptr_t uAddress = reinterpret_cast<std::uintptr_t>(pAddress);
    const std::uintptr_t uBuffer = reinterpret_cast<std::uintptr_t>(m_puBuffer);
    return m_puBuffer && uAddress >= uBuffer && uAddress < uBuffer + m_uSize;
}

// Pointers handed out earlier must no longer be used, since the next Allocate starts again at the
// front. Type names stay, and no element destructors run.
void Tevra_MemoryBank::Reset()
{
    m_uUsed = 0;
    for (u32 u = 0; u < m_uNumDataTypes; ++u)
    {
        m_pxDataTypes[u].uAllocations = 0;
        m_pxDataTypes[u].uBytes = 0;
    }
}

void Tevra_MemoryBank::SetDataTypes(u32 uCount, const char* const* ppcNames)
{
    ClearDataTypes();
    if (uCount == 0)
        return;
    m_pxDataTypes = TEVRA_NEW_ARRAY(DataTypeStats, uCount);
    if (!m_pxDataTypes)
        return;
    // Set only once the table exists, because the other methods index it up to this count.
    m_uNumDataTypes = uCount;
    for (u32 u = 0; u < uCount; ++u)
        m_pxDataTypes[u].pcName = CopyText(ppcNames ? ppcNames[u] : nullptr);
}

void Tevra_MemoryBank::ClearDataTypes()
{
    for (u32 u = 0; u < m_uNumDataTypes; ++u)
        TEVRA_DELETE_ARRAY(m_pxDataTypes[u].pcName);
    TEVRA_DELETE_ARRAY(m_pxDataTypes);
    m_uNumDataTypes = 0;
}

void Tevra_MemoryBank::DrawStats(const Tevra_MemoryBankStatsLayout& xLayout) const
{
    if (!xLayout.pfnDrawText)
        return;
    auto Draw = [&](f32 fColumn, f32 fY, u32 uColour, const char* pcText) {
        xLayout.pfnDrawText(xLayout.fX + fColumn, fY, uColour, pcText, xLayout.pUser);
    };

    f32 fY = xLayout.fY;
    Draw(0.0f, fY, xLayout.uHeadingColour, TextOrUnknown(m_pcName));
    Draw(xLayout.fCountColumn, fY, xLayout.uHeadingColour, "Allocs");
    Draw(xLayout.fBytesColumn, fY, xLayout.uHeadingColour, "Mb");

    // One buffer serves each formatted cell in turn, so pfnDrawText must use or copy the text
    // before it returns.
    char acText[128];
    for (u32 u = 0; u < m_uNumDataTypes; ++u)
    {
        fY += xLayout.fRowStep;
        const DataTypeStats& xStats = m_pxDataTypes[u];
        Draw(0.0f, fY, xLayout.uTextColour, TextOrUnknown(xStats.pcName));
        std::snprintf(acText, sizeof(acText), "%u", xStats.uAllocations);
        Draw(xLayout.fCountColumn, fY, xLayout.uTextColour, acText);
        std::snprintf(acText, sizeof(acText), "%.3f", ToMiB(xStats.uBytes));
        Draw(xLayout.fBytesColumn, fY, xLayout.uTextColour, acText);
    }

    fY += xLayout.fRowStep;
    // A bank without a buffer has size 0 and shows 0 percent instead of dividing by zero.
    const f64 fPercent = m_uSize ? 100.0 * static_cast<f64>(m_uUsed) / static_cast<f64>(m_uSize) : 0.0;
    std::snprintf(acText, sizeof(acText), "Used %.3fMb of %.3fMb (%.3f%%)", ToMiB(m_uUsed), ToMiB(m_uSize), fPercent);
    Draw(0.0f, fY, xLayout.uTextColour, acText);
}
