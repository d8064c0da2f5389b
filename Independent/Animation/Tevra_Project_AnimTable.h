#pragma once
// Tevra_Project_AnimTable: what the animation tables ask of the game. Animation-table pages name their weapon state
// by a name hash; the game knows which page each state fills. The game installs its answer once at start-up; with
// none installed no state has a page.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Project_AnimTable
{
public:
    struct Hooks
    {
        // The page of a weapon or vehicle state's name hash, or -1 when the game has no such state.
        s32 (*pfnConvertState)(u32 uStateHash) = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);

    // -1 without a hook.
    static s32 ConvertState(u32 uStateHash);
};
