#pragma once
// Writers of the level records of the game's hazards (Game/Independent/Entity/Intangible): the damage volumes
// (classes 22 and 32), the explosion entity (0x8021), the minefield (0x801A) and the mortar field (0x801F), each
// matching its reader and able to write every version the reader takes, and any other number or count (for tests
// of the refusal). A field a version does not have is not written.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include <vector>

namespace GLYNT_HazardRecords
{
using Record = std::vector<u8>;

// Class 22: the game's version word, then the engine damage volume's record.
struct DamageVolume
{
    u32 uVersion = 0;
    Tevra_LogicRecords::DamageVolume xEngine;
};
Record Write(const DamageVolume& xRecord);

// Class 32: the engine multi damage volume's record, then the game's version word (left out when not present).
struct MultiDamageVolume
{
    Tevra_LogicRecords::MultiDamageVolume xEngine;
    bool bGameWord = true;
    u32 uVersion = 0;
};
Record Write(const MultiDamageVolume& xRecord);

// Class 0x8021: the trigger's record, then versions 0..2 (the orientation and chain radius in 2 only).
struct Explosion
{
    Tevra_LogicRecords::Trigger xTrigger;
    u32 uVersion = 2;
    Tevra_Vector_3 xPosition;
    Tevra_Quat xOrientation;
    u16 uExplosionType = 0;
    u16 uDirectional = 0; // 1: directional (version 1 and 2)
    f32 fChainRadius = 5.0f;
};
Record Write(const Explosion& xRecord);

// Class 0x801A: version 0. A count of -1 writes the number of mines given.
struct Minefield
{
    u32 uVersion = 0;
    f32 fRadius = 1.0f;
    std::vector<Tevra_Vector_3> xMines;
    s64 iCount = -1;
};
Record Write(const Minefield& xRecord);

// Class 0x801F: version 0, then the activatable's header. A count of -1 writes the number of points given; the
// materials are padded (or cut) to the points.
struct Mortarfield
{
    u32 uVersion = 0;
    f32 fElapsed = 0.0f;
    f32 fShotTimer = 0.0f;
    f32 fDuration = 0.0f;
    f32 fMeanInterval = 5.0f;
    f32 fAggression = 0.0f;
    std::vector<Tevra_Vector_3> xPoints;
    std::vector<u8> xMaterials;
    s64 iCount = -1;
    Tevra_LogicRecords::Header xHeader{true, 2, false};
};
Record Write(const Mortarfield& xRecord);
} // namespace GLYNT_HazardRecords
