/*
 * Turns filled cutscene records into the bytes of their chunks. Each chunk writer opens one chunk,
 * puts the counts or type into its header words, writes the body in one fixed order with fields
 * added or dropped by version, and closes the chunk. The order of the calls is the file layout, so
 * moving a line changes the format even when the code still compiles. WriteCutscene runs the
 * writers over a whole record and looks up the names that old animation events need; the writer
 * passed in is the only state they share.
 */
#include "tools/ContentWriter/Tevra_CutsceneChunks.h"

#include <cstring>

namespace
{
// Header words are u32, so a float travels there as its bit pattern and not as a converted number:
// 1.0f becomes 0x3F800000, where a cast would give 1. The memcpy reads the bits without breaking
// the aliasing rules.
u32 FloatBits(f32 fValue)
{
    u32 uBits = 0;
    std::memcpy(&uBits, &fValue, sizeof(uBits));
    return uBits;
}

void WriteVector(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& rxVector)
{
    rxWriter.WriteF32(rxVector.x);
    rxWriter.WriteF32(rxVector.y);
    rxWriter.WriteF32(rxVector.z);
}

// Writes a list sparsely: the number of names in use, the last slot index, then an index and a
// name for each used slot. With the slots "a", "", "b" that is 2, 2, 0 "a", 2 "b", so blank slots
// cost nothing and names keep their indices. The count is taken over m_xNames and the pairs over
// GetCapacity(), so both must cover the same slots or the count stops matching the pairs.
void WriteNameList(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneNameList& rxList)
{
    u32 uCount = 0;
    for (const std::string& xName : rxList.m_xNames)
        uCount += xName.empty() ? 0 : 1;
    rxWriter.WriteU32(uCount);
    // The last index is stored and not the width, so a list without slots gives -1; this is why
    // the word is signed.
    rxWriter.WriteS32(static_cast<s32>(rxList.GetCapacity()) - 1);
    for (u32 u = 0; u < rxList.GetCapacity(); ++u)
        if (!rxList.m_xNames[u].empty())
        {
            rxWriter.WriteU32(u);
            rxWriter.WriteString(rxList.m_xNames[u].c_str());
        }
}
} // namespace

namespace Tevra_CutsceneChunks
{
void WriteCutsceneChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneRecord& rxCutscene, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_CUTS, iVersion, 0,
                        {rxCutscene.m_uNumberOfActors, rxCutscene.m_uNumberOfEvents, rxCutscene.m_auHeaderWords[0],
                         rxCutscene.m_auHeaderWords[1], rxCutscene.m_auHeaderWords[2]});
    rxWriter.WriteString(rxCutscene.m_xName.c_str());
    if (iVersion >= 5)
        rxWriter.WriteS32(rxCutscene.m_iType);
    // From version 6 on a word stands here that the record has no value for; without the zero
    // every later field would be read four bytes early.
    if (iVersion >= 6)
        rxWriter.WriteU32(0);
    rxWriter.WriteString(rxCutscene.m_xFolderName.c_str());
    rxWriter.WriteString(rxCutscene.m_xSoundTrackName.c_str(), true);
    rxWriter.WriteF32(rxCutscene.m_fDuration);
    // The lists go out in array order, so the index constants of the record also fix their order
    // in the file.
    for (const Tevra_CutsceneNameList& rxList : rxCutscene.m_axNameLists)
        WriteNameList(rxWriter, rxList);
    rxWriter.WriteU32(rxCutscene.m_uFlags);
    rxWriter.WriteU32(rxCutscene.m_uStaticMessageBlock);
    // This word exists in versions 10 to 15 only. Version 9 and version 16 both go straight from
    // the message block to the next word.
    if (iVersion >= 10 && iVersion <= 15)
        rxWriter.WriteU32(0);
    rxWriter.WriteU32(0); // no extra words
    rxWriter.WriteF32(rxCutscene.m_fVolume);
    if (iVersion >= 15)
        rxWriter.WriteF32(rxCutscene.m_fStartTime);
    rxWriter.EndChunk();
}

// The type in the header decides which fields end the body, so a reader has to know it before it
// reaches them. A type without a case below, such as a marker, ends after the common fields.
void WriteActorChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneActorRecord& rxActor, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_CTAC, iVersion, 0,
                        {static_cast<u32>(rxActor.m_iType), rxActor.m_uNumberOfTracks});
    rxWriter.WriteString(rxActor.m_xName.c_str());
    if (iVersion >= 5)
        rxWriter.WriteU32(rxActor.m_uGUID);
    // The version tests follow the field order and not the version order: version 12 writes GUID
    // then flags, while version 14 puts the linked GUID between them.
    if (iVersion >= 14)
        rxWriter.WriteU32(rxActor.m_uLinkedEntityGUID);
    if (iVersion >= 12)
        rxWriter.WriteU32(rxActor.m_uFlags);
    switch (rxActor.m_iType)
    {
    case Tevra_CutsceneActorRecord::PROP:
        rxWriter.WriteU32(rxActor.m_uShapeID);
        if (iVersion >= 10)
            rxWriter.WriteU32(rxActor.m_uPropFlags);
        break;
    case Tevra_CutsceneActorRecord::CAMERA:
        if (iVersion >= 12)
            rxWriter.WriteString(rxActor.m_xTargetName.c_str());
        if (iVersion >= 13)
            rxWriter.WriteF32(rxActor.m_fFieldOfView);
        break;
    case Tevra_CutsceneActorRecord::CHARACTER:
        rxWriter.WriteS32(rxActor.m_iSkinIndex);
        rxWriter.WriteS32(rxActor.m_iAnimationIndex);
        rxWriter.WriteU32(rxActor.m_uAnimationFlags);
        rxWriter.WriteF32(rxActor.m_fTweenTime);
        // Only the declared number stands here; the attachments themselves follow as chunks of
        // their own, so the number has to match what WriteCutscene writes after this actor.
        rxWriter.WriteU32(rxActor.m_uNumberOfAttachments);
        rxWriter.WriteU32(rxActor.m_uRenderFlags);
        if (iVersion >= 11)
            rxWriter.WriteU32(rxActor.m_uTextureHash);
        break;
    default:
        break;
    }
    rxWriter.EndChunk();
}

// The position count is the only length stored. Times, pivot flags, rotations and any hold times
// must therefore hold one value for each position; nothing here checks that, and a shorter or
// longer array would shift all that follows it. Tevra_CutsceneDescription::Field makes sure of it
// for the tracks it builds.
void WriteTrackChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneTrackRecord& rxTrack, s32 iVersion)
{
    // The chunk flag tells a reader whether the hold times are there. It comes from the same array
    // as the loop below, so flag and data agree: an empty array clears the flag and writes
    // nothing.
    const bool bHolds = !rxTrack.m_afHoldTimes.empty();
    rxWriter.BeginChunk(TEVRA_CHUNK_CTTR, iVersion, bHolds ? static_cast<s32>(TEVRA_CHUNK_CTTR_FLAG_HOLD_TIMES) : 0,
                        {static_cast<u32>(rxTrack.m_axPositions.size())});
    rxWriter.WriteString(rxTrack.m_xName.c_str());
    for (const Tevra_Vector_3& rxPosition : rxTrack.m_axPositions)
        WriteVector(rxWriter, rxPosition);
    for (f32 fTime : rxTrack.m_afTimes)
        rxWriter.WriteF32(fTime);
    for (u32 uFlags : rxTrack.m_auPivotFlags)
        rxWriter.WriteU32(uFlags);
    for (f32 fHold : rxTrack.m_afHoldTimes)
        rxWriter.WriteF32(fHold);
    rxWriter.WriteU32(rxTrack.m_uTrackFlags);
    for (const Tevra_Quat& rxRotation : rxTrack.m_axRotations)
    {
        rxWriter.WriteF32(rxRotation.x);
        rxWriter.WriteF32(rxRotation.y);
        rxWriter.WriteF32(rxRotation.z);
        rxWriter.WriteF32(rxRotation.w);
    }
    rxWriter.EndChunk();
}

void WriteAttachmentChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneAttachmentRecord& rxAttachment,
                          s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_CTAT, iVersion, 0, {static_cast<u32>(rxAttachment.m_iType)});
    rxWriter.WriteString(rxAttachment.m_xMarkerName.c_str());
    if (iVersion >= 1)
    {
        rxWriter.WriteString(rxAttachment.m_xName.c_str());
        rxWriter.WriteU32(rxAttachment.m_uID);
        rxWriter.WriteU32(rxAttachment.m_uFlags);
    }
    // Each type has a tail of its own length, with no length stored, so a new type needs a case
    // here. Without one it falls to the default and is written as a single effect template ID.
    switch (rxAttachment.m_iType)
    {
    case Tevra_CutsceneAttachmentRecord::CHILD_ANIMATION:
        rxWriter.WriteS32(rxAttachment.m_iSkinIndex);
        rxWriter.WriteS32(rxAttachment.m_iAnimationIndex);
        break;
    case Tevra_CutsceneAttachmentRecord::SHAPE:
        rxWriter.WriteU32(rxAttachment.m_uShapeID);
        break;
    case Tevra_CutsceneAttachmentRecord::ACTOR:
        rxWriter.WriteString(rxAttachment.m_xLinkName.c_str());
        break;
    case Tevra_CutsceneAttachmentRecord::ENTITY:
        rxWriter.WriteU32(rxAttachment.m_uEntityGUID);
        break;
    case Tevra_CutsceneAttachmentRecord::CORONA:
        for (f32 fColour : rxAttachment.m_afColour)
            rxWriter.WriteF32(fColour);
        rxWriter.WriteF32(rxAttachment.m_fSize);
        rxWriter.WriteU32(rxAttachment.m_uCoronaFlags);
        rxWriter.WriteS32(rxAttachment.m_iTexture);
        break;
    default:
        rxWriter.WriteU32(rxAttachment.m_uEffectTemplateID);
        break;
    }
    rxWriter.EndChunk();
}

// Common fields come first, then a tail chosen by the type. xAnimation and xAnimationFile are used
// only for animation events below version 5; other events ignore them.
void WriteEventChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneEventRecord& rxEvent, s32 iVersion,
                     const std::string& xAnimation, const std::string& xAnimationFile)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_CTEV, iVersion, 0,
                        {static_cast<u32>(rxEvent.m_iType), FloatBits(rxEvent.m_fTriggerTime)});
    rxWriter.WriteString(rxEvent.m_xTargetName.c_str());
    if (iVersion >= 4)
        rxWriter.WriteU32(rxEvent.m_uKept);
    if (iVersion >= 8)
    {
        rxWriter.WriteString(rxEvent.m_xTriggerActorName.c_str());
        rxWriter.WriteU32(rxEvent.m_uTriggerMask);
    }
    if (iVersion >= 10)
        rxWriter.WriteU32(rxEvent.m_uFlags);
    if (iVersion >= 11)
        rxWriter.WriteU32(rxEvent.m_uVariant);
    // This word was added to the layout at version 9 but stands after the fields of versions 10
    // and 11, so the tests must not be sorted by number.
    if (iVersion >= 9)
        rxWriter.WriteU32(0); // no extra bytes
    switch (rxEvent.m_iType)
    {
    case TCET_PrimaryAnimation:
    case TCET_SecondaryAnimation:
        rxWriter.WriteU32(rxEvent.m_uAnimationFlags);
        if (iVersion >= 5)
        {
            rxWriter.WriteF32(rxEvent.m_fTween);
            rxWriter.WriteS32(rxEvent.m_iAnimationIndex);
        }
        else
        {
            rxWriter.WriteString(xAnimation.c_str());
            if (iVersion >= 2)
                rxWriter.WriteF32(rxEvent.m_fTween);
            if (iVersion >= 3)
                rxWriter.WriteString(xAnimationFile.c_str());
        }
        if (iVersion >= 7)
        {
            rxWriter.WriteF32(rxEvent.m_fStartTime);
            rxWriter.WriteF32(rxEvent.m_fEndTime);
        }
        if (rxEvent.m_iType == TCET_SecondaryAnimation)
        {
            rxWriter.WriteF32(rxEvent.m_fWeight);
            rxWriter.WriteF32(rxEvent.m_fDuration);
        }
        break;
    case TCET_TimeScale:
        rxWriter.WriteF32(rxEvent.m_fValue);
        break;
    case TCET_FieldOfView:
        rxWriter.WriteF32(rxEvent.m_fDuration);
        rxWriter.WriteF32(rxEvent.m_fValue);
        break;
    case TCET_SendMessages:
        rxWriter.WriteU32(rxEvent.m_uMessageBlock);
        break;
    case TCET_LoopBack:
        rxWriter.WriteF32(rxEvent.m_fLoopLength);
        if (iVersion >= 6)
            rxWriter.WriteS32(rxEvent.m_iLoopEventIndex);
        break;
    case TCET_ActivateAttachment:
    case TCET_DeactivateAttachment:
    case TCET_RestartAttachment:
        rxWriter.WriteU32(rxEvent.m_uAttachmentID);
        break;
    case TCET_Beam:
        WriteVector(rxWriter, rxEvent.m_xStart);
        WriteVector(rxWriter, rxEvent.m_xEnd);
        rxWriter.WriteU32(rxEvent.m_uTextureKey);
        // The parameters are split around the duration: elements 0 to 3 go before it and the
        // others, from element 4 on, after it. The array must hold four more than
        // TEVRA_CUTSCENE_BEAM_PARAMETERS.
        for (u32 u = 0; u < 4; ++u)
            rxWriter.WriteF32(rxEvent.m_afBeamParameters[u]);
        rxWriter.WriteF32(rxEvent.m_fDuration);
        for (u32 u = 0; u < TEVRA_CUTSCENE_BEAM_PARAMETERS; ++u)
            rxWriter.WriteF32(rxEvent.m_afBeamParameters[4 + u]);
        break;
    case TCET_Fade:
        for (f32 fColour : rxEvent.m_afColour)
            rxWriter.WriteF32(fColour);
        rxWriter.WriteF32(rxEvent.m_fDuration);
        rxWriter.WriteU32(rxEvent.m_uFadeFlags);
        break;
    case TCET_DepthOfField:
        rxWriter.WriteF32(rxEvent.m_fValue);
        rxWriter.WriteF32(rxEvent.m_fSecondValue);
        break;
    case TCET_TextureAnimation:
        rxWriter.WriteU32(rxEvent.m_uSequence);
        rxWriter.WriteF32(rxEvent.m_fValue);
        rxWriter.WriteU32(rxEvent.m_uWhich);
        break;
    case TCET_Subtitle:
        rxWriter.WriteU32(rxEvent.m_uTextHash);
        rxWriter.WriteF32(rxEvent.m_fDuration);
        break;
    case TCET_Reserved16:
    case TCET_CameraTarget:
        rxWriter.WriteString(rxEvent.m_xName.c_str());
        break;
    default:
        break;
    }
    rxWriter.EndChunk();
}

// Tracks and attachments carry no actor reference, so they belong to the actor chunk written
// before them; the nesting of these loops is what ties them together.
void WriteCutscene(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneRecord& rxCutscene, const Versions& rxVersions)
{
    WriteCutsceneChunk(rxWriter, rxCutscene, rxVersions.iCutscene);
    for (const Tevra_CutsceneActorRecord& rxActor : rxCutscene.m_xActors)
    {
        WriteActorChunk(rxWriter, rxActor, rxVersions.iActor);
        for (const Tevra_CutsceneTrackRecord& rxTrack : rxActor.m_xTracks)
            WriteTrackChunk(rxWriter, rxTrack, rxVersions.iTrack);
        for (const Tevra_CutsceneAttachmentRecord& rxAttachment : rxActor.m_xAttachments)
            WriteAttachmentChunk(rxWriter, rxAttachment, rxVersions.iAttachment);
    }
    const Tevra_CutsceneNameList& rxAnimations = rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_NAMES];
    const Tevra_CutsceneNameList& rxFiles = rxCutscene.m_axNameLists[Tevra_CutsceneRecord::ANIMATION_FILES];
    // Both names are looked up for each event whatever its type or version, and WriteEventChunk
    // decides whether to use them.
    for (const Tevra_CutsceneEventRecord& rxEvent : rxCutscene.m_xEvents)
        WriteEventChunk(rxWriter, rxEvent, rxVersions.iEvent, rxAnimations.GetName(rxEvent.m_iAnimationIndex),
                        rxFiles.GetName(rxEvent.m_iAnimationIndex));
}

// Unlike the track chunk, the count is the first word of the body and not a header word. An empty
// list still writes a chunk, with the count 0.
void WriteSubtitles(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_FMVSubtitles::Entry>& xEntries, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_SUBT, iVersion);
    rxWriter.WriteU32(static_cast<u32>(xEntries.size()));
    for (const Tevra_FMVSubtitles::Entry& rxEntry : xEntries)
    {
        rxWriter.WriteF32(rxEntry.m_fStart);
        rxWriter.WriteF32(rxEntry.m_fEnd);
        rxWriter.WriteU32(rxEntry.m_uTextHash);
    }
    rxWriter.EndChunk();
}
} // namespace Tevra_CutsceneChunks
