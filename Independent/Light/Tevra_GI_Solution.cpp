#include "Independent/Light/Tevra_GI_Solution.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"

#include <bit>
#include <cmath>

namespace
{
constexpr u32 RESOURCE_TYPE_GI = 8;
// The search's stack: it grows by at most one entry per tree level, and a tree of 32-bit indices has at most
// 32 levels.
constexpr u32 SEARCH_STACK_SIZE = 64;

u32 s_uNumberOfSamples = 0;
Tevra_GI_Sample* s_pxSamples = nullptr;
const Tevra_GI_Sample** s_ppxNearestSamples = nullptr;
f32* s_pfNearestDistances = nullptr;
f32 s_afOffset[Tevra_LightingCoefficients::NUM_COEFFICIENTS] = {};
f32 s_afScale[Tevra_LightingCoefficients::NUM_COEFFICIENTS] = {};

void FreeSamples()
{
    TEVRA_DELETE_ARRAY(s_pxSamples);
    s_uNumberOfSamples = 0;
}

f32 Clamp01(f32 fValue)
{
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}
} // namespace

u32 Tevra_GI_Sample::GetSplitAxis() const
{
    const u32 uAxis = std::bit_cast<u32>(m_afPosition[1]) & 3u;
    // The pattern 3 names no axis: such a sample splits on z.
    return uAxis < 3 ? uAxis : 2;
}

void Tevra_GI_Solution::Initialise()
{
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_GI);
    FreeSamples();
    if (!s_ppxNearestSamples)
        s_ppxNearestSamples = TEVRA_NEW_ARRAY(const Tevra_GI_Sample*, TEVRA_GI_NEAREST_SAMPLES);
    if (!s_pfNearestDistances)
        s_pfNearestDistances = TEVRA_NEW_ARRAY(f32, TEVRA_GI_NEAREST_SAMPLES);
    Tevra_ResourceAllocator::PopResourceType();
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_GISN, &Tevra_GI_Solution::ProcessChunk);
}

void Tevra_GI_Solution::Reset()
{
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_GI);
    FreeSamples();
    Tevra_ResourceAllocator::PopResourceType();
}

void Tevra_GI_Solution::Shutdown()
{
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_GI);
    FreeSamples();
    TEVRA_DELETE_ARRAY(s_ppxNearestSamples);
    TEVRA_DELETE_ARRAY(s_pfNearestDistances);
    Tevra_ResourceAllocator::PopResourceType();
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_GISN, nullptr);
}

u32 Tevra_GI_Solution::GetNumberOfSamples()
{
    return s_uNumberOfSamples;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GI_Solution::GetCoefficients
//   The six nearest samples by a walk of the implicit k-d tree: at each node the near child is always taken and
//   the far one only while it may still hold a nearer sample. Each child is visited when its own index lies inside
//   the table, so a last sample at an even index is reached too.
// ---------------------------------------------------------------------------------------------------------------
Tevra_LightingCoefficients Tevra_GI_Solution::GetCoefficients(const Tevra_Vector_3& xPoint)
{
    Tevra_LightingCoefficients xResult;
    if (s_uNumberOfSamples < 2 || !s_pxSamples || !s_ppxNearestSamples || !s_pfNearestDistances)
    {
        // The samples are the level file's: a level without them is reported at a limited rate, every frame.
        Tevra_InputRefusal::Report("There are no GI samples. Please flag level and/or select Recalc Entity GI Solution "
                                   "in the GI mode.");
        for (u32 c = 0; c < 3; ++c)
            xResult.m_afValues[c * 4 + 2] = -1.0f;
        return xResult;
    }
    const f32 afPoint[3] = {xPoint.x, xPoint.y, xPoint.z};
    u32 uHeld = 0;
    u32 uLargest = 0;
    u32 auStack[SEARCH_STACK_SIZE];
    u32 uTop = 0;
    auStack[uTop++] = 0; // the sentinel
    u32 uNode = 1;
    while (uNode != 0)
    {
        const Tevra_GI_Sample& rxSample = s_pxSamples[uNode];
        const u32 uAxis = rxSample.GetSplitAxis();
        const f32 fD = afPoint[uAxis] - rxSample.m_afPosition[uAxis];
        const u64 uLeft = 2ull * uNode;
        const u64 uRight = uLeft + 1;
        const u64 uNear = fD > 0.0f ? uRight : uLeft;
        const u64 uFar = fD > 0.0f ? uLeft : uRight;
        if (uFar < s_uNumberOfSamples && (uHeld < TEVRA_GI_NEAREST_SAMPLES || s_pfNearestDistances[uLargest] > fD * fD) &&
            uTop < SEARCH_STACK_SIZE)
            auStack[uTop++] = static_cast<u32>(uFar);
        if (uNear < s_uNumberOfSamples && uTop < SEARCH_STACK_SIZE)
            auStack[uTop++] = static_cast<u32>(uNear);

        // The node itself as a candidate.
        const f32 fDx = afPoint[0] - rxSample.m_afPosition[0];
        const f32 fDy = afPoint[1] - rxSample.m_afPosition[1];
        const f32 fDz = afPoint[2] - rxSample.m_afPosition[2];
        const f32 fS = fDx * fDx + fDy * fDy + fDz * fDz;
        if (uHeld < TEVRA_GI_NEAREST_SAMPLES)
        {
            s_ppxNearestSamples[uHeld] = &rxSample;
            s_pfNearestDistances[uHeld] = fS;
            if (uHeld == 0 || fS > s_pfNearestDistances[uLargest])
                uLargest = uHeld;
            ++uHeld;
        }
        else if (fS < s_pfNearestDistances[uLargest])
        {
            s_ppxNearestSamples[uLargest] = &rxSample;
            s_pfNearestDistances[uLargest] = fS;
            uLargest = 0;
            for (u32 u = 1; u < TEVRA_GI_NEAREST_SAMPLES; ++u)
                if (s_pfNearestDistances[u] > s_pfNearestDistances[uLargest])
                    uLargest = u;
        }
        uNode = auStack[--uTop];
    }

    f32 fTotalWeight = 0.0f;
    for (u32 u = 0; u < uHeld; ++u)
    {
        const f32 fWeight = 1.0f / (s_pfNearestDistances[u] + 0.001f);
        for (u32 k = 0; k < Tevra_LightingCoefficients::NUM_COEFFICIENTS; ++k)
            xResult.m_afValues[k] +=
                fWeight * (static_cast<f32>(s_ppxNearestSamples[u]->m_aucCoefficients[k]) * s_afScale[k] + s_afOffset[k]);
        fTotalWeight += fWeight;
    }
    xResult.Scale(1.0f / fTotalWeight);
    return xResult;
}

Tevra_LightingCoefficients Tevra_GI_Solution::GetCoefficientsWithDynamic(const Tevra_Vector_3& xPoint)
{
    Tevra_LightingCoefficients xResult = GetCoefficients(xPoint);
    xResult.Add(Tevra_Photon::GetDynamicLighting(xPoint));
    return xResult;
}

Tevra_Vector_4 Tevra_GI_Solution::GetLighting(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xNormal,
                                              bool bDynamic, f32 fAlpha)
{
    const Tevra_LightingCoefficients xC = bDynamic ? GetCoefficientsWithDynamic(xPoint) : GetCoefficients(xPoint);
    f32 afColour[3];
    for (u32 c = 0; c < 3; ++c)
    {
        const Tevra_Vector_3 xD = xC.Direction(c);
        afColour[c] = Clamp01(xC.Constant(c) + xNormal.x * xD.x + xNormal.y * xD.y + xNormal.z * xD.z);
    }
    return Tevra_Vector_4(afColour[0], afColour[1], afColour[2], Clamp01(fAlpha));
}

Tevra_Vector_4 Tevra_GI_Solution::GetMaximumLighting(const Tevra_Vector_3& xPoint, f32 fAlpha)
{
    const Tevra_LightingCoefficients xC = GetCoefficientsWithDynamic(xPoint);
    f32 afColour[3];
    for (u32 c = 0; c < 3; ++c)
    {
        f32 fSum = 0.0f;
        for (u32 k = 0; k < 4; ++k)
            fSum += std::fabs(xC.m_afValues[c * 4 + k]);
        afColour[c] = Clamp01(fSum);
    }
    return Tevra_Vector_4(afColour[0], afColour[1], afColour[2], Clamp01(fAlpha));
}

Tevra_LightingCoefficients Tevra_GI_Solution::GetPhotonLighting(const Tevra_Vector_3& xPoint)
{
    Tevra_LightingCoefficients xResult;
    Tevra_Photon::FindPhotons(Tevra_BoundingBox(xPoint.x, xPoint.x, xPoint.y, xPoint.y, xPoint.z, xPoint.z), xPoint,
                              true, false, 3, true);
    xResult.m_afValues[0] = Tevra_Light::GetAmbientRed();
    xResult.m_afValues[4] = Tevra_Light::GetAmbientGreen();
    xResult.m_afValues[8] = Tevra_Light::GetAmbientBlue();
    for (u32 u = 0; u < Tevra_Photon::s_uNumberOfFoundPhotons; ++u)
    {
        const Tevra_Photon& rxPhoton = *Tevra_Photon::s_axFoundPhotons[u].m_pxPhoton;
        Tevra_Vector_3 xToPhoton = rxPhoton.m_xPos - xPoint;
        const f32 fDistance = xToPhoton.Normalise();
        if (!(rxPhoton.m_fRange > 0.0f) || !(rxPhoton.m_fRange > fDistance))
            continue;
        f32 fFactor = (1.0f - fDistance / rxPhoton.m_fRange) * 0.5f;
        if (rxPhoton.m_uFlags & Tevra_Photon::FLAG_MULTIPLIED)
            fFactor *= Tevra_Photon::s_fLightMultiplier;
        xResult.AddLight(rxPhoton.m_fRed * fFactor, rxPhoton.m_fGreen * fFactor, rxPhoton.m_fBlue * fFactor,
                         xToPhoton);
    }
    return xResult;
}

// ---------------------------------------------------------------------------------------------------------------
// The GISN chunk
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GI_Solution::ProcessChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    if (rxHeader.m_iVersion > TEVRA_CHUNK_GISN_VERSION || rxHeader.GetWord(16) == 0)
        return ParseChunk(rxHeader, nullptr, 0);
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "GI samples could not be read"))
        return false;
    return ParseChunk(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_GI_Solution::ParseChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    if (rxHeader.m_iVersion > TEVRA_CHUNK_GISN_VERSION)
    {
        Tevra_InputRefusal::Report("Chunk version is too new. You need a new executable.");
        return false;
    }
    const u32 uCount = rxHeader.GetWord(16);
    if (uCount == 0)
        return false;
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    if (rxHeader.m_iVersion == 3)
    {
        u32 uIgnored = 0;
        xStream >> uIgnored;
    }
    const u64 uLeft = static_cast<u64>(xStream.GetStreamSize() - xStream.Tell());
    if (!Tevra_InputRefusal::Verify(!xStream.HasFailed() && static_cast<u64>(uCount) * TEVRA_GI_SAMPLE_BYTES <= uLeft,
                                    "GI sample count runs past the chunk"))
        return false;

    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_GI);
    if (s_pxSamples)
    {
        Tevra_InputRefusal::Report("Samples already loaded?");
        FreeSamples();
    }
    s_pxSamples = TEVRA_NEW_ARRAY(Tevra_GI_Sample, uCount);
    Tevra_ResourceAllocator::PopResourceType();
    if (!TEVRA_VERIFY(s_pxSamples, "Out of memory for the GI samples"))
        return false;
    for (u32 k = 0; k < Tevra_LightingCoefficients::NUM_COEFFICIENTS; ++k)
    {
        s_afOffset[k] = std::bit_cast<f32>(rxHeader.GetWord(20 + 4 * k));
        s_afScale[k] = std::bit_cast<f32>(rxHeader.GetWord(68 + 4 * k));
    }
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_GI_Sample& rxSample = s_pxSamples[u];
        xStream >> rxSample.m_afPosition[0] >> rxSample.m_afPosition[1] >> rxSample.m_afPosition[2];
        xStream.Read(Tevra_LightingCoefficients::NUM_COEFFICIENTS, rxSample.m_aucCoefficients);
    }
    s_uNumberOfSamples = uCount;
    return true;
}
