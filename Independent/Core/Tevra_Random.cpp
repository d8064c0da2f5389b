/*
 * Steps two generators that share one step function but keep separate pairs of words, the main and
 * the secondary state. Draws from either go through StepStream, which advances the pair it is
 * handed. Tevra_RandomStream carries a pair of its own and copies it in and out around the same
 * step. A scope exchanges that pair with the main one on entry and again on exit, so main draws in
 * between come from the given stream.
 */
#include "Independent/Core/Tevra_Random.h"

namespace
{
struct Stream
{
    u32 uX;
    u32 uY;
};

// Constant-initialised, so the start state holds before any static constructor runs.
Stream s_xMain = {Tevra_Random::RESET_X, Tevra_Random::RESET_Y};
Stream s_xSecondary = {Tevra_Random::RESET_X, Tevra_Random::RESET_Y};

u32 StepStream(Stream& xStream)
{
    const u32 uHigh = static_cast<u32>(static_cast<s32>(static_cast<s16>(static_cast<u16>(xStream.uX >> 16))));
    // From the reset state the shift gives 0xFFFF0000 and the sign-extended half 0xFFFFFFFF, so
    // the first value is 0xFFFEFFFF, and both words then hold it.
    const u32 uValue = (xStream.uX << 16) + uHigh + xStream.uY;
    xStream.uX = uValue;
    xStream.uY += uValue;
    return uValue;
}

// 2^-31.
constexpr f32 TWO_TO_MINUS_31 = 1.0f / 2147483648.0f;
// The largest float below 1.
constexpr f32 LARGEST_BELOW_ONE = 0x1.fffffep-1f;
} // namespace

void Tevra_Random::Reset()
{
    s_xMain = {RESET_X, RESET_Y};
    s_xSecondary = {RESET_X, RESET_Y};
}

u32 Tevra_Random::Next()
{
    return StepStream(s_xMain);
}

u32 Tevra_Random::NextSecondary()
{
    return StepStream(s_xSecondary);
}

u32 Tevra_RandomStream::Next()
{
    Stream xStream = {m_uX, m_uY};
    const u32 uValue = StepStream(xStream);
    m_uX = xStream.uX;
    m_uY = xStream.uY;
    return uValue;
}

Tevra_RandomStreamScope::Tevra_RandomStreamScope(Tevra_RandomStream* pxStream)
{
    // The pointer stays null for a stream already in use: a second swap would bring the main state
    // back in the middle of the outer scope.
    if (!pxStream || pxStream->m_bInUse)
        return;
    m_pxStream = pxStream;
    m_pxStream->m_bInUse = true;
    Swap();
}

Tevra_RandomStreamScope::~Tevra_RandomStreamScope()
{
    if (!m_pxStream)
        return;
    Swap();
    m_pxStream->m_bInUse = false;
}

// Its own inverse: the first call parks the main state in the given stream, the second puts it
// back.
void Tevra_RandomStreamScope::Swap()
{
    const Stream xMain = s_xMain;
    s_xMain = {m_pxStream->m_uX, m_pxStream->m_uY};
    m_pxStream->m_uX = xMain.uX;
    m_pxStream->m_uY = xMain.uY;
}

void Tevra_Random::SeedSecondary(u32 uSeed)
{
    s_xSecondary.uY = uSeed;
    s_xSecondary.uX = ~uSeed;
}

void Tevra_Random::GetState(u32& uX, u32& uY)
{
    uX = s_xMain.uX;
    uY = s_xMain.uY;
}

void Tevra_Random::SetState(u32 uX, u32 uY)
{
    s_xMain = {uX, uY};
}

void Tevra_Random::GetSecondaryState(u32& uX, u32& uY)
{
    uX = s_xSecondary.uX;
    uY = s_xSecondary.uY;
}

void Tevra_Random::SetSecondaryState(u32 uX, u32 uY)
{
    s_xSecondary = {uX, uY};
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Random::ToUnitFloat
//   The 31-bit value does not fit a float's mantissa: the top 64 values round up to 2^31, which would give
//   exactly 1. Those are held just below 1 so that the range stays half-open.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Random::ToUnitFloat(u32 uValue)
{
    const f32 fUnit = static_cast<f32>(uValue >> 1) * TWO_TO_MINUS_31;
    return fUnit < 1.0f ? fUnit : LARGEST_BELOW_ONE;
}

f32 Tevra_Random::GetFloat()
{
    return ToUnitFloat(Next());
}

f32 Tevra_Random::GetFloatInRange(f32 fA, f32 fB)
{
    return fA + ToUnitFloat(Next()) * (fB - fA);
}
