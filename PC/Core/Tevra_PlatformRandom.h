#pragma once
// Unpredictable random bytes from the operating system, for values an outsider must not guess (challenges that
// a digest of a shared password answers). The game's random streams are repeatable by design and never serve
// here.

#include "Independent/Core/Tevra_Types.h"

class Tevra_PlatformRandom
{
public:
    // Fills the buffer; false (the buffer zeroed) when the system could not give enough bytes.
    static bool GetSecureBytes(void* pBuffer, u32 uNumBytes);
    // Four such bytes as one value; false when the system failed.
    static bool GetSecureU32(u32& ruValue);
};
