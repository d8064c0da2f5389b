#pragma once
// Tevra_Prefetch: a hint that the line holding the address will be read soon, for walks that know what they
// will read a few steps ahead. It never faults (any address will do, null too) and changes nothing. The empty
// statement after the hint keeps the compiler from dropping a call whose only work is hints: GCC takes such a
// function for one without effects and removes the call.

inline void Tevra_Prefetch(const void* pAddress)
{
    __builtin_prefetch(pAddress);
    asm volatile("" : : "r"(pAddress));
}
