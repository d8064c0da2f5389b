#include "tools/ContentWriter/Tevra_LightWriter.h"

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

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
    if (xRecord.iVersion >= 1)
        xWriter.WriteU32(xRecord.uFlags);
    return xWriter.GetData();
}

Tevra_LightWriter::Record Tevra_LightWriter::Write(const AdvancedLight& xRecord)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(xRecord.iVersion);
    for (f32 fWord : xRecord.xWords)
        xWriter.WriteF32(fWord);
    xWriter.WriteU32(xRecord.uFlags);
    xWriter.WriteU32(xRecord.uAttachGuid);
    for (f32 fValue : xRecord.afAttachOffset)
        xWriter.WriteF32(fValue);
    if (xRecord.iVersion >= 4)
        xWriter.WriteU32(xRecord.uAttachMarker);
    Record xOut = xWriter.GetData();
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
