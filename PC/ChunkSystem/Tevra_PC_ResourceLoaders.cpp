#include "PC/ChunkSystem/Tevra_PC_ResourceLoaders.h"

#include "Independent/Core/Tevra_RecordBytes.h"

// The model stores come with their renderers; until then their data is passed over.
bool Tevra_PC_ResourceLoaders::ReadCharacter(const Tevra_Chunk_Header&, Tevra_RecordReader&)
{
    return true;
}

bool Tevra_PC_ResourceLoaders::ReadObject(const Tevra_Chunk_Header&, Tevra_RecordReader&)
{
    return true;
}

bool Tevra_PC_ResourceLoaders::ReadObjectHierarchy(const Tevra_Chunk_Header&, Tevra_RecordReader&)
{
    return true;
}

bool Tevra_PC_ResourceLoaders::ReadCarpet(Tevra_RecordReader&)
{
    return true;
}

void Tevra_PC_ResourceLoaders::FreeLevelData()
{
}
