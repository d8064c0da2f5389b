#pragma once
// Name hashing. Names of textures, sounds, shapes, skins, animations, markers, entities and files are compared
// and stored as 32-bit hashes, and the content writer bakes the same values into the data files, so the hash is
// fixed exactly and must never change. Letter case and the direction of path separators do not change a name's
// hash: only 'A'..'Z' are folded, and '\' counts as '/'.
//
// This pair depends on nothing but the fixed-width types, so tools can build it on its own.

#include "Independent/Core/Tevra_Types.h"

// h = h * 31 + c over the text (c as a signed 8-bit value), modulo 2^32. Null or empty text gives 0.
u32 Tevra_HashName(const char* pcName);

// The hash of no name: what a name left unset stands for.
constexpr u32 TEVRA_HASH_ID_UNSET = 0;

// The same over the text before its last '.'; a text without a '.' is hashed whole. Null gives 0.
u32 Tevra_HashNameNoExtension(const char* pcName);

// h = 0x9E3779B9, then h = h * 31 + b over the bytes (unsigned). Null data or a length of 0 give the seed.
u32 Tevra_HashBuffer(const void* pData, u32 uLength);
