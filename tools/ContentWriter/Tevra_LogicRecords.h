#pragma once
// Writers of the level records of the engine's logic kinds (the bodies of ENTI chunks, written with
// Tevra_EntityChunks::WriteEntity) and of the STPS start-position chunk, each matching its reader and able to
// write every version the reader takes. The layouts are drawn in the kinds' headers under
// Independent/Entity/Triggers, Independent/Entity/EntityTemplate and Independent/Entity/Spawners.
//
// A field that a version does not have is not written. Counts default to the number of entries given; a test of
// a reader's checks sets iCount to write another number.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <array>
#include <string>
#include <vector>

namespace Tevra_LogicRecords
{
using Record = std::vector<u8>;
using Blocks5 = std::array<u16, 5>;
constexpr u16 EMPTY = 0xFFFF;
constexpr Blocks5 NO_BLOCKS = {EMPTY, EMPTY, EMPTY, EMPTY, EMPTY};

// The activatable header: s32 version, s32 active; a record without one starts with its next word.
struct Header
{
    bool bPresent = true;
    s32 iVersion = 2;
    bool bActive = true;
};

// The trigger's record after the header: version 0..4 (version 1 has a flag word whose bit 0 is active).
struct Trigger
{
    Header xHeader;
    s32 iVersion = 4;
    Blocks5 auBlocks = NO_BLOCKS; // block 4 is written from version 3
    u32 uFlags = 1;                // version 1 only
};
// The bare trigger record (the header and the trigger part), which the game's trigger kinds lead with.
Record Write(const Trigger& xRecord);

struct Volume
{
    Tevra_BoundingBox xBox;
    Tevra_Quat xRotation;
};

// ---- Class 1: time trigger ----------------------------------------------------------------------------------
struct TimeTrigger
{
    Trigger xTrigger;
    s32 iVersion = 2;
    f32 fPeriod = 1.0f;
    f32 fRemaining = 1.0f; // from version 1
};
Record Write(const TimeTrigger& xRecord);

// ---- Class 13: counted trigger ------------------------------------------------------------------------------
struct CountedTrigger
{
    Trigger xTrigger;
    s32 iVersion = 1;
    s32 iInitialCount = 1;
    s32 iCurrentCount = 1; // from version 1
};
Record Write(const CountedTrigger& xRecord);

// ---- Class 36: clock trigger --------------------------------------------------------------------------------
struct ClockTrigger
{
    Trigger xTrigger;
    s32 iVersion = 1;
    u32 uFlags = 0;
    s32 iChimeOnTheHour = 0;
    f32 fChimeInterval = 1.0f;
    s32 iReserved = 0;
    s32 iAlarmHour = 0;
    s32 iAlarmMinute = 0;
    s32 iAlarmSecond = 0;
    u32 uHourHand = 999;   // from version 1
    u32 uMinuteHand = 999; // from version 1
    std::array<u16, 6> auBlocks = {EMPTY, EMPTY, EMPTY, EMPTY, EMPTY, EMPTY};
};
Record Write(const ClockTrigger& xRecord);

// ---- Class 42: timeline trigger -----------------------------------------------------------------------------
struct TimelineEvent
{
    u32 uEventId = 0;
    f32 fTime = 0.0f;
    u16 uBlock = EMPTY;
    u16 uFlags = 1;
};
struct TimelineTrigger
{
    Header xHeader;
    s32 iVersion = 0;
    f32 fElapsed = 0.0f;
    std::vector<TimelineEvent> xEvents;
    std::vector<u8> xSkipped; // the size-prefixed block
    s64 iCount = -1;
};
Record Write(const TimelineTrigger& xRecord);

// ---- Class 11: splitter block -------------------------------------------------------------------------------
struct SplitterOutput
{
    u16 uBlock = EMPTY;
    u16 uState = 1;
    u32 uWeight = 1;
    f32 fPendingDelay = 0.0f; // written when the flags have bit 2
};
struct SplitterBlock
{
    Header xHeader;
    s32 iVersion = 5;
    u32 uFlags = 0;
    std::vector<SplitterOutput> xOutputs;
    f32 fMinDelay = 0.0f; // from version 3
    f32 fMaxDelay = 0.0f;
    u32 uNext = 0;             // from version 4
    std::vector<u8> xSkipped;  // from version 5
    s64 iCount = -1;
};
Record Write(const SplitterBlock& xRecord);

// ---- Class 38: logic trigger --------------------------------------------------------------------------------
struct LogicInput
{
    u32 uGuid = 999;
    u32 uState = 0;
};
struct LogicTrigger
{
    Header xHeader;
    s32 iVersion = 1;
    u32 uType = 0;
    u16 uTrueBlock = EMPTY;
    u16 uFalseBlock = EMPTY;
    std::vector<LogicInput> xInputs;
    std::vector<u8> xSkipped;
    s64 iCount = -1;
};
Record Write(const LogicTrigger& xRecord);

// ---- Class 34: template -------------------------------------------------------------------------------------
struct TemplateEntry
{
    u32 uKey = 0;
    u32 uBlock = EMPTY;
};
struct Template
{
    s32 iVersion = 5;
    u32 uFlag = 0;
    std::vector<TemplateEntry> xTableA;
    std::vector<TemplateEntry> xTableB;
    std::vector<u8> xTrailing;
    s64 iCountA = -1;
};
Record Write(const Template& xRecord);

// ---- Class 35: look-at trigger ------------------------------------------------------------------------------
struct LookAtTrigger
{
    Trigger xTrigger;
    s32 iVersion = 0;
    f32 fMaxDistance = 10.0f;
    f32 fMinDistance = 0.0f;
    f32 fCosMaxAngle = 0.866f;
    f32 fCosMinAngle = 1.0f;
    f32 fEdgeDeadzone = 0.0f;
    f32 fCentreDeadzone = 0.0f;
    f32 fDwellTime = 0.0f;
    f32 fFacingCosine = 1.0f;
    u32 uTriggeringTypes = 1;
    u32 uSpecificPlayer = 0;
    u32 uRequiredLookers = 1;
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xFacingDirection = Tevra_Vector_3(0.0f, 0.0f, 1.0f);
    u32 uFlags = 1u << 2; // reset dwell
};
Record Write(const LookAtTrigger& xRecord);

// ---- Class 20: advanced volume trigger; class 40: client volume trigger --------------------------------------
struct AdvancedVolumeTrigger
{
    Trigger xTrigger;
    s32 iVersion = 3;
    u32 uListTypes = 0;
    u32 uFlags = 0;
    u32 uSpecificGuid = 999;     // from version 1
    std::vector<Volume> xVolumes; // versions 0 and 1 write the first one's box alone
    s64 iCount = -1;
};
Record Write(const AdvancedVolumeTrigger& xRecord);

struct ClientVolumeTrigger
{
    AdvancedVolumeTrigger xAdvanced;
    s32 iVersion = 0;
};
Record Write(const ClientVolumeTrigger& xRecord);

// ---- Class 44: counted volume trigger -----------------------------------------------------------------------
struct CountedVolumeTrigger
{
    Trigger xTrigger;
    s32 iVersion = 0;
    u32 uListTypes = 0;
    u32 uUpStep = 0;
    u32 uDownStep = 0;
    u32 uTarget = 0;
    u32 uFlags = 0;
    u32 uPreviousCount = 0;
    u32 uCurrentCount = 0;
    std::vector<Volume> xVolumes;
    std::vector<u16> xBlocks = {EMPTY, EMPTY, EMPTY}; // count-up, count-down, target
};
Record Write(const CountedVolumeTrigger& xRecord);

// ---- Class 22: damage volume --------------------------------------------------------------------------------
struct DamageVolume
{
    s32 iVersion = 3;
    Tevra_BoundingBox xBox;
    f32 fDamage = 0.0f;
    u32 uFlags = 0;
    u32 uListBits = 0;
    s32 iExtra = 0;
};
Record Write(const DamageVolume& xRecord);

// ---- Class 32: multi damage volume --------------------------------------------------------------------------
struct MultiDamageVolume
{
    Header xHeader;
    s32 iVersion = 0;
    u32 uListBits = 0;
    u32 uFlags = 0;
    f32 fDamage = 0.0f;
    std::vector<Volume> xVolumes;
    s64 iCount = -1;
};
Record Write(const MultiDamageVolume& xRecord);

// ---- Class 41: start point ----------------------------------------------------------------------------------
struct StartPoint
{
    s32 iVersion = 0;
    Tevra_Vector_3 xPosition;
    Tevra_Matrix xOrientation;
    u32 uFlags = 1;
};
Record Write(const StartPoint& xRecord);

// ---- STPS: one start position of a level file ---------------------------------------------------------------
struct StartPosition
{
    s32 iVersion = 3;
    Tevra_Matrix xOrientation;
    Tevra_Vector_3 xPosition;
    s32 iIndex = 0; // from version 2
    s32 iExtra = 0; // from version 3
};
void WriteStartPosition(Tevra_ChunkWriter& rxWriter, const StartPosition& xPosition);

// ---- Class 29: debug object ---------------------------------------------------------------------------------
struct DebugObject
{
    Header xHeader;
    u32 uVersion = 0;
    std::string xText;
    s64 iLength = -1; // the text's length when negative
};
Record Write(const DebugObject& xRecord);

// ---- Class 30: message sniffer ------------------------------------------------------------------------------
struct MessageSniffer
{
    Trigger xTrigger;
    u32 uVersion = 0;
    u32 uWatchedGuid = 999;
};
Record Write(const MessageSniffer& xRecord);

// ---- Class 14: sound controller (both halves read it) -------------------------------------------------------
struct SoundController
{
    Header xHeader;
    s32 iVersion = 0;
    u32 uPhononID = 0;
};
Record Write(const SoundController& xRecord);

// ---- Class 24: music trigger ---------------------------------------------------------------------------------
struct MusicTrigger
{
    Header xHeader;
    s32 iVersion = 2;
    s32 iTrack = 0;
    f32 fFadeTime = 0.5f;
    s32 iFlag = 1;        // from version 1
    f32 fVolume = 1.0f;   // from version 2
};
Record Write(const MusicTrigger& xRecord);

// ---- Class 28: movie trigger ---------------------------------------------------------------------------------
struct FMVTrigger
{
    Trigger xTrigger;
    s32 iVersion = 0;
    s32 iOption = 0;
    bool bHasName = true; // false writes the no-string word
    std::string xName;
};
Record Write(const FMVTrigger& xRecord);

// ---- Class 31: meta-music trigger ----------------------------------------------------------------------------
struct MetaMusicTrigger
{
    Header xHeader;
    s32 iVersion = 0;
    u32 uTrack = 0; // the score's name hash; 0 stops it
    u32 uFlags = 0;
};
Record Write(const MetaMusicTrigger& xRecord);
} // namespace Tevra_LogicRecords
