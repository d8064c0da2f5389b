#pragma once
// Tevra_MovieToTexture_System: movies played into ordinary textures. A texture whose movie lies in the movie folder
// ("FMV", then the texture's folder and name with ".bik") can be replaced by that movie, so every material that
// uses the texture shows the moving picture. Each movie is one stream behind a small handle; the system shows
// each stream's next frame when it is due, loops it, holds its last frame, or marks it finished.
//
// The streams themselves (decoding, the texture) are the platform's: Tevra_Platform_MovieToTextureStream.

#include "Independent/Core/Tevra_Types.h"

#include <string>

class Tevra_Platform_MovieToTextureStream;

class Tevra_MovieToTexture_System
{
public:
    static constexpr s32 MAX_TEXTURES = 500;

    // Handles 0..iMaxMovies-1. With bOpenMovieTextures, every texture in use whose movie exists gets it, looping.
    static void Initialise(s32 iMaxMovies, bool bOpenMovieTextures);
    static void Shutdown();
    static void Reset();
    // Shows each stream's next frame when it is due (the real frame time counts).
    static void Update();

    // A handle, or -1 when none is free or the movie does not open.
    static s32 Open(s32 iTexture, const char* pcPath, bool bLoop, bool bHold);
    static void Close(s32 iMovieHandle);
    static bool IsFinished(s32 iMovieHandle);
    static Tevra_Platform_MovieToTextureStream* FindByTexture(s32 iTexture);
    // Whether the texture has a movie in the movie folder.
    static bool IsMovieTexture(s32 iTexture);
    static bool IsInitialised();

    // The movie of a texture file name ("\textures\tv\screen.tga" gives "FMV\textures\tv\screen.bik").
    static std::string GetMoviePath(const char* pcTextureName);
};

// One open movie, the platform's. The engine creates it through Open and reaches it through these.
class Tevra_Platform_MovieToTextureStream
{
public:
    // Opens the movie and puts a texture of its size at the texture index; without the movie (reported) the
    // texture is left as it was.
    Tevra_Platform_MovieToTextureStream(s32 iTexture, const char* pcPath, bool bLoop, bool bHold);
    // Closes the movie and releases the texture index's texture.
    ~Tevra_Platform_MovieToTextureStream();
    Tevra_Platform_MovieToTextureStream(const Tevra_Platform_MovieToTextureStream&) = delete;
    Tevra_Platform_MovieToTextureStream& operator=(const Tevra_Platform_MovieToTextureStream&) = delete;

    // fSeconds of real time have passed: the frame that is then due is shown.
    void Update(f32 fSeconds);

    bool HasMovie() const;
    bool IsFinished() const { return m_bFinished; }
    s32 GetTexture() const { return m_iTexture; }
    // Frames shown so far (1 once the first is up), and the texels of the last one shown (null before).
    u32 GetFramesShown() const;
    const u32* GetTexels() const;
    u32 GetWidth() const;
    u32 GetHeight() const;

private:
    struct Movie;
    Movie* m_pxMovie = nullptr;
    s32 m_iTexture = -1;
    bool m_bLoop = false;
    bool m_bHold = false;
    bool m_bFinished = false;
};
