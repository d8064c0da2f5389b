#pragma once
// A memory bank: a growing-only arena over one buffer, with per-type allocation statistics and an on-screen
// report of them. Allocations are never freed one by one; Reset() empties the whole bank.
//
// Each allocation is preceded by an 8-byte header holding its element size and element count (32-bit each).

#include "Independent/Core/Tevra_Types.h"

// Where and how DrawStats lays out its report. The report is drawn as text cells row by row; the font system
// supplies pfnDrawText.
struct Tevra_MemoryBankStatsLayout
{
    f32 fX = 0.0f;            // left edge of the name column
    f32 fY = 0.0f;            // top of the first row
    f32 fRowStep = 16.0f;     // vertical distance from one row to the next
    f32 fCountColumn = 200.0f; // the "Allocs" column, from fX
    f32 fBytesColumn = 260.0f; // the "Mb" column, from fX
    u32 uHeadingColour = 0xFFFFFF00u; // ARGB: the bank's name and the column heads
    u32 uTextColour = 0xFFFFFFFFu;    // ARGB: the rows of the data types and the usage line

    // Draws one text with its top-left corner at (fX, fY).
    void (*pfnDrawText)(f32 fX, f32 fY, u32 uColour, const char* pcText, void* pUser) = nullptr;
    void* pUser = nullptr;
};

class Tevra_MemoryBank
{
public:
    // A bank over a buffer of its own, taken from the tracked heap.
    Tevra_MemoryBank(const char* pcName, u32 uSize);
    // A bank over the caller's buffer, which stays the caller's.
    Tevra_MemoryBank(const char* pcName, u32 uSize, void* pBuffer);
    ~Tevra_MemoryBank();
    Tevra_MemoryBank(const Tevra_MemoryBank&) = delete;
    Tevra_MemoryBank& operator=(const Tevra_MemoryBank&) = delete;

    // Reserves uCount elements of uElementSize bytes at an address that is a multiple of max(uAlignment, 4) (a
    // power of two), and counts them under the data type when statistics are set. Null when the bank is full.
    void* Allocate(u32 uElementSize, u32 uCount, u32 uDataType, u32 uAlignment);

    // A bank never frees single allocations: both report and return false.
    bool Deallocate(void* pAddress);
    bool Deallocate(void* pAddress, const char* pcFile, s32 iLine);

    bool Contains(const void* pAddress) const;

    // Empties the bank and zeroes the statistics.
    void Reset();

    // Starts statistics for uCount data types, named by ppcNames (a null table or a null name shows "?").
    void SetDataTypes(u32 uCount, const char* const* ppcNames);

    // Draws the name with the column heads "Allocs" and "Mb", one row per data type, then the usage line.
    void DrawStats(const Tevra_MemoryBankStatsLayout& xLayout) const;

    const char* GetName() const { return m_pcName; }
    u32 GetSize() const { return m_uSize; }
    u32 GetUsed() const { return m_uUsed; }

private:
    struct DataTypeStats
    {
        char* pcName;
        u32 uAllocations;
        u64 uBytes;
    };

    void ClearDataTypes();

    char* m_pcName = nullptr;
    bool m_bAllowDeletion = false;
    bool m_bOwnsBuffer = false;
    u8* m_puBuffer = nullptr;
    u32 m_uSize = 0;
    u32 m_uUsed = 0;
    u32 m_uNumDataTypes = 0;
    DataTypeStats* m_pxDataTypes = nullptr;
};
