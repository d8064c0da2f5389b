#pragma once
// Writers of the level records of the mission entities (Game/Independent/Entity/Objective): conditions, objectives,
// waymarkers and mission volumes, each able to write every version its reader takes (and any other number, for the tests of the
// refusal). A field a version does not have is not written.

#include "Game/Independent/Entity/Intangible/GLYNT_ProgressDisplay.h"
#include "tools/ContentWriter/GLYNT_LevelObjectRecords.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include <array>
#include <vector>

namespace GLYNT_MissionRecords
{
using Record = std::vector<u8>;

// Class 0x800C: versions 0 and 1 (the counters from 1).
struct Condition
{
    Tevra_LogicRecords::Trigger xTrigger;
    u32 uVersion = 1;
    bool bSuccess = true;
    bool bFired = false;
    u32 uText = 0;
    std::array<u8, 4> auCounters = {0, 0, 0, 0};
};
Record Write(const Condition& xRecord);

// Class 0x800B: versions 0 and 1 (the sort index from 1).
struct Objective
{
    Tevra_LogicRecords::Trigger xTrigger;
    u32 uVersion = 1;
    bool bFlagA = true;
    bool bCompleted = false;
    u32 uText = 0;
    u32 uSortIndex = 0;
};
Record Write(const Objective& xRecord);

// Class 0x800E: versions 0 and 1 (alternate and the height tolerance from 1).
struct WayMarker
{
    Tevra_LogicRecords::Trigger xTrigger;
    u32 uVersion = 1;
    bool bLinked = false;
    bool bReached = false;
    bool bAlternate = false;
    u16 uSortIndex = 0;
    Tevra_Vector_3 xPosition;
    f32 fRadius = 5.0f;
    f32 fHeightTolerance = 5.0f;
};
Record Write(const WayMarker& xRecord);

// Class 0x8020: version 0.
struct MissionVolume
{
    GLYNT_LevelObjectRecords::AdvancedVolumeTrigger xTrigger;
    u32 uVersion = 0;
    f32 fWarningDistance = 10.0f;
};
Record Write(const MissionVolume& xRecord);

// Class 0x8025: the settings in the display's layout and three texture names (empty: the no-string word).
struct ProgressVolume
{
    GLYNT_LevelObjectRecords::AdvancedVolumeTrigger xTrigger;
    u32 uVersion = 999;
    GLYNT_ProgressSettings xSettings;
};
Record Write(const ProgressVolume& xRecord);
} // namespace GLYNT_MissionRecords
