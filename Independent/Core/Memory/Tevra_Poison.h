#pragma once
// Marks bytes that are not to be touched for the address sanitizer, which then stops at any read or write of
// them until they are marked usable again. Without the sanitizer both do nothing.

#if defined(__SANITIZE_ADDRESS__)
#define TEVRA_POISON_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEVRA_POISON_HAS_ASAN 1
#endif
#endif

#if defined(TEVRA_POISON_HAS_ASAN)
#include <sanitizer/asan_interface.h>
#define TEVRA_POISON(pAddress, uBytes) ASAN_POISON_MEMORY_REGION(pAddress, uBytes)
#define TEVRA_UNPOISON(pAddress, uBytes) ASAN_UNPOISON_MEMORY_REGION(pAddress, uBytes)
#else
#define TEVRA_POISON(pAddress, uBytes) ((void)(pAddress), (void)(uBytes))
#define TEVRA_UNPOISON(pAddress, uBytes) ((void)(pAddress), (void)(uBytes))
#endif
