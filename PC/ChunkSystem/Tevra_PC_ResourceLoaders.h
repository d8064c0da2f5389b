#pragma once
// The loaders of the PC resource file's model subtypes (characters, objects, object hierarchies, ground cover),
// each reading one resource's data through a bounded reader, as Tevra_Chunk_ResourceFile_PC hands it over.

#include "PC/Rendering/Tevra_RenderDevice.h"

struct Tevra_Chunk_Header;
class Tevra_RecordReader;

namespace Tevra_PC_ResourceLoaders
{
// A static buffer on the current device holding uCount elements of uStride bytes, each the first
// uStride - uAppendBytes bytes of a uFileStride-byte element of the data followed by the uAppendBytes bytes of
// pucAppend; 0 with no device or no elements.
Tevra_D3DHandle MakeStaticBuffer(bool bIndices, const u8* pucData, u32 uCount, u32 uFileStride, u32 uStride,
                                 const u8* pucAppend = nullptr, u32 uAppendBytes = 0);

bool ReadCharacter(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader);
bool ReadObject(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader);
bool ReadObjectHierarchy(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader);
bool ReadCarpet(Tevra_RecordReader& rxReader);
} // namespace Tevra_PC_ResourceLoaders
