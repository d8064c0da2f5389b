#pragma once
// GLYNT_Gamescene_NodeLink (classification 0x8003): a one-way track from a source widget to a target widget (a
// node, start point or attractor) along which a scripted actor moves. The track is a Catmull-Rom spline through
// n >= 4 track points: the curve runs through points 1 to n-2, points 0 and n-1 only shape its ends, and segment i
// (0 to n-4) uses points i to i+3. How far along the track an actor is after a time on the link comes from the
// distance/time graph authored with it; a speed graph gives a further value per distance proportion. A node link
// never changes once made: an actor's state on it lives in its movement behaviour. Its navigation-widget links
// are the links an actor may branch into part-way.
//
// Node-link part (versions 1 to 5), after the navigation-widget part, in 32-bit little-endian words:
//
//   version                          1..5 (a version-0 link has no distance/time graph: refused)
//   flags                            files older than 3 clear bit 0, older than 4 bit 1, older than 5 bit 2
//   target widget GUID
//   source widget GUID
//   n                                track points, at least 4
//   n x (x, y, z)                    track points
//   (n - 2) x (x, y, z, w)           orientation keys, only with flag bit 6
//   (n - 1) x distance               cumulative distances from point 1 along the curve, rising from 0
//   distance scale (float)
//   granted private link GUID
//   pause type                       version 2 and later (else 0)
//   speed graph                      a graph record (below)
//   time scale (float)               seconds per unit of distance
//   m                                distance/time entries, at least 2
//   m x (proportion, time)           proportions 0..1, times rising, none below 0
//
// The speed graph record, read as discrete samples only, by its first word w:
//   10002            flags (bit 0: samples present, required), sample count s (at least 1), s floats
//   10000, 10001     control-point count c, c pairs of floats (skipped), for 10001 three words (skipped), s, s floats
//   below 10000      w is the control-point count c; then as for 10000
//
// The saved state is the same record in version 5 with the speed graph in the 10002 form: a link read from a file
// holds no control points and saves every discrete sample, so a restored link keeps its pace along its length; a
// graph still holding its curve saves one sample (the value at proportion 0) when all its points equal that value,
// two (the values at 0 and 1) with exactly four control points, otherwise every discrete sample.
//
// A record that cannot be taken (a count beyond its bytes, fewer than 4 track points or 2 time entries, a version
// of 0 or newer than 5, an unknown or empty speed graph, distances or times out of order) is reported and refused:
// the maker returns none and the level loads on.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NavWidget.h"

class Tevra_Graph;
class Tevra_Matrix;
class Tevra_Quat;

class GLYNT_Gamescene_NodeLink : public GLYNT_Gamescene_NavWidget
{
public:
    static constexpr s32 NODELINK_VERSION = 5;
    static constexpr s32 MIN_TRACK_POINTS = 4;
    static constexpr u32 MIN_DISTANCE_TIME_ENTRIES = 2;

    enum : u32
    {
        FLAG_TAKEDOWN = 1u << 0,
        FLAG_CIVILIAN = 1u << 1,
        FLAG_VEHICLE = 1u << 2,
        FLAG_GIVES_PRIVATE_LINK = 1u << 4,
        FLAG_PRIVATE = 1u << 5,
        FLAG_ORIENTATION_TRACK = 1u << 6,
        FLAG_CONVOY = 1u << 7,
    };
    enum : s32
    {
        PAUSE_NEVER = 0,
        PAUSE_ANY_SENSE_LINK = 1,
        PAUSE_SENSE_LINK_TYPE_5 = 2,
    };
    // The first word of an embedded graph record.
    enum : u32
    {
        GRAPH_FORM_CONTROL_POINTS = 10000,
        GRAPH_FORM_CONTROL_POINTS_CLAMPED = 10001,
        GRAPH_FORM_SAMPLES = 10002,
    };
    static constexpr u32 GRAPH_FLAG_SAMPLES = 1u << 0;

    // One entry of the distance/time graph.
    struct DistanceTimeEntry
    {
        f32 m_fDistanceProportion; // 0..1
        f32 m_fCumulativeTime;     // seconds
    };

    explicit GLYNT_Gamescene_NodeLink(Tevra_Guid uGuid);
    ~GLYNT_Gamescene_NodeLink() override;

    // The entity factory's maker: none (reported) when the record cannot be taken.
    static Tevra_Entity_Server* CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord);

    // A node link takes no messages.
    bool HandleMessage(Tevra_Message* /*pxMessage*/) override { return false; }
    u32 GetChunkBufferSize() const override;
    void WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const override;

    u32 GetNodeLinkFlags() const { return m_uNodeLinkFlags; }
    bool HasOrientationTrack() const { return (m_uNodeLinkFlags & FLAG_ORIENTATION_TRACK) != 0; }
    Tevra_Guid GetSourceWidget() const { return m_uSourceWidgetGuid; }
    Tevra_Guid GetTargetWidget() const { return m_uTargetWidgetGuid; }
    Tevra_Guid GetGrantedLink() const { return m_uGrantedLinkGuid; }
    s32 GetPauseType() const { return m_ePauseType; }
    f32 GetDistanceScale() const { return m_fDistanceScale; }
    f32 GetTimeScale() const { return m_fTimeScale; }
    s32 GetNumberOfTrackPoints() const { return m_iNumberOfTrackPoints; }
    const Tevra_Vector_3& GetTrackPoint(s32 iIndex) const;
    u32 GetNumberOfDistanceTimeEntries() const { return m_uNumDistanceTimeGraphEntries; }
    const DistanceTimeEntry& GetDistanceTimeEntry(u32 uIndex) const;
    const Tevra_Graph* GetSpeedGraph() const { return m_pxSpeedGraph; }

    // The length of the curve from point 1 to point n-2.
    f32 GetLength() const;
    // The distance along the curve from point 1 to point iIndex + 1 (0 to n-2); -1 gives the whole length.
    f32 GetCumulativeDistance(s32 iIndex) const;
    // The link's time from end to end: the last distance/time entry's time.
    f32 GetTotalTime() const;
    // The share of the length covered after fTime seconds on the link, interpolated between the distance/time
    // entries: the first entry's share up to its time, 1.0 from the total time on.
    f32 GetDistanceProportionAtTime(f32 fTime) const;
    // The point at a share of the length (clamped to 0..1) and, with an orientation track, the orientation there
    // (pxOrientation is left as it is without one, and may be null).
    void GetPositionAtProportion(f32 fProportion, Tevra_Vector_3& rxPosition, Tevra_Quat* pxOrientation) const;
    // The point after fTime seconds; the time beyond the link's end (0 within it).
    f32 GetPositionAtTime(f32 fTime, Tevra_Vector_3& rxPosition, Tevra_Quat* pxOrientation) const;
    // How long the bend into this link from another lasts: half the total time below 2 s, else 1 s.
    f32 GetTransitionTime() const;
    // The points at min(1, total / 2) s and min(2, total) s, where a bend into this link joins it.
    void GetTransitionPoints(Tevra_Vector_3& rxFirst, Tevra_Vector_3& rxSecond) const;
    // The first track point of the segment reached after fTime seconds at the time scale.
    void GetTrackPointAtTime(f32 fTime, Tevra_Vector_3& rxPosition) const;
    // The speed graph's value at the share of the length reached after fTime seconds.
    f32 GetSpeedAtTime(f32 fTime) const;
    // The speed graph's mean over the link (the trapezoidal mean of its evenly spread samples).
    f32 GetAverageSpeed() const;
    // The source widget's position and the orientation that looks from it to the target widget. False when an
    // end names no widget (the level's data is at fault: reported, and the start is the curve's first point and
    // the orientation the identity).
    bool GetDirection(Tevra_Vector_3& rxStart, Tevra_Matrix& rxRotation) const;

    // The live node link with the GUID, or none.
    static GLYNT_Gamescene_NodeLink* FindEntity(Tevra_Guid uGuid);
    // Whether the navigation widget is a node link.
    static bool IsNodeLink(const GLYNT_Gamescene_NavWidget& rxWidget);

private:
    bool ReadNodeLinkPart(Tevra_Chunk_Stream& rxRecord);
    bool ReadSpeedGraph(Tevra_Chunk_Stream& rxRecord);
    // How many values the saved speed graph keeps, and each of them.
    u32 GetSavedSpeedSampleCount() const;
    f32 GetSavedSpeedSample(u32 uIndex) const;
    // The segment (0 to n-4) in which the distance along the curve falls.
    s32 FindSegment(f32 fDistance) const;

    u32 m_uNodeLinkFlags = 0;
    Tevra_Guid m_uSourceWidgetGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uTargetWidgetGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_iNumberOfTrackPoints = 0;
    Tevra_Vector_3* m_pxTrackPoints = nullptr; // owned, n
    Tevra_Quat* m_pxOrientationKeys = nullptr; // owned, n - 2; only with an orientation track
    f32* m_pfCumulativeDistances = nullptr;    // owned, n - 1
    f32 m_fDistanceScale = 0.0f;
    Tevra_Guid m_uGrantedLinkGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_ePauseType = PAUSE_NEVER;
    Tevra_Graph* m_pxSpeedGraph = nullptr; // owned; discrete samples only
    f32 m_fTimeScale = 0.0f;
    u32 m_uNumDistanceTimeGraphEntries = 0;
    DistanceTimeEntry* m_pxDistanceTimeGraphPoints = nullptr; // owned
};
