/*
 * Serialises particle, source and effect templates field by field in the order the file layout
 * sets, so that moving a write moves the bytes. The three template writers share one shape:
 * BeginChunk with the version and name hash, the name, the graph records, the plain fields with
 * version tests around later additions, and EndChunk last. Templates refer to each other by the
 * hash of a name: an effect to its sources, a source to its particle. Nothing is kept here between
 * calls; the output lives in the chunk writer that is passed down.
 */
#include "tools/ContentWriter/Tevra_PFXChunks.h"

#include "Independent/Core/Tevra_HashName.h"

namespace
{
u32 HashOf(const std::string& xName)
{
    return Tevra_HashName(xName.c_str());
}

// The size of one spline key in the older graph forms, chosen by the floats in a sample: 3 gives
// the vector key and 4 the colour key. Other counts, such as the 1 of a size graph, take the float
// key.
u32 KeyBytesOf(u32 uComponents)
{
    switch (uComponents)
    {
    case 3:
        return TEVRA_GRAPH_VECTOR_KEY_BYTES;
    case 4:
        return TEVRA_GRAPH_COLOUR_KEY_BYTES;
    default:
        return TEVRA_GRAPH_FLOAT_KEY_BYTES;
    }
}

void WriteVector(Tevra_ChunkWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}
} // namespace

// Writes the head that eForm asks for, then the part the forms share: a sample count and the
// samples' floats. uComponents must not be 0, as it divides the float count, and must be what the
// field's reader expects, since the record does not store it.
void Tevra_PFXChunks::WriteGraph(Tevra_ChunkWriter& rxWriter, const Graph& rxGraph, u32 uComponents)
{
    const u32 uKeyBytes = KeyBytesOf(uComponents);
    switch (rxGraph.eForm)
    {
    case GraphForm::NO_VERSION:
        rxWriter.WriteU32(rxGraph.uSplineKeys);
        // Widened before the multiply, so that a large key count does not wrap at 32 bits where
        // size_t is wider.
        rxWriter.WriteFill(static_cast<std::size_t>(rxGraph.uSplineKeys) * uKeyBytes);
        break;
    case GraphForm::VERSION_10000:
    case GraphForm::VERSION_10001:
    {
        const bool bExtra = rxGraph.eForm == GraphForm::VERSION_10001;
        rxWriter.WriteU32(bExtra ? TEVRA_GRAPH_CHUNK_VERSION_EXTRA : TEVRA_GRAPH_CHUNK_VERSION_PLAIN);
        rxWriter.WriteU32(rxGraph.uSplineKeys);
        rxWriter.WriteFill(static_cast<std::size_t>(rxGraph.uSplineKeys) * uKeyBytes);
        if (bExtra)
            rxWriter.WriteFill(TEVRA_GRAPH_CHUNK_VERSION_EXTRA_BYTES);
        break;
    }
    case GraphForm::FLAGS:
        rxWriter.WriteU32(TEVRA_GRAPH_CHUNK_VERSION_FLAGS);
        // Stored as given. The flags do not steer the code below: a count and the samples follow
        // whatever bits are set.
        rxWriter.WriteU32(rxGraph.uFlags);
        break;
    }
    // Whole samples: 7 floats at 3 a sample give 2, and the seventh float is not written.
    const u32 uSamples = static_cast<u32>(rxGraph.xSamples.size() / uComponents);
    // A forced count changes this word alone. With 2 true samples and iSampleCount 5, the file
    // says 5 but holds the floats of 2. Zero can be forced as well, as it takes a negative value
    // to mean the true count.
    rxWriter.WriteU32(rxGraph.iSampleCount >= 0 ? static_cast<u32>(rxGraph.iSampleCount) : uSamples);
    for (u32 u = 0; u < uSamples * uComponents; ++u)
        rxWriter.WriteF32(rxGraph.xSamples[u]);
}

void Tevra_PFXChunks::WriteVolume(Tevra_ChunkWriter& rxWriter, const Tevra_PFX_Volume& rxVolume)
{
    rxWriter.WriteU32(rxVolume.m_uType);
    rxWriter.WriteU32(rxVolume.m_uFlags);
    // The type decides how many floats follow; what m_afData holds past that count stays out of
    // the file.
    const u32 uCount = Tevra_PFX_Volume::GetDataCount(rxVolume.m_uType);
    for (u32 u = 0; u < uCount; ++u)
        rxWriter.WriteF32(rxVolume.m_afData[u]);
}

void Tevra_PFXChunks::WriteParticleTemplate(Tevra_ChunkWriter& rxWriter, const ParticleTemplate& rxTemplate,
                                            s32 iVersion, u32 uNameHash)
{
    // A uNameHash of 0 means the name's own hash, so 0 itself cannot be forced into the header.
    rxWriter.BeginChunk(TEVRA_CHUNK_FXPT, iVersion, 0, {uNameHash ? uNameHash : HashOf(rxTemplate.xName)});
    rxWriter.WriteString(rxTemplate.xName.c_str());
    WriteGraph(rxWriter, rxTemplate.xColour, 4);
    WriteGraph(rxWriter, rxTemplate.xSize, 1);
    WriteGraph(rxWriter, rxTemplate.xRotation, 1);
    WriteGraph(rxWriter, rxTemplate.xSizeVariation, 1);
    rxWriter.WriteU32(static_cast<u32>(rxTemplate.xFrames.size()));
    for (const TextureFrame& rxFrame : rxTemplate.xFrames)
    {
        rxWriter.WriteF32(rxFrame.fLeftU);
        rxWriter.WriteF32(rxFrame.fTopV);
        rxWriter.WriteF32(rxFrame.fRightU);
        rxWriter.WriteF32(rxFrame.fBottomV);
        rxWriter.WriteF32(rxFrame.fStartTime);
    }
    rxWriter.WriteU32(rxTemplate.uBlendMode);
    rxWriter.WriteF32(rxTemplate.fLife);
    rxWriter.WriteF32(rxTemplate.fLifeVariation);
    rxWriter.WriteF32(rxTemplate.fMaxTrailTime);
    rxWriter.WriteF32(rxTemplate.fFixedAngle);
    rxWriter.WriteU32(rxTemplate.uAngleSteps);
    rxWriter.WriteF32(rxTemplate.fLightingAmount);
    rxWriter.WriteF32(rxTemplate.fNearFadeFull);
    rxWriter.WriteF32(rxTemplate.fNearFadeZero);
    rxWriter.WriteU32(rxTemplate.uFlags);
    // Later fields sit at the end and are left out below their version: 9 stops at the flags, 10
    // adds the two far fades, and 11 the frame rate as well.
    if (iVersion >= TEVRA_CHUNK_FXPT_FAR_FADE_VERSION)
    {
        rxWriter.WriteF32(rxTemplate.fFarFadeFull);
        rxWriter.WriteF32(rxTemplate.fFarFadeZero);
    }
    if (iVersion >= TEVRA_CHUNK_FXPT_FRAME_RATE_VERSION)
        rxWriter.WriteF32(rxTemplate.fFrameRate);
    rxWriter.EndChunk();
}

void Tevra_PFXChunks::WriteSourceTemplate(Tevra_ChunkWriter& rxWriter, const SourceTemplate& rxTemplate, s32 iVersion,
                                          u32 uNameHash)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_FXST, iVersion, 0, {uNameHash ? uNameHash : HashOf(rxTemplate.xName)});
    rxWriter.WriteString(rxTemplate.xName.c_str());
    WriteGraph(rxWriter, rxTemplate.xSpeed, 1);
    WriteGraph(rxWriter, rxTemplate.xDirection, 3);
    WriteGraph(rxWriter, rxTemplate.xSpeedVariation, 1);
    WriteGraph(rxWriter, rxTemplate.xSpread, 3);
    WriteGraph(rxWriter, rxTemplate.xReleaseRate, 1);
    WriteGraph(rxWriter, rxTemplate.xEmissionProbability, 1);
    WriteGraph(rxWriter, rxTemplate.xAcceleration, 1);
    WriteGraph(rxWriter, rxTemplate.xTurbulence, 1);
    WriteVector(rxWriter, rxTemplate.xGravity);
    // Stored as the hash of the name, which matches the particle chunk's header when that chunk
    // was written without a uNameHash of its own.
    rxWriter.WriteU32(HashOf(rxTemplate.xParticleTemplate));
    // The order of this list is the order in the file.
    for (f32 fValue : {rxTemplate.fDuration, rxTemplate.fDrag, rxTemplate.fRestitution,
                       rxTemplate.fMovingSourceRestitution, rxTemplate.fFriction, rxTemplate.fTimeScale,
                       rxTemplate.fInheritedVelocity, rxTemplate.fTurbulenceFrequency, rxTemplate.fActivationNear,
                       rxTemplate.fActivationFar, rxTemplate.fActivationDelay})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(rxTemplate.uMaxParticles);
    // This addition lies before the flags, not at the end, so in a version 4 chunk the flags come
    // straight after the particle limit.
    if (iVersion >= TEVRA_CHUNK_FXST_SIBLING_VERSION)
        rxWriter.WriteS32(rxTemplate.iSiblingSource);
    rxWriter.WriteU32(rxTemplate.uFlags);
    rxWriter.EndChunk();
}

void Tevra_PFXChunks::WriteEffectTemplate(Tevra_ChunkWriter& rxWriter, const EffectTemplate& rxTemplate, s32 iVersion,
                                          u32 uNameHash)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_FXET, iVersion, 0, {uNameHash ? uNameHash : HashOf(rxTemplate.xName)});
    rxWriter.WriteString(rxTemplate.xName.c_str());
    WriteGraph(rxWriter, rxTemplate.xLightColour, 4);
    WriteGraph(rxWriter, rxTemplate.xLightRadius, 1);
    rxWriter.WriteU32(static_cast<u32>(rxTemplate.xSources.size()));
    for (const EffectSource& rxSource : rxTemplate.xSources)
    {
        rxWriter.WriteU32(HashOf(rxSource.xSourceTemplate));
        WriteVector(rxWriter, rxSource.xOffset);
        for (f32 fValue : rxSource.xOrientation.m)
            rxWriter.WriteF32(fValue);
        WriteVector(rxWriter, rxSource.xDirection);
        rxWriter.WriteF32(rxSource.fStartDelay);
        WriteVolume(rxWriter, rxSource.xVolume);
        rxWriter.WriteU32(rxSource.uAttachmentGroup);
    }
    rxWriter.WriteF32(rxTemplate.fLifeTime);
    // Below the sound version a fixed block stands here. It is filled whatever xSound holds, so a
    // sound set for such a version does not reach the file.
    if (iVersion < TEVRA_CHUNK_FXET_SOUND_VERSION)
    {
        rxWriter.WriteFill(TEVRA_CHUNK_FXET_OLD_SOUND_BYTES);
    }
    else
    {
        const bool bRadii = iVersion >= TEVRA_CHUNK_FXET_SOUND_RADII_VERSION;
        // A sound with an empty name list counts as none and takes the same path as an unset one,
        // so the dereference below is reached with xSound set.
        const u32 uSounds = rxTemplate.xSound ? static_cast<u32>(rxTemplate.xSound->xNames.size()) : 0;
        rxWriter.WriteU32(uSounds);
        if (uSounds == 0)
        {
            // The sound's other fields take up room even with a count of 0, and the filler's size
            // depends on whether the version has the radii and volume.
            rxWriter.WriteFill(bRadii ? TEVRA_CHUNK_FXET_NO_SOUND_BYTES : TEVRA_CHUNK_FXET_NO_SOUND_BYTES_V10);
        }
        else
        {
            // Pitch, radii and volume are written once and serve the whole list of names.
            const EffectSound& rxSound = *rxTemplate.xSound;
            rxWriter.WriteF32(rxSound.fPitchMin);
            rxWriter.WriteF32(rxSound.fPitchMax);
            if (bRadii)
            {
                rxWriter.WriteF32(rxSound.fInnerRadius);
                rxWriter.WriteF32(rxSound.fOuterRadius);
                rxWriter.WriteF32(rxSound.fVolume);
            }
            for (const std::string& rxName : rxSound.xNames)
                rxWriter.WriteString(rxName.c_str());
        }
    }
    rxWriter.WriteU32(rxTemplate.uFlags);
    if (iVersion >= TEVRA_CHUNK_FXET_TRAILER_VERSION)
    {
        // The count is written even when it is 0, in which case no records follow.
        rxWriter.WriteU32(rxTemplate.uTrailingRecords);
        rxWriter.WriteFill(static_cast<std::size_t>(rxTemplate.uTrailingRecords) *
                           TEVRA_CHUNK_FXET_TRAILER_RECORD_BYTES);
    }
    rxWriter.EndChunk();
}
