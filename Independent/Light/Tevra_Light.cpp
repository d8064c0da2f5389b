#include "Independent/Light/Tevra_Light.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Light/Tevra_Photon.h"

#include <bit>
#include <initializer_list>
#include <cmath>

namespace
{
// The lighting system's state for one level.
Tevra_Light* s_pxLightStorage = nullptr;
u32 s_uLightCapacity = 0;
u32 s_uNumberOfLights = 0;
f32 s_afAmbient[3] = {};
u32 s_uEntityAmbientRGB = 0;
f32 s_afHeaderSettings[3] = {20.0f, 20.0f, 20.0f};
f32 s_afStreamSettings[3] = {};
bool s_bStreamFlag = false;

// A light makes a photon when flagged for one and its range is above 0. Its box of influence must be finite,
// or no tree could hold it: a light whose values are not finite numbers is passed over.
bool MakesPhoton(const Tevra_Light::Record& rxLight)
{
    if (!(rxLight.m_uFlags & Tevra_Light::FLAG_PHOTON) || !(rxLight.m_fRange > 0.0f))
        return false;
    const Tevra_Vector_3& rxP = rxLight.m_xPos;
    const f32 fR = rxLight.m_fRange;
    for (f32 fValue : {rxP.x - fR, rxP.x + fR, rxP.y - fR, rxP.y + fR, rxP.z - fR, rxP.z + fR})
        if (!std::isfinite(fValue))
            return false;
    if (rxLight.m_uFlags & Tevra_Light::FLAG_CLIP_BOX)
    {
        const Tevra_BoundingBox& rxB = rxLight.m_xClipBox;
        for (f32 fValue : {rxB.MinX, rxB.MaxX, rxB.MinY, rxB.MaxY, rxB.MinZ, rxB.MaxZ})
            if (!std::isfinite(fValue))
                return false;
    }
    return true;
}

void FreeStorage()
{
    TEVRA_DELETE_ARRAY(s_pxLightStorage);
    s_uLightCapacity = 0;
    s_uNumberOfLights = 0;
}

u32 PackAmbient()
{
    // Each channel is held to 0..255 (the file's values are not trusted to lie in 0..1).
    u32 uPacked = 0;
    for (f32 fChannel : s_afAmbient)
    {
        const f32 fScaled = std::nearbyint(fChannel * 255.0f);
        const u32 uByte = !(fScaled > 0.0f) ? 0u : (fScaled < 255.0f ? static_cast<u32>(fScaled) : 255u);
        uPacked = uPacked << 8 | uByte;
    }
    return uPacked;
}
} // namespace

void Tevra_Light::Record::Read(Tevra_Chunk_Stream& rxStream)
{
    rxStream >> m_xPos >> m_xDirection >> m_fRed >> m_fGreen >> m_fBlue >> m_fIntensity >> m_fRange >>
        m_afToolValues[0] >> m_afToolValues[1] >> m_fDarkness >> m_xClipBox >> m_uFlags;
    rxStream.Skip(TEVRA_LIGHT_RECORD_BYTES - 84);
}

void Tevra_Light::SetFromRecord(const Record& rxRecord)
{
    m_xOldPos = m_xRecord.m_xPos;
    m_fOldRange = m_xRecord.m_fRange;
    m_xRecord = rxRecord;
    m_bSet = true;
}

Tevra_Light* Tevra_Light::AddPrelight()
{
    if (s_uNumberOfLights >= TEVRA_MAX_PRELIGHTS || s_uNumberOfLights >= s_uLightCapacity)
        return nullptr;
    Tevra_Light* pxLight = &s_pxLightStorage[s_uNumberOfLights++];
    *pxLight = Tevra_Light();
    return pxLight;
}

void Tevra_Light::RemoveLight(Tevra_Light* pxLight)
{
    if (!TEVRA_VERIFY(pxLight, "NULL light ptr"))
        return;
    if (!TEVRA_VERIFY(pxLight >= s_pxLightStorage && pxLight < s_pxLightStorage + s_uNumberOfLights,
                      "Light is not in the light storage"))
        return;
    *pxLight = s_pxLightStorage[--s_uNumberOfLights];
}

u32 Tevra_Light::GetNumberOfLights()
{
    return s_uNumberOfLights;
}

Tevra_Light* Tevra_Light::GetLight(u32 uIndex)
{
    return uIndex < s_uNumberOfLights ? &s_pxLightStorage[uIndex] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Light::CreateStaticPhotons
//   A photon's colour is half the light's 0..255 colour scaled to 0..1 by its intensity; a darkening light gives
//   its darkness in all three channels. Every static photon is scaled by the light multiplier.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Light::CreateStaticPhotons()
{
    Tevra_Photon::FreeStaticPhotons();
    u32 uCount = 0;
    for (u32 u = 0; u < s_uNumberOfLights; ++u)
    {
        if (MakesPhoton(s_pxLightStorage[u].m_xRecord))
            ++uCount;
    }
    if (uCount == 0)
        return;
    Tevra_Photon* pxPhotons = TEVRA_NEW_ARRAY(Tevra_Photon, uCount);
    if (!TEVRA_VERIFY(pxPhotons, "Out of memory for the static photons"))
        return;
    u32 uPhoton = 0;
    for (u32 u = 0; u < s_uNumberOfLights; ++u)
    {
        const Record& rxLight = s_pxLightStorage[u].m_xRecord;
        if (!MakesPhoton(rxLight))
            continue;
        Tevra_Photon& rxPhoton = pxPhotons[uPhoton++];
        rxPhoton.m_xPos = rxLight.m_xPos;
        rxPhoton.m_fRange = rxLight.m_fRange;
        rxPhoton.m_uFlags = Tevra_Photon::FLAG_ACTIVE | Tevra_Photon::FLAG_MULTIPLIED;
        if (rxLight.m_uFlags & FLAG_CLIP_BOX)
        {
            rxPhoton.m_uFlags |= Tevra_Photon::FLAG_CLIP_BOX;
            rxPhoton.m_xClipBox = rxLight.m_xClipBox;
        }
        if (rxLight.m_uFlags & FLAG_DARKENING)
        {
            rxPhoton.m_uFlags |= Tevra_Photon::FLAG_DARKENING;
            rxPhoton.m_fRed = rxPhoton.m_fGreen = rxPhoton.m_fBlue = rxLight.m_fDarkness;
        }
        else
        {
            const f32 fScale = rxLight.m_fIntensity * 0.00392156886f * 0.5f;
            rxPhoton.m_fRed = rxLight.m_fRed * fScale;
            rxPhoton.m_fGreen = rxLight.m_fGreen * fScale;
            rxPhoton.m_fBlue = rxLight.m_fBlue * fScale;
        }
    }
    Tevra_Photon::SetStaticPhotons(pxPhotons, uCount);
    TEVRA_DELETE_ARRAY(pxPhotons);
}

void Tevra_Light::Reset()
{
    s_uNumberOfLights = 0;
    for (f32& rfValue : s_afAmbient)
        rfValue = 0.0f;
    s_uEntityAmbientRGB = 0;
    for (f32& rfValue : s_afHeaderSettings)
        rfValue = 20.0f;
    for (f32& rfValue : s_afStreamSettings)
        rfValue = 0.0f;
    s_bStreamFlag = false;
    CreateStaticPhotons();
    Tevra_Photon::Reset();
    FreeStorage();
}

void Tevra_Light::Shutdown()
{
    s_uNumberOfLights = 0;
    Tevra_Photon::Shutdown();
    FreeStorage();
}

f32 Tevra_Light::GetAmbientRed()
{
    return s_afAmbient[0] * Tevra_Photon::s_fLightMultiplier;
}

f32 Tevra_Light::GetAmbientGreen()
{
    return s_afAmbient[1] * Tevra_Photon::s_fLightMultiplier;
}

f32 Tevra_Light::GetAmbientBlue()
{
    return s_afAmbient[2] * Tevra_Photon::s_fLightMultiplier;
}

u32 Tevra_Light::GetEntityAmbientRGB()
{
    return s_uEntityAmbientRGB;
}

// ---------------------------------------------------------------------------------------------------------------
// The LITE and LVIS chunks
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Light::ProcessChunk(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Lights could not be read"))
        return false;
    return ParseChunk(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Light::ParseChunk
//   A second light chunk in one level replaces the lights of the first (its storage was sized for the first
//   chunk's count only), so the storage and its count always agree.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Light::ParseChunk(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_LIGHT_VERSION, "Unknown chunk version");
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion >= TEVRA_CHUNK_LIGHT_VERSION, "Version >= 5");
    const u32 uCount = rxHeader.GetWord(16);
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    f32 afAmbient[3] = {};
    f32 afStream[3] = {};
    u32 uStreamFlag = 0;
    xStream >> afAmbient[0] >> afAmbient[1] >> afAmbient[2] >> afStream[0] >> afStream[1] >> afStream[2] >>
        uStreamFlag;
    const u64 uLeft = static_cast<u64>(xStream.GetStreamSize() - xStream.Tell());
    if (!Tevra_InputRefusal::Verify(!xStream.HasFailed() && static_cast<u64>(uCount) * TEVRA_LIGHT_RECORD_BYTES <= uLeft,
                                    "Light count runs past the light chunk"))
        return false;

    for (u32 u = 0; u < 3; ++u)
    {
        s_afHeaderSettings[u] = std::bit_cast<f32>(rxHeader.GetWord(20 + 4 * u));
        s_afAmbient[u] = afAmbient[u];
        s_afStreamSettings[u] = afStream[u];
    }
    s_uEntityAmbientRGB = PackAmbient();
    s_bStreamFlag = uStreamFlag != 0;

    if (s_pxLightStorage)
    {
        Tevra_InputRefusal::Report("lights already allocated, more than one light chunk?");
        FreeStorage();
    }
    if (uCount)
    {
        s_pxLightStorage = TEVRA_NEW_ARRAY(Tevra_Light, uCount);
        if (!TEVRA_VERIFY(s_pxLightStorage, "Out of memory for the lights"))
            return false;
        s_uLightCapacity = uCount;
    }
    for (u32 u = 0; u < uCount; ++u)
    {
        Tevra_Light* pxLight = AddPrelight();
        if (!pxLight)
        {
            Tevra_InputRefusal::Report("Maximum number of prelights reached");
            CreateStaticPhotons();
            return false;
        }
        Record xRecord;
        xRecord.Read(xStream);
        pxLight->SetFromRecord(xRecord);
        pxLight->SetFromRecord(xRecord);
    }
    CreateStaticPhotons();
    return true;
}

bool Tevra_Light::ProcessVisibilityChunk(Tevra_Chunk_Header&, s32)
{
    Tevra_InputRefusal::Report("shouldn't be loading light visibilities outside Tools");
    return false;
}

void Tevra_Light::RegisterChunkReaders()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LITE, &Tevra_Light::ProcessChunk);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LVIS, &Tevra_Light::ProcessVisibilityChunk);
}
