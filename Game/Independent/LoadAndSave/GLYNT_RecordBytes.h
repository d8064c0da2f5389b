#pragma once
// Little-endian cursors over a fixed byte buffer, used to store the game's records (the save record, the rules
// records, the core-data network chunk) field by field. Neither cursor ever touches a byte outside its buffer:
// a write or read past the end sets the failed flag, writes nothing and reads zeros, and the caller checks
// Failed() once at the end.

#include "Independent/Core/Tevra_Types.h"

#include <bit>

class GLYNT_RecordWriter
{
public:
    GLYNT_RecordWriter(u8* pBuffer, u32 uSize) : m_pBuffer(pBuffer), m_uSize(uSize), m_uPosition(0), m_bFailed(false)
    {
    }

    void WriteU8(u8 uValue)
    {
        if (Reserve(1))
            m_pBuffer[m_uPosition++] = uValue;
    }
    void WriteU16(u16 uValue)
    {
        if (!Reserve(2))
            return;
        m_pBuffer[m_uPosition++] = static_cast<u8>(uValue);
        m_pBuffer[m_uPosition++] = static_cast<u8>(uValue >> 8);
    }
    void WriteU32(u32 uValue)
    {
        if (!Reserve(4))
            return;
        for (u32 u = 0; u < 4; ++u)
            m_pBuffer[m_uPosition++] = static_cast<u8>(uValue >> (8 * u));
    }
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
        if (!Reserve(uCount))
            return;
        const u8* pSource = static_cast<const u8*>(pData);
        for (u32 u = 0; u < uCount; ++u)
            m_pBuffer[m_uPosition++] = pSource[u];
    }
    // A wide text field of a fixed number of UTF-16 code units.
    void WriteWide(const char16_t* pwcText, u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            WriteU16(static_cast<u16>(pwcText[u]));
    }

    u32 GetPosition() const { return m_uPosition; }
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
    u32 m_uPosition;
    bool m_bFailed;
};

class GLYNT_RecordReader
{
public:
    GLYNT_RecordReader(const u8* pBuffer, u32 uSize)
        : m_pBuffer(pBuffer), m_uSize(uSize), m_uPosition(0), m_bFailed(false)
    {
    }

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
        const u16 uValue = static_cast<u16>(m_pBuffer[m_uPosition] | (m_pBuffer[m_uPosition + 1] << 8));
        m_uPosition += 2;
        return uValue;
    }
    u32 ReadU32()
    {
        if (!Take(4))
            return 0;
        u32 uValue = 0;
        for (u32 u = 0; u < 4; ++u)
            uValue |= static_cast<u32>(m_pBuffer[m_uPosition++]) << (8 * u);
        return uValue;
    }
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
    void ReadWide(char16_t* pwcText, u32 uCount)
    {
        for (u32 u = 0; u < uCount; ++u)
            pwcText[u] = static_cast<char16_t>(ReadU16());
    }

    u32 GetPosition() const { return m_uPosition; }
    u32 GetRemaining() const { return m_uSize - m_uPosition; }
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
    u32 m_uPosition;
    bool m_bFailed;
};
