#pragma once
// Localised text: the project texts addressed by a text ID (chunk LTXT) and pages of texts addressed by a page ID
// and a text ID within the page (chunk PTXT), loaded and dropped by reset group. Texts are UTF-16 (char16_t) as
// read from the files; each chunk's texts live in one buffer with a table of pointers into it. The language (one
// of eight) is chosen when the project text file is loaded; page chunks of other languages are skipped.
//
// LTXT (version 3; header word: count): count text entries, entry i being text ID i.
// PTXT (versions 0..5; header words: page ID, count): version 5 and later the language (u32), version 4 and
// later the page name (a chunk string, not used), then count text entries.
// A text entry: u32 length in characters with the terminator, then the characters (UTF-16LE).

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

// One page of texts.
class Tevra_LocalisedText_Page
{
public:
    Tevra_LocalisedText_Page(u32 uPageID, u32 uResetGroup);
    ~Tevra_LocalisedText_Page();
    Tevra_LocalisedText_Page(const Tevra_LocalisedText_Page&) = delete;
    Tevra_LocalisedText_Page& operator=(const Tevra_LocalisedText_Page&) = delete;

    // The page's table of uNumStrings texts and its buffer; false when memory runs out.
    bool Allocate(u32 uNumStrings, u32 uBufferChars);
    // Reads the page's text entries from the file into its buffer.
    bool ReadTexts(s32 iFileHandle);

    // The text of an ID, or null (reported) outside the page or for an ID without text.
    const char16_t* GetText(s32 iTextID) const;

    u32 GetPageID() const { return m_uPageID; }
    u32 GetResetGroup() const { return m_uResetGroup; }
    u32 GetNumStrings() const { return m_uNumStrings; }

private:
    u32 m_uPageID;
    u32 m_uResetGroup;
    const char16_t** m_pwszLocalisedText = nullptr;
    u32 m_uNumStrings = 0;
    char16_t* m_pwcStringBuffer = nullptr;
    u32 m_uBufferChars = 0;
};

class Tevra_LocalisedText
{
public:
    static constexpr u32 TEVRA_LOCALISEDTEXT_PAGE_STORAGE_SIZE = 11;

    enum eLanguage : u32
    {
        LANGUAGE_ENGLISH = 0,
        LANGUAGE_FRENCH = 1,
        LANGUAGE_GERMAN = 2,
        LANGUAGE_ITALIAN = 3,
        LANGUAGE_SPANISH = 4,
        LANGUAGE_RUSSIAN = 5,
        LANGUAGE_AMERICAN = 6,
        LANGUAGE_JAPANESE = 7,
    };

    enum ePageResetGroup : u32
    {
        PAGERESETGROUP_LEVEL = 0,     // freed at every level reset
        PAGERESETGROUP_PERMANENT = 1, // kept until shut-down
    };

    // Chooses the language and loads the project text file (LTXT and any pages in it). False when the language
    // is unknown or the file cannot be loaded.
    static bool Initialise(const char* pcProjectTextFile, u32 uLanguage);
    static void Shutdown();
    static bool IsOperational();

    static u32 GetLanguage();
    // Two letters ("en", "fr", "ge", "it", "sp", "ru", "am", "jp") and the language's name ("english", ...).
    static const char* GetLanguageCode();
    static const char* GetLanguageName();

    // The project text of an ID, or null (reported).
    static const char16_t* GetText(s32 iTextID);

    // The reset group given to pages created from now on.
    static void SetPageResetGroup(u32 uGroup);
    static u32 GetPageResetGroup();
    // Slot = ID mod 11, then the following slots in turn; null when the search comes back to its start.
    static Tevra_LocalisedText_Page* FindPage(u32 uPageID);
    // A page's text; a missing page is reported and gives an empty text.
    static const char16_t* GetPageText(s32 iTextID, u32 uPageID);
    // Frees every page of a reset group.
    static void ResetPages(u32 uGroup);

    // For the chunk readers.
    static bool LoadProjectTexts(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static Tevra_LocalisedText_Page* CreatePage(u32 uPageID);
};

// The chunk readers of LTXT and PTXT.
class Tevra_Chunk_LocalText
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessPage(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
};
