#pragma once
// Tevra_ModuleReverb_System: a reverb type (0..6) for every module of the level, -1 where a module has none, and
// the level's default type. The sound update asks for the type at the listener and sets the platform's reverb
// to it (on the PC no voice carries the effect, so it is not heard). The data is the level's MRVB chunk.
//
// The level's modules are the world's: the engine's start-up installs the two questions asked of them.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_ModuleReverb_System
{
public:
    static constexpr s32 NO_REVERB_TYPE = -1;
    static constexpr s32 NUM_REVERB_TYPES = 7;

    struct ModuleQueries
    {
        // The number of the loaded level's modules. Default: 0.
        s32 (*pfnGetNumberOfModules)() = nullptr;
        // The module that contains a position, or -1. Default: -1.
        s32 (*pfnFindModule)(const Tevra_Vector_3& xPosition) = nullptr;
    };
    static void SetModuleQueries(const ModuleQueries& xQueries);

    static void Initialise() {}
    // An array of n types, all -1 (an array already there is reported and replaced).
    static void Allocate(s32 iNumberOfModules);
    // Default type 0, no array: at each level reset and at shutdown.
    static void Free();
    static void SetModuleReverb(s32 iModule, s32 eType);
    static s32 GetModuleReverb(s32 iModule);
    static s32 GetReverbTypeAtPosition(const Tevra_Vector_3* pxPosition);
    static void SetDefaultReverbType(s32 eType);
    static s32 GetDefaultReverbType();
    static s32 GetNumberOfModules();
    static bool IsAllocated();

    // The MRVB reader, registered by the sound system.
    static void RegisterChunkReader();
    static void UnregisterChunkReader();
    // MRVB: the common 16 bytes, s32 module count, s32 default type (24 bytes); then one u32 type per module. A
    // count that differs from the level's leaves every module at -1 ("Number of modules changed"); a type outside
    // -1..6 is refused and leaves its module at -1.
    static bool Parse(s32 iVersion, u32 uCount, s32 eDefault, const u8* pucBody, u32 uBodyBytes);
};
