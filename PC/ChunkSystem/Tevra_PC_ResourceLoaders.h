#pragma once
// The loaders of the PC resource file's model subtypes (characters, objects, object hierarchies, ground cover),
// each reading one resource's data through a bounded reader, as Tevra_Chunk_ResourceFile_PC hands it over.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_RecordReader;

namespace Tevra_PC_ResourceLoaders
{
bool ReadCharacter(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader);
bool ReadObject(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader);
bool ReadObjectHierarchy(const Tevra_Chunk_Header& rxHeader, Tevra_RecordReader& rxReader);
bool ReadCarpet(Tevra_RecordReader& rxReader);
void FreeLevelData();
} // namespace Tevra_PC_ResourceLoaders
