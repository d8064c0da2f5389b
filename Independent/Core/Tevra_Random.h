#pragma once
// The engine's two pseudo-random streams. The main stream serves effects and presentation; the secondary stream
// is seeded by the game and serves logic that must repeat from its seed. Both step the same generator on their
// own pair of words, so a given state always gives the same sequence on every machine: client and server rely
// on that.
//
// One step: v = (x << 16) + (the upper 16 bits of x read as a signed 16-bit number) + y, modulo 2^32; then
// x = v, y = y + v; the result is v. At program start and after Reset both streams hold x = 0xFFFFFFFF, y = 0.
//
// The streams are plain globals used from the main thread only.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Random
{
public:
    static constexpr u32 RESET_X = 0xFFFFFFFFu;
    static constexpr u32 RESET_Y = 0u;

    // Both streams back to their start state.
    static void Reset();

    static u32 Next();
    static u32 NextSecondary();

    // The secondary stream from a seed: y = seed, x = NOT seed. A seed of 0 gives the reset state.
    static void SeedSecondary(u32 uSeed);

    static void GetState(u32& uX, u32& uY);
    static void SetState(u32 uX, u32 uY);
    static void GetSecondaryState(u32& uX, u32& uY);
    static void SetSecondaryState(u32 uX, u32 uY);

    // A uniform float in [0, 1) from a stream value: its upper 31 bits times 2^-31.
    static f32 ToUnitFloat(u32 uValue);

    // Uniform floats from the main stream: [0, 1), and a + u x (b - a) for [a, b).
    static f32 GetFloat();
    static f32 GetFloatInRange(f32 fA, f32 fB);
};

// A stream of the same generator with a state of its own, for code that must give the same sequence from a seed
// wherever it runs without disturbing the engine's streams: seeded as the secondary stream is (y = seed,
// x = NOT seed).
class Tevra_RandomStream
{
public:
    explicit Tevra_RandomStream(u32 uSeed) : m_uX(~uSeed), m_uY(uSeed) {}
    u32 Next();
    // Back to the start state of a seed.
    void Seed(u32 uSeed)
    {
        m_uX = ~uSeed;
        m_uY = uSeed;
    }

private:
    friend class Tevra_RandomStreamScope;

    u32 m_uX;
    u32 m_uY;
    bool m_bInUse = false; // a scope has it standing in for the main stream
};

// While a scope lives, whatever draws from the main stream (Next, GetFloat and everything built on them) draws
// from the given stream instead, and the main stream is left exactly where it was: code whose draws must not move
// the numbers the rest of the program draws runs inside one. The given stream keeps what was drawn from it. Scopes
// nest; a scope of a stream already standing in does nothing. Main thread only.
class Tevra_RandomStreamScope
{
public:
    // A null stream: the scope does nothing.
    explicit Tevra_RandomStreamScope(Tevra_RandomStream* pxStream);
    ~Tevra_RandomStreamScope();
    Tevra_RandomStreamScope(const Tevra_RandomStreamScope&) = delete;
    Tevra_RandomStreamScope& operator=(const Tevra_RandomStreamScope&) = delete;

private:
    void Swap();

    Tevra_RandomStream* m_pxStream = nullptr; // null when this scope changed nothing
};
