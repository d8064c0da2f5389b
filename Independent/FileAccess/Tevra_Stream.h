#pragma once
// Readable and writable byte streams. The base keeps an open flag and a byte-swap flag (the typed writers store
// big-endian values when it is set; it is never set on this platform, so stored values are little-endian).

#include "Independent/Core/Tevra_Types.h"

class Tevra_Stream
{
public:
    virtual ~Tevra_Stream() = default;

    virtual bool Open(u32 uType) = 0;
    // Returns the count read.
    virtual u32 Read(u32 uNumBytes, void* pDestination) = 0;
    // Moves relative to the current position; returns the distance, or 0 on failure.
    virtual s32 Skip(s32 iDistance) = 0;
    // Returns the count written.
    virtual u32 Write(u32 uNumBytes, const void* pSource) = 0;
    virtual u32 Tell() { return 0; }
    virtual u32 GetSize() { return 0; }
    virtual bool Close() = 0;
    // Moves to an absolute offset; streams that cannot report it.
    virtual bool SetCurrentPosition(u32 uPosition);

    // The text's characters, without its terminator.
    bool WriteString(const char* pcText);
    bool WriteU32(u32 uValue);
    bool WriteU16(u16 uValue);
    bool WriteU8(u8 uValue);

    bool IsOpen() const { return m_bIsOpen; }
    void SetByteSwap(bool bByteSwap) { m_bByteSwap = bByteSwap; }

protected:
    Tevra_Stream() = default;

    bool m_bIsOpen = false;
    bool m_bByteSwap = false;
};
