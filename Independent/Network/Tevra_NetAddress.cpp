/*
 * Converts IPv4 addresses between dotted text and the u32 the sockets interface uses. Make and
 * GetByte go through memory order instead of shifts, and Parse and the two formatters build on
 * them, so the text comes out the same on either byte order.
 */
#include "Independent/Network/Tevra_NetAddress.h"

#include "Independent/Core/Tevra_String.h"

#include <cstring>

u32 Tevra_NetAddress::Make(u8 uA, u8 uB, u8 uC, u8 uD)
{
    const u8 auBytes[4] = {uA, uB, uC, uD};
    u32 uAddress;
    std::memcpy(&uAddress, auBytes, sizeof(uAddress));
    return uAddress;
}

u8 Tevra_NetAddress::GetByte(u32 uAddress, u32 uIndex)
{
    u8 auBytes[4];
    std::memcpy(auBytes, &uAddress, sizeof(auBytes));
    return uIndex < 4 ? auBytes[uIndex] : 0;
}

namespace
{
// Reads a decimal number no greater than uMax; false when there is none or it is larger.
bool ReadNumber(const char*& rpcText, u32 uMax, u32* puValue)
{
    u32 uValue = 0;
    u32 uDigits = 0;
    while (*rpcText >= '0' && *rpcText <= '9')
    {
        uValue = uValue * 10 + static_cast<u32>(*rpcText - '0');
        ++rpcText;
        // Checked after each digit, so the value cannot overflow: with a limit of 255, "256" is
        // refused at its third digit. The digit count also bounds leading zeros: "00080" passes
        // and "000080" does not.
        if (++uDigits > 5 || uValue > uMax)
            return false;
    }
    *puValue = uValue;
    return uDigits > 0;
}
} // namespace

bool Tevra_NetAddress::Parse(const char* pcText, u32* puAddress, u16* puPort)
{
    if (puAddress)
        *puAddress = 0;
    if (puPort)
        *puPort = 0;
    if (!pcText)
        return false;

    const char* pcCursor = pcText;
    u8 auBytes[4];
    for (u32 u = 0; u < 4; ++u)
    {
        u32 uValue;
        if (!ReadNumber(pcCursor, 255, &uValue))
            return false;
        auBytes[u] = static_cast<u8>(uValue);
        // The cursor steps over a dot only after the first three numbers; after the fourth it must
        // stay put for the check of the end or the colon.
        if (u < 3 && *pcCursor++ != '.')
            return false;
    }
    if (*pcCursor != '\0' && *pcCursor != ':')
        return false;

    if (puAddress)
        *puAddress = Make(auBytes[0], auBytes[1], auBytes[2], auBytes[3]);
    if (*pcCursor == ':')
    {
        ++pcCursor;
        u32 uPort;
        if (ReadNumber(pcCursor, 65535, &uPort) && *pcCursor == '\0' && puPort)
            *puPort = static_cast<u16>(uPort);
    }
    return true;
}

Tevra_NetAddressText Tevra_NetAddress::Format(u32 uAddress, u16 uPort)
{
    Tevra_NetAddressText xText;
    Tevra_String::Printf(xText.m_acText, "%u.%u.%u.%u:%u", sizeof(xText.m_acText), true,
                         static_cast<u32>(GetByte(uAddress, 0)), static_cast<u32>(GetByte(uAddress, 1)),
                         static_cast<u32>(GetByte(uAddress, 2)), static_cast<u32>(GetByte(uAddress, 3)),
                         static_cast<u32>(uPort));
    return xText;
}

Tevra_NetAddressText Tevra_NetAddress::FormatAddress(u32 uAddress)
{
    Tevra_NetAddressText xText;
    Tevra_String::Printf(xText.m_acText, "%u.%u.%u.%u", sizeof(xText.m_acText), true,
                         static_cast<u32>(GetByte(uAddress, 0)), static_cast<u32>(GetByte(uAddress, 1)),
                         static_cast<u32>(GetByte(uAddress, 2)), static_cast<u32>(GetByte(uAddress, 3)));
    return xText;
}
