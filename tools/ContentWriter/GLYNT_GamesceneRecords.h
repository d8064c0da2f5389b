#pragma once
// Writers of the level records of the scripted-scene widgets (Game/Independent/AI/Gamescene): nodes, start points,
// attractors, node links, squad managers and shot targets. A record is the widget's create data, 32-bit
// little-endian words, each class's part after its base's part and each part opening with its own version word:
//
//   node          widget part, navigation-widget part, node part
//   start point   widget part, navigation-widget part, node part, start-point part
//   attractor     widget part, navigation-widget part, node part, attractor part
//   node link     widget part, navigation-widget part, node-link part
//   squad manager widget part, group part, squad part
//   shot target   widget part
//
// Every part can be written in each version its reader takes (and any other number, for tests of the refusal);
// a field a version does not have is not written, and the defaults are the newest versions. Counts are written
// from the lists they count, so a record's counts always match its bytes; tests that need a count beyond the
// bytes cut or patch the record they get.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <array>
#include <utility>
#include <vector>

namespace GLYNT_GamesceneRecords
{
using Record = std::vector<u8>;

constexpr u32 GUID_NONE = 999;
constexpr u16 BLOCK_NONE = 0xFFFF;
constexpr f32 DEFAULT_ARC = 0.3926991f; // pi / 8

constexpr s32 WIDGET_VERSION = 0;
constexpr s32 GROUP_VERSION = 0;
constexpr s32 NAV_WIDGET_VERSION = 4;
constexpr s32 NODE_VERSION = 6;
constexpr s32 START_POINT_VERSION = 9;
constexpr s32 ATTRACTOR_VERSION = 0;
constexpr s32 NODE_LINK_VERSION = 5;
constexpr s32 SQUAD_VERSION = 4;

// The forms of a node link's embedded speed graph: samples only, control points then samples, control points with
// three more words then samples, and the oldest form whose first word is the control-point count itself.
constexpr u32 GRAPH_FORM_SAMPLES = 10002;
constexpr u32 GRAPH_FORM_POINTS = 10000;
constexpr u32 GRAPH_FORM_POINTS_EXTRA = 10001;
constexpr u32 GRAPH_FORM_COUNTED = 0;

// Node-link flag bit 6: the link carries an orientation key per curve point.
constexpr u32 NODE_LINK_FLAG_ORIENTATION = 0x40;

struct Widget
{
    s32 iVersion = WIDGET_VERSION;
    Tevra_Vector_3 xPosition;
};

struct NavWidget
{
    s32 iVersion = NAV_WIDGET_VERSION;
    u32 uFlags = 0;
    u32 uWaitType = 0;
    std::vector<u32> xLinks;              // the node links that leave the widget
    f32 fWaitTime = 0.0f;                 // from version 2
    s32 iAnimationTemplate = -1;          // from version 3
    u32 uSpecialAction = 0;               // from version 4, with the target
    u32 uSpecialActionTarget = GUID_NONE;
};

struct Node
{
    Widget xWidget;
    NavWidget xNav;
    s32 iVersion = NODE_VERSION;
    u32 uFlags = 0;
    u16 uArriveBlock = BLOCK_NONE;
    u16 uLeaveBlock = BLOCK_NONE;
    f32 fOldWaitTime = 0.0f;                   // versions 0 and 1 only
    f32 fPitch = 0.0f, fYaw = 0.0f, fRoll = 0.0f; // radians; before version 4 only the yaw is written
    u32 uCurrentActor = GUID_NONE;
    u32 uLookMode = 0;                         // from version 1, with the look angles
    f32 fLookPitch = 0.0f, fLookYaw = 0.0f;
    f32 fArcPositive = DEFAULT_ARC, fArcNegative = DEFAULT_ARC; // from version 5
};
Record Write(const Node& xRecord);

struct StartPoint
{
    Node xNode;
    s32 iVersion = START_POINT_VERSION;
    u32 uActorType = 2;          // 1 gun turret, 2 NPC, 3 helicopter, 4 wheeled vehicle, 5 boat
    u32 uSkinOrVehicleType = 0;
    u32 uFlags = 0;
    u16 uKilledBlock = BLOCK_NONE; // from version 1
    u16 uSpecifiedShots = 0;       // from version 5 (the block word's high half)
    u32 uSpawnedGuid = 0;          // the file's spawned GUID; 0 writes the start point's own GUID plus 1
    u32 uWeapon = 1;               // from version 2 (versions 2..6 in the old numbering)
    s32 iSpawnParameterA = 0;      // from version 3
    std::array<u8, 4> aucTurretLimits = {180, 180, 45, 45}; // from version 4
    u32 uPrivateLink = GUID_NONE;  // from version 6
    s32 iSpawnParameterB = 0;      // from version 8
    u16 uDeathPickupValue = 0;     // from version 9
};
// uGuid is the start point's own GUID, for the spawned GUID's default.
Record Write(const StartPoint& xRecord, u32 uGuid);

struct Attractor
{
    Node xNode;
    s32 iVersion = ATTRACTOR_VERSION;
    u32 uFlags = 1; // bit 0 active
    u32 uTargetType = 0;
    u32 uTargetGuid = GUID_NONE;
    u32 uRangeMode = 0;
    f32 fRange = 0.0f;
};
Record Write(const Attractor& xRecord);

struct SpeedGraph
{
    u32 uForm = GRAPH_FORM_SAMPLES;
    u32 uFlags = 1;                                  // the samples form's flags (bit 0: samples present)
    std::vector<std::pair<f32, f32>> xControlPoints; // the control-point forms only
    std::array<u32, 3> auExtra = {0, 0, 0};          // form 10001 only
    std::vector<f32> xSamples = {1.0f};
};

struct DistanceTime
{
    f32 fProportion = 0.0f;
    f32 fTime = 0.0f;
};

struct NodeLink
{
    Widget xWidget;
    NavWidget xNav;
    s32 iVersion = NODE_LINK_VERSION;
    u32 uFlags = 0;
    u32 uTarget = GUID_NONE;
    u32 uSource = GUID_NONE;
    std::vector<Tevra_Vector_3> xTrackPoints;
    std::vector<Tevra_Quat> xOrientationKeys; // one per curve point (track points 1..n-2), with flag bit 6
    std::vector<f32> xCumulativeDistances;    // n-1 values; empty: measured along the curve (MeasureDistances)
    f32 fDistanceScale = 1.0f;
    u32 uGrantedLink = GUID_NONE;
    u32 uPauseType = 0;                       // from version 2
    SpeedGraph xSpeedGraph;                   // from version 1, as the three below
    f32 fTimeScale = 0.0f;                    // seconds per metre
    std::vector<DistanceTime> xDistanceTime;
};
Record Write(const NodeLink& xRecord);

// The distances along a link's curve from its point 1 to each point k+1 (n-1 values for n >= 4 points): segment i
// runs from point i+1 to i+2 on the cubic spline of points i..i+3, measured as the cutscene track measures its
// segments (Tevra_Cutscene_Track::GetLength); the last value continues straight to the last point, which only
// shapes the curve's end. Empty below 4 points.
std::vector<f32> MeasureDistances(const std::vector<Tevra_Vector_3>& xTrackPoints);

// One sense link of a squad member's knowledge, as it is saved: the next-link word is written as 0.
struct SenseLink
{
    u32 uFlags = 0;
    Tevra_Vector_3 xPosition;
    u32 uGuid = GUID_NONE;
};

struct SquadManager
{
    Widget xWidget;
    s32 iGroupVersion = GROUP_VERSION;
    std::vector<u32> xMembers;                    // the members' start points
    s32 iVersion = SQUAD_VERSION;
    u32 uFlags = 0;
    u16 uAllDeadBlock = BLOCK_NONE;
    u16 uMemberKilledBlock = BLOCK_NONE;          // from version 4 (the block word's high half)
    std::vector<std::vector<SenseLink>> xKnowledge; // per member; a member without links has no mask bit
    f32 fHomeRadius = 100.0f;                     // from version 1
    u32 uDeadMembers = 0;                         // from version 2
    u32 uTakedownReadyMembers = 0;                // from version 3
};
Record Write(const SquadManager& xRecord);

struct ShotTarget
{
    Widget xWidget;
};
Record Write(const ShotTarget& xRecord);
} // namespace GLYNT_GamesceneRecords
