/*
 * Runs a fixed number of movie streams, each reached by a handle that is also its index in the
 * stream array. Initialise creates the handle list and the slots, Open fills a slot, Update
 * advances the filled ones, and Close empties a slot and gives its handle back. A null slot means
 * no movie, and the functions that work on streams first check that the handle list exists. Path
 * building and the file test for a texture's movie need no initialised system.
 */
#include "Independent/Rendering/Tevra_MovieToTexture_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

#include <cctype>
#include <vector>

namespace
{
Tevra_HandleList* s_pxMovieHandles = nullptr;
// Owns the streams. Its length is set in Initialise and stays until Shutdown, so a handle's index
// does not move.
std::vector<Tevra_Platform_MovieToTextureStream*> s_xMovieStreams;

bool MovieSystemReady()
{
    return TEVRA_VERIFY(s_pxMovieHandles, "Tevra_MovieToTexture_System not initialised");
}

bool MovieHandleValid(s32 iMovieHandle)
{
    // The range is tested before the slot is read, so a bad number never indexes the array. A
    // closed handle fails on the null slot, until Open hands the same number out again.
    return TEVRA_VERIFY(iMovieHandle >= 0 && iMovieHandle < static_cast<s32>(s_xMovieStreams.size()) &&
                            s_xMovieStreams[static_cast<size_t>(iMovieHandle)] != nullptr,
                        "Invalid handle");
}

void CloseAllMovies()
{
    // Empty slots are skipped, since Close would report them as invalid handles.
    for (s32 i = static_cast<s32>(s_xMovieStreams.size()) - 1; i >= 0; --i)
        if (s_xMovieStreams[static_cast<size_t>(i)])
            Tevra_MovieToTexture_System::Close(i);
}
} // namespace

// Lower-cases the folder but keeps the case of the file name: "Textures/TV/Screen.tga" gives
// "FMV\textures\tv\Screen.bik". The extension is looked for after the last slash, so a dot in a
// folder name cuts nothing.
std::string Tevra_MovieToTexture_System::GetMoviePath(const char* pcTextureName)
{
    const std::string xName = pcTextureName ? pcTextureName : "";
    const size_t uSlash = xName.find_last_of("\\/");
    std::string xFolder = uSlash == std::string::npos ? std::string() : xName.substr(0, uSlash);
    std::string xFile = uSlash == std::string::npos ? xName : xName.substr(uSlash + 1);
    const size_t uDot = xFile.rfind('.');
    if (uDot != std::string::npos)
        xFile.resize(uDot);
    for (char& rcChar : xFolder)
        rcChar = rcChar == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(rcChar)));
    // Done before the comparison below, so "fmv/intro.tga" and "\fmv\intro.tga" both give
    // "FMV\intro.bik" and the folder is not doubled.
    if (!xFolder.empty() && xFolder[0] != '\\')
        xFolder.insert(0, 1, '\\');
    std::string xPath = "FMV";
    if (xFolder != "\\fmv")
        xPath += xFolder;
    return xPath + "\\" + xFile + ".bik";
}

void Tevra_MovieToTexture_System::Initialise(s32 iMaxMovies, bool bOpenMovieTextures)
{
    if (!TEVRA_VERIFY(!s_pxMovieHandles, "Tevra_MovieToTexture_System already initialised"))
        return;
    const u32 uCount = iMaxMovies > 0 ? static_cast<u32>(iMaxMovies) : 0;
    s_pxMovieHandles = TEVRA_NEW Tevra_HandleList(uCount);
    // The slots have to exist before the texture loop, because Open stores into them.
    s_xMovieStreams.assign(uCount, nullptr);
    if (!bOpenMovieTextures)
        return;
    for (s32 iTexture = 0; iTexture < MAX_TEXTURES; ++iTexture)
        if (Tevra_TextureManagement::GetLoaded(iTexture) != Tevra_TextureManagement::TEVRA_TEXTURE_UNUSED &&
            IsMovieTexture(iTexture))
        {
            const Tevra_String* pxName = Tevra_TextureManagement::GetTextureName(iTexture);
            // The handle is dropped; such a stream is found again through FindByTexture or closed
            // by Reset and Shutdown. Once the handles run out, the remaining textures keep their
            // still picture.
            Open(iTexture, GetMoviePath(pxName ? pxName->GetText() : "").c_str(), true, false);
        }
}

void Tevra_MovieToTexture_System::Shutdown()
{
    if (!MovieSystemReady())
        return;
    // Must come before the handle list is deleted, as Close checks that list and returns each
    // handle to it.
    CloseAllMovies();
    TEVRA_DELETE(s_pxMovieHandles);
    s_xMovieStreams.clear();
}

// Closes the movies but keeps the handle list and the slots, so Open works again straight away.
void Tevra_MovieToTexture_System::Reset()
{
    if (MovieSystemReady())
        CloseAllMovies();
}

void Tevra_MovieToTexture_System::Update()
{
    if (!MovieSystemReady())
        return;
    // Read once, so every stream advances by the same time.
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    for (s32 i = static_cast<s32>(s_xMovieStreams.size()) - 1; i >= 0; --i)
        if (Tevra_Platform_MovieToTextureStream* pxStream = s_xMovieStreams[static_cast<size_t>(i)])
            pxStream->Update(fFrameTime);
}

s32 Tevra_MovieToTexture_System::Open(s32 iTexture, const char* pcPath, bool bLoop, bool bHold)
{
    if (!MovieSystemReady())
        return -1;
    s32 iHandle = -1;
    // The handle is taken first, so with none free no stream is constructed and the texture is not
    // replaced.
    if (!s_pxMovieHandles->AllocateHandle(iHandle))
        return -1;
    Tevra_Platform_MovieToTextureStream* pxStream =
        TEVRA_NEW Tevra_Platform_MovieToTextureStream(iTexture, pcPath, bLoop, bHold);
    if (!pxStream->HasMovie())
    {
        // The slot is still null here, so it is enough to delete the stream and return the handle.
        // Without the return, each movie that fails to open would use up a handle for good.
        TEVRA_DELETE(pxStream);
        s_pxMovieHandles->FreeHandle(iHandle);
        return -1;
    }
    s_xMovieStreams[static_cast<size_t>(iHandle)] = pxStream;
    return iHandle;
}

void Tevra_MovieToTexture_System::Close(s32 iMovieHandle)
{
    if (!MovieSystemReady() || !MovieHandleValid(iMovieHandle))
        return;
    TEVRA_DELETE(s_xMovieStreams[static_cast<size_t>(iMovieHandle)]);
    // Cleared so that the loops and MovieHandleValid see the slot as empty and do not reach the
    // deleted stream.
    s_xMovieStreams[static_cast<size_t>(iMovieHandle)] = nullptr;
    s_pxMovieHandles->FreeHandle(iMovieHandle);
}

bool Tevra_MovieToTexture_System::IsFinished(s32 iMovieHandle)
{
    // An invalid or closed handle reads as not finished, so code that waits for the end must not
    // wait on one.
    return MovieSystemReady() && MovieHandleValid(iMovieHandle) &&
           s_xMovieStreams[static_cast<size_t>(iMovieHandle)]->IsFinished();
}

Tevra_Platform_MovieToTextureStream* Tevra_MovieToTexture_System::FindByTexture(s32 iTexture)
{
    if (!MovieSystemReady())
        return nullptr;
    // Where two streams play on the same texture, the one with the higher handle is returned.
    for (s32 i = static_cast<s32>(s_xMovieStreams.size()) - 1; i >= 0; --i)
        if (s_xMovieStreams[static_cast<size_t>(i)] && s_xMovieStreams[static_cast<size_t>(i)]->GetTexture() == iTexture)
            return s_xMovieStreams[static_cast<size_t>(i)];
    return nullptr;
}

bool Tevra_MovieToTexture_System::IsMovieTexture(s32 iTexture)
{
    if (iTexture < 0 || iTexture >= MAX_TEXTURES)
        return false;
    const Tevra_String* pxName = Tevra_TextureManagement::GetTextureName(iTexture);
    // Tests for the file on each call, so the answer is not remembered between calls.
    return pxName && pxName->GetText() && Tevra_PlatformFileAccess::FileExists(GetMoviePath(pxName->GetText()).c_str());
}

bool Tevra_MovieToTexture_System::IsInitialised()
{
    return s_pxMovieHandles != nullptr;
}
