/*
 * Turns lamp, texture-animation and particle-effect descriptions into the byte records of a level.
 * Every overload fills its own chunk writer, starting with the version number as given, and
 * returns the collected bytes. The version then decides which later fields are put down, so the
 * order of the write calls is itself the layout. The advanced light calls the destructible light's
 * overload for its tail.
 */
#include "tools/ContentWriter/Tevra_LightWriter.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_PFXChunks.h"

Tevra_LightWriter::Record Tevra_LightWriter::Write(const DestructibleLight& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    for (f32 fValue : xRecord.afColour)
        xWriter.WriteF32(fValue);
    xWriter.WriteF32(xRecord.fRange);
    if (xRecord.iVersion >= 2)
        xWriter.WriteF32(xRecord.fBrightness);
    if (xRecord.iVersion >= 3)
        for (f32 fValue : {xRecord.xLightBox.MinX, xRecord.xLightBox.MaxX, xRecord.xLightBox.MinY,
                           xRecord.xLightBox.MaxY, xRecord.xLightBox.MinZ, xRecord.xLightBox.MaxZ})
            xWriter.WriteF32(fValue);
    if (xRecord.iVersion >= 4)
    {
        xWriter.WriteF32(xRecord.fCoronaSize);
        xWriter.WriteU32(xRecord.uCoronaTexture);
    }
    // The flags exist from version 1 but stay last, so later fields go in front of them: in
    // version 1 they follow the range, in version 4 the corona texture.
    if (xRecord.iVersion >= 1)
        xWriter.WriteU32(xRecord.uFlags);
    return xWriter.GetData();
}

Tevra_LightWriter::Record Tevra_LightWriter::Write(const AdvancedLight& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    // No count goes out with the words, so a list that is not 28 long shifts everything after it.
    for (f32 fWord : xRecord.xWords)
        xWriter.WriteF32(fWord);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uAttachGuid);
    for (f32 fValue : xRecord.afAttachOffset)
        xWriter.WriteF32(fValue);
    if (xRecord.iVersion >= 4)
        xWriter.WriteU32(xRecord.uAttachMarker);
    Record xOut = xWriter.GetData();
    // The inner light keeps its own version number, independent of the outer one.
    const Record xLight = Write(xRecord.xLight);
    xOut.insert(xOut.end(), xLight.begin(), xLight.end());
    return xOut;
}

Tevra_LightWriter::Record Tevra_LightWriter::Write(const TextureAnimationControl& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    xWriter.WriteU32(xRecord.uAnimHash);
    xWriter.WriteU32(xRecord.uSequence);
    xWriter.WriteF32(xRecord.fSpeed);
    return xWriter.GetData();
}

Tevra_LightWriter::Record Tevra_LightWriter::Write(const ParticleEffect& xRecord)
{
    const s32 iVersion = xRecord.iVersion;
    // The lower bound matters: -1 must take the packed rotation, and then gets start age, flags
    // and volume just as version 7 does.
    const bool bMatrix = iVersion >= 0 && iVersion <= 4;
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(iVersion);
    for (f32 fValue : {xRecord.xPosition.x, xRecord.xPosition.y, xRecord.xPosition.z})
        xWriter.WriteF32(fValue);
    if (bMatrix)
    {
        Tevra_Matrix xMatrix;
        xRecord.xRotation.ToMatrix(xMatrix);
        for (f32 fValue : xMatrix.m)
            xWriter.WriteF32(fValue);
    }
    else
        xWriter.WriteU32(iVersion == 5 ? xRecord.uOldPackedRotation : xRecord.xRotation.Compress32());
    xWriter.WriteU32(xRecord.uTemplateHash);
    for (const Tevra_Vector_3& rxVector : xRecord.axVectors)
        for (f32 fValue : {rxVector.x, rxVector.y, rxVector.z})
            xWriter.WriteF32(fValue);
    if (!bMatrix && iVersion != 5 && iVersion != 6)
        xWriter.WriteF32(xRecord.fStartAge);
    if (iVersion != 0)
        xWriter.WriteU32(xRecord.uFlags);
    if (iVersion >= 2 || iVersion < 0)
        Tevra_PFXChunks::WriteVolume(xWriter, xRecord.xVolume);
    return xWriter.GetData();
}
