#pragma once
// Tevra_Light: the level's placed lights (prelights) and the level's ambient colour, from the LITE chunk. The
// lights are not drawn as such: each one flagged for it becomes a static photon (Tevra_Photon).
//
// LITE chunk (32-byte header: the common 16 bytes, u32 light count N, three f32 settings that are kept; version
// 5, others reported and read as 5). Body:
//   12    ambient red, green, blue (f32, 0..1)
//   12    three stream settings (f32, kept)
//   4     stream flag (u32, non-zero = on, kept)
//   108N  light records:
//     offset  size  field
//     0       12    position
//     12      12    direction (kept, not used at run time)
//     24      12    red, green, blue (0..255)
//     36      4     intensity
//     40      4     range (0 or less: no photon)
//     44      8     two tool values (kept)
//     52      4     darkness (a darkening light's amount)
//     56      24    clip box (min x, max x, min y, max y, min z, max z)
//     80      4     flags: bit 0 drawn by the light-marker pass, bit 2 makes a static photon, bit 5 clip box
//                   valid, bit 6 darkening light
//     84      24    not used at run time
// A count that runs past the chunk is refused before anything is read. LVIS (light visibilities) belongs to the
// tools and is refused.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_Stream;

constexpr u32 TEVRA_CHUNK_LITE = Tevra_MakeChunkID("LITE");
constexpr u32 TEVRA_CHUNK_LVIS = Tevra_MakeChunkID("LVIS");
constexpr u32 TEVRA_CHUNK_LITE_HEADER_BYTES = 32;
constexpr s32 TEVRA_CHUNK_LIGHT_VERSION = 5;
constexpr u32 TEVRA_LIGHT_RECORD_BYTES = 108;
constexpr u32 TEVRA_MAX_PRELIGHTS = 2048;

struct Tevra_Light
{
    static constexpr u32 FLAG_MARKER = 1u << 0;
    static constexpr u32 FLAG_PHOTON = 1u << 2;
    static constexpr u32 FLAG_DEFAULT = 1u << 3;
    static constexpr u32 FLAG_CLIP_BOX = 1u << 5;
    static constexpr u32 FLAG_DARKENING = 1u << 6;

    // The stored record (its first 84 bytes).
    struct Record
    {
        Tevra_Vector_3 m_xPos;
        Tevra_Vector_3 m_xDirection{0.0f, 0.0f, 1.0f};
        f32 m_fRed = 255.0f;
        f32 m_fGreen = 255.0f;
        f32 m_fBlue = 255.0f;
        f32 m_fIntensity = 1.0f;
        f32 m_fRange = 5.0f;
        f32 m_afToolValues[2] = {0.0f, 360.0f};
        f32 m_fDarkness = 0.0f;
        Tevra_BoundingBox m_xClipBox;
        u32 m_uFlags = FLAG_DEFAULT;

        // Reads the whole 108-byte record (the last 24 bytes skipped).
        void Read(Tevra_Chunk_Stream& rxStream);
    };

    Record m_xRecord;
    // The position and range before the record was last set, and whether it has been (kept for the tools).
    Tevra_Vector_3 m_xOldPos;
    f32 m_fOldRange = 0.0f;
    bool m_bSet = false;

    void SetFromRecord(const Record& rxRecord);

    // The next slot of the light storage; null after 2048 lights or without storage.
    static Tevra_Light* AddPrelight();
    static void RemoveLight(Tevra_Light* pxLight);
    static u32 GetNumberOfLights();
    static Tevra_Light* GetLight(u32 uIndex);
    static void CreateStaticPhotons();

    static void Reset();
    static void Shutdown();

    static f32 GetAmbientRed();
    static f32 GetAmbientGreen();
    static f32 GetAmbientBlue();
    static u32 GetEntityAmbientRGB();

    static bool ProcessChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ParseChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static bool ProcessVisibilityChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static void RegisterChunkReaders();
};
