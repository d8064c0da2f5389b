#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_MovieToTexture_System.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_MovieDecoder.h"

#include <vector>

// The open movie: its decoder, the frame due next (decoded ahead, so the last frame is known when it is shown),
// the frame on show, the texture it fills and the time it has played.
struct Tevra_Platform_MovieToTextureStream::Movie
{
    Tevra_MovieDecoder xDecoder;
    std::vector<u32> xNext;
    std::vector<u32> xShown;
    bool bHaveNext = false;
    bool bEnded = false;
    Tevra_D3DHandle uTexture = 0;
    f64 dTime = 0.0;
    u32 uShown = 0;
};

Tevra_Platform_MovieToTextureStream::Tevra_Platform_MovieToTextureStream(s32 iTexture, const char* pcPath, bool bLoop,
                                                                         bool bHold)
    : m_iTexture(iTexture), m_bLoop(bLoop), m_bHold(bHold)
{
    char acResolved[Tevra_PlatformPath::MAX_PATH_CHARS];
    Movie* pxMovie = TEVRA_NEW Movie;
    const bool bOpen = pcPath && Tevra_PlatformPath::Resolve(pcPath, acResolved, sizeof(acResolved)) &&
                       pxMovie->xDecoder.Open(acResolved);
    if (bOpen)
    {
        const size_t uTexels = static_cast<size_t>(pxMovie->xDecoder.GetWidth()) * pxMovie->xDecoder.GetHeight();
        pxMovie->xNext.assign(uTexels, 0xFF000000u);
        pxMovie->xShown.assign(uTexels, 0xFF000000u);
        pxMovie->bHaveNext = pxMovie->xDecoder.DecodeNext(pxMovie->xNext.data());
    }
    // A movie is outside input: one that does not open, or has no picture, is reported and the texture stays.
    if (!bOpen || !pxMovie->bHaveNext)
    {
        Tevra_InputRefusal::Report("failed to open bink file %s\n", pcPath ? pcPath : "");
        TEVRA_DELETE(pxMovie);
        return;
    }
    m_pxMovie = pxMovie;
    if (Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice)
    {
        m_pxMovie->uTexture = pxDevice->CreateTexture(m_pxMovie->xDecoder.GetWidth(), m_pxMovie->xDecoder.GetHeight(),
                                                      eTevra_D3DFormat::A8R8G8B8, false);
        Tevra_PlatformTextureManagement::SetDeviceTexture(m_iTexture, m_pxMovie->uTexture);
    }
}

Tevra_Platform_MovieToTextureStream::~Tevra_Platform_MovieToTextureStream()
{
    if (!m_pxMovie)
        return;
    // The texture index's texture goes with the movie: it draws white until its file is loaded again.
    if (m_pxMovie->uTexture)
        Tevra_PlatformTextureManagement::ReleaseTexture(m_iTexture);
    TEVRA_DELETE(m_pxMovie);
}

void Tevra_Platform_MovieToTextureStream::Update(f32 fSeconds)
{
    Movie* pxMovie = m_pxMovie;
    if (!pxMovie || m_bFinished || pxMovie->bEnded || !pxMovie->bHaveNext)
        return;
    // The first frame shows at once; frame k is due k frame times after it.
    const f64 dFrameTime = static_cast<f64>(pxMovie->xDecoder.GetFrameRateDivisor()) / pxMovie->xDecoder.GetFrameRate();
    if (pxMovie->uShown > 0)
    {
        pxMovie->dTime += fSeconds > 0.0f ? fSeconds : 0.0f;
        if (pxMovie->dTime < pxMovie->uShown * dFrameTime)
            return;
    }
    pxMovie->xShown.swap(pxMovie->xNext);
    ++pxMovie->uShown;
    if (pxMovie->uTexture && Tevra_Direct3D::D3DDevice == nullptr)
        pxMovie->uTexture = 0;
    if (pxMovie->uTexture)
        Tevra_Direct3D::D3DDevice->UpdateTexture(pxMovie->uTexture, reinterpret_cast<const u8*>(pxMovie->xShown.data()),
                                                 pxMovie->xDecoder.GetWidth() * 4);
    pxMovie->bHaveNext = pxMovie->xDecoder.DecodeNext(pxMovie->xNext.data());
    if (pxMovie->bHaveNext)
        return;
    // That was the last frame.
    if (m_bLoop && pxMovie->xDecoder.Rewind() && pxMovie->xDecoder.DecodeNext(pxMovie->xNext.data()))
    {
        pxMovie->bHaveNext = true;
        pxMovie->dTime = 0.0;
        pxMovie->uShown = 0;
        return;
    }
    pxMovie->bEnded = true;
    if (!m_bHold)
        m_bFinished = true;
}

bool Tevra_Platform_MovieToTextureStream::HasMovie() const
{
    return m_pxMovie != nullptr;
}

u32 Tevra_Platform_MovieToTextureStream::GetFramesShown() const
{
    return m_pxMovie ? m_pxMovie->uShown : 0;
}

const u32* Tevra_Platform_MovieToTextureStream::GetTexels() const
{
    return m_pxMovie && m_pxMovie->uShown > 0 ? m_pxMovie->xShown.data() : nullptr;
}

u32 Tevra_Platform_MovieToTextureStream::GetWidth() const
{
    return m_pxMovie ? m_pxMovie->xDecoder.GetWidth() : 0;
}

u32 Tevra_Platform_MovieToTextureStream::GetHeight() const
{
    return m_pxMovie ? m_pxMovie->xDecoder.GetHeight() : 0;
}
