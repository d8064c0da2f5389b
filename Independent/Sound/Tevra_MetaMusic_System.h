#pragma once
// Tevra_MetaMusic_System: the interactive music (the level's score). A level's MMUS chunk defines tracks; each is a
// small score of music files by state: an intro, three loops (ambient, tension, action), the six transitions
// between the loops and three outros. Level logic asks for a track, for another destination loop of the current
// track, or for the end. The system keeps a queue of (track, state) steps, decides when the next may start (near
// the end of the current file, or at the next bar line of a loop for an immediate step), picks a random file for
// it and hands it to the music player (Tevra_Music) with the crossfade time. It nests pauses and stops, and saves
// its last step in checkpoint saves (MMUG).
//
// Its clocks: bar lines follow the stream's position; the time spent in a loop counts game time.
//
// The sound system starts, resets (each level), updates and stops it. The host's messages 63 (track), 64
// (destination) and 65 (restart) reach it on every machine.

#include "Independent/Core/Tevra_Types.h"

#include <string>
#include <vector>

class Tevra_Message;

enum eTevra_MetaMusicState : s32
{
    TEVRA_METAMUSIC_STATE_NONE = -1,
    TEVRA_METAMUSIC_STATE_INTRO = 0,
    TEVRA_METAMUSIC_STATE_AMBIENT_OUTRO = 1,
    TEVRA_METAMUSIC_STATE_TENSION_OUTRO = 2,
    TEVRA_METAMUSIC_STATE_ACTION_OUTRO = 3,
    TEVRA_METAMUSIC_STATE_AMBIENT = 4,
    TEVRA_METAMUSIC_STATE_AMBIENT_TO_TENSION = 5,
    TEVRA_METAMUSIC_STATE_AMBIENT_TO_ACTION = 6,
    TEVRA_METAMUSIC_STATE_TENSION = 7,
    TEVRA_METAMUSIC_STATE_TENSION_TO_AMBIENT = 8,
    TEVRA_METAMUSIC_STATE_TENSION_TO_ACTION = 9,
    TEVRA_METAMUSIC_STATE_ACTION = 10,
    TEVRA_METAMUSIC_STATE_ACTION_TO_AMBIENT = 11,
    TEVRA_METAMUSIC_STATE_ACTION_TO_TENSION = 12,
    TEVRA_METAMUSIC_NUM_STATES = 13,
};

struct Tevra_MetaMusic_StateEntry
{
    s32 m_iFirstFile = 0;
    s32 m_iFileCount = 0; // 0: the state has no music
    f32 m_fFadeInTime = 0.0f;
    f32 m_fFadeOutTime = 0.0f;
};

struct Tevra_MetaMusic_File
{
    std::string m_xPath;
    f32 m_fVolume = 1.0f;
};

struct Tevra_MetaMusic_Track
{
    static constexpr u32 TEVRA_METAMUSIC_TRACK_RANDOM_LOOP_FILES = 8;

    std::string m_xName;
    u32 m_uNameHash = 0;
    f32 m_fMaxLoopTime = 0.0f;
    // Tempo of the ambient, tension and action loops.
    f32 m_afBeatsPerMinute[3] = {};
    f32 m_afBeatsPerBar[3] = {};
    f32 m_fVolume = 1.0f;
    Tevra_MetaMusic_StateEntry m_axStates[TEVRA_METAMUSIC_NUM_STATES];
    std::vector<Tevra_MetaMusic_File> m_xFiles;
    s32 m_eDefaultState = TEVRA_METAMUSIC_STATE_AMBIENT;
    u32 m_uFlags = 0;
};

class Tevra_MetaMusic_System
{
public:
    static constexpr s32 TEVRA_METAMUSIC_MAX_QUEUE = 8;
    static constexpr s32 SAVE_VERSION = 0;

    static void Initialise();
    static void Shutdown();
    static void Reset();
    static void Update();

    // The level's tracks (the MMUS reader); refused while tracks are loaded.
    static bool LoadTracks(std::vector<Tevra_MetaMusic_Track>&& rxTracks);
    static s32 GetNumberOfTracks();
    static const Tevra_MetaMusic_Track* GetTrack(s32 iTrackIndex);

    static void PlayTrack(s32 iTrackIndex, bool bImmediately);
    static void PlayTrackByHash(u32 uNameHash, bool bImmediately);
    static void ChangeDestination(s32 eState);
    static void StopTrack(bool bImmediately);
    static void PushMusicPause(bool bImmediately);
    static void PushMusicStop(bool bImmediately);
    static void PopMusicPause();
    // Pushes not yet popped.
    static s32 GetMusicPauseCount();

    // The host's messages 63 to 65; another machine's are refused.
    static bool HandleMessage(Tevra_Message* pxMessage);

    // The MMUG save chunk: the save version, then the state and track of the last step (-1 for none).
    static void GetSaveState(s32& reState, s32& riTrack);
    static bool LoadSaveState(s32 iVersion, s32 eState, s32 iTrack);
    // The chunk itself, in a save block: its bytes, and reading them back.
    static std::vector<u8> SaveToSaveBlock();
    static bool LoadFromSaveBlock(const u8* pucData, u32 uSize);

    // What plays and what is queued (tests and diagnostics).
    static s32 GetCurrentTrack();
    static s32 GetCurrentState();
    static s32 GetQueueLength();
    static void GetQueueEntry(s32 iPosition, s32& riTrack, s32& reState, bool& rbImmediate);
    static f32 GetSwitchTime();

    static bool IsLoopingState(s32 eState);
    static bool IsOutroState(s32 eState);
    static s32 GetTransionState(s32 eFrom, s32 eTo);
    static s32 GetOutroState(s32 iTrackIndex, s32 eState);
    static f32 GetBarLength(s32 iTrackIndex, s32 eState);
};
