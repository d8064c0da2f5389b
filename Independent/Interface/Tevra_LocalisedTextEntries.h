#pragma once
// Reading the text entries of the localised-text chunks into one buffer per chunk. An entry is a u32 length in
// 16-bit characters, terminator included, followed by that many UTF-16LE characters; its last character is forced
// to 0. Each length is checked against the room left in the buffer before anything is copied.

#include "Independent/Core/Tevra_Types.h"

namespace Tevra_LocalisedTextEntries
{
// The buffer of a chunk's texts: the chunk's body less its fixed part and the count's length words. False when
// the count or the sizes cannot belong to a well-formed chunk.
bool ComputeBufferChars(u32 uBodyBytes, u32 uFixedBytes, u32 uCount, u32 uWordsPerEntry, u32& ruBufferChars);

// Reads one entry into pwcBuffer at ruUsed (of uBufferChars). pwcText receives the text's start, or null for an
// entry of length 0 (no text at all). False, with nothing copied, when the entry does not fit or the read fails.
bool ReadEntry(s32 iFileHandle, char16_t* pwcBuffer, u32 uBufferChars, u32& ruUsed, const char16_t*& rpwcText);
} // namespace Tevra_LocalisedTextEntries
