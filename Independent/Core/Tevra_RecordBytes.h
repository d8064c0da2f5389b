#pragma once
// The one way to read and write a record of bytes that comes from outside or goes there (a datagram, a
// message's data, a record of a file): little-endian cursors over a fixed buffer, fields read and written one
// by one in their order.
//
// Neither cursor ever touches a byte outside its buffer. A read or write that does not fit sets the cursor's
// failed flag, reads zeros (or writes nothing) and leaves the position where it was; the flag stays set, so every
// later read or write fails too. A record's reader reads all its fields and its caller checks Failed() once at
// the end; a value that fails a check of the record (Fail) is treated the same way. Nothing throws.
//
// Wide text is UTF-16LE, one char16_t per code unit, never wchar_t.

#include "Independent/Core/Tevra_LittleEndian.h"
#include "Independent/Core/Tevra_Types.h"

#include <bit>

class Tevra_RecordWriter
{
public:
    Tevra_RecordWriter(u8* pBuffer, u32 uSize) : m_pBuffer(pBuffer), m_uSize(pBuffer ? uSize : 0) {}

    void WriteU8(u8 uValue)
    {
        if (Reserve(1))
            m_pBuffer[m_uPosition++] = uValue;
    }
    void WriteU16(u16 uValue)
    {
        if (!Reserve(2))
            return;
        Tevra_WriteLE16(m_pBuffer + m_uPosition, uValue);
        m_uPosition += 2;
    }
    void WriteU32(u32 uValue)
    {
        if (!Reserve(4))
            return;
        Tevra_WriteLE32(m_pBuffer + m_uPosition, uValue);
        m_uPosition += 4;
    }
    void WriteS16(s16 iValue) { WriteU16(static_cast<u16>(iValue)); }
    void WriteS32(s32 iValue) { WriteU32(static_cast<u32>(iValue)); }
    void WriteF32(f32 fValue) { WriteU32(std::bit_cast<u32>(fValue)); }
    // Padding and unused space are always written as zeros, so no stale memory reaches a file or the wire.
    void WriteZeros(u32 uCount)
    {
        if (!Reserve(uCount))
            return;
        for (u32 u = 0; u < uCount; ++u)
            m_pBuffer[m_uPosition++] = 0;
    }
    void WriteBytes(const void* pData, u32 uCount)
    {
        if (uCount == 0 || !Reserve(uCount))
            return;
        const u8* pSource = static_cast<const u8*>(pData);
        for (u32 u = 0; u < uCount; ++u)
            m_pBuffer[m_uPosition++] = pSource ? pSource[u] : 0;
    }
    // A wide field of a fixed number of code units.
    void WriteWide(const char16_t* pwcText, u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            WriteU16(static_cast<u16>(pwcText[u]));
    }
    // A wide text and its terminator: at most uCapacity - 1 units of the text (it is cut there), then a zero.
    void WriteWideText(const char16_t* pwcText, u32 uCapacity)
    {
        u32 u = 0;
        for (; pwcText && u + 1 < uCapacity && pwcText[u] != 0; ++u)
            WriteU16(static_cast<u16>(pwcText[u]));
        WriteU16(0);
    }

    // Marks the record unwritable (a field that cannot hold its value): nothing more is written.
    void Fail() { m_bFailed = true; }

    u32 GetPosition() const { return m_uPosition; }
    u32 GetRemaining() const { return m_uSize - m_uPosition; }
    bool Failed() const { return m_bFailed; }

private:
    bool Reserve(u32 uCount)
    {
        if (m_bFailed || uCount > m_uSize - m_uPosition)
        {
            m_bFailed = true;
            return false;
        }
        return true;
    }

    u8* m_pBuffer;
    u32 m_uSize;
    u32 m_uPosition = 0;
    bool m_bFailed = false;
};

class Tevra_RecordReader
{
public:
    Tevra_RecordReader(const u8* pBuffer, u32 uSize) : m_pBuffer(pBuffer), m_uSize(pBuffer ? uSize : 0) {}

    u8 ReadU8()
    {
        if (!Take(1))
            return 0;
        return m_pBuffer[m_uPosition++];
    }
    u16 ReadU16()
    {
        if (!Take(2))
            return 0;
        const u16 uValue = Tevra_ReadLE16(m_pBuffer + m_uPosition);
        m_uPosition += 2;
        return uValue;
    }
    u32 ReadU32()
    {
        if (!Take(4))
            return 0;
        const u32 uValue = Tevra_ReadLE32(m_pBuffer + m_uPosition);
        m_uPosition += 4;
        return uValue;
    }
    s16 ReadS16() { return static_cast<s16>(ReadU16()); }
    s32 ReadS32() { return static_cast<s32>(ReadU32()); }
    f32 ReadF32() { return std::bit_cast<f32>(ReadU32()); }
    void Skip(u32 uCount)
    {
        if (Take(uCount))
            m_uPosition += uCount;
    }
    void ReadBytes(void* pData, u32 uCount)
    {
        u8* pTarget = static_cast<u8*>(pData);
        if (!Take(uCount))
        {
            for (u32 u = 0; u < uCount; ++u)
                pTarget[u] = 0;
            return;
        }
        for (u32 u = 0; u < uCount; ++u)
            pTarget[u] = m_pBuffer[m_uPosition++];
    }
    // The next uCount bytes where they lie, without a copy; null (and failed) when fewer remain, null for none.
    const u8* ReadSpan(u32 uCount)
    {
        if (!Take(uCount) || uCount == 0)
            return nullptr;
        const u8* pSpan = m_pBuffer + m_uPosition;
        m_uPosition += uCount;
        return pSpan;
    }
    // A wide field of a fixed number of code units.
    void ReadWide(char16_t* pwcText, u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            pwcText[u] = static_cast<char16_t>(ReadU16());
    }
    // A wide text that ends with its terminator within uCapacity units (the terminator included); the units
    // after it in pwcText are zeroed. Fails, with an empty text, when no terminator comes in time.
    void ReadWideText(char16_t* pwcText, u32 uCapacity)
    {
        for (u32 u = 0; u < uCapacity; ++u)
        {
            pwcText[u] = static_cast<char16_t>(ReadU16());
            if (m_bFailed)
                break;
            if (pwcText[u] == 0)
            {
                for (++u; u < uCapacity; ++u)
                    pwcText[u] = 0;
                return;
            }
        }
        Fail();
        for (u32 u = 0; u < uCapacity; ++u)
            pwcText[u] = 0;
    }

    // Marks the record refused: a value that failed its check counts as a failed read.
    void Fail() { m_bFailed = true; }

    u32 GetPosition() const { return m_uPosition; }
    u32 GetRemaining() const { return m_uSize - m_uPosition; }
    bool IsAtEnd() const { return m_uPosition == m_uSize; }
    bool Failed() const { return m_bFailed; }

private:
    bool Take(u32 uCount)
    {
        if (m_bFailed || uCount > m_uSize - m_uPosition)
        {
            m_bFailed = true;
            return false;
        }
        return true;
    }

    const u8* m_pBuffer;
    u32 m_uSize;
    u32 m_uPosition = 0;
    bool m_bFailed = false;
};
