#pragma once
// Tevra_StreamingBackgroundSound_System: a level's ambience, looping streams that follow the listener. A level may
// name one default ambience, heard everywhere, and any number of box sounds: named streams on a pair of nested
// (optionally rotated) boxes, heard fully inside the inner box and fading linearly to nothing at the outer one.
// Two slots play at most two streams at once: every 0.25 s (sooner when the listener leaves a playing box) the two
// loudest sounds at the listener are chosen, streams open and close to match, and each new stream fades in over
// 0.5 s. One stream serves every sound of the same name. A box sound without a name opens nothing: it only
// quietens the other slot by its weight, and a box sound quietens the default ambience the same way.
//
// Music: a level whose ambient flags carry bit 0 gives way to music: when a track starts the ambience fades out
// over 0.5 s (the duck) and closes, and it comes back once the music has ended. Without that bit a track that
// finds every stream in use takes the quieter ambient slot. A cutscene with its own soundtrack, and suspended sound
// sources (a level loading, a cutscene that silences the game), close the ambience.
//
// The sound system runs it: Initialise at its start-up, Update each frame, Reset for each level and Unload at its
// shut-down. The level's SBSN chunk (Tevra_Chunk_StreamingBackgroundSound) fills it.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <string>
#include <vector>

class Tevra_AABB_Tree;

struct Tevra_StreamingBackgroundSound
{
    std::string m_xName; // empty: opens no stream
    u32 m_uNameHash = 0; // 0 for an empty name
    f32 m_fVolume = 1.0f;
    Tevra_BoundingBox m_xInnerBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Tevra_BoundingBox m_xOuterBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    Tevra_Quat m_xRotation;
};

class Tevra_StreamingBackgroundSound_System
{
public:
    static constexpr s32 NUM_SLOTS = 2;
    static constexpr s32 NO_SOUND_INDEX = -1;
    static constexpr s32 DEFAULT_SOUND_INDEX = -2;
    static constexpr f32 FADE_IN_TIME = 0.5f;
    static constexpr f32 DUCK_TIME = 0.5f;
    static constexpr f32 RESELECT_TIME = 0.25f;
    static constexpr u32 FLAG_GIVE_WAY_TO_MUSIC = 1;

    struct Slot
    {
        s32 m_iIndex = NO_SOUND_INDEX; // the box sound played, DEFAULT_SOUND_INDEX, or NO_SOUND_INDEX when free
        u32 m_uNameHash = 0;
        s32 m_iHandle = -1; // the streaming sound, -1 none
        f32 m_fVolume = 0.0f;
        f32 m_fFadeIn = 0.0f; // seconds left of the fade-in
    };

    // What the system asks of the floors above it. Default: no cutscene plays its own soundtrack.
    struct Queries
    {
        bool (*pfnIsPlayingSoundTrack)() = nullptr;
    };
    static void SetQueries(const Queries& xQueries);

    static void Initialise();
    static void Unload();
    static void Reset();
    static void Update();
    // The music player is about to open a track; bFading says whether it fades (the outcome is the same).
    static void MakeRoomForMusic(bool bFading);
    static void CloseAll();

    // The level's data (the SBSN reader). LoadSounds takes the box sounds and their tree (null with no sounds).
    static void SetDefaultSound(const char* pcName, f32 fVolume);
    static void SetAmbientFlags(u32 uFlags);
    static void LoadSounds(std::vector<Tevra_StreamingBackgroundSound>&& xSounds, Tevra_AABB_Tree* pxTree);
    static s32 GetNumberOfSounds();

    // How much of a box sound is heard at a point: 1 in the inner box, 0 outside the outer, between them the product
    // over the axes of the linear fall-off.
    static f32 GetWeight(const Tevra_StreamingBackgroundSound& xSound, const Tevra_Vector_3& xPoint);

    static const Slot& GetSlot(s32 iSlot);
    static bool IsDucking();

    static void RegisterChunkReader();
    static void UnregisterChunkReader();
};

// The platform's part: where a named ambient stream lies.
class Tevra_Platform_StreamingBackgroundSound_System
{
public:
    // "Sounds\Streams\Stereo Indoor Wavs\<file name>" when that file can be opened, else the name unchanged. The
    // answer lives in one buffer, valid until the next call.
    static const char* GetStreamPath(const char* pcFilename);
};
