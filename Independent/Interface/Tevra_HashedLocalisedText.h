#pragma once
// Hashed localised texts: UTF-16 texts addressed by a 32-bit hash (chunk HTXT, version 0; header word: count;
// body: count entries of hash (u32) then a text entry). A new HTXT chunk replaces the whole store. Among entries
// with the same hash the first is kept (the others are reported); a chunk of any size and order loads in
// n log n steps.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_HashedLocalisedText
{
public:
    // Makes a store for uMaxEntries texts held in a buffer of uBufferChars characters; any earlier store is
    // dropped.
    static bool Initialise(u32 uMaxEntries, u32 uBufferChars);
    static void Shutdown();
    // True while a store is held.
    static bool IsInitialised();

    // The text of a hash, or null (reported) when the store is empty or the hash unknown.
    static const char16_t* GetText(u32 uHash);
    static bool Exists(u32 uHash);
    static u32 GetCount();

    // For the chunk reader: the store's buffer, and adding a text read into it (a repeated hash is reported when
    // the store is next looked at).
    static char16_t* GetBuffer();
    static u32 GetBufferChars();
    static bool AddText(u32 uHash, const char16_t* pwcText);
};

class Tevra_Chunk_HashedLocalisedText
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
};
