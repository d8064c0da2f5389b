/*
 * Keeps a table of records, sections, entries and animation hashes, plus a separate tree of file
 * names, as statics shared by the chunk code and the lookups. The HBPT reader builds a whole table
 * through ReadRecord, ReadSection and ReadHashes before it installs it, and both lookups then go
 * through FindSection. The DAFN reader adds to the name tree, which LoadDeathAnimFiles walks.
 * Initialise has to run before names are added, because it creates the tree; it also frees a table
 * that is already loaded. The writers put out the same fields in the order the readers take them.
 */
#include "Independent/Animation/Tevra_Hierarchy_BodyPart.h"

#include "Independent/Animation/Tevra_AnimationChunkFormat.h"
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_NameTree.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cstring>

namespace
{
// Count and array change together: both are set at the end of a successful HBPT read, and
// FreeTable gives both up.
s32 s_iNumberOfRecords = 0;
Tevra_Hierarchy_BodyPartRecord* s_pxRecords = nullptr;
// Null until Initialise makes it, so the functions that use it test it first.
Tevra_NameTree* s_pxAnimationTree = nullptr;

// Smallest records in the chunk: a record's two counts, a section's three, an entry's two.
constexpr u32 RECORD_HEADER_BYTES = 8;
// GetChunkBufferSize adds up these same sizes, so a field added to a section changes the reader,
// the writer and this number together.
constexpr u32 SECTION_HEADER_BYTES = 12;
constexpr u32 ENTRY_HEADER_BYTES = 8;

// HasTable and the HBPT reader take a non-null s_pxRecords to mean a loaded table, so the pointer
// has to be null once this returns.
void FreeTable()
{
    TEVRA_DELETE_ARRAY(s_pxRecords);
    s_iNumberOfRecords = 0;
}

// An array of hashes whose count was checked against the chunk.
bool ReadHashes(Tevra_Chunk_HierarchyReader& rxReader, s32 iCount, u32*& rpuHashes, const char* pcWhat)
{
    // Checked before the allocation, so that a count from the chunk never sizes an array until it
    // has been compared with the bytes that are there.
    if (!rxReader.CheckCount(iCount, 4, pcWhat))
        return false;
    if (iCount == 0)
        return true;
    // The array goes straight into the owner's member, so if the words then fail to read, the
    // owner's destructor still frees it.
    rpuHashes = TEVRA_NEW_ARRAY(u32, static_cast<u32>(iCount));
    return rpuHashes && rxReader.ReadWords(rpuHashes, static_cast<u32>(iCount));
}

// Fills a section that starts out with zero counts and null pointers. On failure it returns at
// once and cleans up nothing: what was allocated hangs from the section and goes when Process
// deletes the record array.
bool ReadSection(Tevra_Chunk_HierarchyReader& rxReader, Tevra_Hierarchy_BodyPartSection& rxSection)
{
    s32 iNames = 0;
    s32 iEntries = 0;
    rxReader >> rxSection.m_iSectionID >> iNames >> iEntries;
    if (!ReadHashes(rxReader, iNames, rxSection.m_puNameHashes, "section name count"))
        return false;
    // Stored only after the hashes are in, so a section never claims names that it did not read.
    rxSection.m_iNumberOfNameHashes = iNames;
    if (!rxReader.CheckCount(iEntries, ENTRY_HEADER_BYTES, "entry count"))
        return false;
    if (iEntries > 0)
    {
        rxSection.m_pxEntries = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BodyPartEntry, static_cast<u32>(iEntries));
        if (!rxSection.m_pxEntries)
            return false;
        // Set before the entries are filled; they are default-constructed, so an entry not yet
        // reached has no values and a null pointer.
        rxSection.m_iNumberOfEntries = iEntries;
    }
    for (s32 i = 0; i < iEntries; ++i)
    {
        Tevra_Hierarchy_BodyPartEntry& rxEntry = rxSection.m_pxEntries[i];
        s32 iValues = 0;
        rxReader >> rxEntry.m_iKey >> iValues;
        if (!ReadHashes(rxReader, iValues, rxEntry.m_puValues, "animation count"))
            return false;
        rxEntry.m_iNumberOfValues = iValues;
    }
    return true;
}

// Reads both counts first, then the skin hashes, then the sections one after another; the table
// writer keeps to this order.
bool ReadRecord(Tevra_Chunk_HierarchyReader& rxReader, Tevra_Hierarchy_BodyPartRecord& rxRecord)
{
    s32 iSkins = 0;
    s32 iSections = 0;
    rxReader >> iSkins >> iSections;
    if (!ReadHashes(rxReader, iSkins, rxRecord.m_puSkinHashes, "skin count"))
        return false;
    rxRecord.m_iNumberOfSkinHashes = iSkins;
    if (!rxReader.CheckCount(iSections, SECTION_HEADER_BYTES, "section count"))
        return false;
    if (iSections > 0)
    {
        rxRecord.m_pxSections = TEVRA_NEW_ARRAY(Tevra_Hierarchy_BodyPartSection, static_cast<u32>(iSections));
        if (!rxRecord.m_pxSections)
            return false;
        rxRecord.m_iNumberOfSections = iSections;
    }
    for (s32 i = 0; i < iSections; ++i)
        if (!ReadSection(rxReader, rxRecord.m_pxSections[i]))
            return false;
    return true;
}

bool Contains(const u32* puHashes, s32 iCount, u32 uHash)
{
    for (s32 i = 0; i < iCount; ++i)
        if (puHashes[i] == uHash)
            return true;
    return false;
}

// Searches in two steps, skin to record and then name to section. The first record that lists the
// skin decides: if skin A is in records 0 and 2 and only record 2 has the section, the result is
// null.
const Tevra_Hierarchy_BodyPartSection* FindSection(u32 uSkinHash, const char* pszSectionName)
{
    const Tevra_Hierarchy_BodyPartRecord* pxRecord = nullptr;
    for (s32 i = 0; i < s_iNumberOfRecords && !pxRecord; ++i)
        if (Contains(s_pxRecords[i].m_puSkinHashes, s_pxRecords[i].m_iNumberOfSkinHashes, uSkinHash))
            pxRecord = &s_pxRecords[i];
    if (!pxRecord)
        return nullptr;
    // The name is hashed once, after a record has been found, and compared with stored hashes
    // only; the table holds no section names as text.
    const u32 uSectionHash = Tevra_HashName(pszSectionName);
    for (s32 i = 0; i < pxRecord->m_iNumberOfSections; ++i)
    {
        const Tevra_Hierarchy_BodyPartSection& rxSection = pxRecord->m_pxSections[i];
        if (Contains(rxSection.m_puNameHashes, rxSection.m_iNumberOfNameHashes, uSectionHash))
            return &rxSection;
    }
    return nullptr;
}

// A file name that names a file below the data folder: not empty, no root, no drive, no step up.
bool IsRelativeDataPath(const char* pcName)
{
    if (!pcName || !*pcName || *pcName == '/' || *pcName == '\\' || std::strchr(pcName, ':'))
        return false;
    const char* pcComponent = pcName;
    // The loop has no end condition because the terminator counts as a separator, which lets the
    // last component be tested before the function returns.
    for (const char* pc = pcName;; ++pc)
    {
        if (*pc != '/' && *pc != '\\' && *pc != '\0')
            continue;
        // Only a component that is exactly two dots is a step up: "a/../b" and "a/.." are refused,
        // while "a..b/c" passes because its first component is four characters long.
        if (pc - pcComponent == 2 && pcComponent[0] == '.' && pcComponent[1] == '.')
            return false;
        if (*pc == '\0')
            return true;
        pcComponent = pc + 1;
    }
}

// The bytes a string takes in a DAFN chunk: text and terminator, rounded up to a multiple of 4. A
// length of 3 gives 4, a length of 4 gives 8, and a null or empty string gives 4.
u32 StringBytes(const char* pcText)
{
    const u32 uLength = pcText ? static_cast<u32>(std::strlen(pcText)) : 0;
    return uLength == 0 ? 4u : (uLength + 1 + 3) & ~3u;
}
} // namespace

Tevra_Hierarchy_BodyPartEntry::~Tevra_Hierarchy_BodyPartEntry()
{
    TEVRA_DELETE_ARRAY(m_puValues);
}

Tevra_Hierarchy_BodyPartSection::~Tevra_Hierarchy_BodyPartSection()
{
    TEVRA_DELETE_ARRAY(m_pxEntries);
    TEVRA_DELETE_ARRAY(m_puNameHashes);
}

// Deleting the sections runs their destructors, which delete their entries in turn, so deleting
// the record array frees the whole table. Members that were never filled are still null from their
// initialisers.
Tevra_Hierarchy_BodyPartRecord::~Tevra_Hierarchy_BodyPartRecord()
{
    TEVRA_DELETE_ARRAY(m_pxSections);
    TEVRA_DELETE_ARRAY(m_puSkinHashes);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Hierarchy_BodyPart_System
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Hierarchy_BodyPart_System::Initialise()
{
    FreeTable();
    // An existing tree is kept with its names, so a second call drops the table but not the file
    // names.
    if (!s_pxAnimationTree)
        s_pxAnimationTree = TEVRA_NEW Tevra_NameTree(MAX_DEATH_ANIMATION_FILES, Tevra_NameTree::COMPARE_FILENAME);
}

void Tevra_Hierarchy_BodyPart_System::Reset()
{
    FreeTable();
    if (s_pxAnimationTree)
        s_pxAnimationTree->RemoveAll();
}

void Tevra_Hierarchy_BodyPart_System::Shutdown()
{
    FreeTable();
    TEVRA_DELETE(s_pxAnimationTree);
}

void Tevra_Hierarchy_BodyPart_System::LoadDeathAnimFiles()
{
    if (!TEVRA_VERIFY(s_pxAnimationTree, "s_pxAnimationTree"))
        return;
    // The path is tested here, at loading, so the test covers names from a chunk and names added
    // directly. The return leaves only the lambda: one refused name does not stop the rest.
    s_pxAnimationTree->Traverse([](const Tevra_NameTree::Node& rxNode) {
        if (!TEVRA_VERIFY(IsRelativeDataPath(rxNode.GetName()),
                          "Death animation file outside the data folder - not loaded."))
            return;
        Tevra_Chunk_Loaders::LoadFileEx(rxNode.GetName(), 0);
    });
}

s32 Tevra_Hierarchy_BodyPart_System::GetSectionID(const Tevra_Hierarchy_Skin* pxSkin, const char* pszSectionName)
{
    if (!TEVRA_VERIFY(pxSkin, "pxSkin"))
        return -1;
    return GetSectionID(pxSkin->NameHash, pszSectionName);
}

s32 Tevra_Hierarchy_BodyPart_System::GetSectionID(u32 uSkinHash, const char* pszSectionName)
{
    const Tevra_Hierarchy_BodyPartSection* pxSection = FindSection(uSkinHash, pszSectionName);
    return pxSection ? pxSection->m_iSectionID : -1;
}

u32 Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(const Tevra_Hierarchy_Skin* pxSkin, const char* pszSectionName,
                                                        s32 iKey)
{
    if (!TEVRA_VERIFY(pszSectionName, "pszSectionName") || !TEVRA_VERIFY(pxSkin, "pxSkin"))
        return 0;
    return GetRandomAnimation(pxSkin->NameHash, pszSectionName, iKey);
}

u32 Tevra_Hierarchy_BodyPart_System::GetRandomAnimation(u32 uSkinHash, const char* pszSectionName, s32 iKey)
{
    if (!TEVRA_VERIFY(pszSectionName, "pszSectionName"))
        return 0;
    const Tevra_Hierarchy_BodyPartSection* pxSection = FindSection(uSkinHash, pszSectionName);
    if (!pxSection)
        return 0;
    for (s32 i = 0; i < pxSection->m_iNumberOfEntries; ++i)
    {
        const Tevra_Hierarchy_BodyPartEntry& rxEntry = pxSection->m_pxEntries[i];
        // The first entry with the key is final: if it has no values the result is 0, even when a
        // later entry repeats the key.
        if (rxEntry.m_iKey != iKey)
            continue;
        if (rxEntry.m_iNumberOfValues <= 0)
            return 0;
        // The remainder keeps the index below the count: with 3 values, a random 15 becomes 7
        // after the shift, and 7 % 3 picks value 1.
        return rxEntry.m_puValues[(Tevra_Random::Next() >> 1) % static_cast<u32>(rxEntry.m_iNumberOfValues)];
    }
    return 0;
}

bool Tevra_Hierarchy_BodyPart_System::HasTable()
{
    // A chunk with zero records loads successfully but leaves the pointer null, so this reports
    // false after it.
    return s_pxRecords != nullptr;
}

Tevra_Hierarchy_BodyPartTable Tevra_Hierarchy_BodyPart_System::GetTable()
{
    // The table returned only points at the system's records. It must not be used after
    // Initialise, Reset, Shutdown or another HBPT read, as each of them frees the array.
    return {s_iNumberOfRecords, s_pxRecords};
}

s32 Tevra_Hierarchy_BodyPart_System::FindDeathAnimFile(const char* pcName)
{
    return s_pxAnimationTree ? s_pxAnimationTree->Find(pcName) : -1;
}

u32 Tevra_Hierarchy_BodyPart_System::GetNumberOfDeathAnimFiles()
{
    return s_pxAnimationTree ? s_pxAnimationTree->GetCount() : 0;
}

bool Tevra_Hierarchy_BodyPart_System::AddDeathAnimFile(const char* pcName)
{
    s32 iIndex = -1;
    if (!s_pxAnimationTree || !pcName)
        return false;
    // The outcome is judged by the index that Add hands back, which is why it starts at -1.
    s_pxAnimationTree->Add(pcName, true, iIndex);
    return iIndex >= 0;
}

// ---------------------------------------------------------------------------------------------------------------
// HBPT
//   The whole table is read into a new one, every count checked against what is left of the chunk; a table that
//   does not fit is refused whole.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_HierarchyBodyPart::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // The overload that takes a body in memory does the parsing; the helper receives it as a
    // template argument.
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_HierarchyBodyPart::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_HierarchyBodyPart::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    TEVRA_ASSERT(Version <= TEVRA_CHUNK_HIERARCHYBODYPART_VERSION, "Unknown chunk version");
    if (s_pxRecords)
    {
        TEVRA_FAIL("Hierarchy body part data already exists");
        // Reset empties the name tree as well as the table. It runs before the new chunk is
        // checked, so a chunk refused further down leaves no table at all.
        Tevra_Hierarchy_BodyPart_System::Reset();
    }
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_HBPT, pucBody, uBodyBytes);
    s32 iRecords = 0;
    xReader >> iRecords;
    if (!xReader.CheckCount(iRecords, RECORD_HEADER_BYTES, "record count"))
        return false;
    Tevra_Hierarchy_BodyPartRecord* pxRecords =
        iRecords > 0 ? TEVRA_NEW_ARRAY(Tevra_Hierarchy_BodyPartRecord, static_cast<u32>(iRecords)) : nullptr;
    // A null array is a failure only when there were records to hold; an empty table goes on to
    // Finish.
    bool bRead = iRecords == 0 || pxRecords;
    for (s32 i = 0; bRead && i < iRecords; ++i)
        bRead = ReadRecord(xReader, pxRecords[i]);
    // Finish has the last word: the new table is dropped if it fails, even when each record was
    // read.
    if (!bRead || !xReader.Finish())
    {
        TEVRA_DELETE_ARRAY(pxRecords);
        return false;
    }
    // The statics take over the array only here, so a lookup never sees a half-read table.
    s_pxRecords = pxRecords;
    s_iNumberOfRecords = iRecords;
    return true;
}

// Mirrors the write loops. One record with 2 skins and one section, which has 1 name and one entry
// of 3 values, takes 4 + 16 + 16 + 20 = 56 bytes after the header.
u32 Tevra_Chunk_HierarchyBodyPart::GetChunkBufferSize(const Tevra_Hierarchy_BodyPartTable& rxTable)
{
    u32 uBytes = TEVRA_CHUNK_HBPT_HEADER_BYTES + 4;
    for (s32 i = 0; i < rxTable.m_iNumberOfRecords; ++i)
    {
        const Tevra_Hierarchy_BodyPartRecord& rxRecord = rxTable.m_pxRecords[i];
        uBytes += RECORD_HEADER_BYTES + 4 * static_cast<u32>(rxRecord.m_iNumberOfSkinHashes);
        for (s32 j = 0; j < rxRecord.m_iNumberOfSections; ++j)
        {
            const Tevra_Hierarchy_BodyPartSection& rxSection = rxRecord.m_pxSections[j];
            uBytes += SECTION_HEADER_BYTES + 4 * static_cast<u32>(rxSection.m_iNumberOfNameHashes);
            for (s32 k = 0; k < rxSection.m_iNumberOfEntries; ++k)
                uBytes += ENTRY_HEADER_BYTES + 4 * static_cast<u32>(rxSection.m_pxEntries[k].m_iNumberOfValues);
        }
    }
    return uBytes;
}

bool Tevra_Chunk_HierarchyBodyPart::Write(Tevra_Chunk_Stream& rxStream)
{
    // With no table loaded this still writes a chunk, holding just a record count of 0.
    return Write(rxStream, Tevra_Hierarchy_BodyPart_System::GetTable());
}

bool Tevra_Chunk_HierarchyBodyPart::Write(Tevra_Chunk_Stream& rxStream, const Tevra_Hierarchy_BodyPartTable& rxTable)
{
    const s32 iChunkSize = static_cast<s32>(GetChunkBufferSize(rxTable));
    const s32 iStart = rxStream.Tell();
    rxStream.BeginWriteChunk(TEVRA_CHUNK_HBPT, TEVRA_CHUNK_HIERARCHYBODYPART_VERSION, 0);
    rxStream << rxTable.m_iNumberOfRecords;
    for (s32 i = 0; i < rxTable.m_iNumberOfRecords; ++i)
    {
        const Tevra_Hierarchy_BodyPartRecord& rxRecord = rxTable.m_pxRecords[i];
        // Both counts go out ahead of the hashes because ReadRecord takes them as a pair before it
        // reads either array.
        rxStream << rxRecord.m_iNumberOfSkinHashes << rxRecord.m_iNumberOfSections;
        rxStream.WriteWords(rxRecord.m_puSkinHashes, static_cast<u32>(rxRecord.m_iNumberOfSkinHashes));
        for (s32 j = 0; j < rxRecord.m_iNumberOfSections; ++j)
        {
            const Tevra_Hierarchy_BodyPartSection& rxSection = rxRecord.m_pxSections[j];
            rxStream << rxSection.m_iSectionID << rxSection.m_iNumberOfNameHashes << rxSection.m_iNumberOfEntries;
            rxStream.WriteWords(rxSection.m_puNameHashes, static_cast<u32>(rxSection.m_iNumberOfNameHashes));
            for (s32 k = 0; k < rxSection.m_iNumberOfEntries; ++k)
            {
                const Tevra_Hierarchy_BodyPartEntry& rxEntry = rxSection.m_pxEntries[k];
                rxStream << rxEntry.m_iKey << rxEntry.m_iNumberOfValues;
                rxStream.WriteWords(rxEntry.m_puValues, static_cast<u32>(rxEntry.m_iNumberOfValues));
            }
        }
    }
    const bool bWritten = rxStream.EndWriteChunk();
    TEVRA_ASSERT(rxStream.Tell() - iStart == iChunkSize, "GetChunkBufferSize returned incorrect value");
    // The size is compared again in the result, so a mismatch reaches the caller as false besides
    // raising the assertion.
    return bWritten && rxStream.Tell() - iStart == iChunkSize;
}

// ---------------------------------------------------------------------------------------------------------------
// DAFN
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_DeathAnimFileNames::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    return Tevra_Chunk_ProcessBodyFromFile<&Tevra_Chunk_DeathAnimFileNames::Process>(rxHeader, iFileHandle);
}

bool Tevra_Chunk_DeathAnimFileNames::Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 Version = rxHeader.m_iVersion;
    TEVRA_ASSERT(Version <= TEVRA_CHUNK_DEATHANIMFILENAMES_VERSION, "Version<=TEVRA_CHUNK_DEATHANIMFILENAMES_VERSION");
    Tevra_NameTree* pxTree = s_pxAnimationTree;
    // Without the tree there is nowhere to put the names; the chunk is passed over and not counted
    // as a failure.
    if (!TEVRA_VERIFY(pxTree, "pxTree"))
        return true;
    // This count is taken from the chunk header, unlike the record count of HBPT, so the first
    // thing read from the body is a name.
    const s32 iNames = static_cast<s32>(rxHeader.GetWord(TEVRA_CHUNK_DAFN_COUNT_OFFSET));
    Tevra_Chunk_HierarchyReader xReader(TEVRA_CHUNK_DAFN, pucBody, uBodyBytes);
    // Even an empty name takes 4 bytes, which makes 4 the smallest size per name.
    if (!xReader.CheckCount(iNames, 4, "name count"))
        return false;
    for (s32 i = 0; i < iNames; ++i)
    {
        Tevra_String xName;
        xReader >> xName;
        if (xReader.HasFailed())
            break;
        // Names go into the live tree one by one, so those read before a failure stay there
        // although the chunk then reports false.
        Tevra_Hierarchy_BodyPart_System::AddDeathAnimFile(xName.GetTextOrEmpty());
    }
    return xReader.Finish();
}

// The names "ab" and "walk" add 4 and 8 bytes. The count needs no term of its own, since it is
// part of the header size.
u32 Tevra_Chunk_DeathAnimFileNames::GetChunkBufferSize(const char* const* ppcNames, u32 uCount)
{
    u32 uBytes = TEVRA_CHUNK_DAFN_HEADER_BYTES;
    for (u32 u = 0; u < uCount; ++u)
        uBytes += StringBytes(ppcNames[u]);
    return uBytes;
}

bool Tevra_Chunk_DeathAnimFileNames::Write(Tevra_Chunk_Stream& rxStream)
{
    const u32 uCount = Tevra_Hierarchy_BodyPart_System::GetNumberOfDeathAnimFiles();
    if (uCount == 0)
        return true;
    const char** ppcNames = TEVRA_NEW_ARRAY(const char*, uCount);
    if (!ppcNames)
        return false;
    // Each name goes to the slot of its own index, so the chunk is in index order whatever order
    // Traverse visits. The tree exists here, because a count above zero can only come from it.
    s_pxAnimationTree->Traverse([&](const Tevra_NameTree::Node& rxNode) {
        if (rxNode.GetIndex() >= 0 && static_cast<u32>(rxNode.GetIndex()) < uCount)
            ppcNames[rxNode.GetIndex()] = rxNode.GetName();
    });
    const bool bWritten = Write(rxStream, ppcNames, uCount);
    // Frees the array of pointers only; the names themselves belong to the tree.
    TEVRA_DELETE_ARRAY(ppcNames);
    return bWritten;
}

bool Tevra_Chunk_DeathAnimFileNames::Write(Tevra_Chunk_Stream& rxStream, const char* const* ppcNames, u32 uCount)
{
    if (uCount == 0)
        return true;
    rxStream.BeginWriteChunk(TEVRA_CHUNK_DAFN, TEVRA_CHUNK_DEATHANIMFILENAMES_VERSION, 0);
    rxStream << static_cast<s32>(uCount);
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_String xName;
        // A null name is written as an empty string, matching the 4 bytes StringBytes counts for
        // it.
        xName = ppcNames[u] ? ppcNames[u] : "";
        rxStream << xName;
    }
    return rxStream.EndWriteChunk();
}
