#pragma once
// The destructible light's own parameters and the records that carry them, each with its reader and writer beside
// its drawing. Little-endian; reserved bytes are written 0 and never read.
//
// Light data (the light's client update, and the head of the advanced light's create message), 112 bytes:
//   0   the physical object's state (56 bytes, Tevra_PhysicalObjectUpdate)
//   56  f32 range                    60  f32 x 3 colour red, green, blue (0..255)      72  f32 brightness
//   76  f32 x 6 light box: min x, max x, min y, max y, min z, max z
//   100 f32 corona size              104 u32 corona texture name hash
//   108 u8  light flags (bits 0-3)   109 reserved (3)
//
// Saved record (level files, saved games): s32 version, then by version (words of 32 bits):
//   0  colour (3), range
//   1  colour in 0..1 (read x 255), range, flags (bit 0)
//   2  colour (read x 255 only when all three are at most 1), range, brightness, flags (bit 0)
//   3  colour, range, brightness, light box (6), flags (bits 0-1)
//   4  colour, range, brightness, light box, corona size, corona texture, flags (bits 0-2)
//   5  as 4, flags bits 0-3 (written)
// Another version is refused whole.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

class Tevra_Chunk_Stream;
class Tevra_NetMsg;

struct Tevra_LightParameters
{
    static constexpr s32 CURRENT_VERSION = 5;
    static constexpr u32 CHUNK_BYTES = 60;
    static constexpr u32 SIZE = 56; // in the light data
    static constexpr u32 NUM_FIELDS = 14;

    enum : u32
    {
        LIGHT_FLAG_CORONA = 1u << 0,        // the light shows a corona
        LIGHT_FLAG_BOX = 1u << 1,           // the photon lights only what overlaps the light box
        LIGHT_FLAG_CORONA_OPTION = 1u << 2, // passed to the corona
        LIGHT_FLAG_PHOTON_OPTION = 1u << 3, // passed to the photon
        LIGHT_FLAGS = 0xF,
    };

    f32 m_fRange = 8.0f;
    f32 m_fRed = 128.0f;
    f32 m_fGreen = 128.0f;
    f32 m_fBlue = 128.0f;
    f32 m_fBrightness = 1.0f;
    Tevra_BoundingBox m_xLightBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_fCoronaSize = 0.5f;
    u32 m_uCoronaTexture = 0;
    u32 m_uLightFlags = 0;

    // The fourteen fields at the registration's current base offset plus 56, on a layout in progress.
    static void RegisterFields(Tevra_NetMsg& rxLayout);

    // Bytes 56..111 of the light data.
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);

    // The saved record (version 5 written). Another version, or a value that is not a number, is reported and the
    // record given up; the parameters are then unchanged. False when given up.
    void WriteChunk(Tevra_Chunk_Stream& rxCursor) const;
    bool ReadChunk(Tevra_Chunk_Stream& rxCursor);
    // The level editor's stream form: version 5, colour, range, brightness, box, corona size, texture, flags.
    void WriteStream(Tevra_Chunk_Stream& rxStream) const;

    // The photon's colour: each component x brightness / 510 (brightness 255 gives half the colour).
    f32 PhotonScale() const { return m_fBrightness / 510.0f; }
};

struct Tevra_LightData
{
    static constexpr u32 SIZE = 112;

    Tevra_PhysicalObjectUpdate m_xObject;
    Tevra_LightParameters m_xLight;

    void Write(Tevra_RecordWriter& rxWriter) const
    {
        m_xObject.Write(rxWriter);
        m_xLight.Write(rxWriter);
    }
    // The 112 bytes, with more to follow in a derived kind's record.
    bool ReadPart(Tevra_RecordReader& rxReader) { return m_xObject.Read(rxReader) && m_xLight.Read(rxReader); }
    bool Read(Tevra_RecordReader& rxReader) { return ReadPart(rxReader) && rxReader.IsAtEnd(); }
};
