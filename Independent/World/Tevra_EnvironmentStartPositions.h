#pragma once
// Tevra_EnvironmentStartPositions: the level's numbered list of fixed start positions, held with the level's
// environment until the level ends. The entity loader reads them from the level file (Tevra_StartPositions, which
// also answers the game's questions with the start-point entities) and frees them with the level.
//
// The list is sized by the highest index stored: a higher index grows it and keeps every entry already held;
// entries never written stay at the default place, 0.2 above the origin (y points down) with the identity
// orientation and value 0.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"

// One start position; its value is the position's category mask for the game.
struct Tevra_StartPosition
{
    Tevra_Vector_3 m_xPosition;
    Tevra_Matrix m_xOrientation;
    u32 m_uValue = 0;
};

class Tevra_EnvironmentStartPositions
{
public:
    static constexpr u32 MAX_START_POSITIONS = 1024;

    static u32 GetNumberOfPositions();
    // Entry i of the list; none outside it.
    static const Tevra_StartPosition* GetPosition(u32 uIndex);
    // Stores an entry, growing the list (new entries at the default place); false for an index out of range or
    // when the storage cannot be had.
    static bool SetPosition(s32 iIndex, const Tevra_StartPosition& xPosition);
    // Frees the list (each level, and at shut-down).
    static void Reset();

    static const Tevra_StartPosition& GetDefaultPosition();
};
