/*
 * Writes sky, weather, corona and post-effect descriptions as chunks through the caller's
 * Tevra_ChunkWriter, one chunk a call. The version argument goes into the chunk header and, for
 * all but post effects, also decides which fields are present, so older layouts can be produced
 * from the same structures. FloatBlock prepares component blocks that the caller gathers in a
 * PostEffectTemplate before WritePostEffect stores them. Nothing is remembered between calls.
 */
#include "tools/ContentWriter/Tevra_ScreenFXChunks.h"

#include <bit>

// Versions below 2 carry the colour alone. Later fields are added by version, and because the
// tests are nested, an object list or flag word cannot appear without the rotation and names
// before it.
void Tevra_ScreenFXChunks::WriteSky(Tevra_ChunkWriter& rxWriter, const Sky& rxSky, s32 iVersion)
{
    // BeginChunk takes whole words here, so the floats pass as bit patterns; a numeric conversion
    // would turn 0.5 into 0.
    rxWriter.BeginChunk(TEVRA_CHUNK_SKYB, iVersion, 0,
                        {std::bit_cast<u32>(rxSky.afColour[0]), std::bit_cast<u32>(rxSky.afColour[1]),
                         std::bit_cast<u32>(rxSky.afColour[2])});
    if (iVersion >= 2)
    {
        rxWriter.WriteF32(rxSky.fRotation);
        // The number of names is neither written nor checked. A list of the wrong length for the
        // version shifts every field after it.
        for (const std::string& rxName : rxSky.xNames)
            rxWriter.WriteString(rxName.c_str());
        // Version 6 and up store the full flag word, versions 4 and 5 just the extra-layers bit,
        // and versions 2 and 3 have no word at all.
        if (iVersion >= 6)
            rxWriter.WriteU32(rxSky.uFlags);
        else if (iVersion >= 4)
            rxWriter.WriteU32(rxSky.uFlags & TEVRA_SKYBOX_FLAG_EXTRA_LAYERS);
        if (iVersion >= 7)
        {
            rxWriter.WriteU32(static_cast<u32>(rxSky.xObjects.size()));
            for (const SkyObject& rxObject : rxSky.xObjects)
            {
                rxWriter.WriteF32(rxObject.xOffset.x);
                rxWriter.WriteF32(rxObject.xOffset.y);
                rxWriter.WriteF32(rxObject.xOffset.z);
                for (f32 fValue : rxObject.xOrientation.m)
                    rxWriter.WriteF32(fValue);
                rxWriter.WriteU32(rxObject.uShapeID);
                rxWriter.WriteU32(rxObject.uAnimationID);
                // The word exists only for a nonzero animation, so object records vary in length
                // and must be read in sequence.
                if (rxObject.uAnimationID != 0)
                    rxWriter.WriteU32(rxObject.uAnimationWord);
                if (iVersion >= 9)
                    rxWriter.WriteU32(rxObject.uFlags);
            }
        }
        if (iVersion >= 8)
            for (f32 fValue : rxSky.afObjectColour)
                rxWriter.WriteF32(fValue);
        if (iVersion >= 10)
            rxWriter.WriteString("");
    }
    rxWriter.EndChunk();
}

void Tevra_ScreenFXChunks::WriteWeather(Tevra_ChunkWriter& rxWriter, const Weather& rxWeather, s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_WTHR, iVersion, 0);
    if (iVersion <= TEVRA_CHUNK_WEATHER_OLDEST_VERSION)
    {
        rxWriter.WriteU32(rxWeather.uOldEntries);
        // The entry count just written is the first word of the fixed-size block, hence the 4
        // bytes taken off. The filler entries follow the block.
        rxWriter.WriteFill(TEVRA_CHUNK_WEATHER_OLD_BLOCK_BYTES - 4);
        rxWriter.WriteFill(static_cast<std::size_t>(rxWeather.uOldEntries) * TEVRA_CHUNK_WEATHER_OLD_ENTRY_BYTES, 0xEE);
    }
    rxWriter.WriteU32(rxWeather.uFlags);
    rxWriter.WriteF32(rxWeather.xSunPosition.x);
    rxWriter.WriteF32(rxWeather.xSunPosition.y);
    rxWriter.WriteF32(rxWeather.xSunPosition.z);
    rxWriter.WriteF32(rxWeather.xGlareColour.x);
    rxWriter.WriteF32(rxWeather.xGlareColour.y);
    rxWriter.WriteF32(rxWeather.xGlareColour.z);
    rxWriter.WriteU32(rxWeather.uGlowColour);
    rxWriter.WriteF32(rxWeather.fGlowIntensity);
    rxWriter.WriteF32(0.0f);
    rxWriter.WriteF32(0.0f);
    rxWriter.EndChunk();
}

// iCount changes the stated count only; the records written always follow xCoronas. Two coronas
// with an iCount of 5 give a chunk that claims five and holds two.
void Tevra_ScreenFXChunks::WriteCoronas(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_StaticCorona>& xCoronas,
                                        s32 iVersion, s32 iCount)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_CRNA, iVersion, 0,
                        {iCount < 0 ? static_cast<u32>(xCoronas.size()) : static_cast<u32>(iCount)});
    if (iVersion >= 1)
        rxWriter.WriteU32(0);
    for (const Tevra_StaticCorona& rxCorona : xCoronas)
    {
        // From version 1 each record starts with 12 filler bytes, besides the single word ahead of
        // the list.
        if (iVersion >= 1)
            rxWriter.WriteFill(12);
        for (f32 fValue : rxCorona.m_afColour)
            rxWriter.WriteF32(fValue);
        rxWriter.WriteF32(rxCorona.m_fSize);
        rxWriter.WriteS32(rxCorona.m_iTexture);
        for (f32 fValue : rxCorona.m_afPosition)
            rxWriter.WriteF32(fValue);
        for (f32 fValue : rxCorona.m_afDirection)
            rxWriter.WriteF32(fValue);
        rxWriter.WriteU32(rxCorona.m_uFlags);
        if (iVersion >= 2)
            rxWriter.WriteString("");
    }
    rxWriter.EndChunk();
}

// Each float is stored low byte first on any host: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
Tevra_ScreenFXChunks::PostEffectBlock Tevra_ScreenFXChunks::FloatBlock(u32 uType, u32 uVersion,
                                                                       std::initializer_list<f32> xValues,
                                                                       u32 uEnableMask)
{
    PostEffectBlock xBlock;
    xBlock.uType = uType;
    xBlock.uVersion = uVersion;
    xBlock.uEnableMask = uEnableMask;
    for (f32 fValue : xValues)
    {
        const u32 uBits = std::bit_cast<u32>(fValue);
        for (u32 u = 0; u < 4; ++u)
            xBlock.xPayload.push_back(static_cast<u8>(uBits >> (8 * u)));
    }
    return xBlock;
}

void Tevra_ScreenFXChunks::WritePostEffect(Tevra_ChunkWriter& rxWriter, const PostEffectTemplate& rxTemplate,
                                           s32 iVersion)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_FSX2, iVersion, 0);
    // Taken after BeginChunk, so the padding below is measured from the start of the body whatever
    // the writer already holds.
    const std::size_t uBodyStart = rxWriter.GetSize();
    rxWriter.WriteU32(rxTemplate.uID);
    rxWriter.WriteString(rxTemplate.xName.empty() ? nullptr : rxTemplate.xName.c_str());
    rxWriter.WriteU32(static_cast<u32>(rxTemplate.xBlocks.size()));
    for (const PostEffectBlock& rxBlock : rxTemplate.xBlocks)
    {
        rxWriter.WriteU32(rxBlock.uType);
        rxWriter.WriteU32(rxBlock.uVersion);
        // Counts the payload only, not the four words of the block's own header.
        rxWriter.WriteU32(static_cast<u32>(rxBlock.xPayload.size()));
        rxWriter.WriteU32(rxBlock.uEnableMask);
        rxWriter.WriteBytes(rxBlock.xPayload.data(), rxBlock.xPayload.size());
    }
    // Names and payloads can have any length, so the body is filled up to a multiple of 4: 10
    // bytes get 2 more. The outer remainder turns a would-be 4 into 0 when the body already fits.
    rxWriter.WriteFill((4 - (rxWriter.GetSize() - uBodyStart) % 4) % 4);
    rxWriter.EndChunk();
}
