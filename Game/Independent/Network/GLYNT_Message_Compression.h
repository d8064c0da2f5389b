#pragma once
// Fixed-point forms for the values game messages carry while the game runs over the external network:
// absolute positions, positions near a reference point, unit directions, headings, speeds, material types and
// template IDs. Each form turns a value into small unsigned words; a message writer packs them with the bit
// packer in the widths below (Pack*), its reader unpacks them (Unpack*) and turns them back into a value.
//
// Every form is exact to the bit (trunc is truncation toward zero; bit 0 is the least significant bit):
//   Absolute position, 17 + 13 + 17 bits: per axis bit 0 the sign (1 negative), then the integer part of the
//     magnitude (9 bits for x and z, below 512; 5 bits for y, below 32), then trunc(fraction x 128) in 7 bits.
//     Read back: integer + fraction / 128, negated with the sign. Resolution 1/128, always toward zero.
//   Relative position, 3 x 11 bits: as above with a 3-bit integer part (below 8), after the writer has
//     subtracted the reference point.
//   Unit direction, 16 bits: bits 15, 14, 13 the signs of x, y, z. With s = 126 / (|x| + |y| + |z|),
//     X = trunc(|x| s), Y = trunc(|y| s). X < 64: bits 7..12 hold X, bits 0..6 Y; otherwise 127 - X and 127 - Y.
//     Read back: b = bits 7..12, c = bits 0..6; when b + c > 126 both become 127 - b and 127 - c; the vector
//     (b, c, 126 - b - c) is normalised and the signs applied.
//   Heading, 16 bits: the angle brought into [0, 2 pi) by steps of 6.2831855 in single precision, then
//     trunc(angle x 10430.378) with the product in double precision. Read back: word x 9.58738e-5.
//   Speed, 8 bits: trunc(speed x 4) for speeds in [0, 64). Read back: byte x 0.25.
//   Material type, 4 bits: the type (below 16).
//   Template ID, 8 bits: -1 (none) as 255, any other ID below 255 as itself.
//
// A value outside its form's range is the writer's error and is reported. It is then stored as the nearest
// value the form holds (a position past 512 m as 511.99 m, not wrapped round to the other end of the map); a
// value that is not a number is stored as 0.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_BitPacker;
class Tevra_BitUnpacker;

struct GLYNT_CompressedPosition
{
    u32 m_uX = 0; // 17 bits
    u32 m_uY = 0; // 13 bits
    u32 m_uZ = 0; // 17 bits
};

struct GLYNT_CompressedRelativePosition
{
    u16 m_uX = 0; // 11 bits each
    u16 m_uY = 0;
    u16 m_uZ = 0;
};

class GLYNT_Message_Compression
{
public:
    static constexpr u32 POSITION_XZ_BITS = 17;
    static constexpr u32 POSITION_Y_BITS = 13;
    static constexpr u32 RELATIVE_POSITION_BITS = 11;
    static constexpr u32 DIRECTION_BITS = 16;
    static constexpr u32 ANGLE_BITS = 16;
    static constexpr u32 SPEED_BITS = 8;
    static constexpr u32 MATERIAL_TYPE_BITS = 4;
    static constexpr u32 TEMPLATE_ID_BITS = 8;

    static constexpr f32 fMAX_VALUE_9_BITS = 512.0f;
    static constexpr f32 fMAX_VALUE_5_BITS = 32.0f;
    static constexpr f32 fMAX_VALUE_3_BITS = 8.0f;
    static constexpr f32 fMAX_VALUE_8_BITS = 64.0f;
    static constexpr s32 GLYNT_NUM_MATERIAL_TYPES = 16;

    // Game start; there is nothing to set up.
    static void Initialise() {}
    // Messages use these forms while the game runs over the external network.
    static bool IsEnabled();

    static void CompressPosition(const Tevra_Vector_3& xPosition, GLYNT_CompressedPosition& xOut);
    static void DecompressPosition(const GLYNT_CompressedPosition& xIn, Tevra_Vector_3& xPosition);
    static void CompressRelativePosition(const Tevra_Vector_3& xOffset, GLYNT_CompressedRelativePosition& xOut);
    static void DecompressRelativePosition(const GLYNT_CompressedRelativePosition& xIn, Tevra_Vector_3& xOffset);
    static void CompressDirection(const Tevra_Vector_3& xDirection, u16& ruOut);
    static void DecompressDirection(u16 uIn, Tevra_Vector_3& xDirection);
    static void CompressAngle(f32 fRadians, u16& ruOut);
    static void DecompressAngle(u16 uIn, f32& rfRadians);
    static void CompressSpeed(f32 fSpeed, u8& ruOut);
    static void DecompressSpeed(u8 uIn, f32& rfSpeed);
    static void CompressMaterialType(s32 iMaterialType, u8& ruOut);
    static void DecompressMaterialType(u8 uIn, s32& riMaterialType);
    static void CompressTemplateID(s32 iTemplateID, u8& ruOut);
    static void DecompressTemplateID(u8 uIn, s32& riTemplateID);

    // The words on the wire, in their widths.
    static void PackPosition(Tevra_BitPacker& xPacker, const GLYNT_CompressedPosition& xPosition);
    static void UnpackPosition(Tevra_BitUnpacker& xUnpacker, GLYNT_CompressedPosition& xPosition);
    static void PackRelativePosition(Tevra_BitPacker& xPacker, const GLYNT_CompressedRelativePosition& xOffset);
    static void UnpackRelativePosition(Tevra_BitUnpacker& xUnpacker, GLYNT_CompressedRelativePosition& xOffset);
};
