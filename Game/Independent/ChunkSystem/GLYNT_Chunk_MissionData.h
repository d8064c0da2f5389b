#pragma once
// The reader of the mission-data chunk ("misd") of a level file: it fills the mission entry the mission table
// is loading (layout in GLYNT_ChunkFormat.h).

class Tevra_Chunk_Stream;
struct Tevra_Chunk_Header;
struct GLYNT_Mission;

class GLYNT_Chunk_MissionData
{
public:
    // Reads the body after its header into the mission being loaded. A chunk met while no mission is being loaded
    // is reported and left to be skipped; a damaged chunk drops the mission rather than keeping it half read. A
    // chunk of another version is refused with a line naming the level file and the chunk, and drops the mission.
    static void Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader);

    // Reads the body into a mission entry. False, with nothing read, for a chunk of another version; false when a
    // display name's length runs past the chunk (reported) or the stream fails.
    static bool Read(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader, GLYNT_Mission& rxMission);
};
