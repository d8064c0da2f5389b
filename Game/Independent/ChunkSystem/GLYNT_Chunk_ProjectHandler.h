#pragma once
// The game's hook for the chunk types the engine does not know. The game installs it with
// Tevra_Chunk_Loaders::SetUnknownChunkHandler during its pre-initialisation, before the mission table is built.

struct Tevra_Chunk_Header;
class Tevra_Chunk_FileReader;

// Reads a chunk of a type the game owns and returns true; returns false, without touching the stream, for any
// other type.
bool GLYNT_Chunk_ProcessProjectChunk(Tevra_Chunk_Header& rxHeader, Tevra_Chunk_FileReader& rxStream);
