/*
 * Keeps two stores of text that chunk readers fill while a file loads: one table of project texts
 * and a small hash table of pages. Initialise sets the language and the page storage, then loads
 * the project file, whose chunks reach Process and ProcessPage. These check the chunk, then fill
 * the stores through LoadProjectTexts, or through CreatePage, Allocate and ReadTexts. Both readers
 * refuse chunks until Initialise has set the operational flag. The texts handed out point into the
 * stores' own buffers, so they last until Shutdown, or for a page until its group is reset.
 */
#include "Independent/Interface/Tevra_LocalisedText.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Interface/Tevra_LocalisedTextEntries.h"

namespace
{
constexpr u32 NUM_SLOTS = Tevra_LocalisedText::TEVRA_LOCALISEDTEXT_PAGE_STORAGE_SIZE;

// Both tables are indexed by g_uLanguage, so their order must follow eLanguage: 2 gives "ge" and
// "german".
const char* const s_apcLanguageCodes[TEVRA_LT_L_NUM_LANGUAGES] = {"en", "fr", "ge", "it", "sp", "ru", "am", "jp"};
const char* const s_apcLanguageNames[TEVRA_LT_L_NUM_LANGUAGES] = {"english", "french",  "german",   "italian",
                                                                 "spanish", "russian", "american", "japanese"};
const char16_t s_wcEmptyText[1] = {0};

bool g_bOperational = false;
// The name getters index their tables with this unchecked, so it must stay below
// TEVRA_LT_L_NUM_LANGUAGES; Initialise tests a new value before storing it. Shutdown leaves it
// alone, so the getters still answer afterwards.
u32 g_uLanguage = Tevra_LocalisedText::LANGUAGE_AMERICAN;
// Entries point into g_pcStringBuffer and own nothing; the two arrays are made and freed together.
const char16_t** g_pwszLocalisedText = nullptr;
u32 g_uMaxStrings = 0;
char16_t* g_pcStringBuffer = nullptr;
// A null slot is free; any other slot owns its page. Pages never move once placed.
Tevra_LocalisedText_Page** g_ppxPageStorage = nullptr;
u32 s_uPageResetGroup = Tevra_LocalisedText::PAGERESETGROUP_LEVEL;

// A page's probe sequence: its home slot (ID mod 11), then the following slots in turn, 10 wrapping to 0. Gives
// the first slot holding the page (bFind) or the first free one; -1 when the search comes back to its start.
s32 ProbeSlots(u32 uPageID, bool bFind)
{
    if (!g_ppxPageStorage)
        return -1;
    const u32 uStart = uPageID % NUM_SLOTS;
    u32 uSlot = uStart;
    do
    {
        const Tevra_LocalisedText_Page* pxPage = g_ppxPageStorage[uSlot];
        // A find steps over empty slots instead of stopping at one, since ResetPages can empty a
        // slot in the middle of a sequence. Pages 3, 14 and 25 all start at slot 3 and, loaded in
        // that order, fill 3, 4 and 5; with page 3 freed, page 25 is still found in slot 5.
        if (bFind ? pxPage && pxPage->GetPageID() == uPageID : !pxPage)
            return static_cast<s32>(uSlot);
        uSlot = (uSlot + 1) % NUM_SLOTS;
    } while (uSlot != uStart);
    return -1;
}

// The text chunks reach their readers from the moment the program starts: a program may load text files before
// any engine system is started.
struct RegisterChunkReaders
{
    RegisterChunkReaders()
    {
        Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LTXT, &Tevra_Chunk_LocalText::Process);
        Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_PTXT, &Tevra_Chunk_LocalText::ProcessPage);
    }
} s_xRegisterChunkReaders;
} // namespace

// ---- Pages ----------------------------------------------------------------------------------------------------

Tevra_LocalisedText_Page::Tevra_LocalisedText_Page(u32 uPageID, u32 uResetGroup)
    : m_uPageID(uPageID), m_uResetGroup(uResetGroup)
{
}

Tevra_LocalisedText_Page::~Tevra_LocalisedText_Page()
{
    // The table's entries point into the string buffer, so freeing the two arrays frees every
    // text.
    TEVRA_DELETE_ARRAY(m_pwszLocalisedText);
    TEVRA_DELETE_ARRAY(m_pwcStringBuffer);
}

bool Tevra_LocalisedText_Page::Allocate(u32 uNumStrings, u32 uBufferChars)
{
    m_pwszLocalisedText = TEVRA_NEW_ARRAY(const char16_t*, uNumStrings);
    m_pwcStringBuffer = TEVRA_NEW_ARRAY(char16_t, uBufferChars);
    if (!TEVRA_VERIFY(m_pwszLocalisedText && m_pwcStringBuffer, "Out of memory."))
        return false;
    // The counts are set only once both arrays exist. A page whose allocation failed keeps a
    // string count of 0, so GetText refuses each ID before it touches the table.
    m_uNumStrings = uNumStrings;
    m_uBufferChars = uBufferChars;
    return true;
}

bool Tevra_LocalisedText_Page::ReadTexts(s32 iFileHandle)
{
    // Characters filled so far, carried from entry to entry so that each text is placed behind the
    // one before.
    u32 uUsed = 0;
    for (u32 u = 0; u < m_uNumStrings; ++u)
        if (!Tevra_LocalisedTextEntries::ReadEntry(iFileHandle, m_pwcStringBuffer, m_uBufferChars, uUsed,
                                                   m_pwszLocalisedText[u]))
            return false;
    // The buffer was sized from the chunk's byte count, so the texts must fill it exactly. Two
    // texts of 3 and 5 characters, terminators included, need 8, and uUsed must end at 8; any
    // other total means the lengths disagree with the chunk's size.
    return Tevra_InputRefusal::Verify(uUsed == m_uBufferChars, "string allocation bug");
}

const char16_t* Tevra_LocalisedText_Page::GetText(s32 iTextID) const
{
    // A negative ID is the caller's mistake; an ID the page has no text for is the text file's.
    if (!TEVRA_VERIFY(0 <= iTextID, "bad localised text index"))
        return nullptr;
    if (!Tevra_InputRefusal::Verify(static_cast<u32>(iTextID) < m_uNumStrings, "bad localised text index %d",
                                    static_cast<int>(iTextID)))
        return nullptr;
    if (!Tevra_InputRefusal::Verify(m_pwszLocalisedText[iTextID] != nullptr, "No text loaded for this ID in this page."))
        return nullptr;
    return m_pwszLocalisedText[iTextID];
}

// ---- Project texts and language -------------------------------------------------------------------------------

bool Tevra_LocalisedText::Initialise(const char* pcProjectTextFile, u32 uLanguage)
{
    if (g_bOperational)
    {
        TEVRA_FAIL("This is likely to cause serious memory fragmentation.");
        Shutdown();
    }
    if (!TEVRA_VERIFY(uLanguage < TEVRA_LT_L_NUM_LANGUAGES, "uLanguage < TEVRA_LT_L_NUM_LANGUAGES"))
        return false;
    // The flag and the language must be set before LoadFile: the chunk readers run inside it,
    // refuse everything while the flag is down, and compare each page's language with g_uLanguage.
    g_bOperational = true;
    g_uLanguage = uLanguage;
    // The storage exists before the file loads, so pages held in the project text file find it.
    g_ppxPageStorage = TEVRA_NEW_ARRAY(Tevra_LocalisedText_Page*, NUM_SLOTS);
    if (!TEVRA_VERIFY(g_ppxPageStorage, "Out of memory."))
        return false;
    if (!Tevra_InputRefusal::Verify(Tevra_Chunk_Loaders::LoadFile(pcProjectTextFile), "Unable to load project text file"))
        return false;
    return true;
}

void Tevra_LocalisedText::Shutdown()
{
    TEVRA_DELETE_ARRAY(g_pwszLocalisedText);
    TEVRA_DELETE_ARRAY(g_pcStringBuffer);
    // With the count at 0, GetText refuses each ID instead of indexing the freed table.
    g_uMaxStrings = 0;
    // The pages go before the array that holds the only pointers to them. Permanent pages are
    // freed here too, whatever their group.
    if (g_ppxPageStorage)
        for (u32 u = 0; u < NUM_SLOTS; ++u)
            TEVRA_DELETE(g_ppxPageStorage[u]);
    TEVRA_DELETE_ARRAY(g_ppxPageStorage);
    g_bOperational = false;
}

bool Tevra_LocalisedText::IsOperational()
{
    return g_bOperational;
}

u32 Tevra_LocalisedText::GetLanguage()
{
    return g_uLanguage;
}

const char* Tevra_LocalisedText::GetLanguageCode()
{
    return s_apcLanguageCodes[g_uLanguage];
}

const char* Tevra_LocalisedText::GetLanguageName()
{
    return s_apcLanguageNames[g_uLanguage];
}

const char16_t* Tevra_LocalisedText::GetText(s32 iTextID)
{
    // A negative ID is the caller's mistake; one past the project file's texts means the file is out of date.
    if (!TEVRA_VERIFY(0 <= iTextID, "Invalid text ID requested or executable out of date."))
        return nullptr;
    // The count is 0 until project texts are loaded, so this test also keeps a null table from
    // being indexed.
    if (!Tevra_InputRefusal::Verify(static_cast<u32>(iTextID) < g_uMaxStrings,
                                    "Invalid text ID requested or executable out of date."))
        return nullptr;
    if (!Tevra_InputRefusal::Verify(g_pwszLocalisedText[iTextID] != nullptr,
                                    "Localised text not loaded or no text for this ID."))
        return nullptr;
    return g_pwszLocalisedText[iTextID];
}

bool Tevra_LocalisedText::LoadProjectTexts(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const u32 uCount = rxHeader.GetWord(16);
    u32 uBufferChars = 0;
    // The 1 is the number of u32 words stored with each text, here its length; the hashed texts
    // pass 2, for a hash and a length.
    if (!Tevra_LocalisedTextEntries::ComputeBufferChars(rxHeader.GetBodyBytes(), 0, uCount, 1, uBufferChars))
        return false;
    // A second set of project texts (in the same file or another) is refused: the first stays.
    if (!Tevra_InputRefusal::Verify(!g_pwszLocalisedText, "Already allocated."))
        return false;
    if (!Tevra_InputRefusal::Verify(!g_pcStringBuffer, "already allocated string buffer"))
        return false;
    g_pwszLocalisedText = TEVRA_NEW_ARRAY(const char16_t*, uCount);
    g_pcStringBuffer = TEVRA_NEW_ARRAY(char16_t, uBufferChars);
    if (!TEVRA_VERIFY(g_pwszLocalisedText && g_pcStringBuffer, "Out of memory."))
        return false;
    // Set after both allocations have succeeded, so the count never promises entries in a table
    // that was not made.
    g_uMaxStrings = uCount;
    u32 uUsed = 0;
    for (u32 u = 0; u < uCount; ++u)
        if (!Tevra_LocalisedTextEntries::ReadEntry(iFileHandle, g_pcStringBuffer, uBufferChars, uUsed,
                                                   g_pwszLocalisedText[u]))
            return false;
    return Tevra_InputRefusal::Verify(uUsed == uBufferChars, "error in string allocation");
}

// ---- Pages by ID ----------------------------------------------------------------------------------------------

void Tevra_LocalisedText::SetPageResetGroup(u32 uGroup)
{
    s_uPageResetGroup = uGroup;
}

u32 Tevra_LocalisedText::GetPageResetGroup()
{
    return s_uPageResetGroup;
}

Tevra_LocalisedText_Page* Tevra_LocalisedText::FindPage(u32 uPageID)
{
    const s32 iSlot = ProbeSlots(uPageID, true);
    // Slot 0 is a valid result, so only a negative one means the page is absent.
    return iSlot >= 0 ? g_ppxPageStorage[iSlot] : nullptr;
}

Tevra_LocalisedText_Page* Tevra_LocalisedText::CreatePage(u32 uPageID)
{
    // Takes the first free slot without looking for the same ID, so the caller must first make
    // sure that the page is not loaded.
    const s32 iSlot = ProbeSlots(uPageID, false);
    if (iSlot < 0)
    {
        Tevra_InputRefusal::Report("Out of storage space for localised text pages. You need to increase "
                                   "TEVRA_LOCALISEDTEXT_PAGE_STORAGE_SIZE.");
        return nullptr;
    }
    // The page keeps the group current at its creation; a later SetPageResetGroup does not change
    // it. It has no texts until Allocate and ReadTexts have run.
    g_ppxPageStorage[iSlot] = TEVRA_NEW Tevra_LocalisedText_Page(uPageID, s_uPageResetGroup);
    return g_ppxPageStorage[iSlot];
}

const char16_t* Tevra_LocalisedText::GetPageText(s32 iTextID, u32 uPageID)
{
    const Tevra_LocalisedText_Page* pxPage = FindPage(uPageID);
    if (!Tevra_InputRefusal::Verify(pxPage != nullptr, "Localised text requested from missing or invalid page."))
        return s_wcEmptyText;
    // An ID without text in a page that exists gives null, while a missing page gives the empty
    // text, so callers must be ready for both.
    return pxPage->GetText(iTextID);
}

void Tevra_LocalisedText::ResetPages(u32 uGroup)
{
    TEVRA_ASSERT(PAGERESETGROUP_PERMANENT != uGroup, "Surely you should just be calling Shutdown()...?");
    if (!g_ppxPageStorage)
        return;
    // The whole array is walked because a page's slot depends on its ID and on what was loaded
    // before it, not on its group.
    for (u32 u = 0; u < NUM_SLOTS; ++u)
        if (g_ppxPageStorage[u] && g_ppxPageStorage[u]->GetResetGroup() == uGroup)
            TEVRA_DELETE(g_ppxPageStorage[u]);
}

// ---- Chunk readers --------------------------------------------------------------------------------------------

bool Tevra_Chunk_LocalText::Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 Version = rxHeader.m_iVersion;
    // Together the two tests accept exactly one version; they are separate so that a chunk too new
    // and one too old are reported differently.
    if (!Tevra_InputRefusal::Verify(Version <= CHUNK_LOCAL_TEXT_VERSION, "Chunk version is greater than highest supported!"))
        return false;
    if (!Tevra_InputRefusal::Verify(Version >= CHUNK_LOCAL_TEXT_VERSION,
                                    "Outdated Tevra_Chunk_LocalText version. Re-export your level."))
        return false;
    // Project texts in a file loaded outside Initialise (a level's, say) are that file's mistake.
    if (!Tevra_InputRefusal::Verify(Tevra_LocalisedText::IsOperational(),
                                    "Should get here via Tevra_LocalisedText::Initialise()."))
        return false;
    return Tevra_LocalisedText::LoadProjectTexts(rxHeader, iFileHandle);
}

bool Tevra_Chunk_LocalText::ProcessPage(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const s32 Version = rxHeader.m_iVersion;
    if (!Tevra_InputRefusal::Verify(Version <= CHUNK_LOCAL_TEXT_PAGE_VERSION && Version >= 0,
                                    "Chunk version is greater than highest supported!"))
        return false;
    if (!Tevra_InputRefusal::Verify(Tevra_LocalisedText::IsOperational(),
                                    "Call Tevra_LocalisedText::Initialise() before loaded localised text pages."))
        return false;
    const u32 uPageID = rxHeader.GetWord(16);
    const u32 uCount = rxHeader.GetWord(20);
    const u32 uBodyBytes = rxHeader.GetBodyBytes();
    // Taken before any of the body is read, so that the optional fields can be measured by how far
    // the file has moved.
    const u32 uBodyStart = Tevra_FileAccess::GetPosition(iFileHandle);

    // Pages of other languages are skipped without a word.
    u32 uLanguage = Tevra_LocalisedText::LANGUAGE_ENGLISH;
    // Older chunks carry no language and count as English, so they load only when English is the
    // chosen language.
    if (Version >= CHUNK_LOCAL_TEXT_PAGE_LANGUAGE_VERSION)
    {
        u8 aucLanguage[4];
        if (uBodyBytes < 4 || !Tevra_FileAccess::Read(iFileHandle, aucLanguage, 4))
            return false;
        uLanguage = Tevra_ReadLE32(aucLanguage);
    }
    // This must come before a page is created, so that the same page ID in another language takes
    // no slot and does not block the wanted one.
    if (uLanguage != Tevra_LocalisedText::GetLanguage())
        return false;
    // The name is read only to move the file on to the first text entry.
    if (Version >= CHUNK_LOCAL_TEXT_PAGE_NAME_VERSION)
        Tevra_FileAccess::ReadString(iFileHandle);
    // Bytes of the body spent on the language and the name. If the language took 4 and the name
    // moved the file 12 more, 16 are gone and the entries have uBodyBytes - 16. The test below
    // must precede the sizing, as that unsigned remainder would otherwise wrap.
    const u32 uUsed = Tevra_FileAccess::GetPosition(iFileHandle) - uBodyStart;
    if (uUsed > uBodyBytes)
        return false; // the name ran past the chunk: the loader reports it

    u32 uBufferChars = 0;
    if (!Tevra_LocalisedTextEntries::ComputeBufferChars(uBodyBytes, uUsed, uCount, 1, uBufferChars))
        return false;
    // A page already loaded keeps its texts: the new chunk's texts would not fit the buffer sized for the old.
    if (!Tevra_InputRefusal::Verify(!Tevra_LocalisedText::FindPage(uPageID), "Text already loaded for this ID in this page."))
        return false;
    // From here on the storage owns the page, and Shutdown or a reset of its group frees it, even
    // when a later step returns false.
    Tevra_LocalisedText_Page* pxPage = Tevra_LocalisedText::CreatePage(uPageID);
    if (!pxPage || !pxPage->Allocate(uCount, uBufferChars))
        return false;
    return pxPage->ReadTexts(iFileHandle);
}
