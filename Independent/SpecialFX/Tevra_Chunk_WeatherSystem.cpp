/*
 * Applies a weather chunk to two systems: flags, sun and glare go to Tevra_WeatherFX, the glow to
 * Tevra_Glow_System. Process loads the body and drops the result of Parse, returning true either
 * way. Parse skips the old block where there is one, reads the fields into locals and calls the
 * setters only when all were read.
 */
#include "Independent/SpecialFX/Tevra_Chunk_WeatherSystem.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"

bool Tevra_Chunk_WeatherSystem::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Weather chunk could not be read"))
        return true;
    Parse(rxHeader, xBody.GetBytes(), xBody.GetSize());
    return true;
}

bool Tevra_Chunk_WeatherSystem::Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    // Runs ahead of every check, so a refused chunk has this effect too.
    Tevra_WeatherFX::Reset();
    const s32 iVersion = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(iVersion >= TEVRA_CHUNK_WEATHER_OLDEST_VERSION &&
                                        iVersion <= TEVRA_CHUNK_WEATHER_VERSION,
                                    "Unsupported weather chunk version %d - refusing it.", static_cast<int>(iVersion)))
        return false;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    if (iVersion <= TEVRA_CHUNK_WEATHER_OLDEST_VERSION)
    {
        const u32 uCount = xReader.ReadU32();
        // The count was the first 4 bytes of the block, so 20 remain. With 2 entries the flags
        // start 24 + 2 x 36 = 96 bytes into the body.
        xReader.Skip(TEVRA_CHUNK_WEATHER_OLD_BLOCK_BYTES - 4);
        if (!Tevra_InputRefusal::Verify(!xReader.Failed() &&
                                            uCount <= xReader.GetRemaining() / TEVRA_CHUNK_WEATHER_OLD_ENTRY_BYTES,
                                        "Weather chunk's old block (%u entries) runs past it - refusing it.", uCount))
            return false;
        // The product cannot overflow, because the count was just checked against the bytes left.
        xReader.Skip(uCount * TEVRA_CHUNK_WEATHER_OLD_ENTRY_BYTES);
    }
    const u32 uFlags = xReader.ReadU32();
    Tevra_Vector_3 xSun;
    xSun.x = xReader.ReadF32();
    xSun.y = xReader.ReadF32();
    xSun.z = xReader.ReadF32();
    Tevra_Vector_3 xGlare;
    xGlare.x = xReader.ReadF32();
    xGlare.y = xReader.ReadF32();
    xGlare.z = xReader.ReadF32();
    const u32 uGlowColour = xReader.ReadU32();
    const f32 fGlowIntensity = xReader.ReadF32();
    // Two unused floats end the body; skipping them makes their absence count as a chunk cut
    // short.
    xReader.Skip(8);
    if (!Tevra_InputRefusal::Verify(!xReader.Failed(), "Weather chunk cut short - refusing it."))
        return false;
    Tevra_WeatherFX::SetFlags(uFlags);
    Tevra_WeatherFX::SetSunPosition(xSun);
    Tevra_WeatherFX::SetGlareColour(xGlare);
    // Takes one byte of the packed colour and scales it to 0..1. 0xFF804000 gives red 128 / 255 =
    // 0.502, green 0.251, blue 0 and alpha 1; alpha is passed last although it is the top byte.
    const auto Channel = [uGlowColour](u32 uShift) { return static_cast<f32>((uGlowColour >> uShift) & 0xFF) / 255.0f; };
    Tevra_Glow_System::SetGlowColour(Channel(16), Channel(8), Channel(0), Channel(24));
    Tevra_Glow_System::SetGlowIntensity(fGlowIntensity);
    return true;
}

void Tevra_Chunk_WeatherSystem::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_WTHR, &Tevra_Chunk_WeatherSystem::Process);
}
