#pragma once
// GLYNT_Corpse_Management: the server's table of dead NPCs. It keeps at most 500 corpses; while there are more than
// 250, a corpse that has scored above 10000 (an hour unseen by every player, or 10000 s old) is destroyed. When a
// 501st corpse arrives the one with the highest score makes room (the earliest slot on ties).
//
// Slot score: an empty slot 1e30; a filled one its age, plus unseen x 2 + 10000 once it has been unseen for more
// than an hour. A corpse is seen while it lies in front of a player's dynamics block or within 4 m of it.
//
// A slot holds only a dead NPC: a corpse that has come back to life (an entity reset the table missed) is let go
// from the table, never destroyed.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_Corpse_Management
{
public:
    static constexpr u32 MAX_CORPSES = 500;
    static constexpr s32 KEEP_CORPSES = 250;
    static constexpr f32 REMOVAL_SCORE = 10000.0f;
    static constexpr f32 LONG_UNSEEN = 3600.0f;
    static constexpr f32 SEEN_DISTANCE = 4.0f;

    // What the table asks of the server's entities. Defaults: the engine's server entities of classification
    // 0x8000 (health and position of the physical object, DestroyAndNotifyClients) and no players.
    struct Hooks
    {
        // Whether the NPC exists; its health and position when it does.
        bool (*pfnFindNPC)(Tevra_Guid uGuid, f32& rfHealth, Tevra_Vector_3& rxPosition) = nullptr;
        void (*pfnDestroyNPC)(Tevra_Guid uGuid) = nullptr;
        // The dynamics block of server player i (position and orientation); false past the last.
        bool (*pfnGetPlayerBlock)(u32 uIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) = nullptr;
    };
    static void SetHooks(const Hooks& xHooks);
    static const Hooks& GetHooks();

    struct Slot
    {
        Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
        f32 m_fAge = 0.0f;
        f32 m_fUnseen = 0.0f;
    };

    static void AddCorpse(Tevra_Guid uGuid);
    // Once a frame in the game update.
    static void Update();
    static void Update(f32 fFrameTime);
    // Level start, level reset and checkpoint load: every corpse's NPC is destroyed and the table emptied.
    static void RemoveAllCorpses();
    static void Reset() { RemoveAllCorpses(); }

    static f32 GetScore(const Slot& rxSlot);
    static s32 GetCorpseCount();
    static const Slot& GetSlot(u32 uIndex);
};
