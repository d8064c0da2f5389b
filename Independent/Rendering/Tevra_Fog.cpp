/*
 * Keeps the settings of a single distance fog in file-level variables and turns a distance into a
 * fog amount. The setters store the raw values and work out the derived ones, the reciprocal of
 * the range and the packed colour, at each change, so a query needs only a few operations. The
 * optional curve is built from the maximum and the middle point as they stand at that moment,
 * which makes the order of the setters matter. Chunk data goes through ProcessChunk, which reads
 * the body, to ParseChunk, which checks it and calls the same setters.
 */
#include "Independent/Rendering/Tevra_Fog.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Graph.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <cmath>

namespace
{
bool s_bFogEnabled = false;
f32 s_fFogStart = 0.0f;
f32 s_fFogEnd = 0.0f;
// 1 / (end - start), kept in step by UpdateFogRange; it is 1 while start and end are equal.
f32 s_fFogRangeReciprocal = 1.0f;
f32 s_fFogMaximum = 0.0f;
f32 s_fBlendFactor = 0.0f;
Tevra_ColourRGBA s_xFogColour;
u32 s_uFogColourARGB = 0;
// The wish for a curve, held apart from whether one exists: Shutdown destroys the curve and leaves
// this flag as it is, so a reader has to test the pointer as well.
bool s_bUseFogGraph = false;
Tevra_Graph* s_pxFogGraph = nullptr;
Tevra_Vector_2 s_xFogGraphPoint(0.5f, 0.5f);

u32 PackChannel(f32 fValue, bool bClamp)
{
    if (bClamp)
        fValue = fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
    // A packed channel holds 0..255: values beyond (or not a number) are held to its ends.
    const f32 fScaled = std::nearbyint(fValue * 255.0f);
    // The test is negated so that a NaN, which fails every comparison, ends here too; converting a
    // NaN or a negative float to an unsigned integer is undefined.
    if (!(fScaled > 0.0f))
        return 0;
    // For example 0.5 scales to 127.5, which the default rounding mode takes to the even
    // neighbour, 128.
    return fScaled < 255.0f ? static_cast<u32>(fScaled) : 255u;
}

void DestroyGraph()
{
    TEVRA_DELETE(s_pxFogGraph);
}

// The density curve from 0 at the start to the maximum at the end, through the middle point.
void BuildGraph()
{
    // The old curve has to go first, because its pointer is overwritten next. If the allocation
    // then fails, GetFogAmount falls back to the linear ramp.
    DestroyGraph();
    s_pxFogGraph = TEVRA_NEW Tevra_Graph(1);
    if (!s_pxFogGraph)
        return;
    s_pxFogGraph->Initialise(2, 0.0f, s_fFogMaximum);
    // The value (y) goes in before the position (x). The default point (0.5, 0.5) would not show a
    // swap.
    s_pxFogGraph->AddControlPoint(s_xFogGraphPoint.y, s_xFogGraphPoint.x);
    s_pxFogGraph->UpdateEndPoints();
}
} // namespace

u32 Tevra_ColourRGBA::ToARGB32(bool bClamp) const
{
    return PackChannel(a, bClamp) << 24 | PackChannel(r, bClamp) << 16 | PackChannel(g, bClamp) << 8 |
           PackChannel(b, bClamp);
}

// The fog's values persist for the whole run; starting only joins its chunk to the dispatch.
void Tevra_Fog::Initialise()
{
    RegisterChunkReader();
}

void Tevra_Fog::SetFogEnabled(bool bEnabled)
{
    s_bFogEnabled = bEnabled;
}

void Tevra_Fog::SetFogColour(f32 fRed, f32 fGreen, f32 fBlue)
{
    TEVRA_ASSERT(fRed >= 0 && fRed <= 1.0f, "Invalid colour value");
    TEVRA_ASSERT(fGreen >= 0 && fGreen <= 1.0f, "Invalid colour value");
    TEVRA_ASSERT(fBlue >= 0 && fBlue <= 1.0f, "Invalid colour value");
    s_xFogColour = Tevra_ColourRGBA(fRed, fGreen, fBlue, 0.0f);
    // The mask keeps the top byte empty, so only the three colours are stored: (1, 0.5, 0) becomes
    // 0x00FF8000.
    s_uFogColourARGB = s_xFogColour.ToARGB32(false) & 0x00FFFFFFu;
}

void Tevra_Fog::SetFogColourRGB(const Tevra_Vector_3& xColour)
{
    SetFogColour(xColour.x, xColour.y, xColour.z);
}

void Tevra_Fog::SetFogStart(f32 fDistance)
{
    s_fFogStart = fDistance;
    UpdateFogRange();
}

void Tevra_Fog::SetFogEnd(f32 fDistance)
{
    s_fFogEnd = fDistance;
    UpdateFogRange();
}

void Tevra_Fog::UpdateFogRange()
{
    // Equal distances would divide by zero, so 1 is used instead. A start of 100 and an end of 300
    // give 1 / 200 = 0.005.
    s_fFogRangeReciprocal = s_fFogEnd != s_fFogStart ? 1.0f / (s_fFogEnd - s_fFogStart) : 1.0f;
}

void Tevra_Fog::SetFogMaximum(f32 fAmount)
{
    s_fFogMaximum = fAmount;
}

void Tevra_Fog::SetBlendFactor(f32 fFactor)
{
    if (fFactor > 1.0f)
    {
        TEVRA_ASSERT(fFactor <= 1.0f, "Invalid blend factor");
        fFactor = 1.0f;
    }
    else if (fFactor < 0.0f)
    {
        TEVRA_ASSERT(fFactor >= 0.0f, "Invalid blend factor");
        fFactor = 0.0f;
    }
    s_fBlendFactor = fFactor;
}

void Tevra_Fog::SetUseFogGraph(bool bUse)
{
    s_bUseFogGraph = bUse;
    // The pointer is compared, not the old flag, so switching the curve on again after Shutdown
    // rebuilds it, while a repeated call with the curve in place changes nothing.
    if (bUse == (s_pxFogGraph != nullptr))
        return;
    DestroyGraph();
    if (bUse)
        BuildGraph();
}

Tevra_Vector_2 Tevra_Fog::GetFogGraphPoint()
{
    return s_xFogGraphPoint;
}

void Tevra_Fog::SetFogGraphPoint(const Tevra_Vector_2& xPoint)
{
    s_xFogGraphPoint = xPoint;
    // An existing curve has the old point built in and must be made anew; without one, the point
    // waits until SetUseFogGraph builds it.
    if (s_pxFogGraph)
        BuildGraph();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Fog::GetFogAmount
//   While the curve flag is on but the curve has been destroyed (the effects reset does that), the linear ramp
//   stands in, so fog does not vanish inside its range while staying at its maximum beyond it.
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Fog::GetFogAmount(f32 fDistance)
{
    if (!s_bFogEnabled || fDistance < s_fFogStart)
        return 0.0f;
    if (fDistance > s_fFogEnd)
        return s_fFogMaximum;
    // With start 100, end 300 and maximum 0.8, a distance of 150 gives 50 * 0.005 = 0.25 of the
    // range, and the linear ramp returns 0.25 * 0.8 = 0.2.
    const f32 fPosition = (fDistance - s_fFogStart) * s_fFogRangeReciprocal;
    if (s_bUseFogGraph && s_pxFogGraph)
        return s_pxFogGraph->Evaluate(fPosition);
    return fPosition * s_fFogMaximum;
}

void Tevra_Fog::Shutdown()
{
    DestroyGraph();
}

bool Tevra_Fog::IsFogEnabled()
{
    return s_bFogEnabled;
}

bool Tevra_Fog::IsUsingFogGraph()
{
    return s_bUseFogGraph;
}

bool Tevra_Fog::HasFogGraph()
{
    return s_pxFogGraph != nullptr;
}

f32 Tevra_Fog::GetFogStart()
{
    return s_fFogStart;
}

f32 Tevra_Fog::GetFogEnd()
{
    return s_fFogEnd;
}

f32 Tevra_Fog::GetFogRangeReciprocal()
{
    return s_fFogRangeReciprocal;
}

f32 Tevra_Fog::GetFogMaximum()
{
    return s_fFogMaximum;
}

f32 Tevra_Fog::GetBlendFactor()
{
    return s_fBlendFactor;
}

Tevra_ColourRGBA Tevra_Fog::GetFogColour()
{
    return s_xFogColour;
}

u32 Tevra_Fog::GetFogColourARGB()
{
    return s_uFogColourARGB;
}

// ---------------------------------------------------------------------------------------------------------------
// The "FOG " chunk
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Fog::ProcessChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // ParseChunk returns for such a version before it touches the body, so a null pointer and a
    // size of 0 are enough.
    if (rxHeader.m_iVersion != TEVRA_CHUNK_FOG_VERSION)
        return ParseChunk(rxHeader, nullptr, 0);
    // A longer body is read only as far as the known fields; a shorter one is read at its own
    // size, and ParseChunk finds the fields that are lacking.
    const u32 uBytes = rxHeader.GetBodyBytes() < TEVRA_CHUNK_FOG_BODY_BYTES ? rxHeader.GetBodyBytes()
                                                                             : TEVRA_CHUNK_FOG_BODY_BYTES;
    const Tevra_Chunk_Body xBody(iFileHandle, uBytes);
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Fog could not be read"))
        return false;
    return ParseChunk(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Fog::ParseChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    SetFogEnabled((rxHeader.m_iFlags & TEVRA_CHUNK_FOG_FLAG_ENABLED) != 0);
    // This may build a curve from the previous maximum and point; SetFogGraphPoint at the end
    // replaces it with one made from the new values.
    SetUseFogGraph((rxHeader.m_iFlags & TEVRA_CHUNK_FOG_FLAG_USE_GRAPH) != 0);
    if (rxHeader.m_iVersion != TEVRA_CHUNK_FOG_VERSION)
    {
        Tevra_InputRefusal::Report("Unsupported version number");
        return true;
    }
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    f32 afColour[3] = {};
    u32 uUnused = 0;
    f32 fStart = 0.0f, fEnd = 0.0f, fMaximum = 0.0f, fBlend = 0.0f;
    Tevra_Vector_2 xPoint;
    // The unused word must still be read, or the fog start would take its bytes. Ten values of 4
    // bytes make up the 40-byte body.
    xStream >> afColour[0] >> afColour[1] >> afColour[2] >> uUnused >> fStart >> fEnd >> fMaximum >> fBlend >>
        xPoint.x >> xPoint.y;
    if (!Tevra_InputRefusal::Verify(!xStream.HasFailed(), "Fog chunk cut short"))
        return false;
    // The setters take fractions: a colour or blend factor outside 0..1 (or not a number) is refused, not stored.
    auto IsFraction = [](f32 f) { return f >= 0.0f && f <= 1.0f; };
    if (!Tevra_InputRefusal::Verify(IsFraction(afColour[0]) && IsFraction(afColour[1]) && IsFraction(afColour[2]) &&
                                        IsFraction(fBlend),
                                    "Fog chunk's colour or blend factor lies outside 0..1: the fog is unchanged"))
        return false;
    SetFogColour(afColour[0], afColour[1], afColour[2]);
    SetFogStart(fStart);
    SetFogEnd(fEnd);
    SetFogMaximum(fMaximum);
    SetBlendFactor(fBlend);
    // This comes after SetFogMaximum because it rebuilds the curve, which takes its end value from
    // the maximum at that time.
    SetFogGraphPoint(xPoint);
    return true;
}

void Tevra_Fog::RegisterChunkReader()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FOG, &Tevra_Fog::ProcessChunk);
}
