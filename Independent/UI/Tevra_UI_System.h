#pragma once
// The loaded UI layouts: 32 slots keyed by the layouts' name hashes. A layout loaded under a name already held
// replaces the old one in its slot; otherwise it takes the first free slot. The front end marks what it loads
// while it loads its own files, so that leaving the front end unloads only those.

#include "Independent/Core/Tevra_Types.h"

class Tevra_UI_Layout;

class Tevra_UI_System
{
public:
    static constexpr u32 NUM_SLOTS = 32;

    // Empties the slots and sets both layout scale factors to 1.
    static void Initialise();
    // Unloads everything.
    static void Shutdown();

    // A UIXL chunk's body: builds the layout and puts it in its slot (see above). False when no slot was free
    // ("No free UI layout slots!") or memory ran out; the slots are unchanged then.
    static bool LoadFromChunk(const u8* pucData, u32 uSize);
    static Tevra_UI_Layout* FindLayout(const char* pcName);
    static Tevra_UI_Layout* FindLayoutByHash(u32 uHash);
    static Tevra_UI_Layout* GetSlot(u32 uSlot);
    // With true only the layouts carrying the front-end mark, with false every layout.
    static void UnloadLayouts(bool bFrontEndOnly);
    static void UnloadAllLayouts();

    static void SetFrontEndMark(bool bMark);
    static bool GetFrontEndMark();
    static f32 GetScaleX();
    static f32 GetScaleY();
};
