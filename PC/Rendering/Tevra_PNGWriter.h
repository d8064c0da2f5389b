#pragma once
// Pictures written as PNG files: 8-bit RGBA, rows from the top, no interlacing, the image in one zlib stream.
// Scripted runs save their frames this way, and the picture tests write their new and difference pictures with
// it.
//
// File: the 8-byte signature, then chunks, each a big-endian u32 length, a four-letter type, the data and a
// big-endian CRC-32 of type and data:
//   IHDR  u32 width, u32 height, u8 bit depth 8, u8 colour type 6 (RGBA), u8 0, u8 0, u8 0 (no interlacing)
//   IDAT  zlib stream of the rows, each a filter byte 0 and then width x 4 bytes
//   IEND  no data

#include "Independent/Core/Tevra_Types.h"

class Tevra_PNGWriter
{
public:
    // pucRGBA holds uWidth x uHeight x 4 bytes. Makes the file's folder when it is missing; false when the picture
    // is empty or the file cannot be written whole (a partial file is removed).
    static bool Write(const char* pcPath, u32 uWidth, u32 uHeight, const u8* pucRGBA);
};
