#pragma once
// Tevra_Hierarchy_BodyPart_System: for groups of skins, named body sections (each chosen by any of several section
// names) with an identifier and lists of animations picked at random by a key, and a list of death-animation file
// names whose resource files can be loaded on request. Its data comes from HBPT (the body-part table) and DAFN (the
// death-animation file names) chunks, which it reads and writes (layouts in Tevra_AnimationChunkFormat.h).
//
// The system stands apart: nothing in the engine starts it or routes its chunks to it, so whoever uses it calls
// its readers and its Initialise, Reset and Shutdown. Every count of a body-part chunk is checked against the chunk
// before it is believed; a death-animation file name is loaded only when it is a relative path below the data
// folder.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;
class Tevra_Chunk_Stream;
class Tevra_Hierarchy_Skin;

struct Tevra_Hierarchy_BodyPartEntry
{
    Tevra_Hierarchy_BodyPartEntry() = default;
    ~Tevra_Hierarchy_BodyPartEntry();
    Tevra_Hierarchy_BodyPartEntry(const Tevra_Hierarchy_BodyPartEntry&) = delete;
    Tevra_Hierarchy_BodyPartEntry& operator=(const Tevra_Hierarchy_BodyPartEntry&) = delete;

    s32 m_iKey = 0;
    s32 m_iNumberOfValues = 0;
    u32* m_puValues = nullptr; // animation name hashes
};

struct Tevra_Hierarchy_BodyPartSection
{
    Tevra_Hierarchy_BodyPartSection() = default;
    ~Tevra_Hierarchy_BodyPartSection();
    Tevra_Hierarchy_BodyPartSection(const Tevra_Hierarchy_BodyPartSection&) = delete;
    Tevra_Hierarchy_BodyPartSection& operator=(const Tevra_Hierarchy_BodyPartSection&) = delete;

    s32 m_iSectionID = 0;
    s32 m_iNumberOfNameHashes = 0;
    u32* m_puNameHashes = nullptr; // the section names that select this section
    s32 m_iNumberOfEntries = 0;
    Tevra_Hierarchy_BodyPartEntry* m_pxEntries = nullptr;
};

struct Tevra_Hierarchy_BodyPartRecord
{
    Tevra_Hierarchy_BodyPartRecord() = default;
    ~Tevra_Hierarchy_BodyPartRecord();
    Tevra_Hierarchy_BodyPartRecord(const Tevra_Hierarchy_BodyPartRecord&) = delete;
    Tevra_Hierarchy_BodyPartRecord& operator=(const Tevra_Hierarchy_BodyPartRecord&) = delete;

    s32 m_iNumberOfSkinHashes = 0;
    u32* m_puSkinHashes = nullptr; // the skins the record applies to
    s32 m_iNumberOfSections = 0;
    Tevra_Hierarchy_BodyPartSection* m_pxSections = nullptr;
};

// A table of records, as the system holds it and as the writer takes it.
struct Tevra_Hierarchy_BodyPartTable
{
    s32 m_iNumberOfRecords = 0;
    const Tevra_Hierarchy_BodyPartRecord* m_pxRecords = nullptr;
};

class Tevra_Hierarchy_BodyPart_System
{
public:
    // The number of death-animation file names the system holds.
    static constexpr u32 MAX_DEATH_ANIMATION_FILES = 1024;

    static void Initialise();
    // The table freed and the file names forgotten.
    static void Reset();
    static void Shutdown();

    // Loads the resource file of every death-animation file name (those that are no relative path below the data
    // folder are reported and passed over).
    static void LoadDeathAnimFiles();

    // The ID of the skin's section of that name, or -1.
    static s32 GetSectionID(const Tevra_Hierarchy_Skin* pxSkin, const char* pszSectionName);
    static s32 GetSectionID(u32 uSkinHash, const char* pszSectionName);
    // One of the animations of the section's entry with the key, chosen at random; 0 when there is none.
    static u32 GetRandomAnimation(const Tevra_Hierarchy_Skin* pxSkin, const char* pszSectionName, s32 iKey);
    static u32 GetRandomAnimation(u32 uSkinHash, const char* pszSectionName, s32 iKey);

    static bool HasTable();
    static Tevra_Hierarchy_BodyPartTable GetTable();
    // The index of a death-animation file name, or -1; how many there are.
    static s32 FindDeathAnimFile(const char* pcName);
    static u32 GetNumberOfDeathAnimFiles();
    // Adds a file name (one already present is not added twice); false without the system or when it is full.
    static bool AddDeathAnimFile(const char* pcName);
};

// HBPT: a body-part table read into the system (replacing one loaded before, after a report), and written.
class Tevra_Chunk_HierarchyBodyPart
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    // The chunk's size in bytes, header included.
    static u32 GetChunkBufferSize(const Tevra_Hierarchy_BodyPartTable& rxTable);
    // Writes the table (the system's, in the first form) as one chunk; false when it could not be written whole.
    static bool Write(Tevra_Chunk_Stream& rxStream);
    static bool Write(Tevra_Chunk_Stream& rxStream, const Tevra_Hierarchy_BodyPartTable& rxTable);
};

// DAFN: death-animation file names added to the system's list, and written (nothing when there are none).
class Tevra_Chunk_DeathAnimFileNames
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    // The chunk's size in bytes, header included, for the names in index order.
    static u32 GetChunkBufferSize(const char* const* ppcNames, u32 uCount);
    static bool Write(Tevra_Chunk_Stream& rxStream);
    static bool Write(Tevra_Chunk_Stream& rxStream, const char* const* ppcNames, u32 uCount);
};
