/*
 * Turns the scene structs into the byte records a level stores, one Write overload for each record
 * type. Each overload writes its base parts through the shared helpers, then its own part, and
 * returns the writer's bytes. A part's version number decides which of its fields are written, and
 * the order of the calls is the record's layout, so moving a line changes the format. Values are
 * written as given, without checks, apart from a few defaults worked out here, such as a link's
 * distances and a start point's spawned GUID.
 */
#include "tools/ContentWriter/GLYNT_GamesceneRecords.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include "Independent/Cutscene/Tevra_Cutscene_Track.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace GLYNT_GamesceneRecords;

void WritePoint(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& xPoint)
{
    rxWriter.WriteF32(xPoint.x);
    rxWriter.WriteF32(xPoint.y);
    rxWriter.WriteF32(xPoint.z);
}

void WriteWidget(Tevra_ChunkWriter& rxWriter, const Widget& xWidget)
{
    rxWriter.WriteS32(xWidget.iVersion);
    WritePoint(rxWriter, xWidget.xPosition);
}

void WriteNavWidget(Tevra_ChunkWriter& rxWriter, const NavWidget& xNav)
{
    rxWriter.WriteS32(xNav.iVersion);
    rxWriter.WriteU32(xNav.uFlags);
    rxWriter.WriteU32(xNav.uWaitType);
    rxWriter.WriteU32(static_cast<u32>(xNav.xLinks.size()));
    for (u32 uLink : xNav.xLinks)
        rxWriter.WriteU32(uLink);
    // Each later field depends on this part's own version, not on the version of the record around
    // it. A version 2 part ends after the wait time, a version 3 part after the animation
    // template.
    if (xNav.iVersion >= 2)
        rxWriter.WriteF32(xNav.fWaitTime);
    if (xNav.iVersion >= 3)
        rxWriter.WriteS32(xNav.iAnimationTemplate);
    if (xNav.iVersion >= 4)
    {
        rxWriter.WriteU32(xNav.uSpecialAction);
        rxWriter.WriteU32(xNav.uSpecialActionTarget);
    }
}

void WriteNodePart(Tevra_ChunkWriter& rxWriter, const Node& xNode)
{
    rxWriter.WriteS32(xNode.iVersion);
    rxWriter.WriteU32(xNode.uFlags);
    // Two 16-bit block numbers share a word, arrive in the low half and leave in the high half.
    // With both at BLOCK_NONE the word is 0xFFFFFFFF.
    rxWriter.WriteU32(xNode.uArriveBlock | (static_cast<u32>(xNode.uLeaveBlock) << 16));
    if (xNode.iVersion <= 1)
        rxWriter.WriteF32(xNode.fOldWaitTime);
    // The angles change shape with the version: from 4 on there are three words, before that the
    // yaw alone, so the actor word that follows sits 8 bytes earlier in an old record.
    if (xNode.iVersion >= 4)
    {
        rxWriter.WriteF32(xNode.fPitch);
        rxWriter.WriteF32(xNode.fYaw);
        rxWriter.WriteF32(xNode.fRoll);
    }
    else
        rxWriter.WriteF32(xNode.fYaw);
    rxWriter.WriteU32(xNode.uCurrentActor);
    if (xNode.iVersion >= 1)
    {
        rxWriter.WriteU32(xNode.uLookMode);
        rxWriter.WriteF32(xNode.fLookPitch);
        rxWriter.WriteF32(xNode.fLookYaw);
    }
    if (xNode.iVersion >= 5)
    {
        rxWriter.WriteF32(xNode.fArcPositive);
        rxWriter.WriteF32(xNode.fArcNegative);
    }
}

void WriteNode(Tevra_ChunkWriter& rxWriter, const Node& xNode)
{
    WriteWidget(rxWriter, xNode.xWidget);
    WriteNavWidget(rxWriter, xNode.xNav);
    WriteNodePart(rxWriter, xNode);
}

void WriteSpeedGraph(Tevra_ChunkWriter& rxWriter, const SpeedGraph& xGraph)
{
    // The samples form has a flags word and no control points; the other forms have control points
    // and no flags. In each form the sample count and the samples come last. The flags are written
    // as given and do not decide whether the samples follow.
    if (xGraph.uForm == GRAPH_FORM_SAMPLES)
    {
        rxWriter.WriteU32(GRAPH_FORM_SAMPLES);
        rxWriter.WriteU32(xGraph.uFlags);
    }
    else
    {
        // The oldest form has no form word: its first word is the count.
        if (xGraph.uForm == GRAPH_FORM_POINTS || xGraph.uForm == GRAPH_FORM_POINTS_EXTRA)
            rxWriter.WriteU32(xGraph.uForm);
        rxWriter.WriteU32(static_cast<u32>(xGraph.xControlPoints.size()));
        for (const auto& rxPoint : xGraph.xControlPoints)
        {
            rxWriter.WriteF32(rxPoint.first);
            rxWriter.WriteF32(rxPoint.second);
        }
        // The three extra words stand between the control points and the sample count, and in this
        // form alone.
        if (xGraph.uForm == GRAPH_FORM_POINTS_EXTRA)
            for (u32 uWord : xGraph.auExtra)
                rxWriter.WriteU32(uWord);
    }
    rxWriter.WriteU32(static_cast<u32>(xGraph.xSamples.size()));
    for (f32 fSample : xGraph.xSamples)
        rxWriter.WriteF32(fSample);
}

f32 Distance(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const f32 fX = xB.x - xA.x, fY = xB.y - xA.y, fZ = xB.z - xA.z;
    return std::sqrt(fX * fX + fY * fY + fZ * fZ);
}
} // namespace

std::vector<f32> GLYNT_GamesceneRecords::MeasureDistances(const std::vector<Tevra_Vector_3>& xTrackPoints)
{
    std::vector<f32> xDistances;
    const std::size_t uPoints = xTrackPoints.size();
    // Below four points there is no spline segment to measure, and the empty result means that no
    // distance words go into the record.
    if (uPoints < 4)
        return xDistances;
    xDistances.push_back(0.0f);
    // Each step hands over the first of four neighbouring points, so the bound stops at the last
    // full group of four. Five points give two segments: the list is 0, the end of segment 0, the
    // end of segment 1 and the straight last stretch, four values in all.
    for (std::size_t uSegment = 0; uSegment + 3 < uPoints; ++uSegment)
        xDistances.push_back(xDistances.back() + Tevra_Cutscene_Track::GetLength(&xTrackPoints[uSegment]));
    xDistances.push_back(xDistances.back() + Distance(xTrackPoints[uPoints - 2], xTrackPoints[uPoints - 1]));
    return xDistances;
}

GLYNT_GamesceneRecords::Record GLYNT_GamesceneRecords::Write(const Node& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteNode(xWriter, xRecord);
    return xWriter.GetData();
}

GLYNT_GamesceneRecords::Record GLYNT_GamesceneRecords::Write(const StartPoint& xRecord, u32 uGuid)
{
    Tevra_ChunkWriter xWriter(false);
    WriteNode(xWriter, xRecord.xNode);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uActorType);
    xWriter.WriteU32(xRecord.uSkinOrVehicleType);
    xWriter.WriteU32(xRecord.uFlags);
    // Before version 5 the high half of the word is written as 0, whatever uSpecifiedShots holds.
    if (xRecord.iVersion >= 1)
        xWriter.WriteU32(xRecord.uKilledBlock |
                         (xRecord.iVersion >= 5 ? static_cast<u32>(xRecord.uSpecifiedShots) << 16 : 0u));
    // A spawned GUID of 0 cannot be written as such, because 0 asks for the default: a start point
    // with GUID 40 then writes 41.
    xWriter.WriteU32(xRecord.uSpawnedGuid != 0 ? xRecord.uSpawnedGuid : uGuid + 1);
    if (xRecord.iVersion >= 2)
        xWriter.WriteU32(xRecord.uWeapon);
    if (xRecord.iVersion >= 3)
        xWriter.WriteS32(xRecord.iSpawnParameterA);
    // Four single bytes make up one word, so the fields after them stay on 32-bit boundaries.
    if (xRecord.iVersion >= 4)
        xWriter.WriteBytes(xRecord.aucTurretLimits.data(), xRecord.aucTurretLimits.size());
    if (xRecord.iVersion >= 6)
        xWriter.WriteU32(xRecord.uPrivateLink);
    // No field begins at version 7, so a version 7 record has the same fields as a version 6 one
    // and differs in the version word.
    if (xRecord.iVersion >= 8)
        xWriter.WriteS32(xRecord.iSpawnParameterB);
    if (xRecord.iVersion >= 9)
        xWriter.WriteU32(xRecord.uDeathPickupValue);
    return xWriter.GetData();
}

GLYNT_GamesceneRecords::Record GLYNT_GamesceneRecords::Write(const Attractor& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteNode(xWriter, xRecord.xNode);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uTargetType);
    xWriter.WriteU32(xRecord.uTargetGuid);
    xWriter.WriteU32(xRecord.uRangeMode);
    xWriter.WriteF32(xRecord.fRange);
    return xWriter.GetData();
}

GLYNT_GamesceneRecords::Record GLYNT_GamesceneRecords::Write(const NodeLink& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteWidget(xWriter, xRecord.xWidget);
    WriteNavWidget(xWriter, xRecord.xNav);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uTarget);
    xWriter.WriteU32(xRecord.uSource);
    xWriter.WriteU32(static_cast<u32>(xRecord.xTrackPoints.size()));
    for (const Tevra_Vector_3& rxPoint : xRecord.xTrackPoints)
        WritePoint(xWriter, rxPoint);
    // The flag alone decides whether the keys are written, and no count goes with them. With the
    // flag set the list must hold one key for each track point but the first and last, or the
    // distances after it land at the wrong offset.
    if (xRecord.uFlags & NODE_LINK_FLAG_ORIENTATION)
        for (const Tevra_Quat& rxKey : xRecord.xOrientationKeys)
        {
            xWriter.WriteF32(rxKey.x);
            xWriter.WriteF32(rxKey.y);
            xWriter.WriteF32(rxKey.z);
            xWriter.WriteF32(rxKey.w);
        }
    // The distances have no count of their own either: a list supplied by the caller is written as
    // it is and has to be one shorter than the track points.
    const std::vector<f32> xDistances =
        xRecord.xCumulativeDistances.empty() ? MeasureDistances(xRecord.xTrackPoints) : xRecord.xCumulativeDistances;
    for (f32 fDistance : xDistances)
        xWriter.WriteF32(fDistance);
    xWriter.WriteF32(xRecord.fDistanceScale);
    xWriter.WriteU32(xRecord.uGrantedLink);
    // The version 2 field stands before the version 1 block. The fields follow the record's layout
    // here, not the order in which the versions brought them in.
    if (xRecord.iVersion >= 2)
        xWriter.WriteU32(xRecord.uPauseType);
    if (xRecord.iVersion >= 1)
    {
        WriteSpeedGraph(xWriter, xRecord.xSpeedGraph);
        xWriter.WriteF32(xRecord.fTimeScale);
        xWriter.WriteU32(static_cast<u32>(xRecord.xDistanceTime.size()));
        for (const DistanceTime& rxEntry : xRecord.xDistanceTime)
        {
            xWriter.WriteF32(rxEntry.fProportion);
            xWriter.WriteF32(rxEntry.fTime);
        }
    }
    return xWriter.GetData();
}

GLYNT_GamesceneRecords::Record GLYNT_GamesceneRecords::Write(const SquadManager& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    WriteWidget(xWriter, xRecord.xWidget);
    xWriter.WriteS32(xRecord.iGroupVersion);
    xWriter.WriteU32(static_cast<u32>(xRecord.xMembers.size()));
    for (u32 uMember : xRecord.xMembers)
        xWriter.WriteU32(uMember);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uAllDeadBlock |
                     (xRecord.iVersion >= 4 ? static_cast<u32>(xRecord.uMemberKilledBlock) << 16 : 0u));
    // A squad without members has no mask word at all, which differs from a mask of 0.
    if (!xRecord.xMembers.empty())
    {
        // The mask has a bit for each of the first 32 members that has links; their lists follow in member order.
        const std::size_t uKnown = std::min<std::size_t>({xRecord.xKnowledge.size(), xRecord.xMembers.size(), 32});
        u32 uMask = 0;
        for (std::size_t u = 0; u < uKnown; ++u)
            if (!xRecord.xKnowledge[u].empty())
                uMask |= 1u << u;
        xWriter.WriteU32(uMask);
        // Uses the same bound and the same test for empty lists as the mask above, so that lists
        // and bits agree. With two links for member 0, none for member 1 and one for member 2, the
        // mask is 5, followed by a count of 2, two links, a count of 1 and one link. Lists past
        // the members or past the 32nd are dropped.
        for (std::size_t u = 0; u < uKnown; ++u)
        {
            if (xRecord.xKnowledge[u].empty())
                continue;
            xWriter.WriteU32(static_cast<u32>(xRecord.xKnowledge[u].size()));
            for (const SenseLink& rxLink : xRecord.xKnowledge[u])
            {
                // This 0 is the next-link word; with the flags, three coordinates and the GUID a
                // link takes six words.
                xWriter.WriteU32(0);
                xWriter.WriteU32(rxLink.uFlags);
                WritePoint(xWriter, rxLink.xPosition);
                xWriter.WriteU32(rxLink.uGuid);
            }
        }
    }
    if (xRecord.iVersion >= 1)
        xWriter.WriteF32(xRecord.fHomeRadius);
    if (xRecord.iVersion >= 2)
        xWriter.WriteU32(xRecord.uDeadMembers);
    if (xRecord.iVersion >= 3)
        xWriter.WriteU32(xRecord.uTakedownReadyMembers);
    return xWriter.GetData();
}

GLYNT_GamesceneRecords::Record GLYNT_GamesceneRecords::Write(const ShotTarget& xRecord)
{
    // A shot target has no part of its own, so its record is just the widget's version and
    // position.
    Tevra_ChunkWriter xWriter(false);
    WriteWidget(xWriter, xRecord.xWidget);
    return xWriter.GetData();
}
