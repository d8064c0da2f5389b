#pragma once
// Fixed-width scalar types used throughout the engine. Every stored or sent field uses one of these.

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8, "the engine needs IEEE single and double floats");

// Small integers handed out from free-handle lists; -1 means none.
constexpr s32 TEVRA_INVALID_HANDLE = -1;
