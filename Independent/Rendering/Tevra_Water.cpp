/*
 * Loads, animates and draws water. Initialise sets up a default controller, the surface pool and
 * the chunk readers; after that WTCN chunks overwrite the values of the current controller and
 * WTPK chunks each add a surface with its own vertex packet. UpdateWaveCycle moves the five clocks
 * on by the frame time and works out the brightness normaliser, and Render draws the surfaces once
 * for each active camera. Pool, controller pointer and clocks are file-wide state, so chunks are
 * refused and Render fails until a controller has been set.
 */
#include "Independent/Rendering/Tevra_Water.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HandlePool.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cmath>
#include <memory>

namespace
{
constexpr u32 TEVRA_CHUNK_WTCN = Tevra_MakeChunkID("WTCN");
constexpr u32 TEVRA_CHUNK_WTPK = Tevra_MakeChunkID("WTPK");
constexpr u32 SURFACES_PER_BLOCK = 8;
constexpr u32 TEXTURE_NAME_CHARS = 256;

// This object is also what a WTCN chunk writes into while it is the current controller, so it
// holds the defaults just until the first such chunk; Initialise puts them back.
Tevra_Water_Controller s_xDefaultController;
Tevra_Water_Controller* s_pxController = nullptr;
std::unique_ptr<Tevra_MempoolFactory_Template<Tevra_Water_Surface>> s_pxSurfaces;
u32 s_uSurfacesCreated = 0;
f32 s_afWaveCycle[Tevra_Water::NUM_WAVE_CLOCKS] = {};

// The fractional part, towards zero.
f32 Fraction(f32 f)
{
    // The sign is kept: 1.25 gives 0.25 and -1.25 gives -0.25, so a clock with a negative scroll
    // speed runs from 0 down towards -1.
    return f - std::trunc(f);
}

Tevra_Vector_3 ReadVector(Tevra_RecordReader& rxReader)
{
    Tevra_Vector_3 xVector;
    xVector.x = rxReader.ReadF32();
    xVector.y = rxReader.ReadF32();
    xVector.z = rxReader.ReadF32();
    return xVector;
}

// Reads one chunk string and turns it into a texture index; an empty or cut-off name gives -1, no
// texture. Passing the current load group matters: a request with another group would load the
// pending textures at once, while this one just registers the name.
s32 RequestNamedTexture(Tevra_RecordReader& rxReader)
{
    char acName[TEXTURE_NAME_CHARS];
    Tevra_RenderChunk::ReadString(rxReader, acName, TEXTURE_NAME_CHARS);
    if (rxReader.Failed() || acName[0] == 0)
        return -1;
    return Tevra_TextureManagement::RequestTexture(acName, Tevra_TextureManagement::GetLoadGroup());
}
} // namespace

// Fills in the whole controller, which has no initialisers of its own. A WTCN chunk starts from
// the current values, so what is set here also shows through wherever a chunk carries no value.
void Tevra_Water_Controller::SetDefaults()
{
    m_fWaterCycleScale1 = 0.07f;
    m_fWaterCycleScale2 = 0.1f;
    m_fWaterCycleScale3 = 0.3f;
    m_xWaveFrequencyX = Tevra_Vector_3(0.01f, 0.0f, 0.1f);
    m_xWaveFrequencyZ = Tevra_Vector_3(0.0f, 0.057f, 0.0f);
    m_xWaveAmplitude = Tevra_Vector_3(-3.0f, -3.0f, -0.5f);
    m_fWaveFadeDistance = 1000.0f;
    m_fDistance2 = 500.0f;
    m_fDistance3 = 100.0f;
    m_fReserved60 = 1600.0f;
    m_fBrightnessBase = 1.0f;
    m_fBrightnessPerHeight = 0.5f;
    // Alpha and glint strength are held times 128, as in the WTCN block: 110 is about 0.86 and 125
    // about 0.98.
    m_fVertexAlpha = 110.0f;
    m_fGlintStrength = 125.0f;
    m_bUseWeatherLight = false;
    m_xLightDirection = Tevra_Vector_3(0.7f, -0.3f, 0.7f);
    m_iTexture0 = -1;
    m_iTexture1 = -1;
    m_iTexture3 = -1;
    m_fGlintOffsetU = 0.5f;
    m_fGlintOffsetV = 0.5f;
    m_fGlintScaleU = 1.0f;
    m_fGlintScaleV = 1.0f;
    m_uFlags = FLAG_BLEND | FLAG_TEXTURE3;
    m_fSkyV_Scale = 0.0f;
    m_fSkyV_Offset = 0.0f;
    m_fNormalY = 1.0f;
    m_fReflectionStrength = 0.0f;
    m_fReserved132 = 1.0f;
    m_fDepthFadeNear = 10.0f;
    m_fDepthFadeFar = 30.0f;
    m_fScrollSpeedU = 0.0f;
    m_fScrollSpeedV = 0.0f;
    m_fGlintHeightScale = 1.0f;
    m_fPixelAlphaParam = 1.0f;
    // Holds until the first UpdateWaveCycle works out the real value.
    m_fBrightnessNormaliser = 1.0f;
}

Tevra_Water_Surface::~Tevra_Water_Surface()
{
    // The surface owns its packet. What the platform holds for it must be released first, since
    // deleting the packet struct is a separate step.
    if (m_pxPacket)
    {
        Tevra_PlatformRenderWater::ReleasePacket(*m_pxPacket);
        delete m_pxPacket;
        m_pxPacket = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Start and end
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Water::Initialise()
{
    s_xDefaultController.SetDefaults();
    SetController(&s_xDefaultController);
    RegisterChunkReaders();
}

// Makes pxController current without taking ownership, so it must outlive its use here. The pool
// is made on the first call and kept on later ones, so surfaces survive a change of controller.
// The two scroll clocks restart at 0 while the three wave clocks run on. Null is accepted and
// leaves water uninitialised: clock updates do nothing and WTCN chunks are refused.
void Tevra_Water::SetController(Tevra_Water_Controller* pxController)
{
    s_pxController = pxController;
    if (!s_pxSurfaces)
    {
        s_pxSurfaces = std::make_unique<Tevra_MempoolFactory_Template<Tevra_Water_Surface>>(SURFACES_PER_BLOCK);
        s_uSurfacesCreated = 0;
    }
    s_afWaveCycle[3] = 0.0f;
    s_afWaveCycle[4] = 0.0f;
    if (s_pxController)
    {
        s_pxController->m_fGlintHeightScale = 1.0f;
        s_pxController->m_fPixelAlphaParam = 1.0f;
    }
    Tevra_PlatformRenderWater::CreateBlackTexture();
}

Tevra_Water_Controller* Tevra_Water::GetController()
{
    return s_pxController;
}

bool Tevra_Water::IsInitialised()
{
    return s_pxSurfaces != nullptr && s_pxController != nullptr;
}

// The pool itself stays, so the next level can add surfaces without another Initialise. Pointers
// from CreateSurface are dead after this call.
void Tevra_Water::Reset()
{
    if (s_pxSurfaces)
        s_pxSurfaces->DestroyAll();
    s_uSurfacesCreated = 0;
    s_afWaveCycle[3] = 0.0f;
    s_afWaveCycle[4] = 0.0f;
}

// The controller is dropped, not deleted, because it belongs to whoever set it. A later
// SetController makes a new pool.
void Tevra_Water::Shutdown()
{
    Tevra_PlatformRenderWater::ReleaseBlackTexture();
    s_pxSurfaces.reset();
    s_uSurfacesCreated = 0;
    s_pxController = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Water::UpdateWaveCycle
//   Clocks 1-3 wrap once (a step of a whole cycle or more is reported: the wave would jump); clocks 4-5 keep only
//   their fraction. The normaliser keeps the brightest wave crest at or below full brightness.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Water::UpdateWaveCycle(f32 fFrameTime)
{
    Tevra_Water_Controller* const pxController = s_pxController;
    if (!pxController)
        return;
    // The scales are the level's: a step of a whole cycle is its fault, reported at a limited rate.
    Tevra_InputRefusal::Verify(fFrameTime * pxController->m_fWaterCycleScale1 < 1.0f &&
                                   fFrameTime * pxController->m_fWaterCycleScale2 < 1.0f &&
                                   fFrameTime * pxController->m_fWaterCycleScale3 < 1.0f,
                               "Water cycle step of a whole cycle");
    const f32 afScale[3] = {pxController->m_fWaterCycleScale1, pxController->m_fWaterCycleScale2,
                            pxController->m_fWaterCycleScale3};
    // One subtraction is enough while the step is below a whole cycle: a clock at 0.98 with scale
    // 0.3 and a frame of 0.1 s goes to 1.01 and wraps to 0.01. The check above reports a larger
    // step but does not stop it, and the clock may then stay above 1. A clock of exactly 1.0 is
    // left as it is until the next step.
    for (u32 u = 0; u < 3; ++u)
    {
        s_afWaveCycle[u] += afScale[u] * fFrameTime;
        if (s_afWaveCycle[u] > 1.0f)
            s_afWaveCycle[u] -= 1.0f;
    }
    // These two drop all whole cycles at once, so a step of any size is allowed and no limit is
    // checked for the scroll speeds.
    s_afWaveCycle[3] = Fraction(s_afWaveCycle[3] + pxController->m_fScrollSpeedU * fFrameTime);
    s_afWaveCycle[4] = Fraction(s_afWaveCycle[4] + pxController->m_fScrollSpeedV * fFrameTime);

    // The peak is the largest brightness the first two waves can add to the base. With the
    // defaults it is (3 + 3) * 0.04811 * 0.5 = 0.144, so the normaliser is 1 / 1.144, about 0.874.
    // Amplitudes and slope count by size, since a negative one raises the brightness in the other
    // half of the wave.
    const f32 fPeak = (std::fabs(pxController->m_xWaveAmplitude.x) + std::fabs(pxController->m_xWaveAmplitude.y)) *
                      WAVE_SHAPE_PEAK * std::fabs(pxController->m_fBrightnessPerHeight);
    const f32 fNormaliser = 1.0f / (fPeak + pxController->m_fBrightnessBase);
    // Capped at 1, so that dim water is not brightened: a peak of 0.1 on a base of 0.5 would
    // otherwise give 1.67.
    pxController->m_fBrightnessNormaliser = fNormaliser > 1.0f ? 1.0f : fNormaliser;
}

f32 Tevra_Water::GetWaveCycle(u32 uClock)
{
    return uClock < NUM_WAVE_CLOCKS ? s_afWaveCycle[uClock] : 0.0f;
}

void Tevra_Water::SetWaveCycle(u32 uClock, f32 fValue)
{
    if (uClock < NUM_WAVE_CLOCKS)
        s_afWaveCycle[uClock] = fValue;
}

// ---------------------------------------------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------------------------------------------
Tevra_Water_Surface* Tevra_Water::CreateSurface()
{
    if (!s_pxSurfaces)
    {
        TEVRA_FAIL("Not initialised");
        return nullptr;
    }
    const s32 iHandle = s_pxSurfaces->Create();
    if (iHandle < 0)
        return nullptr;
    Tevra_Water_Surface* const pxSurface = s_pxSurfaces->Get(iHandle);
    // DestroySurface gets just the pointer and finds the pool entry through this number, so it
    // must not be changed afterwards.
    pxSurface->m_iHandle = iHandle;
    ++s_uSurfacesCreated;
    return pxSurface;
}

// Null is accepted, as is a call after Shutdown, when the pool and its surfaces are already gone.
// The pointer must not be used after this call.
void Tevra_Water::DestroySurface(Tevra_Water_Surface* pxSurface)
{
    if (!pxSurface || !s_pxSurfaces)
        return;
    s_pxSurfaces->Destroy(pxSurface->m_iHandle);
    if (s_uSurfacesCreated > 0)
        --s_uSurfacesCreated;
}

u32 Tevra_Water::GetNumberOfSurfaces()
{
    return s_pxSurfaces ? s_pxSurfaces->GetNumInUse() : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Water::Render()
{
    if (!s_pxSurfaces || !s_pxController)
    {
        TEVRA_FAIL("Not initialised");
        return 0;
    }
    // Having no surfaces or no device is a normal case and draws nothing quietly, unlike the
    // uninitialised state above, which is reported.
    if (s_pxSurfaces->GetNumInUse() == 0 || !Tevra_Platform_Render::HasDevice())
        return 0;
    u32 uTriangles = 0;
    Tevra_PlatformRenderWater::BeginRender();
    // The loop changes the current camera, so the index is kept and put back at the end for the
    // code that runs after the water.
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        if (!Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        // Must come before the viewport and BeginCamera calls: they are given no camera and depend
        // on the current one.
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Platform_Render::SetCameraViewport();
        Tevra_PlatformRenderWater::BeginCamera();
        // The sum runs over cameras as well as surfaces: a packet of 100 triangles seen by two
        // cameras adds 200.
        s_pxSurfaces->ForEach([&](s32, Tevra_Water_Surface* pxSurface) { uTriangles += RenderSurface(*pxSurface); });
    }
    if (uPreviousCamera < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
    Tevra_PlatformRenderWater::EndRender();
    return uTriangles;
}

u32 Tevra_Water::RenderSurface(const Tevra_Water_Surface& rxSurface)
{
    // The module number came from the level file: one outside the table is simply not seen.
    const s32 iModule = rxSurface.m_iModule;
    // The order matters: the packet and the range of the module number are tested before the
    // module system is asked about visibility. A surface that fails is skipped for this camera and
    // asked again for the next.
    if (!rxSurface.m_pxPacket || iModule < 0 || iModule >= Tevra_Module_System::GetNumberOfModules() ||
        !Tevra_Module_System::IsModuleVisible(iModule))
        return 0;
    return Tevra_PlatformRenderWater::DrawPacket(*rxSurface.m_pxPacket);
}

// ---------------------------------------------------------------------------------------------------------------
// The WTCN reader
//   The block is read field by field; a version outside 1..3 or a body shorter than its block or strings changes
//   nothing.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Water::ReadController(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    // A version outside the range goes on with no body, so nothing is read from the file and
    // ParseController makes the report in one place.
    if (rxHeader.m_iVersion < 1 || rxHeader.m_iVersion > 3)
        return ParseController(rxHeader, nullptr, 0);
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Water controller could not be read"))
        return false;
    return ParseController(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Water::ParseController(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    const s32 iVersion = rxHeader.m_iVersion;
    // Zero and negative versions are reported here, versions above 3 by the branch below, so a bad
    // chunk is reported once.
    Tevra_InputRefusal::Verify(iVersion > 0, "Unsupported chunk version.");
    if (iVersion < 1 || iVersion > 3)
    {
        if (iVersion > 0)
            Tevra_InputRefusal::Report("Unsupported chunk version.");
        return false;
    }
    if (!TEVRA_VERIFY(s_pxController, "Not initialised"))
        return false;
    // With the whole block known to be present, the fixed fields below need no checks of their
    // own. The sizes must match the reads: two more f32 for version 2 and again for version 3 make
    // 144, 152 and 160.
    const u32 uBlockBytes = iVersion == 1 ? WTCN_BLOCK_BYTES_V1 : iVersion == 2 ? WTCN_BLOCK_BYTES_V2
                                                                                : WTCN_BLOCK_BYTES_V3;
    if (!Tevra_InputRefusal::Verify(pucBody && uBodyBytes >= uBlockBytes, "Water controller chunk is cut short"))
        return false;

    // Work is done on a copy of the live controller, which is replaced just before the successful
    // return. A refused chunk therefore changes nothing, and values the chunk lacks, such as the
    // brightness normaliser and the scroll speeds of version 1, carry over.
    Tevra_Water_Controller xNew = *s_pxController;
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    xNew.m_fWaterCycleScale1 = xReader.ReadF32();
    xNew.m_fWaterCycleScale2 = xReader.ReadF32();
    xNew.m_fWaterCycleScale3 = xReader.ReadF32();
    xNew.m_xWaveFrequencyX = ReadVector(xReader);
    xNew.m_xWaveFrequencyZ = ReadVector(xReader);
    xNew.m_xWaveAmplitude = ReadVector(xReader);
    xNew.m_fWaveFadeDistance = xReader.ReadF32();
    xNew.m_fDistance2 = xReader.ReadF32();
    xNew.m_fDistance3 = xReader.ReadF32();
    xNew.m_fReserved60 = xReader.ReadF32();
    xNew.m_fBrightnessBase = xReader.ReadF32();
    xNew.m_fBrightnessPerHeight = xReader.ReadF32();
    xNew.m_fVertexAlpha = xReader.ReadF32();
    xNew.m_fGlintStrength = xReader.ReadF32();
    xNew.m_bUseWeatherLight = xReader.ReadU8() != 0;
    // The flag byte lies at offset 80 and the light direction at 84; without this skip the fields
    // after it would be read from the wrong place.
    xReader.Skip(3);
    xNew.m_xLightDirection = ReadVector(xReader);
    xNew.m_fGlintOffsetU = xReader.ReadF32();
    xNew.m_fGlintOffsetV = xReader.ReadF32();
    xNew.m_fGlintScaleU = xReader.ReadF32();
    xNew.m_fGlintScaleV = xReader.ReadF32();
    xNew.m_uFlags = xReader.ReadU32();
    xNew.m_fSkyV_Scale = xReader.ReadF32();
    xNew.m_fSkyV_Offset = xReader.ReadF32();
    xNew.m_fNormalY = xReader.ReadF32();
    xNew.m_fReflectionStrength = xReader.ReadF32();
    xNew.m_fReserved132 = xReader.ReadF32();
    xNew.m_fDepthFadeNear = xReader.ReadF32();
    xNew.m_fDepthFadeFar = xReader.ReadF32();
    if (iVersion >= 2)
    {
        xNew.m_fScrollSpeedU = xReader.ReadF32();
        xNew.m_fScrollSpeedV = xReader.ReadF32();
    }
    // Set to 1 first, so a version 1 or 2 chunk does not inherit these two from an earlier version
    // 3 chunk.
    xNew.m_fGlintHeightScale = 1.0f;
    xNew.m_fPixelAlphaParam = 1.0f;
    if (iVersion >= 3)
    {
        xNew.m_fGlintHeightScale = xReader.ReadF32();
        xNew.m_fPixelAlphaParam = xReader.ReadF32();
    }

    // The names are checked before any texture is requested, so a cut chunk requests nothing.
    Tevra_RecordReader xNames = xReader;
    char acName[TEXTURE_NAME_CHARS];
    // A trial read on a copy of the reader: xReader still stands at the first name when the real
    // requests follow.
    for (u32 u = 0; u < 4; ++u)
        Tevra_RenderChunk::ReadString(xNames, acName, TEXTURE_NAME_CHARS);
    if (!Tevra_InputRefusal::Verify(!xNames.Failed(), "Water controller texture names are cut short"))
        return false;
    // The three calls must keep this order, because each takes the next string from the reader:
    // stage 0, then 1, then 3.
    xNew.m_iTexture0 = RequestNamedTexture(xReader);
    xNew.m_iTexture1 = RequestNamedTexture(xReader);
    xNew.m_iTexture3 = RequestNamedTexture(xReader);
    Tevra_RenderChunk::ReadString(xReader, acName, TEXTURE_NAME_CHARS);
    *s_pxController = xNew;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The WTPK reader
//   The count is checked against one draw's limit and against the body before anything is made, so a refused
//   packet leaves no surface behind.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Water::ReadPacket(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    if (rxHeader.m_iVersion != WTPK_VERSION)
        return ParsePacket(rxHeader, nullptr, 0);
    const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
    if (!Tevra_InputRefusal::Verify(xBody.IsRead(), "Water packet could not be read"))
        return false;
    return ParsePacket(rxHeader, xBody.GetBytes(), xBody.GetSize());
}

bool Tevra_Water::ParsePacket(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes)
{
    if (rxHeader.m_iVersion != WTPK_VERSION)
    {
        Tevra_InputRefusal::Report("Unrecognised version for Tevra_Chunk_WaterPacket");
        return false;
    }
    const s32 iModule = static_cast<s32>(rxHeader.GetWord(WTPK_MODULE_OFFSET));
    // Count and module come from the extended header, not the body. The module number is stored
    // unchecked and tested when the surface is drawn.
    const u32 uCount = rxHeader.GetWord(WTPK_COUNT_OFFSET);
    if (!Tevra_InputRefusal::Verify(uCount <= Tevra_PlatformRenderWater::MAX_VERTICES,
                                    "Water packet has too many vertices"))
        return false;
    // Dividing the body size avoids the overflow that multiplying a large count by 32 could cause.
    // A body of 100 bytes holds 100 / 32 = 3 whole vertices, so a count of 4 is refused.
    if (!Tevra_InputRefusal::Verify(uBodyBytes / WTPK_VERTEX_BYTES >= uCount,
                                    "Water packet is shorter than its vertex count"))
        return false;

    Tevra_Water_Surface* const pxSurface = CreateSurface();
    if (!pxSurface)
        return false;
    pxSurface->m_iModule = iModule;
    // Owned by the surface from here on, so the failure paths below need just DestroySurface to be
    // rid of both.
    pxSurface->m_pxPacket = new Tevra_PlatformRenderWater_Packet;
    Tevra_PlatformRenderWater_Packet& rxPacket = *pxSurface->m_pxPacket;
    // Without a render device (a dedicated host) the surface holds no vertices: nothing ever draws it.
    const bool bBuffered = uCount > 0 && Tevra_Platform_Render::HasDevice();
    // An empty packet skips this and still succeeds, leaving a surface without vertices.
    if (bBuffered && !Tevra_PlatformRenderWater::BeginPacket(rxPacket, uCount))
    {
        DestroySurface(pxSurface);
        return false;
    }
    Tevra_RecordReader xReader(pucBody, uBodyBytes);
    for (u32 u = 0; bBuffered && u < uCount; ++u)
    {
        // Eight f32 make up the 32 bytes of a vertex, in file order: position, colour, then u and
        // v. The size check above covers all of these reads.
        f32 af[8];
        for (f32& rf : af)
            rf = xReader.ReadF32();
        Tevra_PlatformRenderWater::PushVertex(rxPacket, af[0], af[1], af[2], af[3], af[4], af[5], af[6], af[7]);
    }
    // A packet that cannot be completed takes its surface with it, so Render does not meet a
    // half-filled one.
    if (bBuffered && !Tevra_PlatformRenderWater::EndPacket(rxPacket))
    {
        DestroySurface(pxSurface);
        return false;
    }
    return true;
}

void Tevra_Water::RegisterChunkReaders()
{
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_WTCN, &Tevra_Water::ReadController);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_WTPK, &Tevra_Water::ReadPacket);
}
